/*
 * Provides script objects made from plain lists of members, functions that record their calls, and
 * helpers that walk a dotted path as script would. A member's ID is its position plus one, and
 * listing, lookup and reading all depend on that rule. The path helpers look a name up first and
 * invoke its ID second, so they work on real script objects and fakes alike.
 */
#include "tests/webapp/script/page_fakes.h"

#include <algorithm>

#include "platform/base/text.h"

namespace velmo::test {

using platform::InvokeKind;

HResult FakeObject::GetTypeInfo(platform::TypeInfo& info) {
  info = {};
  for (size_t i = 0; i < members_.size(); ++i) {
    info.members.push_back({members_[i].first, static_cast<DispId>(i + 1), false});
  }
  return kOk;
}

HResult FakeObject::GetIDsOfNames(std::span<const std::u16string_view> names,
                                  std::span<DispId> ids) {
  // The search goes on after an unknown name, so every entry of ids is filled. The caller must
  // pass at least as many ids as names.
  for (size_t n = 0; n < names.size(); ++n) {
    // The comparison is exact, and of two members with one name the first wins.
    const auto member = std::ranges::find(members_, names[n], &Members::value_type::first);
    ids[n] = member == members_.end() ? platform::kDispIdUnknown
                                      : static_cast<DispId>(member - members_.begin() + 1);
  }
  // One unknown name fails the whole lookup, although the IDs that were found stay written.
  return std::ranges::find(ids, platform::kDispIdUnknown) == ids.end() ? kOk
                                                                       : platform::kMemberNotFound;
}

HResult FakeObject::Invoke(DispId id, InvokeKind kind, Arguments, Variant* result) {
  // With two members the IDs 1 and 2 pass, while 0 and 3 are refused before they can index the
  // list. A read without a place for the result is refused as well.
  if (kind != InvokeKind::kPropertyGet || id < 1 || id > static_cast<DispId>(members_.size()) ||
      !result) {
    return platform::kMemberNotFound;
  }
  *result = members_[id - 1].second;
  return kOk;
}

HResult FakeFunction::Invoke(DispId id, InvokeKind kind, Arguments arguments, Variant* result) {
  // Invoking the value ID as a method calls the function itself; everything else is an ordinary
  // member read.
  if (id != platform::kDispIdValue || kind != InvokeKind::kMethod) {
    return FakeObject::Invoke(id, kind, arguments, result);
  }
  // Recorded before the action runs, so an action that looks at the calls finds its own among
  // them. The result is left untouched.
  calls.emplace_back(arguments.begin(), arguments.end());
  if (action_) action_(arguments);
  return kOk;
}

Variant Object(FakeObject::Members members) {
  return RefPtr<Dispatch>(new FakeObject(std::move(members)));
}

Variant Array(std::vector<Variant> items) {
  FakeObject::Members members;
  // Two items become the members 0, 1 and length, with length 2, so code that reads an array by
  // name finds what it expects.
  for (size_t i = 0; i < items.size(); ++i) {
    members.emplace_back(platform::NumberToWide(i), std::move(items[i]));
  }
  members.emplace_back(u"length", static_cast<int32_t>(items.size()));
  return Object(std::move(members));
}

RefPtr<FakeFunction> Function(FakeFunction::Action action) {
  return RefPtr<FakeFunction>(new FakeFunction(std::move(action)));
}

Variant ReadMember(const Variant& object, std::u16string_view name) {
  const auto* dispatch = std::get_if<RefPtr<Dispatch>>(&object);
  Variant value;
  // The status is dropped, so a failed read is not reported to the caller.
  if (dispatch && *dispatch) platform::GetDispatchProperty(dispatch->get(), name, value);
  return value;
}

std::u16string ReadText(const Variant& object, std::u16string_view name) {
  // Kept in a local variable because text points into it until the copy is returned.
  const Variant value = ReadMember(object, name);
  const auto* text = std::get_if<std::u16string>(&value);
  return text ? *text : u"<missing>";
}

namespace {

// Each read resolves its name first, as the page bridge does.
HResult ReadMemberOf(Dispatch* object, std::u16string_view name, InvokeKind kind,
                     std::span<const Variant> arguments, Variant* result) {
  DispId id = platform::kDispIdUnknown;
  if (const HResult found = object->GetIDsOfNames({&name, 1}, {&id, 1}); Failed(found)) {
    return found;
  }
  return object->Invoke(id, kind, arguments, result);
}

}  // namespace

CallResult ReadPath(Dispatch* root, std::u16string_view path) {
  CallResult outcome{kOk, RefPtr<Dispatch>(root)};
  for (const std::u16string& name : platform::SplitText(path, u'.')) {
    const auto* object = std::get_if<RefPtr<Dispatch>>(&outcome.value);
    if (!object || !*object) return {kFail, {}};
    // The pointer above leads into outcome.value, which is replaced at the end of the step. This
    // reference keeps the object alive on its own.
    const RefPtr<Dispatch> holder = *object;
    Variant next;
    outcome.status = ReadMemberOf(holder.get(), name, InvokeKind::kPropertyGet, {}, &next);
    // The value is then still the last object reached, so callers must look at the status first.
    if (Failed(outcome.status)) return outcome;
    outcome.value = std::move(next);
  }
  return outcome;
}

CallResult CallPath(Dispatch* root, std::u16string_view path, std::vector<Variant> arguments,
                    bool want_result) {
  // For velmo.window.setTitle the owner is velmo.window and the method setTitle. A path without a
  // dot is a method of the root itself.
  const size_t dot = path.rfind(u'.');
  CallResult owner = dot == path.npos ? CallResult{kOk, RefPtr<Dispatch>(root)}
                                      : ReadPath(root, path.substr(0, dot));
  // A failure on the way to the owner is returned as it is, so a status can come from the path and
  // not from the method.
  if (Failed(owner.status)) return owner;
  const auto* object = std::get_if<RefPtr<Dispatch>>(&owner.value);
  if (!object || !*object) return {kFail, {}};
  CallResult outcome;
  // Without want_result the method gets a null result pointer, as from script that ignores the
  // answer.
  outcome.status =
      ReadMemberOf(object->get(), path.substr(dot == path.npos ? 0 : dot + 1), InvokeKind::kMethod,
                   arguments, want_result ? &outcome.value : nullptr);
  return outcome;
}

}  // namespace velmo::test
