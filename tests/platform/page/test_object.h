#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/automation/counted_dispatch.h"

namespace velmo::test {

// A script object made of a table of members, as the runtime's objects are.
class TestObject : public platform::CountedDispatch {
 public:
  using Method = std::function<platform::HResult(platform::Arguments, platform::Variant* result)>;

  static platform::RefPtr<TestObject> Make(bool is_array = false);

  TestObject& AddProperty(std::u16string name, platform::Variant value);
  TestObject& AddMethod(std::u16string name, Method method);

  platform::HResult GetTypeInfo(platform::TypeInfo& info) override;
  platform::HResult GetIDsOfNames(std::span<const std::u16string_view> names,
                                  std::span<platform::DispId> ids) override;
  platform::HResult Invoke(platform::DispId id, platform::InvokeKind kind,
                           platform::Arguments arguments, platform::Variant* result) override;

  // How many live objects of this class there are.
  static int live_count();

 private:
  struct Member {
    std::u16string name;
    platform::Variant value;
    Method method;
  };

  explicit TestObject(bool is_array);
  ~TestObject() override;

  bool is_array_;
  std::vector<Member> members_;
};

}  // namespace velmo::test
