#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velmo::test {

struct Request {
  std::string host;  // Without the port.
  std::string path;
  std::string query;
  std::map<std::string, std::string> headers;  // By lower-case name.
};

struct Response {
  enum class Ending {
    kWhole,
    kCutOff,  // The connection is closed before the stated length is reached.
    kStall,   // The body is sent, but what the stated length promises beyond it never comes.
    kSilent,  // Nothing is ever sent.
  };

  std::string body;
  std::string type = "text/html; charset=utf-8";
  unsigned status = 200;
  std::map<std::string, std::string> headers;
  Ending ending = Ending::kWhole;
};

// A web server on a free loopback port. It runs on a thread of its own, so it answers while the
// test blocks. Paths that it was not given are answered with 404.
class TestServer {
 public:
  TestServer();
  ~TestServer();

  void Serve(const std::string& path, Response response);
  // The handler runs on the server's thread.
  void Handle(const std::string& path, std::function<Response(const Request&)> handler);

  // Each `NAME.localhost` is another origin on this server.
  std::string GetUrl(std::string_view path, std::string_view host = "127.0.0.1") const;
  std::u16string GetWideUrl(std::string_view path, std::string_view host = "127.0.0.1") const;

  // What has been asked for under a path, or under any.
  std::vector<Request> GetRequests(std::string_view path = {}) const;
  // The queries of the requests under a path, with their %XX escapes decoded: what pages that
  // report by fetching "PATH?" + encodeURIComponent(text) have said, in order.
  std::vector<std::string> GetDecodedQueries(std::string_view path) const;

 private:
  class Thread;

  std::unique_ptr<Thread> thread_;
};

}  // namespace velmo::test
