#pragma once

#include <vector>

#include "webapp/interfaces/json_values.h"
#include "webapp/script/dispatch_base.h"

namespace velmo {

// An object filled in code, which a page reads as one of its own: properties only, so the call
// gate never applies, and no context.
class JsonParam : public IJsonParam, public DispatchBase {
 public:
  uint32_t AddRef() override { return DispatchBase::AddRef(); }
  uint32_t Release() override { return DispatchBase::Release(); }

  // A child that is no JsonParam adds nothing and gives kOkFalse.
  HResult AddObject(std::u16string_view name, IJsonParam* child) override;
  HResult AddValue(std::u16string_view name, Variant value) override;
  Dispatch* AsDispatch() override { return this; }

 protected:
  friend RefPtr<JsonParam> NewJsonParam();
  JsonParam() = default;
  ~JsonParam() override = default;
};

// A list of objects, which pages read as an array: "length" and the members "0", "1" and so on.
// "length" appears with the first element.
class JsonArrayParam final : public JsonParam {
 public:
  static constexpr DispId kFirstElementId = 8192;

  void AddElement(Dispatch* object);
  size_t size() const { return elements_.size(); }

  HResult GetTypeInfo(platform::TypeInfo& info) override;
  HResult GetIDsOfNames(std::span<const std::u16string_view> names, std::span<DispId> ids) override;
  HResult Invoke(DispId id, platform::InvokeKind kind, Arguments arguments,
                 Variant* result) override;

 private:
  friend RefPtr<JsonArrayParam> NewJsonArrayParam();
  JsonArrayParam() = default;
  ~JsonArrayParam() override = default;

  std::vector<RefPtr<Dispatch>> elements_;
};

// Both start without references; the first holder takes one.
RefPtr<JsonParam> NewJsonParam();
RefPtr<JsonArrayParam> NewJsonArrayParam();

}  // namespace velmo
