/*
 * Checks a text against the strict JSON grammar before the platform's parser sees it, so that the
 * result does not depend on what that parser tolerates. The check is a recursive descent over one
 * shared position: each method starts at its token, and on success leaves the position just behind
 * it. After a failure the position means nothing and the whole check ends.
 */
#include "webapp/wallpaper/standard_json.h"

#include <cstdint>

namespace velmo {
namespace {

// json-c's own limit; deeper text would be refused by it anyway.
constexpr int kMaxDepth = 32;

class SyntaxCheck {
 public:
  explicit SyntaxCheck(std::string_view text) : text_(text) {}

  bool IsOneValue() {
    SkipSpace();
    if (!Value(0)) return false;
    SkipSpace();
    // Anything left over, as in "1 2" or "truex", fails here.
    return at_ == text_.size();
  }

 private:
  bool Value(int depth) {
    // Also bounds the recursion. A number may lie inside 32 nested arrays, but not inside 33.
    if (depth > kMaxDepth || at_ >= text_.size()) return false;
    switch (text_[at_]) {
      case '{':
        return Object(depth + 1);
      case '[':
        return Array(depth + 1);
      case '"':
        return String();
      case 't':
        return Word("true");
      case 'f':
        return Word("false");
      case 'n':
        return Word("null");
      default:
        return Number();
    }
  }

  bool Object(int depth) {
    ++at_;
    SkipSpace();
    // Emptiness is settled before the loop, because a member must follow each comma; "{"a":1,}"
    // fails at the brace.
    if (Take('}')) return true;
    do {
      SkipSpace();
      // String skips its first byte unseen, so the quote has to be checked here.
      if (Peek() != '"' || !String()) return false;
      SkipSpace();
      if (!Take(':')) return false;
      SkipSpace();
      if (!Value(depth)) return false;
      SkipSpace();
    } while (Take(','));
    return Take('}');
  }

  bool Array(int depth) {
    ++at_;
    SkipSpace();
    if (Take(']')) return true;
    do {
      SkipSpace();
      if (!Value(depth)) return false;
      SkipSpace();
    } while (Take(','));
    return Take(']');
  }

  bool String() {
    ++at_;
    while (at_ < text_.size()) {
      const auto byte = static_cast<uint8_t>(text_[at_]);
      if (byte == '"') {
        ++at_;
        return true;
      }
      // Raw control characters, line breaks among them, must be written as escapes.
      if (byte < 0x20) return false;
      if (byte == '\\') {
        if (!Escape()) return false;
      } else if (byte >= 0x80) {
        if (!Utf8Sequence()) return false;
      } else {
        ++at_;
      }
    }
    return false;
  }

  bool Escape() {
    ++at_;
    const char kind = Peek();
    ++at_;
    if (std::string_view("\"\\/bfnrt").find(kind) != std::string_view::npos && kind != '\0') {
      return true;
    }
    if (kind != 'u') return false;
    for (int i = 0; i < 4; ++i, ++at_) {
      if (!IsHexDigit(Peek())) return false;
    }
    return true;
  }

  // One character of two to four bytes, in its shortest form and no surrogate.
  bool Utf8Sequence() {
    const auto lead = static_cast<uint8_t>(text_[at_]);
    int length = 0;
    uint32_t code = 0;
    // C0 and C1 could only start overlong forms, and leads above F4 only codes past 0x10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      code = lead & 0x07;
    } else {
      return false;
    }
    // Must precede the loop, which reads the following bytes without a check.
    if (at_ + length > text_.size()) return false;
    for (int i = 1; i < length; ++i) {
      const auto next = static_cast<uint8_t>(text_[at_ + i]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    // E2 82 AC gives 0x20AC and passes. E0 80 AF gives 0x2F, below 0x800 and so overlong; ED A0 80
    // gives the surrogate 0xD800.
    if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
      return false;
    }
    at_ += length;
    return true;
  }

  bool Number() {
    Take('-');
    // "0" and "-0.5" pass, "01" doesn't.
    if (Take('0')) {
      if (IsDigit(Peek())) return false;
    } else if (!Digits()) {
      return false;
    }
    if (Take('.') && !Digits()) return false;
    if (Peek() == 'e' || Peek() == 'E') {
      ++at_;
      if (!Take('+')) Take('-');
      if (!Digits()) return false;
    }
    return true;
  }

  bool Digits() {
    const size_t start = at_;
    while (IsDigit(Peek())) ++at_;
    return at_ > start;
  }

  bool Word(std::string_view word) {
    // Near the end substr gives a shorter piece, which can't match.
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }

  void SkipSpace() {
    while (at_ < text_.size() &&
           std::string_view(" \t\r\n").find(text_[at_]) != std::string_view::npos) {
      ++at_;
    }
  }

  // The zero at the end matches no token, so callers need no end test of their own.
  char Peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
  bool Take(char wanted) {
    if (at_ >= text_.size() || text_[at_] != wanted) return false;
    ++at_;
    return true;
  }
  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
  static bool IsHexDigit(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  }

  std::string_view text_;
  size_t at_ = 0;
};

}  // namespace

platform::Json ParseStandardJson(std::string_view text) {
  // Refused text gives a default Json and is never parsed.
  return SyntaxCheck(text).IsOneValue() ? platform::Json::Parse(text) : platform::Json();
}

}  // namespace velmo
