#pragma once

// Two small skinned modal dialogs, each with an icon, a line of text, "确定" and "取消" and, where
// both buttons show, the check box "下次不提醒". VLAppMessageBox answers its owner with a posted
// kMsgExitAnswer; VLErrorMessageBox gives the choice back from DoModal.

#include <memory>
#include <string>

#include "webapp/ui/standard_win.h"

namespace velmo {

enum : uint32_t { kIdOk = 1016, kIdCancel = 1027, kIdCheckBox = 1028 };

// The choices of VLErrorMessageBox.
enum BoxResult : int { kBoxOk = 1, kBoxCancel = 2, kBoxOkTicked = 3 };
// Its buttons.
enum BoxButtons : int { kBoxButtonOk = 1, kBoxButtonCancel = 2 };

// What both boxes have in common; the derived box decides its buttons and what they do.
class SkinnedMessageBox : public CVLStandardWin {
 public:
  static constexpr Size kClientSize{348, 90};

  VirtualButton* ok_button() const { return ok_.get(); }
  VirtualButton* cancel_button() const { return cancel_.get(); }
  VirtualButton* check_box() const { return check_.get(); }

  std::optional<intptr_t> ProcessWindowMessage(const Message& message) override;

 protected:
  explicit SkinnedMessageBox(int buttons) : buttons_(buttons) {}

  // Runs the loop once: create over the owner, loop, destroy.
  void Run(WindowHandle owner, std::u16string_view title, std::u16string_view text,
           std::u16string_view icon_path);
  virtual void OnCommand(uint32_t id) = 0;
  void DrawClient(CCanvas* canvas, const Rect& paint_rect) override;

 private:
  void Layout();
  void CreateButtons();
  std::unique_ptr<VirtualButton> MakeButton(uint32_t id, std::u16string_view text);
  void CreateCheckBox();

  int buttons_;
  CTexture icon_;
  std::unique_ptr<VirtualButton> ok_;
  std::unique_ptr<VirtualButton> cancel_;
  std::unique_ptr<VirtualButton> check_;
  Rect ok_rect_, cancel_rect_, check_rect_;
  std::u16string text_;
};

class VLAppMessageBox : public SkinnedMessageBox {
 public:
  VLAppMessageBox() : SkinnedMessageBox(kBoxButtonOk | kBoxButtonCancel) {}

  // Nothing when the box is up already. The answer is posted to the owner.
  void DoModal(WindowHandle owner, std::u16string_view title, std::u16string_view text);
  bool keep_asking() const { return keep_asking_; }

 protected:
  void OnCommand(uint32_t id) override;

 private:
  WindowHandle owner_ = WindowHandle::kNone;
  bool keep_asking_ = true;
};

class VLErrorMessageBox : public SkinnedMessageBox {
 public:
  // A mask of BoxButtons.
  explicit VLErrorMessageBox(int buttons) : SkinnedMessageBox(buttons) {}

  // A BoxResult; closing by the caption's button counts as Cancel.
  int DoModal(WindowHandle owner, std::u16string_view title, std::u16string_view text,
              std::u16string_view icon_path);

 protected:
  void OnCommand(uint32_t id) override;

 private:
  int result_ = kBoxCancel;
};

}  // namespace velmo
