/*
 * Keeps the module's link to the shell, the class id used by default and the message hook
 * installed through that link. A hook is held only while there is a link, which the order of steps
 * below preserves.
 */
#include "webapp/host_connection.h"

#include <utility>

namespace velmo {
namespace {

struct Connection {
  HostLink* link = nullptr;
  uint32_t default_class_id = static_cast<uint32_t>(kDefaultClassId);
  MessageHook hook = nullptr;
  void* hook_context = nullptr;
};

Connection connection;

}  // namespace

void ConnectToHost(HostLink& link, uint32_t default_class_id) {
  connection.link = &link;
  connection.default_class_id = default_class_id;
}

void DisconnectFromHost() {
  // Comes first, since removing the hook still needs the link.
  ClearHostMessageHook();
  connection.link = nullptr;
}

HostLink* GetHostLink() { return connection.link; }

uint32_t ResolveClassId(ClassId class_id) {
  return class_id == kDefaultClassId ? connection.default_class_id
                                     : static_cast<uint32_t>(class_id);
}

void SetHostMessageHook(MessageHook hook, void* context) {
  // Setting the same pair again must not add the hook twice; a different pair replaces the old
  // one.
  if (!connection.link || (connection.hook == hook && connection.hook_context == context)) return;
  ClearHostMessageHook();
  connection.hook = hook;
  connection.hook_context = context;
  connection.link->AddMessageHook(hook, context);
}

void ClearHostMessageHook() {
  if (const MessageHook hook = std::exchange(connection.hook, nullptr)) {
    connection.link->RemoveMessageHook(hook, connection.hook_context);
  }
}

}  // namespace velmo
