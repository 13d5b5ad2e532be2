/*
 * Names, recognises and writes icon files, with the whole file held in memory and gdk-pixbuf doing
 * the encoding.
 */
#include "platform/graphics/icon_file.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdint>

#include "platform/base/files.h"
#include "platform/base/glib_ptr.h"
#include "platform/graphics/picture_loader.h"

namespace velmo::platform {
namespace {

constexpr int kLargestIcon = 256;
constexpr size_t kHeaderBytes = 6;
constexpr size_t kEntryBytes = 16;

uint32_t GetLittleEndian(std::string_view in, size_t at, int bytes) {
  uint32_t value = 0;
  // The cast to uint8_t keeps bytes above 0x7F from spreading their sign over the higher ones; the
  // caller checks the length.
  for (int i = 0; i < bytes; ++i) value |= uint32_t{static_cast<uint8_t>(in[at + i])} << (8 * i);
  return value;
}

}  // namespace

std::u16string GetIconPathFor(std::u16string_view picture_path) {
  const std::u16string_view name = GetFileName(picture_path);
  // Just the file name is searched, so a dot in a folder's name is left alone: "a.b/cat" becomes
  // "a.b/cat.ico".
  const size_t dot = name.rfind(u'.');
  const size_t stem = dot == std::u16string_view::npos ? picture_path.size()
                                                       : picture_path.size() - name.size() + dot;
  return std::u16string(picture_path.substr(0, stem)) + u".ico";
}

bool IsIconFile(std::u16string_view path) {
  const auto content = ReadFile(path, kMaxPictureFileBytes);
  if (!content || content->size() < kHeaderBytes + kEntryBytes) return false;
  // Reserved word 0, type 1 for icons, then the picture count; the pictures themselves are not
  // looked at.
  return GetLittleEndian(*content, 0, 2) == 0 && GetLittleEndian(*content, 2, 2) == 1 &&
         GetLittleEndian(*content, 4, 2) >= 1;
}

bool WriteIconFile(std::u16string_view picture_path, std::u16string_view icon_path) {
  const auto pixels = LoadPictureFile(picture_path, {kLargestIcon, kLargestIcon});
  if (!pixels) return false;

  gchar* data = nullptr;
  gsize size = 0;
  if (!gdk_pixbuf_save_to_buffer(pixels.get(), &data, &size, "ico", nullptr, nullptr)) return false;
  // Frees GLib's buffer when the function ends.
  const GCharPtr owner(data);
  const std::string icon(data, size);
  return ReplaceFile(icon_path, icon);
}

}  // namespace velmo::platform
