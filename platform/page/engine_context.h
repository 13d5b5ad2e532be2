#pragma once

// The one web context of the process, made on first use and kept to the end. Private to the page
// layer.

#include <webkit2/webkit2.h>

#include <memory>

#include "platform/base/glib_ptr.h"
#include "platform/page/web_process_group.h"

namespace velmo::platform {

WebKitWebContext* GetWebContext();

// The hidden view that StartWebProcessEarly made, for a new view to relate to and so take its
// process over, with the group that its process was started for; null when there is none. The new
// view holds the process, so the caller lets the hidden view go once its own view has started
// loading.
struct SpareView {
  GObjectPtr<WebKitWebView> view;
  std::shared_ptr<WebProcessGroup> group;
};
SpareView TakeSpareView();

}  // namespace velmo::platform
