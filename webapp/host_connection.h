#pragma once

#include <cstdint>

#include "sdk/inc/host_link.h"
#include "sdk/inc/run_info.h"

namespace velmo {

void ConnectToHost(HostLink& link, uint32_t default_class_id);

// Takes the message hook back, since the shell may unload the module next, and forgets the link.
void DisconnectFromHost();

// Null before Startup and after Cleanup.
HostLink* GetHostLink();

// The number that the shell sees: its own default in place of kDefaultClassId.
uint32_t ResolveClassId(ClassId class_id);

// The runtime has one hook in the shell's loop. Both do nothing without a link.
void SetHostMessageHook(MessageHook hook, void* context);
void ClearHostMessageHook();

}  // namespace velmo
