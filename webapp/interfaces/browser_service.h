#pragma once

#include <string_view>

namespace velmo {

class BrowserService;
class IVLBrowser;
class ModuleHost;

// The base of every business module. Each also derives from an interface of its own, whose kName is
// the name under which the registry files it.
class BizModuleBase {
 public:
  virtual ~BizModuleBase() = default;

  void SetOwner(BrowserService* owner) { owner_ = owner; }

  // Called once, after SetOwner.
  virtual bool Init() { return true; }
  // Lets go of everything that could call the module again. Harmless to repeat.
  virtual bool Uninit() { return true; }

 protected:
  BrowserService* owner() const { return owner_; }

 private:
  BrowserService* owner_ = nullptr;
};

// One browser's registry of named modules, through which script objects and modules find each
// other. What it returns lives as long as it does. Its owner ends it with Shutdown and frees it
// with DeleteSoon.
class BrowserService {
 public:
  virtual ~BrowserService() = default;

  // Null when nothing is filed under the name.
  virtual BizModuleBase* GetObject(std::u16string_view name) = 0;
  // Never replaces, and takes no ownership.
  virtual bool AddObject(std::u16string_view name, BizModuleBase* object) = 0;

  // Null until the browser table binds the registry, and after Shutdown.
  virtual IVLBrowser* GetBrowser() = 0;
  virtual void SetBrowser(IVLBrowser* browser) = 0;

  // Frees a text that a module handed out.
  virtual void FreeBuffer(char16_t* buffer) = 0;
  virtual bool ClearPageEventSink() = 0;

  virtual ModuleHost& GetHost() = 0;

  // Uninitialises every module.
  virtual void Shutdown() = 0;
};

// Null without a registry or without that module.
template <typename Interface>
Interface* FindModule(BrowserService* registry) {
  return registry ? dynamic_cast<Interface*>(registry->GetObject(Interface::kName)) : nullptr;
}

}  // namespace velmo
