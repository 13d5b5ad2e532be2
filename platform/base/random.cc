#include "platform/base/random.h"

#include <unistd.h>

#include <cstdlib>

namespace velmo::platform {

uint32_t GetRandomNumber() {
  uint32_t number = 0;
  // A guessable key is worse than none, and this fails only on kernels that the engine refuses too.
  if (getentropy(&number, sizeof number) != 0) std::abort();
  return number;
}

}  // namespace velmo::platform
