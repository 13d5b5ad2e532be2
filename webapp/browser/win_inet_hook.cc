#include "webapp/browser/win_inet_hook.h"

#include <atomic>
#include <mutex>

#include "webapp/browser/monitor.h"

namespace velmo {
namespace {

using platform::RequestHandle;
using platform::RequestStatus;
using platform::SessionHandle;
using platform::StatusCallback;
using platform::StatusCallbackSetter;

// Read by the status callback, which may run on any thread.
struct HookState {
  std::atomic<bool> installed = false;
  std::atomic<bool> recording = false;
  std::atomic<Monitor*> monitor = nullptr;

  // The engine's callback of the latest set call, and the session it was set for.
  std::mutex mutex;
  StatusCallback saved_callback = nullptr;
  SessionHandle saved_session = SessionHandle::kNone;
  StatusCallbackSetter real_setter = nullptr;
};

HookState& GetHookState() {
  static auto* state = new HookState();
  return *state;
}

StatusCallback ReplacementSetter(SessionHandle session, StatusCallback callback) {
  HookState& state = GetHookState();
  StatusCallbackSetter real;
  {
    const std::lock_guard lock(state.mutex);
    state.saved_callback = callback;
    state.saved_session = session;
    real = state.real_setter;
  }
  const StatusCallback replaced = real(session, &MonitorStatusCallback);
  // The engine is told of its own earlier callback, not of ours.
  return replaced == &MonitorStatusCallback ? nullptr : replaced;
}

}  // namespace

void InstallWinInetHook() {
  HookState& state = GetHookState();
  if (state.installed) return;
  const std::lock_guard lock(state.mutex);
  state.real_setter = platform::ReplaceStatusCallbackSetter(&ReplacementSetter);
  state.installed = true;
}

void UninstallWinInetHook() {
  HookState& state = GetHookState();
  if (!state.installed) return;
  state.installed = false;
  StatusCallback saved;
  SessionHandle session;
  StatusCallbackSetter real;
  {
    const std::lock_guard lock(state.mutex);
    saved = std::exchange(state.saved_callback, nullptr);
    session = std::exchange(state.saved_session, SessionHandle::kNone);
    real = state.real_setter;
  }
  if (saved && platform::IsSessionOpen(session)) real(session, saved);
  platform::ReplaceStatusCallbackSetter(real);
}

bool IsWinInetHookInstalled() { return GetHookState().installed; }

void SetRecording(bool on) { GetHookState().recording = on; }
bool IsRecording() { return GetHookState().recording; }

void SetCurrentMonitor(Monitor* monitor) {
  Monitor* expected = nullptr;
  if (!monitor) {
    GetHookState().monitor = nullptr;
    return;
  }
  GetHookState().monitor.compare_exchange_strong(expected, monitor);
}

Monitor* GetCurrentMonitor() { return GetHookState().monitor; }

void MonitorStatusCallback(RequestHandle request, uintptr_t context, RequestStatus status,
                           const void* info, uint32_t info_length) {
  HookState& state = GetHookState();
  Monitor* monitor = state.monitor;
  if (state.installed && state.recording && monitor) {
    switch (status) {
      case RequestStatus::kRequestSent:
        monitor->OnRequestSent(request);
        break;
      case RequestStatus::kResponseReceived:
        if (info && info_length >= sizeof(uint32_t))
          monitor->OnResponseReceived(request, *static_cast<const uint32_t*>(info));
        break;
      case RequestStatus::kRequestComplete:
      case RequestStatus::kRedirect:
        monitor->OnRequestComplete(request);
        break;
    }
  }
  StatusCallback saved;
  SessionHandle session;
  {
    const std::lock_guard lock(state.mutex);
    saved = state.saved_callback;
    session = state.saved_session;
  }
  if (saved && platform::IsSessionOpen(session)) saved(request, context, status, info, info_length);
}

WinInetHook::~WinInetHook() {
  SetRecording(false);
  UninstallWinInetHook();
}

}  // namespace velmo
