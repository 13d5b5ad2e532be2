#pragma once

#include <string>
#include <string_view>

namespace velmo {

// A URL together with its origin, "scheme://host[:port]", cut from the text alone: nothing is
// decoded, lower-cased or checked. Pages and listeners are told apart by it.
class UrlOrigin {
 public:
  UrlOrigin() = default;
  explicit UrlOrigin(std::u16string_view url) { Parse(url); }

  // Replaces both the URL and the origin.
  bool Parse(std::u16string_view url);
  // A document's URL with the origin that the browser engine gives the document, which its URL's
  // text may not show (userinfo, about:blank, an opaque document's "null").
  void ParseDocument(std::u16string_view url, std::u16string_view origin);

  // Only meaningful once a URL has been parsed.
  const std::u16string& GetOrigin() const;
  const std::u16string& GetUrl() const { return url_; }
  bool IsValid() const { return initialized_; }

  // Exact and case-sensitive, so a default port written out makes another origin.
  bool IsSameOrigin(const UrlOrigin& other) const { return origin_ == other.origin_; }
  // The origin of a document that is no site's ("null"): it is the same origin as no other
  // document, also when another has the same text.
  static constexpr std::u16string_view kOpaqueOrigin = u"null";
  static bool IsOpaque(std::u16string_view origin) { return origin == kOpaqueOrigin; }

  // The VM host's pages get the platform's own treatment.
  bool IsVmOrigin() const;

 private:
  bool initialized_ = false;
  std::u16string origin_;
  std::u16string url_;
};

}  // namespace velmo
