#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "platform/base/glib_ptr.h"

namespace velmo::platform {

// A file that is written under a temporary name beside its real one. Unless it is committed, it
// goes with this object and whatever had the real name stays as it was.
class PartialFile {
 public:
  explicit PartialFile(std::string native_path);
  PartialFile(const PartialFile&) = delete;
  PartialFile& operator=(const PartialFile&) = delete;
  ~PartialFile();

  // Both fail when the file could not be created.
  bool Append(std::string_view bytes);
  bool Commit();

 private:
  const std::string path_;
  std::string temporary_path_;  // Empty while there is nothing to remove.
  Owned<std::FILE, std::fclose> file_;
};

}  // namespace velmo::platform
