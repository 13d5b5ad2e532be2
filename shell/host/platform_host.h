#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "shell/host/catalog.h"
#include "shell/host/trace.h"
#include "shell/link/basic_host_link.h"

namespace velmo::shell {

// What the host needs from the process around it.
class HostServices {
 public:
  virtual ~HostServices() = default;

  // Runs the task once the call that asked for it has returned: the runtime never gets a reply or
  // an event from inside one of its calls. The host outlives every task that it defers.
  virtual void Defer(std::function<void()> task) = 0;

  // Hands a late reply or an event to the runtime.
  virtual void Deliver(ResultPacket& packet) = 0;

  // The runtime's answer: true when a window opened.
  virtual bool RunApp(uint32_t app_id, const std::u16string& launch_line) = 0;

  // The runtime's last window has closed.
  virtual void OnNoWindows() = 0;
};

// The platform as the runtime sees it: it answers every host API from the catalogue, keeps the
// state that installing, updating and uninstalling change, and sends the events that follow.
class PlatformHost final : public BasicHostLink {
 public:
  static constexpr uint32_t kLoginStatusOnline = 2;
  static constexpr uint32_t kLoginStatusOffline = 0;

  // The trace, when given, must outlive the host.
  PlatformHost(Catalog catalog, HostServices& services, Trace* trace = nullptr);

  void NotifyNoWindows(uint32_t class_id) override;

  // A host event, delivered when the runtime has registered its name. "NetConnect" and
  // "NetDisconnect" also change the login status.
  void SendEvent(std::u16string_view name, PacketBuffer elements = {});

  bool IsRegistered(std::u16string_view name) const;
  const Catalog& catalog() const { return catalog_; }

 protected:
  std::optional<PacketBuffer> Answer(HostCall& call) override;

 private:
  class Arguments;
  using Answerer = std::optional<PacketBuffer> (PlatformHost::*)(HostCall&, const Arguments&);
  static const Answerer* FindAnswerer(std::u16string_view api);

  // Each answers one host API; nothing means the call fails.
  std::optional<PacketBuffer> Acknowledge(HostCall&, const Arguments&);
  std::optional<PacketBuffer> AcknowledgeWithoutWindow(HostCall&, const Arguments&);
  std::optional<PacketBuffer> RegisterEvent(HostCall&, const Arguments&);
  std::optional<PacketBuffer> UnRegisterEvent(HostCall&, const Arguments&);
  std::optional<PacketBuffer> QueryAppInfoEx(HostCall&, const Arguments&);
  std::optional<PacketBuffer> QueryAppInfo(HostCall&, const Arguments&);
  std::optional<PacketBuffer> IsAppDown(HostCall&, const Arguments&);
  std::optional<PacketBuffer> GetLoginStatu(HostCall&, const Arguments&);
  std::optional<PacketBuffer> FirstQuery(HostCall&, const Arguments&);
  std::optional<PacketBuffer> GetCurrentAccount(HostCall&, const Arguments&);
  std::optional<PacketBuffer> GetInstanceID(HostCall&, const Arguments&);
  std::optional<PacketBuffer> GetVersion(HostCall&, const Arguments&);
  std::optional<PacketBuffer> GetVelmoIDCallback(HostCall&, const Arguments&);
  std::optional<PacketBuffer> OfflineLogic(HostCall&, const Arguments&);
  std::optional<PacketBuffer> SetVelmoBkg(HostCall&, const Arguments&);
  std::optional<PacketBuffer> CheckAppInstalled(HostCall&, const Arguments&);
  std::optional<PacketBuffer> GetAppCount(HostCall&, const Arguments&);
  std::optional<PacketBuffer> GetAppList(HostCall&, const Arguments&);
  std::optional<PacketBuffer> GetUpdateList(HostCall&, const Arguments&);
  std::optional<PacketBuffer> InstallApp(HostCall&, const Arguments&);
  std::optional<PacketBuffer> UninstallApp(HostCall&, const Arguments&);
  std::optional<PacketBuffer> UpdateAppInfo(HostCall&, const Arguments&);
  std::optional<PacketBuffer> RunApp(HostCall&, const Arguments&);
  std::optional<PacketBuffer> ShareAppEx(HostCall&, const Arguments&);
  std::optional<PacketBuffer> ShareWithService(HostCall&, const Arguments&);

  // Sends after the current call has returned.
  void SendEventLater(std::u16string name, PacketBuffer elements);
  void ReplyLater(PacketType type, uint32_t request_id, PacketBuffer elements);

  Catalog catalog_;
  HostServices& services_;
  Trace* trace_;
  std::set<std::u16string, std::less<>> registered_;
};

}  // namespace velmo::shell
