#include "tests/platform/window/test_window.h"

#include <gtk/gtk.h>

#include "tests/support/child_process.h"

namespace velmo::test {

using namespace platform;

TestWindow::TestWindow(const WindowOptions& options, Handler handler)
    : handler(std::move(handler)) {
  CreateWindow(options);
}

TestWindow::~TestWindow() = default;

std::optional<intptr_t> TestWindow::ProcessWindowMessage(const Message& message) {
  Message copy = message;
  copy.payload.reset();
  seen_.push_back(std::move(copy));
  if (message.id == kMsgPaint && colour_) {
    const auto* request = reinterpret_cast<const PaintRequest*>(message.lparam);
    cairo_set_source_rgb(request->dc.cairo, (*colour_ >> 16) / 255.0,
                         (*colour_ >> 8 & 0xFF) / 255.0, (*colour_ & 0xFF) / 255.0);
    cairo_paint(request->dc.cairo);
  }
  return handler ? handler(message) : std::nullopt;
}

std::vector<Message> TestWindow::Seen(MessageId id) const {
  std::vector<Message> matching;
  for (const Message& message : seen_) {
    if (message.id == id) matching.push_back(message);
  }
  return matching;
}

void TestWindow::PaintIn(uint32_t rgb) {
  colour_ = rgb;
  InvalidateWindow(handle());
}

uint32_t ScreenColourAt(Point point) {
  GdkPixbuf* pixel =
      gdk_pixbuf_get_from_window(gdk_get_default_root_window(), point.x, point.y, 1, 1);
  if (!pixel) return 0xFFFFFFFF;
  const guchar* bytes = gdk_pixbuf_get_pixels(pixel);
  const uint32_t colour = uint32_t{bytes[0]} << 16 | uint32_t{bytes[1]} << 8 | bytes[2];
  g_object_unref(pixel);
  return colour;
}

void MovePointer(Point screen) {
  RunTool({"xdotool", "mousemove", "--sync", std::to_string(screen.x), std::to_string(screen.y)});
}

void PressButton() { RunTool({"xdotool", "mousedown", "1"}); }

void ReleaseButton() { RunTool({"xdotool", "mouseup", "1"}); }

void ClickAt(Point screen) {
  MovePointer(screen);
  RunTool({"xdotool", "click", "1"});
}

void PressKeys(const std::string& keys) { RunTool({"xdotool", "key", "--delay", "20", keys}); }

void TypeText(const std::string& text) { RunTool({"xdotool", "type", "--delay", "20", text}); }

}  // namespace velmo::test

namespace velmo::test {

std::string GetWindowProperty(const std::string& title, const std::string& property) {
  std::string id = RunTool({"xdotool", "search", "--name", '^' + title + '$'});
  id = id.substr(0, id.find('\n'));
  return id.empty() ? std::string() : RunTool({"xprop", "-id", id, property});
}

}  // namespace velmo::test
