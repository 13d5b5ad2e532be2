#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace velmo::platform {

// A regular file open for reading. Opening never waits and never opens anything else: a pipe, a
// device, a socket or a folder is refused at once, as a missing file is. A path that somebody else
// names can then neither freeze the thread on a pipe that nobody writes to nor take another
// reader's input, and no device sees an open that it might act on.
class RegularFile {
 public:
  static constexpr uint64_t kNoLimit = UINT64_MAX;

  // Nothing for a missing file and for what is no regular file.
  static std::optional<RegularFile> Open(std::u16string_view path);

  RegularFile(RegularFile&& other) noexcept;
  RegularFile& operator=(RegularFile&& other) noexcept;
  RegularFile(const RegularFile&) = delete;
  RegularFile& operator=(const RegularFile&) = delete;
  ~RegularFile();

  int descriptor() const { return descriptor_; }

  // The rest of the file. Nothing when it holds more than `max_bytes` or a read fails. The size
  // that the system states is not trusted: some files state none, and a file may grow meanwhile.
  std::optional<std::string> ReadAll(uint64_t max_bytes = kNoLimit);

  // Up to `count` bytes; 0 at the end and after a failure.
  size_t Read(void* buffer, size_t count);

  // A stream that reads the file and owns it from then on; null when none could be made.
  std::FILE* ReleaseToStream();

 private:
  explicit RegularFile(int descriptor) : descriptor_(descriptor) {}

  int descriptor_ = -1;
};

}  // namespace velmo::platform
