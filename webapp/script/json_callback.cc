#include "webapp/script/json_callback.h"

#include "webapp/script/arguments.h"

namespace velmo {
namespace {

class IEJsonCallback final : public IJsonCallback {
 public:
  explicit IEJsonCallback(RefPtr<Dispatch> function) : function_(std::move(function)) {}

  // A parameter without a script side is left out of the call.
  HResult CallWithParam(IJsonParam* param) override {
    return CallWithDispatch(param ? param->AsDispatch() : nullptr);
  }
  HResult CallWithDispatch(Dispatch* object) override {
    // The page's function may drop this callback while it runs.
    const RefPtr<Dispatch> function = function_;
    return CallScriptFunction(function.get(), object);
  }
  HResult CallWithText(std::string_view text) override {
    const RefPtr<Dispatch> function = function_;
    return CallScriptFunction(function.get(), text);
  }
  bool IsValid() const override { return true; }

 private:
  RefPtr<Dispatch> function_;
};

}  // namespace

std::shared_ptr<IJsonCallback> NewJsonCallback(RefPtr<Dispatch> function) {
  return std::make_shared<IEJsonCallback>(std::move(function));
}

}  // namespace velmo
