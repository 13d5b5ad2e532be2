#pragma once

#include <vector>

namespace velmo {

// Ends the singletons when the module is unloaded.
class LifetimeRegistry {
 public:
  struct Entry {
    int order = 0;
    void (*uninit)() = nullptr;
    void (*destroy)() = nullptr;
  };

  static LifetimeRegistry& Instance();

  ~LifetimeRegistry() { TearDown(); }

  // Entries of equal order keep the order in which they were added.
  void Add(const Entry& entry);

  // Uninitialises all of them before it destroys any, so an Uninit may still use the others.
  void TearDown();

 private:
  std::vector<Entry> entries_;
};

// The base of a process-wide service T, which is created on first use.
template <typename T>
class Singlton {
 public:
  Singlton(const Singlton&) = delete;
  Singlton& operator=(const Singlton&) = delete;
  virtual ~Singlton() = default;

  static T& Instance() {
    if (!instance_) {
      // A plain pointer, since the registry and not static destruction decides when it goes.
      instance_ = new T();
      instance_->RegisterLifetime(instance_->GetLifetimeOrder());
      instance_->Init();
    }
    return static_cast<T&>(*instance_);
  }

  virtual void Init() {}
  virtual void Uninit() {}

 protected:
  Singlton() = default;

  virtual int GetLifetimeOrder() const { return 0; }

 private:
  void RegisterLifetime(int order) {
    LifetimeRegistry::Instance().Add({
        .order = order,
        .uninit = [] { instance_->Uninit(); },
        .destroy =
            [] {
              delete instance_;
              instance_ = nullptr;
            },
    });
  }

  static inline Singlton* instance_ = nullptr;
};

}  // namespace velmo
