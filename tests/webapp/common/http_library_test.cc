/*
 * Runs real transfers against a local test server and checks what their completions report and
 * what downloads leave on disk. A test first tells the server how to answer a path, then starts a
 * transfer with Record() as its completion and waits until outcome_ is filled. The start call only
 * says whether the transfer was taken; success, status and body of a taken one come through the
 * completion. The fixture's outcome_ is shared by all transfers that use Record(), so a second
 * wait in one test needs a reset first.
 */
#include "webapp/common/http_library.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/base/text.h"
#include "tests/support/private_home.h"
#include "tests/support/test_server.h"
#include "tests/support/wait.h"

namespace velmo {
namespace {

using test::Response;
using test::WaitUntil;

// What a completion saw, copied before the library frees the request.
struct Outcome {
  int code = 0;
  bool ok = false;
  std::string body;
  std::optional<std::string> type;
};

class HttpLibraryTest : public testing::Test {
 protected:
  void SetUp() override {
    // An ofstream makes no folders, so the test that plants an old file needs this one to exist
    // beforehand.
    std::filesystem::create_directories(folder_);
    StartHttpLibrary();
  }

  // The returned closure writes through this and replaces any earlier outcome, so the fixture must
  // outlive every transfer that was given it.
  HttpTransfer::Completion Record() {
    return [this](const HttpResponse& response) {
      outcome_ = Outcome{response.GetCode(), response.IsOk(), std::string(response.GetBody()),
                         response.GetHeader("Content-Type")};
    };
  }

  bool WaitForOutcome() {
    return WaitUntil([this] { return outcome_.has_value(); });
  }

  // A file that cannot be opened reads as empty text, so a match with text that is not empty also
  // shows that the file exists.
  static std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }

  const std::filesystem::path folder_ = test::GetHome() / "downloads";
  test::TestServer server_;
  HttpTransfer transfer_;
  std::optional<Outcome> outcome_;
};

TEST_F(HttpLibraryTest, GetFollowsRedirectsAndReportsStatusAndHeaders) {
  server_.Serve("/page", Response{.body = "hello", .type = "text/plain"});
  // The Location is a bare path, so following it also needs the address of the first request.
  server_.Serve("/moved", Response{.status = 302, .headers = {{"Location", "/page"}}});

  ASSERT_TRUE(transfer_.Get(server_.GetWideUrl("/moved"), "X-Probe: 1", Record()));
  ASSERT_TRUE(WaitForOutcome());

  EXPECT_EQ(outcome_->code, 200);
  EXPECT_TRUE(outcome_->ok);
  EXPECT_EQ(outcome_->body, "hello");
  EXPECT_EQ(outcome_->type, "text/plain");
  const auto requests = server_.GetRequests("/page");
  ASSERT_EQ(requests.size(), 1u);
  // The header was given to the request for /moved, so finding it here shows that it is sent again
  // after the redirect. The server's map is searched by the lower-case name.
  EXPECT_EQ(requests[0].headers.at("x-probe"), "1");
}

TEST_F(HttpLibraryTest, AMissingPageIsNoSuccess) {
  ASSERT_TRUE(transfer_.Get(server_.GetWideUrl("/nowhere"), nullptr, Record()));
  ASSERT_TRUE(WaitForOutcome());

  // An HTTP error still reaches the completion with its status; only IsOk() tells it from success.
  EXPECT_EQ(outcome_->code, 404);
  EXPECT_FALSE(outcome_->ok);
}

TEST_F(HttpLibraryTest, ACutOffBodyIsNoSuccess) {
  // The connection ends before the body is whole. The completion then gets code 0, so a partial
  // answer cannot be taken for a status from the server.
  server_.Serve("/half", Response{.body = "part", .ending = Response::Ending::kCutOff});

  ASSERT_TRUE(transfer_.Get(server_.GetWideUrl("/half"), nullptr, Record()));
  ASSERT_TRUE(WaitForOutcome());

  EXPECT_EQ(outcome_->code, 0);
  EXPECT_FALSE(outcome_->ok);
}

TEST_F(HttpLibraryTest, OnlyWebUrlsAreTaken) {
  // These fail at the start call, the last one because it names no host. Record() is passed but
  // must not run for them.
  for (const char16_t* url : {u"file:///etc/passwd", u"ftp://127.0.0.1/x", u"no url", u"http://"}) {
    EXPECT_FALSE(transfer_.Get(url, nullptr, Record())) << platform::WideToUtf8(url);
  }
  // The forbidden scheme shows up only once the server has answered, so this transfer is taken and
  // then fails in its completion.
  server_.Serve("/away", Response{.status = 302, .headers = {{"Location", "file:///etc/passwd"}}});
  ASSERT_TRUE(transfer_.Get(server_.GetWideUrl("/away"), nullptr, Record()));
  ASSERT_TRUE(WaitForOutcome());
  EXPECT_FALSE(outcome_->ok);
}

TEST_F(HttpLibraryTest, ACancelledTransferMakesNoFurtherCall) {
  server_.Serve("/silent", Response{.ending = Response::Ending::kSilent});
  server_.Serve("/page", Response{.body = "later"});

  ASSERT_TRUE(transfer_.Get(server_.GetWideUrl("/silent"), nullptr, Record()));
  // Waiting until the server has seen the request makes sure that Cancel() meets a transfer under
  // way and not one that is still to be sent.
  ASSERT_TRUE(WaitUntil([&] { return !server_.GetRequests("/silent").empty(); }));
  transfer_.Cancel();

  // A second transfer on its own completion shows that the loop went on without the first.
  HttpTransfer second;
  std::optional<Outcome> second_outcome;
  ASSERT_TRUE(second.Get(server_.GetWideUrl("/page"), nullptr, [&](const HttpResponse& response) {
    second_outcome = Outcome{response.GetCode(), response.IsOk()};
  }));
  ASSERT_TRUE(WaitUntil([&] { return second_outcome.has_value(); }));
  EXPECT_TRUE(second_outcome->ok);
  // By now the later request has completed, so a call for the cancelled one would have had time to
  // show.
  EXPECT_FALSE(outcome_.has_value());
}

TEST_F(HttpLibraryTest, ADownloadTakesItsNameOnlyWhenWhole) {
  // This is 307200 bytes, and the last progress call has to report exactly that for both the
  // received and the total size.
  const std::string body(300 << 10, 'x');
  server_.Serve("/whole.jpg", Response{.body = body, .type = "image/jpeg"});
  const auto path = folder_ / "whole.jpg";
  double last_received = 0;
  double last_total = 0;

  ASSERT_TRUE(transfer_.Download(server_.GetWideUrl("/whole.jpg"),
                                 platform::Utf8ToWide(path.string()), Record(),
                                 [&](double received, double total) {
                                   last_received = received;
                                   last_total = total;
                                 }));
  ASSERT_TRUE(WaitForOutcome());

  EXPECT_TRUE(outcome_->ok);
  EXPECT_EQ(ReadFile(path), body);
  EXPECT_EQ(last_received, static_cast<double>(body.size()));
  EXPECT_EQ(last_total, static_cast<double>(body.size()));
  // A temporary file left beside the finished one would make this count 2.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_),
                          std::filesystem::directory_iterator()),
            1);
}

TEST_F(HttpLibraryTest, ACutOffDownloadLeavesTheOldFileAndNoTemporaryOne) {
  server_.Serve("/half.jpg", Response{.body = "new", .ending = Response::Ending::kCutOff});
  const auto path = folder_ / "half.jpg";
  // The unnamed stream closes at the end of this statement, so the old text is on disk before the
  // download starts.
  std::ofstream(path) << "old";

  ASSERT_TRUE(transfer_.Download(server_.GetWideUrl("/half.jpg"),
                                 platform::Utf8ToWide(path.string()), Record()));
  ASSERT_TRUE(WaitForOutcome());

  // The failed download must neither replace nor shorten the file that already bears the name.
  EXPECT_FALSE(outcome_->ok);
  EXPECT_EQ(ReadFile(path), "old");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_),
                          std::filesystem::directory_iterator()),
            1);
}

TEST_F(HttpLibraryTest, EachKindOfTransferHasItsOwnSizeBound) {
  // Over what a page body may be, within what a picture may.
  const std::string body((16 << 20) + 1, 'x');
  server_.Serve("/big.jpg", Response{.body = body, .type = "image/jpeg"});
  const auto path = folder_ / "big.jpg";

  ASSERT_TRUE(transfer_.Get(server_.GetWideUrl("/big.jpg"), nullptr, Record()));
  ASSERT_TRUE(WaitForOutcome());
  EXPECT_FALSE(outcome_->ok);
  // A body over the bound is dropped whole; the completion gets no first part of it.
  EXPECT_EQ(outcome_->body, "");

  // Without the reset the next wait would return at once with the outcome of the Get. The same
  // transfer object is then used again, which its completion allows.
  outcome_.reset();
  ASSERT_TRUE(transfer_.Download(server_.GetWideUrl("/big.jpg"),
                                 platform::Utf8ToWide(path.string()), Record()));
  ASSERT_TRUE(WaitForOutcome());
  EXPECT_TRUE(outcome_->ok);
  EXPECT_EQ(std::filesystem::file_size(path), body.size());
}

}  // namespace
}  // namespace velmo
