/*
 * Creates, sends and releases call packets, and files callbacks for the answers that come later.
 * Without a link, or when the elements did not fit, a request holds no packet; the send methods
 * test for that and give kFail.
 */
#include "webapp/host_request.h"

#include "webapp/host_connection.h"

namespace velmo {
namespace {

constexpr uint32_t kSyncTimeoutMs = 3000;

HResult AddPendingCallback(HostRequest::TableGetter table, uint32_t request_id,
                           std::unique_ptr<Callback> callback) {
  HostLink* link = GetHostLink();
  // Runs after sending, because the request id that keys the callback is known only then. A null
  // callback files nothing and still counts as success.
  if (!link || request_id == kNoRequestId) return kFail;
  if (callback) (link->*table)()[request_id] = std::move(callback);
  return kOk;
}

}  // namespace

HostRequest::Held<CallPacket> HostRequest::CreatePacket(const char16_t* api_name,
                                                        ClassId class_id) {
  HostLink* link = GetHostLink();
  return Held<CallPacket>(link ? link->CreateCallPacket(ResolveClassId(class_id), api_name)
                               : nullptr);
}

HResult HostRequest::Post() { return packet_ && packet_->Send() != kNoRequestId ? kOk : kFail; }

HResult HostRequest::SendSync(const ReplyReader& read) {
  // A missing packet and a missing reply both end up as null, so one check covers them and the
  // reader is not called.
  const Held<ResultPacket> reply(packet_ ? packet_->SendSync(kSyncTimeoutMs) : nullptr);
  if (!reply) return kFail;
  PacketReader reader(*reply);
  read(reader);
  return kOk;
}

HResult HostRequest::Query(uint32_t& value) {
  return SendSync([&](PacketReader& reply) { value = reply.PopU32(); });
}

HResult HostRequest::Query(bool& value) {
  return SendSync([&](PacketReader& reply) { value = reply.PopBool(); });
}

HResult HostRequest::Query(std::u16string& value) {
  return SendSync([&](PacketReader& reply) { value = reply.PopString(); });
}

HResult HostRequest::SendAsync(std::unique_ptr<Callback> callback, TableGetter table) {
  if (!packet_) return kFail;
  packet_->SetNeedResult(true);
  return AddPendingCallback(table, packet_->Send(), std::move(callback));
}

HResult HostRequest::SendWithAck(uint32_t& value, std::unique_ptr<Callback> callback) {
  if (!packet_) return kFail;
  packet_->SetNeedResult(true);
  const Held<ResultPacket> ack(packet_->SendWithAck());
  if (!ack) return kFail;
  value = PacketReader(*ack).PopU32();
  // The later result is matched by the acknowledgement's request id, so that id is the key.
  return AddPendingCallback(&HostLink::GetResultTable2, ack->GetRequestId(), std::move(callback));
}

}  // namespace velmo
