#include <gmock/gmock.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "platform/page/bridge_connection.h"
#include "platform/page/bridge_server.h"
#include "platform/page/page_results.h"
#include "platform/page/protocol/bridge_protocol.h"
#include "platform/page/web_process_group.h"
#include "tests/platform/page/page_fixture.h"

namespace velmo::test {
namespace {

using namespace platform;
namespace protocol = page_protocol;
using Clock = std::chrono::steady_clock;

// Page ids are small numbers that the engine hands out in order; a peer that tries them all names
// the view's page among them.
constexpr uint64_t kPagesTried = 64;

std::string MakeFrame(uint8_t type, uint64_t page, uint32_t document, std::string_view body,
                      uint8_t flags = protocol::kFlagWantsReply) {
  return MakeBridgeFrame(type, page, document, body, "http://app.localhost/", flags, 1000 + page);
}

// A process that reaches the socket by hand, and asks for every page what a web process asks for
// its own: to make a document, its external object, a call, and a script error filed.
class HandPeer {
 public:
  explicit HandPeer(std::optional<std::string> token) {
    const std::string path = FindBridgeSocket();
    EXPECT_FALSE(path.empty());
    fd_ = ConnectToBridge(path, SOCK_NONBLOCK);
    if (token) Send(MakeFrame(protocol::kHello, 0, 0, *token, 0));
  }
  ~HandPeer() { close(fd_); }

  void AskForEveryPage() {
    for (uint64_t page = 0; page < kPagesTried; ++page) {
      Send(MakeFrame(protocol::kDocumentCreated, page, 1,
                     R"([true,false,1,"http://app.localhost"])"));
      Send(MakeFrame(protocol::kGetExternal, page, 1, ""));
      // The root's "t" is the second object that a document is handed, and "secret" its second
      // member.
      Send(MakeFrame(protocol::kInvoke, page, 1, "[2,4097,0,[],[]]"));
      Send(MakeFrame(protocol::kScriptError, page, 1, R"(["forged","http://x/",1,1])", 0));
      Send(MakeFrame(protocol::kCloseRequested, page, 1, "", 0));
    }
  }

  // What came back while the runtime's loop ran for a while; and whether the runtime hung up.
  std::string Read(bool* closed) {
    std::string got;
    *closed = false;
    (void)WaitUntil(
        [&] {
          char chunk[4096];
          const ssize_t read = recv(fd_, chunk, sizeof chunk, MSG_DONTWAIT);
          if (read > 0) got.append(chunk, static_cast<size_t>(read));
          *closed = read == 0;
          return *closed;
        },
        std::chrono::milliseconds(500));
    return got;
  }

 private:
  void Send(const std::string& bytes) {
    std::string_view left = bytes;
    ASSERT_TRUE(WaitUntil([&] {
      const ssize_t sent = send(fd_, left.data(), left.size(), MSG_NOSIGNAL);
      if (sent > 0) left.remove_prefix(static_cast<size_t>(sent));
      return left.empty() || (sent < 0 && errno != EAGAIN);
    }));
  }

  int fd_ = -1;
};

class BridgeBindingTest : public PageTest {
 protected:
  BridgeBindingTest() {
    t->AddMethod(u"secret", [this](Arguments, Variant*) {
      ++secret_calls;
      return kOk;
    });
  }

  void LoadApp() {
    Load("/app.html", Page("window.external.t.report('app');"), "app.localhost");
    WaitForReports(1);
    callers.clear();
  }

  // Nothing of the page was reached: no call, no hook, no error, no close.
  void ExpectNothingReached() {
    EXPECT_EQ(secret_calls, 0);
    EXPECT_EQ(reports.size(), 1u);
    EXPECT_TRUE(callers.empty()) << "The call gate was told of a forged document";
    EXPECT_TRUE(events.script_errors.empty());
    EXPECT_EQ(events.close_requests, 0);
  }

  int secret_calls = 0;
};

TEST_F(BridgeBindingTest, APeerThatIsNoneOfOurWebProcessesIsAnsweredNothing) {
  LoadApp();
  const std::optional<std::string> tokens[] = {std::nullopt, std::string("0123456789abcdef"),
                                               std::string(64, 'a')};
  for (const auto& token : tokens) {
    HandPeer peer(token);
    peer.AskForEveryPage();
    bool closed = false;
    EXPECT_EQ(peer.Read(&closed).size(), 0u) << (token ? *token : "without a hello");
    EXPECT_TRUE(closed) << "The runtime kept a stranger's connection";
  }
  ExpectNothingReached();

  // The page itself still reaches its objects.
  ASSERT_TRUE(view->RunScript(u"window.external.t.report('still');"));
  WaitForReports(2);
}

TEST_F(BridgeBindingTest, AProcessOfAnotherWindowReachesNoneOfThisWindowsPages) {
  LoadApp();
  // As the runtime admits the process that it starts for another window.
  const auto other_window = std::make_shared<WebProcessGroup>();
  const std::string token = BridgeServer::Get().AdmitProcess(other_window);
  HandPeer peer(token);
  peer.AskForEveryPage();
  bool closed = false;
  const std::string replies = peer.Read(&closed);
  EXPECT_FALSE(closed);
  EXPECT_FALSE(replies.empty()) << "Its own requests are answered";
  EXPECT_EQ(replies.find("[\"o\""), std::string::npos) << "It was handed an object";
  ExpectNothingReached();

  // A token opens one connection only.
  HandPeer again(token);
  again.AskForEveryPage();
  EXPECT_EQ(again.Read(&closed).size(), 0u);
  EXPECT_TRUE(closed);
}

// A getter that waits for a slow server, read again and again, holds the runtime (and every other
// window) only briefly, whether each wait outlasts the deadline or stays just under it; after that
// the page is answered with a failure at once for a while.
TEST_F(BridgeBindingTest, APageWhoseGettersWaitOnASlowServerHoldsTheRuntimeOnlyBriefly) {
  for (const auto delay : {std::chrono::milliseconds(2000), std::chrono::milliseconds(300)}) {
    SCOPED_TRACE(delay.count());
    const std::string slow = "/slow-" + std::to_string(delay.count());
    server.Handle(slow, [delay](const Request&) {
      std::this_thread::sleep_for(delay);
      return Response{.body = "late", .type = "text/plain"};
    });
    std::vector<Clock::duration> reads;
    std::vector<HResult> outcomes;
    t->AddMethod(u"inspect", [&](Arguments arguments, Variant*) {
      Variant value;
      const auto start = Clock::now();
      outcomes.push_back(
          GetDispatchProperty(std::get<RefPtr<Dispatch>>(arguments[0]).get(), u"slow", value));
      reads.push_back(Clock::now() - start);
      return kOk;
    });
    // A process of its own for each, since the first leaves its process unheard for a while.
    view = MakeView();
    Load(slow + ".html", Page(R"(
      const o = {};
      Object.defineProperty(o, 'slow', { enumerable: true, get() {
        const request = new XMLHttpRequest();
        request.open('GET', ')" +
                              slow + R"(', false);
        request.send();
        return 1;
      } });
      setInterval(() => window.external.t.inspect(o), 20);
    )"));
    const auto start = Clock::now();
    ASSERT_TRUE(WaitUntil([&] { return reads.size() >= 12; }, std::chrono::seconds(30)));
    const auto elapsed = Clock::now() - start;

    Clock::duration held{};
    for (const auto& read : reads) held += read;
    // The budget, what is paid back of it while it is spent, and some room for a busy machine:
    // each read alone would hold it for longer.
    EXPECT_LT(held, 5 * BridgeConnection::kHoldBudget / 2)
        << "The runtime was held for "
        << std::chrono::duration_cast<std::chrono::milliseconds>(held).count() << " ms of "
        << std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
    EXPECT_EQ(outcomes.back(), kPageNotAnswering);
    EXPECT_LT(elapsed, BridgeConnection::kQuietPeriod) << "The later reads were waited on";
    view.reset();
  }
}

}  // namespace
}  // namespace velmo::test
