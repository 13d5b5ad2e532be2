#pragma once

#include <string>

namespace velmo::platform {

// The document that calls its external object, as the page layer knows it from the document's own
// record, never from text that a message of the page carries. The runtime decides from it what the
// call may reach.
struct CallingDocument {
  std::u16string url;
  // scheme://host[:port] as a browser gives location.origin: no userinfo, a lower-case host, and
  // "null" for an opaque document.
  std::u16string origin;
  // The origin of the top document of the same page; empty when the page has none yet.
  std::u16string top_origin;
  // The page's top document itself.
  bool top = false;
};

}  // namespace velmo::platform
