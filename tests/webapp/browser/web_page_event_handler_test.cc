#include "webapp/browser/web_page_event_handler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/settings.h"
#include "platform/base/text.h"
#include "platform/control/control_types.h"

namespace velmo {
namespace {

using platform::InvokeKind;

// A browser object: only its identity counts.
class Token final : public Dispatch {
 public:
  HResult QueryInterface(platform::InterfaceId, RefPtr<Dispatch>*) override { return kNotImplemented; }
  uint32_t AddRef() override { return 1; }
  uint32_t Release() override { return 1; }
  HResult GetTypeInfo(platform::TypeInfo&) override { return kNotImplemented; }
  HResult GetIDsOfNames(std::span<const std::u16string_view>, std::span<DispId>) override {
    return kNotImplemented;
  }
  HResult Invoke(DispId, InvokeKind, Arguments, Variant*) override { return kNotImplemented; }
};

class Receiver final : public IVLBrowserEvent {
 public:
  HResult OnStatusTextChange(std::u16string_view text) override { return Note(u"status " + std::u16string(text)); }
  HResult OnNavigateError(HResult error, uint32_t) override {
    return Note(u"error " + platform::NumberToWide(static_cast<uint32_t>(error)));
  }
  HResult Reserved2() override { return kOk; }
  HResult OnDocumentComplete() override { return Note(u"complete"); }
  HResult OnLoadingText(uint32_t, std::u16string_view text) override {
    return Note(u"loading " + std::u16string(text));
  }
  HResult GetAppId(uint32_t* app_id) override {
    *app_id = 7;
    return kOk;
  }
  HResult OnNewWindow(std::u16string_view url, bool user) override {
    Note(u"window " + std::u16string(url) + (user ? u" user" : u""));
    return new_window_answer;
  }
  HResult ExecuteScript(std::u16string_view) override { return kOk; }
  HResult OnScrollDone() override { return Note(u"ready"); }
  HResult OnCommandStateChange(bool enabled, int forward, int back) override {
    return Note(u"state " + platform::NumberToWide(int{enabled}) + u" " +
                platform::NumberToWide(forward) + u" " + platform::NumberToWide(back));
  }

  HResult Note(std::u16string text) {
    notes.push_back(std::move(text));
    return kOk;
  }

  std::vector<std::u16string> notes;
  HResult new_window_answer = kOk;
};

class WebPageEventHandlerTest : public testing::Test {
 protected:
  void SetUp() override {
    handler_.SetTopBrowser(&top_);
    handler_.SetEventSink(&receiver_);
  }

  Variant Browser(bool top) { return RefPtr<Dispatch>(top ? &top_ : &frame_); }

  void Fire(DispId id, std::vector<Variant> arguments) {
    EXPECT_EQ(handler_.Invoke(id, InvokeKind::kMethod, arguments, nullptr), kOk);
  }

  void BeforeNavigate(bool top, std::u16string url) {
    Fire(platform::kEventBeforeNavigate2,
         {Browser(top), url, 0, u"", nullptr, u"", static_cast<bool*>(nullptr)});
  }

  bool NavigateError(bool top, uint32_t status) {
    bool cancel = false;
    Fire(platform::kEventNavigateError,
         {Browser(top), u"http://x/", u"", static_cast<int32_t>(status), &cancel});
    return cancel;
  }

  Token top_, frame_;
  Receiver receiver_;
  WebPageEventHandler handler_;
};

TEST_F(WebPageEventHandlerTest, ReportsOnlyTheNavigationErrorsThatAWindowShows) {
  struct Case {
    uint32_t status;
    bool top;
    bool reported;
    bool cancelled;
  };
  const Case cases[] = {
      {404, true, true, false},         {418, true, false, false},
      {506, true, false, false},        {500, true, true, false},
      {0x800C0004, true, true, true},   {0x800C0004, false, false, true},
      {0x800C0014, true, true, false},  {0x800C0009, true, false, false},
      {0x800C000D, true, false, false}, {0x800C0008, true, true, false},
  };
  for (const Case& c : cases) {
    receiver_.notes.clear();
    const bool cancelled = NavigateError(c.top, c.status);
    const uint32_t code = c.status & 0x80000000 ? c.status : 0;
    const std::vector<std::u16string> expected =
        c.reported ? std::vector<std::u16string>{u"error " + platform::NumberToWide(code)}
                   : std::vector<std::u16string>{};
    EXPECT_EQ(receiver_.notes, expected) << std::hex << c.status;
    EXPECT_EQ(cancelled, c.cancelled) << std::hex << c.status;
  }
}

TEST_F(WebPageEventHandlerTest, ShowsLoadingTextsByHostAndFrame) {
  const std::u16string vm = platform::GetSetting(platform::Setting::kVmUrl);
  const std::u16string login = platform::GetSetting(platform::Setting::kLoginUrl);
  BeforeNavigate(true, vm + u"/frame.html");
  BeforeNavigate(true, u"http://other.example/?from=" + vm);
  BeforeNavigate(true, u"http://other.example/");
  BeforeNavigate(false, login + u"/auth");
  BeforeNavigate(false, u"http://app.example/");
  BeforeNavigate(false, u"ABOUT:BLANK");
  EXPECT_EQ(receiver_.notes,
            (std::vector<std::u16string>{u"loading 正在初始化框架", u"loading 正在初始化框架",
                                         u"loading 正在登录授权", u"loading 正在加载应用"}));
}

TEST_F(WebPageEventHandlerTest, ReportsFrameCompletionOnlyWhenExpected) {
  Fire(platform::kEventDocumentComplete, {Browser(true), u"ABOUT:BLANK"});
  Fire(platform::kEventDocumentComplete, {Browser(false), u"http://app/frame"});
  Fire(platform::kEventDocumentComplete, {Browser(true), u"http://app/"});
  handler_.ExpectFrameComplete();
  Fire(platform::kEventDocumentComplete, {Browser(false), u"http://app/frame"});
  Fire(platform::kEventDocumentComplete, {Browser(false), u"http://app/frame"});
  EXPECT_EQ(receiver_.notes, (std::vector<std::u16string>{u"complete", u"complete"}));
}

TEST_F(WebPageEventHandlerTest, CancelsTheEnginesWindowWhenTheReceiverTakesTheUrl) {
  bool cancel = false;
  Fire(platform::kEventNewWindow3,
       {nullptr, &cancel, int32_t{platform::kNewWindowFirst}, u"http://app/", u"http://new/"});
  EXPECT_TRUE(cancel);
  receiver_.new_window_answer = kFail;
  cancel = false;
  Fire(platform::kEventNewWindow3, {nullptr, &cancel, 0, u"http://app/", u"http://new/"});
  EXPECT_FALSE(cancel);
  EXPECT_EQ(receiver_.notes,
            (std::vector<std::u16string>{u"window http://new/ user", u"window http://new/"}));
}

TEST_F(WebPageEventHandlerTest, PassesBackAndForwardWithTheOtherCommandUnchanged) {
  Fire(platform::kEventCommandStateChange, {int32_t{platform::kCommandNavigateBack}, true});
  Fire(platform::kEventCommandStateChange, {int32_t{platform::kCommandNavigateForward}, false});
  Fire(platform::kEventCommandStateChange, {int32_t{3}, true});
  Fire(platform::kEventCommandStateChange, {int32_t{2}});
  EXPECT_EQ(receiver_.notes, (std::vector<std::u16string>{u"state 1 -1 1", u"state 0 0 -1"}));
}

TEST_F(WebPageEventHandlerTest, AfterDetachNothingReachesTheReceiver) {
  EXPECT_TRUE(handler_.Detach());
  Fire(platform::kEventStatusTextChange, {u"hello"});
  Fire(platform::kEventDocumentComplete, {Browser(true), u"http://app/"});
  EXPECT_TRUE(receiver_.notes.empty());
}

}  // namespace
}  // namespace velmo
