#pragma once

// The one web context of the process, made on first use and kept to the end. Private to the page
// layer.

#include <webkit2/webkit2.h>

namespace velmo::platform {

WebKitWebContext* GetWebContext();

}  // namespace velmo::platform
