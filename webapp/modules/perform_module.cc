/*
 * Passes a page's monitoring switch through the owning browser service to its host's agent.
 */
#include "webapp/modules/perform_module.h"

#include "webapp/interfaces/module_host.h"

namespace velmo {

bool PerformModuleImpl::Enable(std::u16string_view monitor_type, bool on) {
  owner()->GetHost().GetPerformAgent().EnableMonitor(monitor_type, on);
  return true;
}

}  // namespace velmo
