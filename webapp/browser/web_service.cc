#include "webapp/browser/web_service.h"

namespace velmo {

HResult WebService::QueryWindowServices(platform::WindowServices** services) {
  if (!services) return kNullPointer;
  *services = this;
  return kOk;
}

}  // namespace velmo
