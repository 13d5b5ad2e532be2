#pragma once

#include <glib.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/page/page_watch.h"
#include "platform/page/protocol/bridge_protocol.h"
#include "platform/page/web_process_group.h"

namespace velmo::platform {

// The runtime's end of one web process's socket. Deliveries are written in order without waiting;
// a call waits for its reply up to a short deadline (PageWatch), and meanwhile serves what the page
// asks, since the page may need the runtime to answer. A page that let a deadline pass is not
// waited on again for a quiet period, whatever it sends meanwhile: its calls fail at once, so that
// however a page arranges its getters, callbacks and calls it holds the runtime, and with it every
// other window, for no more than one deadline in each period. Private to the page layer.
class BridgeConnection : public std::enable_shared_from_this<BridgeConnection> {
 public:
  // How much processor time, or sleep, a page may spend on a call before the runtime stops
  // waiting (PageWatch also bounds the whole wait, for a page that the machine starves).
  static constexpr std::chrono::milliseconds kDeadline = PageWatch::kDeadline;
  // After a page let a call pass its deadline, the calls to it fail at once for this long.
  static constexpr std::chrono::seconds kQuietPeriod{10};
  // What the page's calls may hold the runtime for, added up, in a burst; the sum is paid back at a
  // quarter of the time that passes, so that calls that each stay under the deadline cannot hold
  // the runtime for good either.
  static constexpr std::chrono::milliseconds kHoldBudget{1000};
  static constexpr int kRepayShare = 4;

  // Gets every frame but the replies. For a request it gives the reply's body.
  using Receiver =
      std::function<std::optional<std::string>(BridgeConnection&, page_protocol::Frame&)>;
  using Closed = std::function<void(BridgeConnection&)>;

  BridgeConnection(int fd, uint64_t serial, Receiver receiver, Closed closed);
  BridgeConnection(const BridgeConnection&) = delete;
  BridgeConnection& operator=(const BridgeConnection&) = delete;
  ~BridgeConnection();

  // Numbers connections, never reused, so that documents of two processes cannot be confused.
  uint64_t serial() const { return serial_; }
  int process_id() const { return process_id_; }
  void set_process_id(int id) { process_id_ = id; }

  // The group whose pages the process may reach, once it has shown its token; null before.
  std::shared_ptr<WebProcessGroup> group() const { return group_.lock(); }
  bool bound() const { return bound_; }
  void Bind(std::weak_ptr<WebProcessGroup> group) {
    group_ = std::move(group);
    bound_ = true;
  }
  // Says once that the process named what it may not reach; the rest of that is refused quietly.
  void NoteRefused(const char* what);

  // Whether a request of the page is being served, so that the page is blocked in a call.
  bool serving() const { return serving_ > 0; }
  bool closed() const { return fd_ < 0; }
  // False after a call that the page let wait past the deadline, until the page speaks again.
  bool answering() const { return answering_; }
  // Whether a call would be waited on now: the page answers, and no quiet period is running.
  bool waited_on() const;

  void Deliver(uint8_t type, uint64_t page, uint32_t document, std::string_view body);
  // Nothing when the page did not answer in time or the connection went.
  std::optional<std::string> Call(uint8_t type, uint64_t page, uint32_t document,
                                  std::string_view body);

  void Close();

 private:
  static gboolean OnReadable(gint fd, GIOCondition condition, gpointer data);
  static gboolean OnWritable(gint fd, GIOCondition condition, gpointer data);
  static gboolean TakeLeftovers(gpointer data);

  bool Queue(const page_protocol::Header& header, std::string_view body);
  void WriteSome();
  bool ReadSome();
  // Hands over what has been read; the reply to `awaited` is returned instead, also when a nested
  // call has kept it.
  std::optional<std::string> TakeFrames(uint32_t awaited);
  void Dispatch(page_protocol::Frame& frame);
  // Waits for the reply to the request; nothing when the page let the deadline pass.
  std::optional<std::string> AwaitReply(uint32_t request);
  // What is left of the hold budget now.
  std::chrono::steady_clock::duration RepayHolds();
  void GiveUp();

  int fd_;
  const uint64_t serial_;
  Receiver receiver_;
  Closed closed_;
  int process_id_ = 0;
  std::weak_ptr<WebProcessGroup> group_;
  bool bound_ = false;
  bool refusal_logged_ = false;
  std::string input_;
  std::string output_;
  guint read_source_ = 0;
  guint write_source_ = 0;
  uint32_t next_request_ = 1;
  int serving_ = 0;
  std::chrono::steady_clock::duration serving_time_{};  // Spent on the page's requests.
  page_protocol::WaitingCalls calls_;
  bool answering_ = true;
  std::chrono::steady_clock::time_point quiet_until_{};
  std::chrono::steady_clock::duration held_{};  // What the page's calls held the runtime for.
  std::chrono::steady_clock::time_point held_repaid_{};
  uint64_t frames_taken_ = 0;
};

}  // namespace velmo::platform
