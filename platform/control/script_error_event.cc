#include "platform/control/script_error_event.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/automation/counted_dispatch.h"

namespace velmo::platform {
namespace {

constexpr std::array<std::u16string_view, 5> kNames = {
    u"errorLine", u"errorCharacter", u"errorCode", u"errorMessage", u"errorUrl"};

class ScriptErrorEvent final : public CountedDispatch {
 public:
  explicit ScriptErrorEvent(const ScriptError& error) : error_(error) {}

  HResult GetTypeInfo(TypeInfo& info) override {
    info = {};
    for (size_t i = 0; i < kNames.size(); ++i)
      info.members.push_back({std::u16string(kNames[i]), static_cast<DispId>(i + 1), false});
    return kOk;
  }

  HResult GetIDsOfNames(std::span<const std::u16string_view> names,
                        std::span<DispId> ids) override {
    HResult result = kOk;
    for (size_t i = 0; i < names.size() && i < ids.size(); ++i) {
      const auto found = std::ranges::find(kNames, names[i]);
      ids[i] = found == kNames.end() ? kDispIdUnknown
                                     : static_cast<DispId>(found - kNames.begin() + 1);
      if (found == kNames.end()) result = kMemberNotFound;
    }
    return result;
  }

  HResult Invoke(DispId id, InvokeKind kind, Arguments, Variant* result) override {
    if (kind != InvokeKind::kPropertyGet) return kMemberNotFound;
    Variant value;
    switch (id) {
      case 1:
        value = int32_t{error_.line};
        break;
      case 2:
        value = int32_t{error_.column};
        break;
      case 3:
        value = int32_t{0};
        break;
      case 4:
        value = error_.message;
        break;
      case 5:
        value = error_.url;
        break;
      default:
        return kMemberNotFound;
    }
    if (result) *result = std::move(value);
    return kOk;
  }

 private:
  ScriptError error_;
};

}  // namespace

Dispatch* MakeScriptErrorEvent(const ScriptError& error) { return new ScriptErrorEvent(error); }

}  // namespace velmo::platform
