#pragma once

#include "platform/automation/counted_dispatch.h"
#include "webapp/interfaces/browser_service.h"
#include "webapp/interfaces/vocabulary.h"

namespace velmo::engine {

// The name under which pages reach their browser's plug-in, as a function of the window and as a
// member of window.external.
inline constexpr char16_t kCallPluginName[] = u"velmoCallPlugin";

// A page's window.external on this engine: the runtime's object with one member more,
// velmoCallPlugin(sequence, command, jsonText), which hands the command to the plug-in of the
// browser's "velmo" module. The registry is the browser's, which outlives the object's calls.
class PluginExternal final : public platform::CountedDispatch {
 public:
  static constexpr DispId kCallPluginId = 0x7FFF0001;

  explicit PluginExternal(RefPtr<Dispatch> inner) : inner_(std::move(inner)) {}

  void SetRegistry(BrowserService* registry) { registry_ = registry; }

  HResult GetTypeInfo(platform::TypeInfo& info) override;
  HResult GetIDsOfNames(std::span<const std::u16string_view> names,
                        std::span<DispId> ids) override;
  HResult Invoke(DispId id, platform::InvokeKind kind, Arguments arguments,
                 Variant* result) override;

 private:
  ~PluginExternal() override = default;

  HResult CallPlugin(Arguments arguments, Variant* result);

  RefPtr<Dispatch> inner_;
  BrowserService* registry_ = nullptr;
};

}  // namespace velmo::engine
