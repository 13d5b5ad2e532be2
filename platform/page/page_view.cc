#include "platform/page/page_view.h"

#include "platform/page/web_context.h"

namespace velmo::platform {

class PageViewImpl {};

// The view over the engine lands next; until then no view can be made.
std::unique_ptr<PageView> PageView::Create(const PageViewOptions&) { return nullptr; }

PageView::PageView(std::unique_ptr<PageViewImpl> impl) : impl_(std::move(impl)) {}
PageView::~PageView() = default;
WindowHandle PageView::window() const { return WindowHandle::kNone; }
void PageView::SetEvents(PageEvents*) {}
void PageView::SetExternal(RefPtr<Dispatch>) {}
bool PageView::AddRequestHeader(std::u16string_view, std::u16string_view) { return false; }
bool PageView::Navigate(std::u16string_view) { return false; }
bool PageView::Reload() { return false; }
bool PageView::ReloadAppFrame() { return false; }
bool PageView::Stop() { return false; }
bool PageView::GoBack() { return false; }
bool PageView::GoForward() { return false; }
bool PageView::CanGoBack() const { return false; }
bool PageView::CanGoForward() const { return false; }
bool PageView::RunScript(std::u16string_view) { return false; }
void PageView::HideScrollBars() {}
bool PageView::IsAppFrameReady() const { return false; }
std::u16string PageView::GetDocumentUrl() const { return {}; }
std::u16string PageView::GetAppFrameUrl() const { return {}; }
std::u16string PageView::GetTitle() const { return {}; }
int PageView::GetWebProcessId() const { return 0; }

void SetThirdPartyCookiesAccepted(bool) {}
void SetExternalAccessHook(ExternalAccessHook) {}
std::optional<std::string> FindCachedPicture(std::u16string_view) { return std::nullopt; }

}  // namespace velmo::platform
