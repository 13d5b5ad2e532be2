#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>

#include "webapp/interfaces/browser_service.h"
#include "webapp/interfaces/velmo_module.h"

namespace velmo {

// The one road to a page's script: client-event texts to its sink, filtered by what it
// subscribed; values to the functions it set by name; messages between the origins it shows; and
// commands to its plug-in. What the page is not ready for yet may wait, the latest of each name.
//
// Page functions may do anything while they run, also change what is registered here or end the
// browser, so every delivery holds its own share of the function and looks again afterwards.
class VelmoModuleImpl final : public IVelmoModule, public BizModuleBase {
 public:
  ~VelmoModuleImpl() override;

  bool SetCallback(std::u16string_view name, std::shared_ptr<IJsonCallback> callback) override;
  bool Subscribe(OptionalText event_name) override;
  bool Unsubscribe(OptionalText event_name) override;
  bool SetEventSink(std::shared_ptr<IJsonCallback> sink) override;

  bool CallPlugin(std::u16string_view sequence, std::u16string_view command,
                  std::string_view json) override;
  bool SetPlugin(std::unique_ptr<IVLAPIPlugin> plugin) override;
  bool FreePluginBuffer(char* buffer) override;

  bool PostMessageToOrigin(std::u16string_view data, std::u16string_view target_origin) override;
  bool AddMessageListener(std::shared_ptr<IJsonCallback> listener) override;
  bool RemoveMessageListener() override;

  bool OnEvent(std::string_view event_name, std::string_view envelope) override;
  bool FireToPage(std::string_view event_name, std::string_view envelope) override;

  HResult InvokeCallback(std::u16string_view name, IJsonParam* param) override;
  HResult InvokeOrKeep(std::u16string_view name, IJsonParam* param) override;
  bool KeepEnvelope(std::u16string_view event_name, std::string_view envelope) override;
  HResult InvokeCallbackWithDispatch(std::u16string_view name, Dispatch* object) override;

  RefPtr<IJsonParam> NewParam() override;

  bool Init() override;
  // Lets go of everything the page gave, and of the plug-in.
  bool Uninit() override;

 private:
  using Callbacks = std::map<std::u16string, std::shared_ptr<IJsonCallback>, std::less<>>;

  std::shared_ptr<IJsonCallback> FindCallback(std::u16string_view name) const;
  void DropPlugin();

  bool ended_ = false;
  std::set<std::u16string, std::less<>> subscriptions_;
  Callbacks listeners_;  // By the origin of the page that registered them.
  Callbacks callbacks_;
  std::map<std::u16string, RefPtr<IJsonParam>, std::less<>> kept_params_;
  std::shared_ptr<IJsonCallback> sink_;
  std::unique_ptr<IVLAPIPlugin> plugin_;
  std::map<std::u16string, std::string, std::less<>> kept_envelopes_;
};

}  // namespace velmo
