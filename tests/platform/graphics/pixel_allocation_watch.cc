#include "tests/platform/graphics/pixel_allocation_watch.h"

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cstdint>

namespace velmo::test {
namespace {

std::atomic<size_t> g_largest{0};

using TryAllocate = void* (*)(size_t blocks, size_t block_bytes);

}  // namespace

void ResetPixelBufferWatch() { g_largest = 0; }
size_t GetLargestPixelBufferAskedFor() { return g_largest; }

}  // namespace velmo::test

namespace {

// True when the request may go on to GLib.
bool Note(size_t blocks, size_t block_bytes) {
  const size_t bytes =
      block_bytes != 0 && blocks > SIZE_MAX / block_bytes ? SIZE_MAX : blocks * block_bytes;
  size_t seen = velmo::test::g_largest;
  while (bytes > seen && !velmo::test::g_largest.compare_exchange_weak(seen, bytes)) {
  }
  return bytes <= velmo::test::kMostPixelBufferBytes;
}

velmo::test::TryAllocate Real(const char* name) {
  return reinterpret_cast<velmo::test::TryAllocate>(dlsym(RTLD_NEXT, name));
}

}  // namespace

// The picture library makes its pixel buffers through these calls of GLib, and the test binary,
// which exports its symbols, takes the calls in GLib's place.
extern "C" void* g_try_malloc_n(size_t blocks, size_t block_bytes) {
  static const auto real = Real("g_try_malloc_n");
  return Note(blocks, block_bytes) ? real(blocks, block_bytes) : nullptr;
}

extern "C" void* g_try_malloc0_n(size_t blocks, size_t block_bytes) {
  static const auto real = Real("g_try_malloc0_n");
  return Note(blocks, block_bytes) ? real(blocks, block_bytes) : nullptr;
}
