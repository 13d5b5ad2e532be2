/*
 * Checks which host a URL is taken to name and how key values are blanked in URLs. Both are tables
 * of a URL and the exact result expected for it.
 */
#include "platform/base/url.h"

#include <gtest/gtest.h>

#include "platform/base/text.h"

namespace velmo::platform {
namespace {

TEST(WebHost, IsTheOneThatTheEngineWouldContact) {
  for (const auto& [url, host] : {
           std::pair{u"HTTPS://Pay.Example:8443/a b?c", u"pay.example"},
           {u"http://pay.example@evil.example/", u"evil.example"},
           {u"http://pay.example:x@evil.example/", u"evil.example"},
           {u"http://evil.example\\@pay.example/", u"evil.example"},
           {u"http://evil.example\\.pay.example/", u"evil.example"},
           {u"http://evil.example#.pay.example", u"evil.example"},
           {u"http://evil.example\t.pay.example/", u""},
           {u"http:///evil.example/", u""},
           {u"file://pay.example/etc/passwd", u""},
           {u"javascript://pay.example/%0Aalert(1)", u""},
       }) {
    // Text before an @ is user information and not the host, and a backslash ends the host as a
    // slash does. A tab in the host, an empty host and schemes other than the web's give an empty
    // answer.
    EXPECT_EQ(GetWebHost(url), host) << WideToUtf8(url);
  }
}

TEST(RemoveKeysFromUrl, LeavesOutOnlyTheValuesOfKeys) {
  for (const auto& [url, cleaned] : {
           std::pair{u"h/p?clientuin=1&clientkey=S3&keyindex=18",
                     u"h/p?clientuin=1&clientkey=&keyindex=18"},
           {u"h/p#uin=1&KEY=S3", u"h/p#uin=1&KEY="},
           {u"h/p?monkey=1", u"h/p?monkey=1"},
           {u"h/p?url=k%3Fclientkey%3DS3%26a%3D1&b=2", u"h/p?url=k%3Fclientkey%3D%26a%3D1&b=2"},
       }) {
    // The name of the key stays and its value goes, in the query, after the # and inside an
    // encoded URL, where the value S3 ends at %26. "monkey" and "keyindex" only contain the word
    // and keep their values.
    EXPECT_EQ(WideToUtf8(RemoveKeysFromUrl(url)), WideToUtf8(cleaned));
  }
}

}  // namespace
}  // namespace velmo::platform
