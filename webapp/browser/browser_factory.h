#pragma once

#include <memory>
#include <vector>

#include "platform/base/library.h"
#include "sdk/inc/run_info.h"
#include "webapp/common/singlton.h"
#include "webapp/interfaces/browser.h"
#include "webapp/interfaces/webkit_exports.h"

namespace velmo {

// Offered each message of the loop before it is dispatched. True takes the message.
using MessageFilter = bool (*)(const Message& message, void* parameter);

// The WebKit engine library, loaded on first use. It stays mapped once loaded, and is initialised
// again after a shutdown.
class WebKitBrowserFactory {
 public:
  WebKitBrowserFactory() = default;
  virtual ~WebKitBrowserFactory() { Shutdown(); }

  WebKitBrowserFactory(const WebKitBrowserFactory&) = delete;
  WebKitBrowserFactory& operator=(const WebKitBrowserFactory&) = delete;

  // Loads and initialises the engine. The first callback stays in force.
  bool Init(DispatchCallback dispatch);
  bool IsLoaded() const { return loaded_; }

  // The engine's pending work; 0 while it is not loaded.
  int ProcessMsg(DispatchCallback callback);
  bool CreateInstance(std::unique_ptr<IVLBrowser>* out);
  void StartInnerMessagePump();
  void EndInnerMessagePump();
  void Shutdown();

  // Where the engine is told its base folder is: two levels above the executable's.
  static std::u16string GetEngineBaseFolder();

 private:
  platform::Library library_;
  bool loaded_ = false;
  decltype(&WebkitProcessMsg) process_ = nullptr;
};

// Where the shell's message loop reaches the runtime, and where browsers are made. Its creation
// puts a hook into the shell's loop, which offers every message to the windows' filters,
// dispatches what none took, and then lets the WebKit engine do its work.
class BrowserFactory : public Singlton<BrowserFactory> {
 public:
  // A WebKit engine browser for Engine::kWebKit, else one of the control. Null when it fails.
  bool CreateBrowser(Engine engine, std::unique_ptr<IVLBrowser>* out);

  // False when the same filter with the same parameter is there already.
  bool AddMessageFilter(MessageFilter filter, void* parameter);
  void RemoveMessageFilter(MessageFilter filter, void* parameter);

  // Offers the message to the filters in order; what none takes is dispatched. Always true.
  static bool DispatchFilteredMessage(const Message& message);
  // The same, and then false once exit is requested: the engine's callback.
  static bool DispatchOneMessage(const Message& message);
  // The hook in the shell's loop. Always true: the shell dispatches nothing itself.
  static bool HostMessageHook(const Message& message, void* context);

  // For a modal loop: the engine's work, unless the filter declines the argument.
  int ProcessEngineMessages(void* argument, bool (*filter)(void* argument));
  void StartInnerMessagePump() { webkit_.StartInnerMessagePump(); }
  void EndInnerMessagePump() { webkit_.EndInnerMessagePump(); }

  bool IsEngineLoaded() const { return webkit_.IsLoaded(); }

  // Starts the web process of the next window's pages, on either engine, so that it comes up
  // while the window sets its frame up.
  static void StartPageProcess();

  void Init() override;
  // Takes the hook back and shuts the engine down.
  void Uninit() override;

 private:
  friend class Singlton<BrowserFactory>;
  BrowserFactory() = default;

  struct FilterEntry {
    MessageFilter filter;
    void* parameter;
    bool operator==(const FilterEntry&) const = default;
  };

  WebKitBrowserFactory webkit_;
  std::vector<FilterEntry> filters_;
};

}  // namespace velmo
