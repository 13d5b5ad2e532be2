#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "sdk/inc/run_info.h"
#include "webapp/interfaces/browser_service.h"

namespace velmo {

// The registry of one browser: the "appinfo" object and the business modules, which it owns. The
// window keeps the RunInfo and the host alive for as long as the registry.
class BrowserServiceImpl final : public BrowserService {
 public:
  BrowserServiceImpl(RunInfo* run_info, ModuleHost& host);
  BrowserServiceImpl(const BrowserServiceImpl&) = delete;
  BrowserServiceImpl& operator=(const BrowserServiceImpl&) = delete;
  ~BrowserServiceImpl() override;

  // "appinfo" first, then "velmo", "system", "perform", "app" and "window", and "appstore" for the
  // app store and the personal centre.
  bool InitModules();
  // Deletes the modules, the latest first.
  void ClearModules();

  BizModuleBase* GetObject(std::u16string_view name) override;
  bool AddObject(std::u16string_view name, BizModuleBase* object) override;
  IVLBrowser* GetBrowser() override { return browser_; }
  void SetBrowser(IVLBrowser* browser) override { browser_ = shut_down_ ? nullptr : browser; }
  void FreeBuffer(char16_t* buffer) override { delete[] buffer; }
  bool ClearPageEventSink() override;
  ModuleHost& GetHost() override { return host_; }
  void Shutdown() override;

 private:
  // Gives the module its owner, initialises it and files it.
  void CreateModule(std::u16string_view name, std::unique_ptr<BizModuleBase> module);

  RunInfo* run_info_;
  ModuleHost& host_;
  IVLBrowser* browser_ = nullptr;
  bool shut_down_ = false;
  std::map<std::u16string, BizModuleBase*, std::less<>> objects_;
  std::vector<std::pair<std::u16string, std::unique_ptr<BizModuleBase>>> modules_;
};

}  // namespace velmo
