#pragma once

#include <algorithm>
#include <functional>
#include <string>

#include "platform/automation/counted_dispatch.h"
#include "webapp/interfaces/vocabulary.h"

namespace velmo::test {

// A runtime object with one method, probe(tag), which notes the tag.
class ProbeObject final : public platform::CountedDispatch {
 public:
  explicit ProbeObject(std::function<void(std::u16string)> note) : note_(std::move(note)) {}

  HResult GetTypeInfo(platform::TypeInfo& info) override {
    info = {.members = {{u"probe", 1, true}}};
    return kOk;
  }
  HResult GetIDsOfNames(std::span<const std::u16string_view> names,
                        std::span<DispId> ids) override {
    for (size_t i = 0; i < names.size(); ++i) ids[i] = names[i] == u"probe" ? 1 : -1;
    return std::ranges::find(ids, -1) == ids.end() ? kOk : platform::kMemberNotFound;
  }
  HResult Invoke(DispId id, platform::InvokeKind, Arguments arguments, Variant*) override {
    if (id != 1 || arguments.empty()) return platform::kMemberNotFound;
    note_(std::get<std::u16string>(arguments[0]));
    return kOk;
  }

 private:
  ~ProbeObject() override = default;

  std::function<void(std::u16string)> note_;
};

}  // namespace velmo::test
