#pragma once

// The platform's everyday types and result codes, which the runtime uses without a prefix.
// Functions and all other constants keep their `platform::`.

#include "platform/automation/dispatch.h"
#include "platform/base/geometry.h"
#include "platform/base/text.h"
#include "platform/base/window_handle.h"
#include "platform/window/message.h"

namespace velmo {

using platform::Margins;
using platform::Message;
using platform::MessageId;
using platform::OptionalText;
using platform::Point;
using platform::Rect;
using platform::Size;
using platform::WindowHandle;

using platform::Arguments;
using platform::Dispatch;
using platform::DispId;
using platform::RefPtr;
using platform::Variant;

using platform::Failed;
using platform::HResult;
using platform::kFail;
using platform::kInvalidArgument;
using platform::kNotImplemented;
using platform::kNullPointer;
using platform::kOk;
using platform::kOkFalse;
using platform::Succeeded;

// Numbers a browser, and the tab that shows it, within its window.
using BrowserId = int32_t;
inline constexpr BrowserId kMainBrowserId = 0;
inline constexpr BrowserId kNoBrowserId = -1;

}  // namespace velmo
