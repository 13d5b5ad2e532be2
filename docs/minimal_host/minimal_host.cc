// The least host that opens one app: minimal-host PATH_TO_LIBWEBAPP URL
//
// It answers the two questions that a window needs (what the app is, and whether the user is
// online), acknowledges every other call and sends no events. velmo-shell is the complete version.
// The runtime draws its skin from webappwin_res/ beside the program's folder, so the program is
// placed in the bin/ of the staged or installed tree.

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/delete_soon.h"
#include "platform/window/message_loop.h"
#include "sdk/inc/host_link.h"
#include "sdk/inc/run_info.h"
#include "sdk/inc/velmo_param.h"
#include "sdk/inc/webapp_exports.h"

namespace {

using namespace velmo;

constexpr uint32_t kAppId = 200002001;
constexpr uint32_t kClassId = 1;
constexpr uint32_t kAccount = 10001;
// The answer to "GetLoginStatu" that means online.
constexpr uint32_t kLoginStatusOnline = 2;

class Buffer final : public VelmoHeapPacket {
 public:
  uint32_t GetSize() override { return static_cast<uint32_t>(bytes_.size()); }
  std::byte* GetBuffer() override { return bytes_.data(); }
  bool Reserve(uint32_t total_bytes) override {
    bytes_.resize(total_bytes);
    return true;
  }

 private:
  std::vector<std::byte> bytes_;
};

// An immediate reply; the runtime releases it.
class Reply final : public ResultPacket {
 public:
  Reply(uint32_t request_id, Buffer elements)
      : request_id_(request_id), elements_(std::move(elements)) {}

  uint32_t GetSize() override { return elements_.GetSize(); }
  std::byte* GetBuffer() override { return elements_.GetBuffer(); }
  uint32_t GetRequestId() override { return request_id_; }
  void GetName(char16_t* buffer, uint32_t capacity) override {
    if (capacity > 0) buffer[0] = u'\0';
  }
  PacketType GetType() override { return PacketType::kResult2; }
  void Release() override { delete this; }

 private:
  uint32_t request_id_;
  Buffer elements_;
};

class Link final : public HostLink {
 public:
  explicit Link(std::u16string url) : url_(std::move(url)) {}

  CallPacket* CreateCallPacket(uint32_t /*class_id*/, const char16_t* api_name) override;
  void AddMessageHook(MessageHook hook, void* context) override {
    hooks_.emplace_back(hook, context);
  }
  void RemoveMessageHook(MessageHook hook, void* context) override {
    std::erase(hooks_, std::pair(hook, context));
  }
  void NotifyNoWindows(uint32_t /*class_id*/) override { platform::PostQuitMessage(); }
  EventTable& GetEventTable() override { return events_; }
  ResultTable& GetResultTable1() override { return results1_; }
  ResultTable& GetResultTable2() override { return results2_; }

  // A hook may remove itself, or another, while it runs.
  bool OfferToHooks(const platform::Message& message) {
    for (const auto& hook : std::vector(hooks_)) {
      if (std::ranges::find(hooks_, hook) != hooks_.end() && hook.first(message, hook.second)) {
        return true;
      }
    }
    return false;
  }

  // The elements of the reply; nothing when the call has none.
  std::optional<Buffer> Answer(std::u16string_view api, IVelmoRpcPacket& call) {
    Buffer reply;
    if (api == u"QueryAppInfoEx") {
      if (PacketReader(call).PopU32() != kAppId) return std::nullopt;
      // Read from the end: the record's last fields are written first. Texts after the engine's
      // name are left out and read as empty.
      const std::u16string none;
      PacketWriter(reply).Write(std::u16string(u"webkit"), none, std::u16string(u"0"), url_,
                                std::u16string(u"Minimal"), none, none, none, kAccount,
                                /*multiTab=*/false, /*fullScreen=*/false, /*topmost=*/false,
                                /*min=*/true, /*max=*/true, uint32_t{600}, uint32_t{800});
    } else if (api == u"GetLoginStatu") {
      PacketWriter(reply).Write(kLoginStatusOnline);
    }
    return reply;
  }

 private:
  class Call;

  std::u16string url_;
  uint32_t next_request_id_ = 1;
  std::vector<std::pair<MessageHook, void*>> hooks_;
  EventTable events_;
  ResultTable results1_;
  ResultTable results2_;
};

// Every call is answered at once; a late reply would go through OnResult by its request id.
class Link::Call final : public CallPacket {
 public:
  Call(Link& link, std::u16string api, uint32_t request_id)
      : link_(link), api_(std::move(api)), request_id_(request_id) {}

  uint32_t GetSize() override { return elements_.GetSize(); }
  std::byte* GetBuffer() override { return elements_.GetBuffer(); }
  bool Reserve(uint32_t total_bytes) override { return elements_.Reserve(total_bytes); }
  ResultPacket* SendSync(uint32_t /*timeout_ms*/) override { return Ask(); }
  ResultPacket* SendWithAck() override { return Ask(); }
  uint32_t Send() override { return link_.Answer(api_, elements_) ? request_id_ : kNoRequestId; }
  void SetNeedResult(bool /*needed*/) override {}
  void Release() override { delete this; }

 private:
  ResultPacket* Ask() {
    std::optional<Buffer> reply = link_.Answer(api_, elements_);
    return reply ? new Reply(request_id_, std::move(*reply)) : nullptr;
  }

  Link& link_;
  std::u16string api_;
  uint32_t request_id_;
  Buffer elements_;
};

CallPacket* Link::CreateCallPacket(uint32_t, const char16_t* api_name) {
  return new Call(*this, api_name, next_request_id_++);
}

template <typename Function>
Function Find(void* library, const char* name) {
  return reinterpret_cast<Function>(dlsym(library, name));
}

void RunLoop(Link& link) {
  platform::Message message;
  while (platform::GetMessage(message)) {
    if (!link.OfferToHooks(message)) platform::DispatchMessage(message);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: minimal-host PATH_TO_LIBWEBAPP URL\n");
    return 2;
  }
  if (!platform::OpenDisplay()) return 2;
  void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!library) return 1;
  const auto startup = Find<decltype(&Startup)>(library, "Startup");
  const auto run = Find<decltype(&Run)>(library, "Run");
  const auto exit_all = Find<decltype(&Exit)>(library, "Exit");
  const auto cleanup = Find<decltype(&Cleanup)>(library, "Cleanup");
  if (!startup || !run || !exit_all || !cleanup) return 1;

  // The runtime loads its own libraries from here; the staged tree keeps them beside it.
  const std::string path = argv[1];
  setenv("VelmoBinPath", path.substr(0, path.find_last_of('/') + 1).c_str(), /*overwrite=*/0);
  Link link(platform::Utf8ToWide(argv[2]));
  if (!startup(&link, kClassId)) return 1;
  const int status = run(kAppId, kDefaultClassId, u"startSource=minimal") ? 0 : 1;
  if (status == 0) RunLoop(link);

  // Exit closes the windows; what they queue on the way out is handled before the quit message.
  exit_all(0);
  platform::PostQuitMessage();
  RunLoop(link);
  platform::RunPendingDeletes();
  cleanup();
  dlclose(library);
  return status;
}
