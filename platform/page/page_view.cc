/*
 * The public face of a page view: it passes most calls to the PageViewImpl it owns and speaks to
 * WebKit directly for stopping, history, the URL and the fallback title. The direct calls first
 * check that the implementation still has a WebKit view, and without one they give false or an
 * empty string. Strings from WebKit are converted from UTF-8 into strings that the caller owns.
 */
#include "platform/page/page_view.h"

#include <optional>
#include <utility>

#include "platform/base/text.h"
#include "platform/page/page_view_impl.h"

namespace velmo::platform {
namespace {

// WebKit keeps ownership of the returned characters, so they are copied at once. A missing view
// and a view without a URI both give an empty string.
std::u16string GetUri(WebKitWebView* view) {
  const char* uri = view ? webkit_web_view_get_uri(view) : nullptr;
  return uri ? Utf8ToWide(uri) : std::u16string();
}

}  // namespace

std::unique_ptr<PageView> PageView::Create(const PageViewOptions& options) {
  auto impl = PageViewImpl::Create(options);
  // A failed creation gives the caller null, so a PageView made here always has an implementation,
  // and the methods below use impl_ without checking it.
  if (!impl) return nullptr;
  return std::unique_ptr<PageView>(new PageView(std::move(impl)));
}

PageView::PageView(std::unique_ptr<PageViewImpl> impl) : impl_(std::move(impl)) {}

// Defined here because deleting through the unique_ptr needs the complete PageViewImpl.
PageView::~PageView() = default;

WindowHandle PageView::window() const { return impl_->window(); }
void PageView::SetEvents(PageEvents* events) { impl_->SetEvents(events); }
void PageView::SetExternal(RefPtr<Dispatch> external) { impl_->SetExternal(std::move(external)); }

bool PageView::AddRequestHeader(std::u16string_view name, std::u16string_view value) {
  return impl_->AddRequestHeader(name, value);
}

bool PageView::Navigate(std::u16string_view url) { return impl_->Navigate(url); }
bool PageView::Reload() { return impl_->Reload(); }
bool PageView::ReloadAppFrame() { return impl_->ReloadAppFrame(); }

// False only when there is no view; true does not tell whether anything was loading.
bool PageView::Stop() {
  if (!impl_->view()) return false;
  webkit_web_view_stop_loading(impl_->view());
  return true;
}

bool PageView::GoBack() {
  // This also covers a missing view, since CanGoBack is false then. True means that WebKit was
  // asked to go back, not that the earlier page has loaded.
  if (!CanGoBack()) return false;
  webkit_web_view_go_back(impl_->view());
  return true;
}

bool PageView::GoForward() {
  if (!CanGoForward()) return false;
  webkit_web_view_go_forward(impl_->view());
  return true;
}

bool PageView::CanGoBack() const {
  return impl_->view() && webkit_web_view_can_go_back(impl_->view());
}

bool PageView::CanGoForward() const {
  return impl_->view() && webkit_web_view_can_go_forward(impl_->view());
}

bool PageView::RunScript(std::u16string_view script) { return impl_->RunScript(script); }
void PageView::HideScrollBars() { impl_->HideScrollBars(); }
void PageView::LoadPictures(bool load) { impl_->LoadPictures(load); }
bool PageView::IsAppFrameReady() const { return impl_->IsAppFrameReady(); }
bool PageView::WatchAppFrame(std::function<void()> changed) {
  return impl_->WatchAppFrame(std::move(changed));
}
std::u16string PageView::GetDocumentUrl() const { return GetUri(impl_->view()); }
std::u16string PageView::GetAppFrameUrl() const { return impl_->GetAppFrameUrl(); }

// The engine hears of a title some time after the document has it, at times after the document has
// finished loading, so the document itself is asked first.
std::u16string PageView::GetTitle() const {
  // An empty title from the document counts as an answer and is returned; the engine's title is
  // used only when the document gave nothing at all.
  if (std::optional<std::u16string> title = impl_->GetDocumentTitle()) return *std::move(title);
  const char* title = impl_->view() ? webkit_web_view_get_title(impl_->view()) : nullptr;
  return title ? Utf8ToWide(title) : std::u16string();
}

void PageView::ReportUnfinishedRequests() { impl_->ReportUnfinishedRequests(); }

int PageView::GetWebProcessId() const { return impl_->GetWebProcessId(); }

}  // namespace velmo::platform
