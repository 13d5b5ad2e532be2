#pragma once

// The request that tells the login service which store wallpaper a signed-in user applied. It is
// sent when a plug-in enters its wallpaper into the history, and completes on its own: the plug-in
// that sent it may be gone by then.

#include <cstdint>
#include <string_view>

namespace velmo {

// Sends nothing without the wallpaper store's window, for a user who is not online, or for an id
// that is no store picture's.
void SendWallpaperReport(int32_t picture_id, std::u16string_view picture_name);

// The requests still under way; for tests.
size_t GetPendingWallpaperReports();

}  // namespace velmo
