#pragma once

#include <string>
#include <string_view>

namespace velmo::platform {

// A library loaded at run time. It stays in memory for the life of the process, because the toolkit
// may still hold callbacks into it, so this is a plain value that anybody may copy or forget.
class Library {
 public:
  Library() = default;

  // A bare file name is looked for beside the platform's own libraries.
  static Library Load(std::u16string_view path);

  explicit operator bool() const { return handle_ != nullptr; }

  // Why the library is not loaded.
  const std::string& error() const { return error_; }

  // Null when the export, or the whole library, is missing.
  template <typename Function>
  Function* Find(const char* name) const {
    return reinterpret_cast<Function*>(FindAddress(name));
  }

 private:
  void* FindAddress(const char* name) const;

  void* handle_ = nullptr;
  std::string error_;
};

// The folder of the platform's own libraries.
std::u16string GetLibraryFolder();

}  // namespace velmo::platform
