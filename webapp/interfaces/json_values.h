#pragma once

#include <string_view>

#include "webapp/interfaces/vocabulary.h"

namespace velmo {

// An object that is filled in code and that a page reads like one of its own.
class IJsonParam {
 public:
  virtual uint32_t AddRef() = 0;
  virtual uint32_t Release() = 0;

  virtual HResult AddObject(std::u16string_view name, IJsonParam* child) = 0;
  // Creates or replaces the member.
  virtual HResult AddValue(std::u16string_view name, Variant value) = 0;

  // The side that scripts see.
  virtual Dispatch* AsDispatch() = 0;

 protected:
  ~IJsonParam() = default;
};

// A page's function, kept to be called later with one argument. Holders share it, and a caller
// keeps its share for the length of the call, since the function may have itself replaced.
class IJsonCallback {
 public:
  virtual ~IJsonCallback() = default;

  virtual HResult CallWithParam(IJsonParam* param) = 0;
  virtual HResult CallWithDispatch(Dispatch* object) = 0;
  virtual HResult CallWithText(std::string_view text) = 0;
  virtual bool IsValid() const = 0;
};

}  // namespace velmo
