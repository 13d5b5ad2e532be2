#pragma once

// The modal dialogs that the wallpaper store opens: the file dialog and the skinned message box.
// Both run a nested message loop, under which the window and the plug-in may end.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/window_handle.h"

namespace velmo {

class WallpaperDialogs {
 public:
  // The message box's buttons, and what it answers.
  enum Buttons : int { kOkOnly = 1, kOkCancel = 3 };
  enum Answer : int { kOk = 1, kCancel = 2, kOkNeverAgain = 3 };

  virtual ~WallpaperDialogs() = default;

  // Existing ".jpg", ".png" and ".bmp" files; nothing when the user cancels.
  virtual std::vector<std::u16string> ChoosePictures(platform::WindowHandle owner) = 0;

  virtual Answer ShowMessage(platform::WindowHandle owner, Buttons buttons,
                             std::u16string_view title, std::u16string_view text,
                             std::u16string_view icon_path) = 0;
};

// The platform's file dialog and the skin's message box.
std::shared_ptr<WallpaperDialogs> MakeWallpaperDialogs();

}  // namespace velmo
