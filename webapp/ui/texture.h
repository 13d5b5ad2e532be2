#pragma once

// The two owners that every skinned window and control draws with: a CTexture holds one picture, a
// CCanvas one surface to draw on. Pictures are decoded once, when they are loaded, and drawing only
// blends what is held.

#include <string>
#include <string_view>

#include "platform/graphics/canvas.h"
#include "platform/graphics/font.h"
#include "platform/graphics/picture_decoder.h"
#include "platform/graphics/texture.h"
#include "webapp/interfaces/vocabulary.h"

namespace velmo {

using platform::Argb;
using platform::DeviceContext;
using platform::Font;
using platform::MakeArgb;
using platform::TextColor;

class CTexture {
 public:
  CTexture() = default;
  CTexture(const CTexture&) = delete;
  CTexture& operator=(const CTexture&) = delete;
  virtual ~CTexture();

  void Release();
  void SetMode(const platform::TextureMode& mode);

  // A full path. Deletes the held picture first, so a failed load leaves the texture empty. On a
  // screen with smaller pixels, the picture of twice the size beside it ("name@2x.png"), where
  // there is one, is drawn in its place.
  bool LoadFromFile(std::u16string_view path);

  // Makes the key colour transparent on load even when the file names none.
  void SetColorKey(Argb key);

  platform::TextureHandle handle() const { return handle_; }
  bool empty() const { return handle_ == platform::TextureHandle::kNone; }
  Size GetSize() const { return platform::GetTextureSize(handle_); }

 private:
  platform::TextureHandle DecodeImageFile(const std::string& utf8_path);
  void AddDetail(std::u16string_view path);

  platform::TextureHandle handle_ = platform::TextureHandle::kNone;
  Argb key_color_ = 0;
  bool color_key_ = false;
};

class CCanvas {
 public:
  CCanvas() = default;
  CCanvas(const CCanvas&) = delete;
  CCanvas& operator=(const CCanvas&) = delete;
  virtual ~CCanvas();

  // Transparent at first. Flags are reserved and 0.
  bool Create(int width, int height, uint32_t flags = 0);
  // For painting the window: at the resolution of its screen.
  bool CreateForWindow(WindowHandle window, int width, int height);
  // Draws straight into a window that is being painted, for as long as the paint lasts.
  bool CreateFromDC(DeviceContext dc);
  void Release();

  platform::CanvasHandle handle() const { return handle_; }
  bool empty() const { return handle_ == platform::CanvasHandle::kNone; }
  Size GetSize() const { return platform::GetCanvasSize(handle_); }
  DeviceContext GetDC() const { return platform::GetCanvasHandle(handle_); }

  // 0 without a texture or a canvas.
  int DrawTexture(platform::TextureHandle texture, const Rect& rect);
  int DrawTexture(const CTexture& texture, const Rect& rect) {
    return DrawTexture(texture.handle(), rect);
  }
  void FillSolidRect(Argb color, const Rect& rect);
  void SetFilter(platform::TextureFilter filter);
  void SetClip(const Rect& rect) { platform::SetCanvasClip(handle_, rect); }
  void ResetClip() { platform::ResetCanvasClip(handle_); }

  // Puts the rectangle of the canvas at the same place on the window.
  void TransferTo(DeviceContext dc, const Rect& rect) const;

 private:
  platform::CanvasHandle handle_ = platform::CanvasHandle::kNone;
};

// The file streams through which pictures are read. Installed on first use of a CTexture, or by
// whoever wants them earlier.
void InstallDecoderFileStreams();
platform::DecoderStream* OpenDecoderFileStream(const char* utf8_path, int mode);
void CloseDecoderFileStream(platform::DecoderStream* stream);

}  // namespace velmo
