/*
 * Checks how event listeners and reply callbacks are stored, run and removed. Listeners are filed
 * under an event name, and the shell is told when a name gets its first listener and loses its
 * last. Callbacks of asynchronous calls wait in the host's result tables and leave them when their
 * reply arrives. Both kinds carry an owner pointer, by which RemoveHostEventListeners finds them.
 * The tests play the shell's part through FakeHost, sending events and results by hand.
 */
#include "webapp/host_events.h"

#include <gmock/gmock.h>

#include "tests/support/fake_host.h"
#include "webapp/host_calls.h"

namespace velmo {
namespace {

using test::PacketBuffer;
using testing::ElementsAre;
using testing::MockFunction;

class HostEvents : public testing::Test {
 protected:
  // A handler that notes its name when it runs.
  HostHandler<> Note(const void* owner, std::string name) {
    return {owner, [this, name] { heard_.push_back(name); }};
  }

  test::FakeHost host_;
  std::vector<std::string> heard_;
  // Only the addresses of these members matter: they are three distinct owners.
  const int first_ = 0;
  const int second_ = 0;
  const int third_ = 0;
};

TEST_F(HostEvents, TheShellHearsOfANamesFirstAndLastListenerOnly) {
  AddNetConnectListener(Note(&first_, "first"), kDefaultClassId);
  AddNetConnectListener(Note(&second_, "second"), kDefaultClassId);
  host_.SendEvent(u"NetConnect");
  // Nobody listens to this name, so it leaves no note.
  host_.SendEvent(u"NetDisconnect");
  RemoveHostEventListeners(&first_, kDefaultClassId);
  host_.SendEvent(u"NetConnect");
  EXPECT_THAT(heard_, ElementsAre("first", "second", "second"));
  // The second listener sent nothing, since the shell already reports this name.
  ASSERT_EQ(host_.calls.size(), 1u);
  EXPECT_EQ(host_.calls[0].api, u"RegisterEvent");

  RemoveHostEventListeners(&second_, kDefaultClassId);
  ASSERT_EQ(host_.calls.size(), 2u);
  EXPECT_EQ(host_.calls[1].api, u"UnRegisterEvent");
  EXPECT_EQ(test::ToHex(host_.calls[1].elements), test::HexOf(u"NetConnect"));
  // The name itself leaves the table with its last listener, so no empty entry stays behind.
  EXPECT_TRUE(host_.GetEventTable().empty());
}

TEST_F(HostEvents, ArgumentsArriveInWrittenOrderAndMissingOnesAsZero) {
  MockFunction<void(uint32_t, uint32_t, bool)> on_install;
  AddAppInstallListener({&first_, on_install.AsStdFunction()}, kDefaultClassId);
  EXPECT_CALL(on_install, Call(7, 8, true));
  EXPECT_CALL(on_install, Call(0, 9, false));
  host_.SendEvent(u"AppInstall", PacketBuffer::Of(7u, 8u, true));
  // Arguments are matched from the end. With one missing, 9 and false fill the last two places and
  // the first becomes 0.
  host_.SendEvent(u"AppInstall", PacketBuffer::Of(9u, false));
}

TEST_F(HostEvents, AListenerMayChangeTheListWhileItRuns) {
  // The handler removes itself and then reads its captured name. The text is long enough to live
  // on the heap, so the handler must be kept alive until it returns, or that read would touch
  // freed memory.
  const auto rearrange = [this, name = std::string("a text too long to be stored in place")] {
    RemoveHostEventListeners(&first_, kDefaultClassId);
    RemoveHostEventListeners(&second_, kDefaultClassId);
    AddNetConnectListener(Note(&third_, "added"), kDefaultClassId);
    heard_.push_back(name.substr(0, 6));
  };
  AddNetConnectListener({&first_, rearrange}, kDefaultClassId);
  AddNetConnectListener(Note(&second_, "removed"), kDefaultClassId);
  // In this round the second listener is removed before its turn, and the added one has to wait.
  // The next event reaches only the added one.
  host_.SendEvent(u"NetConnect");
  host_.SendEvent(u"NetConnect");
  EXPECT_THAT(heard_, ElementsAre("a text", "added"));
}

TEST_F(HostEvents, AReplyReachesItsOwnCallbackOnce) {
  MockFunction<void(uint32_t, bool)> on_run;
  MockFunction<void(const std::u16string&)> on_id;
  MockFunction<void(int32_t)> on_offline;
  uint32_t ack = 0;
  host_.SetReply(u"OfflineLogic", 4u);
  RunAppCall(7, u"", {&first_, on_run.AsStdFunction()}, kDefaultClassId);
  GetVelmoIDCallbackCall(7, {&first_, on_id.AsStdFunction()}, kDefaultClassId);
  OfflineLogicCall(2, {}, ack, {&first_, on_offline.AsStdFunction()}, kDefaultClassId);
  // The acknowledgement is there as soon as the call returns, before the result is sent.
  EXPECT_EQ(ack, 4u);

  EXPECT_CALL(on_run, Call(7, true));
  EXPECT_CALL(on_id, Call(std::u16string(u"id")));
  EXPECT_CALL(on_offline, Call(-3));
  // Each expectation allows a single call, so the second round fails the test if a callback is
  // still stored.
  for (int round = 0; round < 2; ++round) {
    host_.SendResult(u"RunApp", PacketBuffer::Of(7u, true));
    host_.SendResult(u"GetVelmoIDCallback", PacketBuffer::Of(u"id"));
    host_.SendResult(u"OfflineLogic", PacketBuffer::Of(-3));
  }
}

TEST_F(HostEvents, CallbacksGoWithTheirOwnerAndTheShellsOwnStay) {
  struct ShellsOwn : Event {
    void Invoke(ResultPacket&) override {}
  };
  // This entry goes straight into the table, as one that the shell put there itself and that has
  // no owner of ours.
  host_.GetEventTable()[u"NetConnect"].push_back(std::make_shared<ShellsOwn>());
  AddNetConnectListener(Note(&second_, "second"), kDefaultClassId);
  RunAppCall(7, u"", {&first_, [](uint32_t, bool) {}}, kDefaultClassId);
  GetVelmoIDCallbackCall(7, {&second_, [](const std::u16string&) {}}, kDefaultClassId);

  RemoveHostEventListeners(&first_, kDefaultClassId);
  // The RunApp callback belonged to the first owner and is gone, while the other table keeps the
  // callback of the second.
  EXPECT_TRUE(host_.GetResultTable1().empty());
  EXPECT_EQ(host_.GetResultTable2().size(), 1u);

  // A null owner stands for all owners, but the shell's own entry still has to remain.
  RemoveHostEventListeners(nullptr, kDefaultClassId);
  EXPECT_TRUE(host_.GetResultTable2().empty());
  EXPECT_EQ(host_.GetEventTable()[u"NetConnect"].size(), 1u);
}

}  // namespace
}  // namespace velmo
