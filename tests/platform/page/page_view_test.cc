/*
 * Drives a real page view against the local test server and checks what its owner gets to hear:
 * failures, script errors, window requests, loaded resources, history and processes. A typical
 * test serves a page, loads it, and lets the page's script report back through window.external.t.
 * Pages run in web processes, so results arrive through the event loop; the tests therefore wait
 * for a condition before they look at the recorded events.
 */
#include <gmock/gmock.h>
#include <gtk/gtk.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "platform/base/text.h"
#include "tests/platform/page/page_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/processes.h"

namespace velmo::test {
namespace {

using namespace platform;
using testing::VariantWith;

TEST_F(PageTest, NavigationErrorsAreReportedWithTheirKind) {
  server.Serve("/missing.html", {.body = "gone", .status = 404});
  server.Serve("/broken.html", {.body = "broken", .status = 503});
  // A port that was just free, so that nothing listens on it.
  const int probe = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{.sin_family = AF_INET, .sin_addr = {htonl(INADDR_LOOPBACK)}};
  socklen_t length = sizeof address;
  bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
  // The address was bound with port 0, which lets the kernel choose. This call writes the chosen
  // port back into `address`, from which the URL below takes it.
  getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
  close(probe);
  const std::string refused = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/";
  // The page that a server sends with an error status loads to its end; a refused connection has
  // no page.
  struct Case {
    std::u16string url;
    NavigationError::Kind kind;
    int status;
    bool completes;
  } cases[] = {
      {server.GetWideUrl("/missing.html"), NavigationError::Kind::kHttpStatus, 404, true},
      {server.GetWideUrl("/broken.html"), NavigationError::Kind::kHttpStatus, 503, true},
      {Utf8ToWide(refused), NavigationError::Kind::kCannotConnect, 0, false},
  };
  for (const Case& each : cases) {
    // Both lists are emptied for each case, so that entry 0 belongs to the navigation that follows
    // and not to the case before.
    events.failures.clear();
    events.completed.clear();
    view->Navigate(each.url);
    ASSERT_TRUE(WaitUntil([&] { return !events.failures.empty(); })) << WideToUtf8(each.url);
    EXPECT_EQ(events.failures[0].kind, each.kind) << WideToUtf8(each.url);
    EXPECT_EQ(events.failures[0].http_status, each.status);
    EXPECT_EQ(events.failures[0].url, each.url);
    if (each.completes) {
      ASSERT_TRUE(WaitUntil([&] { return !events.completed.empty(); })) << WideToUtf8(each.url);
      EXPECT_EQ(events.completed, std::vector<std::u16string>{each.url});
    }
  }
  // Whatever a refused connection might still complete would have arrived with the failure.
  test::DispatchQueuedMessages();
  // The refused connection is the last case and the list was emptied at its start, so an entry
  // here could only be a completion reported for it.
  EXPECT_TRUE(events.completed.empty()) << "A page that never came was reported as complete";
}

// The two timeouts are separate tasks, so the error ends only the first. The message passes
// through two layers of escaping: four backslashes in C++ are two in the script, and one in the
// text that the error carries.
TEST_F(PageTest, ScriptErrorsReachTheRuntimeAndLaterScriptsStillRun) {
  Load("/thrower.html",
       "<!doctype html><script>\n"
       "setTimeout(() => { throw new Error('a \"quoted\" \\\\ message'); }, 0);\n"
       "setTimeout(() => window.external.t.report('still running'), 50);\n"
       "</script>");
  WaitForReports(1);
  ASSERT_TRUE(WaitUntil([&] { return !events.script_errors.empty(); }));
  EXPECT_THAT(WideToUtf8(events.script_errors[0].message),
              testing::HasSubstr("a \"quoted\" \\ message"));
  EXPECT_EQ(events.script_errors[0].url, server.GetWideUrl("/thrower.html"));
  EXPECT_EQ(events.script_errors[0].line, 2);
}

TEST_F(PageTest, ADeclinedNewWindowOpensPlainWithoutTheExternalObject) {
  // OnNewWindowRequested returns this value, so the view is told that the owner does not take the
  // window.
  events.take_new_windows = false;
  Serve("/popup.html", Page("document.title = 'velmo' in window.external ? 'with' : 'without';"));
  Load("/opener.html", Page("window.open('/popup.html');"));
  ASSERT_TRUE(WaitUntil([&] { return !events.new_windows.empty(); }));
  EXPECT_EQ(events.new_windows[0].first, server.GetWideUrl("/popup.html"));
  EXPECT_FALSE(events.new_windows[0].second) << "No click asked for it";
  // Its title says what the page found.
  GtkWindow* popup = nullptr;
  // The popup is not handed to the test, so it is looked for among all of GTK's top-level windows.
  // The search is repeated because the title is set only once the popup's script has run.
  ASSERT_TRUE(WaitUntil([&] {
    GList* windows = gtk_window_list_toplevels();
    for (GList* each = windows; each; each = each->next) {
      const char* title = gtk_window_get_title(GTK_WINDOW(each->data));
      if (title && g_str_equal(title, "without")) popup = GTK_WINDOW(each->data);
    }
    // GTK hands over the list but not the windows in it, so only the list is freed.
    g_list_free(windows);
    return popup != nullptr;
  }));
  // GTK keeps a top-level window until it is destroyed, so without this the popup would outlast
  // the test.
  gtk_widget_destroy(GTK_WIDGET(popup));
}

TEST_F(PageTest, TheOwnerDecidesOnNewWindowsClosingAndMoving) {
  const Rect before = GetWindowRect(window.handle());
  Load("/taker.html", Page("window.moveTo(300, 200); window.resizeBy(-100, 10);"
                           "window.open('/elsewhere.html'); window.close();"));
  // The script calls window.close() last, so once that request is in, the earlier ones are
  // expected to be there too.
  ASSERT_TRUE(WaitUntil([&] { return events.close_requests > 0; }));
  ASSERT_EQ(events.new_windows.size(), 1u);
  EXPECT_TRUE(IsWindow(view->window())) << "window.close() closed something by itself";
  ASSERT_EQ(events.geometry_requests.size(), 2u);
  EXPECT_EQ(events.geometry_requests[0].origin(), (Point{300, 200}));
  EXPECT_EQ(events.geometry_requests[0].size(), before.size());
  // The move was only requested, so the resize is reckoned from the place the window still has.
  // From 800 by 600, the first request is for 800 by 600 at (300, 200), the second for 700 by 610
  // at the old origin.
  EXPECT_EQ(events.geometry_requests[1].origin(), before.origin());
  EXPECT_EQ(events.geometry_requests[1].size(), (Size{before.width() - 100, before.height() + 10}));
  // Gives a move or resize that is still queued the chance to take effect before the window is
  // measured again.
  DispatchQueuedMessages();
  const Rect after = GetWindowRect(window.handle());
  EXPECT_EQ(after.origin(), before.origin()) << "The page moved its window";
  EXPECT_EQ(after.size(), before.size());
}

TEST_F(PageTest, TheOwnerIsAskedBeforeAContextMenuShows) {
  Load("/menu.html",
       "<!doctype html><body style='height:100vh' "
       "oncontextmenu='window.external.t.report(\"menu\")'></body>");
  const Rect place = GetWindowRect(view->window());
  // Button 3 is the right one. The pointer goes to the middle of the view, which the body covers
  // because it is as high as the viewport. The page's handler reports but does not cancel the
  // event, so the owner is still asked afterwards.
  RunTool({"xdotool", "mousemove", "--sync", std::to_string(place.left + place.width() / 2),
           std::to_string(place.top + place.height() / 2), "click", "3"});
  WaitForReports(1);
  ASSERT_TRUE(WaitUntil([&] { return events.context_menus == 1; }));
}

TEST_F(PageTest, AWindowFunctionCallsTheExternalObjectsMember) {
  external->AddMethod(u"callPlugin", [](Arguments arguments, Variant* result) {
    *result = ConvertToInteger(arguments[0]) + 1;
    return kOk;
  });
  // The fixture's own view was made without a window function, so it is replaced by one that has
  // it. The method is added to the shared external object first.
  view = MakeView(nullptr, u"callPlugin");
  Serve("/inner.html", Page("window.external.t.report(window.callPlugin(41), typeof window.t);"));
  Load("/function.html", "<!doctype html><iframe src='/inner.html'></iframe>");
  WaitForReports(1);
  // The inner frame gets 41 + 1 = 42 from the function on its own window. That `t` is undefined
  // there shows that the other members stay on window.external.
  EXPECT_THAT(reports[0], testing::ElementsAre(VariantWith<int32_t>(42), Text(u"undefined")));
}

TEST_F(PageTest, ScriptsRunInTheTopDocumentAfterWhatWasDeliveredBefore) {
  RefPtr<Dispatch> kept;
  t->AddMethod(u"keep", [&](Arguments arguments, Variant*) {
    // The page's function arrives as a Dispatch. Holding a reference lets the test call it after
    // `keep` has returned.
    kept = std::get<RefPtr<Dispatch>>(arguments[0]);
    return kOk;
  });
  Serve("/inner.html", Page(""));
  Load("/script.html",
       "<!doctype html><iframe src='/inner.html'></iframe><script>"
       "window.order = [];"
       "window.external.t.keep((x) => order.push(x));</script>");
  const Variant first[] = {u"delivered"};
  ASSERT_EQ(kept->Invoke(kDispIdValue, InvokeKind::kMethod, first, nullptr), kOk);
  // Only the top document defines `order`, so the script would fail if it ran in the iframe. Had
  // it overtaken the delivery, the joined text would be "script,delivered".
  EXPECT_TRUE(view->RunScript(u"order.push('script'); window.external.t.report(order.join());"));
  WaitForReports(1);
  EXPECT_THAT(reports[0][0], Text(u"delivered,script"));
}

TEST_F(PageTest, DestroyingTheViewFlushesWhatWasDelivered) {
  RefPtr<Dispatch> kept;
  t->AddMethod(u"keep", [&](Arguments arguments, Variant*) {
    kept = std::get<RefPtr<Dispatch>>(arguments[0]);
    return kOk;
  });
  Load("/flush.html", Page("window.external.t.keep((x) => window.external.t.report(x));"));
  const Variant last[] = {u"system.exit"};
  ASSERT_EQ(kept->Invoke(kDispIdValue, InvokeKind::kMethod, last, nullptr), kOk);
  view.reset();
  // Nothing waits between the reset and this check, so the report must be in by the time the
  // view's destruction returns.
  ASSERT_EQ(reports.size(), 1u) << "The last delivery did not run before the view went";
  EXPECT_THAT(reports[0][0], Text(u"system.exit"));
  // What the view lent the page died with it.
  Variant result;
  // The test still holds its reference, so the call can be made, but it has to come back with a
  // failure, which is a negative HResult.
  EXPECT_LT(kept->Invoke(kDispIdValue, InvokeKind::kMethod, {}, &result), 0);
}

TEST_F(PageTest, TheAppFrameIsProbedAndReloadedWithoutAskingThePage) {
  Serve("/app.html", Page("window.external.t.report('app loaded');"));
  Load("/frame-top.html",
       "<!doctype html><body style='margin:0'>"
       "<iframe src='/app.html'></iframe></body>");
  WaitForReports(1);
  EXPECT_TRUE(view->IsAppFrameReady());
  EXPECT_EQ(view->GetAppFrameUrl(), server.GetWideUrl("/app.html"));
  EXPECT_EQ(view->GetDocumentUrl(), server.GetWideUrl("/frame-top.html"));

  ASSERT_TRUE(view->ReloadAppFrame());
  // Reports add up over the test: the first came from the initial load of the frame, the second
  // proves that its script ran again.
  WaitForReports(2);
  ASSERT_TRUE(WaitUntil([&] { return !events.frames_completed.empty(); }));
  EXPECT_EQ(events.frames_completed[0], server.GetWideUrl("/app.html"));

  Load("/two-frames.html",
       "<!doctype html><iframe src='/app.html'></iframe>"
       "<iframe src='/app.html'></iframe>");
  // With two frames there is no single app frame, so the view is not ready and the URL falls back
  // to that of the top document.
  EXPECT_FALSE(view->IsAppFrameReady());
  EXPECT_EQ(view->GetAppFrameUrl(), server.GetWideUrl("/two-frames.html"));
}

TEST_F(PageTest, AWatchOfTheAppFrameHearsWhenAScriptGivesThePageItsFrame) {
  Serve("/app.html", Page("window.external.t.report('app loaded');"));
  Load("/no-frame.html", Page("window.external.t.report('top loaded');"));
  WaitForReports(1);
  ASSERT_FALSE(view->IsAppFrameReady());
  // Each call watches again, as a probe that sleeps would, so the last answer it heard is the
  // one that holds: the frame's empty first document and then its own document change it.
  std::vector<bool> answers;
  // The function captures itself by reference in order to pass itself on again, so it has to stay
  // in scope while a watch with it may still fire.
  std::function<void()> watch = [&] {
    answers.push_back(view->IsAppFrameReady());
    view->WatchAppFrame(watch);
  };
  ASSERT_TRUE(view->WatchAppFrame(watch));
  ASSERT_TRUE(view->RunScript(
      u"document.body.appendChild(document.createElement('iframe')).src = '/app.html';"));
  WaitForReports(2);
  // The report comes from a script in the frame's body, which can run before the frame has
  // finished loading, so readiness is awaited separately.
  ASSERT_TRUE(WaitUntil([&] {
    return view->IsAppFrameReady() && view->GetAppFrameUrl() == server.GetWideUrl("/app.html");
  }));
  ASSERT_FALSE(answers.empty());
  EXPECT_TRUE(answers.back());
  // A later watch replaces an earlier one.
  int calls = 0;
  ASSERT_TRUE(view->WatchAppFrame([&] { calls += 10; }));
  ASSERT_TRUE(view->WatchAppFrame([&] { ++calls; }));
  ASSERT_TRUE(view->Reload());
  ASSERT_TRUE(WaitUntil([&] { return calls != 0; }));
  // The sum tells which watches ran: 1 is the later one alone, 10 the earlier one alone, and 11
  // both.
  EXPECT_EQ(calls, 1);
}

TEST_F(PageTest, RequestHeadersGoWithEveryLaterNavigationAndReload) {
  view->AddRequestHeader(u"A", u"1");
  view->AddRequestHeader(u"B", u"2");
  // A header without a name is refused, and the two added before it stay in force.
  EXPECT_FALSE(view->AddRequestHeader(u"", u"3"));
  Load("/headers.html", Page("window.external.t.report('loaded');"));
  WaitForReports(1);
  view->Reload();
  WaitForReports(2);
  const auto requests = server.GetRequests("/headers.html");
  // One request comes from Load and one from Reload. The server's record has the header names in
  // lower case, so "A" is looked up as "a".
  ASSERT_EQ(requests.size(), 2u);
  for (const auto& request : requests) {
    EXPECT_EQ(request.headers.at("a"), "1");
    EXPECT_EQ(request.headers.at("b"), "2");
  }
}

TEST_F(PageTest, TheViewsOwnBlankDocumentIsNoEntryOfItsHistory) {
  // As the control engine does, the owner may also ask for the empty document before the first
  // page.
  view->Navigate(u"about:blank");
  Load("/first.html", "<!doctype html><title>First</title>");
  // Neither the view's initial document nor the blank one asked for above may count as a page to
  // go back to.
  EXPECT_FALSE(view->CanGoBack());
  EXPECT_FALSE(view->GoBack());
  Load("/second.html", "<!doctype html><title>Second</title>");
  EXPECT_TRUE(view->CanGoBack());
  const size_t before = events.completed.size();
  EXPECT_TRUE(view->GoBack());
  ASSERT_TRUE(WaitUntil([&] { return events.completed.size() > before; }));
  EXPECT_EQ(events.completed.back(), server.GetWideUrl("/first.html"));
  // Back on the first page, nothing lies before it, and the second page has become the forward
  // entry.
  EXPECT_FALSE(view->CanGoBack());
  EXPECT_TRUE(view->CanGoForward());
}

TEST_F(PageTest, AtCompletionTheTitleIsTheOneTheDocumentHas) {
  std::vector<std::u16string> titles;
  // The title is read inside the completion callback itself. Read after Load returned, a title
  // that arrived late would go unnoticed.
  events.on_completed = [&] { titles.push_back(view->GetTitle()); };
  Load("/scripted.html",
       "<!doctype html><title>Element</title><script>document.title = 'Script';</script>");
  Load("/plain.html", "<!doctype html><title>Only the element</title>");
  Load("/untitled.html", "<!doctype html><p>None");
  // The page without a title must give an empty one, not the title left over from the page before
  // it.
  EXPECT_THAT(titles, testing::ElementsAre(u"Script", u"Only the element", u""));
}

TEST_F(PageTest, LoadedResourcesAreReportedAndPicturesKept) {
  // A 1x1 transparent GIF.
  static const unsigned char kGif[] = {
      0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00,
      0x00, 0xff, 0xff, 0xff, 0x21, 0xf9, 0x04, 0x01, 0x00, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x00,
      0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3b};
  const std::string gif(std::begin(kGif), std::end(kGif));
  server.Serve("/dot.gif", {.body = gif, .type = "image/gif"});
  // Sent without a length, as most servers send what they make as they go.
  server.Serve("/chunked.gif",
               {.body = gif, .type = "image/gif", .headers = {{"Transfer-Encoding", "chunked"}}});
  Load("/picture.html", "<!doctype html><img src='/dot.gif'><img src='/chunked.gif'>");
  // Searches afresh on every call, because `loads` may grow while the test waits and that would
  // invalidate an iterator kept from earlier.
  const auto find = [&](const std::u16string& url) {
    return std::find_if(events.loads.begin(), events.loads.end(),
                        [&](const ResourceLoad& load) { return load.url == url; });
  };
  const std::u16string picture = server.GetWideUrl("/dot.gif");
  const std::u16string chunked = server.GetWideUrl("/chunked.gif");
  ASSERT_TRUE(WaitUntil(
      [&] { return find(picture) != events.loads.end() && find(chunked) != events.loads.end(); }));
  for (const std::u16string& url : {picture, chunked}) {
    const ResourceLoad load = *find(url);
    EXPECT_EQ(load.http_status, 200);
    EXPECT_EQ(load.mime_type, u"image/gif");
    // The chunked reply announces no length, so its count has to come from the body received,
    // without the chunk framing. Both pictures must give the same 43 bytes.
    EXPECT_EQ(load.byte_count, sizeof kGif) << WideToUtf8(url);
    EXPECT_LE(load.sent_ms, load.received_ms);
  }

  std::optional<std::string> file;
  // Polled, since the cached file may turn up later than the report that the picture was loaded.
  ASSERT_TRUE(WaitUntil([&] { return (file = FindCachedPicture(picture)).has_value(); }));
  gchar* content = nullptr;
  gsize length = 0;
  ASSERT_TRUE(g_file_get_contents(file->c_str(), &content, &length, nullptr));
  // The picture contains zero bytes, so the comparison needs the explicit length.
  EXPECT_EQ(std::string(content, length), std::string(std::begin(kGif), std::end(kGif)));
  g_free(content);
  // The page was loaded as well, but it is no picture, so no file is found for it.
  EXPECT_FALSE(FindCachedPicture(server.GetWideUrl("/picture.html")));
}

TEST_F(PageTest, RelatedViewsShareTheirProcessAndOthersHaveTheirOwn) {
  Load("/one.html", Page("window.external.t.report('one');"));
  auto related = MakeView(view.get());
  auto separate = MakeView();
  Serve("/two.html", Page("window.external.t.report('two');"));
  related->Navigate(server.GetWideUrl("/two.html"));
  separate->Navigate(server.GetWideUrl("/two.html"));
  // One report from the first view and one from each of the other two. By then each page has run a
  // script, so each view has a web process to compare.
  WaitForReports(3);
  EXPECT_EQ(related->GetWebProcessId(), view->GetWebProcessId());
  EXPECT_NE(separate->GetWebProcessId(), view->GetWebProcessId());
}

TEST_F(PageTest, AViewTakesOverTheProcessStartedEarlyAndItsRelatedViewsShareIt) {
  Load("/one.html", Page("window.external.t.report('one');"));
  const std::vector<pid_t> running = FindWebProcesses();
  StartWebProcessEarly();
  std::vector<pid_t> started;
  ASSERT_TRUE(WaitUntil([&] {
    started = FindWebProcesses();
    // Leaves only the processes that were not there before the early start, so the first view's
    // process is not mistaken for the new one.
    std::erase_if(started, [&](pid_t pid) { return std::ranges::count(running, pid) > 0; });
    return !started.empty();
  }));
  auto early = MakeView();
  auto related = MakeView(early.get());
  // Nothing was started for this one: it gets a process of its own all the same.
  auto next = MakeView();
  Serve("/two.html", Page("window.external.t.report('two');"));
  for (auto* other : {early.get(), related.get(), next.get()}) {
    other->Navigate(server.GetWideUrl("/two.html"));
  }
  WaitForReports(4);
  // The first view made after the early start must run in exactly the process that was started.
  EXPECT_THAT(started, testing::ElementsAre(early->GetWebProcessId()));
  EXPECT_EQ(related->GetWebProcessId(), early->GetWebProcessId());
  EXPECT_NE(next->GetWebProcessId(), early->GetWebProcessId());
  EXPECT_NE(next->GetWebProcessId(), view->GetWebProcessId());
  // Three more views add only two processes: `early` and `related` share the one started early,
  // and `next` has its own. With 1 running before, there would be 3.
  EXPECT_EQ(FindWebProcesses().size(), running.size() + 2);
}

}  // namespace
}  // namespace velmo::test
