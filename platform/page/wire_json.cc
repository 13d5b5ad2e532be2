/*
 * Reads JSON text into a tree of values, and writes strings and numbers as JSON. The reader is a
 * recursive descent over one position: ParseValue looks at the first character and hands over to
 * the routine for that kind of value, and a false from any of them ends the whole parse with no
 * result. The writers append to the caller's string, so a body can be built piece by piece.
 * Strings are UTF-16 in memory and UTF-8 on the wire, with escapes for what UTF-8 cannot carry.
 */
#include "platform/page/wire_json.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace velmo::platform::wire {
namespace {

// Good for one parse: position_ is never reset. After a failure the value may be half filled, so
// ParseWhole drops it.
class Parser {
 public:
  Parser(std::string_view text, int max_depth) : text_(text), max_depth_(max_depth) {}

  std::optional<Json> ParseWhole() {
    Json value;
    if (!ParseValue(value, 0)) return std::nullopt;
    SkipSpace();
    // Anything but space after the value refuses the text, as in "1 2".
    if (position_ != text_.size()) return std::nullopt;
    return value;
  }

 private:
  void SkipSpace() {
    while (position_ < text_.size() && (text_[position_] == ' ' || text_[position_] == '\n' ||
                                        text_[position_] == '\r' || text_[position_] == '\t')) {
      ++position_;
    }
  }

  bool Consume(std::string_view word) {
    // substr shortens the piece near the end, so "nul" merely compares unequal to "null". It
    // throws if position_ is beyond the size, so no routine may step past the end.
    if (text_.substr(position_, word.size()) != word) return false;
    position_ += word.size();
    return true;
  }

  bool ParseValue(Json& value, int depth) {
    SkipSpace();
    if (position_ >= text_.size()) return false;
    switch (text_[position_]) {
      case 'n':
        value.type = Json::Type::kNull;
        return Consume("null");
      case 't':
        value.type = Json::Type::kBool;
        value.boolean = true;
        return Consume("true");
      case 'f':
        value.type = Json::Type::kBool;
        return Consume("false");
      case '"':
        value.type = Json::Type::kString;
        return ParseString(value.text);
      case '[':
        return ParseArray(value, depth);
      default:
        // Every other character lands here, "{" included: ParseNumber then collects an empty token
        // and refuses it.
        return ParseNumber(value);
    }
  }

  bool ParseArray(Json& value, int depth) {
    // Bounds the recursion as well as the result: with a max_depth_ of 1, "[1]" passes at depth 0,
    // while the inner array of "[[1]]" is at depth 1 and fails.
    if (depth >= max_depth_) return false;
    value.type = Json::Type::kArray;
    ++position_;
    SkipSpace();
    if (Consume("]")) return true;
    for (;;) {
      // The item is parsed in place. A comma always leads back here, so "[1,]" fails when
      // ParseValue meets the bracket.
      value.items.emplace_back();
      if (!ParseValue(value.items.back(), depth + 1)) return false;
      SkipSpace();
      if (Consume("]")) return true;
      if (!Consume(",")) return false;
    }
  }

  bool ParseNumber(Json& value) {
    const size_t start = position_;
    bool whole = true;
    while (position_ < text_.size()) {
      const char c = text_[position_];
      // The loop only gathers characters that can occur in a number; whether their order makes
      // sense is left to the conversions below.
      if (c == '.' || c == 'e' || c == 'E') {
        whole = false;
      } else if (!(c == '-' || c == '+' || (c >= '0' && c <= '9'))) {
        break;
      }
      ++position_;
    }
    const std::string_view token = text_.substr(start, position_ - start);
    if (token.empty()) return false;
    if (whole) {
      int64_t integer = 0;
      const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), integer);
      // What fails here is read as a double instead: 2147483648 is beyond int32_t, and "-0" would
      // lose its sign as an integer.
      if (error == std::errc() && end == token.data() + token.size() &&
          integer >= std::numeric_limits<int32_t>::min() &&
          integer <= std::numeric_limits<int32_t>::max() && token != "-0") {
        value.type = Json::Type::kInteger;
        value.integer = static_cast<int32_t>(integer);
        // Set for integers too, so number can be read for both numeric types.
        value.number = static_cast<double>(integer);
        return true;
      }
    }
    // from_chars for doubles is there, but a copy for strtod is as good and surely available.
    const std::string copy(token);
    char* end = nullptr;
    value.number = std::strtod(copy.c_str(), &end);
    value.type = Json::Type::kDouble;
    // The whole token must be used up: for "1-2" strtod stops after the 1, and the value is
    // refused.
    return end == copy.c_str() + copy.size();
  }

  bool ReadHex(char16_t& unit) {
    if (position_ + 4 > text_.size()) return false;
    unsigned code = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = text_[position_++];
      code <<= 4;
      if (c >= '0' && c <= '9')
        code |= c - '0';
      else if (c >= 'a' && c <= 'f')
        code |= c - 'a' + 10;
      else if (c >= 'A' && c <= 'F')
        code |= c - 'A' + 10;
      else
        return false;
    }
    unit = static_cast<char16_t>(code);
    return true;
  }

  bool ParseEscape(std::u16string& out) {
    if (position_ >= text_.size()) return false;
    const char c = text_[position_++];
    switch (c) {
      case '"':
        out += u'"';
        return true;
      case '\\':
        out += u'\\';
        return true;
      case '/':
        out += u'/';
        return true;
      case 'b':
        out += u'\b';
        return true;
      case 'f':
        out += u'\f';
        return true;
      case 'n':
        out += u'\n';
        return true;
      case 'r':
        out += u'\r';
        return true;
      case 't':
        out += u'\t';
        return true;
      case 'u': {
        char16_t unit;
        if (!ReadHex(unit)) return false;
        // Appended without a look at its neighbours: an escaped surrogate pair comes as two
        // escapes and forms a pair again in UTF-16, and a lone half stays as it is.
        out += unit;
        return true;
      }
      default:
        return false;
    }
  }

  // One UTF-8 sequence; a broken one is refused, since both sides write well-formed text.
  bool ParseUtf8(std::u16string& out) {
    const auto lead = static_cast<unsigned char>(text_[position_]);
    int length = lead < 0x80         ? 1
                 : (lead >> 5) == 6  ? 2
                 : (lead >> 4) == 14 ? 3
                 : (lead >> 3) == 30 ? 4
                                     : 0;
    if (length == 0 || position_ + length > text_.size()) return false;
    // The mask strips the length bits of the lead byte. For C3 A9 it is 0x1F, which leaves 3; the
    // next byte adds 0x29, giving 0xE9.
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
      const auto next = static_cast<unsigned char>(text_[position_ + i]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    position_ += length;
    if (code >= 0x10000) {
      if (code > 0x10FFFF) return false;
      // Beyond 16 bits a surrogate pair is needed: 0x1F600 becomes 0xF600, whose upper bits give
      // D83D and lower ten bits DE00.
      code -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (code >> 10));
      out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
    } else {
      out += static_cast<char16_t>(code);
    }
    return true;
  }

  bool ParseString(std::u16string& out) {
    ++position_;
    while (position_ < text_.size()) {
      const char c = text_[position_];
      if (c == '"') {
        ++position_;
        return true;
      }
      if (c == '\\') {
        ++position_;
        if (!ParseEscape(out)) return false;
      } else if (static_cast<unsigned char>(c) < 0x20) {
        // Raw control characters are refused; they have to come as escapes.
        return false;
      } else if (!ParseUtf8(out)) {
        return false;
      }
    }
    return false;
  }

  std::string_view text_;
  size_t position_ = 0;
  const int max_depth_;
};

void AppendEscape(std::string& out, unsigned unit) {
  // Six characters and the ending null fit for a unit up to 0xFFFF.
  char escape[8];
  std::snprintf(escape, sizeof escape, "\\u%04x", unit);
  out += escape;
}

void AppendCodePoint(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

bool AppendSimpleEscape(std::string& out, char32_t code) {
  switch (code) {
    case '"':
      out += "\\\"";
      return true;
    case '\\':
      out += "\\\\";
      return true;
    case '\n':
      out += "\\n";
      return true;
    case '\r':
      out += "\\r";
      return true;
    case '\t':
      out += "\\t";
      return true;
    default:
      // U+2028 and U+2029 are legal in JSON strings, but older JavaScript takes them for line ends
      // inside a literal.
      if (code < 0x20 || code == 0x2028 || code == 0x2029) {
        AppendEscape(out, code);
        return true;
      }
      return false;
  }
}

}  // namespace

std::optional<int64_t> Json::AsInteger() const {
  if (type == Type::kInteger) return integer;
  // 1e3 gives 1000 and 1.5 gives nothing. The bound lies just below 2^53, up to which a double
  // holds every whole number exactly.
  if (type == Type::kDouble && std::isfinite(number) && std::trunc(number) == number &&
      std::abs(number) < 9.0e15) {
    return static_cast<int64_t>(number);
  }
  return std::nullopt;
}

const Json& Json::operator[](size_t index) const {
  // Static, so that the reference returned for a missing item stays valid. A value that is no
  // array has no items and gives this null as well.
  static const Json kNull;
  return index < items.size() ? items[index] : kNull;
}

std::optional<Json> ParseJson(std::string_view text, int max_depth) {
  return Parser(text, max_depth).ParseWhole();
}

void AppendJsonString(std::string& out, std::u16string_view text) {
  out += '"';
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      // Joins the pair into one code point: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      // The second unit is then skipped.
      AppendCodePoint(out, 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      ++i;
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      // A half without its partner has no UTF-8 form, so it goes out as an escape, which
      // ParseEscape turns back into the same unit.
      AppendEscape(out, unit);
    } else if (!AppendSimpleEscape(out, unit)) {
      AppendCodePoint(out, unit);
    }
  }
  out += '"';
}

void AppendJsonString(std::string& out, std::string_view utf8) {
  out += '"';
  for (const char c : utf8) {
    // Works byte by byte: the bytes of a multi-byte sequence are all 0x80 or more, match no escape
    // and pass through unchanged.
    if (!AppendSimpleEscape(out, static_cast<unsigned char>(c))) out += c;
  }
  out += '"';
}

void AppendJsonNumber(std::string& out, double number) {
  // JSON has no literal for NaN or the infinities, so these and negative zero go out as a tagged
  // pair. ParseJson returns it as an array of two strings, which the reader of the body has to
  // recognise.
  if (!std::isfinite(number) || (number == 0 && std::signbit(number))) {
    out += std::isnan(number) ? "[\"n\",\"NaN\"]"
           : number == 0      ? "[\"n\",\"-0\"]"
           : number > 0       ? "[\"n\",\"Infinity\"]"
                              : "[\"n\",\"-Infinity\"]";
    return;
  }
  char text[32];
  // Seventeen significant digits tell any two doubles apart; 0.1 is written as
  // 0.10000000000000001.
  std::snprintf(text, sizeof text, "%.17g", number);
  out += text;
}

}  // namespace velmo::platform::wire
