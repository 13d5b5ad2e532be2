#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string_view>

#include "webapp/browser/browser_event_handler.h"
#include "webapp/interfaces/browser.h"
#include "webapp/interfaces/browser_service.h"

namespace velmo {

class WebExternal;

// One window's browsers by id, with each one's event handler and registry. Id 0 is the main
// browser; the others count up from 1. The table owns all three: it ends a browser with Destroy
// and frees it once the stack has unwound, never under the browser's own event or script call.
class BrowserTable {
 public:
  BrowserTable() = default;
  ~BrowserTable();

  BrowserTable(const BrowserTable&) = delete;
  BrowserTable& operator=(const BrowserTable&) = delete;

  // The main browser replaces the one under id 0. Gives the id under which it is filed.
  BrowserId AddBrowser(std::unique_ptr<IVLBrowser> browser, bool main);
  // The browser's events go to the window with the id.
  void AttachEventHandler(BrowserId id, IVLBrowserEventAgent* agent);
  // The registry is owned from here on, and destroyed when there is no browser under the id.
  bool BindRegistry(BrowserId id, std::unique_ptr<BrowserService> registry);
  // Gives the object the registry, lets it make its members, and makes it the page's external.
  // True without a registry, and then nothing is bound.
  bool BindExternal(BrowserId id, WebExternal* external);

  IVLBrowser* GetBrowser(BrowserId id) const;
  // kNoBrowserId for a browser that is not filed.
  BrowserId FindBrowserId(const IVLBrowser* browser) const;
  BrowserService* GetRegistry(BrowserId id) const;

  bool DestroyBrowserById(BrowserId id);
  void DestroyAll();

  // Every registry's "window" module sees the message, in id order; a close destroys everything
  // afterwards.
  intptr_t BroadcastWindowMessage(const Message& message, bool* handled);
  // A client-event text to every browser's page; "system.velmoID" carries the user's id instead.
  bool SendClientEventToAll(std::string_view name, std::string_view text);

  template <typename Function>
  void ForEachRegistry(Function&& function) const {
    for (const auto& [id, registry] : registries_) function(id, registry.get());
  }

 private:
  bool DestroyBrowser(BrowserId id, IVLBrowser* browser);
  static void EndRegistry(std::unique_ptr<BrowserService> registry);

  std::map<BrowserId, std::unique_ptr<BrowserEventHandler>> handlers_;
  std::map<BrowserId, std::unique_ptr<BrowserService>> registries_;
  std::map<BrowserId, std::unique_ptr<IVLBrowser>> browsers_;
  BrowserId next_id_ = 1;
};

}  // namespace velmo
