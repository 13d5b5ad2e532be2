/*
 * Checks the picture filters at three levels: the integer arithmetic on single channel values,
 * FilterPixels on bitmaps in memory, and PicFilter reading and writing files. The in-memory tests
 * use uniform pictures and masks, so one expected colour holds wherever the filter applies. The
 * file tests share a fixture that puts masks in a resource folder first, since the filters that
 * use masks need them there.
 */
#include "webapp/wallpaper/pic_filter.h"

#include <gmock/gmock.h>

#include "platform/base/files.h"
#include "platform/base/text.h"
#include "tests/support/private_home.h"
#include "tests/webapp/wallpaper/picture_files.h"
#include "webapp/wallpaper/filter_arithmetic.h"

namespace velmo {
namespace {

using platform::Bitmap;
using test::Colour;
using test::ColourAt;
using test::GetHome;
using Kind = PicFilter::Kind;

// Pins the rounding and the limits. Between points 0 and 26 the steps are i * 26 / 16 cut to an
// integer, so entry 3 is 4 (4.875). After the last point there is nothing to slope towards, so
// entries 240 to 255 stay at 243.
TEST(FilterArithmetic, FollowsTheFormulas) {
  const filter::ToneTable lomo_blue = filter::ExpandCurve(
      {0, 26, 55, 81, 106, 127, 143, 156, 164, 171, 179, 189, 201, 215, 228, 243});
  EXPECT_THAT(std::vector<int>(lomo_blue.begin(), lomo_blue.begin() + 16),
              testing::ElementsAre(0, 1, 3, 4, 6, 8, 9, 11, 13, 14, 16, 17, 19, 21, 22, 24));
  for (int i = 240; i < 256; ++i) EXPECT_EQ(lomo_blue[i], 243);
  // A falling curve truncates toward zero, not downward.
  EXPECT_EQ(filter::ExpandCurve({100, 90})[1], 100);

  EXPECT_EQ(filter::Overlay(128, 255), 255);
  EXPECT_EQ(filter::Overlay(129, 0), 4);
  EXPECT_EQ(filter::OverlayPercent(200, 10, 50), 175);
  EXPECT_EQ(filter::ColourBurn(10, 0), 0);
  EXPECT_EQ(filter::ColourBurn(0, 255), 0);
  EXPECT_EQ(filter::ColourBurn(255, 1), 255);
  EXPECT_EQ(filter::ColourBurn(100, 30), 0);
  // Dividing by 256 and not 255 explains these two: 255 * 255 >> 8 is 254, and 255 - 254 is 1.
  EXPECT_EQ(filter::Multiply(255, 255), 254);
  EXPECT_EQ(filter::Screen(0, 0), 1);
  EXPECT_EQ(filter::Brighten(0), 63);
  EXPECT_EQ(filter::Brighten(255), 255);
}

// A single colour makes the result independent of how a mask is scaled or which pixel is read.
Bitmap Uniform(int width, int height, Colour colour) {
  Bitmap bitmap(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) test::SetColour(bitmap, x, y, colour);
  }
  return bitmap;
}

// Channels are listed blue, green, red, and differ so that a swapped channel shows up.
constexpr Colour kPixel{100, 150, 200};
constexpr Colour kMask0{128, 90, 30};
constexpr Colour kMask1{64, 200, 250};
constexpr Colour kMask2{200, 180, 255};
constexpr Colour kGrayMask0{230, 250, 240};

TEST(FilterPixels, GiveTheExpectedColours) {
  struct Case {
    Kind kind;
    std::vector<Colour> masks;
    Colour expected;
    Colour pixel = kPixel;
  };
  // The classic case can be followed by hand: 91 * 200 >> 8 = 71, 134 * 180 >> 8 = 94 and 226 *
  // 255 >> 8 = 225.
  const Case cases[] = {
      {Kind::kLomo, {kMask0, kMask1, kMask2}, {92, 146, 247}},
      // At inputs whose table entries are fixed: 91, 134 and 226.
      {Kind::kClassicLomo, {kMask2}, {71, 94, 225}, {96, 128, 192}},
      {Kind::kBright, {}, {138, 176, 213}},
      {Kind::kGray, {kGrayMask0, kMask1}, {206, 241, 254}},
      {Kind::kSun, {kMask0, kMask1}, {180, 241, 255}},
  };
  for (const Case& c : cases) {
    Bitmap picture = Uniform(3, 2, c.pixel);
    std::vector<Bitmap> masks;
    for (const Colour& mask : c.masks) masks.push_back(Uniform(3, 2, mask));
    FilterPixels(c.kind, picture, masks);
    SCOPED_TRACE(static_cast<int>(c.kind));
    EXPECT_EQ(ColourAt(picture, 2, 0), c.pixel) << "the top right pixel is left alone";
    for (const auto& [x, y] : {std::pair{0, 0}, {1, 0}, {0, 1}, {2, 1}}) {
      EXPECT_EQ(ColourAt(picture, x, y), c.expected) << x << "," << y;
    }
    EXPECT_EQ(picture.Pixel(0, 0)[3], 255);

    // Masks of another size are stretched to the picture's: a uniform one stays uniform.
    Bitmap large = Uniform(9, 7, c.pixel);
    std::vector<Bitmap> small_masks;
    for (const Colour& mask : c.masks) small_masks.push_back(Uniform(2, 3, mask));
    FilterPixels(c.kind, large, small_masks);
    EXPECT_EQ(ColourAt(large, 8, 0), c.pixel);
    EXPECT_EQ(ColourAt(large, 0, 0), c.expected);
    EXPECT_EQ(ColourAt(large, 4, 3), c.expected);
    EXPECT_EQ(ColourAt(large, 8, 6), c.expected);

    // In a 1x1 picture the only pixel is also the top right one, so it must come back unchanged.
    Bitmap single = Uniform(1, 1, kPixel);
    std::vector<Bitmap> single_masks;
    for (const Colour& mask : c.masks) single_masks.push_back(Uniform(1, 1, mask));
    FilterPixels(c.kind, single, single_masks);
    EXPECT_EQ(ColourAt(single, 0, 0), kPixel);
  }
}

TEST(FilterPixels, UseTheClassicTablesThroughTheirPoints) {
  // With a white mask the result is the table's entry less its 256th part.
  const std::pair<int, Colour> entries[] = {
      {0, {0, 0, 0}},         {16, {14, 0, 0}},       {45, {41, 0, 3}},
      {64, {60, 30, 33}},     {128, {123, 134, 132}}, {206, {204, 255, 246}},
      {212, {210, 255, 255}}, {255, {255, 255, 255}},
  };
  for (const auto& [input, table] : entries) {
    // Two pixels wide, because the top right pixel is skipped: (1, 0) is left alone and (0, 0)
    // carries the result. Input 45 has the entries 41, 0, 3 and must give 40, 0, 2.
    Bitmap picture = Uniform(2, 1, {input, input, input});
    const Bitmap mask[] = {Uniform(2, 1, {255, 255, 255})};
    FilterPixels(Kind::kClassicLomo, picture, mask);
    const auto times_white = [](int v) { return v * 255 >> 8; };
    EXPECT_EQ(ColourAt(picture, 0, 0),
              (Colour{times_white(table.blue), times_white(table.green), times_white(table.red)}))
        << input;
  }
}

class PicFilterTest : public testing::Test {
 protected:
  void SetUp() override {
    output_ = (GetHome() / "EditPicTmp").u16string();
    resources_ = (GetHome() / "skin").u16string();
    filter_.SetOutputFolder(output_);
    filter_.SetResourceFolder(resources_);
    // kBright is left out because it takes no masks.
    for (Kind kind : {Kind::kLomo, Kind::kClassicLomo, Kind::kGray, Kind::kSun}) {
      for (std::u16string_view mask : GetFilterMasks(kind)) {
        std::string name = "skin/" + platform::WideToUtf8(mask);
        // Mask names contain backslashes, while the picture helper is given names with forward
        // slashes.
        std::ranges::replace(name, '\\', '/');
        test::WritePicture(name, 16, 16, 0x808080, platform::PictureFormat::kJpeg);
      }
    }
  }

  std::u16string output_;
  std::u16string resources_;
  PicFilter filter_;
};

TEST_F(PicFilterTest, WritesAJpegCopyNamedForTheFilter) {
  EXPECT_TRUE(platform::FileExists(output_));
  const std::u16string input = test::WritePicture("in/black.png", 40, 30, 0x000000);
  // The output keeps the input's .png name although its content is JPEG, so the format is read
  // from the header and not from the extension.
  const std::u16string output = filter_.Bright(input);
  EXPECT_EQ(output, output_ + u"\\Brightblack.png");
  EXPECT_EQ(platform::ReadPictureHeader(output)->format, "jpeg");
  const Bitmap bright = Bitmap::Load(output);
  ASSERT_EQ(bright.size(), (platform::Size{40, 30}));
  // Black brightens to 63; the margin of 2 allows for JPEG loss.
  EXPECT_NEAR(ColourAt(bright, 20, 15).green, 63, 2);

  const std::pair<Kind, std::u16string_view> prefixes[] = {{Kind::kLomo, u"Lomo"},
                                                           {Kind::kClassicLomo, u"CLomo"},
                                                           {Kind::kGray, u"Gray"},
                                                           {Kind::kSun, u"Sun"}};
  for (const auto& [kind, prefix] : prefixes) {
    // The masks are smaller than the picture and are stretched to it.
    EXPECT_EQ(filter_.Apply(kind, input), output_ + u"\\" + std::u16string(prefix) + u"black.png");
  }
  EXPECT_EQ(PicFilter::KindOf(4), Kind::kSun);
  EXPECT_FALSE(PicFilter::KindOf(5));
  EXPECT_FALSE(PicFilter::KindOf(-1));
}

TEST_F(PicFilterTest, StaysInsideTheOutputFolder) {
  const std::u16string input = test::WritePicture("in/deep/x.jpg", 4, 4, 0x102030);
  std::u16string climbing = input;
  // The path now ends in "..\deep/x.jpg", mixing both separators. Cutting at the last backslash
  // alone would leave "deep/x.jpg" in the output name; only "x.jpg" may remain.
  climbing.insert(climbing.rfind(u'/') + 1, u"..\\deep/");
  EXPECT_EQ(filter_.Gray(climbing), output_ + u"\\Grayx.jpg");
  EXPECT_EQ(filter_.Gray(input + u"\\"), u"");
}

TEST_F(PicFilterTest, MakesNoCopyOfWhatIsNoPictureOrWithoutItsMasks) {
  const std::u16string text = test::WriteHomeFile("in/notes.jpg", "secret text").u16string();
  EXPECT_EQ(filter_.Lomo(text), u"");
  EXPECT_EQ(filter_.Bright(u"/nowhere/a.jpg"), u"");
  const std::u16string input = test::WritePicture("in/a.jpg", 4, 4, 0x102030);
  // The input is a valid picture here, so the missing mask is the only reason to fail. The
  // deletion is asserted because Sun would otherwise find its masks.
  ASSERT_TRUE(platform::DeleteFile(resources_ + u"\\FilterResource\\SunshineMask1.jpg"));
  EXPECT_EQ(filter_.Sun(input), u"");
  // Checked last, so it covers all three failed calls: none may leave even a partial file behind.
  EXPECT_TRUE(platform::ListFiles(output_).empty());
}

}  // namespace
}  // namespace velmo
