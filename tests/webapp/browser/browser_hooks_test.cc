/*
 * Checks two hooks that last for the whole process: one answers a privacy question about cookies,
 * the other tells the call gate which document is calling. The cookie tests put the question
 * through Ask, with the hook installed, removed, or forgotten and installed again, and end with
 * the hook removed so that the next test starts from the standard answer. The last test reports
 * accesses by hand and reads the result from the MethodFilter instance.
 */
#include "webapp/browser/browser_hooks.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/control/external_access.h"
#include "webapp/script/method_filter.h"

namespace velmo {
namespace {

using platform::PrivacyType;
using platform::UrlZone;

struct Answer {
  uint32_t result;
  uint32_t length;
  uint32_t template_id;
  std::u16string text;
};

Answer Ask(UrlZone zone, PrivacyType type, uint32_t capacity) {
  // The filler shows up in the text if the answer does not write its own terminator where it
  // should.
  std::u16string buffer(capacity, u'#');
  Answer answer{.length = capacity, .template_id = 0};
  answer.result =
      platform::QueryZonePreference(zone, type, &answer.template_id, buffer.data(), &answer.length);
  // The text stays empty on failure. Copying through c_str ends it at the first null, so the
  // unused rest of the buffer is dropped.
  if (answer.result == platform::kErrorSuccess) answer.text = buffer.c_str();
  return answer;
}

TEST(CookiePolicyHook, AnswersTheInternetZonesThirdPartyQuestionWhileInstalled) {
  ASSERT_TRUE(InstallCookiePolicyHook());
  // The answer has 28 characters and needs 29 with its terminator, so a buffer of 28 is one short
  // and the length comes back as 29.
  const Answer small = Ask(UrlZone::kInternet, PrivacyType::kThirdParty, 28);
  EXPECT_EQ(small.result, platform::kErrorMoreData);
  EXPECT_EQ(small.length, 29u);
  const Answer fits = Ask(UrlZone::kInternet, PrivacyType::kThirdParty, 29);
  EXPECT_EQ(fits.result, platform::kErrorSuccess);
  EXPECT_EQ(fits.text, u"IE6-P3PV1/settings: always=a");
  EXPECT_EQ(fits.template_id, platform::kPrivacyTemplateAdvanced);

  // One pair differs from the hooked question in the type and the other in the zone, so both parts
  // have to match.
  for (const auto& [zone, type] : {std::pair{UrlZone::kInternet, PrivacyType::kFirstParty},
                                   std::pair{UrlZone::kIntranet, PrivacyType::kThirdParty}}) {
    const Answer other = Ask(zone, type, 64);
    EXPECT_NE(other.template_id, platform::kPrivacyTemplateAdvanced) << "the standard answer";
  }
  RemoveCookiePolicyHook();
  EXPECT_FALSE(
      platform::PreferenceAcceptsAll(Ask(UrlZone::kInternet, PrivacyType::kThirdParty, 64).text));
}

TEST(CookiePolicyHook, InstallingAndRemovingTwiceIsHarmless) {
  InstallCookiePolicyHook();
  InstallCookiePolicyHook();
  RemoveCookiePolicyHook();
  RemoveCookiePolicyHook();
  EXPECT_FALSE(IsCookiePolicyHookInstalled());
  EXPECT_FALSE(
      platform::PreferenceAcceptsAll(Ask(UrlZone::kInternet, PrivacyType::kThirdParty, 64).text));
}

TEST(CookiePolicyHook, AForgottenOverrideIsInstalledAgainWithoutCallingItself) {
  InstallCookiePolicyHook();
  ClearCookiePolicyHook();
  InstallCookiePolicyHook();
  // The hook passes this question on to the standard answer. Had the second install taken the
  // override itself for the standard one, the call would never end.
  EXPECT_EQ(Ask(UrlZone::kInternet, PrivacyType::kFirstParty, 64).result, platform::kErrorSuccess);
  RemoveCookiePolicyHook();
  EXPECT_FALSE(
      platform::PreferenceAcceptsAll(Ask(UrlZone::kInternet, PrivacyType::kThirdParty, 64).text));
}

TEST(ExternalHook, TellsTheCallGateTheCallingDocumentBeforeEachCall) {
  // Installing twice must be as good as once.
  InstallExternalHook(nullptr);
  InstallExternalHook(nullptr);
  platform::OnExternalAccess({.url = u"http://a.localhost/app/index.html",
                              .origin = u"http://a.localhost",
                              .top_origin = u"http://a.localhost",
                              .top = true});
  EXPECT_EQ(MethodFilter::Instance().GetPageUrl().GetUrl(), u"http://a.localhost/app/index.html");
  EXPECT_FALSE(MethodFilter::Instance().IsGuestCalling(nullptr));
  // The frame's origin differs from the top page's, which makes it a guest; the access before had
  // the same origin for both.
  platform::OnExternalAccess({.url = u"http://b.localhost/frame.html",
                              .origin = u"http://b.localhost",
                              .top_origin = u"http://a.localhost"});
  EXPECT_EQ(MethodFilter::Instance().GetPageUrl().GetUrl(), u"http://b.localhost/frame.html");
  EXPECT_TRUE(MethodFilter::Instance().IsGuestCalling(nullptr)) << "a frame of another origin";
  // The filter is one instance for the process, and a later test must not find this page in it.
  MethodFilter::Instance().SetPageUrl(u"");
}

}  // namespace
}  // namespace velmo
