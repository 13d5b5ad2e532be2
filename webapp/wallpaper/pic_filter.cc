/*
 * Gives a picture one of five looks and saves the result as a JPEG copy in the output folder.
 * Apply loads the picture and the look's masks, FilterPixels checks them and picks the filter, and
 * the filter hands ForEachPixel a function that rewrites the three colour channels of one pixel in
 * place. MaskRows stretches the masks to the picture's size along the way. Tables built at compile
 * time or on first use replace much of the arithmetic. Apply returns the new path, or an empty
 * string when a load or the save fails.
 */
#include "webapp/wallpaper/pic_filter.h"

#include <cstring>
#include <memory>
#include <vector>

#include "platform/base/files.h"
#include "webapp/common/folders.h"
#include "webapp/wallpaper/filter_arithmetic.h"

namespace velmo {
namespace {

using platform::Bitmap;
using namespace filter;

constexpr int kJpegQuality = 90;

struct ChannelTables {
  ToneTable blue, green, red;
  const ToneTable& operator[](int channel) const {
    return channel == 0 ? blue : channel == 1 ? green : red;
  }
};

// The curves are in the order blue, green, red. Input 24 lies halfway between the second and third
// blue points, 26 and 55, and becomes 26 + 8 * 29 / 16 = 40.
constexpr ChannelTables kLomoCurves{
    ExpandCurve({0, 26, 55, 81, 106, 127, 143, 156, 164, 171, 179, 189, 201, 215, 228, 243}),
    ExpandCurve({0, 11, 25, 44, 72, 106, 139, 166, 183, 196, 205, 213, 221, 228, 237, 247}),
    ExpandCurve({0, 5, 11, 19, 33, 53, 82, 118, 159, 194, 219, 234, 243, 248, 251, 254})};

constexpr ChannelTables kGrayCurves{
    ExpandCurve({59, 70, 83, 93, 105, 116, 127, 139, 151, 163, 175, 187, 198, 210, 220, 228}),
    ExpandCurve({38, 49, 61, 73, 87, 105, 122, 142, 160, 178, 193, 207, 218, 227, 234, 240}),
    ExpandCurve({38, 56, 73, 92, 112, 131, 151, 171, 189, 204, 217, 226, 233, 237, 241, 244})};

constexpr ChannelTables kSunCurves{
    ExpandCurve({0, 8, 18, 27, 37, 48, 60, 72, 86, 101, 119, 139, 162, 186, 210, 233}),
    ExpandCurve({0, 6, 14, 23, 35, 52, 74, 101, 129, 157, 180, 201, 215, 227, 238, 247}),
    ExpandCurve({0, 9, 19, 30, 44, 63, 84, 109, 134, 157, 179, 198, 212, 225, 236, 246})};
constexpr int kSunColour[3] = {32, 73, 170};

// The classic look's tables run straight between these points, so they rise and never fall.
struct TablePoint {
  int input, blue, green, red;
};
// The inputs must rise strictly, since MakeClassicTable divides by the distance between
// neighbours, and must run from 0 to 255 so that no table entry is left at zero by omission.
constexpr TablePoint kClassicPoints[] = {
    {0, 0, 0, 0},         {16, 14, 0, 0},       {45, 41, 0, 3},       {48, 44, 3, 7},
    {64, 60, 30, 33},     {96, 91, 84, 84},     {128, 123, 134, 132}, {160, 156, 184, 179},
    {192, 189, 234, 226}, {206, 204, 255, 246}, {212, 210, 255, 255}, {255, 255, 255, 255}};

constexpr ToneTable MakeClassicTable(int TablePoint::*channel) {
  ToneTable table{};
  for (size_t k = 0; k + 1 < std::size(kClassicPoints); ++k) {
    const TablePoint& from = kClassicPoints[k];
    const TablePoint& to = kClassicPoints[k + 1];
    for (int i = from.input; i <= to.input; ++i) {
      const int span = to.input - from.input;
      const int rise = to.*channel - from.*channel;
      // Adding half the span rounds to the nearest value, which works because no rise is negative.
      // Blue input 30 lies between 16 and 45: 14 + (27 * 14 + 14) / 29 = 27. A shared end point is
      // written twice with the same value.
      table[i] = static_cast<uint8_t>(from.*channel + (rise * (i - from.input) + span / 2) / span);
    }
  }
  return table;
}

constexpr ChannelTables kClassicTables{MakeClassicTable(&TablePoint::blue),
                                       MakeClassicTable(&TablePoint::green),
                                       MakeClassicTable(&TablePoint::red)};

constexpr std::u16string_view kLomoMasks[] = {u"FilterResource\\LomoMask0.jpg",
                                              u"FilterResource\\LomoMask1.jpg",
                                              u"FilterResource\\LomoMask2.jpg"};
constexpr std::u16string_view kClassicLomoMasks[] = {u"FilterResource\\ClassicLomoMask.jpg"};
constexpr std::u16string_view kGrayMasks[] = {u"FilterResource\\GrayMask0.jpg",
                                              u"FilterResource\\GrayMask1.jpg"};
constexpr std::u16string_view kSunMasks[] = {u"FilterResource\\SunshineMask0.jpg",
                                             u"FilterResource\\SunshineMask1.jpg"};

struct FilterName {
  PicFilter::Kind kind;
  std::u16string_view prefix;
  std::span<const std::u16string_view> masks;
};
// NameOf uses the kind's number as an index and KindOf takes the table's length as its limit, so
// the entries must stay in the order of the enum. The number of masks listed must also match the
// count that the look's filter passes to ForEachPixel.
constexpr FilterName kFilters[] = {
    {PicFilter::Kind::kLomo, u"Lomo", kLomoMasks},
    {PicFilter::Kind::kClassicLomo, u"CLomo", kClassicLomoMasks},
    {PicFilter::Kind::kBright, u"Bright", {}},
    {PicFilter::Kind::kGray, u"Gray", kGrayMasks},
    {PicFilter::Kind::kSun, u"Sun", kSunMasks},
};

const FilterName& NameOf(PicFilter::Kind kind) { return kFilters[static_cast<int>(kind)]; }

// A mask stretched smoothly to the picture's size, made one row at a time as the filter needs it,
// so that no stretched copy of the whole mask is ever held. Each row of the mask is widened once,
// and two widened rows are blended for each row of the picture.
class MaskRows {
 public:
  MaskRows(const Bitmap& mask, platform::Size target) : mask_(mask), target_(target) {
    // With equal sizes nothing is allocated, and the empty row_ tells Row to hand out the mask's
    // own rows.
    if (mask.size() == target) return;
    const size_t row_bytes = static_cast<size_t>(target.width) * Bitmap::kBytesPerPixel;
    for (Widened& widened : widened_) widened.bytes.resize(row_bytes);
    row_.resize(row_bytes);
    columns_.reserve(target.width);
    for (int x = 0; x < target.width; ++x)
      columns_.push_back(Locate(x, target.width, mask.width()));
  }

  // Valid until the next call.
  const uint8_t* Row(int y) {
    if (row_.empty()) return mask_.Row(y);
    // Consecutive picture rows often fall between the same two mask rows, in which case both Widen
    // calls are answered from the kept copies.
    const Sample sample = Locate(y, target_.height, mask_.height());
    const uint8_t* top = Widen(sample.near);
    const uint8_t* bottom = Widen(sample.far);
    if (sample.weight == 0) return top;
    MixRows(top, bottom, sample.weight, row_);
    return row_.data();
  }

 private:
  // Two neighbours and the far one's weight in 256ths.
  struct Sample {
    int near, far, weight;
  };
  struct Widened {
    int source_row = -1;
    std::vector<uint8_t> bytes;
  };

  // Pixel centres line up, and the edges are repeated beyond the mask.
  static Sample Locate(int target, int target_size, int source_size) {
    // The position is in 256ths of a source pixel, and the 128 taken off is the half pixel between
    // an edge and a centre. Stretching 100 pixels to 200, target 3 gives 7 * 100 * 256 / 400 - 128
    // = 320, so near is 1 and the weight is 64. The 64-bit product leaves room for large pictures.
    const int64_t position =
        (int64_t{2 * target + 1} * source_size * 256) / (int64_t{2} * target_size) - 128;
    if (position <= 0) return {0, 0, 0};
    const int near = static_cast<int>(position >> 8);
    // Stopping at the last pixel keeps near + 1 from pointing past the end of the source.
    if (near >= source_size - 1) return {source_size - 1, source_size - 1, 0};
    return {near, near + 1, static_cast<int>(position & 255)};
  }

  // All four bytes of a pixel at once, two in each half of a word: no lane can overflow into the
  // next, since the two weights add up to 256.
  static void MixPixel(const uint8_t* a, const uint8_t* b, int weight, uint8_t* out) {
    // Copying through memcpy puts no demand on the alignment of the bytes.
    uint32_t x, y;
    std::memcpy(&x, a, 4);
    std::memcpy(&y, b, 4);
    const uint32_t w = static_cast<uint32_t>(weight);
    const uint32_t v = 256 - w;
    // The constant adds one half to both lanes for rounding: 10 and 20 with weight 64 give (10 *
    // 192 + 20 * 64 + 128) >> 8 = 13. The largest lane value is 255 * 256 + 128 = 65408, which
    // still fits in 16 bits.
    const uint32_t even = ((x & 0x00FF00FF) * v + (y & 0x00FF00FF) * w + 0x00800080) >> 8;
    // Not shifted back, because the results already sit in the upper byte of each lane, just where
    // the odd bytes belong.
    const uint32_t odd = ((x >> 8 & 0x00FF00FF) * v + (y >> 8 & 0x00FF00FF) * w + 0x00800080);
    const uint32_t mixed = (even & 0x00FF00FF) | (odd & 0xFF00FF00);
    std::memcpy(out, &mixed, 4);
  }

  // The rows of the picture go down, so two widened rows of the mask are all that is kept.
  // Sixteen bytes at a time, which the compiler turns into vector instructions.
  static void MixRows(const uint8_t* a, const uint8_t* b, int weight, std::vector<uint8_t>& out) {
    using Bytes = uint8_t __attribute__((vector_size(16)));
    using Words = uint16_t __attribute__((vector_size(32)));
    // Adding a scalar to a zero vector copies it into all sixteen lanes. The weights and the
    // rounding match MixPixel, so the vector part and the remainder of a row come out alike.
    const Words w = Words{} + static_cast<uint16_t>(weight);
    const Words v = Words{} + static_cast<uint16_t>(256 - weight);
    const Words half = Words{} + static_cast<uint16_t>(128);
    size_t i = 0;
    for (; i + sizeof(Bytes) <= out.size(); i += sizeof(Bytes)) {
      Bytes x, y;
      std::memcpy(&x, a + i, sizeof x);
      std::memcpy(&y, b + i, sizeof y);
      const Words mixed =
          (__builtin_convertvector(x, Words) * v + __builtin_convertvector(y, Words) * w + half) >>
          8;
      const Bytes narrowed = __builtin_convertvector(mixed, Bytes);
      std::memcpy(out.data() + i, &narrowed, sizeof narrowed);
    }
    // Handles what is left after the last full sixteen bytes: a row of 5 pixels has 20 bytes, one
    // vector step and one single pixel.
    for (; i < out.size(); i += Bitmap::kBytesPerPixel) MixPixel(a + i, b + i, weight, &out[i]);
  }

  // Returns the kept copy if this mask row was widened recently. The initial source_row of -1
  // matches no real row, so an unused slot is never taken for a hit.
  const uint8_t* Widen(int source_row) {
    for (const Widened& widened : widened_) {
      if (widened.source_row == source_row) return widened.bytes.data();
    }
    // The slots are reused in turn. Going down the picture, when the near row is already kept and
    // the far one is not, the near row was the last one widened, so the other slot is overwritten
    // and the pointer that Row holds stays good.
    Widened& widened = widened_[next_++ % 2];
    const uint8_t* source = mask_.Row(source_row);
    uint8_t* out = widened.bytes.data();
    for (const Sample& column : columns_) {
      MixPixel(source + column.near * Bitmap::kBytesPerPixel,
               source + column.far * Bitmap::kBytesPerPixel, column.weight, out);
      out += Bitmap::kBytesPerPixel;
    }
    widened.source_row = source_row;
    return widened.bytes.data();
  }

  // Held by reference, so the mask must outlive this object.
  const Bitmap& mask_;
  platform::Size target_;
  std::vector<Sample> columns_;
  Widened widened_[2];
  unsigned next_ = 0;
  std::vector<uint8_t> row_;
};

// Operations of two values that divide, or branch, looked up instead: table[b][a]. A mask changes
// slowly from pixel to pixel, so the row of its value stays in the cache.
using PairTable = std::array<std::array<uint8_t, 256>, 256>;

template <typename Operation>
std::unique_ptr<PairTable> MakePairTable(Operation operation) {
  auto table = std::make_unique<PairTable>();
  for (int a = 0; a < 256; ++a) {
    // The mask value picks the row and the picture value the column, so lookups must be written
    // table[b][a]; swapping them gives wrong colours without any error.
    for (int b = 0; b < 256; ++b) (*table)[b][a] = static_cast<uint8_t>(operation(a, b));
  }
  return table;
}

const PairTable& HalfOverlay() {
  // An even mix of the value and its overlay: a = 100 and b = 200 overlay to 156, and the result
  // is (50 * 100 + 156 * 50) / 100 = 128. The table is built on the first call and shared
  // afterwards.
  static const auto table = MakePairTable([](int a, int b) { return OverlayPercent(a, b, 50); });
  return *table;
}

const PairTable& Burn() {
  // For a = 200 and b = 100 the entry is 255 - 55 * 255 / 100 = 115. A mask value of 0 gives 0,
  // which also avoids the division.
  static const auto table = MakePairTable(ColourBurn);
  return *table;
}

// The first two steps of the sunshine look fold into one table for each channel.
const ChannelTables& SunTables() {
  static const ChannelTables tables = [] {
    ChannelTables folded;
    ToneTable* channels[] = {&folded.blue, &folded.green, &folded.red};
    for (int c = 0; c < 3; ++c) {
      // The tint comes before the curve. Blue 100 overlaid with 32 gives 25, mixed at 20 percent
      // it becomes (80 * 100 + 25 * 20) / 100 = 85, and the blue curve turns 85 into 48 + 5 * 12 /
      // 16 = 51.
      for (int v = 0; v < 256; ++v) {
        (*channels[c])[v] = kSunCurves[c][OverlayPercent(v, kSunColour[c], 20)];
      }
    }
    return folded;
  }();
  return tables;
}

// Runs `filter(pixel, mask_pixels)` on every pixel but the top right one, row by row: each pixel
// is computed from itself and the masks alone, so the order does not change the result.
template <size_t kMasks, typename Filter>
void ForEachPixel(Bitmap& picture, std::span<const Bitmap> masks, Filter filter) {
  std::vector<MaskRows> mask_rows;
  for (size_t k = 0; k < kMasks; ++k) mask_rows.emplace_back(masks[k], picture.size());
  const int width = picture.width();
  for (int y = 0; y < picture.height(); ++y) {
    uint8_t* row = picture.Row(y);
    // An array cannot have zero elements, so a look without masks still gets one unused null
    // pointer.
    const uint8_t* rows[kMasks == 0 ? 1 : kMasks] = {};
    for (size_t k = 0; k < kMasks; ++k) rows[k] = mask_rows[k].Row(y);
    const int end = y == 0 ? width - 1 : width;
    for (int x = 0; x < end; ++x) {
      // The mask rows are as wide as the picture after stretching, so one byte offset serves them
      // all.
      const int at = x * Bitmap::kBytesPerPixel;
      const uint8_t* pixels[kMasks == 0 ? 1 : kMasks] = {};
      for (size_t k = 0; k < kMasks; ++k) pixels[k] = rows[k] + at;
      // The filters write channels 0 to 2 only, so the pixel's fourth byte keeps its value.
      filter(row + at, pixels);
    }
  }
}

void FilterLomo(Bitmap& picture, std::span<const Bitmap> masks) {
  const PairTable& overlay = HalfOverlay();
  ForEachPixel<3>(picture, masks, [&](uint8_t* pixel, const uint8_t* const* mask) {
    for (int c = 0; c < 3; ++c) {
      int v = kLomoCurves[c][pixel[c]];
      v = overlay[mask[0][c]][v];
      v = overlay[mask[1][c]][v];
      // The shift by 8 divides by 256, not 255, so even a white mask lowers a nonzero value by
      // one: 200 * 255 >> 8 is 199.
      pixel[c] = static_cast<uint8_t>(Multiply(v, mask[2][c]));
    }
  });
}

void FilterClassicLomo(Bitmap& picture, std::span<const Bitmap> masks) {
  ForEachPixel<1>(picture, masks, [](uint8_t* pixel, const uint8_t* const* mask) {
    for (int c = 0; c < 3; ++c) {
      pixel[c] = static_cast<uint8_t>(Multiply(kClassicTables[c][pixel[c]], mask[0][c]));
    }
  });
}

void FilterBright(Bitmap& picture) {
  static constexpr ToneTable kBright = [] {
    ToneTable table{};
    // Lifts dark values most: 0 becomes 63, while 255 stays 255, so the result always fits in a
    // byte.
    for (int v = 0; v < 256; ++v) table[v] = static_cast<uint8_t>(Brighten(v));
    return table;
  }();
  ForEachPixel<0>(picture, {}, [](uint8_t* pixel, const uint8_t* const*) {
    for (int c = 0; c < 3; ++c) pixel[c] = kBright[pixel[c]];
  });
}

void FilterGray(Bitmap& picture, std::span<const Bitmap> masks) {
  const PairTable& burn = Burn();
  ForEachPixel<2>(picture, masks, [&](uint8_t* pixel, const uint8_t* const* mask) {
    // Burning and the curves work on the separate channels before they are mixed to one gray
    // level, so the three curves set how strongly each colour shows in the gray. The second mask
    // is applied to the finished gray, channel by channel.
    const int blue = kGrayCurves.blue[burn[mask[0][0]][pixel[0]]];
    const int green = kGrayCurves.green[burn[mask[0][1]][pixel[1]]];
    const int red = kGrayCurves.red[burn[mask[0][2]][pixel[2]]];
    const int gray = GrayLevel(blue, green, red);
    for (int c = 0; c < 3; ++c) pixel[c] = static_cast<uint8_t>(Screen(gray, mask[1][c]));
  });
}

void FilterSun(Bitmap& picture, std::span<const Bitmap> masks) {
  const ChannelTables& first = SunTables();
  ForEachPixel<2>(picture, masks, [&](uint8_t* pixel, const uint8_t* const* mask) {
    for (int c = 0; c < 3; ++c) {
      // Screening can only lighten: 100 with a mask value of 0 gives 255 - (155 * 255 >> 8) = 101,
      // and a mask value of 255 gives 255.
      const int v = Screen(first[c][pixel[c]], mask[0][c]);
      pixel[c] = static_cast<uint8_t>(Screen(v, mask[1][c]));
    }
  });
}

}  // namespace

// Accepts 0 to 4, the indexes of kFilters, and gives no value for other numbers.
std::optional<PicFilter::Kind> PicFilter::KindOf(int beautify_type) {
  if (beautify_type < 0 || beautify_type >= static_cast<int>(std::size(kFilters))) {
    return std::nullopt;
  }
  return static_cast<Kind>(beautify_type);
}

std::span<const std::u16string_view> GetFilterMasks(PicFilter::Kind kind) {
  return NameOf(kind).masks;
}

void FilterPixels(PicFilter::Kind kind, Bitmap& picture, std::span<const Bitmap> masks) {
  // The filters read a fixed number of masks without checking, so a different count would run past
  // the span. An empty picture or mask, or a wrong count, leaves the picture unchanged.
  if (!picture || masks.size() != GetFilterMasks(kind).size()) return;
  for (const Bitmap& mask : masks) {
    if (!mask) return;
  }
  switch (kind) {
    case PicFilter::Kind::kLomo:
      return FilterLomo(picture, masks);
    case PicFilter::Kind::kClassicLomo:
      return FilterClassicLomo(picture, masks);
    case PicFilter::Kind::kBright:
      return FilterBright(picture);
    case PicFilter::Kind::kGray:
      return FilterGray(picture, masks);
    case PicFilter::Kind::kSun:
      return FilterSun(picture, masks);
  }
}

void PicFilter::SetOutputFolder(std::u16string_view folder) {
  output_folder_ = folder;
  // Apply puts its own separator before the file name, so trailing ones are dropped. A folder made
  // up of separators alone ends up empty, and Apply then refuses to run.
  while (output_folder_.ends_with(u'\\') || output_folder_.ends_with(u'/')) {
    output_folder_.pop_back();
  }
  if (!output_folder_.empty() && !platform::FileExists(output_folder_)) {
    platform::CreateFolder(output_folder_);
  }
}

std::u16string PicFilter::Apply(Kind kind, std::u16string_view input) const {
  // The name alone, so that the copy cannot land outside the output folder.
  const std::u16string_view name = platform::GetFileName(input);
  if (output_folder_.empty() || name.empty()) return {};
  Bitmap picture = Bitmap::Load(input);
  if (!picture) return {};

  // A folder set on the object takes precedence over the program's own resource folder.
  std::u16string resources = resource_folder_.empty() ? GetResFolder() : resource_folder_;
  if (!resources.ends_with(u'\\') && !resources.ends_with(u'/')) resources += u'\\';
  std::vector<Bitmap> masks;
  for (std::u16string_view mask_name : GetFilterMasks(kind)) {
    masks.push_back(Bitmap::Load(resources + std::u16string(mask_name)));
    // One mask that cannot be loaded ends the work before a pixel is changed or a file written.
    if (!masks.back()) return {};
  }
  FilterPixels(kind, picture, masks);

  // With the Lomo look, photo.jpg becomes Lomophoto.jpg in the output folder. Inputs of the same
  // name from different folders share one output path.
  const std::u16string output =
      output_folder_ + u'\\' + std::u16string(NameOf(kind).prefix) + std::u16string(name);
  return picture.Save(output, platform::PictureFormat::kJpeg, kJpegQuality) ? output
                                                                            : std::u16string();
}

}  // namespace velmo
