#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "sdk/inc/run_info.h"

namespace velmo {

// The pairs of one launch line, "key=value&key=value". Nothing is trimmed or decoded.
class LaunchQuery {
 public:
  // False, and no pairs, for a null line or one of 1024 characters or more. A piece without "="
  // ends the reading.
  bool Parse(const char16_t* line);

  // Empty when the key is absent.
  std::u16string Get(std::u16string_view key) const;
  bool TryGet(std::u16string_view key, std::u16string& value) const;

 private:
  std::map<std::u16string, std::u16string, std::less<>> pairs_;
};

std::unique_ptr<RunInfo> MakeRunInfo(uint32_t app_id, ClassId class_id,
                                     const char16_t* launch_line);

}  // namespace velmo
