#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/page/bridge_connection.h"

namespace velmo::platform {

class PageBridge;

// Listens on the socket in a private folder that the web processes connect to, one connection for
// each process, and hands what arrives to the bridge of the page it names. Private to the page
// layer; one for the process, made on first use.
class BridgeServer {
 public:
  static BridgeServer& Get();

  // Empty when no socket could be made; pages then have no external object.
  const std::string& folder() const { return folder_; }
  const std::string& socket_path() const { return socket_path_; }

  void AddPage(uint64_t page, PageBridge* bridge);
  void RemovePage(uint64_t page);

 private:
  BridgeServer();

  static gboolean OnConnecting(gint fd, GIOCondition condition, gpointer data);
  std::optional<std::string> Receive(BridgeConnection& connection, page_protocol::Frame& frame);
  void Forget(BridgeConnection& connection);

  std::string folder_;
  std::string socket_path_;
  int listener_ = -1;
  uint64_t next_serial_ = 1;
  std::vector<std::shared_ptr<BridgeConnection>> connections_;
  std::unordered_map<uint64_t, PageBridge*> pages_;
};

}  // namespace velmo::platform
