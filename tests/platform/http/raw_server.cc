/*
 * Binds a listening socket to loopback in the constructor and hands it to a thread, which takes
 * one connection at a time: it reads the request's headers, runs the script and closes the
 * connection. The next client waits until the script returns, so a slow script has to heed
 * `stopping` and a failed Write. The destructor joins that thread before it closes the listener.
 */
#include "tests/platform/http/raw_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace velmo::test {
namespace {

// Bounds how long an idle server takes to notice that it is stopping.
constexpr int kPollMs = 20;

// Reads until the blank line that ends the request's headers.
void SkipRequest(int socket) {
  std::string seen;
  char byte = 0;
  while (seen.find("\r\n\r\n") == std::string::npos && recv(socket, &byte, 1, 0) == 1) {
    seen += byte;
  }
}

}  // namespace

RawServer::RawServer(Script script) : script_(std::move(script)) {
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // The port is still zero, so the system picks a free one, and getsockname tells which.
  bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
  listen(listener_, 8);
  getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { Serve(); });
}

RawServer::~RawServer() {
  stopping_ = true;
  thread_.join();
  close(listener_);
}

std::string RawServer::GetUrl(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

bool RawServer::Write(int socket, const std::string& text) {
  size_t at = 0;
  while (at < text.size()) {
    // Without MSG_NOSIGNAL a client that hung up could kill the test process with SIGPIPE.
    const ssize_t sent = send(socket, text.data() + at, text.size() - at, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    at += static_cast<size_t>(sent);
  }
  return true;
}

void RawServer::Serve() {
  while (!stopping_) {
    pollfd waiting{.fd = listener_, .events = POLLIN};
    if (poll(&waiting, 1, kPollMs) <= 0) continue;
    const int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) continue;
    SkipRequest(connection);
    script_(connection, stopping_);
    close(connection);
  }
}

}  // namespace velmo::test
