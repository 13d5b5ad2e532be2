#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace velmo {

// Turns every slash into a backslash, and then every pair of backslashes into one.
void NormalizePath(std::u16string& path);

// The folder of the shell's executable, without a backslash at the end.
std::u16string GetModuleFolder();

// These end in a backslash.
std::u16string GetResFolder();  // The skin's pictures.
std::u16string GetBinPath();    // The platform's program folder, from "VelmoBinPath".

// The path of a skin picture.
std::u16string GetResPath(std::u16string_view name);

// The user's folders are created when missing, and empty when that fails. All but the last end in a
// backslash.
std::u16string GetDocumentsFolder();
std::u16string GetUserDataFolder();
std::u16string GetAccountDataFolder(uint32_t account);
std::u16string GetAllUsersDataFolder();
std::u16string GetVelmoDataFolder();
std::u16string GetVelmoTempFolder();

// Creates a folder below one that ends in a backslash. Empty when either is missing afterwards.
std::u16string EnsureSubfolder(std::u16string_view parent, std::u16string_view name);

}  // namespace velmo
