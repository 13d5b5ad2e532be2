#pragma once

// Stand-ins for what a page hands the runtime: plain objects, arrays and functions, and a caller
// that reaches a member by its dotted path as a page's script would.

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "platform/automation/counted_dispatch.h"
#include "webapp/interfaces/vocabulary.h"

namespace velmo::test {

// A script object of the page: members by name, read-only to the runtime.
class FakeObject : public platform::CountedDispatch {
 public:
  using Members = std::vector<std::pair<std::u16string, Variant>>;

  explicit FakeObject(Members members) : members_(std::move(members)) {}

  HResult GetTypeInfo(platform::TypeInfo& info) override;
  HResult GetIDsOfNames(std::span<const std::u16string_view> names, std::span<DispId> ids) override;
  HResult Invoke(DispId id, platform::InvokeKind kind, Arguments arguments,
                 Variant* result) override;

 protected:
  ~FakeObject() override = default;

 private:
  Members members_;
};

// A page's function, which notes every call and may act while it runs.
class FakeFunction final : public FakeObject {
 public:
  using Action = std::function<void(Arguments arguments)>;

  explicit FakeFunction(Action action = nullptr) : FakeObject({}), action_(std::move(action)) {}

  HResult Invoke(DispId id, platform::InvokeKind kind, Arguments arguments,
                 Variant* result) override;

  std::vector<std::vector<Variant>> calls;

 private:
  Action action_;
};

Variant Object(FakeObject::Members members);
Variant Array(std::vector<Variant> items);
RefPtr<FakeFunction> Function(FakeFunction::Action action = nullptr);

// A member of an object that the runtime made, such as a JsonParam.
Variant ReadMember(const Variant& object, std::u16string_view name);
// The text of a string member, or "<missing>".
std::u16string ReadText(const Variant& object, std::u16string_view name);

struct CallResult {
  HResult status = kOk;
  Variant value;
};

// Walks "a.b.c" from the root through property reads, then calls the last name as a method.
CallResult CallPath(Dispatch* root, std::u16string_view path, std::vector<Variant> arguments = {},
                    bool want_result = true);
// Reads the dotted path as properties. The status of the first read that fails.
CallResult ReadPath(Dispatch* root, std::u16string_view path);

}  // namespace velmo::test
