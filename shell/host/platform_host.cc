/*
 * Plays the platform's part for the runtime by answering its host calls from a catalogue held in
 * memory. Answer looks up the name of the call in a table of member functions and passes the call
 * and its elements to the one found. An empty packet merely acknowledges a call; no packet means
 * that the name is unknown or the request cannot be answered. Late replies and the events that
 * calls cause go through Defer and then Deliver, replies with the request id of their call, events
 * only under a registered name. Install, update and uninstall change the catalogue that later
 * calls read.
 */
#include "shell/host/platform_host.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <vector>

#include "platform/base/files.h"
#include "platform/base/json.h"
#include "platform/base/log.h"
#include "platform/base/text.h"

namespace velmo::shell {
namespace {

using platform::Utf8ToWide;
using platform::WideToUtf8;

// The ids below belong to the platform's own windows, which are no installed apps.
constexpr uint32_t kFirstWebAppId = 200002001;
// "SetVelmoBkg" gives each picture's path a slot of this many UTF-16 units.
constexpr size_t kPathSlotUnits = 260;
// What "ShareRet" and the share services report for a share that went out: each service has its
// own code.
constexpr uint32_t kShareRetSucceeded = 1;
uint32_t GetShareSuccessCode(std::u16string_view api) { return api == u"ShareAppToWBlog" ? 0 : 1; }

std::u16string Wide(const std::string& text) { return Utf8ToWide(text); }

// "1.0" becomes "1.1"; a version that does not end in a number gets ".1".
std::string NextVersion(const std::string& version) {
  // For "1.9" digits is 2, which gives "1." and 10. In a version of digits alone nothing else is
  // found, so npos + 1 makes digits 0 and "9" becomes "10".
  const size_t digits = version.find_last_not_of("0123456789") + 1;
  if (digits == version.size()) return version + ".1";
  return version.substr(0, digits) + std::to_string(std::stoull(version.substr(digits)) + 1);
}

}  // namespace

// The elements of a call, in written order. What is missing reads as 0 or as empty.
class PlatformHost::Arguments {
 public:
  // The payloads are views, so an Arguments is of use only during the call; what a deferred
  // closure needs is copied out first.
  explicit Arguments(HostCall& call) : payloads_(call.elements.GetElements()) {}

  uint32_t U32(size_t index) const {
    uint32_t value = 0;
    const auto payload = Get(index);
    // Only an element of exactly four bytes counts; a one-byte bool read this way gives 0.
    if (payload.size() == sizeof value) std::memcpy(&value, payload.data(), sizeof value);
    return value;
  }

  std::u16string Text(size_t index) const {
    const auto payload = Get(index);
    std::u16string text(payload.size() / sizeof(char16_t), u'\0');
    if (!text.empty()) std::memcpy(text.data(), payload.data(), text.size() * sizeof(char16_t));
    // The payload includes the closing NUL: six bytes for "hi" make three units, and c_str() ends
    // the result at the first NUL.
    return text.c_str();
  }

  // The bytes that the blob's count states, or nothing when the element does not hold them.
  std::optional<Blob> GetBlob(size_t index) const {
    const auto payload = Get(index);
    uint32_t count = 0;
    // Without this the subtraction below would wrap around for a payload of under four bytes.
    if (payload.size() < sizeof count) return std::nullopt;
    std::memcpy(&count, payload.data(), sizeof count);
    // The count has to match exactly, whereas PacketReader shortens it to what is there. A count
    // of 0 alone gives an empty blob, which is not the same as none.
    if (count != payload.size() - sizeof count) return std::nullopt;
    return payload.subspan(sizeof count);
  }

  std::vector<uint32_t> GetIds(size_t index) const {
    const std::optional<Blob> blob = GetBlob(index);
    // Bytes after the last whole id are dropped: a blob of ten bytes gives two ids. They are
    // copied because elements are not aligned.
    std::vector<uint32_t> ids(blob ? blob->size() / sizeof(uint32_t) : 0);
    if (!ids.empty()) std::memcpy(ids.data(), blob->data(), ids.size() * sizeof(uint32_t));
    return ids;
  }

 private:
  std::span<const std::byte> Get(size_t index) const {
    return index < payloads_.size() ? payloads_[index] : std::span<const std::byte>();
  }

  std::vector<std::span<const std::byte>> payloads_;
};

PlatformHost::PlatformHost(Catalog catalog, HostServices& services, Trace* trace)
    : catalog_(std::move(catalog)), services_(services), trace_(trace) {}

void PlatformHost::NotifyNoWindows(uint32_t) { services_.OnNoWindows(); }

bool PlatformHost::IsRegistered(std::u16string_view name) const {
  return registered_.contains(name);
}

void PlatformHost::SendEvent(std::u16string_view name, PacketBuffer elements) {
  // The status changes even when nobody is registered for the event, and GetLoginStatu answers by
  // it from then on.
  if (name == u"NetConnect") catalog_.online = true;
  if (name == u"NetDisconnect") catalog_.online = false;
  const bool registered = IsRegistered(name);
  platform::LogPrint(platform::LogLevel::kInfo, "shell", "Event %s: %s", WideToUtf8(name).c_str(),
                     registered ? "delivered" : "nobody listens");
  if (!registered) return;
  ShellResultPacket packet(std::u16string(name), std::move(elements));
  services_.Deliver(packet);
}

void PlatformHost::SendEventLater(std::u16string name, PacketBuffer elements) {
  // Whether the name is registered is decided when the closure runs, so a change made in the
  // meantime counts. The closure holds this, so the host must still exist then.
  services_.Defer([this, name = std::move(name), elements = std::move(elements)] {
    SendEvent(name, elements);
  });
}

void PlatformHost::ReplyLater(PacketType type, uint32_t request_id, PacketBuffer elements) {
  services_.Defer([this, type, request_id, elements = std::move(elements)] {
    ShellResultPacket packet(type, request_id, elements);
    services_.Deliver(packet);
  });
}

const PlatformHost::Answerer* PlatformHost::FindAnswerer(std::u16string_view api) {
  // Built at the first lookup and never changed, so the pointer returned stays valid. Names match
  // exactly, case included, and several of them share one answerer.
  static const std::map<std::u16string_view, Answerer> kAnswerers = {
      {u"RegisterEvent", &PlatformHost::RegisterEvent},
      {u"UnRegisterEvent", &PlatformHost::UnRegisterEvent},
      {u"ButtonReport", &PlatformHost::Acknowledge},
      {u"QueryAppInfoEx", &PlatformHost::QueryAppInfoEx},
      {u"QueryAppInfo", &PlatformHost::QueryAppInfo},
      {u"IsAppDown", &PlatformHost::IsAppDown},
      {u"Feedback", &PlatformHost::AcknowledgeWithoutWindow},
      {u"GetLoginStatu", &PlatformHost::GetLoginStatu},
      {u"FirstQuery", &PlatformHost::FirstQuery},
      {u"ShareAppEx", &PlatformHost::ShareAppEx},
      {u"Share2WBlog", &PlatformHost::Acknowledge},
      {u"TlvWordReport", &PlatformHost::Acknowledge},
      {u"OfflineLogic", &PlatformHost::OfflineLogic},
      {u"GetVelmoIDCallback", &PlatformHost::GetVelmoIDCallback},
      {u"DoPreInstallAnimation", &PlatformHost::Acknowledge},
      {u"CheckAppInstalled", &PlatformHost::CheckAppInstalled},
      {u"GetUpdateList", &PlatformHost::GetUpdateList},
      {u"GetAppCount", &PlatformHost::GetAppCount},
      {u"GetAppList", &PlatformHost::GetAppList},
      {u"InstallApp", &PlatformHost::InstallApp},
      {u"UninstallApp", &PlatformHost::UninstallApp},
      {u"UpdateAppInfo", &PlatformHost::UpdateAppInfo},
      {u"APPClickReport", &PlatformHost::Acknowledge},
      {u"RunApp", &PlatformHost::RunApp},
      {u"RunSettingCenter", &PlatformHost::AcknowledgeWithoutWindow},
      {u"GetInstanceID", &PlatformHost::GetInstanceID},
      {u"GetVersion", &PlatformHost::GetVersion},
      {u"SetVelmoBkg", &PlatformHost::SetVelmoBkg},
      {u"ShareAppToFriends", &PlatformHost::ShareWithService},
      {u"ShareAppToZorbel", &PlatformHost::ShareWithService},
      {u"ShareAppToWBlog", &PlatformHost::ShareWithService},
      {u"AppDurationReport", &PlatformHost::Acknowledge},
      {u"GetCurrentAccount", &PlatformHost::GetCurrentAccount},
  };
  const auto answerer = kAnswerers.find(api);
  return answerer == kAnswerers.end() ? nullptr : &answerer->second;
}

std::optional<PacketBuffer> PlatformHost::Answer(HostCall& call) {
  // Comes before the lookup, so that calls with unknown names are traced too.
  if (trace_) trace_->Write(call);
  const Answerer* answerer = FindAnswerer(call.api);
  if (!answerer) {
    platform::LogPrint(platform::LogLevel::kWarning, "shell", "No such host API: %s",
                       WideToUtf8(call.api).c_str());
    return std::nullopt;
  }
  return (this->**answerer)(call, Arguments(call));
}

std::optional<PacketBuffer> PlatformHost::Acknowledge(HostCall&, const Arguments&) {
  return PacketBuffer();
}

// The platform would open a window of its own, which the user waits for; the shell says that
// there is none.
std::optional<PacketBuffer> PlatformHost::AcknowledgeWithoutWindow(HostCall& call,
                                                                   const Arguments&) {
  platform::LogPrint(platform::LogLevel::kInfo, "shell", "%s: velmo-shell has no window for it",
                     WideToUtf8(call.api).c_str());
  return PacketBuffer();
}

std::optional<PacketBuffer> PlatformHost::RegisterEvent(HostCall&, const Arguments& arguments) {
  registered_.insert(arguments.Text(0));
  return PacketBuffer();
}

std::optional<PacketBuffer> PlatformHost::UnRegisterEvent(HostCall&, const Arguments& arguments) {
  registered_.erase(arguments.Text(0));
  return PacketBuffer();
}

std::optional<PacketBuffer> PlatformHost::QueryAppInfoEx(HostCall&, const Arguments& arguments) {
  const CatalogApp* app = catalog_.Find(arguments.U32(0));
  if (!app) return std::nullopt;
  const auto value = [&](const char* key, const char* absent = "") {
    return Wide(app->GetValue(key).value_or(absent));
  };
  // Stands in the five fields that are popped last; width is popped first, then height and the
  // buttons. The URL is taken from its field because PlaceOnSite changes that and leaves the
  // listing alone.
  const std::u16string none;
  // The runtime reads the reply from its end, so the record's last fields come first.
  return PacketBuffer::Of(none, none, none, none, none, Wide(app->engine), Wide(catalog_.clientKey),
                          value("needLogin", "0"), Wide(app->runUrl), Wide(app->name),
                          value("startPicture"), value("largeIcon"), value("smallIcon"),
                          catalog_.account, app->multiTab, app->fullScreenButton,
                          app->topmostButton, app->minButton, app->maxButton, app->height,
                          app->width);
}

std::optional<PacketBuffer> PlatformHost::QueryAppInfo(HostCall&, const Arguments& arguments) {
  const CatalogApp* app = catalog_.Find(arguments.U32(0));
  const std::string key = WideToUtf8(arguments.Text(1));
  // Unlike in QueryAppInfoEx, an unknown app gets an answer: an empty text, the same as for a
  // member that its listing lacks.
  return PacketBuffer::Of(Wide(app ? app->GetValue(key).value_or("") : ""));
}

std::optional<PacketBuffer> PlatformHost::IsAppDown(HostCall&, const Arguments& arguments) {
  const CatalogApp* app = catalog_.Find(arguments.U32(0));
  return PacketBuffer::Of(app && app->down);
}

std::optional<PacketBuffer> PlatformHost::GetLoginStatu(HostCall&, const Arguments&) {
  return PacketBuffer::Of(catalog_.online ? kLoginStatusOnline : kLoginStatusOffline);
}

std::optional<PacketBuffer> PlatformHost::FirstQuery(HostCall&, const Arguments&) {
  return PacketBuffer::Of(catalog_.firstQuery);
}

std::optional<PacketBuffer> PlatformHost::GetCurrentAccount(HostCall&, const Arguments&) {
  return PacketBuffer::Of(catalog_.account);
}

std::optional<PacketBuffer> PlatformHost::GetInstanceID(HostCall&, const Arguments&) {
  return PacketBuffer::Of(static_cast<uint32_t>(getpid()));
}

std::optional<PacketBuffer> PlatformHost::GetVersion(HostCall&, const Arguments&) {
  return PacketBuffer::Of(Wide(catalog_.version));
}

std::optional<PacketBuffer> PlatformHost::GetVelmoIDCallback(HostCall& call, const Arguments&) {
  // The id travels in a late packet of its own; the empty one returned below only acknowledges the
  // call.
  ReplyLater(PacketType::kResult2, call.request_id, PacketBuffer::Of(Wide(catalog_.velmoID)));
  return PacketBuffer();
}

// The platform would offer to go online. The shell has nothing to offer, and says so at once.
std::optional<PacketBuffer> PlatformHost::OfflineLogic(HostCall& call, const Arguments&) {
  constexpr uint32_t kNothingDone = 0;
  // A posted call gets no late reply. Any other mode gets the same value twice, in the answer and
  // in the late packet.
  if (call.mode != CallMode::kPost) {
    ReplyLater(PacketType::kResult2, call.request_id, PacketBuffer::Of(kNothingDone));
  }
  return PacketBuffer::Of(kNothingDone);
}

// The real desktop is left alone: the call succeeds when every picture is a file.
std::optional<PacketBuffer> PlatformHost::SetVelmoBkg(HostCall&, const Arguments& arguments) {
  const uint32_t count = arguments.U32(0);
  const std::optional<Blob> slots = arguments.GetBlob(1);
  constexpr size_t kSlotBytes = kPathSlotUnits * sizeof(char16_t);
  // Two pictures need 2 * 520 = 1040 bytes. The exact size keeps the copy below inside the blob,
  // and a count of 0 is refused.
  bool accepted = count > 0 && slots && slots->size() == count * kSlotBytes;
  for (size_t i = 0; accepted && i < count; ++i) {
    // A slot filled to its last unit has no NUL of its own; the string supplies one, so c_str()
    // ends there at the latest.
    std::u16string path(kPathSlotUnits, u'\0');
    std::memcpy(path.data(), slots->data() + i * kSlotBytes, kSlotBytes);
    std::error_code error;
    accepted = std::filesystem::is_regular_file(platform::ToNativePath(path.c_str()), error);
  }
  return PacketBuffer::Of(accepted);
}

std::optional<PacketBuffer> PlatformHost::CheckAppInstalled(HostCall&, const Arguments& arguments) {
  const CatalogApp* app = catalog_.Find(arguments.U32(0));
  // Widened to a four-byte element, whereas IsAppDown sends a one-byte bool. PacketReader reads a
  // number of another width as 0, so the width is part of the answer.
  return PacketBuffer::Of(uint32_t{app && app->installed});
}

std::optional<PacketBuffer> PlatformHost::GetAppCount(HostCall&, const Arguments&) {
  const auto count = std::ranges::count_if(catalog_.apps, [](const CatalogApp& app) {
    // Id 200002000 is left out and 200002001 counts. GetAppList and GetUpdateList do not look at
    // this limit.
    return app.installed && app.id >= kFirstWebAppId;
  });
  return PacketBuffer::Of(static_cast<uint32_t>(count));
}

// A JSON array with one object for each listed app, in the order asked.
std::optional<PacketBuffer> PlatformHost::GetAppList(HostCall&, const Arguments& arguments) {
  const std::vector<uint32_t> ids = arguments.GetIds(1);
  // The stated count must agree with the blob: three announced and two sent get no answer. A count
  // of 0 without a blob passes and gives an empty array.
  if (ids.size() != arguments.U32(0)) return std::nullopt;
  platform::Json list = platform::Json::Array();
  for (const uint32_t id : ids) {
    // Ids that are not listed are skipped, so the array can be shorter than the request; an id
    // asked twice appears twice.
    if (const CatalogApp* app = catalog_.Find(id)) {
      list.Append(platform::Json::Object({{"appID", app->id},
                                          {"appName", app->name},
                                          {"installed", app->installed},
                                          {"version", app->version},
                                          {"hasUpdate", app->hasUpdate},
                                          {"down", app->down}}));
    }
  }
  return PacketBuffer::Of(Wide(list.ToCompactString()));
}

std::optional<PacketBuffer> PlatformHost::GetUpdateList(HostCall&, const Arguments&) {
  std::vector<uint32_t> ids;
  for (const CatalogApp& app : catalog_.apps) {
    if (app.installed && app.hasUpdate) ids.push_back(app.id);
  }
  // The first number counts ids, whereas the blob states its own length in bytes: two ids give 2
  // and 8.
  return PacketBuffer::Of(static_cast<uint32_t>(ids.size()), std::as_bytes(std::span(ids)));
}

std::optional<PacketBuffer> PlatformHost::InstallApp(HostCall&, const Arguments& arguments) {
  constexpr uint32_t kUnused = 0;
  const uint32_t id = arguments.U32(0);
  CatalogApp* app = catalog_.Find(id);
  // The catalogue changes at once and the event is deferred, so its listener already finds the new
  // state. Installing an installed app reports success too.
  if (app) {
    app->installed = true;
    app->hasUpdate = false;
  }
  SendEventLater(u"AppInstall", PacketBuffer::Of(id, kUnused, app != nullptr));
  return PacketBuffer();
}

std::optional<PacketBuffer> PlatformHost::UninstallApp(HostCall&, const Arguments& arguments) {
  const uint32_t id = arguments.U32(0);
  CatalogApp* app = catalog_.Find(id);
  // Taken before the field is cleared; a second uninstall finds it cleared and reports false.
  const bool removed = app && app->installed;
  if (removed) app->installed = false;
  SendEventLater(u"AppUnInstall", PacketBuffer::Of(id, removed));
  return PacketBuffer();
}

std::optional<PacketBuffer> PlatformHost::UpdateAppInfo(HostCall&, const Arguments& arguments) {
  const uint32_t id = arguments.U32(0);
  CatalogApp* app = catalog_.Find(id);
  // Also true for an installed app without an update: it keeps its version, and the event still
  // reports success.
  const bool updated = app && app->installed;
  if (updated && app->hasUpdate) {
    app->version = NextVersion(app->version);
    app->hasUpdate = false;
  }
  SendEventLater(u"AppUpdate", PacketBuffer::Of(id, updated));
  return PacketBuffer();
}

// The platform runs what it has installed; the runtime opens the window.
std::optional<PacketBuffer> PlatformHost::RunApp(HostCall& call, const Arguments& arguments) {
  const uint32_t id = arguments.U32(0);
  // The app is looked up again by id when the closure runs, so an uninstall in between is noticed.
  // The line and the request id are copied because the closure keeps no hold on the call.
  services_.Defer([this, id, line = arguments.Text(1), request_id = call.request_id] {
    const CatalogApp* app = catalog_.Find(id);
    const bool runnable = app && app->installed && !app->down;
    // The runtime answers false for an app that runs already, which it has brought to the front.
    if (runnable) services_.RunApp(id, line);
    ShellResultPacket packet(PacketType::kResult1, request_id, PacketBuffer::Of(id, runnable));
    services_.Deliver(packet);
  });
  return PacketBuffer();
}

std::optional<PacketBuffer> PlatformHost::ShareAppEx(HostCall&, const Arguments& arguments) {
  // The outcome is an event and not a reply, so it is dropped unless "ShareRet" is registered when
  // the closure runs. The call's first number is sent back in it.
  SendEventLater(u"ShareRet", PacketBuffer::Of(arguments.U32(0), kShareRetSucceeded));
  return PacketBuffer();
}

std::optional<PacketBuffer> PlatformHost::ShareWithService(HostCall& call, const Arguments&) {
  constexpr uint32_t kUnused = 0;
  // Read from the end, the code comes before the unused number. It is 0 for ShareAppToWBlog and 1
  // for the other two names that the table sends here.
  ReplyLater(PacketType::kResult2, call.request_id,
             PacketBuffer::Of(kUnused, GetShareSuccessCode(call.api)));
  return PacketBuffer();
}

}  // namespace velmo::shell
