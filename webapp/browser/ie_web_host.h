#pragma once

#include <string>
#include <string_view>

#include "platform/control/control_host.h"
#include "webapp/interfaces/vocabulary.h"

namespace velmo {

// The container of one control: it takes over the page's script errors, which are logged and
// handed to the page's own velmo.scriptErrorOn3rd, and turns window.close() into a message to the
// control's parent. Refuses UI activation to a control outside the window in front.
class IEWebHost : public platform::ControlHost {
 public:
  HResult QueryStatus(platform::CommandGroup group, uint32_t command) override;
  HResult Exec(platform::CommandGroup group, uint32_t command, const Variant* in,
               Variant* out) override;
  HResult RequestUIActivate() override;

  // The script that hands an error to the page. The page need not have the function.
  static std::u16string MakeScriptErrorScript(int line, int character, int code,
                                              std::u16string_view message,
                                              std::u16string_view url);

 private:
  void CloseWindow();
  void ReportScriptError(const Variant* in);
  void RunScriptErrorHandler(int line, int character, int code, std::u16string_view message,
                             std::u16string_view url);
};

// The text as the body of a script string in double quotation marks.
std::u16string EscapeScriptString(std::u16string_view text);

}  // namespace velmo
