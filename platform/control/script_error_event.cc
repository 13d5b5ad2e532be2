#include "platform/control/script_error_event.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace velmo::platform {
namespace {

constexpr std::array<std::u16string_view, 5> kNames = {
    u"errorLine", u"errorCharacter", u"errorCode", u"errorMessage", u"errorUrl"};

class ScriptErrorEvent final : public Dispatch {
 public:
  explicit ScriptErrorEvent(const ScriptError& error) : error_(error) {}

  HResult QueryInterface(InterfaceId id, RefPtr<Dispatch>* out) override {
    if (!out) return kNullPointer;
    if (id == InterfaceId::kDispatchEx) return kNoInterface;
    *out = this;
    return kOk;
  }
  uint32_t AddRef() override { return ++count_; }
  uint32_t Release() override {
    const uint32_t left = --count_;
    if (left == 0) delete this;
    return left;
  }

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
  uint32_t count_ = 0;
};

}  // namespace

Dispatch* MakeScriptErrorEvent(const ScriptError& error) { return new ScriptErrorEvent(error); }

}  // namespace velmo::platform
