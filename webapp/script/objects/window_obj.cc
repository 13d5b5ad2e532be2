#include "webapp/script/objects/window_obj.h"

#include "webapp/modules/window_module.h"
#include "webapp/script/arguments.h"

namespace velmo {
namespace {

// Reads two integers, or fails the call with kInvalidArgument.
HResult ReadPair(Arguments arguments, std::u16string_view first_name,
                 std::u16string_view second_name, int32_t& first, int32_t& second) {
  if (Failed(GetArgInt(arguments, first_name, first)) ||
      Failed(GetArgInt(arguments, second_name, second))) {
    return kInvalidArgument;
  }
  return kOk;
}

// A member of the size object, 0 when it is missing.
int32_t ReadDimension(Dispatch* size, std::u16string_view name) {
  Variant value;
  if (!size || Failed(platform::GetDispatchProperty(size, name, value))) return 0;
  return platform::ConvertToInteger(value);
}

}  // namespace

bool WindowObj::Init() {
  using Module = IWindowModule;
  const auto command = [this](int32_t (Module::*operation)()) {
    return [this, operation](Arguments, Variant* result) { return Command(operation, result); };
  };
  AddMethod(u"close", command(&Module::Close));
  AddMethod(u"flashWindow", command(&Module::FlashWindow));
  AddMethod(u"fullScreen", command(&Module::FullScreen));
  AddMethod(u"max", command(&Module::Maximize));
  AddMethod(u"min", command(&Module::Minimize));
  AddMethod(u"restore", command(&Module::Restore));
  AddMethod(u"setPageSize", &WindowObj::SetPageSize);
  AddMethod(u"setCurrent", command(&Module::SetCurrent));
  AddMethod(u"setTitle", &WindowObj::SetTitle);
  AddMethod(u"setWinPos", &WindowObj::SetWinPos);
  AddMethod(u"setWinSize", &WindowObj::SetWinSize);
  AddMethod(u"postMessage", &WindowObj::PostMessage);
  AddMethod(u"open", &WindowObj::Open);
  AddMethod(u"reload", [this](Arguments, Variant*) {
    if (window_) window_->Reload();
    return kOk;
  });
  AddMethod(u"removeLoading", [this](Arguments, Variant*) {
    if (window_) window_->RemoveLoading();
    return kOk;
  });
  AddMethod(u"notifyParent", &WindowObj::NotifyParent);
  AddMethod(u"startDrag", &WindowObj::StartDrag);
  window_ = Find<IWindowModule>();
  return window_ != nullptr;
}

void WindowObj::Reset() {
  window_ = nullptr;
  DispatchBase::Reset();
}

HResult WindowObj::Command(int32_t (IWindowModule::*command)(), Variant* /*result*/) {
  return window_ ? (window_->*command)() : kNotImplemented;
}

HResult WindowObj::SetPageSize(Arguments arguments, Variant*) {
  if (!window_) return kNotImplemented;
  int32_t width = 0, height = 0;
  const HResult read = ReadPair(arguments, u"cx", u"cy", width, height);
  return Failed(read) ? read : window_->SetPageSize(width, height);
}

HResult WindowObj::SetWinPos(Arguments arguments, Variant*) {
  if (!window_) return kNotImplemented;
  int32_t x = 0, y = 0;
  const HResult read = ReadPair(arguments, u"x", u"y", x, y);
  return Failed(read) ? read : window_->SetWinPos(x, y);
}

HResult WindowObj::SetWinSize(Arguments arguments, Variant*) {
  if (!window_) return kNotImplemented;
  int32_t width = 0, height = 0;
  const HResult read = ReadPair(arguments, u"cx", u"cy", width, height);
  return Failed(read) ? read : window_->SetWinSize(width, height);
}

HResult WindowObj::SetTitle(Arguments arguments, Variant*) {
  if (!window_) return kNotImplemented;
  std::u16string title;
  if (Failed(GetArgString(arguments, u"title", title))) return kInvalidArgument;
  return window_->SetTitle(title);
}

HResult WindowObj::PostMessage(Arguments arguments, Variant*) {
  if (!window_) return kNotImplemented;
  const auto* object =
      arguments.empty() ? nullptr : std::get_if<RefPtr<Dispatch>>(&arguments.back());
  if (!object || !*object) return kOkFalse;
  std::u16string name;
  if (Failed(GetArgString(arguments, u"eventName", name))) return kInvalidArgument;
  return window_->PostPageMessage(name, object->get());
}

HResult WindowObj::Open(Arguments arguments, Variant*) {
  if (!window_) return kNotImplemented;
  const auto url = GetArgText(arguments, u"url");
  const auto param = GetArgText(arguments, u"param");
  const auto type = GetArgText(arguments, u"type");
  RefPtr<Dispatch> size;
  GetArgObject(arguments, u"size", size);
  window_->Open(url, type, param, ReadDimension(size.get(), u"width"),
                ReadDimension(size.get(), u"height"));
  return kOk;
}

HResult WindowObj::NotifyParent(Arguments arguments, Variant*) {
  if (!window_) return kNotImplemented;
  const auto type = GetArgText(arguments, u"type");
  return window_->NotifyParent(type, GetArgText(arguments, u"result"));
}

HResult WindowObj::StartDrag(Arguments, Variant* result) {
  if (!window_) return kNotImplemented;
  const int32_t outcome = window_->StartDrag();
  if (result) *result = outcome >= 0;
  return kOk;
}

}  // namespace velmo
