// What the engine itself keeps when views come and go in one window: a view that stays, and views
// that are opened, loaded and closed beside it one after the other, as tabs are, the newest alone
// showing; or, given "windows", each in a toplevel window of its own beside the one that stays, as
// app windows are. After every so many, and each second for a while after the last, it prints what
// the process holds: what grows with the views closed here, where nothing of them is kept, is the
// engine's own.

#include <gtk/gtk.h>
#include <malloc.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr int kSettleSeconds = 10;

struct Run {
  const char* url = nullptr;
  int views = 0;
  int every = 0;
  int done = 0;
  int settled = 0;
  bool windows = false;
  GtkWidget* box = nullptr;
  GtkWidget* staying = nullptr;
  GtkWidget* view = nullptr;
  GtkWidget* window = nullptr;  // The view's own toplevel, given "windows".
};

void PrintLevels(int done) {
  int descriptors = 0;
  int sockets = 0;
  int shared = 0;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
    const std::string target = std::filesystem::read_symlink(entry.path(), error);
    ++descriptors;
    if (target.starts_with("socket:")) ++sockets;
    if (target.find("WebKitSharedMemory") != std::string::npos) ++shared;
  }
  const struct mallinfo2 heap = mallinfo2();
  std::printf("%d views closed: %d descriptors, %d sockets, %d shared memory, %zu KB heap\n", done,
              descriptors - 1, sockets, shared, (heap.uordblks + heap.hblkhd) / 1024);
  std::fflush(stdout);
}

void OpenNext(Run* run);

// What is left once the views have gone, second by second.
gboolean Settle(gpointer data) {
  auto* run = static_cast<Run*>(data);
  PrintLevels(run->done);
  if (++run->settled < kSettleSeconds) return G_SOURCE_CONTINUE;
  gtk_main_quit();
  return G_SOURCE_REMOVE;
}

gboolean CloseView(gpointer data) {
  auto* run = static_cast<Run*>(data);
  gtk_widget_destroy(run->window ? run->window : run->view);
  run->view = nullptr;
  run->window = nullptr;
  gtk_widget_show(run->staying);
  if (++run->done % run->every == 0) PrintLevels(run->done);
  if (run->done == run->views) {
    g_timeout_add_seconds(1, Settle, run);
  } else {
    OpenNext(run);
  }
  return G_SOURCE_REMOVE;
}

void OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, Run* run) {
  if (event == WEBKIT_LOAD_FINISHED) g_idle_add(CloseView, run);
}

void OpenNext(Run* run) {
  if (run->windows) {
    // As an app's window is: a toplevel of its own, and a view not related to the one that stays.
    run->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(run->window), 800, 600);
    run->view = webkit_web_view_new();
    g_signal_connect(run->view, "load-changed", G_CALLBACK(OnLoadChanged), run);
    gtk_container_add(GTK_CONTAINER(run->window), run->view);
    gtk_widget_show_all(run->window);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(run->view), run->url);
    return;
  }
  // As a window's tabs are: in the process of the view that stays, each with its own scripts.
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  run->view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", run->staying,
                                      "user-content-manager", content, nullptr));
  g_object_unref(content);
  g_signal_connect(run->view, "load-changed", G_CALLBACK(OnLoadChanged), run);
  gtk_box_pack_start(GTK_BOX(run->box), run->view, TRUE, TRUE, 0);
  // Only the active tab shows.
  gtk_widget_hide(run->staying);
  gtk_widget_show(run->view);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(run->view), run->url);
}

void OnStayingLoaded(WebKitWebView*, WebKitLoadEvent event, Run* run) {
  if (event != WEBKIT_LOAD_FINISHED || run->done > 0 || run->view) return;
  PrintLevels(0);
  OpenNext(run);
}

}  // namespace

int main(int argc, char** argv) {
  const bool windows = argc == 5 && std::string(argv[4]) == "windows";
  if (argc != 4 && !windows) {
    std::fprintf(stderr, "Usage: bare_tabs URL VIEWS EVERY [windows]\n");
    return 2;
  }
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "bare_tabs: no display\n");
    return 2;
  }
  webkit_web_context_set_sandbox_enabled(webkit_web_context_get_default(), TRUE);
  Run run{.url = argv[1],
          .views = std::atoi(argv[2]),
          .every = std::max(1, std::atoi(argv[3])),
          .windows = windows};

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
  run.box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_container_add(GTK_CONTAINER(window), run.box);
  run.staying = webkit_web_view_new();
  g_signal_connect(run.staying, "load-changed", G_CALLBACK(OnStayingLoaded), &run);
  gtk_box_pack_start(GTK_BOX(run.box), run.staying, TRUE, TRUE, 0);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(run.staying), run.url);
  gtk_widget_show_all(window);
  if (run.views > 0) gtk_main();
  return 0;
}
