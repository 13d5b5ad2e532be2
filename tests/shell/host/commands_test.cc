/*
 * Feeds single lines to ParseCommand and checks the reading that comes back: either a command,
 * held in a variant of run, event and exit, or an error text. Event arguments are checked both as
 * raw bytes and by reading them back with PacketReader.
 */
#include "shell/host/commands.h"

#include <gmock/gmock.h>

namespace velmo::shell {
namespace {

using testing::HasSubstr;

std::string HexOf(PacketBuffer elements) {
  std::string hex;
  // Each element ends with a space, so the element borders show in the text and an event without
  // arguments gives "".
  for (const auto payload : elements.GetElements()) hex += ToHex(payload) + ' ';
  return hex;
}

TEST(Commands, RunTakesAnAppIdAndTheRestOfTheLine) {
  const CommandReading reading = ParseCommand("  run 200002001  pushParam=a%20b&x=1 y ");
  ASSERT_TRUE(reading.command) << reading.error;
  const auto& run = std::get<RunCommand>(*reading.command);
  EXPECT_EQ(run.app_id, 200002001u);
  EXPECT_EQ(run.launch_line, u"pushParam=a%20b&x=1 y");
  EXPECT_EQ(std::get<RunCommand>(*ParseCommand("run 7").command).launch_line, u"");
}

TEST(Commands, EventArgumentsAreNumbersAndTruthValues) {
  CommandReading reading = ParseCommand("event AppInstall 7 0 true\r");
  ASSERT_TRUE(reading.command) << reading.error;
  auto& event = std::get<EventCommand>(*reading.command);
  EXPECT_EQ(event.name, u"AppInstall");
  EXPECT_EQ(HexOf(event.elements), "07000000 00000000 01 ");
  // The reader takes the last element first, so the checks run backwards through the line: true,
  // then 0, then 7.
  PacketReader reader(event.elements);
  EXPECT_TRUE(reader.PopBool());
  EXPECT_EQ(reader.PopU32(), 0u);
  EXPECT_EQ(reader.PopU32(), 7u);
  EXPECT_EQ(HexOf(std::get<EventCommand>(*ParseCommand("event NetConnect").command).elements), "");
}

TEST(Commands, ExitAndBlankLines) {
  EXPECT_TRUE(std::holds_alternative<ExitCommand>(*ParseCommand("exit").command));
  for (const char* blank : {"", "   ", "\r"}) {
    const CommandReading reading = ParseCommand(blank);
    EXPECT_FALSE(reading.command);
    // An empty error beside a missing command sets a blank line apart from a mistake.
    EXPECT_EQ(reading.error, "");
  }
}

TEST(Commands, MistakesAreNamedAndRunNothing) {
  // 4294967296 is 2^32, one more than a 32-bit app id can hold.
  const struct {
    const char* line;
    const char* error;
  } kCases[] = {
      {"run", "is no app id"},
      {"run x7", "\"x7\" is no app id"},
      {"run 4294967296", "is no app id"},
      {"run -1", "is no app id"},
      {"event", "the name is missing"},
      {"event NetConnect 7 yes", "\"yes\" is neither a number nor true or false"},
      {"event A -3", "\"-3\" is neither"},
      {"exit now", "is no command"},
      {"quit", "\"quit\" is no command"},
  };
  for (const auto& [line, error] : kCases) {
    const CommandReading reading = ParseCommand(line);
    EXPECT_FALSE(reading.command) << line;
    EXPECT_THAT(reading.error, HasSubstr(error)) << line;
  }
}

}  // namespace
}  // namespace velmo::shell
