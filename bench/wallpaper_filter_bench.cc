// Times each picture filter on a 3840 x 2160 JPEG against a plain decode and encode of the same
// picture, and prints the ratios. Each figure is the best of several runs.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "platform/base/files.h"
#include "platform/graphics/bitmap.h"
#include "webapp/wallpaper/pic_filter.h"

namespace {

using velmo::PicFilter;
using velmo::platform::Bitmap;
using velmo::platform::PictureFormat;

constexpr int kWidth = 3840;
constexpr int kHeight = 2160;
constexpr int kRuns = 5;
constexpr int kJpegQuality = 90;

// Smooth gradients with some grain, so the encoder has the work of a photograph.
Bitmap MakeScene() {
  Bitmap scene(kWidth, kHeight);
  // The seed is fixed and the product wraps modulo 2^32, so each start of the program draws the
  // same picture and its timings can be compared.
  uint32_t noise = 12345;
  for (int y = 0; y < kHeight; ++y) {
    uint8_t* row = scene.Row(y);
    for (int x = 0; x < kWidth; ++x) {
      noise = noise * 1103515245 + 12345;
      // The top four bits, 0 to 15, moved to the range -8 to 7.
      const int grain = static_cast<int>(noise >> 28) - 8;
      // At x = 1920 the gradient gives 127, and the grain spreads that over 119 to 134. At x = 0 a
      // grain of -8 would wrap round to 248 without the clamp.
      row[4 * x] = static_cast<uint8_t>(std::clamp(x * 255 / kWidth + grain, 0, 255));
      row[4 * x + 1] = static_cast<uint8_t>(std::clamp(y * 255 / kHeight + grain, 0, 255));
      row[4 * x + 2] = static_cast<uint8_t>(std::clamp((x + y) * 255 / (kWidth + kHeight), 0, 255));
      row[4 * x + 3] = 255;
    }
  }
  return scene;
}

// Keeps the shortest of the runs, since other work on the machine can only lengthen one. A failed
// run ends the whole program, so no ratio is printed from a picture that was not made.
double BestSeconds(const std::function<bool()>& run) {
  double best = 1e9;
  for (int i = 0; i < kRuns; ++i) {
    const auto start = std::chrono::steady_clock::now();
    if (!run()) {
      std::fprintf(stderr, "a run failed\n");
      std::exit(1);
    }
    best = std::min(
        best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

}  // namespace

int main() {
  // The temporary file only claims an unused name; it is deleted so that a folder can take its
  // place.
  const std::u16string folder = velmo::platform::CreateTempFile(u"/tmp", u"filter-bench-");
  velmo::platform::DeleteFile(folder);
  velmo::platform::CreateFolder(folder);
  const std::u16string input = folder + u"\\scene.jpg";
  if (!MakeScene().Save(input, PictureFormat::kJpeg, kJpegQuality)) return 1;

  const std::u16string plain = folder + u"\\plain.jpg";
  // The baseline reads, decodes, encodes and writes, so that the ratios show what the filtering
  // adds.
  const double baseline = BestSeconds([&] {
    const Bitmap picture = Bitmap::Load(input);
    return picture && picture.Save(plain, PictureFormat::kJpeg, kJpegQuality);
  });
  std::printf("decode and encode of %d x %d: %.1f ms\n", kWidth, kHeight, baseline * 1000);

  PicFilter filter;
  filter.SetOutputFolder(folder + u"\\out");
  const std::pair<PicFilter::Kind, const char*> filters[] = {
      {PicFilter::Kind::kLomo, "Lomo"},
      {PicFilter::Kind::kClassicLomo, "ClassicLomo"},
      {PicFilter::Kind::kBright, "Bright"},
      {PicFilter::Kind::kGray, "Gray"},
      {PicFilter::Kind::kSun, "Sun"}};
  double worst = 0;
  for (const auto& [kind, name] : filters) {
    // An empty result from Apply counts as a failed run.
    const double seconds = BestSeconds([&] { return !filter.Apply(kind, input).empty(); });
    worst = std::max(worst, seconds / baseline);
    std::printf("%-12s %7.1f ms  %.2f x\n", name, seconds * 1000, seconds / baseline);
  }
  std::printf("worst ratio %.2f (at most 3 wanted)\n", worst);
  velmo::platform::DeleteFolder(folder);
  // Tells a slow filter, 2, from a failed step, 1.
  return worst <= 3 ? 0 : 2;
}
