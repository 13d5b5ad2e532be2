#include "webapp/common/folders.h"

#include <algorithm>
#include <cstdlib>

#include "platform/base/files.h"
#include "webapp/common/text_helpers.h"

namespace velmo {
namespace {

constexpr size_t kMaxBinPathLength = 259;

std::u16string WithBackslash(const std::u16string& folder) {
  return folder.empty() ? folder : folder + u'\\';
}

}  // namespace

void NormalizePath(std::u16string& path) {
  std::ranges::replace(path, u'/', u'\\');
  path = platform::ReplaceAll(path, u"\\\\", u"\\");
}

std::u16string GetModuleFolder() {
  const std::u16string executable = platform::GetExecutablePath();
  return executable.empty() ? u" " : std::u16string(platform::GetParentPath(executable));
}

std::u16string GetResFolder() {
  static const std::u16string folder = GetModuleFolder() + u"\\..\\webappwin_res\\";
  return folder;
}

std::u16string GetResPath(std::u16string_view name) { return GetResFolder().append(name); }

std::u16string GetBinPath() {
  const char* value = std::getenv("VelmoBinPath");
  std::u16string path = Utf8ToWide(value ? value : "");
  if (path.size() > kMaxBinPathLength) path.clear();
  NormalizePath(path += u'\\');
  return path;
}

std::u16string EnsureSubfolder(std::u16string_view parent, std::u16string_view name) {
  if (parent.empty()) return {};
  std::u16string path = std::u16string(parent).append(name);
  NormalizePath(path);
  return platform::CreateFolder(path) ? path : std::u16string();
}

std::u16string GetDocumentsFolder() { return WithBackslash(platform::GetDocumentsPath()); }

std::u16string GetUserDataFolder() {
  return EnsureSubfolder(GetDocumentsFolder(), u"Korvane Files\\Velmo\\");
}

std::u16string GetAccountDataFolder(uint32_t account) {
  return EnsureSubfolder(GetUserDataFolder(), NumberToWide(account) + u'\\');
}

std::u16string GetAllUsersDataFolder() {
  return EnsureSubfolder(GetUserDataFolder(), u"All Users\\");
}

std::u16string GetVelmoDataFolder() {
  return EnsureSubfolder(WithBackslash(platform::GetAppDataPath()), u"Korvane\\Velmo\\");
}

std::u16string GetVelmoTempFolder() { return EnsureSubfolder(GetVelmoDataFolder(), u"Temp"); }

}  // namespace velmo
