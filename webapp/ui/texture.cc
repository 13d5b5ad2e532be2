#include "webapp/ui/texture.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/base/files.h"
#include "platform/base/regular_file.h"
#include "platform/graphics/picture_decoder.h"
#include "platform/window/screen.h"
#include "platform/window/window.h"
#include "webapp/common/text_helpers.h"

namespace velmo {
namespace {

using platform::FilterKind;
using platform::TextureFilter;
using platform::TextureHandle;

// The name of a picture with twice as many pixels along each side, beside the picture itself.
constexpr std::u16string_view kDetailSuffix = u"@2x";

constexpr const char* kOpenModes[] = {"rb", "wb", "ab", "rb+", "wb+", "ab+", "rb", "rb"};

size_t ReadFile(void* file, void* buffer, size_t count) {
  return std::fread(buffer, 1, count, static_cast<FILE*>(file));
}
size_t WriteFile(void* file, const void* buffer, size_t count) {
  return std::fwrite(buffer, 1, count, static_cast<FILE*>(file));
}
int64_t TellFile(void* file) { return std::ftell(static_cast<FILE*>(file)); }
int SeekFile(void* file, int64_t offset, int origin) {
  return std::fseek(static_cast<FILE*>(file), static_cast<long>(offset), origin);
}
int EndOfFile(void* file) { return std::feof(static_cast<FILE*>(file)); }

bool HasTranslucentPixel(TextureHandle texture) {
  platform::TextureBits bits;
  if (!platform::LockTextureBits(texture, bits)) return false;
  bool found = false;
  for (int y = 0; y < bits.height && !found; ++y) {
    const uint8_t* row = bits.rows + y * bits.pitch;
    for (int x = 0; x < bits.width && !found; ++x) found = row[x * 4 + 3] != 255;
  }
  platform::UnlockTextureBits(texture);
  return found;
}

// Applies what the file says about itself; true when it names a transparent colour.
bool ApplyInfo(TextureHandle texture, const platform::PictureInfo& info, Argb& key_color) {
  platform::SetTextureMode(texture, info.mode);
  if (!info.slices.empty()) {
    platform::SetTextureSlice(texture, info.slices);
    platform::SetTextureCurSlice(texture, 0);
  }
  if (info.kind != platform::PictureInfo::kTransparentColor) return false;
  key_color = MakeArgb(255, info.key_red, info.key_green, info.key_blue);
  return true;
}

}  // namespace

void InstallDecoderFileStreams() {
  platform::SetDecoderStreamCallbacks(&OpenDecoderFileStream, &CloseDecoderFileStream);
}

platform::DecoderStream* OpenDecoderFileStream(const char* utf8_path, int mode) {
  if (!utf8_path) return nullptr;
  const std::u16string wide_path = Utf8ToWide(utf8_path);
  const char* open_mode = kOpenModes[mode & 7];
  FILE* file = nullptr;
  if (std::string_view(open_mode) == "rb") {
    // The path may come from outside, and must not hang the thread on a pipe.
    std::optional<platform::RegularFile> regular = platform::RegularFile::Open(wide_path);
    file = regular ? regular->ReleaseToStream() : nullptr;
  } else {
    file = std::fopen(platform::ToNativePath(wide_path).c_str(), open_mode);
  }
  if (!file) return nullptr;
  return new platform::DecoderStream{.read = &ReadFile,
                                     .write = &WriteFile,
                                     .tell = &TellFile,
                                     .seek = &SeekFile,
                                     .eof = &EndOfFile,
                                     .file = file};
}

void CloseDecoderFileStream(platform::DecoderStream* stream) {
  if (!stream) return;
  std::fclose(static_cast<FILE*>(stream->file));
  delete stream;
}

CTexture::~CTexture() { Release(); }

void CTexture::Release() {
  platform::DeleteTexture(handle_);
  handle_ = TextureHandle::kNone;
}

void CTexture::SetMode(const platform::TextureMode& mode) {
  platform::SetTextureMode(handle_, mode);
}

void CTexture::SetColorKey(Argb key) {
  key_color_ = key;
  color_key_ = true;
}

bool CTexture::LoadFromFile(std::u16string_view path) {
  Release();
  handle_ = DecodeImageFile(WideToUtf8(path));
  if (!empty() && platform::GetScreenScale() > 1) AddDetail(path);
  return !empty();
}

void CTexture::AddDetail(std::u16string_view path) {
  const size_t dot = path.rfind(u'.');
  const size_t folder = path.find_last_of(u"\\/");
  if (dot == std::u16string_view::npos || (folder != std::u16string_view::npos && dot < folder)) {
    return;
  }
  std::u16string finer(path.substr(0, dot));
  finer.append(kDetailSuffix).append(path.substr(dot));
  const TextureHandle detail = DecodeImageFile(WideToUtf8(finer));
  if (detail != TextureHandle::kNone && !platform::SetTextureDetail(handle_, detail)) {
    platform::DeleteTexture(detail);
  }
}

TextureHandle CTexture::DecodeImageFile(const std::string& utf8_path) {
  if (!platform::HasDecoderStreamCallbacks()) InstallDecoderFileStreams();
  platform::DecoderStream* stream = platform::DecoderStreamOpen(utf8_path.c_str(), 0);
  if (!stream) return TextureHandle::kNone;

  TextureHandle texture = TextureHandle::kNone;
  bool names_key = false;
  {
    platform::PictureDecoder decoder(stream);
    if (decoder.ReadImageInfo()) {
      texture = platform::CreateTexture(decoder.width(), decoder.height());
      platform::TextureBits bits;
      if (platform::LockTextureBits(texture, bits)) {
        decoder.ReadImageFrame(0, bits.rows, bits.pitch);
        platform::UnlockTextureBits(texture);
      }
      const bool alpha = HasTranslucentPixel(texture);
      platform::SetTextureFilter(texture,
                                 {.kind = alpha ? FilterKind::kAlpha : FilterKind::kOpaque});
      platform::SetTextureMode(texture, {});
      const Rect whole = Rect::At({}, {decoder.width(), decoder.height()});
      platform::SetTextureSlice(texture, {&whole, 1});
      if (decoder.info()) names_key = ApplyInfo(texture, *decoder.info(), key_color_);
    }
  }
  platform::DecoderStreamClose(stream);
  if (texture == TextureHandle::kNone) return texture;

  TextureFilter filter = platform::GetTextureFilter(texture);
  if (filter.kind != FilterKind::kAlpha && (color_key_ || names_key)) {
    filter = {.blue = platform::BlueOf(key_color_),
              .green = platform::GreenOf(key_color_),
              .red = platform::RedOf(key_color_),
              .kind = FilterKind::kColorKey};
    platform::SetTextureFilter(texture, filter);
  }
  if (filter.kind == FilterKind::kColorKey) {
    platform::TranslateTexture(texture, key_color_ | 0xFF000000u, 0);
  }
  if (filter.kind == FilterKind::kAlpha) platform::NormalizeTexture(texture);
  platform::SetTextureFilter(texture, {.kind = FilterKind::kSettled});
  return texture;
}

CCanvas::~CCanvas() { Release(); }

bool CCanvas::Create(int width, int height, uint32_t) {
  Release();
  handle_ = platform::CreateCanvas(width, height);
  return !empty();
}

bool CCanvas::CreateForWindow(WindowHandle window, int width, int height) {
  Release();
  handle_ = platform::CreateCanvas(width, height, platform::GetWindowScale(window));
  return !empty();
}

bool CCanvas::CreateFromDC(DeviceContext dc) {
  Release();
  handle_ = platform::CreateCanvasFromDC(dc);
  return !empty();
}

void CCanvas::Release() {
  platform::DeleteCanvas(handle_);
  handle_ = platform::CanvasHandle::kNone;
}

int CCanvas::DrawTexture(TextureHandle texture, const Rect& rect) {
  if (empty() || texture == TextureHandle::kNone) return 0;
  platform::SetTextureFilter(texture, {.kind = FilterKind::kAlpha});
  return platform::DrawTexture(handle_, rect, texture) ? 1 : 0;
}

void CCanvas::FillSolidRect(Argb color, const Rect& rect) {
  platform::FillSolidRect(handle_, color, rect);
}

void CCanvas::SetFilter(TextureFilter filter) { platform::SetCanvasFilter(handle_, filter); }

void CCanvas::TransferTo(DeviceContext dc, const Rect& rect) const {
  platform::TransferCanvas(dc, rect, handle_, rect, 255);
}

}  // namespace velmo
