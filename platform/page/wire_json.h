#pragma once

// The JSON of the bridge's bodies, read and written with every UTF-16 unit of a string intact: lone
// surrogates travel as \u escapes. Private to the page layer.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmo::platform::wire {

struct Json {
  enum class Type { kNull, kBool, kInteger, kDouble, kString, kArray };

  Type type = Type::kNull;
  bool boolean = false;
  int32_t integer = 0;  // Whole numbers within its range.
  double number = 0;
  std::u16string text;
  std::vector<Json> items;

  bool IsArray() const { return type == Type::kArray; }
  bool IsString() const { return type == Type::kString; }
  // A whole number, whichever way it was written.
  std::optional<int64_t> AsInteger() const;
  const Json& operator[](size_t index) const;  // A null past the end.
};

// Nothing for what is no single JSON value, or nests deeper than `max_depth`. JSON objects are
// not part of the bridge's language and are refused.
std::optional<Json> ParseJson(std::string_view text, int max_depth);

// Appends a string literal.
void AppendJsonString(std::string& out, std::u16string_view text);
void AppendJsonString(std::string& out, std::string_view utf8);
void AppendJsonNumber(std::string& out, double number);

}  // namespace velmo::platform::wire
