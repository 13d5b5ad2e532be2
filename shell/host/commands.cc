/*
 * Parses one line into a command: the first word picks the reader, which takes its arguments from
 * what is left of the line. TakeWord shortens that rest with each word, so the order of the calls
 * is the order of the words. Texts are widened and event arguments packed here, so the finished
 * command keeps no view of the line.
 */
#include "shell/host/commands.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <vector>

#include "platform/base/text.h"

namespace velmo::shell {
namespace {

// The carriage return counts as a blank, so a line that ended in CR LF reads like any other.
constexpr std::string_view kBlanks = " \t\r";

std::string_view TakeWord(std::string_view& rest) {
  rest.remove_prefix(std::min(rest.find_first_not_of(kBlanks), rest.size()));
  const std::string_view word = rest.substr(0, rest.find_first_of(kBlanks));
  rest.remove_prefix(word.size());
  return word;
}

std::string_view Trim(std::string_view text) {
  text.remove_prefix(std::min(text.find_first_not_of(kBlanks), text.size()));
  // When the text was all blanks it is empty by now: find_last_not_of gives npos, npos + 1 is 0,
  // and nothing is removed.
  text.remove_suffix(text.size() - (text.find_last_not_of(kBlanks) + 1));
  return text;
}

using ElementValue = std::variant<uint32_t, bool>;

// The writer takes its elements at compile time; these come one by one from the line.
PacketBuffer MakeElements(const std::vector<ElementValue>& values) {
  // Room for the total, which is filled in at the end. The values 7 and true give 4 + (4 + 4) + (1
  // + 4) = 17 bytes.
  std::vector<std::byte> bytes(kPacketLengthBytes);
  const auto append = [&](const void* data, size_t length) {
    const auto* first = static_cast<const std::byte*>(data);
    bytes.insert(bytes.end(), first, first + length);
  };
  for (const ElementValue& value : values) {
    std::visit(
        [&](auto number) {
          const uint32_t length = sizeof number;
          append(&number, length);
          append(&length, sizeof length);
        },
        value);
  }
  const auto total = static_cast<uint32_t>(bytes.size());
  std::memcpy(bytes.data(), &total, sizeof total);
  return PacketBuffer(std::move(bytes));
}

CommandReading ReadRun(std::string_view rest) {
  const std::string_view id = TakeWord(rest);
  const std::optional<uint32_t> app_id = ParseU32(id);
  if (!app_id) return {.error = "run: \"" + std::string(id) + "\" is no app id"};
  return {.command = RunCommand{*app_id, platform::Utf8ToWide(Trim(rest))}};
}

CommandReading ReadEvent(std::string_view rest) {
  const std::string_view name = TakeWord(rest);
  if (name.empty()) return {.error = "event: the name is missing"};
  std::vector<ElementValue> values;
  for (std::string_view word = TakeWord(rest); !word.empty(); word = TakeWord(rest)) {
    if (word == "true" || word == "false") {
      // The type stored here decides the width of the element: one byte for a bool, four for a
      // number.
      values.emplace_back(word == "true");
    } else if (const std::optional<uint32_t> number = ParseU32(word)) {
      values.emplace_back(*number);
    } else {
      return {.error =
                  "event: \"" + std::string(word) + "\" is neither a number nor true or false"};
    }
  }
  return {.command = EventCommand{platform::Utf8ToWide(name), MakeElements(values)}};
}

}  // namespace

std::optional<uint32_t> ParseU32(std::string_view text) {
  uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character that is no digit, so "12x" fails by its end and
  // "4294967296" by its error.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

CommandReading ParseCommand(std::string_view line) {
  std::string_view rest = line;
  const std::string_view verb = TakeWord(rest);
  if (verb.empty()) return {};
  if (verb == "run") return ReadRun(rest);
  if (verb == "event") return ReadEvent(rest);
  // With another word behind it, exit is refused by the message below.
  if (verb == "exit" && Trim(rest).empty()) return {.command = ExitCommand{}};
  return {.error = "\"" + std::string(Trim(line)) + "\" is no command (run, event or exit)"};
}

}  // namespace velmo::shell
