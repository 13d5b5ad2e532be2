#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/automation/counted_dispatch.h"
#include "platform/page/bridge_document.h"

namespace velmo::platform {

// A page's object or function as the runtime holds it. Calling it, or reading and writing its
// members, is a request to the page, answered within the connection's deadline; a call that wants
// no result while the page is not waiting for the runtime is delivered in order instead. The page
// keeps the object while this lives, and it dies with its document: then every use fails.
class PageObject final : public CountedDispatch {
 public:
  // The one holder for an id of the document, made when there is none.
  static RefPtr<Dispatch> Find(const std::shared_ptr<BridgeDocument>& document, uint32_t id,
                               uint32_t grants);

  uint32_t id() const { return id_; }
  const BridgeDocument* document() const { return document_.get(); }

  HResult GetTypeInfo(TypeInfo& info) override;
  HResult GetIDsOfNames(std::span<const std::u16string_view> names, std::span<DispId> ids) override;
  HResult Invoke(DispId id, InvokeKind kind, Arguments arguments, Variant* result) override;

 private:
  PageObject(std::shared_ptr<BridgeDocument> document, uint32_t id, uint32_t grants);
  ~PageObject() override;

  HResult Request(int kind, const std::u16string* name, Arguments arguments, Variant* result,
                  wire::Json* raw = nullptr);

  std::shared_ptr<BridgeDocument> document_;
  const uint32_t id_;
  uint32_t grants_;
  std::vector<std::u16string> names_;  // Member n is names_[n - 1].
};

}  // namespace velmo::platform
