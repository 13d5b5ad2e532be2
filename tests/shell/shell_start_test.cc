/*
 * Starts the real velmo-shell binary with settings that keep it from opening and checks its exit
 * status and what it prints. RunShell collects both once the process has ended, and
 * IsOneLineSaying then checks the form of the message. The arguments, catalogue, trace file,
 * display and fonts are each tried, and the help text last.
 */
#include <gmock/gmock.h>

#include <filesystem>

#include "tests/support/child_process.h"
#include "tests/support/private_home.h"

namespace velmo {
namespace {

using testing::MatchesRegex;

constexpr int kBadStart = 2;

std::string GetShell() { return test::GetBinFolder() / "velmo-shell"; }

struct Ending {
  std::optional<int> status;
  std::string errors;
};

Ending RunShell(std::vector<std::string> command) {
  test::ChildProcess shell(command);
  // Nothing is ever written to the shell, so its input is closed at once.
  shell.CloseInput();
  const std::optional<int> status = shell.WaitForExit();
  // Read only after the exit, when the shell can write no more.
  return {status, shell.GetErrors()};
}

// One line that says what is wrong.
MATCHER_P(IsOneLineSaying, text, "") {
  // The first line break has to be the last character, which rules out a second line. For empty
  // output both sides of that comparison are the largest size_t and so match; the prefix check
  // then refuses it.
  return arg.find('\n') == arg.size() - 1 && arg.starts_with("velmo-shell: ") &&
         arg.find(text) != std::string::npos;
}

TEST(ShellStart, BadArgumentsEndWithOneLineAndStatusTwo) {
  const auto good = test::WriteHomeFile("good.json", R"({"apps": []})");
  // Each case has one thing wrong. The repeated option names a file that is itself a good
  // catalogue, and an empty file name counts as none given.
  const struct {
    std::vector<std::string> arguments;
    const char* says;
  } kCases[] = {
      {{"--bogus"}, "unknown option --bogus"},
      {{"--catalog"}, "--catalog needs a file"},
      {{"--trace", ""}, "--trace needs a file"},
      {{"--catalog", good, "--catalog", good}, "--catalog is given twice"},
      {{"x200002001"}, "\"x200002001\" is no app id"},
      {{"0"}, "\"0\" is no app id"},
      {{"4294967296"}, "is no app id"},
      {{"7", "a=b", "c"}, "too many arguments"},
  };
  for (const auto& [arguments, says] : kCases) {
    std::vector<std::string> command = {GetShell()};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const Ending ending = RunShell(command);
    EXPECT_EQ(ending.status, kBadStart) << says;
    EXPECT_THAT(ending.errors, IsOneLineSaying(says));
    // The usage stands in the same line as the mistake, because the matcher above allows no second
    // one.
    EXPECT_THAT(ending.errors, testing::HasSubstr("usage: velmo-shell [--catalog FILE]"));
  }
}

TEST(ShellStart, ABadCatalogueOrTraceEndsWithOneLineAndStatusTwo) {
  const auto broken = test::WriteHomeFile("broken.json", R"({"apps": [{"id": 7}, {"id": 7}]})");
  const auto good = test::WriteHomeFile("good.json", R"({"apps": []})");
  // The first catalogue is valid JSON that breaks a rule of the catalogue, the second does not
  // exist. The third is good, so only the trace path, whose folders are missing, can stop the
  // start.
  const struct {
    std::vector<std::string> arguments;
    std::string says;
  } kCases[] = {
      {{"--catalog", broken}, "bad catalogue " + broken.string() + ": app 7 is listed twice"},
      {{"--catalog", test::GetHome() / "missing.json"}, "it cannot be read"},
      {{"--catalog", good, "--trace", test::GetHome() / "no/such/folder/trace"},
       "cannot write the trace"},
  };
  for (const auto& [arguments, says] : kCases) {
    std::vector<std::string> command = {GetShell()};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const Ending ending = RunShell(command);
    EXPECT_EQ(ending.status, kBadStart) << says;
    EXPECT_THAT(ending.errors, IsOneLineSaying(says));
  }
}

TEST(ShellStart, WithoutADisplayItSaysSoAndEndsWithStatusTwo) {
  // Once without a catalogue and once with an empty object, which is accepted as a catalogue: the
  // start gets as far as the display in both cases.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{}, {"--catalog", test::WriteHomeFile("c.json", "{}")}}) {
    std::vector<std::string> command = {"env",     "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY",
                                        GetShell()};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const Ending ending = RunShell(command);
    EXPECT_EQ(ending.status, kBadStart);
    EXPECT_THAT(ending.errors, IsOneLineSaying("no display"));
  }
}

TEST(ShellStart, WithoutAFaceForTheRuntimesTextsItSaysSoInOneLine) {
  // A font configuration of an empty folder: no face covers anything.
  const std::string folder = test::GetHome() / "no-fonts";
  std::filesystem::create_directories(folder);
  // The cache folder is set as well, so that fontconfig keeps its cache for this configuration in
  // the private home.
  const std::string config = test::WriteHomeFile(
      "fonts.conf", "<?xml version=\"1.0\"?><fontconfig><dir>" + folder + "</dir><cachedir>" +
                        folder + "</cachedir></fontconfig>");
  // The display is taken away too, so each run ends by itself right after the font check.
  const auto run = [&](std::vector<std::string> settings) {
    std::vector<std::string> command = {"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY"};
    command.insert(command.end(), settings.begin(), settings.end());
    command.insert(command.end(), {GetShell(), "--catalog", test::WriteHomeFile("c.json", "{}")});
    return RunShell(command).errors;
  };
  const std::string without = run({"FONTCONFIG_FILE=" + config});
  // The whole output has to match: the font warning comes first and does not stop the start, which
  // goes on to fail for want of a display.
  EXPECT_THAT(without, MatchesRegex("\\[3 font_check.cc:[0-9]+\\] shell: No installed font covers "
                                    "the runtime's Chinese texts, .* fonts-noto-cjk\n"
                                    "velmo-shell: no display.*\n"));
  // The same run with the usual fonts prints no warning, so the one above comes from the
  // configuration and not from the missing display.
  EXPECT_THAT(run({}), IsOneLineSaying("no display")) << "the machine's own fonts cover them";
}

TEST(ShellStart, HelpShowsTheUsage) {
  test::ChildProcess shell({GetShell(), "--help"});
  // Help was asked for, so the usage goes to standard output and the status is 0, unlike the usage
  // printed after a mistake.
  EXPECT_EQ(shell.WaitForExit(), 0);
  EXPECT_THAT(shell.GetOutput(),
              MatchesRegex("usage: velmo-shell \\[--catalog FILE\\] \\[--trace FILE\\] "
                           "\\[APP_ID \\[LAUNCH_LINE\\]\\]\n"));
}

}  // namespace
}  // namespace velmo
