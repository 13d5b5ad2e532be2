#include "platform/base/json.h"

#include <json.h>

#include "platform/base/glib_ptr.h"
#include "platform/base/text.h"

namespace velmo::platform {

Json::Json(bool value) : value_(json_object_new_boolean(value)) {}

Json::Json(int32_t value) : value_(json_object_new_int(value)) {}

Json::Json(uint32_t value) : value_(json_object_new_int64(value)) {}

Json::Json(std::string_view text)
    : value_(json_object_new_string_len(text.empty() ? "" : text.data(),
                                        static_cast<int>(text.size()))) {}

Json::Json(const std::u16string& text) : Json(WideToUtf8(text)) {}

Json::Json(const Json& other) : value_(json_object_get(other.value_)) {}

Json& Json::operator=(Json other) noexcept {
  std::swap(value_, other.value_);
  return *this;
}

Json::~Json() { json_object_put(value_); }

Json Json::Adopt(json_object* value) {
  Json json;
  json.value_ = value;
  return json;
}

Json Json::Object(std::initializer_list<std::pair<const char*, Json>> members) {
  Json object = Adopt(json_object_new_object());
  for (const auto& [key, value] : members) object.Add(key, value);
  return object;
}

Json Json::Array(const std::vector<Json>& items) {
  Json array = Adopt(json_object_new_array());
  for (const Json& item : items) array.Append(item);
  return array;
}

Json Json::Parse(std::string_view text) {
  // The terminator tells the parser that a number at the very end is whole.
  const std::string terminated(text);
  const Owned<json_tokener, json_tokener_free> parser(json_tokener_new());
  const Json value = Adopt(json_tokener_parse_ex(parser.get(), terminated.c_str(),
                                                 static_cast<int>(terminated.size() + 1)));
  return json_tokener_get_parse_end(parser.get()) >= text.size() ? value : Json();
}

void Json::Add(const char* key, const Json& value) {
  if (IsObject()) json_object_object_add(value_, key, json_object_get(value.value_));
}

void Json::Append(const Json& value) {
  if (IsArray()) json_object_array_add(value_, json_object_get(value.value_));
}

bool Json::IsObject() const { return json_object_is_type(value_, json_type_object); }

bool Json::IsArray() const { return json_object_is_type(value_, json_type_array); }

Json Json::Get(const char* key) const {
  return Adopt(json_object_get(json_object_object_get(value_, key)));
}

std::vector<Json> Json::GetItems() const {
  std::vector<Json> items(IsArray() ? json_object_array_length(value_) : 0);
  for (size_t i = 0; i < items.size(); ++i) {
    items[i] = Adopt(json_object_get(json_object_array_get_idx(value_, i)));
  }
  return items;
}

std::optional<bool> Json::AsBool() const {
  if (!json_object_is_type(value_, json_type_boolean)) return std::nullopt;
  return json_object_get_boolean(value_) != 0;
}

std::optional<int64_t> Json::AsInteger() const {
  if (!value_ || IsObject() || IsArray()) return std::nullopt;
  const std::optional<std::string> text = AsString();
  if (int64_t number = 0; text && json_parse_int64(text->c_str(), &number) != 0)
    return std::nullopt;
  return json_object_get_int64(value_);
}

std::optional<std::string> Json::AsString() const {
  if (!json_object_is_type(value_, json_type_string)) return std::nullopt;
  return std::string(json_object_get_string(value_), json_object_get_string_len(value_));
}

std::string Json::ToString() const { return json_object_to_json_string(value_); }

std::string Json::ToCompactString() const {
  return json_object_to_json_string_ext(value_, JSON_C_TO_STRING_PLAIN);
}

}  // namespace velmo::platform
