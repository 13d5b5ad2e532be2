#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/automation/counted_dispatch.h"
#include "webapp/interfaces/browser_service.h"
#include "webapp/interfaces/vocabulary.h"

namespace velmo {

// The base of every object that a page reaches under window.external. Members are registered by
// name, each numbered in order of registration from kFirstDispId: properties hold a value (a child
// object is a property), methods a handler. Every method call passes the call gate first. Objects
// count their references and free themselves with the last one; the property that holds a child is
// the parent's one reference to it.
class DispatchBase : public platform::CountedDispatch {
 public:
  static constexpr DispId kFirstDispId = 4096;

  enum class MemberKind { kProperty, kMethod };

  // The arguments are those left after the call gate, in the order the page wrote them. `result`
  // is null when the page wants none.
  using Handler = std::function<HResult(Arguments arguments, Variant* result)>;

  HResult GetTypeInfo(platform::TypeInfo& info) override;
  HResult GetIDsOfNames(std::span<const std::u16string_view> names, std::span<DispId> ids) override;
  HResult Invoke(DispId id, platform::InvokeKind kind, Arguments arguments,
                 Variant* result) override;

  // Registers the members. An object whose Init fails is not added to its parent.
  virtual bool Init() { return true; }
  // Empties the object and its children, which lets go of them, and forgets the context.
  virtual void Reset();
  void SetContext(BrowserService* context) { context_ = context; }

  // The page's registry; null before SetContext and after Reset.
  BrowserService* context() const { return context_; }
  // Where pages reach the object, such as "velmo.system"; empty for the root.
  const std::u16string& path() const { return path_; }

  // 0 when the name is not registered.
  DispId FindDispId(std::u16string_view name) const;

 protected:
  struct NameEntry {
    DispId id = 0;
    std::u16string name;
    MemberKind kind = MemberKind::kProperty;
  };

  DispatchBase() = default;
  ~DispatchBase() override;

  // A name keeps its first number and its first kind. 0 for an empty name.
  DispId RegisterName(std::u16string_view name, MemberKind kind);
  // Creates or replaces the value.
  HResult AddProperty(std::u16string_view name, Variant value);
  HResult AddMethod(std::u16string_view name, Handler handler);
  // For handlers that are member functions of the object itself.
  template <typename Object>
  HResult AddMethod(std::u16string_view name, HResult (Object::*handler)(Arguments, Variant*)) {
    auto* object = static_cast<Object*>(this);
    return AddMethod(name, [object, handler](Arguments arguments, Variant* result) {
      return (object->*handler)(arguments, result);
    });
  }
  // Gives the new child this object's context and its path and initialises it. A child whose Init
  // fails is dropped and leaves no member: kNotImplemented. Null: kOkFalse.
  HResult AddChild(std::u16string_view name, RefPtr<DispatchBase> child);

  const NameEntry* FindNameEntry(DispId id) const;

  // Invoke for the two kinds of member.
  virtual HResult GetPropertyValue(DispId id, platform::InvokeKind kind, Variant* result);
  virtual HResult CallMethod(const NameEntry& entry, Arguments arguments, Variant* result);

  // Looks a module of the page's registry up.
  template <typename Interface>
  Interface* Find() const {
    return FindModule<Interface>(context_);
  }

 private:
  std::vector<NameEntry> names_;
  std::vector<DispatchBase*> children_;  // Held through their properties.
  std::map<DispId, Variant> properties_;
  std::map<DispId, Handler> methods_;
  BrowserService* context_ = nullptr;
  std::u16string path_;
  DispId next_id_ = kFirstDispId;
};

}  // namespace velmo
