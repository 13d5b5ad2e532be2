#pragma once

#include <cstdint>
#include <string_view>

namespace velmo::platform {

// What a browser of either engine tells its window of a navigation, so that both tell the same.

// The loading texts of the window's loading view: a top-level page of the VM host, a frame of the
// login service, any other frame.
inline constexpr std::u16string_view kLoadingFrameText = u"正在初始化框架";
inline constexpr std::u16string_view kLoadingLoginText = u"正在登录授权";
inline constexpr std::u16string_view kLoadingAppText = u"正在加载应用";

// The loading text of a navigation that starts, or empty when it shows none: a blank page, or a
// top-level page off the VM host.
std::u16string_view GetLoadingText(std::u16string_view url, bool top_level);

// Whether a navigation error of this status reaches the window: a kNavigate code or its kin, or an
// HTTP client or server error.
bool IsReportedNavigateStatus(uint32_t status);

// The one line that every navigation error of either engine leaves in the log, of the top document
// or of a frame, with the engine's reason when it gave one.
void LogNavigateError(uint32_t status, uint32_t app_id, std::u16string_view reason);

}  // namespace velmo::platform
