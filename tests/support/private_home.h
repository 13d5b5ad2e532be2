#pragma once

#include <filesystem>
#include <string_view>

namespace velmo::test {

// Cuts the process, and those it starts, off from the user's folders, display and session, and
// points "VelmoBinPath" at the staged tree. Made once, before anything has read the environment.
class PrivateHome {
 public:
  PrivateHome();
  ~PrivateHome();
};

std::filesystem::path GetHome();

// The staged program folder.
std::filesystem::path GetBinFolder();

// Writes a file below the home folder, with its parents, and gives its path.
std::filesystem::path WriteHomeFile(const std::filesystem::path& name, std::string_view content);

}  // namespace velmo::test
