#pragma once

#include "webapp/interfaces/vocabulary.h"

namespace velmo {

// kOk, with the outcome as a truth value when the page wants a result.
inline HResult Answer(bool outcome, Variant* result) {
  if (result) *result = outcome;
  return kOk;
}

}  // namespace velmo
