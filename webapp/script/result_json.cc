#include "webapp/script/result_json.h"

namespace velmo {
namespace {

std::string PrintEnvelope(std::string_view type, std::string_view cmd, platform::Json result,
                          std::optional<std::string_view> seq) {
  return platform::Json::Object({{"type", type},
                                 {"cmd", cmd},
                                 {"result", std::move(result)},
                                 {"seq", seq.value_or("none")}})
      .ToString();
}

}  // namespace

std::string MakeResultJson(std::string_view type, int32_t ret, std::string_view cmd,
                           std::optional<std::string_view> seq) {
  return PrintEnvelope(type, cmd, platform::Json::Object({{"ret", ret}}), seq);
}

std::string MakeResultJsonWithData(std::string_view type, int32_t ret, std::string_view cmd,
                                   const platform::Json& data,
                                   std::optional<std::string_view> seq) {
  return PrintEnvelope(type, cmd, platform::Json::Object({{"ret", ret}, {"data", data}}), seq);
}

}  // namespace velmo
