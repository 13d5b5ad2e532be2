#include "shell/font_check.h"

#include <fontconfig/fontconfig.h>

#include <memory>

#include "platform/base/log.h"

namespace velmo::shell {
namespace {

struct PatternDeleter {
  void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
struct CharSetDeleter {
  void operator()(FcCharSet* set) const { FcCharSetDestroy(set); }
};
struct ObjectSetDeleter {
  void operator()(FcObjectSet* set) const { FcObjectSetDestroy(set); }
};
struct FontSetDeleter {
  void operator()(FcFontSet* set) const { FcFontSetDestroy(set); }
};

bool AnyFaceCovers(std::u32string_view sample) {
  std::unique_ptr<FcCharSet, CharSetDeleter> wanted(FcCharSetCreate());
  for (const char32_t character : sample) FcCharSetAddChar(wanted.get(), character);
  std::unique_ptr<FcPattern, PatternDeleter> pattern(FcPatternCreate());
  FcPatternAddCharSet(pattern.get(), FC_CHARSET, wanted.get());
  std::unique_ptr<FcObjectSet, ObjectSetDeleter> fields(FcObjectSetBuild(FC_FAMILY, nullptr));
  // A listed face holds every character of the pattern's set.
  std::unique_ptr<FcFontSet, FontSetDeleter> faces(
      FcFontList(nullptr, pattern.get(), fields.get()));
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
