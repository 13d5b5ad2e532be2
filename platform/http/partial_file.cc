/*
 * Collects a file's bytes under a fresh name beside the real path and moves them there with one
 * rename, so that path shows either its old content or the complete new file.
 */
#include "platform/http/partial_file.h"

#include <fcntl.h>

#include <utility>

namespace velmo::platform {

PartialFile::PartialFile(std::string native_path) : path_(std::move(native_path)) {
  std::string name = path_ + ".part-XXXXXX";
  const int descriptor = g_mkstemp_full(name.data(), O_WRONLY | O_CLOEXEC, 0666);
  if (descriptor < 0) return;
  temporary_path_ = std::move(name);
  file_.reset(fdopen(descriptor, "w"));
}

PartialFile::~PartialFile() {
  if (!temporary_path_.empty()) std::remove(temporary_path_.c_str());
}

bool PartialFile::Append(std::string_view bytes) {
  return file_ && std::fwrite(bytes.data(), 1, bytes.size(), file_.get()) == bytes.size();
}

bool PartialFile::Commit() {
  // A full disk may show only when the last bytes are flushed.
  if (!file_ || std::fclose(file_.release()) != 0) return false;
  if (std::rename(temporary_path_.c_str(), path_.c_str()) != 0) return false;
  // Now the destructor has nothing to remove; after a failed close or rename it still deletes the
  // temporary file.
  temporary_path_.clear();
  return true;
}

}  // namespace velmo::platform
