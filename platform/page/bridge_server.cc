#include "platform/page/bridge_server.h"

#include <errno.h>
#include <glib-unix.h>
#include <glib/gstdio.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "platform/base/log.h"
#include "platform/page/page_bridge.h"

namespace velmo::platform {
namespace {

namespace protocol = page_protocol;

std::string MakePrivateFolder() {
  const char* runtime = g_get_user_runtime_dir();
  std::string pattern =
      std::string(runtime && *runtime ? runtime : g_get_tmp_dir()) + "/velmo-bridge-XXXXXX";
  // g_mkdtemp makes the folder for this user alone.
  return g_mkdtemp(pattern.data()) ? pattern : std::string();
}

// The process at the other end, as this process numbers it: a sandboxed process knows itself by
// another number.
std::optional<ucred> GetPeer(int fd) {
  ucred peer{};
  socklen_t length = sizeof peer;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0) return std::nullopt;
  return peer;
}

// Enough that no process can guess another's.
constexpr size_t kTokenBytes = 32;

std::string MakeToken() {
  unsigned char bytes[kTokenBytes];
  size_t got = 0;
  while (got < sizeof bytes) {
    const ssize_t read = getrandom(bytes + got, sizeof bytes - got, 0);
    if (read > 0) {
      got += static_cast<size_t>(read);
    } else if (errno != EINTR) {
      // Without randomness there is no token that a stranger could not guess.
      std::abort();
    }
  }
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string token;
  for (const unsigned char byte : bytes) {
    token += kDigits[byte >> 4];
    token += kDigits[byte & 0xF];
  }
  return token;
}

}  // namespace

BridgeServer& BridgeServer::Get() {
  // Lives to the end of the process: web processes may connect at any time.
  static BridgeServer* server = new BridgeServer();
  return *server;
}

BridgeServer::BridgeServer() {
  folder_ = MakePrivateFolder();
  if (folder_.empty()) {
    LogPrint(LogLevel::kWarning, "Page", "No folder for the page bridge");
    return;
  }
  const std::string path = folder_ + "/bridge";
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return;
  path.copy(address.sun_path, path.size());
  listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (listener_ < 0 ||
      bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener_, 64) != 0) {
    LogPrint(LogLevel::kWarning, "Page", "The page bridge cannot listen: %s", g_strerror(errno));
    return;
  }
  socket_path_ = path;
  g_unix_fd_add(listener_, G_IO_IN, OnConnecting, this);
  // The folder goes with the process; the library stays loaded until then.
  std::atexit(+[] {
    const BridgeServer& server = Get();
    g_unlink(server.socket_path_.c_str());
    g_rmdir(server.folder_.c_str());
  });
}

gboolean BridgeServer::OnConnecting(gint, GIOCondition, gpointer data) {
  auto* self = static_cast<BridgeServer*>(data);
  for (;;) {
    const int fd = accept4(self->listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) break;
    const std::optional<ucred> peer = GetPeer(fd);
    if (!peer || peer->uid != getuid()) {
      close(fd);
      continue;
    }
    self->connections_.push_back(std::make_shared<BridgeConnection>(
        fd, self->next_serial_++,
        [self](BridgeConnection& connection, protocol::Frame& frame) {
          return self->Receive(connection, frame);
        },
        [self](BridgeConnection& connection) { self->Forget(connection); }));
    self->connections_.back()->set_process_id(peer->pid);
  }
  return G_SOURCE_CONTINUE;
}

void BridgeServer::Forget(BridgeConnection& connection) {
  // The connection may be on the stack: its callers hold it.
  std::erase_if(connections_, [&](const auto& held) { return held.get() == &connection; });
}

std::string BridgeServer::AdmitProcess(const std::shared_ptr<WebProcessGroup>& group) {
  // Tokens of processes that never connected, and of groups that are gone, open nothing.
  std::erase_if(tokens_, [](const auto& entry) { return entry.second.expired(); });
  std::string token = MakeToken();
  tokens_[token] = group;
  return token;
}

void BridgeServer::AddPage(uint64_t page, PageBridge* bridge,
                           std::weak_ptr<WebProcessGroup> group) {
  pages_[page] = {bridge, std::move(group)};
}

void BridgeServer::RemovePage(uint64_t page) { pages_.erase(page); }

void BridgeServer::Bind(BridgeConnection& connection, const protocol::Frame& hello) {
  const auto found = hello.header.type == protocol::kHello && !connection.bound()
                         ? tokens_.find(hello.body)
                         : tokens_.end();
  if (found == tokens_.end() || found->second.expired()) {
    // Nothing is answered to a stranger, not even that it was refused.
    LogPrint(LogLevel::kWarning, "Page", "Process %d reached the page bridge without a token",
             connection.process_id());
    connection.Close();
    return;
  }
  connection.Bind(found->second);
  tokens_.erase(found);
}

PageBridge* BridgeServer::FindPage(BridgeConnection& connection, const protocol::Frame& frame) {
  const auto found = pages_.find(frame.header.page);
  if (found == pages_.end()) return nullptr;
  const auto group = connection.group();
  if (!group || found->second.group.lock() != group) {
    connection.NoteRefused("a page of another window");
    return nullptr;
  }
  return found->second.bridge;
}

std::optional<std::string> BridgeServer::Receive(BridgeConnection& connection,
                                                 protocol::Frame& frame) {
  if (!connection.bound() || frame.header.type == protocol::kHello) {
    Bind(connection, frame);
    return std::nullopt;
  }
  if (PageBridge* bridge = FindPage(connection, frame)) return bridge->Receive(connection, frame);
  // A page of the layer's own plain windows, which has no external object; or one that the
  // process may not reach, which is told no more than that.
  if (frame.header.type == protocol::kGetExternal) return std::string("[0,null]");
  if (frame.header.type == protocol::kDocumentCreated) return std::string("[0,[null]]");
  return std::nullopt;
}

}  // namespace velmo::platform
