#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace velmo::test {

// A server on a free loopback port that answers each connection by a script of its own, written
// to the socket as raw bytes, for responses that no well-behaved server would send. It runs on a
// thread of its own. The script may write slowly; it is told when the server is going.
class RawServer {
 public:
  // Writes the answer to `socket` after the request's headers have been read. False from `write`
  // means that the client has gone.
  using Script = std::function<void(int socket, const std::atomic<bool>& stopping)>;

  explicit RawServer(Script script);
  ~RawServer();
  RawServer(const RawServer&) = delete;
  RawServer& operator=(const RawServer&) = delete;

  std::string GetUrl(const std::string& path) const;

  // Writes all of the text; false when the client has gone.
  static bool Write(int socket, const std::string& text);

 private:
  void Serve();

  Script script_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace velmo::test
