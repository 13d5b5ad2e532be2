#include "tests/platform/window/test_window.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <bit>

#include "tests/support/child_process.h"
#include "tests/support/wait.h"

// Last, since Xlib defines macros such as None that the headers above use as names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace velmo::test {

using namespace platform;

TestWindow::TestWindow(const WindowOptions& options, Handler handler)
    : handler(std::move(handler)), framed_(options.kind == WindowKind::kTopLevel) {
  CreateWindow(options);
}

// A busy window manager takes the frame of a closed window away late, and until then the screen
// shows the window's last picture where the test may look for a window that comes next.
TestWindow::~TestWindow() {
  if (!framed_) return;
  handler = nullptr;  // What it refers to may be gone.
  if (DestroyWindow(handle())) WaitForWindowManager();
}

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

// The window manager answers a request for the frame a window would get in the order that the display
// sent it everything else, the closing of this process's windows among it.
void WaitForWindowManager() {
  gdk_display_sync(gdk_display_get_default());
  Display* display = XOpenDisplay(nullptr);
  ASSERT_TRUE(display) << "The display could not be opened";
  const ::Window root = DefaultRootWindow(display);
  const ::Window probe = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
  XSelectInput(display, probe, PropertyChangeMask);
  const Atom extents = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
  XEvent request{};
  request.xclient.type = ClientMessage;
  request.xclient.window = probe;
  request.xclient.message_type = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
  request.xclient.format = 32;
  XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
  XFlush(display);
  bool answered = false;
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (!answered && std::chrono::steady_clock::now() < deadline) {
    if (!XPending(display)) {
      g_usleep(1000);
      continue;
    }
    XEvent event;
    XNextEvent(display, &event);
    answered = event.type == PropertyNotify && event.xproperty.atom == extents;
  }
  XDestroyWindow(display, probe);
  XCloseDisplay(display);
  EXPECT_TRUE(answered) << "The window manager did not answer";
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

namespace {

// The fields of the file's header, each four bytes with the most significant first.
enum XwdField {
  kXwdHeaderSize = 0,
  kXwdFormat = 2,
  kXwdWidth = 4,
  kXwdHeight = 5,
  kXwdByteOrder = 7,
  kXwdBytesPerLine = 12,
  kXwdVisualClass = 13,
  kXwdRedMask = 14,
  kXwdGreenMask = 15,
  kXwdBlueMask = 16,
  kXwdColours = 19,
  kXwdFieldCount = 25,
};
constexpr uint32_t kZPixmap = 2;
constexpr uint32_t kDirectColour = 5;
// A pixel value, then red, green and blue in 16 bits each, then flags and a pad byte.
constexpr size_t kXwdColourSize = 12;
constexpr int kChannelValues = 256;

uint32_t ReadBigEndian(const std::string& bytes, size_t offset, size_t count = 4) {
  uint32_t value = 0;
  for (size_t index = 0; index < count; ++index) {
    value = value << 8 | uint8_t(bytes[offset + index]);
  }
  return value;
}

// How each channel's values show. A picture put together from several visuals comes in a direct
// colour visual of its own, whose colour map says it.
struct Channels {
  uint32_t masks[3];
  uint8_t shown[3][kChannelValues];

  uint32_t ColourOf(uint32_t pixel) const {
    uint32_t colour = 0;
    for (int index = 0; index < 3; ++index) {
      const uint32_t value =
          masks[index] ? (pixel & masks[index]) >> std::countr_zero(masks[index]) : 0;
      colour = colour << 8 | shown[index][value % kChannelValues];
    }
    return colour;
  }
};

Channels ReadChannels(const std::string& file, size_t colours_at, size_t colours, bool direct) {
  Channels channels{};
  for (int index = 0; index < 3; ++index) {
    channels.masks[index] = ReadBigEndian(file, (kXwdRedMask + index) * 4);
    for (int value = 0; value < kChannelValues; ++value) {
      channels.shown[index][value] = uint8_t(value);
    }
  }
  for (size_t entry = 0; direct && entry < colours; ++entry) {
    const size_t at = colours_at + entry * kXwdColourSize;
    const uint32_t pixel = ReadBigEndian(file, at);
    for (int index = 0; index < 3; ++index) {
      const uint32_t mask = channels.masks[index];
      if (!mask) continue;
      const uint32_t value = (pixel & mask) >> std::countr_zero(mask);
      channels.shown[index][value % kChannelValues] =
          uint8_t(ReadBigEndian(file, at + 4 + index * 2, 1));
    }
  }
  return channels;
}

}  // namespace

ScreenShot::ScreenShot() {
  const std::string file = RunTool({"xwd", "-root", "-silent"});
  if (file.size() < kXwdFieldCount * 4) return;
  const auto field = [&](XwdField which) { return ReadBigEndian(file, which * 4); };
  const Size size{int(field(kXwdWidth)), int(field(kXwdHeight))};
  const size_t line = field(kXwdBytesPerLine);
  const size_t colours_at = field(kXwdHeaderSize);
  const size_t start = colours_at + field(kXwdColours) * kXwdColourSize;
  // Four bytes a pixel, whatever depth the header gives.
  if (field(kXwdFormat) != kZPixmap || size.width <= 0 || line < size_t(size.width) * 4 ||
      file.size() < start + line * size.height) {
    return;
  }
  const Channels channels =
      ReadChannels(file, colours_at, field(kXwdColours), field(kXwdVisualClass) == kDirectColour);
  const bool big_endian = field(kXwdByteOrder) != 0;
  pixels_.reserve(size_t(size.width) * size.height);
  for (int y = 0; y < size.height; ++y) {
    for (int x = 0; x < size.width; ++x) {
      const size_t at = start + y * line + x * 4;
      uint32_t pixel = 0;
      for (int index = 0; index < 4; ++index) {
        const uint32_t byte = uint8_t(file[at + index]);
        pixel |= byte << (big_endian ? 24 - 8 * index : 8 * index);
      }
      pixels_.push_back(channels.ColourOf(pixel));
    }
  }
  size_ = size;
}

uint32_t ScreenShot::ColourAt(Point point) const {
  if (point.x < 0 || point.y < 0 || point.x >= size_.width || point.y >= size_.height) {
    return 0xFFFFFFFF;
  }
  return pixels_[size_t(point.y) * size_.width + point.x];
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

// The display applies the delay itself and stamps each event as it takes it, so the interval does
// not depend on when this process sends the clicks.
void ClickTwice(Point screen, std::chrono::milliseconds apart) {
  Display* display = XOpenDisplay(nullptr);
  ASSERT_TRUE(display) << "The display could not be opened";
  XTestFakeMotionEvent(display, -1, screen.x, screen.y, CurrentTime);
  for (const std::chrono::milliseconds delay : {std::chrono::milliseconds::zero(), apart}) {
    XTestFakeButtonEvent(display, Button1, True, static_cast<unsigned long>(delay.count()));
    XTestFakeButtonEvent(display, Button1, False, CurrentTime);
  }
  XSync(display, False);
  XCloseDisplay(display);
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
