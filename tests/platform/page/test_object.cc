/*
 * A scriptable object that tests put together at run time from named values and callbacks. Members
 * are kept in the order they were added, and a member's ID is its position plus a fixed base, so
 * GetTypeInfo, GetIDsOfNames and Invoke agree without a separate table. Members are only appended,
 * which keeps IDs already handed out valid.
 */
#include "tests/platform/page/test_object.h"

namespace velmo::test {
namespace {

using namespace platform;

// Shared by all test objects: constructors and destructors keep it in step, so a test can notice
// an object that was never released.
int live_objects = 0;

constexpr DispId kFirstMember = 4096;

}  // namespace

RefPtr<TestObject> TestObject::Make(bool is_array) { return RefPtr(new TestObject(is_array)); }

TestObject::TestObject(bool is_array) : is_array_(is_array) { ++live_objects; }
TestObject::~TestObject() { --live_objects; }

int TestObject::live_count() { return live_objects; }

TestObject& TestObject::AddProperty(std::u16string name, Variant value) {
  members_.push_back({std::move(name), std::move(value), {}});
  return *this;
}

TestObject& TestObject::AddMethod(std::u16string name, Method method) {
  members_.push_back({std::move(name), {}, std::move(method)});
  return *this;
}

HResult TestObject::GetTypeInfo(TypeInfo& info) {
  info.is_array = is_array_;
  info.members.clear();
  for (size_t i = 0; i < members_.size(); ++i) {
    info.members.push_back({members_[i].name, kFirstMember + static_cast<DispId>(i),
                            static_cast<bool>(members_[i].method)});
  }
  return kOk;
}

HResult TestObject::GetIDsOfNames(std::span<const std::u16string_view> names,
                                  std::span<DispId> ids) {
  for (size_t n = 0; n < names.size(); ++n) {
    ids[n] = kDispIdUnknown;
    for (size_t i = 0; i < members_.size(); ++i) {
      // The search does not stop at a match, so of two members with the same name the later one
      // wins. The third member added has ID 4096 + 2 = 4098.
      if (members_[i].name == names[n]) ids[n] = kFirstMember + static_cast<DispId>(i);
    }
    // The first unknown name ends the lookup, and the IDs after it are left unwritten.
    if (ids[n] == kDispIdUnknown) return kFail;
  }
  return kOk;
}

HResult TestObject::Invoke(DispId id, InvokeKind kind, Arguments arguments, Variant* result) {
  const size_t index = static_cast<size_t>(id - kFirstMember);
  if (id < kFirstMember || index >= members_.size()) return kNotImplemented;
  Member& member = members_[index];
  // A method runs whatever the kind of call; a plain value below can only be read.
  if (member.method) {
    // The member may be replaced while it runs.
    const Method method = member.method;
    return method(arguments, result);
  }
  if (kind != InvokeKind::kPropertyGet || !result) return kFail;
  *result = member.value;
  return kOk;
}

}  // namespace velmo::test
