/*
 * Files handlers in the shell's own tables and passes incoming packets to them. Listeners wait
 * under an event's name and stay for the next event, while callbacks wait under a request id and
 * are used up by one reply. Other modules of the shell share these tables, so removal selects
 * entries by owner or by type. Handlers may change the tables while they run, so dispatch works on
 * copied lists and extracted entries.
 */
#include "webapp/host_events.h"

#include <algorithm>
#include <memory>
#include <ranges>
#include <vector>

#include "webapp/host_calls.h"
#include "webapp/host_connection.h"

namespace velmo {
namespace {

// In char16_t units without the terminator. The buffer in DispatchEvent is zeroed and one unit
// longer, so a name of 64 characters still ends.
constexpr uint32_t kEventNameCapacity = 64;

// With a null owner there is no context to compare, so the RuntimeHandler base tells the runtime's
// entries from those of other modules.
bool BelongsTo(const PacketHandler& handler, const void* owner) {
  return owner ? handler.context == owner
               : dynamic_cast<const RuntimeHandler*>(&handler) != nullptr;
}

template <typename EventType, typename Handler>
HResult AddListener(const std::u16string& name, Handler handler, ClassId class_id) {
  HostLink* link = GetHostLink();
  if (!link) return kFail;
  EventTable& table = link->GetEventTable();
  // Has to come before push_back, while the list can still be empty. Listeners of other modules
  // count too, so a name that they already hold is not registered again.
  if (table[name].empty()) RegisterEventCall(name, class_id);
  table[name].push_back(std::make_shared<EventType>(std::move(handler)));
  return kOk;
}

void RemoveListener(EventTable& table, const std::u16string& name, ClassId class_id,
                    const void* owner) {
  auto& listeners = table[name];
  const size_t removed =
      listeners.remove_if([&](const auto& listener) { return BelongsTo(*listener, owner); });
  // A name goes only when this removal emptied its list; one that others still listen to stays
  // registered.
  if (removed > 0 && listeners.empty()) {
    table.erase(name);
    UnRegisterEventCall(name, class_id);
  }
}

bool IsListening(const EventTable& table, std::u16string_view name,
                 const std::shared_ptr<Event>& listener) {
  const auto entry = table.find(name);
  return entry != table.end() && std::ranges::count(entry->second, listener) > 0;
}

void DispatchEvent(EventTable& table, ResultPacket& packet) {
  char16_t name[kEventNameCapacity + 1] = {};
  packet.GetName(name, kEventNameCapacity);
  const auto entry = table.find(name);
  if (entry == table.end()) return;

  // The copy keeps a listener alive while it removes itself.
  for (const auto listeners = entry->second; const auto& listener : listeners) {
    // Looked up afresh each time, since a listener that ran earlier may have removed this one or
    // erased the name. If the first removes the second, the second is skipped; one added meanwhile
    // is not in the copy and waits for the next event.
    if (IsListening(table, name, listener)) listener->Invoke(packet);
  }
}

void DispatchResult(ResultTable& table, ResultPacket& packet) {
  // The entry leaves the table before the call, so the callback runs once, stays alive until it
  // returns and may change the table meanwhile. An unknown or withdrawn id gives an empty node,
  // and the packet is dropped.
  if (const auto entry = table.extract(packet.GetRequestId())) entry.mapped()->Invoke(packet);
}

}  // namespace

HResult AddNetConnectListener(HostHandler<> handler, ClassId class_id) {
  return AddListener<Event0>(u"NetConnect", std::move(handler), class_id);
}

HResult AddNetDisconnectListener(HostHandler<> handler, ClassId class_id) {
  return AddListener<Event0>(u"NetDisconnect", std::move(handler), class_id);
}

HResult AddLoginSuccessListener(HostHandler<> handler, ClassId class_id) {
  return AddListener<Event0>(u"LoginSuccess", std::move(handler), class_id);
}

HResult AddShareRetListener(HostHandler<uint32_t, uint32_t> handler, ClassId class_id) {
  return AddListener<Event2<uint32_t, uint32_t>>(u"ShareRet", std::move(handler), class_id);
}

HResult AddAppInstallListener(HostHandler<uint32_t, uint32_t, bool> handler, ClassId class_id) {
  return AddListener<Event3<uint32_t, uint32_t, bool>>(u"AppInstall", std::move(handler), class_id);
}

HResult AddAppUnInstallListener(HostHandler<uint32_t, bool> handler, ClassId class_id) {
  return AddListener<Event2<uint32_t, bool>>(u"AppUnInstall", std::move(handler), class_id);
}

HResult AddAppUpdateListener(HostHandler<uint32_t, bool> handler, ClassId class_id) {
  return AddListener<Event2<uint32_t, bool>>(u"AppUpdate", std::move(handler), class_id);
}

void RemoveHostEventListeners(const void* owner, ClassId class_id) {
  HostLink* link = GetHostLink();
  if (!link) return;

  EventTable& events = link->GetEventTable();
  const auto keys = std::views::keys(events);
  // The names are copied because RemoveListener erases entries, which would invalidate an iterator
  // standing on them.
  for (const auto& name : std::vector(keys.begin(), keys.end())) {
    RemoveListener(events, name, class_id, owner);
  }
  for (ResultTable* table : {&link->GetResultTable1(), &link->GetResultTable2()}) {
    std::erase_if(*table, [&](const auto& entry) { return BelongsTo(*entry.second, owner); });
  }
}

void RouteResultPacket(ResultPacket& packet) {
  HostLink* link = GetHostLink();
  if (!link) return;
  switch (packet.GetType()) {
    case PacketType::kResult1:
      return DispatchResult(link->GetResultTable1(), packet);
    case PacketType::kResult2:
      return DispatchResult(link->GetResultTable2(), packet);
    case PacketType::kEvent:
      return DispatchEvent(link->GetEventTable(), packet);
  }
}

}  // namespace velmo
