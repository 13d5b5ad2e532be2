#include "platform/page/plain_window.h"

#include <gtk/gtk.h>

namespace velmo::platform {
namespace {

constexpr int kDefaultWidth = 900;
constexpr int kDefaultHeight = 700;

void OnReadyToShow(WebKitWebView* view, gpointer) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GdkRectangle geometry{0, 0, kDefaultWidth, kDefaultHeight};
  webkit_window_properties_get_geometry(webkit_web_view_get_window_properties(view), &geometry);
  gtk_window_set_default_size(GTK_WINDOW(window),
                              geometry.width > 0 ? geometry.width : kDefaultWidth,
                              geometry.height > 0 ? geometry.height : kDefaultHeight);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  g_signal_connect_swapped(view, "notify::title", G_CALLBACK(+[](GtkWindow* window, GParamSpec*) {
                             auto* view = WEBKIT_WEB_VIEW(gtk_bin_get_child(GTK_BIN(window)));
                             const char* title = view ? webkit_web_view_get_title(view) : nullptr;
                             gtk_window_set_title(window, title ? title : "");
                           }),
                           window);
  gtk_widget_show_all(window);
}

void OnClose(WebKitWebView* view, gpointer) {
  if (GtkWidget* window = gtk_widget_get_toplevel(GTK_WIDGET(view)); GTK_IS_WINDOW(window)) {
    gtk_widget_destroy(window);
  }
}

}  // namespace

WebKitWebView* OpenPlainWindow(WebKitWebView* opener) {
  auto* view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_related_view(opener));
  g_signal_connect(view, "ready-to-show", G_CALLBACK(OnReadyToShow), nullptr);
  g_signal_connect(view, "close", G_CALLBACK(OnClose), nullptr);
  // Its own pages may open further plain windows.
  g_signal_connect(
      view, "create",
      G_CALLBACK(+[](WebKitWebView* view, WebKitNavigationAction*, gpointer) -> GtkWidget* {
        return GTK_WIDGET(OpenPlainWindow(view));
      }),
      nullptr);
  return view;
}

}  // namespace velmo::platform
