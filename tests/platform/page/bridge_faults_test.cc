/*
 * Puts the bridge between the runtime and a web page under failure: pages that loop or call
 * without end, a killed web process, views and frames that go while they are in use, and raw bytes
 * written to the socket. Several tests have the page hand over a function or an object through a
 * method added to `t`, then use it from the runtime and check the result code. Pages answer
 * through `report`, which fills `reports`.
 */
#include <gmock/gmock.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <errno.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <random>

#include "platform/base/clock.h"
#include "platform/page/bridge_connection.h"
#include "platform/page/page_results.h"
#include "platform/page/protocol/bridge_protocol.h"
#include "tests/platform/page/page_fixture.h"

namespace velmo::test {
namespace {

using namespace platform;
using testing::VariantWith;
using Clock = std::chrono::steady_clock;

// The processor time that the view's page used while `call` ran. The runtime gives a page the
// deadline's worth of that time before it stops waiting; on a busy machine that takes longer on
// the wall.
std::chrono::milliseconds PageTimeDuring(const PageView& view, const std::function<void()>& call) {
  const int process = view.GetWebProcessId();
  const auto before = GetProcessorTime(process);
  EXPECT_TRUE(before) << "No web process";
  call();
  // A process that is gone by the end counts as having used no time.
  return before ? GetProcessorTime(process).value_or(*before) - *before
                : std::chrono::milliseconds::zero();
}

// The page loops from a timer, after its script has handed over a function and reported, so the
// runtime calls into a process that cannot answer. The first call costs between one and two
// deadlines of the page's processor time; the second must cost less than one, so the runtime may
// not wait out the deadline again.
TEST_F(PageTest, AnEndlessLoopLeavesTheRuntimeAndOtherWindowsResponsive) {
  RefPtr<Dispatch> kept;
  t->AddMethod(u"keep", [&](Arguments arguments, Variant*) {
    kept = std::get<RefPtr<Dispatch>>(arguments[0]);
    return kOk;
  });
  Load("/loop.html", Page(R"(
    window.external.t.keep(() => 1);
    window.external.t.report('looping');
    setTimeout(() => { for (;;) {} }, 0);
  )"));
  WaitForReports(1);

  // Another window has a process of its own, which still answers.
  HostWindow other_window;
  auto other = PageView::Create({.parent = other_window.handle(), .rect = {0, 0, 400, 300}});
  // The same external object serves both windows, so the other page's report lands in `reports` as
  // the second entry.
  other->SetExternal(RefPtr<Dispatch>(external));
  Serve("/other.html", Page("window.external.t.report('other');"));
  other->Navigate(server.GetWideUrl("/other.html"));
  WaitForReports(2);
  EXPECT_THAT(reports[1][0], Text(u"other"));

  const auto call = [&] {
    Variant result;
    EXPECT_EQ(kept->Invoke(kDispIdValue, InvokeKind::kMethod, {}, &result), kPageNotAnswering);
  };
  const auto used = PageTimeDuring(*view, call);
  EXPECT_GE(used, BridgeConnection::kDeadline);
  EXPECT_LT(used, 2 * BridgeConnection::kDeadline);
  EXPECT_LT(PageTimeDuring(*view, call), BridgeConnection::kDeadline) << "It waited twice";

  // The page is still looping here: neither dropping its function nor destroying its view may wait
  // for it to finish.
  const auto start = Clock::now();
  kept = nullptr;
  view.reset();
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
  EXPECT_TRUE(IsWindow(other->window()));
}

// The page's function never returns, yet sends a request that the runtime has to serve each time
// round. Those requests must not start the wait afresh, or the call would never end.
TEST_F(PageTest, APageThatKeepsCallingWhileItIsCalledIsGivenUpOn) {
  RefPtr<Dispatch> kept;
  t->AddMethod(u"keep", [&](Arguments arguments, Variant*) {
    kept = std::get<RefPtr<Dispatch>>(arguments[0]);
    return kOk;
  });
  t->AddMethod(u"nop", [](Arguments, Variant*) { return kOk; });
  Load("/busy.html", Page("window.external.t.keep(() => { for (;;) window.external.t.nop(); });"));
  // What the runtime spends serving the page's requests is not the page's time.
  const auto used = PageTimeDuring(*view, [&] {
    Variant result;
    EXPECT_EQ(kept->Invoke(kDispIdValue, InvokeKind::kMethod, {}, &result), kPageNotAnswering);
  });
  EXPECT_GE(used, BridgeConnection::kDeadline);
  EXPECT_LT(used, 2 * BridgeConnection::kDeadline);
}

// The view goes while the page's own call is still being served, and the method then returns a
// fresh object for a page that no longer has a view. Both the way back and the result have to cope
// with that.
TEST_F(PageTest, ACallMayDestroyTheViewThatMadeIt) {
  t->AddMethod(u"close", [&](Arguments, Variant* result) {
    view.reset();
    *result = RefPtr<Dispatch>(TestObject::Make());
    return kOk;
  });
  Serve("/closing.html", Page("window.external.t.close(); window.external.t.report('after');"));
  ASSERT_TRUE(view->Navigate(server.GetWideUrl("/closing.html")));
  ASSERT_TRUE(WaitUntil([&] { return !view; }));
  // What the page does after its view went reaches nothing.
  (void)WaitUntil([] { return false; }, std::chrono::milliseconds(200));
  EXPECT_TRUE(reports.empty());
}

TEST_F(PageTest, AKilledWebProcessCountsAsANavigationErrorAndReloadingBringsThePageBack) {
  Load("/alive.html", Page("window.external.t.report('loaded');"));
  WaitForReports(1);
  const int process = view->GetWebProcessId();
  ASSERT_GT(process, 0);
  // SIGKILL cannot be caught, so the process goes without a word to the runtime.
  ASSERT_EQ(kill(process, SIGKILL), 0);
  ASSERT_TRUE(WaitUntil([&] { return !events.failures.empty(); }));
  EXPECT_EQ(events.failures[0].kind, NavigationError::Kind::kWebProcessGone);
  EXPECT_EQ(events.failures[0].url, server.GetWideUrl("/alive.html"));

  EXPECT_TRUE(view->Reload());
  WaitForReports(2);
  // A different id shows that the reload brought the page back in a new process.
  EXPECT_NE(view->GetWebProcessId(), process);
}

// `self` leads back to the object and must arrive as the same Dispatch. The getter that throws
// gives kScriptException, and the type information can still be read after it. `outcomes` has
// exactly three entries because the 17 MiB call throws in the page and never reaches the method.
TEST_F(PageTest, CyclicArgumentsAndThrowingGettersHarmNothing) {
  std::vector<HResult> outcomes;
  bool same = false;
  TypeInfo info;
  t->AddMethod(u"inspect", [&](Arguments arguments, Variant*) {
    Dispatch* object = std::get<RefPtr<Dispatch>>(arguments[0]).get();
    Variant value;
    outcomes.push_back(GetDispatchProperty(object, u"self", value));
    same = std::get<RefPtr<Dispatch>>(value).get() == object;
    outcomes.push_back(GetDispatchProperty(object, u"bad", value));
    outcomes.push_back(object->GetTypeInfo(info));
    return kOk;
  });
  Load("/cycle.html", Page(R"(
    const o = { a: 1 };
    o.self = o;
    Object.defineProperty(o, 'bad', { get() { throw new Error('no'); }, enumerable: true });
    window.external.t.inspect(o);
    let refused = false;
    try { window.external.t.inspect('x'.repeat(17 * 1024 * 1024)); } catch (e) { refused = true; }
    window.external.t.report(refused);
  )"));
  WaitForReports(1);
  EXPECT_THAT(outcomes, testing::ElementsAre(kOk, kScriptException, kOk));
  EXPECT_TRUE(same) << "The object did not keep its identity";
  ASSERT_EQ(info.members.size(), 3u);
  EXPECT_EQ(info.members[2].name, u"bad");
  EXPECT_THAT(reports[0][0], VariantWith<bool>(true)) << "A call too big for the socket went";
}

TEST_F(PageTest, APageGoesOnAfterTheRuntimeGaveUpOnAQuestionThatItAnsweredLate) {
  // The runtime gives up on the getter, answers the page's call, and only then does the getter
  // call in: the answer to the outer call arrives while the inner one waits. The getter outlasts
  // the longest wait, so that the runtime gives up on it however busy the machine is.
  HResult read = kOk;
  t->AddMethod(u"inspect", [&](Arguments arguments, Variant*) {
    Variant value;
    read = GetDispatchProperty(std::get<RefPtr<Dispatch>>(arguments[0]).get(), u"slow", value);
    return kOk;
  });
  t->AddMethod(u"nop", [](Arguments, Variant*) { return kOk; });
  Load("/late.html", Page(R"(
    const o = {};
    Object.defineProperty(o, 'slow', { enumerable: true, get() {
      for (const end = performance.now() + 5500; performance.now() < end;) {}
      window.external.t.nop();
      return 1;
    } });
    window.external.t.inspect(o);
    window.external.t.report('after');
  )"));
  WaitForReports(1);
  // `read` began as kOk, so this also shows that the method ran.
  EXPECT_EQ(read, kPageNotAnswering);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_THAT(reports[0][0], Text(u"after"));
}

// Both directions are tried once the iframe is removed: the page calls through the frame's
// `external`, which has to throw, and the runtime calls the function that the frame handed over,
// which has to fail.
TEST_F(PageTest, CallsFromAFrameThatIsGoneFail) {
  RefPtr<Dispatch> kept;
  t->AddMethod(u"keep", [&](Arguments arguments, Variant*) {
    kept = std::get<RefPtr<Dispatch>>(arguments[0]);
    return kOk;
  });
  Serve("/gone-frame.html", Page("window.external.t.keep(() => 1);"));
  Load("/gone.html",
       "<!doctype html><iframe src='/gone-frame.html'></iframe><script>"
       "window.onload = () => {"
       "  const t = frames[0].external.t;"
       "  document.querySelector('iframe').remove();"
       "  let failed = false;"
       "  try { t.report('from the frame'); } catch (e) { failed = true; }"
       "  window.external.t.report(failed);"
       "};</script>");
  WaitForReports(1);
  // A call that got through from the frame would have been a second report.
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_THAT(reports[0][0], VariantWith<bool>(true));
  ASSERT_TRUE(kept);
  Variant result;
  EXPECT_LT(kept->Invoke(kDispIdValue, InvokeKind::kMethod, {}, &result), 0);
}

std::string MakeFrame(uint8_t type, uint64_t page, uint32_t document, std::string_view body) {
  return MakeBridgeFrame(type, page, document, body, "http://forged.example/",
                         page_protocol::kFlagWantsReply);
}

TEST_F(PageTest, RubbishOnTheSocketHarmsNothing) {
  Load("/first.html", Page("window.external.t.report('first');"));
  WaitForReports(1);
  const std::string path = FindBridgeSocket();
  ASSERT_FALSE(path.empty());

  // A fixed seed, so that each run sends the same bytes.
  std::mt19937 random(5);
  std::string noise(1 << 16, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  page_protocol::Header huge{};
  // Announces a body of 4294967280 bytes, none of which follow.
  huge.body_length = 0xFFFFFFF0;
  std::string too_long(sizeof huge, '\0');
  std::memcpy(too_long.data(), &huge, sizeof huge);
  // Nested 100000 deep, which could use up the stack of a parser that recurses without a bound.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  std::string messages;
  messages += MakeFrame(page_protocol::kInvoke, 1, 1, deep);
  // Tries 8 pages, 4 documents, 4 bodies and 7 types, 896 frames in all, so that some may name a
  // live page and document.
  for (uint64_t page = 0; page < 8; ++page) {
    for (uint32_t document = 0; document < 4; ++document) {
      for (const std::string& body : {std::string("[1,4096,0,[[\"p\",-1,1],[\"r\",99]],[]]"),
                                      std::string("\xff\xfe\"["), std::string("[true,false,-5]"),
                                      std::string("[[\"o\",1,1,true,[[\"x\",1,false,1]]]]")}) {
        for (uint8_t type : {uint8_t{page_protocol::kInvoke}, uint8_t{page_protocol::kGetExternal},
                             uint8_t{page_protocol::kDocumentState},
                             uint8_t{page_protocol::kScriptError}, uint8_t{page_protocol::kReply},
                             uint8_t{page_protocol::kDocumentGone}, uint8_t{200}}) {
          messages += MakeFrame(type, page, document, body);
        }
      }
    }
  }
  for (const std::string& rubbish : {noise, too_long, messages}) {
    const int fd = ConnectToBridge(path);
    // The runtime shares this thread, so its loop runs while the bytes go. Whatever comes back
    // is never read: the runtime must not wait for this end.
    std::string_view left = rubbish;
    // A send that fails with anything but EAGAIN also ends the wait, as the runtime may hang up on
    // such bytes.
    ASSERT_TRUE(WaitUntil([&] {
      const ssize_t sent = send(fd, left.data(), left.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      if (sent > 0) left.remove_prefix(static_cast<size_t>(sent));
      return left.empty() || (sent < 0 && errno != EAGAIN);
    }));
    (void)WaitUntil([] { return false; }, std::chrono::milliseconds(100));
    close(fd);
  }

  // The same view has to load and report again, and no failure event may have come in the
  // meantime.
  Load("/second.html", Page("window.external.t.report('second');"));
  WaitForReports(2);
  EXPECT_THAT(reports[1][0], Text(u"second"));
  EXPECT_TRUE(events.failures.empty());
}

}  // namespace
}  // namespace velmo::test
