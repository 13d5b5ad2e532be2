#pragma once

// Paths keep their backslash form inside the runtime. These functions accept either separator and
// return backslashes; the folders among their results have no separator at the end.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmo::platform {

std::string ToNativePath(std::u16string_view path);
std::u16string FromNativePath(std::string_view path);

// The text behind and before the last separator.
std::u16string_view GetFileName(std::u16string_view path);
std::u16string_view GetParentPath(std::u16string_view path);

// Empty when it cannot be found out.
std::u16string GetExecutablePath();

// The user's folders, created when missing. Empty when that fails.
std::u16string GetDocumentsPath();
std::u16string GetAppDataPath();

// A path that may not be looked at counts as existing.
bool FileExists(std::u16string_view path);

// True for what exists but is no regular file: a folder, a pipe, a device or a socket.
bool IsSpecialFile(std::u16string_view path);

// True when the folder exists afterwards. Missing parents are created too.
bool CreateFolder(std::u16string_view path);

// Nothing for what is no regular file, which ReadFile never opens (see RegularFile). ReadFile also
// gives nothing for a file that holds more than `max_bytes`.
std::optional<uint64_t> GetFileSize(std::u16string_view path);
std::optional<std::string> ReadFile(std::u16string_view path, uint64_t max_bytes = UINT64_MAX);

// Readers find the old content or the new, never a mixture.
bool ReplaceFile(std::u16string_view path, std::string_view content);

// Both overwrite a file at the target. The source of a copy must be a regular file, and so must the
// target when there is one.
bool CopyFile(std::u16string_view from, std::u16string_view to);
bool MoveFile(std::u16string_view from, std::u16string_view to);

bool DeleteFile(std::u16string_view path);

// Deletes a folder with its content. A link is removed, not followed.
bool DeleteFolder(std::u16string_view path);

// The regular files in a folder and its subfolders, in order of their paths. Links are skipped.
std::vector<std::u16string> ListFiles(std::u16string_view folder);

// Creates an empty file of a new name that begins with the prefix. Empty when that fails.
std::u16string CreateTempFile(std::u16string_view folder, std::u16string_view prefix);

}  // namespace velmo::platform
