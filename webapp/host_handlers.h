#pragma once

#include <functional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "sdk/inc/host_link.h"

namespace velmo {

// A function for the shell's answer, and the owner on whose behalf it waits.
template <typename... Args>
struct HostHandler {
  const void* owner = nullptr;
  std::function<void(Args...)> function;
};

// Tells the runtime's entries in the shell's tables from those of the shell's other modules.
class RuntimeHandler {
 public:
  virtual ~RuntimeHandler() = default;
};

// An Event or Callback that calls its function with a packet's elements, in written order.
template <typename Base, typename... Args>
class DecodingHandler final : public Base, public RuntimeHandler {
 public:
  explicit DecodingHandler(HostHandler<Args...> handler) : function_(std::move(handler.function)) {
    this->context = handler.owner;
  }

  void Invoke(ResultPacket& packet) override {
    PacketReader reader(packet);
    std::tuple<std::decay_t<Args>...> arguments;
    PopFromLast<sizeof...(Args)>(reader, arguments);
    std::apply(function_, arguments);
  }

 private:
  template <size_t kCount>
  static void PopFromLast([[maybe_unused]] PacketReader& reader, [[maybe_unused]] auto& arguments) {
    if constexpr (kCount > 0) {
      Pop(reader, std::get<kCount - 1>(arguments));
      PopFromLast<kCount - 1>(reader, arguments);
    }
  }

  static void Pop(PacketReader& reader, uint32_t& value) { value = reader.PopU32(); }
  static void Pop(PacketReader& reader, int32_t& value) {
    value = static_cast<int32_t>(reader.PopU32());
  }
  static void Pop(PacketReader& reader, bool& value) { value = reader.PopBool(); }
  static void Pop(PacketReader& reader, std::u16string& value) { value = reader.PopString(); }

  std::function<void(Args...)> function_;
};

using Event0 = DecodingHandler<Event>;
template <typename A, typename B>
using Event2 = DecodingHandler<Event, A, B>;
template <typename A, typename B, typename C>
using Event3 = DecodingHandler<Event, A, B, C>;

template <typename A>
using Callback1 = DecodingHandler<Callback, A>;
template <typename A, typename B>
using Callback2 = DecodingHandler<Callback, A, B>;

}  // namespace velmo
