#pragma once

#include <memory>
#include <string_view>

#include "webapp/interfaces/json_values.h"

namespace velmo {

// A page's native plug-in. Its owner ends it with Teardown and frees it with DeleteSoon.
class IVLAPIPlugin {
 public:
  virtual ~IVLAPIPlugin() = default;

  // Answers go to the page as client callbacks, never through the result.
  virtual bool Invoke(std::u16string_view sequence, std::u16string_view command,
                      std::string_view json) = 0;
  virtual bool FreeBuffer(char* buffer) = 0;

  // Finishes its work and forgets the module. A command may still be on the stack.
  virtual void Teardown() = 0;
};

// The "velmo" module: the one road by which anything reaches a page's script.
class IVelmoModule {
 public:
  static constexpr std::u16string_view kName = u"velmo";

  // What the page asks for.
  virtual bool SetCallback(std::u16string_view name, std::shared_ptr<IJsonCallback> callback) = 0;
  virtual bool Subscribe(OptionalText event_name) = 0;
  virtual bool Unsubscribe(OptionalText event_name) = 0;
  virtual bool SetEventSink(std::shared_ptr<IJsonCallback> sink) = 0;

  // False without a plug-in, and for a call that a guest frame of the window makes. One that is
  // replaced is torn down.
  virtual bool CallPlugin(std::u16string_view sequence, std::u16string_view command,
                          std::string_view json) = 0;
  virtual bool SetPlugin(std::unique_ptr<IVLAPIPlugin> plugin) = 0;
  virtual bool FreePluginBuffer(char* buffer) = 0;

  // Messages between the origins that this browser shows, on behalf of the calling document.
  virtual bool PostMessageToOrigin(std::u16string_view data, std::u16string_view target_origin) = 0;
  virtual bool AddMessageListener(std::shared_ptr<IJsonCallback> listener) = 0;
  virtual bool RemoveMessageListener() = 0;

  // Client-event texts go to the sink: with OnEvent only when the page subscribed the name.
  virtual bool OnEvent(std::string_view event_name, std::string_view envelope) = 0;
  virtual bool FireToPage(std::string_view event_name, std::string_view envelope) = 0;

  // Values for the functions that the page set by name. What is kept waits, the latest for each
  // name, until the page first sets or subscribes that name.
  virtual HResult InvokeCallback(std::u16string_view name, IJsonParam* param) = 0;
  virtual HResult InvokeOrKeep(std::u16string_view name, IJsonParam* param) = 0;
  virtual bool KeepEnvelope(std::u16string_view event_name, std::string_view envelope) = 0;
  virtual HResult InvokeCallbackWithDispatch(std::u16string_view name, Dispatch* object) = 0;

  virtual RefPtr<IJsonParam> NewParam() = 0;

 protected:
  ~IVelmoModule() = default;
};

}  // namespace velmo
