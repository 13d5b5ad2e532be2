/*
 * Checks what the call wrappers hand to the shell and how they read its replies. Each row of
 * kCatalogue pairs a call with the API name, mode and packed bytes expected of it; one test runs
 * the rows against a FakeHost, and another runs them without one and against one that refuses. A
 * FakeHost acts as the link to the shell while it exists, so a call made before one is constructed
 * fails. The remaining tests cover size limits, the class id and replies that are short or
 * disagree with themselves.
 */
#include "webapp/host_calls.h"

#include <gmock/gmock.h>

#include "tests/support/fake_host.h"
#include "webapp/common/text_helpers.h"

namespace velmo {
namespace {

using enum test::CallMode;
using test::FakeHost;
using testing::ElementsAre;

constexpr ClassId kClass = 3;
constexpr WindowHandle kWindow{0x21};
constexpr uint32_t kIds[] = {1, 2};

// These take the outputs of the calls. They are globals so that the rows' lambdas need no captures
// and a test can see afterwards whether a failed call touched them.
uint32_t number;
bool flag;
std::u16string text;
std::vector<uint32_t> list;
AppInfoRecord record;

// Each byte is two hex digits.
std::string Zeros(size_t bytes) { return std::string(bytes * 2, '0'); }

const ShareBlock kBlock{.title = u"t", .content = u"c", .picture = u"p"};
// The block starts with its size in little-endian order, 0x1800 or 6144 bytes, which is 1024 for
// the title, 3072 for the content and 2048 for the picture. Each field holds one byte of text here
// and is filled up with zeros.
const std::string kBlockHex =
    "00180000" + ("74" + Zeros(1023)) + ("63" + Zeros(3071)) + ("70" + Zeros(2047));
const std::u16string kPaths[] = {u"a", u"b"};

// The elements are written in hex with a space between them. Numbers are little-endian, and a text
// is UTF-16 with its terminator, so u"a" reads 61000000.
struct CatalogueRow {
  const char16_t* api;
  test::CallMode mode;
  std::string elements;
  std::function<HResult()> call;
};

// clang-format off
const CatalogueRow kCatalogue[] = {
  {u"RegisterEvent", kPost, "61000000", [] { return RegisterEventCall(u"a", kClass); }},
  {u"UnRegisterEvent", kPost, "61000000", [] { return UnRegisterEventCall(u"a", kClass); }},
  {u"ButtonReport", kPost, "610020000000", [] { return ReportButton(u"a ", kClass); }},
  {u"QueryAppInfoEx", kSync, "07000000", [] { return RequestAppInfoEx(7, record, kClass); }},
  {u"QueryAppInfo", kSync, "07000000 61000000", [] { return QueryAppInfoCall(7, u"a", text, kClass); }},
  {u"IsAppDown", kSync, "07000000", [] { return IsAppDownCall(7, flag, kClass); }},
  {u"Feedback", kPost, "", [] { return FeedbackCall(kClass); }},
  {u"GetLoginStatu", kSync, "", [] { return GetLoginStatuCall(number, kClass); }},
  {u"FirstQuery", kSync, "", [] { return FirstQueryCall(flag, kClass); }},
  {u"ShareAppEx", kAsync, "07000000 02 61000000 62000000  63000000 0000 64000000 21000000 00000000 01", [] {
    // An absent text goes out as an element of no bytes, which leaves two spaces in a row in the
    // expected hex. An empty text still has its terminator and reads 0000.
    return ShareAppExCall({7, ShareKind::kFromApp, u"a", u"b", std::nullopt, u"c", u"", u"d",
                           kWindow, WindowHandle::kNone, true}, kClass); }},
  {u"Share2WBlog", kPost, "07000000 21000000 01 00", [] { return Share2WBlogCall(7, kWindow, true, kClass); }},
  {u"TlvWordReport", kPost, "07000000 08 0900", [] { return TlvWordReportCall(7, 8, 9, kClass); }},
  {u"OfflineLogic", kAsyncWithAck, "02000000 21000000", [] { return OfflineLogicCall(kWindow, kClass); }},
  {u"GetVelmoIDCallback", kAsync, "07000000", [] { return GetVelmoIDCallbackCall(7, {}, kClass); }},
  {u"DoPreInstallAnimation", kPost, "07000000 61000000 ffffffff 02000000 03000000 04000000", [] {
    // The rectangle is sent as four separate signed numbers, so -1 reads ffffffff.
    return DoPreInstallAnimationCall(7, u"a", {-1, 2, 3, 4}, kClass); }},
  {u"CheckAppInstalled", kSync, "07000000", [] { return CheckAppInstalledCall(7, flag, kClass); }},
  {u"GetUpdateList", kSync, "", [] { return GetUpdateListCall(list, kClass); }},
  {u"GetAppCount", kSync, "", [] { return GetAppCountCall(number, kClass); }},
  {u"GetAppList", kSync, "02000000 080000000100000002000000", [] { return GetAppListCall(kIds, text, kClass); }},
  {u"InstallApp", kPost, "07000000 ffffffff", [] { return InstallAppCall(7, -1, kClass); }},
  {u"UninstallApp", kPost, "07000000", [] { return UninstallAppCall(7, kClass); }},
  {u"UpdateAppInfo", kSync, "07000000", [] { return UpdateAppInfoCall(7, kClass); }},
  {u"APPClickReport", kPost, "07000000 0000 0000 05000000 00 00", [] { return APPClickReportCall(7, 5, kClass); }},
  {u"RunApp", kAsync, "07000000 61000000", [] { return RunAppCall(7, u"a", {}, kClass); }},
  {u"RunSettingCenter", kPost, "61000000", [] { return RunSettingCenterCall(u"a", kClass); }},
  {u"GetInstanceID", kSync, "", [] { return GetInstanceIDCall(number, kClass); }},
  {u"GetVersion", kSync, "", [] { return GetVersionCall(text, kClass); }},
  {u"SetVelmoBkg", kSync, "02000000 1004000061" + Zeros(519) + "62" + Zeros(519) + " 08000000 04000000 01", [] {
    // Paths travel as one blob of fixed fields, 260 UTF-16 units or 520 bytes each. Two of them
    // make 1040 bytes, the 10040000 at the blob's start, after the count of 2.
    return SetVelmoBkgCall({kPaths, 8, 4, true}, flag, kClass); }},
  {u"ShareAppToFriends", kAsync, "07000000 080000000100000002000000 " + kBlockHex, [] {
    // The ids go as a blob with its length in bytes, 8 for two ids. Unlike GetAppList, this call
    // sends no separate count before it.
    return ShareAppToFriendsCall(7, kIds, kBlock, {}, kClass); }},
  {u"ShareAppToZorbel", kAsync, "07000000 " + kBlockHex, [] { return ShareAppToZorbelCall(7, kBlock, {}, kClass); }},
  {u"ShareAppToWBlog", kAsync, "07000000 " + kBlockHex, [] { return ShareAppToWBlogCall(7, kBlock, {}, kClass); }},
  {u"AppDurationReport", kPost, "07000000 0900", [] { return AppDurationReportCall(7, 9, kClass); }},
  {u"GetCurrentAccount", kSync, "", [] { return GetCurrentAccountCall(number, kClass); }},
};
// clang-format on

TEST(HostCalls, SendTheirElementsInTheirMode) {
  for (const CatalogueRow& row : kCatalogue) {
    SCOPED_TRACE(WideToUtf8(row.api));
    // A fresh host for each row keeps the recorded calls down to that row's own.
    FakeHost host;
    EXPECT_EQ(row.call(), kOk);
    // This has to stop the test on failure, since the checks below index the first call.
    ASSERT_EQ(host.calls.size(), 1u);
    EXPECT_EQ(host.calls[0].api, row.api);
    EXPECT_EQ(host.calls[0].class_id, 3u);
    EXPECT_EQ(host.calls[0].mode, row.mode);
    EXPECT_EQ(test::ToHex(host.calls[0].elements), row.elements);
  }
}

TEST(HostCalls, FailWithoutALinkOrAnAnswerAndLeaveTheirOutputs) {
  // Known values are set first because the catalogue test writes to the same globals.
  number = 5;
  text = u"kept";
  for (const CatalogueRow& row : kCatalogue) {
    SCOPED_TRACE(WideToUtf8(row.api));
    // No host exists yet in this pass of the loop, so this is the case without a link; the one
    // below has a link that refuses.
    EXPECT_EQ(row.call(), kFail);
    FakeHost host;
    host.Refuse(row.api);
    EXPECT_EQ(row.call(), kFail);
  }
  EXPECT_EQ(number, 5u);
  EXPECT_EQ(text, u"kept");
}

TEST(HostCalls, SendNothingThatCannotBeWrittenWhole) {
  FakeHost host;
  // A path of 260 units fills its field and leaves no room for the terminator, so it is refused
  // and not cut.
  const std::u16string too_long_path[] = {std::u16string(260, u'a')};
  // The limit is in bytes and each character takes two, so this text is about twice too long.
  EXPECT_EQ(ReportButton(std::u16string(test::PacketBuffer::kMaxBytes, u'a'), kClass), kFail);
  EXPECT_EQ(SetVelmoBkgCall({too_long_path}, flag, kClass), kFail);
  // An empty list of ids is refused as well.
  EXPECT_EQ(GetAppListCall({}, text, kClass), kFail);
  // Each failure comes before anything is handed to the host, so no partial packet goes out.
  EXPECT_TRUE(host.calls.empty());
}

TEST(HostCalls, ReplaceOnlyTheDefaultClassId) {
  FakeHost host;
  FeedbackCall(kDefaultClassId);
  // Zero is a class id like others and is passed on; only kDefaultClassId gives way to the host's
  // own.
  FeedbackCall(0);
  EXPECT_EQ(host.calls[0].class_id, FakeHost::kClassId);
  EXPECT_EQ(host.calls[1].class_id, 0u);
}

TEST(HostCalls, ReadAnAppsInformationFromTheEnd) {
  FakeHost host;
  // The reply is read from its last element backwards. That element has two bytes where the width
  // needs four, so the width becomes 0, yet the element is used up and the height still gets 480.
  host.SetReply(u"QueryAppInfoEx", u"engine", u"key", u"login", u"url", u"name", u"start", u"large",
                u"small", 10001u, true, false, true, false, true, 480u, uint16_t{640});
  // The stale text shows that fields for which the reply has nothing left are cleared, not kept.
  AppInfoRecord info{.furtherTexts = {u"stale"}};
  ASSERT_EQ(RequestAppInfoEx(7, info, kClass), kOk);
  EXPECT_THAT((std::array{info.defaultWidth, info.defaultHeight, info.userNumber}),
              ElementsAre(0, 480, 10001));
  EXPECT_THAT((std::array{info.showMaxButton, info.showMinButton, info.showTopmostButton,
                          info.showFullScreenButton, info.multiTab}),
              ElementsAre(true, false, true, false, true));
  EXPECT_THAT(
      (std::array{info.smallIconPath, info.largeIconPath, info.startPicturePath, info.appName,
                  info.runUrl, info.needLogin, info.clientKey, info.engineName,
                  info.furtherTexts[0]}),
      ElementsAre(u"small", u"large", u"start", u"name", u"url", u"login", u"key", u"engine", u""));
}

TEST(HostCalls, CutTheUpdateListToBothItsCountAndItsBlob) {
  FakeHost host;
  // With a count of 1 and two ids in the blob, one id is taken. With a huge count the blob sets
  // the end, so two are taken and nothing is read beyond it.
  for (const auto& [count, expected] :
       {std::pair{1u, std::vector{1u}}, {0xFFFFFFFFu, std::vector{1u, 2u}}}) {
    host.SetReply(u"GetUpdateList", count, std::as_bytes(std::span(kIds)));
    ASSERT_EQ(GetUpdateListCall(list, kClass), kOk);
    EXPECT_EQ(list, expected);
  }
}

}  // namespace
}  // namespace velmo
