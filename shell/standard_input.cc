/*
 * A GLib watch calls Read() whenever standard input has bytes, hangs up or fails; Read() gathers
 * the bytes in pending_ and passes each complete line, without its line feed, to the callback.
 */
#include "shell/standard_input.h"

#include <glib-unix.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/base/log.h"

namespace velmo::shell {
namespace {

// A line longer than this is no command; it is dropped.
constexpr size_t kMaxLineBytes = 64 * 1024;

}  // namespace

StandardInput::StandardInput(std::function<void(std::string_view line)> on_line)
    : on_line_(std::move(on_line)) {
  source_ = g_unix_fd_add(
      STDIN_FILENO, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR),
      [](int, GIOCondition, void* self) -> gboolean {
        return static_cast<StandardInput*>(self)->Read() ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
      },
      this);
}

StandardInput::~StandardInput() {
  if (source_) g_source_remove(source_);
}

bool StandardInput::Read() {
  char buffer[4096];
  const ssize_t count = read(STDIN_FILENO, buffer, sizeof buffer);
  if (count < 0 && (errno == EINTR || errno == EAGAIN)) return true;
  if (count <= 0) {
    // The last line may lack its line feed.
    if (!pending_.empty() && !skipping_) on_line_(std::exchange(pending_, {}));
    platform::LogPrint(platform::LogLevel::kInfo, "shell",
                       "Standard input has ended; the shell goes on until exit, a signal or the "
                       "last window");
    // Returning false makes GLib remove the source itself, so the destructor must find no id left
    // to remove.
    source_ = 0;
    return false;
  }
  pending_.append(buffer, count);
  for (size_t end; (end = pending_.find('\n')) != std::string::npos;) {
    const std::string line = pending_.substr(0, end);
    pending_.erase(0, end + 1);
    // The line feed that ends an overlong line also clears skipping_, so just the rest of that
    // line is lost: after 70000 bytes without a line feed, "x\nquit\n" hands over "quit" alone.
    if (!std::exchange(skipping_, false)) on_line_(line);
  }
  if (pending_.size() > kMaxLineBytes) {
    platform::LogPrint(platform::LogLevel::kWarning, "shell", "A line of input is too long");
    pending_.clear();
    skipping_ = true;
  }
  return true;
}

}  // namespace velmo::shell
