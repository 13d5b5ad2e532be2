/*
 * Relays one browser's events to the agent with id_ put first, so that one agent can tell several
 * browsers apart. The agent's result goes back to the caller unchanged, and a missing agent gives
 * kFail. Nothing is stored or queued here: the agent is called before the event returns.
 */
#include "webapp/browser/browser_event_handler.h"

namespace velmo {

HResult BrowserEventHandler::OnStatusTextChange(std::u16string_view text) {
  return agent_ ? agent_->OnStatusTextChange(id_, text) : kFail;
}

HResult BrowserEventHandler::OnNavigateError(HResult error, uint32_t reserved) {
  return agent_ ? agent_->OnNavigateError(id_, error, reserved) : kFail;
}

HResult BrowserEventHandler::Reserved2() { return agent_ ? agent_->Reserved2(id_) : kFail; }

HResult BrowserEventHandler::OnDocumentComplete() {
  return agent_ ? agent_->OnDocumentComplete(id_) : kFail;
}

HResult BrowserEventHandler::OnLoadingText(uint32_t step, std::u16string_view text) {
  return agent_ ? agent_->OnLoadingText(id_, step, text) : kFail;
}

HResult BrowserEventHandler::GetAppId(uint32_t* app_id) {
  // Without an agent app_id is not written, so the caller must look at the result before using the
  // number.
  return agent_ ? agent_->GetAppId(id_, app_id) : kFail;
}

HResult BrowserEventHandler::OnNewWindow(std::u16string_view url, bool user_initiated) {
  return agent_ ? agent_->OnNewWindow(id_, url, user_initiated) : kFail;
}

HResult BrowserEventHandler::ExecuteScript(std::u16string_view script) {
  return agent_ ? agent_->ExecuteScript(id_, script) : kFail;
}

HResult BrowserEventHandler::OnScrollDone() { return agent_ ? agent_->OnScrollDone(id_) : kFail; }

HResult BrowserEventHandler::OnCommandStateChange(bool enabled, int forward, int back) {
  return agent_ ? agent_->OnCommandStateChange(id_, enabled, forward, back) : kFail;
}

}  // namespace velmo
