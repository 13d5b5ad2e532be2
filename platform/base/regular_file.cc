#include "platform/base/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/base/files.h"

namespace velmo::platform {
namespace {

constexpr size_t kReadChunk = 64 * 1024;

bool IsRegular(const struct stat& info) { return S_ISREG(info.st_mode); }

}  // namespace

std::optional<RegularFile> RegularFile::Open(std::u16string_view path) {
  const std::string native_path = ToNativePath(path);
  if (native_path.empty()) return std::nullopt;
  // Looked at before it is opened, since opening a device may already do something.
  struct stat info {};
  if (stat(native_path.c_str(), &info) != 0 || !IsRegular(info)) return std::nullopt;
  // Without waiting, in case a pipe has taken the name since.
  const int descriptor = open(native_path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) return std::nullopt;
  RegularFile file(descriptor);
  if (fstat(descriptor, &info) != 0 || !IsRegular(info)) return std::nullopt;
  // Reading a regular file never waits anyway; a stream made from it expects blocking reads.
  fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
  return file;
}

RegularFile::RegularFile(RegularFile&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)) {}

RegularFile& RegularFile::operator=(RegularFile&& other) noexcept {
  if (this != &other) {
    if (descriptor_ >= 0) close(descriptor_);
    descriptor_ = std::exchange(other.descriptor_, -1);
  }
  return *this;
}

RegularFile::~RegularFile() {
  if (descriptor_ >= 0) close(descriptor_);
}

size_t RegularFile::Read(void* buffer, size_t count) {
  if (descriptor_ < 0) return 0;
  for (;;) {
    const ssize_t got = read(descriptor_, buffer, count);
    if (got >= 0) return static_cast<size_t>(got);
    if (errno != EINTR) return 0;
  }
}

std::optional<std::string> RegularFile::ReadAll(uint64_t max_bytes) {
  if (descriptor_ < 0) return std::nullopt;
  std::string content;
  char chunk[kReadChunk];
  for (;;) {
    const ssize_t got = read(descriptor_, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) return content;
    if (static_cast<uint64_t>(got) > max_bytes - content.size()) return std::nullopt;
    content.append(chunk, static_cast<size_t>(got));
  }
}

std::FILE* RegularFile::ReleaseToStream() {
  if (descriptor_ < 0) return nullptr;
  std::FILE* stream = fdopen(descriptor_, "rb");
  if (stream) descriptor_ = -1;
  return stream;
}

}  // namespace velmo::platform
