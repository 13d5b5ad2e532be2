/*
 * Runs a top-level window that draws its own background, caption and system buttons, and can hold
 * its owner in a modal loop. Settings made before Create are kept in members and applied by it;
 * the create message loads the pictures, and each size message rebuilds the canvas, the corner
 * cut-outs and the button places from the new client rectangle. Messages are offered to the system
 * buttons first and then to the window's own handlers, and painting goes through canvas_ to the
 * screen. DoModal pushes the window on a list shared by all such windows, whose last entry filters
 * the messages. The list and modal_ must be tidied on every way out of the loop.
 */
#include "webapp/ui/standard_win.h"

#include <algorithm>

#include "platform/base/delete_soon.h"
#include "platform/base/files.h"
#include "platform/graphics/icon_file.h"
#include "platform/window/message_loop.h"
#include "platform/window/screen.h"
#include "webapp/common/folders.h"
#include "webapp/common/window_messages.h"
#include "webapp/ui/loading_ctrl.h"
#include "webapp/ui/ui_helpers.h"
#include "webapp/ui/ui_services.h"

namespace velmo {
namespace {

using platform::HitArea;

constexpr TextColor kTitleColor = 0x333333;
constexpr uint32_t kTitleFormat = platform::kTextSingleLine | platform::kTextVCenter |
                                  platform::kTextNoPrefix | platform::kTextEndEllipsis;
constexpr int kCaptionIconSize = 16;
constexpr int kCaptionIconGap = 5;  // Between the icon and the title.
constexpr int kSysButtonWidth = 24;
constexpr int kTopmostGap = 15;  // Right of the topmost button, where there is room for it.
constexpr platform::Margins kBackgroundMargins{10, 10, 40, 40};

// The windows whose modal loops are running, the innermost last.
std::vector<CVLStandardWin*>& RunningModals() {
  // Built at the first call, and holds bare pointers: a window takes itself out in DoModal or in
  // its destructor.
  static std::vector<CVLStandardWin*> running;
  return running;
}

// The index into the pictures is the button state they are set for. The checked fields are read
// for toggle buttons alone and stay empty for the others.
struct SysButtonLook {
  uint32_t id;
  std::u16string_view tooltip;
  std::u16string_view checked_tooltip;
  std::u16string_view pictures[3];
  std::u16string_view checked_pictures[3];
};

constexpr SysButtonLook kSysButtonLooks[] = {
    {kIdClose,
     u"关闭",
     u"",
     {u"sysbutton\\icon_close_normal.png", u"sysbutton\\icon_close_mouseover.png",
      u"sysbutton\\icon_close_mousedown.png"}},
    {kIdMaximize,
     u"最大化",
     u"还原",
     {u"sysbutton\\icon_max_normal.png", u"sysbutton\\icon_max_hover.png",
      u"sysbutton\\icon_max_down.png"},
     {u"sysbutton\\icon_restore_normal.png", u"sysbutton\\icon_restore_hover.png",
      u"sysbutton\\icon_restore_down.png"}},
    {kIdMinimize,
     u"最小化",
     u"",
     {u"sysbutton\\icon_min_normal.png", u"sysbutton\\icon_min_hover.png",
      u"sysbutton\\icon_min_down.png"}},
    {kIdFullScreen,
     u"全屏",
     u"",
     {u"sysbutton\\icon_fullscreen_normal.png", u"sysbutton\\icon_fullscreen_hover.png",
      u"sysbutton\\icon_fullscreen_down.png"}},
    {kIdTopmost,
     u"置顶",
     u"取消置顶",
     {u"icon\\icon_topmost_normal.png", u"icon\\icon_topmost_hover.png",
      u"icon\\icon_topmost_down.png"},
     {u"icon\\icon_hold_normal.png", u"icon\\icon_hold_hover.png", u"icon\\icon_hold_down.png"}},
};

// The id must be one listed in kSysButtonLooks, because the search result is dereferenced as it
// comes.
const SysButtonLook& LookOf(uint32_t id) {
  return *std::ranges::find(kSysButtonLooks, id, &SysButtonLook::id);
}

// The transparent corners of the background, as runs of pixels in window coordinates.
void AddCornerRuns(const platform::TextureBits& bits, Point key_at, const Rect& scan, Point offset,
                   std::vector<Rect>& runs) {
  const auto pixel = [&bits](int x, int y) {
    return reinterpret_cast<const uint32_t*>(bits.rows + y * bits.pitch)[x];
  };
  // Clipping keeps the scan inside a small picture: a scan starting at row th - 20 of a picture 12
  // high would begin at -8 and is cut to begin at 0.
  const Rect area = scan.Intersect({0, 0, bits.width, bits.height});
  if (!Rect{0, 0, bits.width, bits.height}.Contains(key_at)) return;
  // The picture's outermost corner pixel defines what counts as transparent here; other pixels
  // must equal it in all 32 bits.
  const uint32_t key = pixel(key_at.x, key_at.y);
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      if (pixel(x, y) != key) continue;
      // Neighbouring matches are joined into one rectangle a pixel high: matches at x 0, 1 and 2
      // of row 0 give {0, 0, 3, 1} before the offset.
      const int start = x;
      while (x + 1 < area.right && pixel(x + 1, y) == key) ++x;
      runs.push_back(Rect{start, y, x + 1, y + 1}.Offset(offset.x, offset.y));
    }
  }
}

}  // namespace

// Lives on the stack of DoModal. modal_ points to it just while that call runs, which is how the
// close message reaches the loop.
struct CVLStandardWin::ModalLoop {
  WindowHandle owner;
  bool close_requested = false;
};

CVLStandardWin::CVLStandardWin() = default;

CVLStandardWin::~CVLStandardWin() {
  // A modal loop of this window that is still on the stack sees this and unwinds.
  alive_.reset();
  // DoModal cannot do this for a window destroyed inside its own loop, and FilterModalMessage
  // would go on to use the dead pointer.
  std::erase(RunningModals(), this);
  controls_.clear();
}

// A second call while the window exists returns the same handle and changes nothing. The window is
// created hidden, so that it can be centred first; DoModal shows it.
WindowHandle CVLStandardWin::Create(WindowHandle owner) {
  if (platform::IsWindow(handle())) return handle();
  if (window_size_.width <= 0 || window_size_.height <= 0) window_size_ = kDefaultSize;
  const WindowHandle window = CreateWindow({.kind = platform::WindowKind::kTopLevel,
                                            .parent = owner,
                                            .rect = Rect::At({}, window_size_),
                                            .class_name = "VelmoSkinnedWindow",
                                            .visible = false,
                                            // A fixed size only takes the borders away: the window
                                            // manager maximises no window that it may not resize.
                                            .resizable = true,
                                            .maximizable = show_max_});
  if (window == WindowHandle::kNone) return window;
  CenterOver(owner);
  if (!title_.empty()) platform::SetWindowText(window, title_);
  if (!small_icon_path_.empty()) SetIcon(small_icon_path_, platform::IconSize::kSmall);
  if (!big_icon_path_.empty()) SetIcon(big_icon_path_, platform::IconSize::kBig);
  // The buttons take handle() as their parent, so they can be made only once the window exists.
  CreateSysButtons();
  return window;
}

void CVLStandardWin::Destroy() { platform::DestroyWindow(handle()); }

// Centres on the owner's rectangle if the owner can be seen, otherwise on the work area. An owner
// from 100 to 900 and a window 352 wide give a left edge of 100 + 448 / 2 = 324.
void CVLStandardWin::CenterOver(WindowHandle owner) {
  const bool over_owner = platform::IsWindowVisible(owner) && !platform::IsIconic(owner);
  const Rect area = over_owner ? platform::GetWindowRect(owner) : platform::GetWorkArea(owner);
  const Rect current = platform::GetWindowRect(handle());
  const Size size = current.IsEmpty() ? window_size_ : current.size();
  Point origin{area.left + (area.width() - size.width) / 2,
               area.top + (area.height() - size.height) / 2};
  // The caption stays reachable when the owner is near the edge of the screen.
  const Rect screen = platform::GetWorkArea(owner);
  if (!screen.IsEmpty()) {
    // The inner max covers a window larger than the screen: std::clamp needs its upper bound not
    // below the lower one, and such a window then starts at the left edge, or at the top edge in
    // the line below.
    origin.x = std::clamp(origin.x, screen.left, std::max(screen.left, screen.right - size.width));
    origin.y = std::clamp(origin.y, screen.top, std::max(screen.top, screen.bottom - size.height));
  }
  platform::MoveWindow(handle(), Rect::At(origin, size));
}

// Without a window the title is just stored, and Create passes it on.
bool CVLStandardWin::SetTitle(std::u16string_view title) {
  title_ = title;
  if (platform::IsWindow(handle())) {
    platform::SetWindowText(handle(), title_);
    platform::InvalidateWindow(handle());
  }
  return true;
}

// The path is kept whether or not the icon could be set, and Create tries it again. SetBigIcon
// differs: it keeps a path only on success, so after a failure OnCreate can still choose the
// default icon.
bool CVLStandardWin::SetSmallIcon(std::u16string_view path) {
  small_icon_path_ = path;
  caption_icon_.LoadFromFile(path);
  return SetIcon(path, platform::IconSize::kSmall);
}

bool CVLStandardWin::SetBigIcon(std::u16string_view path) {
  if (!SetIcon(path, platform::IconSize::kBig)) return false;
  big_icon_path_ = path;
  return true;
}

// Turns a picture into an icon file at the path GetIconPathFor gives and hands that to the window.
// An icon file already there is reused, not written again.
bool CVLStandardWin::SetIcon(std::u16string_view path, platform::IconSize size) {
  if (path.empty()) return false;
  const std::u16string icon = platform::GetIconPathFor(path);
  if (!platform::IsIconFile(icon)) platform::WriteIconFile(path, icon);
  // Where the icon file cannot be written, the picture itself serves.
  const bool have_icon = platform::IsIconFile(icon);
  // The two branches differ in kind, so the expression yields a temporary string, which the
  // reference keeps alive to the end of the function.
  const std::u16string& source = have_icon ? icon : std::u16string(path);
  // With no window yet, the answer says whether there is a file to use later; the callers keep the
  // path for Create.
  if (!platform::IsWindow(handle())) return have_icon || platform::GetFileSize(path).has_value();
  return platform::SetWindowIcon(handle(), size, source);
}

// Before creation this sets the size Create will use; afterwards the top left corner stays where
// it is.
bool CVLStandardWin::ResizeWindow(int width, int height) {
  if (!platform::IsWindow(handle())) {
    window_size_ = {width, height};
    return true;
  }
  const Rect current = platform::GetWindowRect(handle());
  platform::MoveWindow(handle(), Rect::At(current.origin(), {width, height}));
  return true;
}

// Takes the size without frame and caption: 348 by 122 makes a window 352 wide and 122 +
// kCaptionHeight high.
bool CVLStandardWin::SetClientSize(int width, int height) {
  client_size_ = {width, height};
  window_size_ = {width + 4, height + kCaptionHeight};
  return ResizeWindow(window_size_.width, window_size_.height);
}

// Create also reads show_max_ for the window's maximizable attribute, so a call before creation
// settles both that and the button.
bool CVLStandardWin::ShowMaxButton(bool show) {
  show_max_ = show;
  if (platform::IsWindow(handle())) UpdateSysButtons();
  return true;
}

bool CVLStandardWin::ShowMinButton(bool show) {
  show_min_ = show;
  if (platform::IsWindow(handle())) UpdateSysButtons();
  return true;
}

bool CVLStandardWin::ShowTopmostButton(bool show) {
  show_topmost_ = show;
  if (platform::IsWindow(handle())) UpdateSysButtons();
  return true;
}

bool CVLStandardWin::ShowFullScreenButton(bool show) {
  show_full_screen_ = show;
  if (platform::IsWindow(handle())) UpdateSysButtons();
  return true;
}

// Takes effect at the next hit test, where a fixed size stops the edges from being reported as
// borders.
bool CVLStandardWin::SetFixedSize(bool fixed) {
  fixed_size_ = fixed;
  return true;
}

// The map does not own the control, and HitTestControls dereferences each entry, so a control must
// live as long as it is registered. A second control with the same id replaces the first.
bool CVLStandardWin::SetControl(uint32_t id, VLCtrlBase* control) {
  if (!control) return false;
  controls_[id] = control;
  return true;
}

// True means only that the pointer argument was usable. For an unknown id *control is left as it
// was, so set it to null before the call.
bool CVLStandardWin::GetControl(uint32_t id, VLCtrlBase** control) const {
  if (!control) return false;
  if (const auto found = controls_.find(id); found != controls_.end()) *control = found->second;
  return true;
}

bool CVLStandardWin::HitTestControls(Point point) const {
  return std::ranges::any_of(
      controls_, [point](const auto& entry) { return entry.second->rect().Contains(point); });
}

void CVLStandardWin::PostMaximize() const {
  platform::PostMessage(handle(), platform::kMsgSysCommand, platform::kSysMaximize);
}

void CVLStandardWin::PostRestore() const {
  platform::PostMessage(handle(), platform::kMsgSysCommand, platform::kSysRestore);
}

bool CVLStandardWin::SetSavedRect(const Rect& rect) {
  saved_rect_ = rect;
  return true;
}

bool CVLStandardWin::GetSavedRect(Rect* rect) const {
  if (!rect) return false;
  *rect = saved_rect_;
  return true;
}

// Null both for an id that is no system button and for a button not made yet; OnSize relies on the
// second case.
VitualWindow* CVLStandardWin::system_button(uint32_t id) const {
  switch (id) {
    case kIdClose:
      return close_button_.get();
    case kIdMaximize:
      return max_button_.get();
    case kIdMinimize:
      return min_button_.get();
    case kIdTopmost:
      return topmost_button_.get();
    case kIdFullScreen:
      return full_screen_button_.get();
    default:
      return nullptr;
  }
}

// An empty result means the message was not finished here. The first button that takes a message
// ends the handling, so the switch below does not see it.
std::optional<intptr_t> CVLStandardWin::ProcessWindowMessage(const Message& message) {
  intptr_t result = 0;
  for (VirtualButton* button : {max_button_.get(), min_button_.get(), close_button_.get(),
                                topmost_button_.get(), full_screen_button_.get()}) {
    // A button lent to another window has that window as its parent and must not react to this
    // window's messages.
    if (!button || button->parent() != handle()) continue;
    if (button->ProcessWindowMessage(message, result)) return result;
  }

  switch (message.id) {
    case platform::kMsgCreate:
      return OnCreate();
    case platform::kMsgHitTest:
      return OnNcHitTest(platform::UnpackPoint(message.lparam));
    case platform::kMsgPaint:
      OnPaint(*reinterpret_cast<const platform::PaintRequest*>(message.lparam));
      return 0;
    case platform::kMsgSize:
      OnSize(message);
      return std::nullopt;
    case platform::kMsgGetMinMaxInfo:
      reinterpret_cast<platform::MinMaxInfo*>(message.lparam)->min_size = kMinTrackSize;
      return 0;
    // Ticks that belong to no loading animation are passed on, so other timers of the window still
    // work.
    case platform::kMsgTimer:
      if (LoadingCtrl::DispatchTimer(handle(), message.wparam)) return 0;
      return std::nullopt;
    case kMsgCommand:
      if (OnCommand(static_cast<uint32_t>(message.wparam))) return 0;
      return std::nullopt;
    case platform::kMsgNcLButtonDblClk:
      OnNcLButtonDblClk(platform::UnpackPoint(message.lparam));
      return 0;
    case platform::kMsgClose:
      // Under its own loop a window only ends the loop; the close is carried out afterwards, with
      // the owner enabled again.
      if (modal_) {
        modal_->close_requested = true;
        return 0;
      }
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

int CVLStandardWin::OnCreate() {
  client_rect_ = platform::GetClientRect(handle());
  canvas_.CreateForWindow(handle(), client_rect_.width(), client_rect_.height());
  canvas_.FillSolidRect(0xFFFFFFFF, client_rect_);
  canvas_.SetFilter({.kind = platform::FilterKind::kAlpha});
  if (background_path_.empty())
    background_.LoadFromFile(GetResPath(u"bg_no_layed.png"));
  else
    background_.LoadFromFile(background_path_);
  // The default is used just where no big icon was chosen, and is remembered only if it could be
  // set.
  if (big_icon_path_.empty()) {
    const std::u16string path = GetResPath(u"Velmoicon\\icon_32X32.png");
    if (SetIcon(path, platform::IconSize::kBig)) big_icon_path_ = path;
  }
  caption_centre_.LoadFromFile(GetResPath(u"top_centre.png"));
  caption_centre_.SetMode({});
  return 0;
}

// The client rectangle must be read first, since the canvas, the corners and the button layout are
// all computed from it. Buttons may still be missing at this point and are then passed over.
void CVLStandardWin::OnSize(const Message& message) {
  client_rect_ = platform::GetClientRect(handle());
  canvas_.CreateForWindow(handle(), client_rect_.width(), client_rect_.height());
  canvas_.SetFilter({.kind = platform::FilterKind::kAlpha});
  BuildCornerRegions();
  LayoutSysButtons();
  PlaceSysButtons();
  // The check mark follows the size the window really got, whatever caused the change. A restore
  // reported in full-screen mode leaves it alone.
  if (max_button_ && message.wparam == platform::kSizeMaximized) max_button_->SetChecked(1);
  if (max_button_ && message.wparam == platform::kSizeRestored && !full_screen_) {
    max_button_->SetChecked(0);
  }
  for (uint32_t id : {kIdClose, kIdMaximize, kIdMinimize, kIdTopmost, kIdFullScreen}) {
    if (VitualWindow* button = system_button(id)) SetControl(id, button);
  }
  platform::InvalidateRect(handle(), {0, 0, client_rect_.width(), kCaptionHeight});
}

// Finds the transparent pixels at the corners of the background picture and cuts the same shape
// out of the window. If the picture's bits cannot be locked, the cut-outs stay as they were.
void CVLStandardWin::BuildCornerRegions() {
  platform::TextureBits bits;
  if (!platform::LockTextureBits(background_.handle(), bits)) return;
  const int tw = bits.width, th = bits.height;
  const int cw = client_rect_.width(), ch = client_rect_.height();
  std::vector<Rect> runs;
  AddCornerRuns(bits, {0, 0}, {0, 0, 3, 3}, {0, 0}, runs);
  // The offset moves the picture's right edge onto the window's: with a picture 100 wide and a
  // client area 352 wide, column 99 lands on 351. The bottom corners are shifted down in the same
  // way.
  AddCornerRuns(bits, {tw - 1, 0}, {tw - 8, 0, tw, 8}, {cw - tw, 0}, runs);
  AddCornerRuns(bits, {tw - 1, th - 1}, {tw - 8, th - 8, tw, th}, {cw - tw, ch - th}, runs);
  AddCornerRuns(bits, {0, th - 1}, {0, th - 20, 20, th}, {0, ch - th}, runs);
  platform::UnlockTextureBits(background_.handle());
  platform::SetWindowCutOuts(handle(), runs);
}

// Places the buttons from the right, with r as the next right edge. For a width of 352 with close,
// maximise and minimise shown, they span 323 to 352, 290 to 314 and 257 to 281, leaving r at 248.
void CVLStandardWin::LayoutSysButtons() {
  const int w = client_rect_.width();
  int r = w;
  // The gap runs from one right edge to the next: 33 leaves 9 pixels beside a button 24 wide, 39
  // leaves 15. A button not shown uses no room.
  const auto place = [&r](bool shown, Rect& rect, int gap) {
    if (!shown) return;
    rect = {r - 24, 4, r, 28};
    r -= gap;
  };
  if (show_close_) {
    close_rect_ = {w - 29, 4, w, 28};
    r = w - 38;
  }
  place(show_max_, max_rect_, 33);
  place(show_min_, min_rect_, 33);
  place(show_full_screen_, full_screen_rect_, 39);
  // The topmost button gives up its gap before it would cover a control at the caption's left
  // end, and its place when even that is too little.
  topmost_fits_ = !show_topmost_ || r - kSysButtonWidth >= caption_left_;
  if (show_topmost_ && topmost_fits_) {
    // With r at 248 and caption_left_ at 215, 9 pixels of gap remain and the button spans 215 to
    // 239. With caption_left_ at 230 it does not fit at all, and r stays 248 for the title.
    r -= std::min(kTopmostGap, r - kSysButtonWidth - caption_left_);
    place(true, topmost_rect_, 39);
  }
  // Despite its name this is the right end of the free caption, not a width. It is kept from
  // falling left of caption_left_, so the space for the title is empty at worst, not negative.
  caption_width_ = std::max(r, caption_left_);
}

std::unique_ptr<VirtualButton> CVLStandardWin::MakeSysButton(uint32_t id, bool toggle) {
  const SysButtonLook& look = LookOf(id);
  auto button = std::make_unique<VirtualButton>(id, handle(), handle());
  button->SetToggle(toggle);
  // A toggle button shows its two looks as icons, a plain one as its state pictures.
  for (int state = 0; state < 3; ++state) {
    if (!toggle) {
      button->SetStateImage(state, GetResPath(look.pictures[state]));
      continue;
    }
    button->SetIcon(GetResPath(look.pictures[state]), state, 0);
    button->SetIcon(GetResPath(look.checked_pictures[state]), state, 1);
  }
  button->SetToolTipText(look.tooltip, 0);
  if (toggle) button->SetToolTipText(look.checked_tooltip, 1);
  // Registered so that the hit test leaves the button's area out of the draggable caption.
  SetControl(id, button.get());
  return button;
}

// Makes just the buttons that are shown and still missing, so it can be called again whenever a
// flag changes. The layout comes first because each new button takes its rectangle from it.
void CVLStandardWin::CreateSysButtons() {
  LayoutSysButtons();
  const auto make = [this](bool shown, std::unique_ptr<VirtualButton>& button, uint32_t id,
                           bool toggle, const Rect& rect) {
    if (!shown || button) return;
    button = MakeSysButton(id, toggle);
    button->SetRect(rect);
  };
  make(show_close_, close_button_, kIdClose, false, close_rect_);
  make(show_max_, max_button_, kIdMaximize, true, max_rect_);
  make(show_min_, min_button_, kIdMinimize, false, min_rect_);
  make(show_full_screen_, full_screen_button_, kIdFullScreen, false, full_screen_rect_);
  make(show_topmost_, topmost_button_, kIdTopmost, true, topmost_rect_);
  // A button that has no room from the start is hidden from the start.
  PlaceSysButtons();
}

void CVLStandardWin::UpdateSysButtons() {
  CreateSysButtons();
  PlaceSysButtons();
  platform::InvalidateRect(handle(), {0, 0, client_rect_.width(), kCaptionHeight});
}

void CVLStandardWin::PlaceSysButtons() {
  // A button taken away after creation stays, hidden and out of the way, so that the buttons left
  // of it can move into its place without one drawn over another. A lent button is placed by its
  // borrower.
  struct Place {
    VirtualButton* button;
    bool shown;
    const Rect& rect;
  };
  const Place places[] = {{close_button_.get(), show_close_, close_rect_},
                          {max_button_.get(), show_max_, max_rect_},
                          {min_button_.get(), show_min_, min_rect_},
                          {full_screen_button_.get(), show_full_screen_, full_screen_rect_},
                          {topmost_button_.get(), show_topmost_ && topmost_fits_, topmost_rect_}};
  for (const Place& place : places) {
    if (!place.button || place.button->parent() != handle()) continue;
    // The two flags are opposites when they agree with each other, so equal values mean the button
    // has to change.
    if (place.button->hidden() == place.shown) place.button->SetHidden(!place.shown);
    // An empty rectangle also takes a hidden button out of HitTestControls, which gives its place
    // back to the caption.
    place.button->SetRect(place.shown ? place.rect : Rect{});
  }
}

// Draws back to front on the canvas and copies the finished area to the screen in one step.
// DrawClient comes last, so what a derived window draws lies over the caption and the buttons.
void CVLStandardWin::OnPaint(const platform::PaintRequest& request) {
  if (canvas_.empty()) return;
  canvas_.SetClip(request.rect);
  DrawBackground(&canvas_);
  DrawCaption(&canvas_);
  for (VirtualButton* button : {close_button_.get(), max_button_.get(), min_button_.get(),
                                full_screen_button_.get(), topmost_button_.get()}) {
    if (button && button->parent() == handle()) button->Paint(&canvas_);
  }
  DrawClient(&canvas_, request.rect);
  canvas_.ResetClip();
  canvas_.TransferTo(request.dc, request.rect);
}

void CVLStandardWin::DrawBackground(CCanvas* canvas) {
  // White stands in for a background picture that could not be read.
  canvas->FillSolidRect(0xFFFFFFFF, client_rect_);
  // The nine-grid mode keeps the picture's corners at their own size and stretches the parts
  // between them.
  background_.SetMode({platform::ModeKind::kNineGrid, kBackgroundMargins});
  canvas->DrawTexture(background_, client_rect_);
}

void CVLStandardWin::DrawCaption(CCanvas* canvas) {
  canvas->DrawTexture(caption_centre_, {2, 2, client_rect_.width() - 2, kCaptionHeight});
  // Must come before the icon is drawn, because DrawTitle computes caption_icon_rect_.
  DrawTitle(canvas);
  canvas->DrawTexture(caption_icon_, caption_icon_rect_);
}

void CVLStandardWin::DrawTitle(CCanvas* canvas) {
  const std::u16string_view title = title_.empty() ? kDefaultTitle : std::u16string_view(title_);
  const Font font = CreateCaptionFont();
  Size extent;
  GetTextExtent(extent, title, canvas->GetDC(), &font);
  // Icon and title are centred on the window as one, but stay in the free caption: a title that
  // does not fit there is cut with an ellipsis.
  const int icon_room = caption_icon_.empty() ? 0 : kCaptionIconSize + kCaptionIconGap;
  const int free_left = client_rect_.left + caption_left_;
  const int free_right = client_rect_.left + caption_width_;
  // The icon with its gap takes 21 pixels. In a free caption from 0 to 194 a title 300 wide is
  // held to 173.
  const int cx = std::clamp(extent.width, 0, std::max(free_right - free_left - icon_room, 0));
  const int group = icon_room + cx;
  const int centred = client_rect_.left + (client_rect_.width() - group) / 2;
  // In a window 352 wide with a free caption from 0 to 194, an icon and a title 100 wide form a
  // group of 121. Centred it would start at 115 and run under the buttons, so it is moved left to
  // 73.
  const int left = std::clamp(centred, free_left, std::max(free_left, free_right - group));
  const int icon_top = (kCaptionHeight - kCaptionIconSize) / 2;
  // The icon is dropped as a whole, not clipped, where the free caption is narrower than the icon
  // and its gap.
  caption_icon_rect_ = free_right - free_left >= icon_room && icon_room > 0
                           ? Rect::At({left, icon_top}, {kCaptionIconSize, kCaptionIconSize})
                           : Rect{};
  title_rect_ = {left + icon_room, 0, left + icon_room + cx, kCaptionHeight};
  if (cx > 0) DrawCanvasText(canvas, title, title_rect_, &font, kTitleColor, kTitleFormat);
}

// Tells the system which part of the frame lies under a screen point. The corners are tested
// before the plain edges, since a corner point satisfies both tests.
std::optional<intptr_t> CVLStandardWin::OnNcHitTest(Point screen) const {
  const Rect window = platform::GetWindowRect(handle());
  const int dy = screen.y - window.top;
  const bool borders = !fixed_size_ && !full_screen_ && !platform::IsZoomed(handle());
  if (borders) {
    const bool top = dy < kBorder, bottom = window.bottom - screen.y < kBorder;
    if (screen.x - window.left < kBorder) {
      return top ? platform::kHitTopLeft : bottom ? platform::kHitBottomLeft : platform::kHitLeft;
    }
    if (window.right - screen.x < kBorder) {
      return top      ? platform::kHitTopRight
             : bottom ? platform::kHitBottomRight
                      : platform::kHitRight;
    }
    if (top) return platform::kHitTop;
    if (bottom) return platform::kHitBottom;
  }
  // The point is made relative to the window for the control test. Over a control the result stays
  // empty, so that the control can be clicked instead of dragging the window.
  if (dy < kCaptionHeight && !HitTestControls({screen.x - window.left, dy})) {
    return platform::kHitCaption;
  }
  return std::nullopt;
}

bool CVLStandardWin::OnCommand(uint32_t id) {
  switch (id) {
    case kIdMinimize:
      platform::PostMessage(handle(), platform::kMsgSysCommand, platform::kSysMinimize);
      return true;
    case kIdMaximize:
      // A checked button on a window not yet maximised asks for maximising; any other combination
      // asks for restoring.
      if (max_button_ && max_button_->checked() && !platform::IsZoomed(handle()))
        PostMaximize();
      else
        PostRestore();
      return true;
    case kIdClose:
      platform::PostMessage(handle(), platform::kMsgSysCommand, platform::kSysClose);
      return true;
    case kIdFullScreen:
      platform::PostMessage(handle(), kMsgEnterFullScreen);
      return true;
    default:
      return false;
  }
}

// Does the work of the maximise button for a double click in the caption, and nothing where that
// button is not shown. The size change is only posted, so the button's look is switched here at
// once and OnSize confirms it later.
void CVLStandardWin::OnNcLButtonDblClk(Point screen) {
  const Rect window = platform::GetWindowRect(handle());
  if (screen.y - window.top >= kCaptionHeight || !show_max_ || !max_button_) return;
  if (platform::IsZoomed(handle())) {
    PostRestore();
    max_button_->SetChecked(0);
    max_button_->SetToolTipText(LookOf(kIdMaximize).tooltip, 0);
  } else {
    PostMaximize();
    max_button_->SetChecked(1);
    max_button_->SetToolTipText(LookOf(kIdMaximize).checked_tooltip, 1);
  }
}

// Passes a message through the innermost modal window, or straight on if there is none. False
// tells the loop in DoModal to stop.
bool CVLStandardWin::FilterModalMessage(const Message& message) {
  if (RunningModals().empty()) {
    platform::DispatchMessage(message);
    return true;
  }
  CVLStandardWin* running = RunningModals().back();
  // A close taken from the queue is not dispatched but turned into a request, which DoModal
  // carries out after the loop. A window that is already gone ends the loop in the same way.
  if ((message.window == running->handle() && message.id == platform::kMsgClose) ||
      !platform::IsWindow(running->handle())) {
    if (running->modal_) running->modal_->close_requested = true;
    return false;
  }
  if (!running->PreTranslateMessage(message)) platform::DispatchMessage(message);
  return true;
}

// Returns false without an owner, without a window, or when this window is already in a modal
// loop. Otherwise it returns true once the loop has ended, however that came about.
bool CVLStandardWin::DoModal(WindowHandle owner, bool center) {
  if (owner == WindowHandle::kNone || !platform::IsWindow(handle()) || modal_) return false;
  if (center) CenterOver(owner);
  const WindowHandle self = handle();
  platform::ShowWindow(self, true);
  platform::SetForegroundWindow(self);
  // An owner that an outer loop disabled stays disabled when this one ends.
  const bool owner_was_enabled = platform::IsWindowEnabled(owner);
  platform::EnableWindow(owner, false);
  // The owner hears nothing of the pointer while it is disabled: its controls leave their hover
  // now, and their tooltips go, rather than stay so over the box and after it.
  platform::SendMessage(owner, platform::kMsgMouseLeave);

  ModalLoop loop{owner};
  modal_ = &loop;
  const std::weak_ptr<bool> alive = alive_;
  RunningModals().push_back(this);
  if (UiServices* services = UiServices::Get()) services->OnModalLoopStarted();

  bool quit = false;
  {
    platform::NestedLoop nested;
    // The condition uses locals and no members, because a dispatched message may have destroyed
    // this object. The weak pointer expires when the destructor resets alive_.
    while (!alive.expired() && !loop.close_requested && platform::IsWindow(self)) {
      Message message;
      if (!platform::GetMessage(message)) {
        // The quit message has been consumed here, so it is posted again below to end the outer
        // loops too.
        quit = true;
        break;
      }
      if (!FilterModalMessage(message)) break;
    }
  }

  if (UiServices* services = UiServices::Get()) services->OnModalLoopEnded();
  if (owner_was_enabled) platform::EnableWindow(owner, true);
  platform::SetForegroundWindow(owner);
  if (quit) platform::PostQuitMessage();
  // From here on members are used, which a destroyed window no longer has; its destructor has
  // already taken it off the list.
  if (alive.expired()) return true;

  std::erase(RunningModals(), this);
  // Must be cleared before the close is sent. With modal_ still set, the handler would only note
  // the request again and the window would not be closed.
  modal_ = nullptr;
  if (loop.close_requested && platform::IsWindow(self)) {
    platform::SendMessage(self, platform::kMsgClose);
  }
  platform::SetForegroundWindow(owner);
  return true;
}

}  // namespace velmo
