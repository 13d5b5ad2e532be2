/*
 * Turns typed calls into named requests to the shell. A call builds a HostRequest from an API
 * name, a class id and its arguments, then picks how to send it: Post for no answer, Query or
 * SendSync to block for a reply, SendAsync or SendWithAck when a callback takes the answer later.
 * The order and types of the elements, written or popped, are a contract with the shell and must
 * not be rearranged. Nothing is kept here: callbacks wait in the shell's result tables until their
 * answer arrives or their owner withdraws them.
 */
#include "webapp/host_calls.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "webapp/host_request.h"

namespace velmo {
namespace {

// Counted in char16_t units with the terminator included, so the longest path that fits has 259.
constexpr size_t kPathSlotLength = 260;

// A view, not a copy: the block has to stay alive at least until the HostRequest constructor has
// written it.
Blob AsBlob(const ShareBlock& block) { return std::as_bytes(std::span(&block, 1)); }

// An empty handler gives a null callback, and the request then goes out without anything being
// filed. Wrapping the empty function instead would make Invoke throw std::bad_function_call when
// the answer came.
template <typename CallbackType, typename Handler>
std::unique_ptr<Callback> MakeCallback(Handler handler) {
  return handler.function ? std::make_unique<CallbackType>(std::move(handler)) : nullptr;
}

std::unique_ptr<Callback> MakeShareCallback(ShareHandler handler) {
  return MakeCallback<Callback2<uint32_t, int32_t>>(std::move(handler));
}

// Elements come off the end of a packet, as PopFromLast in DecodingHandler shows, so this reads
// the reply from its last element towards its first. Moving one line or list entry puts the wrong
// elements into the fields. cbSize is set locally and is not part of the reply.
void ReadAppInfoReply(PacketReader& reply, AppInfoRecord& record) {
  record.cbSize = sizeof record;
  record.defaultWidth = reply.PopU32();
  record.defaultHeight = reply.PopU32();
  for (bool* flag : {&record.showMaxButton, &record.showMinButton, &record.showTopmostButton,
                     &record.showFullScreenButton, &record.multiTab}) {
    *flag = reply.PopBool();
  }
  record.userNumber = reply.PopU32();
  for (std::u16string* text :
       {&record.smallIconPath, &record.largeIconPath, &record.startPicturePath, &record.appName,
        &record.runUrl, &record.needLogin, &record.clientKey, &record.engineName}) {
    *text = reply.PopString();
  }
  // Takes one string per slot, so the size of furtherTexts decides how many more strings are
  // popped.
  for (std::u16string& text : record.furtherTexts) text = reply.PopString();
}

// The blob was written after its count, so it is popped first. The count is capped by what the
// blob holds: a count of 5 with a 12-byte blob yields 3 ids, a count of 2 yields the first 2.
std::vector<uint32_t> ReadUpdateList(PacketReader& reply) {
  const Blob blob = reply.PopBlob();
  std::vector<uint32_t> ids(std::min<size_t>(reply.PopU32(), blob.size() / sizeof(uint32_t)));
  // An empty vector may have a null data(), which memcpy must not get even for zero bytes.
  if (!ids.empty()) std::memcpy(ids.data(), blob.data(), ids.size() * sizeof(uint32_t));
  return ids;
}

}  // namespace

// kOk means only that the request went out; Post does not learn what the shell made of it.
HResult RegisterEventCall(std::u16string_view name, ClassId class_id) {
  return HostRequest(u"RegisterEvent", class_id, name).Post();
}

HResult UnRegisterEventCall(std::u16string_view name, ClassId class_id) {
  return HostRequest(u"UnRegisterEvent", class_id, name).Post();
}

HResult GetLoginStatuCall(uint32_t& status, ClassId class_id) {
  return HostRequest(u"GetLoginStatu", class_id).Query(status);
}

HResult GetCurrentAccountCall(uint32_t& account, ClassId class_id) {
  return HostRequest(u"GetCurrentAccount", class_id).Query(account);
}

HResult GetInstanceIDCall(uint32_t& instance_id, ClassId class_id) {
  return HostRequest(u"GetInstanceID", class_id).Query(instance_id);
}

HResult GetVersionCall(std::u16string& version, ClassId class_id) {
  return HostRequest(u"GetVersion", class_id).Query(version);
}

HResult FirstQueryCall(bool& is_first, ClassId class_id) {
  return HostRequest(u"FirstQuery", class_id).Query(is_first);
}

// kOk says that the request was sent and has an id, not that the handler has run. The text reaches
// it later through RouteResultPacket.
HResult GetVelmoIDCallbackCall(uint32_t app_id, HostHandler<const std::u16string&> handler,
                               ClassId class_id) {
  return HostRequest(u"GetVelmoIDCallback", class_id, app_id)
      .SendAsync(MakeCallback<Callback1<const std::u16string&>>(std::move(handler)));
}

HResult RunSettingCenterCall(OptionalText page_id, ClassId class_id) {
  return HostRequest(u"RunSettingCenter", class_id, page_id).Post();
}

HResult FeedbackCall(ClassId class_id) { return HostRequest(u"Feedback", class_id).Post(); }

// The acknowledgement fills the answer before this returns, and its request id is the key under
// which the handler then waits for the int32_t result.
HResult OfflineLogicCall(uint32_t kind, WindowHandle window, uint32_t& answer,
                         HostHandler<int32_t> handler, ClassId class_id) {
  return HostRequest(u"OfflineLogic", class_id, kind, window)
      .SendWithAck(answer, MakeCallback<Callback1<int32_t>>(std::move(handler)));
}

// The empty handler becomes a null callback, so a later result finds no entry and is dropped. The
// local variable only gives the acknowledged number somewhere to go.
HResult OfflineLogicCall(WindowHandle window, ClassId class_id) {
  uint32_t answer = 0;
  return OfflineLogicCall(kOfflineKindAction, window, answer, {}, class_id);
}

HResult SetVelmoBkgCall(const DesktopBackground& background, bool& accepted, ClassId class_id) {
  std::u16string slots;
  for (const std::u16string& path : background.paths) {
    // A path of 259 characters leaves one zero as its terminator and 260 would leave none, so the
    // call fails before a packet is created.
    if (path.size() >= kPathSlotLength) return kFail;
    // Padding keeps the slots at a fixed stride: two paths make 520 characters, or 1040 bytes, and
    // the second starts at character 260 however short the first is.
    slots.append(path).append(kPathSlotLength - path.size(), u'\0');
  }
  return HostRequest(u"SetVelmoBkg", class_id, static_cast<uint32_t>(background.paths.size()),
                     std::as_bytes(std::span(slots)), background.interval_ms, background.style,
                     background.flag)
      .Query(accepted);
}

HResult RequestAppInfoEx(uint32_t app_id, AppInfoRecord& record, ClassId class_id) {
  // The lambda can hold the record by reference because SendSync runs it before returning or not
  // at all.
  return HostRequest(u"QueryAppInfoEx", class_id, app_id).SendSync([&](PacketReader& reply) {
    ReadAppInfoReply(reply, record);
  });
}

HResult QueryAppInfoCall(uint32_t app_id, std::u16string_view key, std::u16string& value,
                         ClassId class_id) {
  return HostRequest(u"QueryAppInfo", class_id, app_id, key).Query(value);
}

HResult IsAppDownCall(uint32_t app_id, bool& is_down, ClassId class_id) {
  return HostRequest(u"IsAppDown", class_id, app_id).Query(is_down);
}

HResult CheckAppInstalledCall(uint32_t app_id, bool& is_installed, ClassId class_id) {
  // The reply is read as a 32-bit number, not as the bool that IsAppDown gives, so Query(bool&)
  // does not fit here.
  return HostRequest(u"CheckAppInstalled", class_id, app_id).SendSync([&](PacketReader& reply) {
    is_installed = reply.PopU32() != 0;
  });
}

HResult GetAppCountCall(uint32_t& count, ClassId class_id) {
  return HostRequest(u"GetAppCount", class_id).Query(count);
}

HResult GetAppListCall(std::span<const uint32_t> app_ids, std::u16string& list, ClassId class_id) {
  if (app_ids.empty()) return kFail;
  // The count goes ahead of the ids: three ids are sent as the number 3 and a 12-byte blob.
  return HostRequest(u"GetAppList", class_id, static_cast<uint32_t>(app_ids.size()),
                     std::as_bytes(app_ids))
      .Query(list);
}

HResult GetUpdateListCall(std::vector<uint32_t>& app_ids, ClassId class_id) {
  return HostRequest(u"GetUpdateList", class_id).SendSync([&](PacketReader& reply) {
    app_ids = ReadUpdateList(reply);
  });
}

HResult InstallAppCall(uint32_t app_id, int32_t install_arg, ClassId class_id) {
  return HostRequest(u"InstallApp", class_id, app_id, install_arg).Post();
}

HResult UninstallAppCall(uint32_t app_id, ClassId class_id) {
  return HostRequest(u"UninstallApp", class_id, app_id).Post();
}

HResult UpdateAppInfoCall(uint32_t app_id, ClassId class_id) {
  // Blocks for up to three seconds although nothing is read from the reply. kOk tells that the
  // shell replied, whereas for InstallApp and UninstallApp it tells only that the request was
  // sent.
  return HostRequest(u"UpdateAppInfo", class_id, app_id).SendSync([](PacketReader&) {});
}

HResult DoPreInstallAnimationCall(uint32_t app_id, std::u16string_view icon_path,
                                  const Rect& icon_on_screen, ClassId class_id) {
  // Binds by position, so this relies on Rect declaring its four members in this order.
  const auto [left, top, right, bottom] = icon_on_screen;
  return HostRequest(u"DoPreInstallAnimation", class_id, app_id, icon_path, left, top, right,
                     bottom)
      .Post();
}

HResult RunAppCall(uint32_t app_id, std::u16string_view launch_line,
                   HostHandler<uint32_t, bool> handler, ClassId class_id) {
  // The callback goes into table 1 instead of the default table 2. RouteResultPacket chooses the
  // table by packet type, so a callback filed in the other one would not be found.
  return HostRequest(u"RunApp", class_id, app_id, launch_line)
      .SendAsync(MakeCallback<Callback2<uint32_t, bool>>(std::move(handler)),
                 &HostLink::GetResultTable1);
}

HResult ShareAppExCall(const ShareRequest& share, ClassId class_id) {
  return HostRequest(u"ShareAppEx", class_id, share.app_id, share.kind, share.message, share.title,
                     share.picture, share.description, share.parameter, share.button_text,
                     share.frame, share.anchor, share.flag)
      .SendAsync(nullptr);
}

HResult Share2WBlogCall(uint32_t app_id, WindowHandle window, bool maximized, ClassId class_id) {
  // Element types are deduced from the arguments, so the constant is spelled uint8_t{0}; a plain 0
  // would be passed as an int.
  return HostRequest(u"Share2WBlog", class_id, app_id, window, maximized, uint8_t{0}).Post();
}

HResult ShareAppToFriendsCall(uint32_t app_id, std::span<const uint32_t> friends,
                              const ShareBlock& block, ShareHandler handler, ClassId class_id) {
  // Unlike GetAppListCall, this sends no count: the length of the blob implies it, 8 bytes for two
  // friends. An empty list is not refused here.
  return HostRequest(u"ShareAppToFriends", class_id, app_id, std::as_bytes(friends), AsBlob(block))
      .SendAsync(MakeShareCallback(std::move(handler)));
}

HResult ShareAppToZorbelCall(uint32_t app_id, const ShareBlock& block, ShareHandler handler,
                             ClassId class_id) {
  return HostRequest(u"ShareAppToZorbel", class_id, app_id, AsBlob(block))
      .SendAsync(MakeShareCallback(std::move(handler)));
}

HResult ShareAppToWBlogCall(uint32_t app_id, const ShareBlock& block, ShareHandler handler,
                            ClassId class_id) {
  return HostRequest(u"ShareAppToWBlog", class_id, app_id, AsBlob(block))
      .SendAsync(MakeShareCallback(std::move(handler)));
}

HResult ReportButton(std::u16string_view code, ClassId class_id) {
  return HostRequest(u"ButtonReport", class_id, code).Post();
}

// The duration holds at most 65535 seconds, a little over 18 hours. A caller with a longer one has
// to limit it first, since the conversion would wrap 65536 to 0.
HResult AppDurationReportCall(uint32_t app_id, uint16_t seconds, ClassId class_id) {
  return HostRequest(u"AppDurationReport", class_id, app_id, seconds).Post();
}

HResult APPClickReportCall(uint32_t app_id, uint32_t source, ClassId class_id) {
  // The constants hold places in the packet, two of 16 bits before the source and two of 8 bits
  // after it. Dropping one or changing its type would change the layout.
  return HostRequest(u"APPClickReport", class_id, app_id, uint16_t{0}, uint16_t{0}, source,
                     uint8_t{0}, uint8_t{0})
      .Post();
}

HResult TlvWordReportCall(uint32_t id, uint8_t tag, uint16_t value, ClassId class_id) {
  return HostRequest(u"TlvWordReport", class_id, id, tag, value).Post();
}

}  // namespace velmo
