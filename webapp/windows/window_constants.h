#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace velmo {

// The launch's start source that has a window load without being shown.
inline constexpr std::u16string_view kPreloadStartSource = u"preload";

// How often the main page is probed until it can scroll.
inline constexpr uint32_t kPageReadyProbeMs = 20;

// The longest page address that the window reads, and the longest tab title, each with a
// terminator.
inline constexpr size_t kPageUrlCapacity = 256;
inline constexpr size_t kTabTitleCapacity = 260;

// The title that the platform's own page carries, which stands for the app's name.
inline constexpr std::u16string_view kVmPageTitle = u"Velmo VM";

}  // namespace velmo
