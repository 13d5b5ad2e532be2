#pragma once

// The statistics codes of "ButtonReport".

#include <string_view>

namespace velmo::report {

using Code = std::u16string_view;

inline constexpr Code kWindowOpened = u"0x8001df0";
inline constexpr Code kAppStoreShown = u"0x8001dff";
inline constexpr Code kPersonalCenterOpened = u"0x8001eb6";
// The blanks belong to these two codes.
inline constexpr Code kAppStoreMaximized = u"0x8001dd0 ";
inline constexpr Code kAppStoreRestored = u"0x8001dd1  ";

inline constexpr Code kTabClosed = u"0x8001df1";
inline constexpr Code kFullScreen = u"0x8001df2";
inline constexpr Code kMinimize = u"0x8001df3";
inline constexpr Code kMaximize = u"0x8001df4";
inline constexpr Code kClose = u"0x8001df5";
inline constexpr Code kCloseConfirmed = u"0x8001df6";
inline constexpr Code kCloseNeverAsk = u"0x8001df7";
inline constexpr Code kBackward = u"0x8001df8";
inline constexpr Code kForward = u"0x8001df9";
inline constexpr Code kRefresh = u"0x8001dfa";
inline constexpr Code kReportApp = u"0x8001dfb";
inline constexpr Code kFeedback = u"0x8001dfc";
inline constexpr Code kRate = u"0x8001dfd";

inline constexpr Code kShareTipClosed = u"0x8001dc6";
inline constexpr Code kShareTipUsedUp = u"0x8001dc7";

inline constexpr Code kWallpaperMaximized = u"0x8001e36";
inline constexpr Code kWallpaperPicturesChosen = u"0x8001e41";
inline constexpr Code kWallpaperFromHistory = u"0x8001e56";

}  // namespace velmo::report
