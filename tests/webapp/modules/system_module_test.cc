/*
 * Runs the system module's script methods in a fake page and compares what reaches the fake host,
 * byte for byte, with what the page passed in. Calls enter through the page, become packets
 * recorded by the host, and come back as return values, callbacks or JSON envelopes in the page's
 * sink. Sharing, version queries and launching the centres are tested without waiting. The
 * wallpaper tests download from a local server and must poll for their envelopes.
 */
#include "webapp/modules/system_module.h"

#include <gmock/gmock.h>

#include <filesystem>

#include "platform/base/files.h"
#include "platform/base/json.h"
#include "tests/support/test_server.h"
#include "tests/support/wait.h"
#include "tests/webapp/script/script_page.h"
#include "webapp/common/folders.h"
#include "webapp/common/text_helpers.h"
#include "webapp/host_connection.h"

namespace velmo {
namespace {

using test::Array;
using test::HexOf;
using test::Object;
using test::PacketBuffer;
using test::ToHex;
using testing::ElementsAre;

class SystemModule : public testing::Test {
 protected:
  // The sink is registered first, so envelopes sent during a test are caught from its start.
  explicit SystemModule(uint32_t app_id = 200002001) : page_(app_id) {
    page_.run_info().accessKey = u"0123456789";
    page_.CallWithKey(u"velmo.onClientEvent", {RefPtr<Dispatch>(sink_)});
    page_.registry().SetBrowser(&browser_);
  }

  // The envelopes that the page's sink received, without spacing.
  std::vector<std::string> Envelopes() {
    // Parsing and printing again removes the spacing, so tests can compare exact text. Reading
    // empties the sink, and an envelope is returned once.
    std::vector<std::string> texts;
    for (const auto& call : sink_->calls) {
      texts.push_back(platform::Json::Parse(WideToUtf8(std::get<std::u16string>(call.at(0))))
                          .ToCompactString());
    }
    sink_->calls.clear();
    return texts;
  }
  // Fills in every field of a typed share, so a test varies only the type, the recipients and the
  // callback.
  test::CallResult ShareEx(std::u16string type, Variant uins = {},
                           RefPtr<Dispatch> callback = nullptr) {
    return page_.CallWithKey(u"velmo.system.shareAppEx",
                             {Object({{u"type", type},
                                      {u"title", u"t"},
                                      {u"pic", u"p"},
                                      {u"content", u"c"},
                                      {u"uins", uins},
                                      {u"callback", RefPtr<Dispatch>(callback)}})});
  }

  // Declared before the page so that it is destroyed after it: the page's registry is given a
  // pointer to this browser.
  test::FakeBrowser browser_;
  test::ScriptPage page_;
  RefPtr<test::FakeFunction> sink_ = test::Function();
};

TEST_F(SystemModule, ShareAppFillsInTheWindowsOwnAppAndFrame) {
  page_.run_info().frameWnd = WindowHandle{42};
  EXPECT_EQ(
      page_.CallWithKey(u"velmo.system.shareApp", {Object({{u"title", u"T"}, {u"msg", u"M"}})})
          .status,
      kOk);
  // An id from the page takes the place of the window's own.
  page_.CallWithKey(u"velmo.system.shareApp", {Object({{u"appID", int32_t(9)}})});
  const auto shares = page_.host().GetCalls(u"ShareAppEx");
  ASSERT_EQ(shares.size(), 2u);
  const OptionalText none;
  // The frame's handle, 42, fills both window fields, and texts that the page left out travel as
  // absent ones.
  EXPECT_EQ(ToHex(shares[0].elements),
            HexOf(200002001u, ShareKind::kFromApp, OptionalText(u"M"), OptionalText(u"T"), none,
                  none, none, none, WindowHandle{42}, WindowHandle{42}, false));
  // Eleven characters cover the first two elements: eight hex digits of the id, a space, and two
  // digits of the kind.
  EXPECT_EQ(ToHex(shares[1].elements).substr(0, 11), HexOf(9u, ShareKind::kFromApp));
}

class StoreSystemModule : public SystemModule {
 protected:
  StoreSystemModule() : SystemModule(kAppStoreId) {}
};

TEST_F(StoreSystemModule, SharesFromTheAppStoreAreThePlatformsOwn) {
  page_.Call(u"velmo.system.shareApp", {Object({})});
  const auto shares = page_.host().GetCalls(u"ShareAppEx");
  // The page gave no id, so the store's own is sent. That id also changes the kind from an app's
  // share to the platform's.
  ASSERT_EQ(shares.size(), 1u);
  EXPECT_EQ(ToHex(shares[0].elements).substr(0, 11), HexOf(kAppStoreId, ShareKind::kFromPlatform));
}

TEST_F(SystemModule, TypedSharesGoToTheirServiceOneAtATime) {
  const auto first = test::Function();
  const auto second = test::Function();
  // This type needs at least one integer recipient. The refused calls leave it free, as the next
  // valid one shows.
  EXPECT_EQ(ShareEx(u"kixbuddy", Array({})).status, kFail);
  EXPECT_EQ(ShareEx(u"kixbuddy", Array({u"x", 2.5})).status, kFail) << "no integers among them";
  // The text between the numbers is skipped, and 5 and 6 go out.
  EXPECT_EQ(ShareEx(u"kixbuddy", Array({int32_t(5), u"x", int32_t(6)}), first).status, kOk);
  // The first share has no answer yet, and a type carries one share at a time. Another type is not
  // held up by it.
  EXPECT_EQ(ShareEx(u"kixbuddy", Array({int32_t(7)}), second).status, kFail);
  EXPECT_EQ(ShareEx(u"zorbel", {}, second).status, kOk);
  // An unknown type is accepted.
  EXPECT_EQ(ShareEx(u"somewhere", {}, second).status, kOk);
  EXPECT_EQ(page_.CallWithKey(u"velmo.system.shareAppEx", {Object({{u"type", u"zorbel"}})}).status,
            kFail);
  // An object can claim any length, here 2^30, so the bound has to be checked before the elements
  // are read one by one. The refused call sends nothing, which the empty ShareAppToWBlog list
  // confirms below.
  EXPECT_EQ(ShareEx(u"kixweibo", Object({{u"length", int32_t{1} << 30}})).status, kInvalidArgument)
      << "a length past the bound is refused before it is read";

  const auto friends = page_.host().GetCalls(u"ShareAppToFriends");
  ASSERT_EQ(friends.size(), 1u);
  // The recipients travel as one block of 32-bit numbers, eight bytes for these two.
  const uint32_t uins[] = {5, 6};
  EXPECT_TRUE(ToHex(friends[0].elements)
                  .starts_with(HexOf(200002001u, Blob(std::as_bytes(std::span(uins)))) + " "));
  EXPECT_EQ(page_.host().GetCalls(u"ShareAppToZorbel").size(), 1u);
  EXPECT_EQ(page_.host().GetCalls(u"ShareAppToWBlog").size(), 0u);
}

TEST_F(SystemModule, TheServicesAnswerReachesTheSharesCallback) {
  const auto weibo = test::Function();
  const auto zorbel = test::Function();
  ShareEx(u"kixweibo", {}, weibo);
  // The same packet, two zeros, means success for this service and failure for the other. The
  // module must therefore read an answer by the service it came from.
  page_.host().SendResult(u"ShareAppToWBlog", PacketBuffer::Of(0u, int32_t{0}));
  ShareEx(u"zorbel", {}, zorbel);
  page_.host().SendResult(u"ShareAppToZorbel", PacketBuffer::Of(0u, int32_t{0}));
  ASSERT_EQ(weibo->calls.size(), 1u);
  EXPECT_EQ(test::ReadText(weibo->calls[0][0], u"result"), u"success");
  EXPECT_EQ(test::ReadMember(weibo->calls[0][0], u"code"), Variant(int32_t{0}));
  EXPECT_EQ(test::ReadText(weibo->calls[0][0], u"description"), u"");
  ASSERT_EQ(zorbel->calls.size(), 1u);
  EXPECT_EQ(test::ReadText(zorbel->calls[0][0], u"result"), u"fail");
  // The type is free again.
  EXPECT_EQ(ShareEx(u"kixweibo", {}, weibo).status, kOk);
}

TEST_F(SystemModule, AShareThatCannotBeSentLeavesItsTypeFree) {
  // With no host the send fails at once and no answer will ever come. If the type stayed marked as
  // busy, the share after reconnecting would be refused as well.
  DisconnectFromHost();
  EXPECT_EQ(ShareEx(u"zorbel", {}, test::Function()).status, kFail);
  ConnectToHost(page_.host(), test::FakeHost::kClassId);
  EXPECT_EQ(ShareEx(u"zorbel", {}, test::Function()).status, kOk);
}

TEST_F(SystemModule, TextsTooLongForTheirSlotAreCutAtACharacter) {
  // The title has 512 UTF-16 units: 510 letters and a pair of two. Keeping only the first half of
  // the pair would leave a broken character at the end, so both halves go and 510 units remain.
  std::u16string title(510, u'a');
  title += u"😀";  // A pair that does not fit.
  page_.CallWithKey(
      u"velmo.system.shareAppEx",
      {Object({{u"type", u"zorbel"}, {u"title", title}, {u"pic", u"p"}, {u"content", u"c"}})});
  const auto shares = page_.host().GetCalls(u"ShareAppToZorbel");
  ASSERT_EQ(shares.size(), 1u);
  PacketBuffer packet = shares[0].elements;
  const auto elements = packet.GetElements();
  ASSERT_EQ(elements.size(), 2u);
  // Four bytes stand before the block in this element. What follows must be exactly one
  // ShareBlock.
  const Blob block = elements[1].subspan(sizeof(uint32_t));
  ASSERT_EQ(block.size(), sizeof(ShareBlock));
  ShareBlock copy;
  // Copied out, as bytes inside a packet need not be aligned for the struct.
  std::memcpy(&copy, block.data(), sizeof copy);
  EXPECT_EQ(std::u16string(copy.title), std::u16string(510, u'a'));
  EXPECT_EQ(std::u16string(copy.content), u"c");
  EXPECT_EQ(std::u16string(copy.picture), u"p");
}

TEST_F(SystemModule, AShareResultReachesSubscribersAndTheFunctionSetLater) {
  page_.host().SendEvent(u"ShareRet", PacketBuffer::Of(7u, 1u));
  // With no subscriber the envelope is dropped, not kept: after addEvent only the second event
  // arrives.
  EXPECT_TRUE(Envelopes().empty());
  page_.CallWithKey(u"velmo.addEvent", {Object({{u"eventName", u"system.shareApp"}})});
  page_.host().SendEvent(u"ShareRet", PacketBuffer::Of(7u, 0u));
  EXPECT_THAT(Envelopes(),
              ElementsAre(R"({"type":"client_event","cmd":"system.shareApp",)"
                          R"("result":{"ret":0,"data":{"shareRet":0}},"seq":"none"})"));
  const auto later = test::Function();
  page_.Call(u"velmo.setEvent", {u"system.shareApp", RefPtr<Dispatch>(later)});
  // The function is called as soon as it is set, with the latest result. That is 0 from the second
  // event, not 1 from the first.
  ASSERT_EQ(later->calls.size(), 1u);
  EXPECT_EQ(test::ReadMember(later->calls[0][0], u"shareRet"), Variant(0u));
}

TEST_F(SystemModule, VersionAndInstanceComeFromTheShell) {
  // The host has no reply set yet, so the call fails.
  EXPECT_EQ(page_.Call(u"velmo.system.getVersion").status, kFail);
  page_.host().SetReply(u"GetVersion", u"3.1");
  // Larger than the greatest signed 32-bit number, 2147483647. The page gets it as text, so it
  // cannot turn negative.
  page_.host().SetReply(u"GetInstanceID", 4000000001u);
  EXPECT_EQ(test::ReadText(page_.Call(u"velmo.system.getVersion").value, u"version"), u"3.1");
  EXPECT_EQ(page_.Call(u"velmo.system.getVersion", {}, false).status, kFail);
  EXPECT_EQ(page_.CallWithKey(u"velmo.system.getInstanceID").value, Variant(u"4000000001"));
}

TEST_F(SystemModule, CentresOpenWithTheirLaunchLines) {
  // A page may not pass 0, while the C++ interface below takes it to mean no particular user. The
  // refused call sends nothing, so four launches are counted, not five.
  EXPECT_EQ(
      page_.CallWithKey(u"velmo.system.runPersonalCenter", {Object({{u"uin", int32_t(0)}})}).status,
      kInvalidArgument);
  EXPECT_EQ(
      page_.CallWithKey(u"velmo.system.runPersonalCenter", {Object({{u"uin", u"12"}})}).status,
      kOk);
  auto* system = FindModule<ISystemModule>(&page_.registry());
  system->RunPersonalCenter(0);
  // Zero leaves velmo_appid out of the line, and only the start source remains.
  system->RunAppStore(0);
  system->RunAppStore(123);
  page_.CallWithKey(u"velmo.system.runSettingCenter", {Object({{u"pageID", u"net"}})});
  const auto runs = page_.host().GetCalls(u"RunApp");
  ASSERT_EQ(runs.size(), 4u);
  EXPECT_EQ(ToHex(runs[0].elements), HexOf(kPersonalCenterId, u"velmo_appstoreparam=12"));
  EXPECT_EQ(ToHex(runs[1].elements), HexOf(kPersonalCenterId, u""));
  EXPECT_EQ(ToHex(runs[2].elements), HexOf(kAppStoreId, u"startSource=web_page"));
  EXPECT_EQ(ToHex(runs[3].elements), HexOf(kAppStoreId, u"velmo_appid=123&startSource=web_page"));
  ASSERT_EQ(page_.host().GetCalls(u"RunSettingCenter").size(), 1u);
  EXPECT_EQ(ToHex(page_.host().GetCalls(u"RunSettingCenter")[0].elements), HexOf(u"net"));
}

class Wallpaper : public SystemModule {
 protected:
  void Serve(const std::string& path, std::string type,
             test::Response::Ending ending = test::Response::Ending::kWhole) {
    server_.Serve(path, {.body = "picture", .type = std::move(type), .ending = ending});
  }
  void Set(const std::string& path, std::u16string style = u"center") {
    page_.CallWithKey(u"velmo.system.setWallpaper",
                      {Object({{u"url", Utf8ToWide(server_.GetUrl(path))}, {u"type", style}})});
  }
  // Envelopes() empties the sink on each poll, so the answers are gathered across polls. Otherwise
  // two that arrive apart would never add up to the count.
  std::vector<std::string> WaitForAnswers(size_t count) {
    std::vector<std::string> answers;
    EXPECT_TRUE(test::WaitUntil([&] {
      for (std::string& envelope : Envelopes()) answers.push_back(std::move(envelope));
      return answers.size() >= count;
    }));
    return answers;
  }
  // The envelope for one request: 0 for a wallpaper that was set, 1 for any failure.
  static std::string Answer(int ret) {
    return R"({"type":"client_callback","cmd":"system.setWallpaper","result":{"ret":)" +
           std::to_string(ret) + R"(},"seq":"none"})";
  }
  std::vector<std::u16string> TempFiles() { return platform::ListFiles(GetVelmoTempFolder()); }

  test::TestServer server_;
};

TEST_F(Wallpaper, APictureIsNamedForItsTypeAndHandedToTheShell) {
  page_.host().SetReply(u"SetVelmoBkg", true);
  Serve("/a", "image/jpeg");
  Set("/a");
  EXPECT_THAT(WaitForAnswers(1), ElementsAre(Answer(0)));
  const auto files = TempFiles();
  ASSERT_EQ(files.size(), 1u);
  // The ending is taken from the content type, image/jpeg, since the path "/a" has none.
  EXPECT_TRUE(files[0].ends_with(u".jpeg"));
  EXPECT_EQ(platform::ReadFile(files[0]), "picture");
  const auto calls = page_.host().GetCalls(u"SetVelmoBkg");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].class_id, ResolveClassId(kDefaultClassId));
  // The last three elements are compared. The 4 among them is the style that "center" maps to.
  EXPECT_TRUE(ToHex(calls[0].elements).ends_with(" " + HexOf(0u, 4u, false))) << "style center";
}

TEST_F(Wallpaper, WhatIsNoPictureIsAnsweredWithAFailureAndDeleted) {
  Serve("/gif", "image/gif");
  // The type is matched whole, so even a JPEG type fails once a parameter follows it.
  Serve("/param", "image/jpeg; charset=x");
  Set("/gif");
  EXPECT_THAT(WaitForAnswers(1), ElementsAre(Answer(1)));
  Set("/param");
  EXPECT_THAT(WaitForAnswers(1), ElementsAre(Answer(1)));
  // Nothing is served at this path. The page still gets its answer, as it does for a wrong type.
  Set("/missing");
  EXPECT_THAT(WaitForAnswers(1), ElementsAre(Answer(1)));
  EXPECT_TRUE(TempFiles().empty());
  EXPECT_TRUE(page_.host().GetCalls(u"SetVelmoBkg").empty());
}

TEST_F(Wallpaper, TheShellsRefusalAndAnUnstartableDownloadFail) {
  page_.host().SetReply(u"SetVelmoBkg", false);
  Serve("/a", "image/png");
  // Style names are matched with their case, so this one maps to 0. The picture is still offered
  // to the shell, and the failure comes from the shell's refusal.
  Set("/a", u"Center");
  EXPECT_THAT(WaitForAnswers(1), ElementsAre(Answer(1)));
  EXPECT_TRUE(ToHex(page_.host().GetCalls(u"SetVelmoBkg").at(0).elements)
                  .ends_with(" " + HexOf(0u, 0u, false)))
      << "a style in another case is none";
  // No download starts, yet the page hears of it through the usual envelope. A call without any
  // address is refused by its status instead.
  page_.CallWithKey(u"velmo.system.setWallpaper", {Object({{u"url", u"not a url"}})});
  EXPECT_THAT(WaitForAnswers(1), ElementsAre(Answer(1)));
  EXPECT_EQ(page_.CallWithKey(u"velmo.system.setWallpaper", {Object({})}).status, kInvalidArgument);
}

TEST_F(Wallpaper, ASecondRequestReplacesTheFirst) {
  page_.host().SetReply(u"SetVelmoBkg", true);
  Serve("/slow", "image/png", test::Response::Ending::kSilent);
  Serve("/b", "image/bmp");
  // This request never completes by itself. If the second did not replace it, it would still be
  // running when the module shuts down.
  Set("/slow");
  Set("/b");
  EXPECT_THAT(WaitForAnswers(1), ElementsAre(Answer(0)));
  // Ending the module must not produce a late answer for the replaced request.
  page_.registry().Shutdown();
  EXPECT_TRUE(Envelopes().empty());
  EXPECT_EQ(page_.host().GetCalls(u"SetVelmoBkg").size(), 1u);
}

}  // namespace
}  // namespace velmo
