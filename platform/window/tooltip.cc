#include "platform/window/tooltip.h"

#include <algorithm>

#include "platform/base/text.h"
#include "platform/window/surface.h"

namespace velmo::platform {
namespace {

// Above the theme, and below what a program may set for a widget of its own.
constexpr guint kToolTipStylePriority = GTK_STYLE_PROVIDER_PRIORITY_APPLICATION;

// Pale and square with a thin grey edge, the text in the caption's colour; nothing in it needs a
// window with alpha, so it looks the same on every desktop.
constexpr char kToolTipStyle[] = R"(
tooltip, tooltip.background {
  background-color: #ffffff;
  background-image: none;
  border: 1px solid #a0a0a0;
  border-radius: 0;
  box-shadow: none;
  padding: 2px 5px;
  opacity: 1;
}
tooltip decoration {
  background: none;
  border-radius: 0;
  box-shadow: none;
}
tooltip * {
  color: #333333;
  text-shadow: none;
  background-color: transparent;
  padding: 0;
}
)";

gboolean OnQueryToolTip(GtkWidget*, int x, int y, gboolean, GtkTooltip* tip, void* data) {
  const auto surface = WindowNode::Find<Surface>(WindowHandle{GPOINTER_TO_UINT(data)});
  // A window that takes no input, as under a modal box, shows no tooltips either.
  if (!surface || !surface->IsEnabled()) return FALSE;
  for (const Surface::ToolTip& each : surface->tool_tips()) {
    if (!each.rect.Contains({x, y})) continue;
    gtk_tooltip_set_text(tip, each.text.c_str());
    const GdkRectangle where{each.rect.left, each.rect.top, each.rect.width(), each.rect.height()};
    gtk_tooltip_set_tip_area(tip, &where);
    return TRUE;
  }
  return FALSE;
}

}  // namespace

void AddToolTip(WindowHandle window, const void* tool, const Rect& rect, std::u16string_view text) {
  const auto surface = WindowNode::Find<Surface>(window);
  if (!surface) return;
  auto& tips = surface->tool_tips();
  if (tips.empty()) {
    gtk_widget_set_has_tooltip(surface->area(), TRUE);
    g_signal_connect(surface->area(), "query-tooltip", G_CALLBACK(OnQueryToolTip),
                     GUINT_TO_POINTER(static_cast<uint32_t>(window)));
  }
  std::erase_if(tips, [tool](const Surface::ToolTip& each) { return each.tool == tool; });
  tips.push_back({tool, rect, WideToUtf8(text)});
  gtk_widget_trigger_tooltip_query(surface->area());
}

void UseSkinnedToolTips() {
  GdkScreen* screen = gdk_screen_get_default();
  static GtkCssProvider* provider = nullptr;
  if (!screen || provider) return;
  // Lives as long as the process, as the screen does.
  provider = gtk_css_provider_new();
  gtk_css_provider_load_from_data(provider, kToolTipStyle, -1, nullptr);
  gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(provider),
                                            kToolTipStylePriority);
}

void RemoveToolTip(WindowHandle window, const void* tool) {
  const auto surface = WindowNode::Find<Surface>(window);
  if (!surface) return;
  std::erase_if(surface->tool_tips(),
                [tool](const Surface::ToolTip& each) { return each.tool == tool; });
  gtk_widget_trigger_tooltip_query(surface->area());
}

}  // namespace velmo::platform
