#pragma once

// The request that tells the login service which store wallpaper a signed-in user applied. It is
// sent when a plug-in enters its wallpaper into the history, and completes on its own: the plug-in
// that sent it, and the store's window, may be gone by then. The shell's exit waits for it.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "sdk/inc/run_info.h"

namespace velmo {

// What the report takes from the wallpaper store's window, kept while the window is there: its
// teardown, on closing or at the shell's exit, comes after the window has left the directory.
struct WallpaperReporter {
  ClassId class_id = kDefaultClassId;
  std::u16string client_key;
};

// Nothing without the wallpaper store's window.
std::optional<WallpaperReporter> GetWallpaperReporter();

// Sends nothing for a user who is not online, or for an id that is no store picture's.
void SendWallpaperReport(const WallpaperReporter& reporter, int32_t picture_id,
                         std::u16string_view picture_name);

// Runs the message loop until every report has its answer, for at most the time given. For the
// shell's exit, after which nothing runs the loop. A quit message met meanwhile does not end the
// wait, and is queued again afterwards for the shell's loop.
void FinishWallpaperReports(std::chrono::milliseconds bound);

// The requests still under way; for tests.
size_t GetPendingWallpaperReports();

}  // namespace velmo
