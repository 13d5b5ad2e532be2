#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/automation/dispatch.h"
#include "platform/page/bridge_document.h"
#include "platform/page/calling_document.h"
#include "platform/page/page_events.h"
#include "platform/page/protocol/bridge_protocol.h"
#include "platform/page/web_process_group.h"

namespace velmo::platform {

class BridgeConnection;

// Calls the external-access hook of web_context.h.
void CallExternalAccessHook(const CallingDocument& caller);

// The runtime's side of the bridge for one page: its documents, its external object, and what its
// documents have told of themselves. Private to the page layer.
class PageBridge {
 public:
  // Told of what the documents report. It may destroy the bridge's view, so the bridge calls it
  // last in whatever it does.
  class Delegate {
   public:
    // The URL of the top document that the view shows.
    virtual std::u16string GetShownUrl() const = 0;
    virtual void OnFrameDocumentCreated(const std::u16string& url) = 0;
    virtual void OnAppFrameLoaded(const std::u16string& url) = 0;
    virtual void OnPageScriptError(const ScriptError& error) = 0;
    virtual void OnPageCloseRequested() = 0;
    virtual void OnPageGeometryRequested(int request, int x, int y) = 0;

   protected:
    ~Delegate() = default;
  };

  // Every frame has the external object's member `window_function`, when one is named, as a
  // function of its window.
  // The page is reached only through connections of its group's processes.
  PageBridge(uint64_t page, std::weak_ptr<WebProcessGroup> group, std::u16string window_function,
             Delegate& delegate);
  PageBridge(const PageBridge&) = delete;
  PageBridge& operator=(const PageBridge&) = delete;
  // Waits, within the deadline, until what was delivered has run.
  ~PageBridge();

  void SetExternal(RefPtr<Dispatch> external) { external_ = std::move(external); }

  // False when the page has no document that could run it yet.
  bool RunScript(std::u16string_view script);
  // The reloaded frame's completion is reported once, even when this fails.
  bool ReloadAppFrame();
  // The top document's title as the document has it now; nothing when it cannot be asked.
  std::optional<std::u16string> GetTitle();
  // Every document of the page is gone with its process.
  void OnProcessGone();

  bool IsAppFrameReady() const { return top_frame_count_ == 1 && app_frame_parsed_; }
  // Calls `changed` once, after the next report of the page's documents, which is all that can
  // change IsAppFrameReady; a later watch replaces an earlier one.
  void WatchAppFrame(std::function<void()> changed) { app_frame_watch_ = std::move(changed); }
  // Empty when there is no single frame.
  std::u16string GetAppFrameUrl() const;
  int GetProcessId() const;
  // False when the page's process let a call wait past the deadline and is silent since.
  bool IsAnswering() const;

  std::optional<std::string> Receive(BridgeConnection& connection, page_protocol::Frame& frame);

 private:
  using Key = std::pair<uint64_t, uint32_t>;  // Connection serial, document.

  std::shared_ptr<BridgeDocument> FindDocument(const BridgeConnection& connection,
                                               uint32_t id) const;
  std::shared_ptr<BridgeDocument> FindTopDocument() const;
  std::shared_ptr<BridgeDocument> FindAppFrameDocument() const;
  void ForgetDocuments();
  void NotifyAppFrameWatch();
  // Those of the connection's process, and those whose process has gone.
  void ForgetDocumentsOf(const BridgeConnection& connection);
  bool IsFromTopProcess(const BridgeConnection& connection) const;

  CallingDocument DescribeCaller(const BridgeDocument& document,
                                 const page_protocol::Frame& frame) const;
  std::string OnDocumentCreated(BridgeConnection& connection, const page_protocol::Frame& frame);
  void OnDocumentState(BridgeConnection& connection, const page_protocol::Frame& frame);
  void OnScriptError(const page_protocol::Frame& frame);
  std::string OnGetExternal(BridgeConnection& connection, const page_protocol::Frame& frame);
  std::string OnInvoke(BridgeConnection& connection, const page_protocol::Frame& frame);

  const uint64_t page_;
  const std::u16string window_function_;
  Delegate& delegate_;
  RefPtr<Dispatch> external_;
  std::map<Key, std::shared_ptr<BridgeDocument>> documents_;
  int top_frame_count_ = 0;
  bool app_frame_parsed_ = false;
  bool expect_app_frame_load_ = false;
  std::function<void()> app_frame_watch_;
  uint64_t next_serial_ = 1;
};

}  // namespace velmo::platform
