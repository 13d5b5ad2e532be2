/*
 * Creates browsers of either engine and threads the host's messages through the filters and the
 * WebKit library. WebKitBrowserFactory loads that library on first need and finds its functions by
 * name; BrowserFactory owns it, together with the filter chain. Init installs a hook through which
 * a host message is first filtered and dispatched, after which the engine gets a turn for its own
 * messages. Uninit takes the hook away before the engine is shut down.
 */
#include "webapp/browser/browser_factory.h"

#include "platform/base/files.h"
#include "platform/page/web_context.h"
#include "platform/window/message_loop.h"
#include "webapp/browser/browser_hooks.h"
#include "webapp/browser/ie_browser.h"
#include "webapp/common/log.h"
#include "webapp/host_connection.h"
#include "webapp/interfaces/window_directory.h"

namespace velmo {
namespace {

// Without a window directory no exit counts as requested.
bool IsExitRequested() {
  const WindowDirectory* windows = WindowDirectory::Get();
  return windows && windows->IsExitRequested();
}

void SetEngineIdle(bool idle) {
  if (WindowDirectory* windows = WindowDirectory::Get()) windows->SetEngineIdle(idle);
}

}  // namespace

std::u16string WebKitBrowserFactory::GetEngineBaseFolder() {
  std::u16string path = platform::GetExecutablePath();
  // The first step removes the file name and the next two a folder each: C:\a\b\c\app.exe gives
  // C:\a, and the result ends with a backslash.
  for (int level = 0; level < 3; ++level) path = std::u16string(platform::GetParentPath(path));
  return path + u'\\';
}

// Once it has succeeded, further calls return at once and ignore their callback. After a failure
// loaded_ stays false, so the next call tries again from the start.
bool WebKitBrowserFactory::Init(DispatchCallback dispatch) {
  if (loaded_) return true;
  library_ = platform::Library::Load(kWebKitLibraryName);
  if (!library_) {
    LogPrint(LogLevel::kWarning, kLogTag, "The WebKit engine is missing: %s",
             library_.error().c_str());
    return false;
  }
  process_ = library_.Find<int(DispatchCallback)>("WebkitProcessMsg");
  const auto initialize = library_.Find<int(const WebkitInitBlock*)>("WebkitInitialize");
  if (!process_ || !initialize) {
    // Cleared on each failure from here on, so that no function of a half-started engine is kept.
    process_ = nullptr;
    return false;
  }
  const std::u16string folder = GetEngineBaseFolder();
  // The block points into folder, which therefore has to live through the call to initialize.
  const WebkitInitBlock block{.path = folder.c_str(), .dispatch = dispatch};
  if (!initialize(&block)) {
    process_ = nullptr;
    return false;
  }
  loaded_ = true;
  return true;
}

int WebKitBrowserFactory::ProcessMsg(DispatchCallback callback) {
  return loaded_ && process_ ? process_(callback) : 0;
}

bool WebKitBrowserFactory::CreateInstance(std::unique_ptr<IVLBrowser>* out) {
  if (!out) return false;
  out->reset();
  if (!loaded_) return false;
  const auto create = library_.Find<int(int, IVLBrowser**)>("WebkitCreateInstance");
  if (!create) return false;
  IVLBrowser* browser = nullptr;
  const bool made = create(0, &browser) != 0;
  // The pointer is owned from here on whatever the status says, so an object handed over along
  // with a failure is not leaked.
  out->reset(browser);
  return made && browser;
}

void WebKitBrowserFactory::StartInnerMessagePump() {
  if (!loaded_) return;
  if (const auto start = library_.Find<void()>("WebkitStartInnerMessagePump")) start();
}

void WebKitBrowserFactory::EndInnerMessagePump() {
  if (!loaded_) return;
  if (const auto end = library_.Find<void()>("WebkitEndInnerMessagePump")) end();
}

void WebKitBrowserFactory::Shutdown() {
  if (!loaded_) return;
  const auto shut_down = library_.Find<void()>("WebkitShutDown");
  // The state is cleared before the engine is told, so a message handled during its shutdown finds
  // it unloaded and does not enter it again. A second Shutdown does nothing.
  loaded_ = false;
  process_ = nullptr;
  if (shut_down) shut_down();
}

bool BrowserFactory::CreateBrowser(Engine engine, std::unique_ptr<IVLBrowser>* out) {
  if (!out) return false;
  out->reset();
  if (engine == Engine::kWebKit) {
    if (!webkit_.Init(&BrowserFactory::DispatchFilteredMessage)) return false;
    // The result is judged by the pointer, here and at the end, so the returned status is not
    // needed.
    webkit_.CreateInstance(out);
    // The engine's pages call through the same page layer, so the call gate must hear of them
    // too; the control engine installs the hook as its control is made.
    if (*out) InstallExternalHook(nullptr);
  } else {
    *out = std::make_unique<IEBrowser>();
  }
  return *out != nullptr;
}

// An entry is the pair of function and parameter: one function may be added with two parameters,
// but the same pair only once.
bool BrowserFactory::AddMessageFilter(MessageFilter filter, void* parameter) {
  const FilterEntry entry{filter, parameter};
  if (std::ranges::find(filters_, entry) != filters_.end()) return false;
  filters_.push_back(entry);
  return true;
}

void BrowserFactory::RemoveMessageFilter(MessageFilter filter, void* parameter) {
  const auto found = std::ranges::find(filters_, FilterEntry{filter, parameter});
  if (found != filters_.end()) filters_.erase(found);
}

bool BrowserFactory::DispatchFilteredMessage(const Message& message) {
  // A copy: filters that change the chain do so from the next message on.
  const std::vector<FilterEntry> filters = Instance().filters_;
  for (const FilterEntry& entry : filters) {
    // Filters run in the order they were added. The first to return true consumes the message:
    // later filters and the window do not see it.
    if (entry.filter && entry.filter(message, entry.parameter)) return true;
  }
  platform::DispatchMessage(message);
  return true;
}

// Given to the engine as its callback; the result turns false once an exit is requested, even
// though the message itself was dispatched.
bool BrowserFactory::DispatchOneMessage(const Message& message) {
  DispatchFilteredMessage(message);
  return !IsExitRequested();
}

bool BrowserFactory::HostMessageHook(const Message& message, void* context) {
  auto* factory = static_cast<BrowserFactory*>(context);
  DispatchFilteredMessage(message);
  // This is asked after the dispatch because the message just handled may itself have requested
  // the exit, and the engine is then not entered again.
  if (!factory->webkit_.IsLoaded() || IsExitRequested()) return true;
  // The directory is told that the engine is busy for exactly the time of this call.
  SetEngineIdle(false);
  factory->webkit_.ProcessMsg(&BrowserFactory::DispatchOneMessage);
  SetEngineIdle(true);
  return true;
}

int BrowserFactory::ProcessEngineMessages(void* argument, bool (*filter)(void* argument)) {
  // A filter that returns false keeps the engine from running at all, and the result is 0 as if it
  // were not loaded.
  if (filter && !filter(argument)) return 0;
  return webkit_.ProcessMsg(&BrowserFactory::DispatchOneMessage);
}

void BrowserFactory::StartPageProcess() { platform::StartWebProcessEarly(); }

// The hook keeps a bare pointer to this factory, which must stay alive until Uninit clears it.
void BrowserFactory::Init() { SetHostMessageHook(&BrowserFactory::HostMessageHook, this); }

void BrowserFactory::Uninit() {
  // The hook goes first, so that no host message can reach the engine while it is shutting down.
  ClearHostMessageHook();
  webkit_.Shutdown();
}

}  // namespace velmo
