#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/base/window_handle.h"

namespace velmo {

// Tells the shell on whose behalf a call is made.
using ClassId = int32_t;
inline constexpr ClassId kDefaultClassId = -1;  // Stands for the one given to Startup.

// The platform's own apps.
inline constexpr uint32_t kAppStoreId = 200000006;
inline constexpr uint32_t kPersonalCenterId = 200000020;
inline constexpr uint32_t kWallpaperStoreId = 200000103;
inline constexpr uint32_t kPreloadId = 200000105;
inline constexpr uint32_t kReportId = 200000108;

enum class Engine : uint32_t { kControl = 0, kWebKit = 1 };

// What the shell knows about an app: the reply to "QueryAppInfoEx", which holds the fields from
// defaultWidth on, written last to first.
struct AppInfoRecord {
  uint32_t cbSize = sizeof(AppInfoRecord);
  uint32_t defaultWidth = 500;
  uint32_t defaultHeight = 400;
  bool showMaxButton = false;
  bool showMinButton = false;
  bool showTopmostButton = false;
  bool showFullScreenButton = false;
  bool multiTab = false;
  uint32_t userNumber = 0;
  std::u16string smallIconPath;
  std::u16string largeIconPath;
  std::u16string startPicturePath;
  std::u16string appName;
  std::u16string runUrl;
  std::u16string needLogin;
  std::u16string clientKey;
  std::u16string engineName;
  std::array<std::u16string, 5> furtherTexts;
};

// The launch record of one window, which owns it.
struct RunInfo {
  uint32_t cbSize = sizeof(RunInfo);
  uint32_t appId = 0;
  uint32_t targetAppId = 0;  // The app to show in the store, or to report.
  int32_t width = 800;
  int32_t height = 600;
  Engine engine = Engine::kControl;
  ClassId classId = kDefaultClassId;
  ClassId launchClassId = kDefaultClassId;
  int32_t installArg = -1;
  uint32_t startTick = 0;  // When the frame was first shown.
  platform::WindowHandle frameWnd = platform::WindowHandle::kNone;
  platform::WindowHandle openerWnd = platform::WindowHandle::kNone;
  uint64_t startTime = 0;  // Milliseconds since 1970.
  std::u16string pushParam;
  bool online = true;
  std::u16string startSource;
  std::u16string accessKey;
  bool accessKeyMade = false;
  std::u16string appStoreParam;
  std::unique_ptr<AppInfoRecord> appInfo = std::make_unique<AppInfoRecord>();
};

}  // namespace velmo
