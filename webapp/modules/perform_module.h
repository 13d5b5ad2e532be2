#pragma once

#include "webapp/interfaces/browser_service.h"

namespace velmo {

// The "perform" module: page-load monitoring, switched by the page.
class IPerformModule {
 public:
  static constexpr std::u16string_view kName = u"perform";

  // Hands the switch to the window's monitors, whatever they answer.
  virtual bool Enable(std::u16string_view monitor_type, bool on) = 0;

 protected:
  ~IPerformModule() = default;
};

class PerformModuleImpl final : public IPerformModule, public BizModuleBase {
 public:
  bool Enable(std::u16string_view monitor_type, bool on) override;
};

}  // namespace velmo
