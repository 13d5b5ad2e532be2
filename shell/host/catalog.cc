/*
 * Turns the catalogue's JSON text into a Catalog, or into a message about the first mistake found
 * in it. One error string is shared by reference through the whole reading: once it is set, later
 * members are not stored and the loop over the apps ends, and ParseCatalog hands out the error
 * without the catalogue. Absent members keep the defaults of the structs. Afterwards apps are
 * found by id and changed in place, and GetValue combines the fields that may have changed with
 * the stored listing.
 */
#include "shell/host/catalog.h"

#include <algorithm>
#include <fstream>
#include <limits>
#include <sstream>

namespace velmo::shell {
namespace {

// Reads the members of one object, keeping the first mistake.
class MemberReader {
 public:
  // Keeps references to the object and the error, so both must outlive the reader. The place is
  // put before its messages, for example "app 2: ".
  MemberReader(const platform::Json& object, std::string place, std::string& error)
      : object_(object), place_(std::move(place)), error_(error) {}

  void Read(const char* key, std::string& value) {
    Take(key, "a text", [&](const platform::Json& member) {
      const auto text = member.AsString();
      if (text) value = *text;
      return text.has_value();
    });
  }

  void Read(const char* key, bool& value) {
    Take(key, "true or false", [&](const platform::Json& member) {
      const auto truth = member.AsBool();
      if (truth) value = *truth;
      return truth.has_value();
    });
  }

  void Read(const char* key, uint32_t& value) {
    Take(key, "a number from 0 to 4294967295", [&](const platform::Json& member) {
      // Truth values and texts are refused before AsInteger is asked, so no conversion it might
      // make can let them in.
      if (member.AsBool() || member.AsString()) return false;
      const auto number = member.AsInteger();
      // The range is checked before the cast, which would turn 4294967296 into 0.
      if (!number || *number < 0 || *number > std::numeric_limits<uint32_t>::max()) return false;
      value = static_cast<uint32_t>(*number);
      return true;
    });
  }

 private:
  template <typename Check>
  void Take(const char* key, const char* expected, Check check) {
    const platform::Json member = object_.Get(key);
    // An absent member is no mistake. After an earlier mistake the check, which is also what
    // stores the value, is not run.
    if (!member || !error_.empty() || check(member)) return;
    error_ = place_ + '"' + key + "\" must be " + expected;
  }

  const platform::Json& object_;
  std::string place_;
  std::string& error_;
};

void ReadApp(const platform::Json& listing, size_t index, CatalogApp& app, std::string& error) {
  const std::string place = "app " + std::to_string(index + 1) + ": ";
  if (!listing.IsObject()) {
    error = place + "must be an object";
    return;
  }
  // Looked for separately because the reader passes over absent members, and the default of 0
  // would then be reported as a wrong id.
  if (!listing.Get("id")) {
    error = place + "\"id\" is missing";
    return;
  }
  app.listing = listing;
  MemberReader reader(listing, place, error);
  reader.Read("id", app.id);
  reader.Read("name", app.name);
  reader.Read("runUrl", app.runUrl);
  reader.Read("engine", app.engine);
  reader.Read("width", app.width);
  reader.Read("height", app.height);
  reader.Read("multiTab", app.multiTab);
  reader.Read("maxButton", app.maxButton);
  reader.Read("minButton", app.minButton);
  reader.Read("topmostButton", app.topmostButton);
  reader.Read("fullScreenButton", app.fullScreenButton);
  reader.Read("installed", app.installed);
  reader.Read("version", app.version);
  reader.Read("hasUpdate", app.hasUpdate);
  reader.Read("down", app.down);
  // A mistake found earlier stays the one reported: an id of the wrong type also leaves app.id at
  // 0.
  if (error.empty() && app.id == 0) error = place + "\"id\" must not be 0";
}

void ReadApps(const platform::Json& apps, Catalog& catalog, std::string& error) {
  if (!apps) return;
  if (!apps.IsArray()) {
    error = "\"apps\" must be an array";
    return;
  }
  const std::vector<platform::Json> listings = apps.GetItems();
  for (size_t i = 0; i < listings.size() && error.empty(); ++i) {
    CatalogApp app;
    ReadApp(listings[i], i, app, error);
    // Looked up before the app is added, or it would find itself.
    if (error.empty() && catalog.Find(app.id)) {
      error = "app " + std::to_string(app.id) + " is listed twice";
    }
    catalog.apps.push_back(std::move(app));
  }
}

}  // namespace

std::optional<std::string> CatalogApp::GetValue(std::string_view key) const {
  // These three can change after the reading, so the fields count here and not the listing.
  if (key == "installed") return installed ? "true" : "false";
  if (key == "hasUpdate") return hasUpdate ? "true" : "false";
  if (key == "version") return version;
  const platform::Json member = listing.Get(std::string(key).c_str());
  if (!member) return std::nullopt;
  return member.AsString() ? *member.AsString() : member.ToCompactString();
}

// The pointer leads into the vector and holds only until apps are added or removed.
CatalogApp* Catalog::Find(uint32_t app_id) {
  const auto app = std::ranges::find(apps, app_id, &CatalogApp::id);
  return app == apps.end() ? nullptr : &*app;
}

void Catalog::PlaceOnSite(std::string_view origin) {
  for (CatalogApp& app : apps) {
    // "//host/path" names a host of its own.
    if (app.runUrl.starts_with('/') && !app.runUrl.starts_with("//")) {
      app.runUrl.insert(0, origin);
    }
  }
}

CatalogReading ParseCatalog(std::string_view text) {
  const platform::Json root = platform::Json::Parse(text);
  if (!root.IsObject()) return {.error = "it is no JSON object"};
  Catalog catalog;
  std::string error;
  MemberReader reader(root, "", error);
  reader.Read("account", catalog.account);
  reader.Read("clientKey", catalog.clientKey);
  reader.Read("velmoID", catalog.velmoID);
  reader.Read("version", catalog.version);
  reader.Read("online", catalog.online);
  reader.Read("firstQuery", catalog.firstQuery);
  if (error.empty()) ReadApps(root.Get("apps"), catalog, error);
  if (!error.empty()) return {.error = error};
  return {.catalog = std::move(catalog)};
}

CatalogReading ReadCatalog(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return {.error = "it cannot be read"};
  std::ostringstream text;
  text << file.rdbuf();
  return ParseCatalog(text.str());
}

}  // namespace velmo::shell
