/*
 * Feeds a picture's bytes in chunks to a gdk-pixbuf loader and stops as soon as the outcome is
 * known. The first bytes wait in start_ until they can choose the loader. The loader calls
 * OnSizePrepared from within a write, and the flags set there decide whether WriteToLoader asks
 * for more. Finish must follow the last Write, since it closes the loader and settles the result;
 * FirstFrame calls it before it takes a frame.
 */
#include "platform/graphics/picture_loader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "platform/base/regular_file.h"

namespace velmo::platform {
namespace {

constexpr size_t kFileChunk = 64 * 1024;
constexpr size_t kHeaderChunk = 4 * 1024;

struct Signature {
  // The icon entry states its length because its signature begins with a zero byte: read as a C
  // string it would be empty, and starts_with would then match every file.
  std::string_view magic;
  const char* format;
};

// The formats taken, by the bytes that open their files.
constexpr std::array kSignatures = {
    Signature{"\x89PNG\r\n\x1a\n", "png"},
    Signature{"\xFF\xD8\xFF", "jpeg"},
    Signature{"GIF87a", "gif"},
    Signature{"GIF89a", "gif"},
    Signature{{"\0\0\1\0", 4}, "ico"},
    Signature{"BM", "bmp"},
};
// The length of the PNG signature. Write waits for this many bytes, so that no signature is
// compared with only part of itself.
constexpr size_t kLongestSignature = 8;

const char* FindFormat(std::string_view start) {
  for (const Signature& signature : kSignatures) {
    if (start.starts_with(signature.magic)) return signature.format;
  }
  return nullptr;
}

// Never enlarges, as the scale stops at 1. A picture of 4000 x 3000 in a box of 1000 x 1000 gets
// the scale 0.25 and becomes 1000 x 750. A side that would round to 0 stays 1: 10000 x 1 in 100 x
// 100 becomes 100 x 1.
Size FitInto(int width, int height, Size box) {
  const double scale = std::min(
      {1.0, static_cast<double>(box.width) / width, static_cast<double>(box.height) / height});
  return {std::max(1, static_cast<int>(std::lround(width * scale))),
          std::max(1, static_cast<int>(std::lround(height * scale)))};
}

bool IsWithinLimits(GdkPixbufAnimation* animation) {
  return animation && IsPictureSizeAllowed(gdk_pixbuf_animation_get_width(animation),
                                           gdk_pixbuf_animation_get_height(animation));
}

GObjectPtr<GdkPixbuf> FirstFrame(PictureLoader& loader) {
  if (!loader.Finish()) return nullptr;
  GdkPixbuf* first = gdk_pixbuf_animation_get_static_image(loader.animation());
  if (!first) return nullptr;
  GObjectPtr<GdkPixbuf> upright(gdk_pixbuf_apply_embedded_orientation(first));
  // The static image belongs to the loader's animation, so the result needs a reference of its own
  // to outlive the loader.
  return upright ? std::move(upright) : Retain(first);
}

// Feeds the file to the loader until it has had enough or the file ends.
void Feed(PictureLoader& loader, RegularFile& file, size_t chunk_size) {
  std::string chunk(chunk_size, '\0');
  for (;;) {
    const size_t count = file.Read(chunk.data(), chunk.size());
    if (count == 0 || !loader.Write({chunk.data(), count})) return;
  }
}

}  // namespace

PictureLoader::PictureLoader(Purpose purpose, Size fit) : purpose_(purpose), fit_(fit) {}

PictureLoader::~PictureLoader() {
  // The loader complains when it goes unclosed.
  if (loader_ && !finished_) gdk_pixbuf_loader_close(loader_.get(), nullptr);
}

bool PictureLoader::Begin() {
  const char* format = FindFormat(start_);
  if (!format) {
    failed_ = true;
    return false;
  }
  // Set before the loader gets any bytes, because OnSizePrepared writes through header_ without
  // checking it.
  header_ = PictureHeader{.format = format};
  loader_.reset(gdk_pixbuf_loader_new_with_type(format, nullptr));
  if (!loader_) {
    failed_ = true;
    return false;
  }
  g_signal_connect(loader_.get(), "size-prepared", G_CALLBACK(OnSizePrepared), this);
  const std::string start = std::exchange(start_, {});
  return WriteToLoader(start);
}

bool PictureLoader::Write(std::string_view bytes) {
  if (finished_ || failed_ || refused_) return false;
  total_ += bytes.size();
  if (total_ > kMaxPictureFileBytes) {
    failed_ = true;
    return false;
  }
  if (!loader_) {
    start_ += bytes;
    // Fewer than 8 bytes only ask for more. After writes of 5 and 5 bytes, Begin passes all 10 to
    // the loader at once.
    return start_.size() < kLongestSignature || Begin();
  }
  return WriteToLoader(bytes);
}

bool PictureLoader::WriteToLoader(std::string_view bytes) {
  if (!gdk_pixbuf_loader_write(loader_.get(), reinterpret_cast<const guchar*>(bytes.data()),
                               bytes.size(), nullptr)) {
    failed_ = true;
  }
  const bool header_done = purpose_ == Purpose::kHeaderOnly && header_ && header_->width > 0;
  return !failed_ && !refused_ && !header_done;
}

bool PictureLoader::Finish() {
  if (finished_) return !failed_ && !refused_;
  // A file shorter than the longest signature never reached Begin in Write, so its bytes are
  // judged here.
  if (!loader_ && !failed_ && !refused_ && !start_.empty()) Begin();
  finished_ = true;
  // Closes after a failed or refused load too, since finished_ now keeps the destructor from doing
  // it.
  const bool closed = loader_ && gdk_pixbuf_loader_close(loader_.get(), nullptr);
  if (purpose_ == Purpose::kHeaderOnly) {
    // Stopping the loader after the header counts as no failure.
    failed_ = !header_ || header_->width <= 0;
    return !failed_;
  }
  failed_ = failed_ || !closed || !IsWithinLimits(animation());
  return !failed_ && !refused_;
}

GdkPixbufAnimation* PictureLoader::animation() const {
  return loader_ ? gdk_pixbuf_loader_get_animation(loader_.get()) : nullptr;
}

void PictureLoader::OnSizePrepared(GdkPixbufLoader* loader, int width, int height, void* data) {
  auto* self = static_cast<PictureLoader*>(data);
  self->header_->width = width;
  self->header_->height = height;
  // Asking for no pixels at all makes the format's loader stop before it makes them.
  if (self->purpose_ == Purpose::kHeaderOnly || !IsPictureSizeAllowed(width, height)) {
    // Only a load of pixels is refused. A header load still reports a size beyond the limits: for
    // 20000 x 10 Finish succeeds, and the caller judges the size.
    self->refused_ = self->purpose_ == Purpose::kPixels;
    gdk_pixbuf_loader_set_size(loader, 0, 0);
    return;
  }
  if (self->fit_.width > 0 && self->fit_.height > 0 &&
      (width > self->fit_.width || height > self->fit_.height)) {
    const Size fitted = FitInto(width, height, self->fit_);
    gdk_pixbuf_loader_set_size(loader, fitted.width, fitted.height);
  }
}

GObjectPtr<GdkPixbuf> DecodePicture(std::string_view bytes, Size fit) {
  PictureLoader loader(PictureLoader::Purpose::kPixels, fit);
  for (size_t at = 0; at < bytes.size(); at += kFileChunk) {
    // False may also mean a failure; FirstFrame learns which from Finish.
    if (!loader.Write(bytes.substr(at, kFileChunk))) break;
  }
  return FirstFrame(loader);
}

GObjectPtr<GdkPixbuf> LoadPictureFile(std::u16string_view path, Size fit) {
  std::optional<RegularFile> file = RegularFile::Open(path);
  if (!file) return nullptr;
  PictureLoader loader(PictureLoader::Purpose::kPixels, fit);
  Feed(loader, *file, kFileChunk);
  return FirstFrame(loader);
}

std::optional<PictureHeader> ReadPictureHeader(std::u16string_view path) {
  std::optional<RegularFile> file = RegularFile::Open(path);
  if (!file) return std::nullopt;
  PictureLoader loader(PictureLoader::Purpose::kHeaderOnly);
  Feed(loader, *file, kHeaderChunk);
  if (!loader.Finish()) return std::nullopt;
  return loader.header();
}

}  // namespace velmo::platform
