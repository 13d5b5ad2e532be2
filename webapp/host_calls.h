#pragma once

// Everything that the runtime asks of the shell. Each call gives kOk or kFail and writes its
// outputs only on success. Those with outputs block for up to three seconds. A handler may be left
// empty.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sdk/inc/run_info.h"
#include "webapp/host_handlers.h"
#include "webapp/interfaces/vocabulary.h"

namespace velmo {

HResult RegisterEventCall(std::u16string_view name, ClassId class_id);
HResult UnRegisterEventCall(std::u16string_view name, ClassId class_id);

// The platform and its user.

inline constexpr uint32_t kLoginStatusOnline = 2;

HResult GetLoginStatuCall(uint32_t& status, ClassId class_id);
HResult GetCurrentAccountCall(uint32_t& account, ClassId class_id);
HResult GetInstanceIDCall(uint32_t& instance_id, ClassId class_id);
HResult GetVersionCall(std::u16string& version, ClassId class_id);
HResult FirstQueryCall(bool& is_first, ClassId class_id);
HResult GetVelmoIDCallbackCall(uint32_t app_id, HostHandler<const std::u16string&> handler,
                               ClassId class_id);
HResult RunSettingCenterCall(OptionalText page_id, ClassId class_id);
HResult FeedbackCall(ClassId class_id);

// The user asked for something that needs the network.
inline constexpr uint32_t kOfflineKindAction = 2;

// `answer` is written as soon as the shell acknowledges, even when the call then fails.
HResult OfflineLogicCall(uint32_t kind, WindowHandle window, uint32_t& answer,
                         HostHandler<int32_t> handler, ClassId class_id);
// For the callers that want neither.
HResult OfflineLogicCall(WindowHandle window, ClassId class_id);

struct DesktopBackground {
  std::span<const std::u16string> paths;  // One of 260 characters or more fails the call.
  uint32_t interval_ms = 0;
  uint32_t style = 0;
  bool flag = false;
};

HResult SetVelmoBkgCall(const DesktopBackground& background, bool& accepted, ClassId class_id);

// Apps.

HResult RequestAppInfoEx(uint32_t app_id, AppInfoRecord& record, ClassId class_id);
HResult QueryAppInfoCall(uint32_t app_id, std::u16string_view key, std::u16string& value,
                         ClassId class_id);
HResult IsAppDownCall(uint32_t app_id, bool& is_down, ClassId class_id);
HResult CheckAppInstalledCall(uint32_t app_id, bool& is_installed, ClassId class_id);
HResult GetAppCountCall(uint32_t& count, ClassId class_id);
// Fails for an empty list.
HResult GetAppListCall(std::span<const uint32_t> app_ids, std::u16string& list, ClassId class_id);
HResult GetUpdateListCall(std::vector<uint32_t>& app_ids, ClassId class_id);

// The outcomes of these three arrive as events.
HResult InstallAppCall(uint32_t app_id, int32_t install_arg, ClassId class_id);
HResult UninstallAppCall(uint32_t app_id, ClassId class_id);
HResult UpdateAppInfoCall(uint32_t app_id, ClassId class_id);

HResult DoPreInstallAnimationCall(uint32_t app_id, std::u16string_view icon_path,
                                  const Rect& icon_on_screen, ClassId class_id);
// The handler gets the app id and whether it ran.
HResult RunAppCall(uint32_t app_id, std::u16string_view launch_line,
                   HostHandler<uint32_t, bool> handler, ClassId class_id);

// Sharing.

enum class ShareKind : uint8_t {
  kFromPlatform = 1,  // The title bar or the app store.
  kFromApp = 2,
  kStoreWallpaper = 3,
  kOwnWallpaper = 4,
};

struct ShareRequest {
  uint32_t app_id = 0;
  ShareKind kind = ShareKind::kFromPlatform;
  OptionalText message = u"";
  OptionalText title = u"";
  OptionalText picture = u"";
  OptionalText description = u"";
  OptionalText parameter = u"";
  OptionalText button_text = u"";
  WindowHandle frame = WindowHandle::kNone;
  WindowHandle anchor = WindowHandle::kNone;
  bool flag = false;
};

// The outcome arrives as "ShareRet".
HResult ShareAppExCall(const ShareRequest& share, ClassId class_id);
HResult Share2WBlogCall(uint32_t app_id, WindowHandle window, bool maximized, ClassId class_id);

// Terminated texts in slots of fixed size, as the shell receives them.
struct ShareBlock {
  char16_t title[512] = {};
  char16_t content[1024] = {};
  char16_t reserved1[512] = {};
  char16_t picture[512] = {};
  char16_t reserved2[512] = {};
};
static_assert(sizeof(ShareBlock) == 6144);

// An unused number, and the service's result code.
using ShareHandler = HostHandler<uint32_t, int32_t>;

HResult ShareAppToFriendsCall(uint32_t app_id, std::span<const uint32_t> friends,
                              const ShareBlock& block, ShareHandler handler, ClassId class_id);
HResult ShareAppToZorbelCall(uint32_t app_id, const ShareBlock& block, ShareHandler handler,
                             ClassId class_id);
HResult ShareAppToWBlogCall(uint32_t app_id, const ShareBlock& block, ShareHandler handler,
                            ClassId class_id);

// Statistics.

HResult ReportButton(std::u16string_view code, ClassId class_id);
HResult AppDurationReportCall(uint32_t app_id, uint16_t seconds, ClassId class_id);
HResult APPClickReportCall(uint32_t app_id, uint32_t source, ClassId class_id);
HResult TlvWordReportCall(uint32_t id, uint8_t tag, uint16_t value, ClassId class_id);

}  // namespace velmo
