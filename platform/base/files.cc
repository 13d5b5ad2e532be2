#include "platform/base/files.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "platform/base/regular_file.h"
#include "platform/base/text.h"

namespace velmo::platform {
namespace {

namespace fs = std::filesystem;

constexpr std::u16string_view kSeparators = u"\\/";
constexpr size_t kCopyChunk = 64 * 1024;

bool WriteAll(int descriptor, const char* bytes, size_t count) {
  while (count > 0) {
    const ssize_t written = write(descriptor, bytes, count);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    count -= static_cast<size_t>(written);
  }
  return true;
}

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

bool IsSpecialFile(std::u16string_view path) {
  struct stat info {};
  return stat(ToNativePath(path).c_str(), &info) == 0 && !S_ISREG(info.st_mode);
}

bool CreateFolder(std::u16string_view path) {
  return g_mkdir_with_parents(ToNativePath(path).c_str(), 0777) == 0;
}

std::optional<uint64_t> GetFileSize(std::u16string_view path) {
  std::error_code error;
  const uint64_t size = fs::file_size(ToNativePath(path), error);
  return error ? std::nullopt : std::optional(size);
}

std::optional<std::string> ReadFile(std::u16string_view path, uint64_t max_bytes) {
  std::optional<RegularFile> file = RegularFile::Open(path);
  return file ? file->ReadAll(max_bytes) : std::nullopt;
}

bool ReplaceFile(std::u16string_view path, std::string_view content) {
  return g_file_set_contents(ToNativePath(path).c_str(), content.data(), std::ssize(content),
                             nullptr);
}

bool CopyFile(std::u16string_view from, std::u16string_view to) {
  std::optional<RegularFile> source = RegularFile::Open(from);
  const std::string target = ToNativePath(to);
  if (!source || target.empty()) return false;
  // A pipe at the target is refused rather than waited for.
  const int descriptor =
      open(target.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (descriptor < 0) return false;
  struct stat info {};
  struct stat source_info {};
  // Truncating a file onto itself would lose it.
  bool copied = fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode) &&
                fstat(source->descriptor(), &source_info) == 0 &&
                (info.st_dev != source_info.st_dev || info.st_ino != source_info.st_ino) &&
                ftruncate(descriptor, 0) == 0;
  char chunk[kCopyChunk];
  while (copied) {
    const size_t got = source->Read(chunk, sizeof chunk);
    if (got == 0) break;
    copied = WriteAll(descriptor, chunk, got);
  }
  return close(descriptor) == 0 && copied;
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
