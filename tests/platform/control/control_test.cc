/*
 * Runs the browser control in a real window against a local test server, with a container that
 * plays the embedding application. The container stands in for the site, the UI handler, the
 * window services and the event sink at once, and notes what the control asks or fires. The tests
 * load a page, run the message loop until the expected note appears, and compare it with what the
 * server saw. The last test puts its own function in the slot through which status callbacks are
 * installed.
 */
#include "platform/control/control_host.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/base/text.h"
#include "platform/control/network_status.h"
#include "platform/window/message_loop.h"
#include "platform/window/window.h"
#include "tests/support/test_server.h"
#include "tests/support/wait.h"

namespace velmo::platform {
namespace {

using test::Response;
using test::TestServer;
using test::WaitUntil;

constexpr Rect kPlace{60, 60, 700, 560};

class TopWindow final : public Window {
 public:
  TopWindow() {
    CreateWindow({.kind = WindowKind::kTopLevel, .rect = kPlace, .visible = true});
  }
  std::optional<intptr_t> ProcessWindowMessage(const Message&) override { return std::nullopt; }
};

struct Event {
  DispId id;
  std::vector<Variant> arguments;
};

// A container that notes every question the control asks and every event it fires.
class Container final : public ControlHost,
                        public UiHandler,
                        public ServiceProvider,
                        public WindowServices,
                        public Dispatch {
 public:
  HResult ShowContextMenu(uint32_t, Point) override {
    ++context_menus;
    return kOk;
  }
  HResult GetHostInfo(uint32_t* flags) override {
    ++host_info_asked;
    *flags = kHostInfoScrollNo;
    return kOk;
  }
  // The container offers no external object.
  HResult GetExternal(RefPtr<Dispatch>*) override { return kInvalidArgument; }
  HResult GetDropTarget() override { return kNotImplemented; }

  // The container hands out a plain pointer to itself, so it has to outlive the control's use of
  // it.
  HResult QueryWindowServices(WindowServices** services) override {
    *services = this;
    return kOk;
  }
  // The four requests are only written down and answered with success, so no window moves on their
  // account.
  HResult MoveTo(int x, int y) override { return Geometry("moveTo", x, y); }
  HResult MoveBy(int x, int y) override { return Geometry("moveBy", x, y); }
  HResult ResizeTo(int x, int y) override { return Geometry("resizeTo", x, y); }
  HResult ResizeBy(int x, int y) override { return Geometry("resizeBy", x, y); }

  // Notes the command, then leaves the answer to the base class. Inputs are kept in a list of
  // their own and only when there is one, so the same index in the two lists need not mean the
  // same command.
  HResult Exec(CommandGroup group, uint32_t command, const Variant* in, Variant* out) override {
    commands.emplace_back(group, command);
    if (in) command_inputs.push_back(*in);
    return ControlHost::Exec(group, command, in, out);
  }

  // Any interface asked for is answered with the container's own dispatch side.
  HResult QueryInterface(InterfaceId, RefPtr<Dispatch>* out) override {
    *out = static_cast<Dispatch*>(this);
    return kOk;
  }
  // The counts do nothing: the container is a member of the fixture or a local of a test, and
  // references must neither delete it nor outlast it.
  uint32_t AddRef() override { return 1; }
  uint32_t Release() override { return 1; }
  HResult GetTypeInfo(TypeInfo&) override { return kNotImplemented; }
  HResult GetIDsOfNames(std::span<const std::u16string_view>, std::span<DispId>) override {
    return kNotImplemented;
  }
  // Also the ambient properties, when it is made the host's ambient object.
  HResult Invoke(DispId id, InvokeKind kind, Arguments arguments, Variant* result) override {
    // Only this one property is answered; any other call, a property read included, ends up in the
    // list of events.
    if (kind == InvokeKind::kPropertyGet && id == kAmbientDownloadControl) {
      *result = download_control;
      return kOk;
    }
    // The arguments are copied into the event, so that tests can read them after the call has
    // returned.
    events.push_back({id, {arguments.begin(), arguments.end()}});
    return kOk;
  }

  HResult Geometry(const char* what, int x, int y) {
    geometry.push_back(std::string(what) + " " + std::to_string(x) + "," + std::to_string(y));
    return kOk;
  }

  // The URLs of the events of that kind, for the top document or for frames.
  std::vector<std::u16string> Urls(DispId id, bool top) const {
    std::vector<std::u16string> urls;
    for (const Event& event : events) {
      // The events asked for carry the browser object first and the URL second; shorter ones are
      // passed over.
      if (event.id != id || event.arguments.size() < 2) continue;
      const auto* browser = std::get_if<RefPtr<Dispatch>>(&event.arguments[0]);
      // The top document is told from a frame by the identity of its browser object. A first
      // argument that is no object counts as a frame.
      const bool is_top = browser && browser->get() == top_object;
      if (is_top == top) urls.push_back(std::get<std::u16string>(event.arguments[1]));
    }
    return urls;
  }

  int Count(DispId id) const {
    return static_cast<int>(std::count_if(events.begin(), events.end(),
                                          [id](const Event& e) { return e.id == id; }));
  }

  // Null until the fixture sets it, so Urls can tell documents apart only after that.
  Dispatch* top_object = nullptr;
  // The 0 allows nothing to be downloaded, pictures included. It takes effect only where the
  // container is also made the ambient object.
  int32_t download_control = 0;
  int context_menus = 0;
  int host_info_asked = 0;
  std::vector<std::string> geometry;
  std::vector<std::pair<CommandGroup, uint32_t>> commands;
  std::vector<Variant> command_inputs;
  std::vector<Event> events;
};

class ControlTest : public testing::Test {
 protected:
  void SetUp() override {
    // The handler and the site are in place before the control is created, so that it can find
    // them from the start. The event sink and the top object can only follow, as both need the
    // control.
    container_.SetExternalUIHandler(&container_);
    container_.SetSite(&container_);
    ASSERT_EQ(container_.CreateControl(kBrowserControlClassId, window_.handle()), kOk);
    control_ = container_.QueryControl();
    control_->Advise(static_cast<Dispatch*>(&container_));
    container_.top_object = control_->GetBrowserObject();
  }

  void Serve(const std::string& path, const std::string& body) {
    server_.Serve(path, Response{.body = body});
  }

  bool Load(const std::string& path) {
    // The count is taken before the navigation, so that documents of earlier loads do not end the
    // wait.
    const int before = container_.Count(kEventDocumentComplete);
    control_->Navigate(server_.GetWideUrl(path));
    return WaitUntil([&] { return container_.Count(kEventDocumentComplete) > before; });
  }

  // Members are destroyed from the last to the first, so the container goes while its window and
  // the server still exist.
  TestServer server_;
  TopWindow window_;
  Container container_;
  // Borrowed from the container, which hands it out in SetUp.
  BrowserControl* control_ = nullptr;
};

// The headers are given once, with the first navigation, and the reload passes none, yet both
// requests must carry them.
TEST_F(ControlTest, SendsTheExtraHeadersWithEveryLaterNavigationAndReload) {
  Serve("/page", "<title>Page</title>");
  control_->Navigate(server_.GetWideUrl("/page"), 0, u"X-Velmo-A: 1\r\nX-Velmo-B: two\r\n");
  ASSERT_TRUE(WaitUntil([&] { return container_.Count(kEventDocumentComplete) == 1; }));
  control_->Refresh();
  ASSERT_TRUE(WaitUntil([&] { return server_.GetRequests("/page").size() == 2; }));
  for (const test::Request& request : server_.GetRequests("/page")) {
    // The server keeps header names in lower case. A missing one makes at() throw, which fails the
    // test as well.
    EXPECT_EQ(request.headers.at("x-velmo-a"), "1");
    EXPECT_EQ(request.headers.at("x-velmo-b"), "two");
  }
  EXPECT_TRUE(WaitUntil([&] { return control_->GetTitle() == u"Page"; }));
}

// Two views load the same page from one server: the first has an ambient object that refuses
// pictures, the fixture's has none and gets the standard answer.
TEST_F(ControlTest, DownloadsPicturesOnlyWhenTheAmbientPropertiesAllowThem) {
  server_.Serve("/pic.svg", Response{.body = "<svg xmlns='http://www.w3.org/2000/svg'/>",
                                     .type = "image/svg+xml"});
  Serve("/pictures", "<img src='/pic.svg'>");
  TopWindow window;
  Container container;
  container.SetAmbientDispatch(static_cast<Dispatch*>(&container));
  ASSERT_EQ(container.CreateControl(kBrowserControlClassId, window.handle()), kOk);
  BrowserControl* refusing = container.QueryControl();
  refusing->Advise(static_cast<Dispatch*>(&container));
  refusing->Navigate(server_.GetWideUrl("/pictures"));
  ASSERT_TRUE(WaitUntil([&] { return container.Count(kEventDocumentComplete) == 1; }));
  EXPECT_TRUE(server_.GetRequests("/pic.svg").empty());

  ASSERT_TRUE(Load("/pictures"));
  // Whether the engine tells of the document before or after it asks for the picture is its own
  // affair: the request must come, and only once.
  EXPECT_TRUE(WaitUntil([&] { return !server_.GetRequests("/pic.svg").empty(); }))
      << "the standard answer allows them";
  // The server counts the requests of both views together, so a second one would show here.
  EXPECT_EQ(server_.GetRequests("/pic.svg").size(), 1u) << "the refusing view asked for it late";
}

TEST_F(ControlTest, TellsTheTopDocumentAndItsFramesApart) {
  Serve("/frame", "<p>frame</p>");
  Serve("/top", "<iframe src='/frame'></iframe>");
  ASSERT_TRUE(Load("/top"));
  EXPECT_EQ(container_.Urls(kEventDocumentComplete, true).back(), server_.GetWideUrl("/top"));
  // The frame's navigation is reported with a browser object other than the top one, so its URL is
  // looked for in the list for frames.
  ASSERT_TRUE(WaitUntil([&] { return !container_.Urls(kEventBeforeNavigate2, false).empty(); }));
  EXPECT_EQ(container_.Urls(kEventBeforeNavigate2, false).front(), server_.GetWideUrl("/frame"));
  EXPECT_GE(container_.host_info_asked, 1) << "asked as the top document was made";
}

// The error arrives as a command whose input is an event object, from which the place and the text
// are read as properties.
TEST_F(ControlTest, GivesScriptErrorsWithTheirPlaceToTheCommandTarget) {
  Serve("/error", "<script>\nvar x = 1;\nnoSuchFunction();\n</script>");
  ASSERT_TRUE(Load("/error"));
  ASSERT_TRUE(WaitUntil([&] { return !container_.command_inputs.empty(); }));
  EXPECT_EQ(container_.commands.back(),
            std::pair(CommandGroup::kDocHostCommandHandler, uint32_t{kCommandShowScriptError}));
  Dispatch* event = std::get<RefPtr<Dispatch>>(container_.command_inputs.back()).get();
  Variant line, message, url;
  GetDispatchProperty(event, u"errorLine", line);
  GetDispatchProperty(event, u"errorMessage", message);
  GetDispatchProperty(event, u"errorUrl", url);
  EXPECT_EQ(ConvertToInteger(line), 3);
  EXPECT_NE(std::get<std::u16string>(message).find(u"noSuchFunction"), std::u16string::npos);
  EXPECT_EQ(std::get<std::u16string>(url), server_.GetWideUrl("/error"));
}

TEST_F(ControlTest, ARightClickAsksTheUiHandlerAndShowsNoMenu) {
  Serve("/menu", "<body style='height:100%'>text</body>");
  ASSERT_TRUE(Load("/menu"));
  // The window is brought to the front first, so that the click at the screen position lands on it
  // and not on another window.
  SetForegroundWindow(window_.handle());
  ASSERT_TRUE(WaitUntil([&] { return GetForegroundWindow() == window_.handle(); }));
  // The point is 60 + 200 = 260 in both directions, inside the page, and button 3 is the right
  // one. This needs xdotool and an X display.
  const std::string click = "xdotool mousemove " + std::to_string(kPlace.left + 200) + " " +
                            std::to_string(kPlace.top + 200) + " click 3";
  ASSERT_EQ(std::system(click.c_str()), 0);
  EXPECT_TRUE(WaitUntil([&] { return container_.context_menus == 1; }));
}

TEST_F(ControlTest, AsksTheWindowServicesToMoveAndResizeAndNothingMoves) {
  Serve("/move", "<script>window.resizeTo(300, 200); window.moveTo(5, 6);</script>");
  ASSERT_TRUE(Load("/move"));
  ASSERT_TRUE(WaitUntil([&] { return container_.geometry.size() >= 2; }));
  // Both requests are searched for and not compared by position, so their order does not matter.
  EXPECT_NE(std::ranges::find(container_.geometry, "resizeTo 300,200"), container_.geometry.end());
  EXPECT_NE(std::ranges::find(container_.geometry, "moveTo 5,6"), container_.geometry.end());
  EXPECT_EQ(GetWindowRect(window_.handle()), kPlace);
}

// Covers an answer with an error status and a server that cannot be reached; both are reported
// through the same event.
TEST_F(ControlTest, ReportsFailedNavigationsWithTheirStatus) {
  server_.Serve("/missing", Response{.body = "gone", .status = 404});
  control_->Navigate(server_.GetWideUrl("/missing"));
  ASSERT_TRUE(WaitUntil([&] { return container_.Count(kEventNavigateError) == 1; }));
  // This refers into the list of events, which may move its elements when another is added, so it
  // is read before the next navigation.
  const Event& http = *std::ranges::find(container_.events, kEventNavigateError, &Event::id);
  EXPECT_EQ(std::get<int32_t>(http.arguments[3]), 404);

  // A port that nobody listens on: the server's own, once it has gone.
  std::u16string closed;
  {
    // The server is destroyed at the end of the block, and its port closes with it before the
    // control navigates there.
    TestServer gone;
    closed = gone.GetWideUrl("/x");
  }
  control_->Navigate(closed);
  ASSERT_TRUE(WaitUntil([&] { return container_.Count(kEventNavigateError) == 2; }));
  // The search runs from the end, because the 404 of the first navigation is still in the list.
  const auto last = std::find_if(container_.events.rbegin(), container_.events.rend(),
                                 [](const Event& e) { return e.id == kEventNavigateError; });
  // The event carries the status as a signed number, so it is cast back before it is compared with
  // the constant.
  EXPECT_EQ(static_cast<uint32_t>(std::get<int32_t>(last->arguments[3])), kNavigateCannotConnect);
}

// An interception in the setter's slot, as a monitor puts one there.
std::vector<std::u16string> seen;
// The setter and the callback are plain functions with no place for a pointer to the test, so what
// they share is kept in globals.
StatusCallbackSetter real_setter = nullptr;
StatusCallback engine_callback = nullptr;

void Recording(RequestHandle request, uintptr_t context, RequestStatus status, const void* info,
               uint32_t length) {
  if (status == RequestStatus::kRequestComplete) {
    // Each finished request becomes one string, "headers|status|type", with an empty part for
    // whatever cannot be queried.
    seen.push_back(QueryRequestInfo(request, RequestInfo::kRawRequestHeaders).value_or(u"") + u"|" +
                   QueryRequestInfo(request, RequestInfo::kStatusCode).value_or(u"") + u"|" +
                   QueryRequestInfo(request, RequestInfo::kContentType).value_or(u""));
  }
  // The call is passed on unchanged, so that the callback the control installed still gets every
  // status.
  if (engine_callback) engine_callback(request, context, status, info, length);
}

// Keeps the callback that was to be installed and gives the real setter Recording in its place,
// which calls the kept one in turn.
StatusCallback Intercept(SessionHandle session, StatusCallback callback) {
  engine_callback = callback;
  return real_setter(session, &Recording);
}

TEST_F(ControlTest, EveryRequestReachesTheStatusCallbackThroughTheSetterInTheSlot) {
  // The slot is filled before the page is loaded, and what was there is kept for Intercept to
  // call.
  real_setter = ReplaceStatusCallbackSetter(&Intercept);
  server_.Serve("/pic.svg", Response{.body = "<svg xmlns='http://www.w3.org/2000/svg'/>",
                                     .type = "image/svg+xml"});
  Serve("/pictures", "<img src='/pic.svg'>");
  ASSERT_TRUE(Load("/pictures"));
  EXPECT_NE(engine_callback, nullptr) << "the control installs its own callback through the slot";
  EXPECT_TRUE(WaitUntil([&] {
    return std::ranges::any_of(seen, [](const std::u16string& s) {
      // The raw headers begin with the request line and the string ends with the status and type,
      // so both ends together identify the finished picture.
      return s.starts_with(u"GET /pic.svg HTTP/1.1\r\n") && s.ends_with(u"|200|image/svg+xml");
    });
  }));
  // The setter goes back into the slot, so that later tests in this process do not pass through
  // Intercept.
  ReplaceStatusCallbackSetter(real_setter);
}

}  // namespace
}  // namespace velmo::platform
