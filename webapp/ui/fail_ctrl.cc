#include "webapp/ui/fail_ctrl.h"

#include "webapp/common/folders.h"
#include "webapp/ui/ui_helpers.h"

namespace velmo {
namespace {

constexpr uint32_t kTextFormat = platform::kTextVCenter | platform::kTextNoPrefix;
constexpr TextColor kButtonTextColor = 0x333333;

}  // namespace

FailCtrl::FailCtrl(WindowHandle parent) : parent_(parent) {}

FailCtrl::~FailCtrl() = default;

bool FailCtrl::Init(std::u16string_view icon_path, std::u16string_view title,
                    std::u16string_view hint, const Rect& panel) {
  title_ = title;
  hint_ = hint;
  if (!icon_path.empty()) icon_.LoadFromFile(icon_path);
  panel_ = panel;
  Layout(panel);
  CreateRetryButton();
  return true;
}

bool FailCtrl::Layout(const Rect& panel) {
  panel_ = panel;
  const Size icon = icon_.GetSize();
  const int x = panel.left, y = panel.top, r = panel.right;
  icon_rect_ = {x + 8, y, x + icon.width + 8, y + icon.height};
  title_rect_ = {x + icon.width + 38, y, r, y + 15};
  hint_rect_ = {x + icon.width + 38, y + 25, r, y + 40};
  button_rect_ = {x + icon.width + 38, y + 50, x + icon.width + 100, y + 72};
  if (retry_button_) retry_button_->SetRect(button_rect_);
  return true;
}

void FailCtrl::CreateRetryButton() {
  if (retry_button_) return;
  retry_button_ = std::make_unique<VirtualButton>(kIdRetry, parent_);
  retry_button_->SetRect(button_rect_);
  retry_button_->SetStateImage(kStateNormal, GetResPath(u"bkgnormal.png"));
  retry_button_->SetStateImage(kStateHover, GetResPath(u"bkghover.png"));
  retry_button_->SetStateImage(kStatePressed, GetResPath(u"bkgdown.png"));
  retry_button_->text = u"重试";
  retry_button_->font = CreateUiFaceFont();
  for (int state = 0; state < kStateCount; ++state) {
    retry_button_->SetTextColor(kButtonTextColor, state);
  }
}

void FailCtrl::Draw(CCanvas* canvas) {
  if (!canvas || canvas->empty()) return;
  canvas->DrawTexture(icon_, icon_rect_);
  if (!title_.empty()) {
    const Font font = CreateDefaultUiFont();
    DrawCanvasText(canvas, title_, title_rect_, &font, 0, kTextFormat, true, true);
  }
  if (!hint_.empty()) {
    const Font font = CreateUiFaceFont();
    Size size;
    GetTextExtent(size, hint_, canvas->GetDC(), &font);
    hint_rect_ = Rect::At(hint_rect_.origin(), size);
    DrawCanvasText(canvas, hint_, hint_rect_, &font, 0, kTextFormat);
  }
  if (retry_button_) retry_button_->Paint(canvas);
}

int FailCtrl::OnLButtonDown(Point point) {
  if (!retry_button_) return 0;
  retry_button_->OnLButtonDown(point);
  return 1;
}

int FailCtrl::OnLButtonUp(Point point) {
  if (!retry_button_) return 0;
  retry_button_->OnLButtonUp(point);
  return 1;
}

void FailCtrl::OnMouseMove(Point point) {
  if (retry_button_) retry_button_->OnMouseMove(point);
}

}  // namespace velmo
