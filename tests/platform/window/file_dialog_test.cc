/*
 * Drives the real file chooser on a live display and checks what ChooseFilesToOpen returns and
 * what it leaves behind. That call runs a loop of its own until the chooser is answered, so each
 * test first builds a WhenChooserIsUp, whose timer fires inside that loop and acts on the dialog.
 * One test picks a file and clicks the accept button from a child process, the other closes the
 * dialog in several ways. What the callbacks see is kept in locals and checked after the call
 * returns.
 */
#include "platform/window/file_dialog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/files.h"
#include "platform/window/message_loop.h"
#include "tests/platform/window/test_window.h"
#include "tests/support/child_process.h"
#include "tests/support/private_home.h"
#include "tests/support/wait.h"

// Last, for its macros clash with names above.
#include <gdk/gdkx.h>

namespace velmo::platform {
namespace {

using test::TestWindow;

// Counted from the moment the chooser is found, not from the start of the test.
constexpr guint kRescueSeconds = 10;

// Acts on the chooser from inside its loop, once it is on the screen and has the keyboard. Then it
// leaves the loop alone, so that nothing but the chooser's answer wakes it, unless the loop is
// still running long after.
class WhenChooserIsUp {
 public:
  explicit WhenChooserIsUp(std::function<void(GtkWidget*)> act)
      : ticker_({.kind = WindowKind::kMessageOnly},
                [this](const Message& message) {
                  if (message.id == kMsgTimer && !done_) Look();
                  return std::optional<intptr_t>(0);
                }),
        act_(std::move(act)) {
    // The timer starts only in the body, when act_ and done_ are ready: ticker_ is built before
    // them, yet its handler reads both.
    SetTimer(ticker_.handle(), 1, 10);
  }
  ~WhenChooserIsUp() {
    // The source holds a bare pointer to this object, so it must not outlive it.
    if (rescue_) g_source_remove(rescue_);
  }

  bool had_to_wake_the_loop() const { return rescued_; }

 private:
  void Look() {
    GList* windows = gtk_window_list_toplevels();
    // The list holds no references and act_ may destroy windows in it, so done_ ends the walk
    // before another window is touched.
    for (GList* each = windows; each && !done_; each = each->next) {
      auto* window = GTK_WINDOW(each->data);
      // Being active matters as well as being there, because the Escape key goes to whichever
      // window has the keyboard.
      if (GTK_IS_FILE_CHOOSER_DIALOG(window) && gtk_window_is_active(window)) {
        // Set before act_ runs, so a timer message that still arrives cannot start it a second
        // time.
        done_ = true;
        KillTimer(ticker_.handle(), 1);
        rescue_ = g_timeout_add_seconds(kRescueSeconds, Rescue, this);
        act_(GTK_WIDGET(window));
      }
    }
    g_list_free(windows);
  }

  static gboolean Rescue(void* data) {
    auto* self = static_cast<WhenChooserIsUp*>(data);
    // Returning G_SOURCE_REMOVE ends the source, so its id is cleared to keep the destructor from
    // removing it again.
    self->rescue_ = 0;
    self->rescued_ = true;
    // The empty message only wakes the loop; a chooser whose answer failed to wake it then shows
    // as a failed expectation, not as a hang.
    PostMessage(self->ticker_.handle(), kMsgNull);
    return G_SOURCE_REMOVE;
  }

  TestWindow ticker_;
  std::function<void(GtkWidget*)> act_;
  bool done_ = false;
  guint rescue_ = 0;
  bool rescued_ = false;
};

bool FilterTakes(GtkWidget* chooser, const char* name) {
  GtkFileFilter* filter = gtk_file_chooser_get_filter(GTK_FILE_CHOOSER(chooser));
  GtkFileFilterInfo info{};
  // Tells GTK which fields of info are filled in; the filter must need no more than the display
  // name.
  info.contains = GTK_FILE_FILTER_DISPLAY_NAME;
  info.display_name = name;
  return filter && gtk_file_filter_filter(filter, &info);
}

TEST(FileDialog, GivesTheFileThatTheUserChose) {
  const auto picture = test::WriteHomeFile("pictures/Sea.JPG", "not really");
  TestWindow owner({.rect = {100, 100, 500, 400}, .visible = true});
  bool owner_was_disabled = false;
  bool filter_ignores_case = false;
  bool filter_drops_others = false;
  // Lives outside the callback, so the process is still there to click after the callback has
  // returned.
  std::unique_ptr<test::ChildProcess> clicker;
  WhenChooserIsUp type_the_path([&](GtkWidget* chooser) {
    owner_was_disabled = !IsWindowEnabled(owner.handle());
    filter_ignores_case = FilterTakes(chooser, "Sea.JPG") && FilterTakes(chooser, "b.jpg");
    filter_drops_others = !FilterTakes(chooser, "notes.txt");
    // Typing the name would do the same, but the chooser's completion of typed names leaks.
    gtk_file_chooser_select_filename(GTK_FILE_CHOOSER(chooser), picture.c_str());
    GtkWidget* open = gtk_dialog_get_widget_for_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
    // The chooser takes the selection in later, and a click on a button that is still insensitive
    // would do nothing.
    EXPECT_TRUE(test::WaitUntil([&] { return gtk_widget_is_sensitive(open); }));
    int x = 0;
    int y = 0;
    // A GtkButton draws in its parent's window, so its allocation is added to that window's
    // origin: origin 300, button at 400 and 80 wide give 300 + 400 + 40 = 740.
    gdk_window_get_origin(gtk_widget_get_window(open), &x, &y);
    GtkAllocation button;
    gtk_widget_get_allocation(open, &button);
    // The click comes once the loop is waiting again, as a user's would.
    clicker = std::make_unique<test::ChildProcess>(std::vector<std::string>{
        "xdotool", "mousemove", "--sync", std::to_string(x + button.x + button.width / 2),
        std::to_string(y + button.y + button.height / 2), "click", "1"});
  });

  const auto files = ChooseFilesToOpen({.owner = owner.handle(),
                                        .title = u"Pictures",
                                        .filter_name = u"Pictures",
                                        .patterns = {u"*.jpg", u"*.png"}});
  EXPECT_FALSE(type_the_path.had_to_wake_the_loop());
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(ToNativePath(files[0]), picture.string());
  EXPECT_TRUE(owner_was_disabled);
  EXPECT_TRUE(filter_ignores_case);
  EXPECT_TRUE(filter_drops_others);
  EXPECT_TRUE(IsWindowEnabled(owner.handle()));
}

// GLib's warnings and criticals, from every domain, while it lives. A dialog that is used after
// it has been freed shows itself here first: the freed object no longer has a class.
class GLibComplaints {
 public:
  GLibComplaints() : previous_(g_log_set_default_handler(&Note, this)) {}
  // GLib hands back only the earlier function, not its data, hence the null.
  ~GLibComplaints() { g_log_set_default_handler(previous_, nullptr); }

  const std::vector<std::string>& heard() const { return heard_; }

 private:
  static void Note(const char* domain, GLogLevelFlags level, const char* text, void* data) {
    // The level is a set of bits that can carry flags besides the severity, so it is masked, not
    // compared.
    if (level & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)) {
      static_cast<GLibComplaints*>(data)->heard_.push_back(std::string(domain ? domain : "") +
                                                           ": " + text);
    }
  }

  GLogFunc previous_;
  std::vector<std::string> heard_;
};

// What the window manager sends when the user presses a window's close button.
void AskToCloseAsTheWindowManagerDoes(GtkWidget* window) {
  GdkWindow* native = gtk_widget_get_window(window);
  Display* display = GDK_WINDOW_XDISPLAY(native);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = GDK_WINDOW_XID(native);
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the X server delivers the event to the client that created the
  // window, which is this process.
  XSendEvent(display, event.xclient.window, False, NoEventMask, &event);
  XFlush(display);
}

bool AChooserIsLeft() {
  GList* windows = gtk_window_list_toplevels();
  bool found = false;
  for (GList* each = windows; each; each = each->next) {
    found = found || GTK_IS_FILE_CHOOSER_DIALOG(each->data);
  }
  g_list_free(windows);
  return found;
}

TEST(FileDialog, EndsEmptyAndCleanlyHoweverItIsClosed) {
  struct Way {
    const char* name;
    std::function<void(GtkWidget* chooser, WindowHandle owner)> close;
    // How far the quit count must rise: a quit message ends the chooser and must still be counted
    // once, the other ways add nothing.
    int quits = 0;
  };
  const Way ways[] = {
      {"Escape",
       [](GtkWidget*, WindowHandle) {
         test::RunTool({"xdotool", "key", "Escape"});
       }},
      {"the close button",
       [](GtkWidget* chooser, WindowHandle) { AskToCloseAsTheWindowManagerDoes(chooser); }},
      {"Cancel",
       [](GtkWidget* chooser, WindowHandle) {
         gtk_button_clicked(GTK_BUTTON(
             gtk_dialog_get_widget_for_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL)));
       }},
      {"a quit message", [](GtkWidget*, WindowHandle) { PostQuitMessage(); }, 1},
      {"the owner going", [](GtkWidget*, WindowHandle owner) { DestroyWindow(owner); }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    TestWindow owner({.rect = {100, 100, 500, 400}, .visible = true});
    WhenChooserIsUp end([&](GtkWidget* chooser) { way.close(chooser, owner.handle()); });
    // The count carries over from one way to the next, so only the difference is checked.
    const int quits_before = test::GetQuitCount();
    {
      const GLibComplaints complaints;
      EXPECT_TRUE(ChooseFilesToOpen({.owner = owner.handle(), .title = u"Pictures"}).empty());
      // Runs while complaints still listens, so late work on a freed dialog is heard too.
      test::DispatchQueuedMessages();
      EXPECT_THAT(complaints.heard(), testing::IsEmpty());
    }
    EXPECT_FALSE(end.had_to_wake_the_loop());
    EXPECT_EQ(test::GetQuitCount() - quits_before, way.quits);
    EXPECT_FALSE(AChooserIsLeft());
    // When the owner itself was destroyed there is no window left to be enabled.
    EXPECT_TRUE(!IsWindow(owner.handle()) || IsWindowEnabled(owner.handle()));
  }
}

}  // namespace
}  // namespace velmo::platform
