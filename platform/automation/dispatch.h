#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/automation/ref_ptr.h"
#include "platform/automation/result.h"

namespace velmo::platform {

class Dispatch;

// A value on its way to or from a script. Undefined is std::monostate and null is std::nullptr_t.
// From a page, whole numbers arrive as int32_t and all others as double. A `bool*` is an event's
// out argument and never reaches a page.
using Variant = std::variant<std::monostate, std::nullptr_t, bool, int32_t, uint32_t, double,
                             std::u16string, RefPtr<Dispatch>, bool*>;

// In the order in which the caller wrote them.
using Arguments = std::span<const Variant>;

// Numbers a member within its object.
using DispId = int32_t;
inline constexpr DispId kDispIdValue = 0;  // Invoking it calls the object as a function.
inline constexpr DispId kDispIdUnknown = -1;

enum class InvokeKind { kMethod, kPropertyGet, kPropertyPut };

enum class InterfaceId { kUnknown, kDispatch, kDispatchEx };

// What an object consists of, so that a page can have all of it in one trip.
struct TypeInfo {
  struct Member {
    std::u16string name;
    DispId id;
    bool is_method;
  };

  bool is_array = false;  // Its elements are the members "0", "1" and so on.
  std::vector<Member> members;
};

// An object whose members are found by name: the runtime's script objects, a page's objects and
// functions as the runtime sees them, and event sinks. For the user-interface thread only.
class Dispatch {
 public:
  virtual HResult QueryInterface(InterfaceId id, RefPtr<Dispatch>* out) = 0;
  virtual uint32_t AddRef() = 0;
  virtual uint32_t Release() = 0;

  virtual HResult GetTypeInfo(TypeInfo& info) = 0;

  // `ids` has one place for each name.
  virtual HResult GetIDsOfNames(std::span<const std::u16string_view> names,
                                std::span<DispId> ids) = 0;

  // `result` is null when the caller wants none. A page's function that is called without one need
  // not have run yet when this returns.
  virtual HResult Invoke(DispId id, InvokeKind kind, Arguments arguments, Variant* result) = 0;

 protected:
  ~Dispatch() = default;
};

// The answer of a plain object to QueryInterface: itself for any interface but the extended one,
// so that script engines keep to the plain interface.
HResult QueryPlainInterface(Dispatch* object, InterfaceId id, RefPtr<Dispatch>* out);

// Reads a member by name. Fails when the object does not know the name.
HResult GetDispatchProperty(Dispatch* object, std::u16string_view name, Variant& value);

// The text that the value holds; empty for a value of any other kind.
std::u16string GetTextValue(const Variant& value);

// The standard conversion to an integer: fractions round to the nearest, true is -1, a text is read
// as a decimal number. What cannot be converted gives 0.
int32_t ConvertToInteger(const Variant& value);

}  // namespace velmo::platform
