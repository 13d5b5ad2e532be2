/*
 * Builds the modules of one browser, files them under their names and takes them down again.
 * CreateModule enters a module in two places: a lookup by name that owns nothing, and a vector
 * that owns the module and records the order of creation. Modules reach their peers through the
 * lookup, so that order decides what an Init can find. Teardown runs the other way: Shutdown
 * uninitialises the modules while their peers still exist, then ClearModules destroys them.
 */
#include "webapp/modules/browser_service_impl.h"

#include <ranges>

#include "webapp/interfaces/velmo_module.h"
#include "webapp/modules/app_manager_module.h"
#include "webapp/modules/app_module.h"
#include "webapp/modules/app_run_info_impl.h"
#include "webapp/modules/perform_module.h"
#include "webapp/modules/system_module.h"
#include "webapp/modules/velmo_module_impl.h"
#include "webapp/modules/window_module.h"

namespace velmo {

BrowserServiceImpl::BrowserServiceImpl(RunInfo* run_info, ModuleHost& host)
    : run_info_(run_info), host_(host) {}

BrowserServiceImpl::~BrowserServiceImpl() { ClearModules(); }

bool BrowserServiceImpl::InitModules() {
  CreateModule(AppRunInfo::kName, std::make_unique<AppRunInfoImpl>(run_info_));
  CreateModule(IVelmoModule::kName, std::make_unique<VelmoModuleImpl>());
  CreateModule(ISystemModule::kName, std::make_unique<SystemModuleImpl>());
  CreateModule(IPerformModule::kName, std::make_unique<PerformModuleImpl>());
  CreateModule(IAppModule::kName, std::make_unique<AppModuleImpl>());
  CreateModule(IWindowModule::kName, std::make_unique<WindowModuleImpl>());
  // The app id decides on the last module, so "appinfo" must be filed by now.
  auto* app_info = FindModule<AppRunInfo>(this);
  const RunInfo* run_info = app_info ? app_info->GetRunInfo() : nullptr;
  if (run_info && (run_info->appId == kAppStoreId || run_info->appId == kPersonalCenterId)) {
    CreateModule(IAppManagerModule::kName, std::make_unique<AppManagerModuleImpl>());
  }
  return true;
}

void BrowserServiceImpl::CreateModule(std::u16string_view name,
                                      std::unique_ptr<BizModuleBase> module) {
  // Init may look up peers through its owner, so the owner comes first.
  module->SetOwner(this);
  module->Init();
  AddObject(name, module.get());
  modules_.emplace_back(name, std::move(module));
}

void BrowserServiceImpl::ClearModules() {
  Shutdown();
  // A module's destructor may still look its peers up.
  while (!modules_.empty()) {
    const auto module = std::move(modules_.back());
    modules_.pop_back();
    // The module dies at the end of this pass, when its own name is gone but earlier modules can
    // still be found.
    objects_.erase(module.first);
  }
  objects_.clear();
}

BizModuleBase* BrowserServiceImpl::GetObject(std::u16string_view name) {
  const auto object = objects_.find(name);
  return object == objects_.end() ? nullptr : object->second;
}

bool BrowserServiceImpl::AddObject(std::u16string_view name, BizModuleBase* object) {
  if (!object) return false;
  // The first object under a name stays; a second one gets false.
  return objects_.try_emplace(std::u16string(name), object).second;
}

bool BrowserServiceImpl::ClearPageEventSink() {
  auto* velmo = FindModule<IVelmoModule>(this);
  return velmo && velmo->SetEventSink(nullptr);
}

void BrowserServiceImpl::Shutdown() {
  shut_down_ = true;
  // Modules see no browser during Uninit, and the flag keeps SetBrowser from setting one again.
  browser_ = nullptr;
  for (auto& module : std::views::reverse(modules_)) module.second->Uninit();
}

}  // namespace velmo
