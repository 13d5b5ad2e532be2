#pragma once

#include <cstddef>

namespace velmo::test {

// Watches the pixel buffers that the picture loaders ask for. One larger than
// kMostPixelBufferBytes is refused, so that a picture which should have been refused from its
// header cannot take the machine's memory when that fault comes back; the largest request tells
// that it did.
inline constexpr size_t kMostPixelBufferBytes = size_t{512} << 20;

void ResetPixelBufferWatch();
size_t GetLargestPixelBufferAskedFor();

}  // namespace velmo::test
