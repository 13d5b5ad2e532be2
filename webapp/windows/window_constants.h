#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace velmo {

// The launch's start source that has a window load without being shown.
inline constexpr std::u16string_view kPreloadStartSource = u"preload";

// How often the main page is probed until it can scroll.
inline constexpr uint32_t kPageReadyProbeMs = 20;

// The blank page only warms the engine and the VM host's connection up before the app's page, and
// comes from that host in well under a second: beyond this the app's page goes ahead without it,
// so that a host that takes the connection and never answers delays the app by this much and not
// by the whole of a silent server's deadline. Long enough for a cold web process and a slow link.
inline constexpr uintptr_t kBlankPageTimerId = 202;
inline constexpr uint32_t kBlankPageDeadlineMs = 3000;

// The longest page address that the window reads, and the longest tab title, each with a
// terminator.
inline constexpr size_t kPageUrlCapacity = 256;
inline constexpr size_t kTabTitleCapacity = 260;

// The title that the platform's own page carries, which stands for the app's name.
inline constexpr std::u16string_view kVmPageTitle = u"Velmo VM";

}  // namespace velmo
