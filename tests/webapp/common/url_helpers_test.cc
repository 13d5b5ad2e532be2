/*
 * Checks the percent encoders and the decoder, the test of a URL against a configured list of
 * domains, and the filling of placeholders in one pass.
 */
#include "webapp/common/url_helpers.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "webapp/common/text_helpers.h"

namespace velmo {
namespace {

TEST(UrlCoding, TheTwoEncodersDifferOnlyInTheApostrophe) {
  // The hyphen is encoded too, and the Chinese character becomes three escapes, one for each UTF-8
  // byte.
  EXPECT_EQ(UrlEncode("a b'c-~!*()你"), "a%20b'c%2D~!*()%E4%BD%A0");
  EXPECT_EQ(PercentEncode("a b'c-~!*()你"), "a%20b%27c%2D~!*()%E4%BD%A0");
}

TEST(UrlCoding, DecodesWhatItCanAndKeepsTheRest) {
  // A plus becomes a space, and an escape cut short stays as it was.
  EXPECT_EQ(UrlDecode("%41+%4"), "A %4");
  EXPECT_EQ(UrlDecode("%e4%bd%a0%zz"), "你%zz");
  EXPECT_EQ(UrlDecode("é你+Ω≈ç√%E4%BD%A0"), "é你 Ω≈ç√你");
}

TEST(Domains, HoldTheirOwnHostAndThoseBelowIt) {
  setenv("VELMO_PAY_DOMAINS", "one.example, Pay.Example", /*overwrite=*/true);
  // A match needs equal hosts or a dot before the domain, so evilpay.example is outside
  // pay.example. Case and port do not matter, but the scheme does.
  for (const auto& [url, inside] : {std::pair{u"https://PAY.example/", true},
                                    {u"http://a.b.one.example:81", true},
                                    {u"http://evilpay.example/", false},
                                    {u"http://pay.example.evil.example/", false},
                                    {u"ftp://pay.example/", false}}) {
    EXPECT_EQ(IsUrlInDomains(platform::Setting::kPayDomains, url), inside) << WideToUtf8(url);
  }
}

TEST(Placeholders, AreNotLookedForInsideValues) {
  // The value put in for $A$ looks like a placeholder and must stay, as must $x$, which has no
  // value.
  EXPECT_EQ(FillPlaceholders(u"$A$/$A$?k=$KEY$&$x$", {{u"$A$", u"$KEY$"}, {u"$KEY$", u"secret"}}),
            u"$KEY$/$KEY$?k=secret&$x$");
}

}  // namespace
}  // namespace velmo
