#pragma once

#include <cstdint>

#include "platform/automation/dispatch.h"

namespace velmo::platform {

// The base of a Dispatch object made with new: it counts its references and deletes itself with
// the last one, and answers interface queries with QueryPlainInterface. It starts without
// references; the first holder takes one.
class CountedDispatch : public Dispatch {
 public:
  CountedDispatch(const CountedDispatch&) = delete;
  CountedDispatch& operator=(const CountedDispatch&) = delete;

  HResult QueryInterface(InterfaceId id, RefPtr<Dispatch>* out) override;
  uint32_t AddRef() override { return ++references_; }
  uint32_t Release() override;

 protected:
  CountedDispatch() = default;
  virtual ~CountedDispatch() = default;

 private:
  uint32_t references_ = 0;
};

}  // namespace velmo::platform
