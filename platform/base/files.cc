#include "platform/base/files.h"

#include <glib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "platform/base/glib_ptr.h"
#include "platform/base/text.h"

namespace velmo::platform {
namespace {

namespace fs = std::filesystem;

constexpr std::u16string_view kSeparators = u"\\/";

std::u16string EnsureFolder(std::string_view native_path) {
  std::u16string path = FromNativePath(native_path);
  return CreateFolder(path) ? path : std::u16string();
}

}  // namespace

std::string ToNativePath(std::u16string_view path) {
  // The system would stop reading at the zero and touch another file than the one that was checked.
  if (path.find(u'\0') != path.npos) return {};
  std::string native = WideToUtf8(path);
  std::ranges::replace(native, '\\', '/');
  return native;
}

std::u16string FromNativePath(std::string_view path) {
  std::u16string wide = Utf8ToWide(path);
  std::ranges::replace(wide, u'/', u'\\');
  return wide;
}

std::u16string_view GetFileName(std::u16string_view path) {
  return path.substr(path.find_last_of(kSeparators) + 1);
}

std::u16string_view GetParentPath(std::u16string_view path) {
  const size_t separator = path.find_last_of(kSeparators);
  return path.substr(0, separator == path.npos ? 0 : separator);
}

std::u16string GetExecutablePath() {
  std::error_code error;
  return FromNativePath(fs::read_symlink("/proc/self/exe", error).native());
}

std::u16string GetDocumentsPath() {
  const char* folder = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
  return EnsureFolder(folder ? folder : std::string(g_get_home_dir()) + "/Documents");
}

std::u16string GetAppDataPath() { return EnsureFolder(g_get_user_data_dir()); }

bool FileExists(std::u16string_view path) {
  return access(ToNativePath(path).c_str(), F_OK) == 0 || errno == EACCES;
}

bool CreateFolder(std::u16string_view path) {
  return g_mkdir_with_parents(ToNativePath(path).c_str(), 0777) == 0;
}

std::optional<uint64_t> GetFileSize(std::u16string_view path) {
  std::error_code error;
  const uint64_t size = fs::file_size(ToNativePath(path), error);
  return error ? std::nullopt : std::optional(size);
}

std::optional<std::string> ReadFile(std::u16string_view path) {
  // Reading a pipe or a device might never end.
  if (!GetFileSize(path)) return std::nullopt;
  char* bytes = nullptr;
  gsize size = 0;
  if (!g_file_get_contents(ToNativePath(path).c_str(), &bytes, &size, nullptr)) return std::nullopt;
  return std::string(GCharPtr(bytes).get(), size);
}

bool ReplaceFile(std::u16string_view path, std::string_view content) {
  return g_file_set_contents(ToNativePath(path).c_str(), content.data(), std::ssize(content),
                             nullptr);
}

bool CopyFile(std::u16string_view from, std::u16string_view to) {
  std::error_code error;
  return fs::copy_file(ToNativePath(from), ToNativePath(to), fs::copy_options::overwrite_existing,
                       error);
}

bool MoveFile(std::u16string_view from, std::u16string_view to) {
  std::error_code error;
  fs::rename(ToNativePath(from), ToNativePath(to), error);
  return !error;
}

bool DeleteFile(std::u16string_view path) { return unlink(ToNativePath(path).c_str()) == 0; }

bool DeleteFolder(std::u16string_view path) {
  std::error_code error;
  fs::remove_all(ToNativePath(path), error);
  return !error;
}

std::vector<std::u16string> ListFiles(std::u16string_view folder) {
  std::vector<std::u16string> files;
  std::error_code error;
  for (fs::recursive_directory_iterator entry(ToNativePath(folder), error), end;
       !error && entry != end; entry.increment(error)) {
    if (fs::is_regular_file(entry->symlink_status(error))) {
      files.push_back(FromNativePath(entry->path().native()));
    }
  }
  std::ranges::sort(files);
  return files;
}

std::u16string CreateTempFile(std::u16string_view folder, std::u16string_view prefix) {
  if (folder.empty()) return {};
  std::string path = ToNativePath(folder) + '/' + WideToUtf8(prefix) + "XXXXXX";
  const int file = g_mkstemp(path.data());
  if (file < 0) return {};
  close(file);
  return FromNativePath(path);
}

}  // namespace velmo::platform
