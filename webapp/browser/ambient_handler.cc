/*
 * Answers a request for the download flags, with or without a place for the result, and reports
 * any other member as not found.
 */
#include "webapp/browser/ambient_handler.h"

namespace velmo {

HResult AmbientHandler::Invoke(DispId id, platform::InvokeKind, Arguments, Variant* result) {
  if (id != platform::kAmbientDownloadControl) return platform::kMemberNotFound;
  if (result) *result = kDownloadFlags;
  return kOk;
}

}  // namespace velmo
