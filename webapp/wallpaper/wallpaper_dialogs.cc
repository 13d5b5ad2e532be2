#include "webapp/wallpaper/wallpaper_dialogs.h"

#include "platform/window/file_dialog.h"
#include "webapp/ui/message_box.h"

namespace velmo {
namespace {

class SkinnedWallpaperDialogs final : public WallpaperDialogs {
 public:
  std::vector<std::u16string> ChoosePictures(platform::WindowHandle owner) override {
    return platform::ChooseFilesToOpen({.owner = owner,
                                        .title = u"请选择要打开的图片",
                                        .filter_name = u"所有图片(*.jpg;*.png;*.bmp)",
                                        .patterns = {u"*.jpg", u"*.png", u"*.bmp"}});
  }

  Answer ShowMessage(platform::WindowHandle owner, Buttons buttons, std::u16string_view title,
                     std::u16string_view text, std::u16string_view icon_path) override {
    // The box is this frame's, so it ends only after its loop has unwound.
    VLErrorMessageBox box(buttons == kOkCancel ? kBoxButtonOk | kBoxButtonCancel : kBoxButtonOk);
    switch (box.DoModal(owner, title, text, icon_path)) {
      case kBoxOk:
        return kOk;
      case kBoxOkTicked:
        return kOkNeverAgain;
      default:
        return kCancel;
    }
  }
};

}  // namespace

std::shared_ptr<WallpaperDialogs> MakeWallpaperDialogs() {
  return std::make_shared<SkinnedWallpaperDialogs>();
}

}  // namespace velmo
