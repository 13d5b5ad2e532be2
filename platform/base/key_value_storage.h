#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

namespace velmo::platform {

// A small file of named numbers.
struct KeyValueStorage;

// Writes what was set, by atomic replacement. A StorageHandle calls it when it goes.
void CloseKeyValueStorage(KeyValueStorage* storage);

struct StorageCloser {
  void operator()(KeyValueStorage* storage) const { CloseKeyValueStorage(storage); }
};
using StorageHandle = std::unique_ptr<KeyValueStorage, StorageCloser>;

// Null when the file could not be written. A missing or damaged file opens empty.
StorageHandle OpenKeyValueStorage(std::string_view utf8_path);

// Leaves the value alone when the key is absent.
void GetDword(const KeyValueStorage& storage, const char* key, uint32_t& value);
void SetDword(KeyValueStorage& storage, const char* key, uint32_t value);

}  // namespace velmo::platform
