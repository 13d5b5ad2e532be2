#include "platform/base/key_value_storage.h"

#include <glib.h>
#include <unistd.h>

#include <string>

#include "platform/base/files.h"
#include "platform/base/glib_ptr.h"
#include "platform/base/log.h"
#include "platform/base/text.h"

namespace velmo::platform {

struct KeyValueStorage {
  std::string path;
  Owned<GKeyFile, g_key_file_unref> values{g_key_file_new()};
  bool changed = false;
};

namespace {

constexpr char kGroup[] = "Values";

bool CanReplace(const std::string& path) {
  const GCharPtr folder(g_path_get_dirname(path.c_str()));
  return access(folder.get(), W_OK | X_OK) == 0 && g_file_test(folder.get(), G_FILE_TEST_IS_DIR) &&
         !g_file_test(path.c_str(), G_FILE_TEST_IS_DIR);
}

}  // namespace

StorageHandle OpenKeyValueStorage(std::string_view utf8_path) {
  std::string path = ToNativePath(Utf8ToWide(utf8_path));
  // A bare name is what remains when a data folder could not be made. It must not land in whatever
  // folder the shell was started from.
  if (!g_path_is_absolute(path.c_str()) || !CanReplace(path)) return nullptr;

  StorageHandle storage(new KeyValueStorage{std::move(path)});
  g_key_file_load_from_file(storage->values.get(), storage->path.c_str(), G_KEY_FILE_NONE, nullptr);
  return storage;
}

void GetDword(const KeyValueStorage& storage, const char* key, uint32_t& value) {
  GErrorHolder error;
  const uint64_t stored = g_key_file_get_uint64(storage.values.get(), kGroup, key, error.out());
  if (!error.get()) value = static_cast<uint32_t>(stored);
}

void SetDword(KeyValueStorage& storage, const char* key, uint32_t value) {
  g_key_file_set_uint64(storage.values.get(), kGroup, key, value);
  storage.changed = true;
}

void CloseKeyValueStorage(KeyValueStorage* storage) {
  const std::unique_ptr<KeyValueStorage> owner(storage);
  GErrorHolder error;
  if (storage->changed &&
      !g_key_file_save_to_file(storage->values.get(), storage->path.c_str(), error.out())) {
    LogPrint(LogLevel::kWarning, "Platform", "%s", error.message());
  }
}

}  // namespace velmo::platform
