#include "webapp/windows/preload_wnd.h"

#include <utility>

#include "platform/base/delete_soon.h"
#include "platform/window/message_loop.h"
#include "webapp/browser/browser_factory.h"
#include "webapp/windows/start_urls.h"

namespace velmo {
namespace {

constexpr uintptr_t kGiveUpTimerId = 10;
constexpr uint32_t kGiveUpMs = 10000;

}  // namespace

std::unique_ptr<PreloadWnd> PreloadWnd::Create() {
  auto window = std::make_unique<PreloadWnd>();
  const platform::WindowOptions options{
      .kind = platform::WindowKind::kPopup,
      .class_name = "VelmoPreload",
  };
  if (window->CreateWindow(options) == WindowHandle::kNone) return nullptr;
  return window;
}

PreloadWnd::~PreloadWnd() { Shutdown(); }

void PreloadWnd::Shutdown() {
  if (browser_) {
    browser_->SetEventHandler(nullptr);
    browser_->Destroy();
    platform::DeleteSoon(std::move(browser_));
  }
  if (handle() != WindowHandle::kNone) platform::DestroyWindow(handle());
}

std::optional<intptr_t> PreloadWnd::ProcessWindowMessage(const Message& message) {
  switch (message.id) {
    case platform::kMsgCreate:
      OnCreate();
      return 0;
    case platform::kMsgTimer:
      if (message.wparam == kGiveUpTimerId) EndLoop();
      return 0;
    default:
      return std::nullopt;
  }
}

void PreloadWnd::OnCreate() {
  if (BrowserFactory::Instance().CreateBrowser(Engine::kControl, &browser_) &&
      browser_->Create(handle(), Rect{}) != WindowHandle::kNone) {
    browser_->SetEventHandler(this);
    browser_->Navigate(GetBlankPageUrl());
  }
  platform::SetTimer(handle(), kGiveUpTimerId, kGiveUpMs);
}

HResult PreloadWnd::OnDocumentComplete() {
  if (!preload_page_started_) {
    preload_page_started_ = true;
    if (browser_) browser_->Navigate(GetPreloadPageUrl());
  } else {
    EndLoop();
  }
  return kOk;
}

// Once only: the loop that the window ends is the one it was started in, and a second quit would
// end whatever loop the shell runs after it.
void PreloadWnd::EndLoop() {
  platform::KillTimer(handle(), kGiveUpTimerId);
  if (std::exchange(loop_ended_, true)) return;
  platform::PostQuitMessage();
}

}  // namespace velmo
