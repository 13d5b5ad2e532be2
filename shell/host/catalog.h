#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/json.h"

namespace velmo::shell {

// One app as the catalogue lists it. Install, update and uninstall change the last four fields.
struct CatalogApp {
  uint32_t id = 0;
  std::string name;
  std::string runUrl;
  std::string engine;
  uint32_t width = 800;
  uint32_t height = 600;
  bool multiTab = false;
  bool maxButton = true;
  bool minButton = true;
  bool topmostButton = false;
  bool fullScreenButton = false;
  bool down = false;
  bool installed = true;
  std::string version = "1.0";
  bool hasUpdate = false;

  // A member's present value as text, the members that the shell does not know included. Texts stay
  // as they are, numbers are decimal and truth values "true" or "false".
  std::optional<std::string> GetValue(std::string_view key) const;

  platform::Json listing;  // As the file gave it.
};

// What the shell knows of its user and of the apps. It lives in memory: the file is only read.
struct Catalog {
  uint32_t account = 0;
  std::string clientKey;
  std::string velmoID;
  std::string version = "1.0";
  bool online = true;
  bool firstQuery = false;
  std::vector<CatalogApp> apps;

  // Null when the id is not listed.
  CatalogApp* Find(uint32_t app_id);

  // Puts every run URL that is a bare path, such as "/apps/hello/index.html", under the origin.
  void PlaceOnSite(std::string_view origin);
};

// The catalogue, or the reason why the text is none.
struct CatalogReading {
  std::optional<Catalog> catalog;
  std::string error;
};

CatalogReading ParseCatalog(std::string_view text);
CatalogReading ReadCatalog(const std::string& path);

}  // namespace velmo::shell
