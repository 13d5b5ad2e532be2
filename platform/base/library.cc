#include "platform/base/library.h"

#include <dlfcn.h>

#include <filesystem>

#include "platform/base/files.h"

namespace velmo::platform {

Library Library::Load(std::u16string_view path) {
  const std::u16string folder = GetFileName(path) == path ? GetLibraryFolder() + u'\\' : u"";
  Library library;
  library.handle_ = dlopen(ToNativePath(folder + std::u16string(path)).c_str(),
                           RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (!library.handle_) library.error_ = dlerror();
  return library;
}

void* Library::FindAddress(const char* name) const {
  return handle_ ? dlsym(handle_, name) : nullptr;
}

std::u16string GetLibraryFolder() {
  static constexpr char kInThisLibrary = 0;
  Dl_info info;
  if (!dladdr(&kInThisLibrary, &info)) return {};
  std::error_code error;
  return FromNativePath(std::filesystem::canonical(info.dli_fname, error).parent_path().native());
}

}  // namespace velmo::platform
