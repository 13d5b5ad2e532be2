#include "webapp/browser/perf_log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/base/files.h"
#include "platform/base/json.h"
#include "platform/base/text.h"
#include "platform/perflog/perflog_exports.h"

namespace velmo {
namespace {

using platform::Json;

std::vector<Json> ReadLog() {
  const std::u16string path = platform::GetAppDataPath() + u'\\' + perflog::kPerfLogFolder +
                              u'\\' + perflog::kPerfLogFileName;
  std::vector<Json> lines;
  for (const std::u16string& line :
       platform::SplitText(platform::Utf8ToWide(platform::ReadFile(path).value_or("")), u'\n'))
    lines.push_back(Json::Parse(platform::WideToUtf8(line)));
  return lines;
}

TEST(PerfLog, WritesEveryStageAfterOneInitialisation) {
  PerfUtil::PerfLog& log = PerfUtil::PerfLog::Instance();
  log.LogAppTimestamp(200002001, PerfUtil::kStageWindowCreated);
  log.LogAppTimestamp(200002001, PerfUtil::kStageWindowShown);
  log.LogAppTimestamp(200002002, PerfUtil::kStagePageLoaded);
  log.CallLogAppMenInfo(200002001);
  EXPECT_TRUE(log.IsLoaded());

  const std::vector<Json> lines = ReadLog();
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0].Get("event").AsString(), "init");
  EXPECT_EQ(lines[1].Get("stage").AsInteger(), 2);
  EXPECT_EQ(lines[2].Get("stage").AsInteger(), 3);
  EXPECT_EQ(lines[3].Get("appId").AsInteger(), 200002002);
  EXPECT_EQ(lines[3].Get("stage").AsInteger(), 4);
  EXPECT_EQ(lines[4].Get("event").AsString(), "memory");
  EXPECT_GT(lines[4].Get("VmRSS").AsInteger().value_or(0), 0);
}

TEST(PerfLog, WithoutTheProgramFolderNothingIsLoadedAndNothingFails) {
  unsetenv("VelmoBinPath");
  PerfUtil::PerfLog& log = PerfUtil::PerfLog::Instance();
  log.LogAppTimestamp(200002001, PerfUtil::kStageWindowCreated);
  log.CallLogAppMenInfo(200002001);
  EXPECT_FALSE(log.IsLoaded());
  EXPECT_TRUE(ReadLog().empty());
}

}  // namespace
}  // namespace velmo
