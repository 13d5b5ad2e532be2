#pragma once

#include <string>
#include <vector>

#include "platform/base/window_handle.h"

namespace velmo::platform {

struct OpenFileOptions {
  WindowHandle owner = WindowHandle::kNone;
  std::u16string title;
  std::u16string filter_name;
  std::vector<std::u16string> patterns;  // Such as "*.jpg", in either case.
};

// Lets the user choose existing files, modally, while messages go on being dispatched. Empty when
// the user cancels, the owner is destroyed or a quit message arrives (which is posted again).
std::vector<std::u16string> ChooseFilesToOpen(const OpenFileOptions& options);

}  // namespace velmo::platform
