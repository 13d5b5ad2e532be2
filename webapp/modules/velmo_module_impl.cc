#include "webapp/modules/velmo_module_impl.h"

#include <algorithm>
#include <vector>

#include "platform/base/delete_soon.h"
#include "webapp/common/securityorigin.h"
#include "webapp/common/text_helpers.h"
#include "webapp/script/json_param.h"
#include "webapp/script/method_filter.h"

namespace velmo {
namespace {

// The origin of the document that made the current call.
std::u16string GetCallerOrigin() {
  const UrlOrigin page = MethodFilter::Instance().GetPageUrl();
  return page.IsValid() ? page.GetOrigin() : std::u16string();
}

}  // namespace

VelmoModuleImpl::~VelmoModuleImpl() { Uninit(); }

bool VelmoModuleImpl::Init() {
  sink_.reset();
  DropPlugin();
  return true;
}

bool VelmoModuleImpl::Uninit() {
  ended_ = true;
  sink_.reset();
  DropPlugin();
  listeners_.clear();
  callbacks_.clear();
  kept_params_.clear();
  return true;
}

void VelmoModuleImpl::DropPlugin() {
  if (!plugin_) return;
  // It may be the one whose command is on the stack.
  plugin_->Teardown();
  platform::DeleteSoon(std::move(plugin_));
}

std::shared_ptr<IJsonCallback> VelmoModuleImpl::FindCallback(std::u16string_view name) const {
  const auto callback = callbacks_.find(name);
  return callback == callbacks_.end() ? nullptr : callback->second;
}

bool VelmoModuleImpl::SetCallback(std::u16string_view name,
                                  std::shared_ptr<IJsonCallback> callback) {
  if (ended_) return false;
  const bool first = !callbacks_.contains(name);
  callbacks_[std::u16string(name)] = callback;
  // Only the first function of a name gets what was kept for it.
  const auto kept = kept_params_.find(name);
  if (first && kept != kept_params_.end() && callback) {
    const RefPtr<IJsonParam> param = std::move(kept->second);
    kept_params_.erase(kept);
    callback->CallWithParam(param.get());
  }
  return true;
}

bool VelmoModuleImpl::Subscribe(OptionalText event_name) {
  if (!event_name) return false;
  if (!subscriptions_.emplace(*event_name).second) return true;
  const auto kept = kept_envelopes_.find(*event_name);
  if (kept != kept_envelopes_.end()) {
    const std::string envelope = std::move(kept->second);
    kept_envelopes_.erase(kept);
    FireToPage({}, envelope);
  }
  return true;
}

bool VelmoModuleImpl::Unsubscribe(OptionalText event_name) {
  if (!event_name) return false;
  if (const auto found = subscriptions_.find(*event_name); found != subscriptions_.end()) {
    subscriptions_.erase(found);
  }
  return true;
}

bool VelmoModuleImpl::SetEventSink(std::shared_ptr<IJsonCallback> sink) {
  sink_ = ended_ ? nullptr : std::move(sink);
  return true;
}

bool VelmoModuleImpl::CallPlugin(std::u16string_view sequence, std::u16string_view command,
                                 std::string_view json) {
  // The plug-in acts for the window, on its files and its desktop: a guest finds none.
  if (!plugin_ || MethodFilter::Instance().IsGuestCalling(owner())) return false;
  plugin_->Invoke(sequence, command, json);
  return true;
}

bool VelmoModuleImpl::SetPlugin(std::unique_ptr<IVLAPIPlugin> plugin) {
  DropPlugin();
  if (ended_) {
    if (plugin) plugin->Teardown();
    platform::DeleteSoon(std::move(plugin));
  } else {
    plugin_ = std::move(plugin);
  }
  return true;
}

bool VelmoModuleImpl::FreePluginBuffer(char* buffer) {
  return plugin_ && plugin_->FreeBuffer(buffer);
}

bool VelmoModuleImpl::PostMessageToOrigin(std::u16string_view data,
                                          std::u16string_view target_origin) {
  const std::u16string sender = GetCallerOrigin();
  const RefPtr<IJsonParam> message = NewParam();
  message->AddValue(u"data", std::u16string(data));
  message->AddValue(u"origin", sender);

  if (target_origin != u"*") {
    // Listeners are kept one per origin, and the opaque origin is no two documents' own: such a
    // document keeps no listener and none is addressed by it.
    if (UrlOrigin::IsOpaque(target_origin)) return false;
    const auto listener = listeners_.find(UrlOrigin(target_origin).GetOrigin());
    if (listener == listeners_.end()) return false;
    const auto callback = listener->second;
    callback->CallWithParam(message.get());
    return true;
  }
  // A listener may register or remove others while it runs: each gets the message only while it
  // is still registered.
  std::vector<std::pair<std::u16string, std::shared_ptr<IJsonCallback>>> receivers;
  for (const auto& [origin, callback] : listeners_) {
    if (origin != sender) receivers.emplace_back(origin, callback);
  }
  for (const auto& [origin, callback] : receivers) {
    if (ended_) break;
    const auto current = listeners_.find(origin);
    if (current != listeners_.end() && current->second == callback) {
      callback->CallWithParam(message.get());
    }
  }
  return true;
}

bool VelmoModuleImpl::AddMessageListener(std::shared_ptr<IJsonCallback> listener) {
  const std::u16string origin = GetCallerOrigin();
  if (ended_ || !listener || UrlOrigin::IsOpaque(origin)) return false;
  return listeners_.try_emplace(origin, std::move(listener)).second;
}

bool VelmoModuleImpl::RemoveMessageListener() {
  const auto listener = listeners_.find(GetCallerOrigin());
  if (listener == listeners_.end() || UrlOrigin::IsOpaque(listener->first)) return true;
  // The page's function goes after the map has forgotten it.
  const auto removed = std::move(listener->second);
  listeners_.erase(listener);
  return true;
}

bool VelmoModuleImpl::OnEvent(std::string_view event_name, std::string_view envelope) {
  const std::u16string name = Utf8ToWide(event_name);
  if (!subscriptions_.contains(name)) return false;
  FireToPage(event_name, envelope);
  return true;
}

bool VelmoModuleImpl::FireToPage(std::string_view /*event_name*/, std::string_view envelope) {
  if (const auto sink = sink_) sink->CallWithText(envelope);
  return true;
}

HResult VelmoModuleImpl::InvokeCallback(std::u16string_view name, IJsonParam* param) {
  const auto callback = FindCallback(name);
  if (!callback) return kFail;
  callback->CallWithParam(param);
  return kOk;
}

HResult VelmoModuleImpl::InvokeOrKeep(std::u16string_view name, IJsonParam* param) {
  if (Succeeded(InvokeCallback(name, param))) return kOk;
  if (!ended_) kept_params_[std::u16string(name)] = RefPtr<IJsonParam>(param);
  return kOk;
}

bool VelmoModuleImpl::KeepEnvelope(std::u16string_view event_name, std::string_view envelope) {
  if (ended_) return false;
  kept_envelopes_[std::u16string(event_name)] = envelope;
  return true;
}

HResult VelmoModuleImpl::InvokeCallbackWithDispatch(std::u16string_view name, Dispatch* object) {
  const auto callback = FindCallback(name);
  if (!callback) return kFail;
  callback->CallWithDispatch(object);
  return kOk;
}

RefPtr<IJsonParam> VelmoModuleImpl::NewParam() { return NewJsonParam(); }

}  // namespace velmo
