#pragma once

#include <memory>

namespace velmo::platform {

// The views that share one web process, as this runtime put them there: a view with a process of
// its own starts a group, and a related view joins the group of its relative. The bridge lets a
// web process reach the pages of the group that it was started for and no others, so that one
// compromised page cannot reach another window. Private to the page layer; every view of the
// group holds it.
struct WebProcessGroup {};

// While one lives, a web process that the engine starts is started for its group. The engine
// starts a process from inside the call that needs one (making a view, loading, reloading), so
// each of those calls is made inside one of these. Not nested across groups.
class WebProcessLaunch {
 public:
  explicit WebProcessLaunch(std::shared_ptr<WebProcessGroup> group);
  WebProcessLaunch(const WebProcessLaunch&) = delete;
  WebProcessLaunch& operator=(const WebProcessLaunch&) = delete;
  ~WebProcessLaunch();

  // Null outside every launch: a process started then reaches no page.
  static std::shared_ptr<WebProcessGroup> Current();

 private:
  std::shared_ptr<WebProcessGroup> previous_;
};

}  // namespace velmo::platform
