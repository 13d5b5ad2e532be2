#include "platform/page/picture_store.h"

#include <glib/gstdio.h>
#include <unistd.h>

#include <map>
#include <unordered_map>

#include "platform/base/glib_ptr.h"
#include "platform/base/text.h"
#include "platform/page/web_context.h"

namespace velmo::platform {
namespace {

constexpr size_t kMaxTotalBytes = 64u << 20;
constexpr size_t kMaxPictureBytes = 8u << 20;

class PictureStore {
 public:
  static PictureStore& Get() {
    static PictureStore* store = new PictureStore();
    return *store;
  }

  void Add(const std::string& url, const std::string& extension, const guchar* data, size_t size);

  std::optional<std::string> Find(const std::string& url) const {
    const auto found = pictures_.find(url);
    if (found == pictures_.end()) return std::nullopt;
    return found->second.path;
  }

 private:
  struct Picture {
    std::string path;
    size_t size;
    uint64_t serial;
  };

  PictureStore() {
    GCharPtr folder(g_build_filename(g_get_user_cache_dir(), "velmo", "pictures",
                                     std::to_string(getpid()).c_str(), nullptr));
    g_mkdir_with_parents(folder.get(), 0700);
    folder_ = folder.get();
  }

  void Remove(const std::string& url);

  std::string folder_;
  std::unordered_map<std::string, Picture> pictures_;
  std::map<uint64_t, std::string> by_age_;
  size_t total_ = 0;
  uint64_t next_serial_ = 1;
};

void PictureStore::Remove(const std::string& url) {
  const auto found = pictures_.find(url);
  if (found == pictures_.end()) return;
  g_unlink(found->second.path.c_str());
  total_ -= found->second.size;
  by_age_.erase(found->second.serial);
  pictures_.erase(found);
}

void PictureStore::Add(const std::string& url, const std::string& extension, const guchar* data,
                       size_t size) {
  if (folder_.empty() || size == 0 || size > kMaxPictureBytes) return;
  Remove(url);
  GCharPtr name(g_compute_checksum_for_string(G_CHECKSUM_SHA256, url.c_str(), -1));
  const std::string path = folder_ + "/" + name.get() + extension;
  if (!g_file_set_contents(path.c_str(), reinterpret_cast<const char*>(data),
                           static_cast<gssize>(size), nullptr)) {
    return;
  }
  const uint64_t serial = next_serial_++;
  pictures_[url] = {path, size, serial};
  by_age_[serial] = url;
  total_ += size;
  while (total_ > kMaxTotalBytes && !by_age_.empty()) Remove(by_age_.begin()->second);
}

std::string ExtensionFor(std::string_view mime_type) {
  if (mime_type == "image/png") return ".png";
  if (mime_type == "image/jpeg") return ".jpg";
  if (mime_type == "image/gif") return ".gif";
  if (mime_type == "image/webp") return ".webp";
  if (mime_type == "image/bmp") return ".bmp";
  if (mime_type == "image/x-icon" || mime_type == "image/vnd.microsoft.icon") return ".ico";
  if (mime_type == "image/svg+xml") return ".svg";
  return ".img";
}

}  // namespace

bool IsPicture(std::u16string_view mime_type) { return mime_type.starts_with(u"image/"); }

void KeepPicture(const std::string& url, std::u16string_view mime_type, const guchar* bytes,
                 size_t size) {
  if (!IsPicture(mime_type)) return;
  PictureStore::Get().Add(url, ExtensionFor(WideToUtf8(mime_type)), bytes, size);
}

std::optional<std::string> FindPicture(std::u16string_view url) {
  return PictureStore::Get().Find(WideToUtf8(url));
}

std::optional<std::string> FindCachedPicture(std::u16string_view url) { return FindPicture(url); }

}  // namespace velmo::platform
