#pragma once

// What comes back from the shell: events by name and late replies by request id. A handler may add
// and remove handlers, itself included, while it runs.

#include <cstdint>

#include "sdk/inc/run_info.h"
#include "webapp/host_handlers.h"
#include "webapp/interfaces/vocabulary.h"

namespace velmo {

// Each gives kFail without a host link. A name's first listener registers it with the shell.
HResult AddNetConnectListener(HostHandler<> handler, ClassId class_id);
HResult AddNetDisconnectListener(HostHandler<> handler, ClassId class_id);
HResult AddLoginSuccessListener(HostHandler<> handler, ClassId class_id);
// App id, result code.
HResult AddShareRetListener(HostHandler<uint32_t, uint32_t> handler, ClassId class_id);
// App id, an unused number, success.
HResult AddAppInstallListener(HostHandler<uint32_t, uint32_t, bool> handler, ClassId class_id);
// App id, success.
HResult AddAppUnInstallListener(HostHandler<uint32_t, bool> handler, ClassId class_id);
HResult AddAppUpdateListener(HostHandler<uint32_t, bool> handler, ClassId class_id);

// Withdraws an owner's listeners and the callbacks that it still waits for. Every owner calls it
// before it goes. A name's last listener unregisters it. A null owner stands for all the runtime's.
void RemoveHostEventListeners(const void* owner, ClassId class_id);

// Hands a packet to the handlers that wait for it.
void RouteResultPacket(ResultPacket& packet);

}  // namespace velmo
