#pragma once

// What a shell implements for the runtime. Everything is called on the user-interface thread.

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>

#include "sdk/inc/velmo_param.h"

namespace velmo {

namespace platform {
struct Message;
}

inline constexpr uint32_t kNoRequestId = 0xFFFFFFFF;

enum class PacketType : uint32_t { kResult1 = 1, kResult2 = 2, kEvent = 4 };

// A reply or an event. Those handed to OnResult stay the shell's.
class ResultPacket : public IVelmoRpcPacket {
 public:
  virtual uint32_t GetRequestId() = 0;
  // Copies the event's name, cut to fit with its terminator.
  virtual void GetName(char16_t* buffer, uint32_t capacity) = 0;
  virtual PacketType GetType() = 0;
  virtual void Release() = 0;
};

// One request to the shell. The runtime releases it, sent or not, and releases the replies.
class CallPacket : public VelmoHeapPacket {
 public:
  // Null on failure or after the time-out.
  virtual ResultPacket* SendSync(uint32_t timeout_ms) = 0;
  // The immediate reply, with a value and the request id, or null.
  virtual ResultPacket* SendWithAck() = 0;
  // The request id, or kNoRequestId. A reply is never delivered from inside this call.
  virtual uint32_t Send() = 0;
  // Asks for a reply through OnResult.
  virtual void SetNeedResult(bool needed) = 0;
  virtual void Release() = 0;
};

// Decodes a packet and calls a function on behalf of an owner.
class PacketHandler {
 public:
  virtual ~PacketHandler() = default;
  virtual void Invoke(ResultPacket& packet) = 0;

  const void* context = nullptr;  // The owner, by which the handler is withdrawn.
};

// Listens to a named event until it is withdrawn.
class Event : public PacketHandler {};

// Takes one reply.
class Callback : public PacketHandler {};

// The shell owns these tables, and the runtime fills and empties them.
using EventTable = std::map<std::u16string, std::list<std::shared_ptr<Event>>, std::less<>>;
using ResultTable = std::map<uint32_t, std::unique_ptr<Callback>>;

// True when it has handled the message; otherwise the shell dispatches it.
using MessageHook = bool (*)(const platform::Message& message, void* context);

class HostLink {
 public:
  // A new, empty packet, or null.
  virtual CallPacket* CreateCallPacket(uint32_t class_id, const char16_t* api_name) = 0;

  // The hook is offered every message of the shell's loop, and may remove itself meanwhile.
  virtual void AddMessageHook(MessageHook hook, void* context) = 0;
  virtual void RemoveMessageHook(MessageHook hook, void* context) = 0;

  // The last app window has closed.
  virtual void NotifyNoWindows(uint32_t class_id) = 0;

  virtual EventTable& GetEventTable() = 0;
  virtual ResultTable& GetResultTable1() = 0;
  virtual ResultTable& GetResultTable2() = 0;

 protected:
  ~HostLink() = default;
};

}  // namespace velmo
