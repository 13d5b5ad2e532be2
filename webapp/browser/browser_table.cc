#include "webapp/browser/browser_table.h"

#include <vector>

#include "platform/base/delete_soon.h"
#include "webapp/common/text_helpers.h"
#include "webapp/interfaces/velmo_module.h"
#include "webapp/modules/window_module.h"
#include "webapp/script/objects/web_external.h"
#include "webapp/script/result_json.h"

namespace velmo {
namespace {

constexpr std::string_view kVelmoIdEvent = "system.velmoID";

}  // namespace

BrowserTable::~BrowserTable() { DestroyAll(); }

BrowserId BrowserTable::AddBrowser(std::unique_ptr<IVLBrowser> browser, bool main) {
  const BrowserId id = main ? kMainBrowserId : next_id_++;
  if (auto& slot = browsers_[id]; slot && slot != browser) {
    // A main browser that is replaced is ended like any other.
    DestroyBrowser(id, slot.get());
    platform::DeleteSoon(std::move(slot));
  }
  browsers_[id] = std::move(browser);
  return id;
}

void BrowserTable::AttachEventHandler(BrowserId id, IVLBrowserEventAgent* agent) {
  IVLBrowser* browser = GetBrowser(id);
  if (!agent || !browser) return;
  auto handler = std::make_unique<BrowserEventHandler>(id, agent);
  browser->SetEventHandler(handler.get());
  if (auto& slot = handlers_[id]) platform::DeleteSoon(std::move(slot));
  handlers_[id] = std::move(handler);
}

bool BrowserTable::BindRegistry(BrowserId id, std::unique_ptr<BrowserService> registry) {
  if (!registry) return false;
  IVLBrowser* browser = GetBrowser(id);
  if (!browser) {
    EndRegistry(std::move(registry));
    return false;
  }
  registry->SetBrowser(browser);
  browser->SetRegistry(registry.get());
  if (auto found = registries_.find(id); found != registries_.end()) {
    EndRegistry(std::move(found->second));
    registries_.erase(found);
  }
  registries_[id] = std::move(registry);
  return true;
}

bool BrowserTable::BindExternal(BrowserId id, WebExternal* external) {
  IVLBrowser* browser = GetBrowser(id);
  if (!external || !browser) return false;
  BrowserService* registry = GetRegistry(id);
  if (!registry) return true;
  // Held while it is made, since the browser takes the reference that keeps it.
  const RefPtr<Dispatch> hold(external);
  external->SetContext(registry);
  external->Init();
  browser->SetExternal(external);
  return true;
}

IVLBrowser* BrowserTable::GetBrowser(BrowserId id) const {
  const auto found = browsers_.find(id);
  return found == browsers_.end() ? nullptr : found->second.get();
}

BrowserId BrowserTable::FindBrowserId(const IVLBrowser* browser) const {
  if (!browser) return kNoBrowserId;
  for (const auto& [id, filed] : browsers_) {
    if (filed.get() == browser) return id;
  }
  return kNoBrowserId;
}

BrowserService* BrowserTable::GetRegistry(BrowserId id) const {
  const auto found = registries_.find(id);
  return found == registries_.end() ? nullptr : found->second.get();
}

bool BrowserTable::DestroyBrowserById(BrowserId id) {
  const auto found = browsers_.find(id);
  if (found == browsers_.end()) return false;
  std::unique_ptr<IVLBrowser> browser = std::move(found->second);
  browsers_.erase(found);
  DestroyBrowser(id, browser.get());
  platform::DeleteSoon(std::move(browser));
  return true;
}

void BrowserTable::DestroyAll() {
  // Taken out first: ending a browser may call back into the table.
  auto browsers = std::move(browsers_);
  browsers_.clear();
  for (auto& [id, browser] : browsers) {
    DestroyBrowser(id, browser.get());
    platform::DeleteSoon(std::move(browser));
  }
}

bool BrowserTable::DestroyBrowser(BrowserId id, IVLBrowser* browser) {
  if (!browser) return false;
  browser->SetEventHandler(nullptr);
  browser->SetExternal(nullptr);
  browser->Destroy();
  if (auto found = handlers_.find(id); found != handlers_.end()) {
    platform::DeleteSoon(std::move(found->second));
    handlers_.erase(found);
  }
  if (auto found = registries_.find(id); found != registries_.end()) {
    std::unique_ptr<BrowserService> registry = std::move(found->second);
    registries_.erase(found);
    EndRegistry(std::move(registry));
  }
  return true;
}

void BrowserTable::EndRegistry(std::unique_ptr<BrowserService> registry) {
  registry->Shutdown();
  platform::DeleteSoon(std::move(registry));
}

intptr_t BrowserTable::BroadcastWindowMessage(const Message& message, bool* handled) {
  bool ignored = false;
  bool& flag = handled ? *handled : ignored;
  // The ids of the moment: a module may end browsers of this table.
  std::vector<BrowserId> ids;
  for (const auto& [id, registry] : registries_) ids.push_back(id);
  for (const BrowserId id : ids) {
    if (auto* module = FindModule<IWindowModule>(GetRegistry(id)))
      module->OnWindowMessage(message, flag);
  }
  if (message.id == platform::kMsgClose) DestroyAll();
  return 0;
}

bool BrowserTable::SendClientEventToAll(std::string_view name, std::string_view text) {
  std::vector<BrowserId> ids;
  for (const auto& [id, registry] : registries_) ids.push_back(id);
  for (const BrowserId id : ids) {
    auto* velmo = FindModule<IVelmoModule>(GetRegistry(id));
    if (!velmo) continue;
    if (name != kVelmoIdEvent) {
      velmo->OnEvent(name, text);
      continue;
    }
    const platform::Json data = platform::Json::Object({{"velmoID", std::string(text)}});
    velmo->KeepEnvelope(Utf8ToWide(kVelmoIdEvent),
                        MakeResultJsonWithData(kClientEvent, 0, kVelmoIdEvent, data));
    const RefPtr<IJsonParam> param = velmo->NewParam();
    if (!param) return false;
    param->AddValue(u"velmoID", AnsiToWide(text));
    velmo->InvokeOrKeep(Utf8ToWide(kVelmoIdEvent), param.get());
  }
  return true;
}

}  // namespace velmo
