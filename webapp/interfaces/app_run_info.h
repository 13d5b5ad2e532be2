#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "sdk/inc/run_info.h"

namespace velmo {

// The "appinfo" module: the window's record, the browser's client tokens and the access key.
class AppRunInfo {
 public:
  static constexpr std::u16string_view kName = u"appinfo";

  virtual ~AppRunInfo() = default;

  virtual RunInfo* GetRunInfo() = 0;

  // Files the text under a new token, counted from 1. Nothing when the tokens are used up.
  virtual std::optional<uint32_t> AddToken(std::u16string_view text) = 0;
  // Null for a token that this module never issued; likewise GetKey.
  virtual const std::u16string* GetTokenString(uint32_t token) = 0;
  // The window's access key, which the first such call makes.
  virtual const std::u16string* GetKey(uint32_t token) = 0;

  // The caller frees the value with BrowserService::FreeBuffer.
  virtual bool GetValue(uint32_t token, std::u16string_view name, char16_t** value) = 0;
};

}  // namespace velmo
