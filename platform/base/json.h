#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct json_object;

namespace velmo::platform {

// A reference to a json-c value; copies share it. Reading never fails: what is missing reads as
// null, and a value of another type as nothing.
class Json {
 public:
  Json() = default;
  Json(bool value);
  Json(int32_t value);
  Json(uint32_t value);
  Json(const char* text) : Json(std::string_view(text)) {}
  Json(const std::string& text) : Json(std::string_view(text)) {}
  Json(std::string_view text);
  Json(const std::u16string& text);
  Json(const Json& other);
  Json& operator=(Json other) noexcept;
  ~Json();

  // Members keep their order.
  static Json Object(std::initializer_list<std::pair<const char*, Json>> members = {});
  static Json Array(const std::vector<Json>& items = {});

  // Null when the text is not one whole JSON value.
  static Json Parse(std::string_view text);

  void Add(const char* key, const Json& value);
  void Append(const Json& value);

  explicit operator bool() const { return value_ != nullptr; }
  bool IsObject() const;
  bool IsArray() const;

  Json Get(const char* key) const;
  std::vector<Json> GetItems() const;

  std::optional<bool> AsBool() const;
  // Numbers, truth values and texts that hold a number.
  std::optional<int64_t> AsInteger() const;
  std::optional<std::string> AsString() const;

  // With json-c's usual spacing, and without any.
  std::string ToString() const;
  std::string ToCompactString() const;

 private:
  static Json Adopt(json_object* value);

  json_object* value_ = nullptr;
};

}  // namespace velmo::platform
