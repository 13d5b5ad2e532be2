/*
 * Starts transfers against a raw loopback server whose responses are contradictory, oversized or
 * endless, and checks what the completion is given. Transfer owns one request: its completion
 * copies the code and body into an Outcome, and Wait runs until that is there. A failed transfer
 * shows as code 0 with, for one that was writing to a path, nothing left in the folder.
 */
#include "platform/http/http_request.h"

#include <gmock/gmock.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "tests/platform/http/raw_server.h"
#include "tests/support/private_home.h"
#include "tests/support/wait.h"

namespace velmo::platform {
namespace {

using std::chrono::milliseconds;
using test::RawServer;

constexpr TransferLimits kSmallLimits{1000, std::chrono::seconds(20)};

struct Outcome {
  int code = 0;
  std::string body;
};

// Runs one transfer to its end and gives what its completion saw.
class Transfer {
 public:
  // The request holds `this` as its context, so the Transfer has to stay at its address while a
  // completion may still come.
  Transfer(const std::string& url, TransferLimits limits, std::string native_path = {}) {
    request_ = HttpRequest::Start(url.c_str(), {.native_path = std::move(native_path),
                                                .completion = &OnDone,
                                                .context = this,
                                                .limits = limits});
  }
  ~Transfer() {
    if (request_) request_->Release();
  }

  // Empty when the request did not start or did not finish in the time that WaitUntil allows. The
  // completion clears `request_`, so a second call after it gives nothing as well.
  std::optional<Outcome> Wait() {
    if (!request_ || !test::WaitUntil([this] { return outcome_.has_value(); })) return {};
    return outcome_;
  }

 private:
  static void OnDone(HttpRequest* request, void* context) {
    auto* self = static_cast<Transfer*>(context);
    // Copied before the release, which may drop the last reference. Clearing `request_` keeps the
    // destructor from releasing a second time.
    self->outcome_ = Outcome{request->code(), request->body()};
    request->Release();
    self->request_ = nullptr;
  }

  HttpRequest* request_ = nullptr;
  std::optional<Outcome> outcome_;
};

// `headers` comes without its last line break; none is added to an empty one, because a blank line
// would end the headers early. The strings are captured by value, since the script runs on the
// server's thread after this function has returned.
RawServer::Script Answer(std::string headers, std::string body) {
  if (!headers.empty()) headers += "\r\n";
  return [=](int socket, const std::atomic<bool>&) {
    RawServer::Write(socket, "HTTP/1.1 200 OK\r\n" + headers + "Connection: close\r\n\r\n" + body);
  };
}

bool FolderIsEmpty(const std::filesystem::path& folder) {
  return std::filesystem::directory_iterator(folder) == std::filesystem::directory_iterator();
}

TEST(HttpRequest, ALengthStatedInConflictingWaysIsAFailure) {
  struct Case {
    const char* headers;
    bool whole;
  };
  const Case cases[] = {
      {"Content-Length: 4\r\nContent-Length: 8", false},
      {"Content-Length: 8\r\nContent-Length: 4", false},
      {"Content-Length: 4, 8", false},
      {"Content-Length: -1", false},
      {"Content-Length: +8", false},
      {"Content-Length: 8\r\nContent-Length: 8", true},
      {"Content-Length: 8", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.headers);
    RawServer server(Answer(c.headers, "12345678"));
    const auto outcome = Transfer(server.GetUrl("/"), kPageBodyLimits).Wait();
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->code, c.whole ? 200 : 0);
    EXPECT_EQ(outcome->body, c.whole ? "12345678" : "");
  }
}

TEST(HttpRequest, ABodyBeyondItsBoundFailsAndLeavesNoFile) {
  const auto folder = test::GetHome() / "downloads";
  std::filesystem::create_directories(folder);
  // One byte past the bound and exactly at it: 1001 and 1000 bytes.
  const std::string big(kSmallLimits.max_body_bytes + 1, 'x');
  const std::string fits(kSmallLimits.max_body_bytes, 'x');
  struct Case {
    const char* name;
    std::string headers;
    const std::string& body;
    bool whole;
  };
  const Case cases[] = {
      {"stated", "Content-Length: " + std::to_string(big.size()), big, false},
      {"unstated", "", big, false},
      {"chunked", "Transfer-Encoding: chunked", big, false},
      {"at the bound", "", fits, true},
  };
  for (const Case& c : cases) {
    for (const bool to_file : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (to_file ? " to a file" : " in memory"));
      std::string body = c.body;
      if (c.headers.starts_with("Transfer-Encoding")) {
        char size[32];
        // One chunk with its size in hex, 1001 bytes giving "3e9", then the zero-sized chunk that
        // ends the body.
        std::snprintf(size, sizeof size, "%zx\r\n", body.size());
        body = size + body + "\r\n0\r\n\r\n";
      }
      RawServer server(Answer(c.headers, body));
      const auto path = folder / "picture.jpg";
      const auto outcome =
          Transfer(server.GetUrl("/"), kSmallLimits, to_file ? path.string() : "").Wait();
      ASSERT_TRUE(outcome);
      EXPECT_EQ(outcome->code, c.whole ? 200 : 0);
      EXPECT_EQ(std::filesystem::exists(path), to_file && c.whole);
      std::filesystem::remove(path);
      // With the picture itself removed, this catches a partial file left under another name.
      EXPECT_TRUE(FolderIsEmpty(folder));
    }
  }
}

TEST(HttpRequest, AServerThatNeverFinishesIsCutOffAtTheDeadline) {
  const auto folder = test::GetHome() / "downloads";
  std::filesystem::create_directories(folder);
  // A byte a tenth of a second, far more often than the silence that ends a transfer.
  RawServer server([](int socket, const std::atomic<bool>& stopping) {
    RawServer::Write(socket, "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n");
    while (!stopping && RawServer::Write(socket, "x")) {
      std::this_thread::sleep_for(milliseconds(100));
    }
  });
  // At ten bytes a second the body would take 10000 seconds, so the 800 ms deadline has to end the
  // transfer.
  const TransferLimits limits{kPictureDownloadLimits.max_body_bytes, milliseconds(800)};
  for (const bool to_file : {false, true}) {
    SCOPED_TRACE(to_file ? "to a file" : "in memory");
    const auto start = std::chrono::steady_clock::now();
    const auto outcome =
        Transfer(server.GetUrl("/"), limits, to_file ? (folder / "slow.jpg").string() : "").Wait();
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->code, 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_TRUE(FolderIsEmpty(folder));
  }
}

}  // namespace
}  // namespace velmo::platform
