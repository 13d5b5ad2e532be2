#include "webapp/modules/window_module.h"

#include <gmock/gmock.h>

#include <cstdlib>

#include "platform/base/clock.h"
#include "platform/base/json.h"
#include "tests/webapp/script/script_page.h"
#include "webapp/common/text_helpers.h"
#include "webapp/common/window_messages.h"
#include "webapp/interfaces/app_run_info.h"
#include "webapp/script/json_callback.h"

namespace velmo {
namespace {

using test::Object;
using testing::ElementsAre;
using testing::Pair;

// The number and parameters of each message.
std::vector<std::tuple<MessageId, uintptr_t, intptr_t>> Summary(
    const std::vector<Message>& messages) {
  std::vector<std::tuple<MessageId, uintptr_t, intptr_t>> summary;
  for (const Message& message : messages)
    summary.emplace_back(message.id, message.wparam, message.lparam);
  return summary;
}

class WindowModule : public testing::Test {
 protected:
  WindowModule() {
    page_.run_info().frameWnd = frame_.handle();
    page_.run_info().openerWnd = opener_.handle();
    page_.run_info().accessKey = u"0123456789";
    page_.CallWithKey(u"velmo.onClientEvent", {RefPtr<Dispatch>(sink_)});
  }

  // The names of the client events that the page received.
  std::vector<std::string> Events() {
    std::vector<std::string> names;
    for (const auto& call : sink_->calls) {
      const auto envelope = platform::Json::Parse(WideToUtf8(std::get<std::u16string>(call.at(0))));
      const auto data = envelope.Get("result").Get("data");
      names.push_back(envelope.Get("cmd").AsString().value_or("") +
                      (data ? data.ToCompactString() : ""));
    }
    sink_->calls.clear();
    return names;
  }
  void Subscribe(std::u16string_view name) {
    page_.CallWithKey(u"velmo.addEvent", {Object({{u"eventName", std::u16string(name)}})});
  }
  intptr_t Deliver(MessageId id, uintptr_t wparam = 0, intptr_t lparam = 0, bool handled = true) {
    module_->OnWindowMessage({.id = id, .wparam = wparam, .lparam = lparam}, handled);
    return handled;
  }

  test::RecordingWindow frame_;
  test::RecordingWindow opener_;
  test::ScriptPage page_{200002001};
  IWindowModule* module_ = FindModule<IWindowModule>(&page_.registry());
  RefPtr<test::FakeFunction> sink_ = test::Function();
};

TEST_F(WindowModule, CommandsArePostedToTheFrame) {
  for (const auto* command : {u"close", u"fullScreen", u"flashWindow", u"min", u"max", u"restore",
                              u"setCurrent", u"reload", u"removeLoading"}) {
    EXPECT_EQ(page_.CallWithKey(u"velmo.window." + std::u16string(command)).status, kOk);
  }
  page_.CallWithKey(u"velmo.window.setPageSize",
                    {Object({{u"cx", u"640"}, {u"cy", int32_t(480)}})});
  page_.CallWithKey(u"velmo.window.setWinPos", {Object({{u"x", int32_t(-5)}, {u"y", int32_t(7)}})});
  page_.CallWithKey(u"velmo.window.setWinSize",
                    {Object({{u"cx", int32_t(300)}, {u"cy", int32_t(200)}})});
  EXPECT_THAT(
      Summary(frame_.TakeMessages()),
      ElementsAre(std::tuple{kMsgScriptClose, 0, 0}, std::tuple{kMsgScriptFullScreen, 0, 0},
                  std::tuple{kMsgScriptFlash, 0, 0}, std::tuple{kMsgScriptMinimize, 0, 0},
                  std::tuple{kMsgScriptMaximize, 0, 0}, std::tuple{kMsgScriptRestore, 0, 0},
                  std::tuple{kMsgBringToFront, 0, 0}, std::tuple{kMsgScriptReload, 0, 0},
                  std::tuple{kMsgRemoveLoading, 0, 0}, std::tuple{kMsgScriptPageSize, 640, 480},
                  std::tuple{kMsgScriptMove, uintptr_t(-5), 7},
                  std::tuple{kMsgScriptResize, 300, 200}));
}

TEST_F(WindowModule, ArgumentsThatCannotBeReadPostNothing) {
  EXPECT_EQ(page_.CallWithKey(u"velmo.window.setTitle", {Object({{u"title", int32_t(5)}})}).status,
            kInvalidArgument);
  EXPECT_EQ(
      page_.CallWithKey(u"velmo.window.setPageSize", {Object({{u"cx", 2.5}, {u"cy", int32_t(1)}})})
          .status,
      kInvalidArgument);
  EXPECT_EQ(page_.CallWithKey(u"velmo.window.setWinPos", {Object({{u"x", int32_t(1)}})}).status,
            kInvalidArgument);
  EXPECT_EQ(page_.CallWithKey(u"velmo.window.open", {Object({{u"type", u"cinema"}})}).status, kOk);
  EXPECT_TRUE(frame_.TakeMessages().empty());
}

TEST_F(WindowModule, ATitleTravelsAsUtf8) {
  page_.CallWithKey(u"velmo.window.setTitle", {Object({{u"title", u"Grüße 你好"}})});
  const auto messages = frame_.TakeMessages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].id, kMsgScriptTitle);
  EXPECT_EQ(std::any_cast<std::string>(messages[0].payload), "Grüße 你好");
}

TEST_F(WindowModule, OnlyTrustedWebPagesOpenThePaymentWindow) {
  setenv("VELMO_PAY_DOMAINS", "pay.test,wallet.test", /*overwrite=*/true);
  const std::u16string long_url = u"https://pay.test/" + std::u16string(2049 - 17, u'a');
  for (const auto& [url, opens] : std::initializer_list<std::pair<std::u16string_view, bool>>{
           {u"https://pay.test/order?id=1", true},
           {u"http://shop.WALLET.test/", true},
           {u"http://evilpay.test/", false},
           {u"http://pay.test.evil.test/", false},
           {u"http://pay.test@evil.test/", false},
           {u"http://evil.test\\@pay.test/", false},
           {u"javascript://pay.test/%0aalert(1)", false},
           {long_url, false},
       }) {
    page_.CallWithKey(u"velmo.window.open",
                      {Object({{u"type", u"pay"}, {u"url", std::u16string(url)}})});
    const auto messages = frame_.TakeMessages();
    ASSERT_EQ(messages.size(), opens ? 1u : 0u) << WideToUtf8(url);
    if (opens) {
      EXPECT_EQ(messages[0].id, kMsgOpenPayment);
      EXPECT_EQ(std::any_cast<std::u16string>(messages[0].payload), url);
    }
  }
}

TEST_F(WindowModule, ATabIsOpenedByATokenThatStandsForItsUrl) {
  const auto opened = page_.CallWithKey(
      u"velmo.window.open", {Object({{u"type", u"tab"}, {u"url", u"http://a.test/x"}})});
  EXPECT_EQ(opened.status, kOk);
  const auto messages = frame_.TakeMessages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].id, kMsgOpenTokenTab);
  auto* app_info = FindModule<AppRunInfo>(&page_.registry());
  ASSERT_NE(app_info->GetTokenString(static_cast<uint32_t>(messages[0].wparam)), nullptr);
  EXPECT_EQ(*app_info->GetTokenString(static_cast<uint32_t>(messages[0].wparam)),
            u"http://a.test/x");
  EXPECT_EQ(module_->Open(std::nullopt, u"tab", std::nullopt, 0, 0), 1);
  EXPECT_EQ(module_->Open(u"x", std::nullopt, std::nullopt, 0, 0), 1);
}

TEST_F(WindowModule, TheAuthorizationWindowShowsOnlyWebPages) {
  setenv("VELMO_LOGIN_URL", "https://login.test", /*overwrite=*/true);
  page_.run_info().appInfo->userNumber = 4000000000u;
  page_.run_info().appInfo->clientKey = u"ck";
  const auto open = [&](std::u16string url, std::u16string param) {
    page_.CallWithKey(u"velmo.window.open",
                      {Object({{u"type", u"authorize"}, {u"url", url}, {u"param", param}})});
  };
  open(u"", u"&x=1");
  open(u"ignored", u"https://other.test/auth");
  open(u"ignored", u"file:///etc/passwd");
  open(u"ignored", u"");
  EXPECT_THAT(
      page_.module_host.authorize_urls,
      ElementsAre(
          u"https://login.test/velmo2auth?clientuin=4000000000&clientkey=ck&keyindex=18&x=1",
          u"https://other.test/auth"));
}

TEST_F(WindowModule, TheOpenerHearsOfAPaymentOnceUnlessItWasToldToRetry) {
  page_.Call(u"velmo.window.notifyParent",
             {Object({{u"type", u"pay"}, {u"result", u"stateChange"}})});
  Deliver(platform::kMsgClose);
  page_.Call(u"velmo.window.notifyParent", {Object({{u"type", u"pay"}, {u"result", u"retry"}})});
  page_.Call(u"velmo.window.notifyParent", {Object({{u"type", u"shop"}, {u"result", u"retry"}})});
  Deliver(platform::kMsgClose);
  EXPECT_THAT(Summary(opener_.TakeMessages()),
              ElementsAre(std::tuple{kMsgPaymentState, kPaymentChanged, 0},
                          std::tuple{kMsgPaymentState, kPaymentRetry, 0},
                          std::tuple{kMsgPaymentState, kPaymentChanged, 0}));
}

TEST_F(WindowModule, ClosingTellsThePageAndReportsTheDuration) {
  Subscribe(u"window.close");
  page_.run_info().startTick = platform::GetTickCount() - 65'000;
  EXPECT_EQ(Deliver(platform::kMsgClose), 0);
  EXPECT_THAT(Events(), ElementsAre("window.close"));
  EXPECT_EQ(page_.module_host.memory_logs, 1);
  const auto reports = page_.host().GetCalls(u"AppDurationReport");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(test::ToHex(reports[0].elements), test::HexOf(200002001u, uint16_t{65}));
}

TEST_F(WindowModule, APageThatEndsItsBrowserOnCloseStillHasTheDurationReported) {
  const auto ending = test::Function([&](Arguments) { page_.registry().Shutdown(); });
  page_.CallWithKey(u"velmo.onClientEvent", {RefPtr<Dispatch>(ending)});
  Subscribe(u"window.close");
  Deliver(platform::kMsgClose);
  EXPECT_EQ(ending->calls.size(), 1u);
  EXPECT_EQ(page_.host().GetCalls(u"AppDurationReport").size(), 1u);
  Deliver(platform::kMsgClose);
  EXPECT_EQ(ending->calls.size(), 1u) << "an ended module delivers nothing";
}

TEST_F(WindowModule, ThePaymentPageOutlivesTheModuleThatOpenedIt) {
  setenv("VELMO_PAY_DOMAINS", "pay.test", /*overwrite=*/true);
  page_.CallWithKey(u"velmo.window.open",
                    {Object({{u"type", u"pay"}, {u"url", u"https://pay.test/o"}})});
  page_.registry().ClearModules();
  const auto messages = frame_.TakeMessages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(std::any_cast<std::u16string>(messages[0].payload), u"https://pay.test/o");
}

TEST_F(WindowModule, WindowEventsReachThePageOnlyWhenSubscribed) {
  Deliver(platform::kMsgSize, platform::kSizeMinimized);
  EXPECT_TRUE(Events().empty());
  for (const auto* name :
       {u"window.min", u"window.max", u"window.resize", u"window.setCurrent",
        u"window.setNotCurrent", u"window.restore", u"window.fullScreen", u"payment.stateChange"}) {
    Subscribe(name);
  }
  EXPECT_EQ(Deliver(platform::kMsgSize, platform::kSizeMinimized), 0);
  Deliver(platform::kMsgSize, platform::kSizeMaximized);
  Deliver(platform::kMsgSize, platform::kSizeRestored, platform::PackPoint(640, -2));
  Deliver(platform::kMsgActivateApp, 1);
  Deliver(platform::kMsgActivateApp, 0);
  Deliver(platform::kMsgSysCommand, platform::kSysRestore);
  Deliver(kMsgEnterFullScreen);
  EXPECT_EQ(Deliver(kMsgPaymentState, kPaymentRetry, 0, false), 1);
  Deliver(kMsgPaymentState, kPaymentChanged);
  Deliver(kMsgPaymentState, 7);
  EXPECT_THAT(Events(),
              ElementsAre("window.min", "window.max", R"(window.resize{"cx":640,"cy":-2})",
                          "window.setCurrent", "window.setNotCurrent", "window.restore",
                          "window.fullScreen", R"(payment.stateChange{"state":"retry"})",
                          R"(payment.stateChange{"state":"change"})"));
  platform::DestroyWindow(frame_.handle());
  Deliver(platform::kMsgActivateApp, 0);
  EXPECT_TRUE(Events().empty()) << "no longer current once the frame has gone";
}

TEST_F(WindowModule, APostedMessageReachesThePagesFunctionOfThatName) {
  const auto function = test::Function();
  page_.Call(u"velmo.setEvent", {u"greeting", RefPtr<Dispatch>(function)});
  const Variant message = Object({{u"eventName", u"greeting"}, {u"text", u"hi"}});
  EXPECT_EQ(page_.Call(u"velmo.window.postMessage", {message}).status, kOk);
  EXPECT_EQ(page_.Call(u"velmo.window.postMessage", {u"greeting"}).status, kOkFalse);
  EXPECT_EQ(page_.Call(u"velmo.window.postMessage", {Object({})}).status, kInvalidArgument);
  ASSERT_EQ(function->calls.size(), 1u);
  EXPECT_EQ(function->calls[0], std::vector<Variant>{message});
  const auto drag = page_.CallWithKey(u"velmo.window.startDrag");
  EXPECT_EQ(drag.value, Variant(true));
}

}  // namespace
}  // namespace velmo
