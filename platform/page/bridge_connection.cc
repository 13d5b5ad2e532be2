/*
 * Carries frames between the runtime and one web process over a socket. Bytes go from ReadSome
 * into input_, and TakeFrames cuts them into frames, which Dispatch hands to the receiver; answers
 * and deliveries leave through Queue, output_ and WriteSome. The main loop drives this through
 * sources on the descriptor, but Call polls the same descriptor itself until its reply is there,
 * so the receiver can run inside a Call and start another one. Reading, writing and the receiver
 * may close the connection, hence the repeated checks of fd_.
 */
#include "platform/page/bridge_connection.h"

#include <errno.h>
#include <glib-unix.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

#include "platform/base/log.h"

namespace velmo::platform {
namespace {

namespace protocol = page_protocol;

// Beyond this the page has stopped reading, and what is delivered to it is dropped.
constexpr size_t kMaxQueuedBytes = 64u << 20;

using Clock = std::chrono::steady_clock;

// How often a call looks at the page's process while it waits: at least once a poll, and at most
// a few times in one.
constexpr std::chrono::milliseconds kLookInterval{50};
// With the interval above, two looks are at least 50 / 5 = 10 ms apart.
constexpr int kLooksBetweenPolls = 5;

}  // namespace

BridgeConnection::BridgeConnection(int fd, uint64_t serial, Receiver receiver, Closed closed)
    : fd_(fd), serial_(serial), receiver_(std::move(receiver)), closed_(std::move(closed)) {
  // The source holds a bare pointer, so Close must remove it before the object goes. The
  // descriptor has to be non-blocking: OnReadable reads until recv reports EAGAIN and would
  // otherwise hang there.
  read_source_ = g_unix_fd_add(fd_, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR),
                               OnReadable, this);
}

BridgeConnection::~BridgeConnection() {
  // The owner gets no notice from here, when shared_from_this can no longer give out a reference.
  closed_ = nullptr;
  Close();
}

void BridgeConnection::Close() {
  if (fd_ < 0) return;
  if (read_source_) g_source_remove(read_source_);
  if (write_source_) g_source_remove(write_source_);
  read_source_ = write_source_ = 0;
  close(fd_);
  // Set before closed_ runs, so that the callback sees a closed connection and a second Close from
  // inside it returns at once.
  fd_ = -1;
  input_.clear();
  output_.clear();
  if (closed_) closed_(*this);
}

bool BridgeConnection::Queue(const protocol::Header& header, std::string_view body) {
  if (fd_ < 0 || body.size() > protocol::kMaxBodyBytes) return false;
  if (output_.size() > kMaxQueuedBytes) {
    LogPrint(LogLevel::kWarning, "Page", "A web process reads nothing; a message was dropped");
    return false;
  }
  output_ += protocol::EncodeFrame(header, {}, body);
  WriteSome();
  return true;
}

void BridgeConnection::WriteSome() {
  while (fd_ >= 0 && !output_.empty()) {
    // Without MSG_NOSIGNAL a write to a process that has gone would raise SIGPIPE, which by
    // default ends the runtime; with it the write fails and the connection is closed.
    const ssize_t written = send(fd_, output_.data(), output_.size(), MSG_NOSIGNAL);
    if (written > 0) {
      output_.erase(0, static_cast<size_t>(written));
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else if (written < 0 && errno == EAGAIN) {
      break;
    } else {
      Close();
      return;
    }
  }
  // What the socket would not take waits for OnWritable; the check of write_source_ keeps a second
  // source from being added for the same bytes.
  if (fd_ >= 0 && !output_.empty() && !write_source_) {
    write_source_ = g_unix_fd_add(fd_, G_IO_OUT, OnWritable, this);
  }
}

gboolean BridgeConnection::OnWritable(gint, GIOCondition, gpointer data) {
  auto* self = static_cast<BridgeConnection*>(data);
  self->WriteSome();
  if (self->fd_ >= 0 && !self->output_.empty()) return G_SOURCE_CONTINUE;
  self->write_source_ = 0;
  return G_SOURCE_REMOVE;
}

bool BridgeConnection::ReadSome() {
  char chunk[64 * 1024];
  for (;;) {
    const ssize_t got = recv(fd_, chunk, sizeof chunk, 0);
    if (got > 0) {
      input_.append(chunk, static_cast<size_t>(got));
      answering_ = true;
      return true;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && errno == EAGAIN) return false;
    Close();
    return false;
  }
}

void BridgeConnection::NoteRefused(const char* what) {
  if (std::exchange(refusal_logged_, true)) return;
  LogPrint(LogLevel::kWarning, "Page", "Web process %d named %s that it may not reach; refused",
           process_id_, what);
}

void BridgeConnection::Deliver(uint8_t type, uint64_t page, uint32_t document,
                               std::string_view body) {
  protocol::Header header{};
  header.type = type;
  header.page = page;
  header.document = document;
  Queue(header, body);
}

std::optional<std::string> BridgeConnection::TakeFrames(uint32_t awaited) {
  for (;;) {
    protocol::Frame frame;
    const protocol::TakeResult taken = protocol::TakeFrame(input_, frame);
    if (taken == protocol::TakeResult::kBad) {
      LogPrint(LogLevel::kWarning, "Page", "A web process sent a malformed message");
      Close();
    }
    if (taken != protocol::TakeResult::kFrame) return std::nullopt;
    ++frames_taken_;
    if (frame.header.type == protocol::kReply) {
      if (awaited && frame.header.id == awaited) return std::move(frame.body);
      // The reply belongs to another call, such as an outer one whose wait is suspended while this
      // one runs.
      calls_.Keep(frame);
      continue;
    }
    Dispatch(frame);
    if (fd_ < 0) return std::nullopt;
    // The receiver may have made a call of its own, whose reading took in the reply awaited here;
    // no further bytes would announce it.
    if (auto kept = calls_.TakeKept(awaited)) return kept;
  }
}

void BridgeConnection::Dispatch(protocol::Frame& frame) {
  const bool request = frame.header.flags & protocol::kFlagWantsReply;
  const auto start = Clock::now();
  if (request) ++serving_;
  std::optional<std::string> reply = receiver_(*this, frame);
  if (request) --serving_;
  if (!request) return;
  serving_time_ += Clock::now() - start;
  protocol::Header header{};
  header.type = protocol::kReply;
  header.id = frame.header.id;
  header.page = frame.header.page;
  header.document = frame.header.document;
  Queue(header, reply ? *reply : std::string("[-2147467259,\"Not understood\"]"));
}

bool BridgeConnection::waited_on() const { return answering_ && Clock::now() >= quiet_until_; }

std::optional<std::string> BridgeConnection::Call(uint8_t type, uint64_t page, uint32_t document,
                                                  std::string_view body) {
  if (fd_ < 0 || !waited_on() || calls_.depth() >= protocol::kMaxCallDepth) return std::nullopt;
  const auto keep_alive = shared_from_this();
  protocol::Header header{};
  header.type = type;
  header.flags = protocol::kFlagWantsReply | (serving() ? protocol::kFlagNested : 0);
  header.id = next_request_++;
  header.page = page;
  header.document = document;
  // After 4294967295 the number wraps to 0, which TakeFrames takes for no awaited reply, so it is
  // skipped.
  if (next_request_ == 0) next_request_ = 1;
  if (!Queue(header, body)) return std::nullopt;

  calls_.Begin(header.id);
  std::optional<std::string> reply = AwaitReply(header.id);
  calls_.End(header.id);
  // Frames that came with the reply wait for no further bytes to be read.
  if (fd_ >= 0 && !input_.empty()) {
    g_idle_add_full(
        G_PRIORITY_DEFAULT, TakeLeftovers, new std::weak_ptr(weak_from_this()),
        [](gpointer data) { delete static_cast<std::weak_ptr<BridgeConnection>*>(data); });
  }
  return reply;
}

Clock::duration BridgeConnection::RepayHolds() {
  const auto now = Clock::now();
  // With 600 ms held and 800 ms gone by, a quarter of that, 200 ms, is repaid; 400 ms stay held
  // and 600 ms of the 1000 are left. The two minimums keep the debt and what is left from falling
  // below zero.
  held_ -= std::min(held_, (now - held_repaid_) / kRepayShare);
  held_repaid_ = now;
  return kHoldBudget - std::min<Clock::duration>(held_, kHoldBudget);
}

void BridgeConnection::GiveUp() {
  // The next bytes set answering_ again in ReadSome; quiet_until_ still keeps waited_on false for
  // ten seconds.
  answering_ = false;
  quiet_until_ = Clock::now() + kQuietPeriod;
  LogPrint(LogLevel::kWarning, "Page", "Web process %d did not answer in time", process_id_);
}

std::optional<std::string> BridgeConnection::AwaitReply(uint32_t request) {
  // What the runtime spends on the page's requests meanwhile, a modal window perhaps, is not the
  // page's.
  const auto start = Clock::now();
  const auto served_before = serving_time_;
  auto served_at_look = serving_time_;
  auto frames_at_look = frames_taken_;
  auto last_look = start;
  const auto budget = RepayHolds();
  // Most calls are answered at once, and do not look at the process at all; until it is looked
  // at, the page is taken to have spent all the time that passed.
  std::optional<PageWatch> watch;
  Clock::duration unwatched{};
  std::optional<std::string> reply;
  while (fd_ >= 0) {
    reply = TakeFrames(request);
    if (reply || fd_ < 0) break;
    const auto now = Clock::now();
    // Of 90 ms since the start, 60 ms spent serving the page's requests leave 30 ms waited.
    const auto waited = now - start - (serving_time_ - served_before);
    if (!watch) unwatched = waited;
    if (!watch && (waited >= kLookInterval || waited >= budget)) {
      watch.emplace(process_id_, budget - waited);
    }
    // A page that keeps asking would otherwise be looked at after each of its requests.
    if (watch && now - last_look >= kLookInterval / kLooksBetweenPolls) {
      if (watch->Expired(waited, serving_time_ - served_at_look, frames_taken_ - frames_at_look)) {
        GiveUp();
        break;
      }
      last_look = now;
      served_at_look = serving_time_;
      frames_at_look = frames_taken_;
    }
    pollfd wait{fd_, static_cast<short>(POLLIN | (output_.empty() ? 0 : POLLOUT)), 0};
    // A poll that times out lasts 51 ms, long enough to reach kLookInterval. An interrupted one
    // just goes round again, as the clock decides and not the number of polls.
    if (poll(&wait, 1, static_cast<int>(kLookInterval.count()) + 1) <= 0) continue;
    if (wait.revents & POLLOUT) WriteSome();
    if (wait.revents & (POLLIN | POLLHUP | POLLERR)) ReadSome();
  }
  // The loop breaks on a reply before it counts the last wait: one that came 30 ms into the first
  // poll would otherwise be booked as almost nothing.
  if (!watch && reply) unwatched = Clock::now() - start - (serving_time_ - served_before);
  held_ += unwatched + (watch ? watch->spent() : Clock::duration::zero());
  return reply;
}

gboolean BridgeConnection::TakeLeftovers(gpointer data) {
  if (auto self = static_cast<std::weak_ptr<BridgeConnection>*>(data)->lock()) {
    self->TakeFrames(0);
  }
  return G_SOURCE_REMOVE;
}

gboolean BridgeConnection::OnReadable(gint, GIOCondition, gpointer data) {
  auto* self = static_cast<BridgeConnection*>(data);
  // A receiver that closes the connection may release the owner's reference while this loop still
  // reads the members.
  const auto keep_alive = self->shared_from_this();
  while (self->fd_ >= 0 && self->ReadSome()) {
    self->TakeFrames(0);
  }
  if (self->fd_ >= 0) return G_SOURCE_CONTINUE;
  return G_SOURCE_REMOVE;
}

}  // namespace velmo::platform
