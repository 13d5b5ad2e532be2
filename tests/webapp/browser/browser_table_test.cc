/*
 * Drives a BrowserTable with fake browsers that write what the table asks of them into one shared
 * list, so a test can check both the requests and their order. The registries are real
 * BrowserServiceImpl objects over a recording module host, which lets an event sent through the
 * table travel on to script callbacks and window modules. Browsers and registries are handed over
 * as unique pointers and afterwards reached by browser id. An ended browser leaves the table at
 * once but is freed only when the pending deletes run, so the shared list has to outlive that
 * step.
 */
#include "webapp/browser/browser_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/delete_soon.h"
#include "tests/webapp/browser/report_reader.h"
#include "tests/webapp/script/script_page.h"
#include "webapp/interfaces/velmo_module.h"
#include "webapp/modules/browser_service_impl.h"
#include "webapp/script/objects/web_external.h"

namespace velmo {
namespace {

// A browser that notes what the table asks of it. The table's own behaviour is under test, so
// no page is needed.
class NotingBrowser final : public test::FakeBrowser {
 public:
  explicit NotingBrowser(std::vector<std::string>* notes) : notes_(notes) {}
  // The destructor writes into the list too, so a test can tell a browser that was merely
  // destroyed from one that has been deleted.
  ~NotingBrowser() override { notes_->push_back("freed"); }

  bool Destroy() override { return Note("Destroy"); }
  // Null gets a note of its own, so that detaching can be told from binding.
  bool SetExternal(Dispatch* external) override {
    external_ = external;
    return Note(external ? "SetExternal" : "SetExternal(null)");
  }
  void SetRegistry(BrowserService* registry) override {
    registry_ = registry;
    Note("SetRegistry");
  }
  // The handler is kept as a plain pointer, through which a test raises events as an engine would.
  bool SetEventHandler(IVLBrowserEvent* handler) override {
    handler_ = handler;
    return Note(handler ? "SetEventHandler" : "SetEventHandler(null)");
  }

  // Reports success whatever was asked, so no outcome in these tests stems from a browser that
  // refuses.
  bool Note(const char* what) {
    notes_->push_back(what);
    return true;
  }

  std::vector<std::string>* notes_;
  IVLBrowserEvent* handler_ = nullptr;
  BrowserService* registry_ = nullptr;
  RefPtr<Dispatch> external_;
};

// Plays the window that receives the events. It keeps only the browser id of each one, since the
// id is what the table's handler adds.
class Agent final : public IVLBrowserEventAgent {
 public:
  HResult OnStatusTextChange(BrowserId id, std::u16string_view) override { return Note(id); }
  HResult OnNavigateError(BrowserId id, HResult, uint32_t) override { return Note(id); }
  HResult Reserved2(BrowserId id) override { return Note(id); }
  HResult OnDocumentComplete(BrowserId id) override { return Note(id); }
  HResult OnLoadingText(BrowserId id, uint32_t, std::u16string_view) override { return Note(id); }
  HResult GetAppId(BrowserId id, uint32_t*) override { return Note(id); }
  HResult OnNewWindow(BrowserId id, std::u16string_view, bool) override { return Note(id); }
  HResult ExecuteScript(BrowserId id, std::u16string_view) override { return Note(id); }
  HResult OnScrollDone(BrowserId id) override { return Note(id); }
  HResult OnCommandStateChange(BrowserId id, bool, int, int) override { return Note(id); }

  HResult Note(BrowserId id) {
    ids.push_back(id);
    // A recognisable result, which shows that the agent's answer travels back through the handler
    // to the browser.
    return 5;
  }
  std::vector<BrowserId> ids;
};

// A script callback that collects the velmoID text of each event parameter; the other two ways of
// calling it are accepted and leave no trace.
class Callback final : public IJsonCallback {
 public:
  HResult CallWithParam(IJsonParam* param) override {
    ids.push_back(test::ReadText(param->AsDispatch(), u"velmoID"));
    return kOk;
  }
  HResult CallWithDispatch(Dispatch*) override { return kOk; }
  HResult CallWithText(std::string_view) override { return kOk; }
  bool IsValid() const override { return true; }

  std::vector<std::u16string> ids;
};

class BrowserTableTest : public testing::Test {
 protected:
  // The browsers are freed while what they note into still exists.
  void TearDown() override {
    // DestroyAll only queues the browsers for deletion. If the queue were not run here, a later
    // run would have their destructors write into a list that is gone.
    table_.DestroyAll();
    platform::RunPendingDeletes();
  }

  // Initialises the modules before the registry is bound, because the tests look up the velmo
  // module and count on the window modules.
  std::unique_ptr<BrowserServiceImpl> MakeRegistry() {
    auto registry = std::make_unique<BrowserServiceImpl>(&run_info_, module_host_);
    registry->InitModules();
    return registry;
  }

  std::unique_ptr<NotingBrowser> MakeBrowser() {
    return std::make_unique<NotingBrowser>(&notes_);
  }

  test::FakeHost host_;
  RunInfo run_info_{.appId = 200002001};
  test::RecordingModuleHost module_host_;
  std::vector<std::string> notes_;
  // Declared last and so destroyed first, while the run info, module host and notes that its
  // contents point to are still alive.
  BrowserTable table_;
};

// The main browser takes no number from the count: adding another, the main one and another gives
// 1, kMainBrowserId and 2, so 3 is still unused.
TEST_F(BrowserTableTest, NumbersTheMainBrowserZeroAndCountsTheOthersUp) {
  EXPECT_EQ(table_.AddBrowser(MakeBrowser(), false), 1);
  EXPECT_EQ(table_.AddBrowser(MakeBrowser(), true), kMainBrowserId);
  EXPECT_EQ(table_.AddBrowser(MakeBrowser(), false), 2);
  IVLBrowser* main = table_.GetBrowser(kMainBrowserId);
  EXPECT_EQ(table_.FindBrowserId(main), kMainBrowserId);
  EXPECT_EQ(table_.FindBrowserId(nullptr), kNoBrowserId);
  EXPECT_EQ(table_.GetBrowser(3), nullptr);
}

TEST_F(BrowserTableTest, ForwardsEventsWithTheBrowsersIdAndFailsWithoutAWindow) {
  Agent agent;
  const BrowserId id = table_.AddBrowser(MakeBrowser(), false);
  table_.AttachEventHandler(id, &agent);
  auto* browser = static_cast<NotingBrowser*>(table_.GetBrowser(id));
  ASSERT_NE(browser->handler_, nullptr);
  EXPECT_EQ(browser->handler_->OnDocumentComplete(), 5);
  EXPECT_EQ(browser->handler_->OnCommandStateChange(true, 1, -1), 5);
  EXPECT_EQ(agent.ids, (std::vector<BrowserId>{id, id}));
  // A handler made without an agent answers with a failure instead of calling through the null
  // pointer.
  EXPECT_EQ(BrowserEventHandler(id, nullptr).OnScrollDone(), kFail);
}

// The table is empty, so id 4 names no browser: the binding fails, no registry is kept under the
// id, and there is nothing to destroy.
TEST_F(BrowserTableTest, ARegistryWithoutItsBrowserIsEndedAtOnce) {
  EXPECT_FALSE(table_.BindRegistry(4, MakeRegistry()));
  EXPECT_EQ(table_.GetRegistry(4), nullptr);
  EXPECT_FALSE(table_.DestroyBrowserById(4));
}

TEST_F(BrowserTableTest, BindsTheExternalObjectOnlyOnceThereIsARegistry) {
  const BrowserId id = table_.AddBrowser(MakeBrowser(), true);
  const RefPtr<WebExternal> external(new WebExternal(&run_info_));
  // Success here means only that the browser exists. The object's context stays null, so the
  // binding has to be repeated once a registry is there.
  EXPECT_TRUE(table_.BindExternal(id, external.get()));
  EXPECT_EQ(external->context(), nullptr) << "nothing is bound without a registry";
  ASSERT_TRUE(table_.BindRegistry(id, MakeRegistry()));
  EXPECT_EQ(table_.GetRegistry(id)->GetBrowser(), table_.GetBrowser(id));
  EXPECT_TRUE(table_.BindExternal(id, external.get()));
  EXPECT_EQ(external->context(), table_.GetRegistry(id));
  EXPECT_EQ(static_cast<NotingBrowser*>(table_.GetBrowser(id))->external_.get(), external.get());
  // An unknown id fails, unlike a known browser that merely lacks a registry.
  EXPECT_FALSE(table_.BindExternal(7, external.get()));
}

TEST_F(BrowserTableTest, EndsABrowserDetachedAndFreesItOnceTheStackHasUnwound) {
  Agent agent;
  const BrowserId id = table_.AddBrowser(MakeBrowser(), false);
  table_.AttachEventHandler(id, &agent);
  table_.BindRegistry(id, MakeRegistry());
  // Drops the notes made while attaching and binding, so that the comparison below covers the
  // ending alone.
  notes_.clear();
  EXPECT_TRUE(table_.DestroyBrowserById(id));
  // The handler and the external object are taken away before Destroy, so the browser holds
  // neither while it shuts down. "freed" is absent because the deletion is still pending.
  EXPECT_EQ(notes_, (std::vector<std::string>{"SetEventHandler(null)", "SetExternal(null)",
                                              "Destroy"}));
  EXPECT_EQ(table_.GetBrowser(id), nullptr);
  EXPECT_EQ(table_.GetRegistry(id), nullptr);
  platform::RunPendingDeletes();
  EXPECT_EQ(notes_.back(), "freed");
}

TEST_F(BrowserTableTest, TheUsersIdReachesEveryPageAndWaitsForThoseThatAskLater) {
  const BrowserId first = table_.AddBrowser(MakeBrowser(), true);
  const BrowserId second = table_.AddBrowser(MakeBrowser(), false);
  const BrowserId bare = table_.AddBrowser(MakeBrowser(), false);
  table_.BindRegistry(first, MakeRegistry());
  table_.BindRegistry(second, MakeRegistry());
  // InitModules is left out on purpose of this registry, so the broadcast also has to get past a
  // page whose modules were not set up.
  auto registry = std::make_unique<BrowserServiceImpl>(&run_info_, module_host_);
  table_.BindRegistry(bare, std::move(registry));

  auto callback = std::make_shared<Callback>();
  auto* velmo = FindModule<IVelmoModule>(table_.GetRegistry(first));
  velmo->SetCallback(u"system.velmoID", callback);
  EXPECT_TRUE(table_.SendClientEventToAll("system.velmoID", "velmo-42"));
  EXPECT_EQ(callback->ids, std::vector<std::u16string>{u"velmo-42"});

  // The second page asks only after the event was sent. Its callback still gets velmo-42, during
  // SetCallback and without another send.
  auto later = std::make_shared<Callback>();
  FindModule<IVelmoModule>(table_.GetRegistry(second))->SetCallback(u"system.velmoID", later);
  EXPECT_EQ(later->ids, std::vector<std::u16string>{u"velmo-42"}) << "kept until it was asked";
}

TEST_F(BrowserTableTest, ACloseGoesToEveryWindowModuleAndThenEndsAllBrowsers) {
  table_.BindRegistry(table_.AddBrowser(MakeBrowser(), true), MakeRegistry());
  table_.BindRegistry(table_.AddBrowser(MakeBrowser(), false), MakeRegistry());
  bool handled = false;
  table_.BroadcastWindowMessage({.id = platform::kMsgClose}, &handled);
  // The module host is shared by both registries, so one memory log from each window module adds
  // up to 2.
  EXPECT_EQ(module_host_.memory_logs, 2) << "each window module saw the close";
  EXPECT_EQ(table_.GetBrowser(kMainBrowserId), nullptr);
  EXPECT_EQ(table_.GetBrowser(1), nullptr);
  // Both browsers note into the same list, so a count of 2 stands for one Destroy each.
  EXPECT_EQ(std::count(notes_.begin(), notes_.end(), "Destroy"), 2);
}

}  // namespace
}  // namespace velmo
