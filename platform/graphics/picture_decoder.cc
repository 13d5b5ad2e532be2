/*
 * Decodes a picture read through a caller's stream into frames, and hands them out as blue, green,
 * red and alpha bytes. ReadImageInfo does the work: it feeds the stream to a PictureLoader, takes
 * the frames, reads the drawing hints from the first one's text chunks and then keeps the result.
 * The accessors answer from that result, with zero, null or false until a read has succeeded. The
 * two stream callbacks are shared by the whole process and play no part in the decoding itself.
 */
#include "platform/graphics/picture_decoder.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/glib_ptr.h"
#include "platform/graphics/picture_loader.h"

namespace velmo::platform {
namespace {

constexpr size_t kReadChunk = 64 * 1024;

DecoderStreamOpener g_open = nullptr;
DecoderStreamCloser g_close = nullptr;

struct Frame {
  GObjectPtr<GdkPixbuf> pixels;
  int delay_ms = 0;
};

std::optional<std::vector<int>> ParseNumbers(std::string_view text, size_t count) {
  std::vector<int> numbers;
  std::string item;
  // The extra step at i == size closes the last item as a comma would. An empty item fails, so ""
  // and "1,,2" are refused, and the range test also catches numbers that strtol has cut to its
  // limits.
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != ',') {
      item += text[i];
      continue;
    }
    char* end = nullptr;
    const long value = std::strtol(item.c_str(), &end, 10);
    if (item.empty() || *end != '\0' || value < -kMaxSurfaceSide || value > kMaxSurfaceSide) {
      return std::nullopt;
    }
    numbers.push_back(static_cast<int>(value));
    item.clear();
  }
  if (numbers.size() != count) return std::nullopt;
  return numbers;
}

std::optional<Rect> ParseRect(std::string_view text) {
  const auto numbers = ParseNumbers(text, 4);
  if (!numbers) return std::nullopt;
  return Rect{(*numbers)[0], (*numbers)[1], (*numbers)[2], (*numbers)[3]};
}

// Whatever of the text chunks makes sense; the rest is ignored. False when there are none.
bool ReadInfo(GdkPixbuf* pixels, PictureInfo& info) {
  const char* mode = gdk_pixbuf_get_option(pixels, "tEXt::velmo-mode");
  const char* margins = gdk_pixbuf_get_option(pixels, "tEXt::velmo-margins");
  const char* key = gdk_pixbuf_get_option(pixels, "tEXt::velmo-key");
  const char* slices = gdk_pixbuf_get_option(pixels, "tEXt::velmo-slices");
  if (!mode && !margins && !key && !slices) return false;

  const std::string_view mode_name = mode ? mode : "";
  if (mode_name == "nine-grid") info.mode.kind = ModeKind::kNineGrid;
  if (mode_name == "centered") info.mode.kind = ModeKind::kCentered;
  if (const auto rect = ParseRect(margins ? margins : "")) {
    info.mode.margins = {rect->left, rect->top, rect->right, rect->bottom};
  }
  unsigned red = 0, green = 0, blue = 0;
  if (key && std::sscanf(key, "#%2x%2x%2x", &red, &green, &blue) == 3) {
    info.kind = PictureInfo::kTransparentColor;
    info.key_red = red;
    info.key_green = green;
    info.key_blue = blue;
  }
  std::string_view rest = slices ? slices : "";
  // "0,0,8,8;8,0,16,8" gives two slices: the first ends at 7 and 8 characters go, then end is the
  // size, 8, and min keeps the removal within what is left. A malformed slice is dropped, so later
  // ones move up.
  while (!rest.empty()) {
    const size_t end = std::min(rest.find(';'), rest.size());
    if (const auto rect = ParseRect(rest.substr(0, end))) info.slices.push_back(*rect);
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }
  return true;
}

bool SamePixels(GdkPixbuf* a, GdkPixbuf* b) {
  const size_t length = gdk_pixbuf_get_byte_length(a);
  return length == gdk_pixbuf_get_byte_length(b) &&
         std::memcmp(gdk_pixbuf_read_pixels(a), gdk_pixbuf_read_pixels(b), length) == 0;
}

// An animation has no frame count, so its frames are taken by stepping through time until it
// comes round to the first one again.
std::vector<Frame> TakeFrames(GdkPixbufAnimation* animation) {
  std::vector<Frame> frames;
  if (gdk_pixbuf_animation_is_static_image(animation)) {
    // Holding the picture itself keeps its text options, which gdk_pixbuf_copy would leave behind,
    // for ReadInfo.
    frames.push_back({Retain(gdk_pixbuf_animation_get_static_image(animation)), 0});
    return frames;
  }
  // The loader's iterator still counts time in the old way.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  GTimeVal time{};
  GObjectPtr<GdkPixbufAnimationIter> iter(gdk_pixbuf_animation_get_iter(animation, &time));
  const int64_t pixels_each = int64_t{gdk_pixbuf_animation_get_width(animation)} *
                              gdk_pixbuf_animation_get_height(animation);
  // The pixel budget covers all frames together: if one frame fills a quarter of it, four are
  // taken at most. A first frame beyond it leaves the list empty, which ReadImageInfo treats as
  // failure.
  while (frames.size() < kMaxPictureFrames &&
         static_cast<int64_t>(frames.size() + 1) * pixels_each <= kMaxSurfacePixels) {
    GdkPixbuf* current = gdk_pixbuf_animation_iter_get_pixbuf(iter.get());
    const int delay = gdk_pixbuf_animation_iter_get_delay_time(iter.get());
    if (!current || (!frames.empty() && SamePixels(current, frames.front().pixels.get()))) break;
    // Copied because the iterator owns the picture and may draw the next frame into the same
    // memory.
    frames.push_back({GObjectPtr<GdkPixbuf>(gdk_pixbuf_copy(current)), std::max(delay, 0)});
    // A delay of -1 means that the frame stays for good, so there is no later one to take; it is
    // kept with a delay of 0.
    if (delay <= 0) break;
    // Time is counted up from zero rather than taken from a clock, so nothing waits; milliseconds
    // become microseconds here.
    g_time_val_add(&time, int64_t{delay} * 1000);
    gdk_pixbuf_animation_iter_advance(iter.get(), &time);
  }
  G_GNUC_END_IGNORE_DEPRECATIONS
  return frames;
}

}  // namespace

void SetDecoderStreamCallbacks(DecoderStreamOpener open, DecoderStreamCloser close) {
  g_open = open;
  g_close = close;
}

bool HasDecoderStreamCallbacks() { return g_open && g_close; }

DecoderStream* DecoderStreamOpen(const char* utf8_path, int mode) {
  return g_open && utf8_path ? g_open(utf8_path, mode) : nullptr;
}

void DecoderStreamClose(DecoderStream* stream) {
  if (g_close && stream) g_close(stream);
}

struct PictureDecoder::Picture {
  int width = 0;
  int height = 0;
  bool has_info = false;
  PictureInfo info;
  std::vector<Frame> frames;
};

PictureDecoder::PictureDecoder(DecoderStream* stream) : stream_(stream) {}
PictureDecoder::~PictureDecoder() = default;

bool PictureDecoder::ReadImageInfo() {
  // A failed read leaves no picture, not even the one from an earlier call.
  picture_.reset();
  if (!stream_ || !stream_->read) return false;

  PictureLoader loader;
  std::vector<char> chunk(kReadChunk);
  for (;;) {
    const size_t count = stream_->read(stream_->file, chunk.data(), chunk.size());
    if (count == 0 || !loader.Write({chunk.data(), std::min(count, chunk.size())})) break;
  }
  if (!loader.Finish()) return false;
  // Belongs to the loader, which has to live until the frames are taken.
  GdkPixbufAnimation* animation = loader.animation();
  auto picture = std::make_unique<Picture>();
  picture->frames = TakeFrames(animation);
  if (picture->frames.empty()) return false;
  GdkPixbuf* first = picture->frames.front().pixels.get();
  picture->width = gdk_pixbuf_get_width(first);
  picture->height = gdk_pixbuf_get_height(first);
  if (!IsSurfaceSizeAllowed(picture->width, picture->height)) return false;
  picture->has_info = ReadInfo(first, picture->info);
  picture_ = std::move(picture);
  return true;
}

int PictureDecoder::width() const { return picture_ ? picture_->width : 0; }
int PictureDecoder::height() const { return picture_ ? picture_->height : 0; }

const PictureInfo* PictureDecoder::info() const {
  return picture_ && picture_->has_info ? &picture_->info : nullptr;
}

size_t PictureDecoder::frame_count() const { return picture_ ? picture_->frames.size() : 0; }

int PictureDecoder::frame_delay_ms(size_t index) const {
  return index < frame_count() ? picture_->frames[index].delay_ms : 0;
}

bool PictureDecoder::ReadImageFrame(size_t index, uint8_t* pixels, int pitch) const {
  if (index >= frame_count() || !pixels) return false;
  GdkPixbuf* frame = picture_->frames[index].pixels.get();
  // Frames are cut to the first one's size; a smaller frame leaves the rest of the buffer as it
  // was.
  const int width = std::min(gdk_pixbuf_get_width(frame), picture_->width);
  const int height = std::min(gdk_pixbuf_get_height(frame), picture_->height);
  const int channels = gdk_pixbuf_get_n_channels(frame);
  const bool alpha = gdk_pixbuf_get_has_alpha(frame);
  const int stride = gdk_pixbuf_get_rowstride(frame);
  const guint8* source = gdk_pixbuf_read_pixels(frame);
  for (int y = 0; y < height; ++y) {
    const guint8* from = source + y * stride;
    uint8_t* to = pixels + y * pitch;
    for (int x = 0; x < width; ++x, from += channels, to += 4) {
      // Red 10, green 20, blue 30 are written as 30, 20, 10, 255 when there is no alpha. Colours
      // are not premultiplied, and pitch counts bytes, at least 4 for each pixel of a row.
      to[0] = from[2];
      to[1] = from[1];
      to[2] = from[0];
      to[3] = alpha ? from[3] : 255;
    }
  }
  return true;
}

}  // namespace velmo::platform
