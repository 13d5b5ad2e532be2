#include "platform/page/bridge_server.h"

#include <errno.h>
#include <glib-unix.h>
#include <glib/gstdio.h>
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

void BridgeServer::AddPage(uint64_t page, PageBridge* bridge) { pages_[page] = bridge; }

void BridgeServer::RemovePage(uint64_t page) { pages_.erase(page); }

std::optional<std::string> BridgeServer::Receive(BridgeConnection& connection,
                                                 protocol::Frame& frame) {
  if (frame.header.type == protocol::kHello) return std::nullopt;
  const auto found = pages_.find(frame.header.page);
  if (found == pages_.end()) {
    // A page of the layer's own plain windows, which has no external object.
    if (frame.header.type == protocol::kGetExternal) return std::string("[0,null]");
    if (frame.header.type == protocol::kDocumentCreated) return std::string("[0,[null]]");
    return std::nullopt;
  }
  return found->second->Receive(connection, frame);
}

}  // namespace velmo::platform
