/*
 * Asks Fontconfig whether one installed face covers a whole sample of characters, and logs a
 * warning with the remedy when none does.
 */
#include "shell/font_check.h"

#include <fontconfig/fontconfig.h>

#include "platform/base/glib_ptr.h"
#include "platform/base/log.h"

namespace velmo::shell {
namespace {

using platform::Owned;

// The sample has to be covered by a single face: two faces that hold half of it each give an empty
// list.
bool AnyFaceCovers(std::u32string_view sample) {
  const Owned<FcCharSet, FcCharSetDestroy> wanted(FcCharSetCreate());
  for (const char32_t character : sample) FcCharSetAddChar(wanted.get(), character);
  const Owned<FcPattern, FcPatternDestroy> pattern(FcPatternCreate());
  FcPatternAddCharSet(pattern.get(), FC_CHARSET, wanted.get());
  // Only the family is asked for, since the list is merely tested for being empty.
  const Owned<FcObjectSet, FcObjectSetDestroy> fields(FcObjectSetBuild(FC_FAMILY, nullptr));
  // A listed face holds every character of the pattern's set.
  const Owned<FcFontSet, FcFontSetDestroy> faces(FcFontList(nullptr, pattern.get(), fields.get()));
  return faces && faces->nfont > 0;
}

}  // namespace

bool CheckRuntimeTextFaces() {
  if (AnyFaceCovers(kRuntimeTextSample)) return true;
  platform::LogPrint(platform::LogLevel::kWarning, "shell",
                     "No installed font covers the runtime's Chinese texts, which will show as "
                     "boxes: install a CJK font such as fonts-noto-cjk");
  return false;
}

}  // namespace velmo::shell
