/*
 * Looks at the engine version, the environment and the machine's render nodes, and sets the switch
 * only if all three call for it.
 */
#include "platform/page/renderer_choice.h"

#include <webkit2/webkit2.h>

#include <cstdlib>

namespace velmo::platform {
namespace {

constexpr const char* kDisableBufferRenderer = "WEBKIT_DISABLE_DMABUF_RENDERER";
constexpr unsigned kLastSoundMinor = 50;

bool HasRenderNode() {
  GDir* folder = g_dir_open("/dev/dri", 0, nullptr);
  if (!folder) return false;
  bool found = false;
  while (const char* name = g_dir_read_name(folder)) {
    if (g_str_has_prefix(name, "renderD")) found = true;
  }
  g_dir_close(folder);
  return found;
}

}  // namespace

// Version 2.50 without a render node or user value gives true; 2.52 or 3.0 gives false.
bool ShouldSkipBufferRenderer(unsigned major, unsigned minor, bool user_set, bool render_node) {
  return major == 2 && minor <= kLastSoundMinor && !user_set && !render_node;
}

void ChoosePageRenderer() {
  // Only the variable's presence counts, so a user's "0" or empty value also leaves it untouched.
  if (!ShouldSkipBufferRenderer(webkit_get_major_version(), webkit_get_minor_version(),
                                std::getenv(kDisableBufferRenderer) != nullptr, HasRenderNode())) {
    return;
  }
  // The web processes inherit it with the rest of the environment.
  g_setenv(kDisableBufferRenderer, "1", /*overwrite=*/FALSE);
}

}  // namespace velmo::platform
