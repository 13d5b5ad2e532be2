/*
 * Feeds PictureDecoder through open, read and close callbacks and checks the size, pixels, frames
 * and drawing hints that it reports. The fixture registers the callbacks and gives each test a
 * temporary folder, which WritePng and WriteBytes fill. Each decoding test opens a stream,
 * constructs a decoder on it, calls ReadImageInfo before anything else is asked, and closes the
 * stream last. The final test covers the naming and writing of icon files instead.
 */
#include "platform/graphics/picture_decoder.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/base/files.h"
#include "platform/base/text.h"
#include "platform/graphics/icon_file.h"

namespace velmo::platform {
namespace {

namespace fs = std::filesystem;

DecoderStream* OpenFile(const char* path, int mode) {
  // Only the low three bits choose the direction: modes 0 and 8 read, mode 1 writes.
  FILE* file = std::fopen(path, (mode & 7) == 0 ? "rb" : "wb");
  if (!file) return nullptr;
  return new DecoderStream{
      .read = [](void* f, void* buffer, size_t count) {
        return std::fread(buffer, 1, count, static_cast<FILE*>(f));
      },
      .file = file};
}

// Releases both things that OpenFile made, the file and the stream object.
void CloseFile(DecoderStream* stream) {
  std::fclose(static_cast<FILE*>(stream->file));
  delete stream;
}

class PictureDecoderTest : public testing::Test {
 protected:
  void SetUp() override {
    SetDecoderStreamCallbacks(&OpenFile, &CloseFile);
    // The process id keeps test processes that run at the same time out of each other's folders.
    folder_ = fs::temp_directory_path() / ("decoder-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // A picture of one colour, with text chunks as "key", "value" pairs.
  std::string WritePng(const char* name, int width, int height, uint32_t rgba,
                       std::vector<std::string> texts = {}) {
    GdkPixbuf* pixels = gdk_pixbuf_new(GDK_COLORSPACE_RGB, true, 8, width, height);
    gdk_pixbuf_fill(pixels, rgba);
    std::vector<char*> keys, values;
    // Takes whole pairs only: with three texts the last key has no value and is left out.
    for (size_t i = 0; i + 1 < texts.size(); i += 2) {
      // These point into texts, which is this function's own copy and outlives the save call
      // below.
      keys.push_back(texts[i].data());
      values.push_back(texts[i + 1].data());
    }
    // The library finds the end of both arrays by a null pointer, so they need one even without
    // texts.
    keys.push_back(nullptr);
    values.push_back(nullptr);
    const std::string path = (folder_ / name).string();
    EXPECT_TRUE(gdk_pixbuf_savev(pixels, path.c_str(), "png", keys.data(), values.data(), nullptr));
    g_object_unref(pixels);
    return path;
  }

  std::string WriteBytes(const char* name, const std::vector<uint8_t>& bytes) {
    const std::string path = (folder_ / name).string();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  fs::path folder_;
};


TEST_F(PictureDecoderTest, ReadsAPictureThroughTheCallersStream) {
  const std::string path = WritePng("plain.png", 5, 3, 0x11223344);
  DecoderStream* stream = DecoderStreamOpen(path.c_str(), 0);
  ASSERT_NE(stream, nullptr);
  PictureDecoder decoder(stream);
  ASSERT_TRUE(decoder.ReadImageInfo());
  EXPECT_EQ(decoder.width(), 5);
  EXPECT_EQ(decoder.height(), 3);
  // The file carries no velmo text chunks, so there are no hints to report.
  EXPECT_EQ(decoder.info(), nullptr);
  EXPECT_EQ(decoder.frame_count(), 1u);

  std::vector<uint8_t> pixels(5 * 3 * 4);
  // Rows are 5 * 4 = 20 bytes apart. The colours come back as stored, not multiplied by alpha:
  // blue stays 0x33, or 51, where premultiplying by 0x44 would give about 14.
  ASSERT_TRUE(decoder.ReadImageFrame(0, pixels.data(), 5 * 4));
  // Blue, green, red, alpha.
  EXPECT_EQ(pixels[0], 0x33);
  EXPECT_EQ(pixels[1], 0x22);
  EXPECT_EQ(pixels[2], 0x11);
  EXPECT_EQ(pixels[3], 0x44);
  // There is one frame, so index 1 is already past the end.
  EXPECT_FALSE(decoder.ReadImageFrame(1, pixels.data(), 5 * 4));
  DecoderStreamClose(stream);
}

TEST_F(PictureDecoderTest, APictureSaysHowItWantsToBeDrawn) {
  const std::string path =
      WritePng("info.png", 30, 10, 0xFF00FFFF,
               {"tEXt::velmo-mode", "nine-grid", "tEXt::velmo-margins", "3,4,5,6",
                "tEXt::velmo-key", "#ff00ff", "tEXt::velmo-slices",
                "0,0,6,10;6,0,12,10;12,0,18,10;18,0,24,10;24,0,30,10"});
  DecoderStream* stream = DecoderStreamOpen(path.c_str(), 0);
  PictureDecoder decoder(stream);
  ASSERT_TRUE(decoder.ReadImageInfo());
  const PictureInfo* info = decoder.info();
  ASSERT_NE(info, nullptr);
  // The four margins keep the order in which the text chunk lists them.
  EXPECT_EQ(info->mode, (TextureMode{ModeKind::kNineGrid, {3, 4, 5, 6}}));
  EXPECT_EQ(info->kind, PictureInfo::kTransparentColor);
  EXPECT_EQ(info->key_red, 0xFF);
  EXPECT_EQ(info->key_green, 0x00);
  EXPECT_EQ(info->key_blue, 0xFF);
  // Semicolons separate the slices: five of width 6 fill the 30 pixels, the last from 24 to 30.
  ASSERT_EQ(info->slices.size(), 5u);
  EXPECT_EQ(info->slices[4], (Rect{24, 0, 30, 10}));
  DecoderStreamClose(stream);
}

TEST_F(PictureDecoderTest, RefusesWhatIsNoPictureOrTooBigForATexture) {
  const std::string cases[] = {
      WriteBytes("text.png", {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'}),
      WriteBytes("empty.png", {}),
      WritePng("wide.png", kMaxSurfaceSide + 1, 1, 0xFFFFFFFF),
  };
  for (const std::string& path : cases) {
    DecoderStream* stream = DecoderStreamOpen(path.c_str(), 0);
    // Opening succeeds even for the empty file, since it looks at no content; the refusal has to
    // come from ReadImageInfo.
    ASSERT_NE(stream, nullptr) << path;
    PictureDecoder decoder(stream);
    EXPECT_FALSE(decoder.ReadImageInfo()) << path;
    // A refused picture leaves no size behind, not even the too wide one whose header is valid.
    EXPECT_EQ(decoder.width(), 0);
    DecoderStreamClose(stream);
  }
  // A missing file fails one step earlier, and there is no stream to close.
  EXPECT_EQ(DecoderStreamOpen((folder_ / "missing.png").c_str(), 0), nullptr);
}

TEST_F(PictureDecoderTest, AnAnimationGivesEachOfItsFrames) {
  // Two frames of one pixel, black and then white, 100 ms each, looping.
  const std::vector<uint8_t> gif = {
      'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0,
      0, 0, 0, 255, 255, 255,
      0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0,
      0x21, 0xF9, 4, 0, 10, 0, 0, 0,
      0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 0x01, 0,
      0x21, 0xF9, 4, 0, 10, 0, 0, 0,
      0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x4C, 0x01, 0,
      0x3B};
  const std::string path = WriteBytes("two.gif", gif);
  DecoderStream* stream = DecoderStreamOpen(path.c_str(), 0);
  PictureDecoder decoder(stream);
  ASSERT_TRUE(decoder.ReadImageInfo());
  ASSERT_EQ(decoder.frame_count(), 2u);
  // GIF counts delays in hundredths of a second, so the 10 in the file is 100 ms.
  EXPECT_EQ(decoder.frame_delay_ms(0), 100);
  uint8_t first[4] = {}, second[4] = {};
  // One pixel of four bytes, so the buffer and the row length are both 4.
  ASSERT_TRUE(decoder.ReadImageFrame(0, first, 4));
  ASSERT_TRUE(decoder.ReadImageFrame(1, second, 4));
  EXPECT_EQ(first[0], 0);
  EXPECT_EQ(second[0], 255);
  DecoderStreamClose(stream);
}

TEST_F(PictureDecoderTest, IconFilesAreMadeBesideThePicture) {
  // Only the last extension is replaced, so a.b.png keeps its first dot.
  EXPECT_EQ(GetIconPathFor(u"C:\\skin\\a.b.png"), u"C:\\skin\\a.b.ico");
  // The dot belongs to the folder, so the name counts as having no extension and .ico is added.
  EXPECT_EQ(GetIconPathFor(u"skin.d\\noext"), u"skin.d\\noext.ico");

  const std::u16string picture = FromNativePath(WritePng("logo.png", 300, 150, 0xFF0000FF));
  const std::u16string icon = GetIconPathFor(picture);
  // Nothing has been written yet; this makes the same check after WriteIconFile meaningful.
  EXPECT_FALSE(IsIconFile(icon));
  ASSERT_TRUE(WriteIconFile(picture, icon));
  ASSERT_TRUE(IsIconFile(icon));
  // Shrunk to fit 256, and readable as an icon.
  GdkPixbuf* read = gdk_pixbuf_new_from_file(ToNativePath(icon).c_str(), nullptr);
  ASSERT_NE(read, nullptr);
  // The longer side sets the scale and the shape is kept: 300 becomes 256, and 150 * 256 / 300 is
  // 128.
  EXPECT_EQ(gdk_pixbuf_get_width(read), 256);
  EXPECT_EQ(gdk_pixbuf_get_height(read), 128);
  g_object_unref(read);
  // The source doesn't exist, and the other target name leaves the icon made above out of it.
  EXPECT_FALSE(WriteIconFile(FromNativePath((folder_ / "missing.png").string()), icon + u"x"));
}

}  // namespace
}  // namespace velmo::platform
