#pragma once

#include <map>
#include <string>

#include "webapp/interfaces/app_run_info.h"
#include "webapp/interfaces/browser_service.h"

namespace velmo {

// The "appinfo" module of one browser. Tokens belong to the browser; the access key belongs to the
// window, since every browser of a window shares its RunInfo.
class AppRunInfoImpl final : public AppRunInfo, public BizModuleBase {
 public:
  explicit AppRunInfoImpl(RunInfo* run_info) : run_info_(run_info) {}

  RunInfo* GetRunInfo() override { return run_info_; }
  std::optional<uint32_t> AddToken(std::u16string_view text) override;
  const std::u16string* GetTokenString(uint32_t token) override;
  const std::u16string* GetKey(uint32_t token) override;
  // "url" is the text filed under the token; every other name is asked of the shell.
  bool GetValue(uint32_t token, std::u16string_view name, char16_t** value) override;

 private:
  RunInfo* run_info_;
  std::map<uint32_t, std::u16string> tokens_;
  uint32_t next_token_ = 1;
};

// Ten lower-case hexadecimal digits from the operating system's random source.
std::u16string MakeAccessKey();

}  // namespace velmo
