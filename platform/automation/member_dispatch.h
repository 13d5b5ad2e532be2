#pragma once

#include <cstdint>

#include "platform/automation/dispatch.h"

namespace velmo::platform {

// The base of a Dispatch object that is a member of its owner, such as an event sink: no holder
// outlives the owner, so its count frees nothing. It answers interface queries with
// QueryPlainInterface and knows no names; its members are invoked by number.
class MemberDispatch : public Dispatch {
 public:
  HResult QueryInterface(InterfaceId id, RefPtr<Dispatch>* out) override;
  uint32_t AddRef() override { return ++references_; }
  uint32_t Release() override { return --references_; }
  HResult GetTypeInfo(TypeInfo&) override { return kNotImplemented; }
  HResult GetIDsOfNames(std::span<const std::u16string_view>, std::span<DispId>) override {
    return kNotImplemented;
  }

 protected:
  MemberDispatch() = default;
  ~MemberDispatch() = default;

 private:
  uint32_t references_ = 0;
};

}  // namespace velmo::platform
