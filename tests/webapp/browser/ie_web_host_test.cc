#include "webapp/browser/ie_web_host.h"

#include <gtest/gtest.h>

namespace velmo {
namespace {

using platform::CommandGroup;

TEST(ScriptErrorScript, EscapesEveryCharacterThatWouldEndTheString) {
  EXPECT_EQ(EscapeScriptString(u"say \"hi\" \\ now\r\nnext\u2028\u2029\t"),
            u"say \\\"hi\\\" \\\\ now\\r\\nnext\\u2028\\u2029\\u0009");
}

TEST(ScriptErrorScript, CarriesTheFieldsInOrderWithThePercentEncodedUrl) {
  EXPECT_EQ(IEWebHost::MakeScriptErrorScript(12, 5, 0, u"x is \"undefined\"",
                                             u"http://a.localhost/my page/ü.html"),
            u"try{velmo.scriptErrorOn3rd({url:\"http%3A%2F%2Fa%2Elocalhost%2Fmy%20page%2F%C3%BC%2Ehtml\","
            u"msg:\"x is \\\"undefined\\\"\",line:12,character:5,code:0});}catch(e){}");
}

TEST(IEWebHost, AnswersOnlyTheCommandsItKnows) {
  IEWebHost host;
  struct Case {
    CommandGroup group;
    uint32_t command;
    HResult result;
  };
  const Case cases[] = {
      {CommandGroup::kStandard, platform::kCommandClose, kOk},
      {CommandGroup::kStandard, 44, platform::kCommandUnknownGroup},
      {CommandGroup::kShellDocView, 38, kOk},
      {CommandGroup::kShellDocView, 37, platform::kCommandUnknownGroup},
      {CommandGroup::kExplorer, 8, kOk},
      {CommandGroup::kExplorer, 75, kOk},
      {CommandGroup::kExplorer, 9, platform::kCommandUnknownGroup},
      {CommandGroup::kDocHostCommandHandler, 41, platform::kCommandNotSupported},
      {CommandGroup::kOther, platform::kCommandShowScriptError, platform::kCommandUnknownGroup},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(host.Exec(c.group, c.command, nullptr, nullptr), c.result)
        << static_cast<int>(c.group) << " " << c.command;
  }
  Variant out;
  EXPECT_EQ(host.Exec(CommandGroup::kDocHostCommandHandler, platform::kCommandShowScriptError,
                      nullptr, &out),
            kOk);
  EXPECT_EQ(out, Variant(true)) << "handled, so the page shows no dialog";
  EXPECT_EQ(host.QueryStatus(CommandGroup::kDocHostCommandHandler,
                             platform::kCommandShowScriptError),
            platform::kCommandUnknownGroup);
}

}  // namespace
}  // namespace velmo
