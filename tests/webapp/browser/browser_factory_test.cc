/*
 * Checks how the browser factory passes window messages through its filters, to the window and to
 * the engine, and how it makes browsers. A test offers a message made by CountingWindow, either
 * through the fake host's hooks or straight to the factory's dispatch functions. It then reads
 * three records: the window's count of dispatched messages, the tags that the filters left in
 * offered, and the idle changes seen by Directory. The factory is a single instance that the
 * fixture's tests share, while the last test makes an engine factory of its own.
 */
#include "webapp/browser/browser_factory.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/window/window.h"
#include "tests/support/fake_host.h"
#include "webapp/browser/browser_hooks.h"
#include "webapp/interfaces/window_directory.h"

namespace velmo {
namespace {

class CountingWindow final : public platform::Window {
 public:
  CountingWindow() { CreateWindow({.kind = platform::WindowKind::kMessageOnly}); }
  std::optional<intptr_t> ProcessWindowMessage(const Message& message) override {
    // Goes up once for each dispatch of the test's message, so it tells a message dispatched twice
    // from one dispatched once or not at all.
    if (message.id == platform::kMsgUser) ++count;
    return 0;
  }
  Message MakeMessage() const { return {.window = handle(), .id = platform::kMsgUser}; }

  int count = 0;
};

// Stands for the application's windows: a test sets exit_requested to play a shutdown, and
// idle_changes keeps the engine's busy and idle reports in their order.
class Directory final : public WindowDirectory {
 public:
  RunInfo* GetWebAppRunInfo(uint32_t) override { return nullptr; }
  bool IsExitRequested() const override { return exit_requested; }
  void SetEngineIdle(bool idle) override { idle_changes.push_back(idle); }

  bool exit_requested = false;
  std::vector<bool> idle_changes;
};

// The tags of the filters in the order they were called. Filters are plain functions with one
// pointer parameter, so they can share this record only as a global, which SetUp empties for the
// next test.
std::vector<int> offered;

bool Refuse(const Message&, void* parameter) {
  offered.push_back(static_cast<int>(reinterpret_cast<intptr_t>(parameter)));
  return false;
}

bool Take(const Message&, void* parameter) {
  offered.push_back(static_cast<int>(reinterpret_cast<intptr_t>(parameter)));
  return true;
}

// Changes the list of filters while the factory is still walking it. The removal has to name the
// same function and parameter as the addition.
bool RemoveItself(const Message&, void* parameter) {
  offered.push_back(static_cast<int>(reinterpret_cast<intptr_t>(parameter)));
  BrowserFactory::Instance().RemoveMessageFilter(&RemoveItself, parameter);
  return false;
}

// The pointer only carries a number to the filter and is never dereferenced.
void* Tag(intptr_t value) { return reinterpret_cast<void*>(value); }

class BrowserFactoryTest : public testing::Test {
 protected:
  void SetUp() override { offered.clear(); }

  test::FakeHost host_;
  Directory directory_;
  CountingWindow window_;
};

TEST_F(BrowserFactoryTest, ItsHookDispatchesEachMessageOnceAndReportsItHandled) {
  // Asking for the instance is all that the hook needs here; no browser has to be made first.
  BrowserFactory::Instance();
  EXPECT_TRUE(host_.OfferToHooks(window_.MakeMessage()));
  EXPECT_EQ(window_.count, 1);
  BrowserFactory::Instance().Uninit();
  EXPECT_FALSE(host_.OfferToHooks(window_.MakeMessage())) << "the hook has been taken back";
}

TEST_F(BrowserFactoryTest, FiltersAreOfferedTheMessageInOrderUntilOneTakesIt) {
  BrowserFactory& factory = BrowserFactory::Instance();
  EXPECT_TRUE(factory.AddMessageFilter(&Refuse, Tag(1)));
  // A filter is known by its function and parameter together: the same pair is refused, while the
  // same function with tag 2 is accepted below.
  EXPECT_FALSE(factory.AddMessageFilter(&Refuse, Tag(1)));
  EXPECT_TRUE(factory.AddMessageFilter(&Refuse, Tag(2)));
  EXPECT_TRUE(factory.AddMessageFilter(&Take, Tag(3)));
  EXPECT_TRUE(factory.AddMessageFilter(&Refuse, Tag(4)));
  EXPECT_TRUE(host_.OfferToHooks(window_.MakeMessage()));
  // The refused pair did not add a second 1, and 4 was not reached because 3 had taken the
  // message.
  EXPECT_EQ(offered, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(window_.count, 0) << "a message that a filter took is not dispatched";

  // With 3 gone the walk reaches 4, no filter takes the message, and the window gets it for the
  // first time.
  factory.RemoveMessageFilter(&Take, Tag(3));
  offered.clear();
  BrowserFactory::DispatchFilteredMessage(window_.MakeMessage());
  EXPECT_EQ(offered, (std::vector<int>{1, 2, 4}));
  EXPECT_EQ(window_.count, 1);
}

TEST_F(BrowserFactoryTest, AFilterThatRemovesItselfLeavesTheRestOfTheWalk) {
  BrowserFactory& factory = BrowserFactory::Instance();
  factory.AddMessageFilter(&RemoveItself, Tag(1));
  factory.AddMessageFilter(&Refuse, Tag(2));
  BrowserFactory::DispatchFilteredMessage(window_.MakeMessage());
  BrowserFactory::DispatchFilteredMessage(window_.MakeMessage());
  // The first message is offered to 1, which removes itself, and still to 2; the second only to 2.
  // Neither filter takes one, so both are dispatched.
  EXPECT_EQ(offered, (std::vector<int>{1, 2, 2}));
  EXPECT_EQ(window_.count, 2);
}

TEST_F(BrowserFactoryTest, MakesBrowsersOfBothEngines) {
  BrowserFactory& factory = BrowserFactory::Instance();
  std::unique_ptr<IVLBrowser> control;
  ASSERT_TRUE(factory.CreateBrowser(Engine::kControl, &control));
  EXPECT_EQ(control->GetHwnd(), WindowHandle::kNone) << "no window before Create";
  // A control browser is made without loading the engine.
  EXPECT_FALSE(factory.IsEngineLoaded());

  std::unique_ptr<IVLBrowser> webkit;
  ASSERT_TRUE(factory.CreateBrowser(Engine::kWebKit, &webkit));
  EXPECT_TRUE(factory.IsEngineLoaded());
  EXPECT_TRUE(IsExternalHookInstalled()) << "the call gate hears of the engine's pages";
  EXPECT_FALSE(webkit->Navigate(u"about:blank")) << "nothing to navigate before Create";
  EXPECT_FALSE(factory.CreateBrowser(Engine::kWebKit, nullptr));
}

TEST_F(BrowserFactoryTest, TheEngineWorksAfterEachMessageUntilExitIsRequested) {
  BrowserFactory& factory = BrowserFactory::Instance();
  std::unique_ptr<IVLBrowser> webkit;
  ASSERT_TRUE(factory.CreateBrowser(Engine::kWebKit, &webkit));
  host_.OfferToHooks(window_.MakeMessage());
  // One message makes the engine busy and then idle again, in that order.
  EXPECT_EQ(directory_.idle_changes, (std::vector<bool>{false, true}));
  directory_.exit_requested = true;
  EXPECT_TRUE(host_.OfferToHooks(window_.MakeMessage()));
  // Once exit is requested the message still reaches its window, which makes the count 2, but the
  // engine no longer works after it, so no further pair is recorded.
  EXPECT_EQ(directory_.idle_changes.size(), 2u);
  EXPECT_EQ(window_.count, 2);
  EXPECT_FALSE(BrowserFactory::DispatchOneMessage(window_.MakeMessage()));
}

TEST(WebKitBrowserFactory, IsInitialisedAgainAfterAShutdown) {
  WebKitBrowserFactory engine;
  ASSERT_TRUE(engine.Init(&BrowserFactory::DispatchFilteredMessage));
  engine.Shutdown();
  std::unique_ptr<IVLBrowser> browser;
  // Between Shutdown and the next Init there is no engine to make a browser with.
  EXPECT_FALSE(engine.CreateInstance(&browser));
  ASSERT_TRUE(engine.Init(&BrowserFactory::DispatchFilteredMessage));
  EXPECT_TRUE(engine.CreateInstance(&browser));
  EXPECT_NE(browser, nullptr);
}

}  // namespace
}  // namespace velmo
