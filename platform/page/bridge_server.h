#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/page/bridge_connection.h"
#include "platform/page/web_process_group.h"

namespace velmo::platform {

class PageBridge;

// Listens on the socket in a private folder that the web processes connect to, one connection for
// each process, and hands what arrives to the bridge of the page it names. Each web process is
// given a token of its own when the engine starts it; a connection that does not open with an
// unused token is closed unanswered, and one that does reaches only the pages of the group that
// its process was started for. Private to the page layer; one for the process, made on first use.
class BridgeServer {
 public:
  static BridgeServer& Get();

  // Empty when no socket could be made; pages then have no external object.
  const std::string& folder() const { return folder_; }
  const std::string& socket_path() const { return socket_path_; }

  // A token for a web process that is being started for the group; it opens one connection.
  std::string AdmitProcess(const std::shared_ptr<WebProcessGroup>& group);

  void AddPage(uint64_t page, PageBridge* bridge, std::weak_ptr<WebProcessGroup> group);
  void RemovePage(uint64_t page);

 private:
  BridgeServer();

  static gboolean OnConnecting(gint fd, GIOCondition condition, gpointer data);
  std::optional<std::string> Receive(BridgeConnection& connection, page_protocol::Frame& frame);
  void Bind(BridgeConnection& connection, const page_protocol::Frame& hello);
  // The bridge of the page that the frame names, when the connection may reach it.
  PageBridge* FindPage(BridgeConnection& connection, const page_protocol::Frame& frame);
  void Forget(BridgeConnection& connection);

  std::string folder_;
  std::string socket_path_;
  int listener_ = -1;
  uint64_t next_serial_ = 1;
  std::vector<std::shared_ptr<BridgeConnection>> connections_;
  struct Page {
    PageBridge* bridge = nullptr;
    std::weak_ptr<WebProcessGroup> group;
  };
  std::unordered_map<uint64_t, Page> pages_;
  // Tokens handed to processes that have not connected yet.
  std::unordered_map<std::string, std::weak_ptr<WebProcessGroup>> tokens_;
};

}  // namespace velmo::platform
