#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "platform/automation/dispatch.h"
#include "platform/page/page_results.h"
#include "platform/page/wire_json.h"

namespace velmo::platform {

class BridgeConnection;
class PageObject;

// What the runtime knows of one document of a page: the runtime's objects that the document has
// been handed, by the ids the document knows them by, and the document's objects that the runtime
// holds. Everything is dropped when the document goes. Private to the page layer.
struct BridgeDocument {
  std::weak_ptr<BridgeConnection> connection;
  uint64_t page = 0;
  uint32_t id = 0;  // The web process's number for it.
  uint64_t frame = 0;
  uint64_t serial = 0;  // Later documents of the page have higher ones.
  bool top = false;
  bool child_of_top = false;
  bool alive = true;
  std::u16string url;
  // As the engine gave it when the document was made; "null" for an opaque one.
  std::u16string origin = u"null";

  struct Held {
    RefPtr<Dispatch> object;
    uint32_t grants = 0;  // How often the id was handed over.
  };
  std::unordered_map<uint32_t, Held> runtime_objects;
  std::unordered_map<Dispatch*, uint32_t> runtime_ids;
  uint32_t next_runtime_id = 1;

  std::unordered_map<uint32_t, PageObject*> page_objects;

  ~BridgeDocument() { Die(); }
  void Die();
};

// Turns values into the bridge's JSON for one document and back.
class BridgeValues {
 public:
  explicit BridgeValues(std::shared_ptr<BridgeDocument> document)
      : document_(std::move(document)) {}

  void Append(std::string& out, const Variant& value, int depth = 0);
  Variant Read(const wire::Json& value);
  // The runtime's object that the document names, or null.
  RefPtr<Dispatch> FindRuntimeObject(int64_t id) const;

 private:
  void AppendObject(std::string& out, Dispatch* object, int depth);

  std::shared_ptr<BridgeDocument> document_;
  std::unordered_set<uint32_t> described_;  // In this message.
};

// A reply's body: [0, value] or [code, message].
std::string MakeErrorReply(HResult code, std::string_view message);

}  // namespace velmo::platform
