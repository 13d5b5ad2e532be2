#pragma once

#include <string_view>

namespace velmo::shell {

// The runtime draws its own texts (the bottom bar, its buttons, every dialog) in Chinese. Without a
// face that covers them they show as boxes of hex digits, so the shell says so once at its start.
// True when an installed face covers the sample; the line goes to standard error otherwise.
bool CheckRuntimeTextFaces();

// A few characters of those texts, for the check.
inline constexpr std::u32string_view kRuntimeTextSample = U"正在加载最大化还原关闭反馈评分";

}  // namespace velmo::shell
