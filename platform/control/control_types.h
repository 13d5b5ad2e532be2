#pragma once

// The numbers that the browser control and its container exchange.

#include <cstdint>

#include "platform/automation/dispatch.h"

namespace velmo::platform {

// The kind of control that ControlHost::CreateControl makes: the browser.
inline constexpr char16_t kBrowserControlClassId[] = u"{8856F961-340A-11D0-A96B-00C04FD705A2}";

// The groups of the container's command target.
enum class CommandGroup {
  kStandard,               // No group.
  kShellDocView,           // Notes on the document's views.
  kExplorer,               // Notes on the browser's frame.
  kDocHostCommandHandler,  // Requests of the document host: script errors.
  kOther,
};

enum : uint32_t {
  kCommandShowScriptError = 40,  // kDocHostCommandHandler. in: the error event. out: true, handled.
  kCommandClose = 45,            // kStandard: the page's window.close().
};

inline constexpr HResult kCommandUnknownGroup = MakeResult(0x80040104);
inline constexpr HResult kCommandNotSupported = MakeResult(0x80040100);

// What the UI handler's GetHostInfo may ask of the document.
enum HostInfoFlag : uint32_t {
  kHostInfoNo3dBorder = 0x4,
  kHostInfoScrollNo = 0x8,  // The page gets no scroll bars.
  kHostInfoEnableFormsAutocomplete = 0x4000,
  kHostInfoTheme = 0x40000,
};

// The ambient property through which the container says what a page may download.
inline constexpr DispId kAmbientDownloadControl = -5512;
enum DownloadControlFlag : uint32_t {
  kDownloadImages = 0x10,
  kDownloadVideos = 0x20,
  kDownloadBackgroundSounds = 0x40,
};

// The members of the event sink that the control invokes, with their arguments in written order.
enum : DispId {
  kEventStatusTextChange = 102,    // (text)
  kEventCommandStateChange = 105,  // (command, enabled)
  kEventTitleChange = 113,         // (title)
  kEventBeforeNavigate2 = 250,     // (browser, url, flags, frame, post data, headers, bool* cancel)
  kEventNavigateComplete2 = 252,   // (browser, url)
  kEventDocumentComplete = 259,    // (browser, url)
  // (browser, url, frame, status, bool* cancel, reason): the reason is the engine's own words.
  kEventNavigateError = 271,
  kEventNewWindow3 = 273,  // (new browser, bool* cancel, flags, context url, url)
};

// The command of kEventCommandStateChange.
enum : int32_t { kCommandNavigateForward = 1, kCommandNavigateBack = 2 };

// The flags of kEventNewWindow3.
enum : uint32_t { kNewWindowUserInitiated = 0x2, kNewWindowFirst = 0x4 };

// The flags of BrowserControl::Navigate.
enum : uint32_t { kNavigateNoHistory = 0x2, kNavigateNoReadFromCache = 0x4 };

// The status of kEventNavigateError: an HTTP status, or one of these.
enum : uint32_t {
  kNavigateInvalidUrl = 0x800C0002,
  kNavigateCannotConnect = 0x800C0004,
  kNavigateResourceNotFound = 0x800C0005,
  kNavigateDownloadFailure = 0x800C0008,
  kNavigateNoValidMedia = 0x800C000A,
  kNavigateConnectionTimeout = 0x800C000B,
  kNavigateInvalidRequest = 0x800C000C,
  kNavigateUnknownProtocol = 0x800C000D,
  kNavigateSecurityProblem = 0x800C000E,
  kNavigateRedirectFailed = 0x800C0014,
};

// The menu that the UI handler's ShowContextMenu is asked for.
inline constexpr uint32_t kContextMenuDefault = 0;

}  // namespace velmo::platform
