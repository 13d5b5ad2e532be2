#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>

#include "webapp/common/http_library.h"
#include "webapp/common/singlton.h"
#include "webapp/interfaces/browser.h"

namespace velmo {

// Links that pages open in a new window leave the runtime for the user's browser. First the VM
// host's app-jump service is asked, for at most three seconds, whether the link should go
// elsewhere and whether it may go at all; then the page is told how long each step took, through
// its function velmo.externalLinkOpened.
class ExternUrlMgr : public Singlton<ExternUrlMgr> {
 public:
  // Hands a web URL to the user's browser; false for any other, which then counts as not opened.
  using LinkOpener = bool (*)(std::u16string_view url);

  // `allowed` when the page's click was the user's own, which lets the link go without the
  // service's consent. The owner must outlive the link, or end it with CancelOwnerLinks.
  void OpenExternalLink(uint32_t app_id, std::string_view url, bool allowed,
                        IVLBrowserEventAgent* owner, int source = 0);

  // Ends the app's pending links without opening them, and reports them.
  void CancelOwnerLinks(uint32_t app_id);
  // Ends the owner's links without opening or reporting them. Every owner calls it when it goes,
  // on every way out.
  void ForgetOwner(const IVLBrowserEventAgent* owner);

  void Uninit() override;

  // Replaces the road to the user's browser.
  void SetLinkOpener(LinkOpener opener) { open_link_ = opener; }
  size_t pending_count() const { return pending_.size(); }

  static constexpr uint32_t kAnswerTimeoutMs = 3000;

 private:
  friend class Singlton<ExternUrlMgr>;
  struct Link;

  ExternUrlMgr();
  ~ExternUrlMgr() override;

  std::list<std::unique_ptr<Link>>::iterator FindLink(uintptr_t id);
  // Opens the named link, if any, reports to the owner and forgets the link.
  void Finish(uintptr_t id, const std::string* link_to_open, bool report = true);
  void FinishOldLinks(int64_t now_seconds);
  void OnAnswer(uintptr_t id, const HttpResponse& response);
  static void OnTimeout(uintptr_t id, void* context);

  std::list<std::unique_ptr<Link>> pending_;
  uintptr_t next_id_ = 1;
  LinkOpener open_link_;
};

// The name of the folder above the platform's program folder.
std::u16string GetClientVersion();

}  // namespace velmo
