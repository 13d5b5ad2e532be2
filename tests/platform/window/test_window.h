#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/window/window.h"

namespace velmo::test {

// A window that remembers what it was told and answers as the test likes.
class TestWindow : public platform::Window {
 public:
  using Handler = std::function<std::optional<intptr_t>(const platform::Message&)>;

  explicit TestWindow(const platform::WindowOptions& options, Handler handler = {});
  ~TestWindow() override;

  std::optional<intptr_t> ProcessWindowMessage(const platform::Message& message) override;

  // The messages with this id, oldest first, without their payloads.
  std::vector<platform::Message> Seen(platform::MessageId id) const;
  int Count(platform::MessageId id) const { return static_cast<int>(Seen(id).size()); }
  void Forget() { seen_.clear(); }

  // Fills what is painted with one colour.
  void PaintIn(uint32_t rgb);

  Handler handler;

 private:
  bool framed_;
  std::vector<platform::Message> seen_;
  std::optional<uint32_t> colour_;
};

// Returns once the window manager has handled all that this process asked of the display before.
void WaitForWindowManager();

// The colour of a pixel on the screen, 0xRRGGBB.
uint32_t ScreenColourAt(platform::Point point);

// A picture of the whole screen as xwd takes it: a screen with windows of more than one visual is
// put together visual by visual, from the windows themselves, so it shows what a user's screenshot
// shows. Empty when it could not be taken.
class ScreenShot {
 public:
  ScreenShot();
  bool empty() const { return pixels_.empty(); }
  // 0xRRGGBB; 0xFFFFFFFF outside the picture.
  uint32_t ColourAt(platform::Point point) const;

 private:
  platform::Size size_;
  std::vector<uint32_t> pixels_;
};

// Real input through the display server; each returns once the server has it.
void MovePointer(platform::Point screen);
void PressButton();
void ReleaseButton();
void ClickAt(platform::Point screen);
// Two clicks whose presses are this far apart on the display's clock, however late this process or
// the display gets to run.
void ClickTwice(platform::Point screen, std::chrono::milliseconds apart);
void PressKeys(const std::string& keys);  // As xdotool names them: "F5", "ctrl+shift+u".
void TypeText(const std::string& text);

}  // namespace velmo::test

namespace velmo::test {

// What xprop says of a property of the window with this exact title, as the window manager sees it.
std::string GetWindowProperty(const std::string& title, const std::string& property);

}  // namespace velmo::test
