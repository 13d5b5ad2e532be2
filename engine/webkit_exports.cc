#include "webapp/interfaces/webkit_exports.h"

#include "engine/webkit_browser.h"
#include "platform/base/log.h"
#include "platform/base/text.h"
#include "platform/control/browser_control.h"
#include "platform/control/network_status.h"

namespace velmo::engine {
namespace {

// The engine runs its views in the main context in which the shell's loop sleeps, so it needs
// neither the dispatch callback nor the base folder of the initialisation block.
struct EngineState {
  bool initialised = false;
  platform::SessionHandle session = platform::SessionHandle::kNone;
};

EngineState& GetState() {
  static auto* state = new EngineState();
  return *state;
}

// The engine's own status callback: it notes requests that failed.
void EngineStatusCallback(platform::RequestHandle request, uintptr_t,
                          platform::RequestStatus status, const void*, uint32_t) {
  if (status != platform::RequestStatus::kRequestComplete) return;
  const auto code = platform::QueryRequestInfo(request, platform::RequestInfo::kStatusCode);
  const int value = code ? static_cast<int>(platform::ParseDecimal(*code)) : 0;
  if (value < 400) return;
  const auto headers =
      platform::QueryRequestInfo(request, platform::RequestInfo::kRawRequestHeaders);
  const std::u16string text = headers.value_or(u"");
  platform::LogPrint(platform::LogLevel::kInfo, "WebApp", "%s",
                     platform::WideToUtf8(platform::DescribeFailedRequest(
                                              text.substr(0, text.find(u'\r')), value))
                         .c_str());
}

}  // namespace
}  // namespace velmo::engine

using velmo::engine::GetState;

extern "C" {

int WebkitInitialize(const velmo::WebkitInitBlock* block) {
  if (!block) return 0;
  auto& state = GetState();
  if (!state.initialised) {
    state.session = velmo::platform::OpenSession(0);
    velmo::platform::SetStatusCallback(state.session, &velmo::engine::EngineStatusCallback);
    velmo::engine::WebKitBrowser::SetSession(state.session, &velmo::engine::EngineStatusCallback);
  }
  state.initialised = true;
  return 1;
}

int WebkitProcessMsg(velmo::DispatchCallback) {
  // The views' work runs in the main context in which the shell's loop sleeps, so nothing waits
  // here; a modal loop of the runtime's goes on.
  return 0;
}

int WebkitCreateInstance(int, velmo::IVLBrowser** browser) {
  if (!browser) return 0;
  *browser = nullptr;
  if (!GetState().initialised) return 0;
  *browser = new velmo::engine::WebKitBrowser();
  return 1;
}

// The engine runs no loop of its own, so a modal loop of the runtime's needs nothing of it.
void WebkitStartInnerMessagePump() {}
void WebkitEndInnerMessagePump() {}

void WebkitShutDown() {
  auto& state = GetState();
  if (!state.initialised) return;
  state.initialised = false;
  velmo::platform::CloseSession(state.session);
  state.session = velmo::platform::SessionHandle::kNone;
  velmo::engine::WebKitBrowser::SetSession(state.session, nullptr);
}

}  // extern "C"
