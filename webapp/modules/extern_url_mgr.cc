/*
 * Keeps each clicked link waiting while a service is asked about it, then opens or drops it and
 * reports the timings to the page. OpenExternalLink files the link under a new id and sends the
 * request. An answer, a timeout, newer links or a departing owner then end it through Finish,
 * which ignores an id no longer on the list, so a link ends once. Callbacks carry the id and not a
 * pointer, because the link may be gone when they run.
 */
#include "webapp/modules/extern_url_mgr.h"

#include <ctime>

#include "platform/base/clock.h"
#include "platform/base/files.h"
#include "platform/base/json.h"
#include "platform/base/settings.h"
#include "platform/base/timers.h"
#include "platform/base/url.h"
#include "webapp/common/folders.h"
#include "webapp/common/text_helpers.h"
#include "webapp/common/url_helpers.h"

namespace velmo {
namespace {

// A click more than this long ago no longer waits for its answer.
constexpr int64_t kExpirySeconds = 3;
// With this many waiting, the oldest one goes.
constexpr size_t kMaxPendingLinks = 5;
constexpr int kSourceApps = 2;

int64_t NowSeconds() { return platform::NowMilliseconds() / 1000; }

std::u16string BuildQuery(uint32_t app_id, const std::string& link, bool allowed, int source) {
  // Source 1 is sent as 1 and any other value, the default 0 included, as 2. The link must arrive
  // percent-encoded, since it is pasted in as it is.
  return platform::GetSetting(platform::Setting::kVmUrl) + u"/cgi-bin/app_jump?terminal=1&source=" +
         NumberToWide(source == 1 ? 1 : kSourceApps) + u"&appid=" + NumberToWide(app_id) +
         u"&url=" + Utf8ToWide(link) + u"&can_jump=" + (allowed ? u"1" : u"0") + u"&dummy=" +
         NumberToWide(static_cast<uint32_t>(std::clock())) + u"&client_ver=" + GetClientVersion();
}

// Inside the single quotes of the report; the encoding keeps apostrophes as they are.
std::string EscapeForScript(std::string_view text) {
  std::string escaped;
  for (const char byte : text) {
    // For example, a'b becomes a\'b, which cannot close the script's string early.
    if (byte == '\'' || byte == '\\') escaped += '\\';
    escaped += byte;
  }
  return escaped;
}

}  // namespace

struct ExternUrlMgr::Link {
  uintptr_t id = 0;
  uint32_t app_id = 0;
  std::string link;  // Percent-encoded UTF-8.
  bool allowed = false;
  HttpTransfer request;
  int64_t created = 0;  // Seconds.
  int64_t click_time = 0;
  // Milliseconds, like the click time. A step that never happened keeps -1, and the page receives
  // that value.
  int64_t send_request = -1;
  int64_t recv_respond = -1;
  int64_t open_link = -1;
  IVLBrowserEventAgent* owner = nullptr;
};

std::u16string GetClientVersion() {
  std::u16string folder = GetBinPath();
  if (folder.empty()) return {};
  while (folder.ends_with(u'\\')) folder.pop_back();
  const std::u16string parent(platform::GetParentPath(folder));
  const size_t last = parent.find_last_of(u"\\/");
  return last == parent.npos ? u"" : parent.substr(last + 1);
}

ExternUrlMgr::ExternUrlMgr() : open_link_(platform::OpenInDefaultBrowser) { StartHttpLibrary(); }

ExternUrlMgr::~ExternUrlMgr() { Uninit(); }

void ExternUrlMgr::Uninit() {
  // The timers hold a bare pointer to this manager, so they go before the links. Nothing is opened
  // or reported here.
  for (const auto& link : pending_) platform::EraseTimerCallback(OnTimeout, link->id);
  pending_.clear();
}

std::list<std::unique_ptr<ExternUrlMgr::Link>>::iterator ExternUrlMgr::FindLink(uintptr_t id) {
  return std::ranges::find(pending_, id, [](const auto& link) { return link->id; });
}

void ExternUrlMgr::OpenExternalLink(uint32_t app_id, std::string_view url, bool allowed,
                                    IVLBrowserEventAgent* owner, int source) {
  auto link = std::make_unique<Link>();
  link->id = next_id_++;
  link->app_id = app_id;
  link->allowed = allowed;
  link->owner = owner;
  link->click_time = platform::NowMilliseconds();
  link->link = UrlEncode(url);
  const std::u16string query = BuildQuery(app_id, link->link, allowed, source);

  const int64_t now = NowSeconds();
  // Room is made before the new link joins the list, so a link is never pushed out by its own
  // arrival.
  FinishOldLinks(now);
  const uintptr_t id = link->id;
  link->created = now;
  pending_.push_back(std::move(link));
  Link& added = *pending_.back();
  const bool started = added.request.Get(
      query, nullptr, [this, id](const HttpResponse& response) { OnAnswer(id, response); });
  if (!started) {
    // Without a request there is nothing to wait for: the user's own click opens the link now, any
    // other link ends unopened. Finish destroys the link, so "added" must not be used afterwards.
    Finish(id, added.allowed ? &added.link : nullptr);
    return;
  }
  added.send_request = platform::NowMilliseconds();
  platform::SetTimeout(kAnswerTimeoutMs, OnTimeout, this, id);
}

void ExternUrlMgr::FinishOldLinks(int64_t now) {
  std::vector<uintptr_t> expired;
  for (const auto& link : pending_) {
    // Whole seconds are compared: a link created at second 10 still waits at 13 and expires at 14.
    if (now - link->created > kExpirySeconds) expired.push_back(link->id);
  }
  for (const uintptr_t id : expired) {
    // Finish changes the list and runs page script, so the ids were gathered first and each is
    // looked up afresh.
    const auto link = FindLink(id);
    if (link != pending_.end()) Finish(id, (*link)->allowed ? &(*link)->link : nullptr);
  }
  if (pending_.size() < kMaxPendingLinks) return;
  // The oldest by whole seconds, but never one younger than a second.
  Link* oldest = nullptr;
  for (const auto& link : pending_) {
    if (now - link->created >= 1 && (!oldest || link->created < oldest->created)) {
      oldest = link.get();
    }
  }
  // When five or more links all date from the current second, none qualifies and the list grows
  // past the limit.
  if (oldest) Finish(oldest->id, oldest->allowed ? &oldest->link : nullptr);
}

void ExternUrlMgr::OnTimeout(uintptr_t id, void* context) {
  auto& manager = *static_cast<ExternUrlMgr*>(context);
  const auto link = manager.FindLink(id);
  if (link != manager.pending_.end()) {
    // Silence from the service leaves the decision to the click: an allowed link opens, another
    // does not.
    manager.Finish(id, (*link)->allowed ? &(*link)->link : nullptr);
  }
}

void ExternUrlMgr::OnAnswer(uintptr_t id, const HttpResponse& response) {
  const auto found = FindLink(id);
  if (found == pending_.end()) return;
  Link& link = **found;
  platform::EraseTimerCallback(OnTimeout, id);
  link.recv_respond = platform::NowMilliseconds();
  // Any status but 200 is treated like silence.
  if (response.GetCode() != 200) {
    Finish(id, link.allowed ? &link.link : nullptr);
    return;
  }
  // With the service's consent its link goes, and without it nothing.
  const platform::Json answer = platform::Json::Parse(response.GetBody());
  // A 200 answer outweighs the user's click. With can_jump 1 and an empty url nothing opens, even
  // for an allowed link; a missing can_jump counts as 0.
  const bool can_jump = answer.Get("can_jump").AsInteger().value_or(0) != 0;
  const std::string target = answer.Get("url").AsString().value_or("");
  Finish(id, can_jump && !target.empty() ? &target : nullptr);
}

void ExternUrlMgr::Finish(uintptr_t id, const std::string* link_to_open, bool report) {
  const auto found = FindLink(id);
  if (found == pending_.end()) return;
  // Off the list first: the owner's page runs the report and may click again.
  const std::unique_ptr<Link> link = std::move(*found);
  // The text to open may lie inside this link, so the local pointer must keep the link alive until
  // the method ends.
  pending_.erase(found);
  platform::EraseTimerCallback(OnTimeout, id);
  link->request.Cancel();
  if (link_to_open) {
    // Only a web page leaves for the user's browser; anything else counts as not opened.
    const std::u16string url = Utf8ToWide(UrlDecode(*link_to_open));
    if (platform::IsWebUrl(url) && open_link_(url)) link->open_link = platform::NowMilliseconds();
  }
  if (!report || !link->owner) return;
  const std::string script =
      "velmo.externalLinkOpened({type:\"externalLink\",count:1,data:[{url:'" +
      EscapeForScript(link->link) + "',clickTime:" + std::to_string(link->click_time) +
      ",sendRequest:" + std::to_string(link->send_request) +
      ",recvRespond:" + std::to_string(link->recv_respond) +
      ",openLink:" + std::to_string(link->open_link) + "}]});";
  link->owner->ExecuteScript(kMainBrowserId, Utf8ToWide(script));
}

void ExternUrlMgr::CancelOwnerLinks(uint32_t app_id) {
  std::vector<uintptr_t> ids;
  for (const auto& link : pending_) {
    if (link->app_id == app_id) ids.push_back(link->id);
  }
  // Goes by app id, so it ends the links of every owner that uses this id.
  for (const uintptr_t id : ids) Finish(id, nullptr);
}

void ExternUrlMgr::ForgetOwner(const IVLBrowserEventAgent* owner) {
  std::vector<uintptr_t> ids;
  for (const auto& link : pending_) {
    if (link->owner == owner) ids.push_back(link->id);
  }
  // No report, because the owner is going and must not be called again.
  for (const uintptr_t id : ids) Finish(id, nullptr, /*report=*/false);
}

}  // namespace velmo
