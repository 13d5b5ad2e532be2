#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/window/message_loop.h"
#include "tests/support/wait.h"
#include "tests/system/process_census.h"
#include "tests/webapp/windows/app_window_fixture.h"
#include "webapp/common/window_messages.h"
#include "webapp/ui/webapp_win_imp.h"
#include "webapp/windows/web_app_factory.h"
#include "webapp/windows/web_app_wnd_base.h"

namespace velmo {
namespace {

using test::Census;
using test::TakeCensus;

constexpr uint32_t kStaying = 200002001;
constexpr uint32_t kCycling = 200002002;
constexpr uint32_t kTabbed = 200002003;
constexpr int kCycles = 50;
constexpr int kHalf = kCycles / 2;

// The first half fills the caches that the toolkit and the engine keep, and grows by some
// megabytes. Over the second, a cycle still leaves some heap: about 47 KB a window, 20 KB a tab and
// 5 KB a reload, nearly none of it the runtime's. The engine keeps some 18 KB of every view it has
// made, a hidden text view of its own with its handlers, which outlives the view; a window makes
// two, its blank page and the app's, and a tab one. bench/bare_tabs, which has none of our code, is
// left the same for each view or window it closes. The test's own records of requests and host
// calls take up to 9 KB more a cycle, and the runtime's log of finished requests, which keeps the
// latest 2000, under 1 KB. The level's slope over the second half must stay below that of a cycle
// that lost 80 KB of heap, or 640 KB of pages.
constexpr long kCycleHeapSlack = 80 << 10;
constexpr long kCycleResidentSlack = 640 << 10;

// Each cycle must give back its descriptors and processes, however soon the engine ends its own.
constexpr std::chrono::seconds kSettleTime(15);

class ResourceLevels : public test::AppWindowTest {
 protected:
  // The port of the test server, whose side of the engine's connections the census leaves out.
  uint16_t ServerPort() const {
    const std::string url = server_.GetUrl("");
    return static_cast<uint16_t>(std::stoi(url.substr(url.rfind(':') + 1)));
  }

  Census Take() const { return TakeCensus(ServerPort()); }

  void SetUp() override {
    AddApp({.id = kStaying});
    ASSERT_TRUE(Run(kStaying));
    ASSERT_TRUE(WaitToHearTimes("200002001:ready", 1));
  }

  [[nodiscard]] bool WaitToHearTimes(const std::string& what, long times) {
    return test::WaitUntil([&] { return std::ranges::count(Heard(), what) >= times; });
  }

  // Descriptors and processes are back to the first census's; they end a little after their
  // windows do. The engine may keep the web process of a closed window aside, to give to the next
  // window of that site, and with it the process's sandbox and bus proxy and its descriptors here:
  // sockets, a pipe, process descriptors and an event descriptor for each of its threads, from
  // eight to a dozen. It may also keep spare drawing buffers for a page that shows again once the
  // page above it has gone: one in a bare window of its own, two under the sanitizer.
  [[nodiscard]] bool WaitForLevel(const Census& base) {
    constexpr size_t kProcessesPerWebProcess = 6;
    constexpr size_t kDescriptorsPerWebProcess = 16;
    constexpr size_t kSpareBuffers = 3;
    // The engine's memory-pressure monitor may start during the cycles, on a busy machine late,
    // and brings the event descriptors of its work with it: seven beside its files.
    constexpr size_t kMonitorDescriptors = 8;
    return test::WaitUntil(
        [&] {
          const Census now = Take();
          if (now.web_processes > base.web_processes + 1) return false;
          const size_t kept = now.web_processes - std::min(now.web_processes, base.web_processes);
          const size_t spare = std::min(
              kSpareBuffers, now.shared_buffers - std::min(now.shared_buffers, base.shared_buffers));
          const size_t monitor =
              now.engine_monitor && !base.engine_monitor ? kMonitorDescriptors : 0;
          return now.descriptors <=
                     base.descriptors + kept * kDescriptorsPerWebProcess + spare + monitor &&
                 now.descendants <= base.descendants + kept * kProcessesPerWebProcess;
        },
        kSettleTime);
  }

  // Runs the cycle kCycles times, checking after each that nothing is left, and that the memory
  // levels off over the second half.
  void Measure(const std::function<void(int)>& cycle) {
    const Census base = Take();
    const std::string base_descriptors = test::DescribeDescriptors();
    const std::string base_descendants = test::DescribeDescendants();
    std::vector<Census> marks = {base};
    std::vector<Census> levels;
    for (int i = 0; i < kCycles; ++i) {
      ASSERT_NO_FATAL_FAILURE(cycle(i)) << "cycle " << i;
      ASSERT_TRUE(WaitForLevel(base)) << "after cycle " << i << ": " << Take().ToString()
                                      << "; before: " << base.ToString() << "\nnow open:\n"
                                      << test::DescribeDescriptors() << "before:\n"
                                      << base_descriptors << "processes now:\n"
                                      << test::DescribeDescendants() << "before:\n"
                                      << base_descendants;
      levels.push_back(Take());
      if ((i + 1) % kHalf == 0) marks.push_back(levels.back());
    }
    for (const Census& mark : marks) std::fprintf(stderr, "census: %s\n", mark.ToString().c_str());
    // The growth of a cycle over the second half, which the heap's and the pages' swings must not
    // sway: the heap also steps up or down by megabytes once in a while as caches fill and empty,
    // and the resident pages of one cycle and the next may differ by as much back and forth. A step
    // moves the median of the slopes between every two levels, but not the median cycle; a swing
    // back and forth moves the median cycle, but not those slopes. A loss moves both, so the
    // smaller of the two is taken.
    const auto median = [](std::vector<long> values) {
      std::ranges::nth_element(values, values.begin() + values.size() / 2);
      return values[values.size() / 2];
    };
    const auto growth = [&](size_t Census::*figure) {
      std::vector<long> cycles;
      std::vector<long> slopes;
      std::string shown;
      for (size_t i = kHalf - 1; i < levels.size(); ++i) {
        const auto level = [&](size_t k) { return static_cast<long>(levels[k].*figure); };
        if (i + 1 < levels.size()) cycles.push_back(level(i + 1) - level(i));
        for (size_t j = i + 1; j < levels.size(); ++j) {
          slopes.push_back((level(j) - level(i)) / static_cast<long>(j - i));
        }
        shown += ' ' + std::to_string(level(i) / 1024);
      }
      return std::pair(std::min(median(cycles), median(slopes)),
                       "KB over the second half:" + shown);
    };
    const auto [heap, heap_levels] = growth(&Census::heap_bytes);
    EXPECT_LE(heap, kCycleHeapSlack) << "heap " << heap_levels;
#if !defined(__SANITIZE_ADDRESS__)
    // Under the sanitizer, freed memory stays resident in its quarantine.
    const auto [resident, resident_levels] = growth(&Census::resident_bytes);
    EXPECT_LE(resident, kCycleResidentSlack) << "resident " << resident_levels;
    std::fprintf(stderr, "growth of a cycle: %ld KB resident\n", resident / 1024);
#endif
    std::fprintf(stderr, "growth of a cycle: %ld KB heap\n", heap / 1024);
  }

  // The window that stayed still hears the shell, as does the app's page that stayed in its tab.
  void ExpectStayingWindowWorks(uint32_t app = kStaying) {
    host_.SendEvent(u"NetDisconnect");
    EXPECT_TRUE(WaitToHear(std::to_string(app) + ":system.netDisconnect"));
  }
};

TEST_F(ResourceLevels, WindowsOpenedAndClosedBesideOneThatStaysGiveEverythingBack) {
  AddApp({.id = kCycling});
  Measure([&](int i) {
    ASSERT_TRUE(Run(kCycling));
    ASSERT_TRUE(WaitToHearTimes("200002002:ready", i + 1));
    platform::PostMessage(FindWindow(kCycling)->frame_window(), platform::kMsgClose);
    ASSERT_TRUE(test::WaitUntil([&] { return FindWindow(kCycling) == nullptr; }));
  });
  ExpectStayingWindowWorks();
}

TEST_F(ResourceLevels, ReloadsGiveEverythingBack) {
  Measure([&](int i) {
    // As the page's own reload command does.
    platform::PostMessage(FindWindow(kStaying)->frame_window(), kMsgScriptReload);
    ASSERT_TRUE(WaitToHearTimes("200002001:ready", i + 2));
  });
  EXPECT_EQ(RequestsFor(PagePath(kStaying)).size(), size_t{kCycles} + 1);
  ExpectStayingWindowWorks();
}

// The engine itself keeps some 20 KB of heap for every view closed, which the heap's slack takes in.
TEST_F(ResourceLevels, TabsOpenedAndClosedBesideOneThatStaysGiveEverythingBack) {
  // A page of an ordinary app's further tab, which has no script API, tells the server itself.
  server_.Serve("/tab/page.html",
                {.body = "<!doctype html><title>Tab</title><script>"
                         "fetch('/heard?' + encodeURIComponent('tab:loaded'));</script>"});
  AddApp({.id = kTabbed, .multi_tab = true});
  ASSERT_TRUE(Run(kTabbed));
  ASSERT_TRUE(WaitToHearTimes("200002003:ready", 1));
  WebAppWndBase& window = *FindWindow(kTabbed);
  // On a site of its own, as an app's pages are beside the platform's page that holds the app.
  const std::u16string tab_url = server_.GetWideUrl("/tab/page.html", "tabs.localhost");
  Measure([&](int i) {
    // The blank page's browser had 1; each tab has the next, and its tab the same id.
    const VLWebAppWinIMP::TabId tab = i + 2;
    // As a link with a target that the page opens does; the main page is current again once the
    // tab before has closed.
    ASSERT_TRUE(window.current_browser()->ExecuteScript(u"window.open('" + tab_url + u"');"));
    ASSERT_TRUE(WaitToHearTimes("tab:loaded", i + 1));
    ASSERT_TRUE(test::WaitUntil([&] { return window.frame().HasTab(tab); }));
    // As the close button of the tab strip does.
    platform::PostMessage(window.frame_window(), kMsgTabCloseRequest, tab);
    ASSERT_TRUE(test::WaitUntil([&] { return !window.frame().HasTab(tab); }));
    ASSERT_EQ(window.frame().tab_count(), 1u);
  });
  ExpectStayingWindowWorks(kTabbed);
}

}  // namespace
}  // namespace velmo
