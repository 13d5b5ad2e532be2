#include "tests/platform/page/page_fixture.h"

#include "platform/base/text.h"

namespace velmo::test {

using namespace platform;

std::string Page(const std::string& script) {
  return "<!doctype html><html><body><script>" + script + "</script></body></html>";
}

testing::Matcher<const Variant&> Text(const char16_t* text) {
  return testing::VariantWith<std::u16string>(std::u16string(text));
}

HostWindow::HostWindow() {
  CreateWindow({.kind = WindowKind::kTopLevel, .rect = {0, 0, 800, 600}, .visible = true});
}

PageTest::PageTest() {
  t->AddMethod(u"report", [this](Arguments arguments, Variant* result) {
    reports.emplace_back(arguments.begin(), arguments.end());
    if (result) *result = true;
    return kOk;
  });
  external->AddProperty(u"t", RefPtr<Dispatch>(t));
  SetExternalAccessHook(
      [this](const CallingDocument& caller) { callers.emplace_back(caller.url); });
  view = MakeView();
}

PageTest::~PageTest() {
  SetExternalAccessHook({});
  view.reset();
}

std::unique_ptr<PageView> PageTest::MakeView(const PageView* related,
                                             std::u16string_view window_function) {
  auto made = PageView::Create({.parent = window.handle(),
                                .rect = {0, 0, 800, 600},
                                .related = related,
                                .window_function = window_function});
  EXPECT_TRUE(made);
  made->SetEvents(&events);
  made->SetExternal(RefPtr<Dispatch>(external));
  return made;
}

void PageTest::Serve(const std::string& path, const std::string& html) {
  server.Serve(path, {.body = html});
}

void PageTest::Load(const std::string& path, const std::string& html, std::string_view host) {
  Serve(path, html);
  const size_t before = events.completed.size();
  ASSERT_TRUE(view->Navigate(server.GetWideUrl(path, host)));
  ASSERT_TRUE(WaitUntil([&] { return events.completed.size() > before; }))
      << "The page did not load";
}

void PageTest::WaitForReports(size_t count) {
  ASSERT_TRUE(WaitUntil([&] { return reports.size() >= count; }))
      << "The page reported " << reports.size() << " times, not " << count;
}

}  // namespace velmo::test
