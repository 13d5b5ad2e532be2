#pragma once

// The interception of the network status callbacks: every callback that an engine installs is
// replaced by the monitors' own, which records the request's steps and then calls the engine's.

#include "platform/control/network_status.h"

namespace velmo {

class Monitor;

// Puts the replacement into the setter's slot. Once.
void InstallWinInetHook();
// Gives the engine's callback back to its session and restores the slot.
void UninstallWinInetHook();
bool IsWinInetHookInstalled();

// Recording is off at first. The monitor is the first one that was set.
void SetRecording(bool on);
bool IsRecording();
void SetCurrentMonitor(Monitor* monitor);
Monitor* GetCurrentMonitor();

// What the engines' sessions call in place of their own callbacks.
void MonitorStatusCallback(platform::RequestHandle request, uintptr_t context,
                           platform::RequestStatus status, const void* info, uint32_t info_length);

// Owns the interception: installed while it lives.
class WinInetHook {
 public:
  WinInetHook() { InstallWinInetHook(); }
  virtual ~WinInetHook();

  WinInetHook(const WinInetHook&) = delete;
  WinInetHook& operator=(const WinInetHook&) = delete;
};

}  // namespace velmo
