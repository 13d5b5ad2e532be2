/*
 * Checks the addresses built from a RunInfo for the store, the platform's pages and an app's own
 * page. The tests share one fixture that fixes the hosts and the user, and set just the launch
 * values they vary. Most compare whole addresses, so the parameters' order and escaping are part
 * of what is checked. The test against smuggled parameters instead parses the address as a page
 * would and looks at what arrives.
 */
#include "webapp/windows/start_urls.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sstream>

#include "platform/base/text.h"
#include "webapp/common/url_helpers.h"

namespace velmo {
namespace {

using platform::WideToUtf8;

class StartUrls : public testing::Test {
 protected:
  StartUrls() {
    setenv("VELMO_LOGIN_URL", "http://login.test", /*overwrite=*/true);
    setenv("VELMO_KIX_LOGIN_URL", "https://kix.test", /*overwrite=*/true);
    run_.appId = 200002003;
    // The number is above 2147483647, so printing it as a signed 32-bit value would show up as a
    // negative user in the expected addresses.
    run_.appInfo->userNumber = 4000000000u;
    run_.appInfo->clientKey = u"K3y";
    run_.appInfo->needLogin = u"1";
  }

  RunInfo run_;
};

// The first value that is set wins, in the order target app, class id, store parameter, push
// parameter; the others are then absent from the address.
TEST_F(StartUrls, TheAppStoreShowsTheAppTheClassIdOrItsParameter) {
  const std::string base =
      "http://login.test/appstore?clientuin=4000000000&clientkey=K3y&terminal=1&lang=2052"
      "&keyindex=18";
  struct Case {
    uint32_t target_app_id;
    ClassId launch_class_id;
    std::u16string app_store_param;
    std::u16string push_param;
    std::string ending;
  };
  // A push parameter that begins with a brace goes out as it is, while other text is wrapped as
  // {method:'pushparam',info:'...'}. With nothing set, the wrapper is still sent with an empty
  // info.
  for (const Case& entry : {
           Case{7, 3, u"mine", u"p", "&velmo_appid=7"},
           Case{0, 3, u"mine", u"p", "&velmo_classid=3"},
           Case{0, kDefaultClassId, u"mine", u"{a:1}", "&mp=mine"},
           Case{0, kDefaultClassId, u"", u"{a:1}", "&mp=%7Ba%3A1%7D"},
           Case{0, kDefaultClassId, u"", u"a b'你",
                "&mp=%7Bmethod%3A%27pushparam%27%2Cinfo%3A%27a%20b%27%E4%BD%A0%27%7D"},
           Case{0, kDefaultClassId, u"", u"", "&mp=%7Bmethod%3A%27pushparam%27%2Cinfo%3A%27%27%7D"},
       }) {
    // Every varied field is set anew, because run_ is shared by the cases and would carry the last
    // one's values along.
    run_.targetAppId = entry.target_app_id;
    run_.launchClassId = entry.launch_class_id;
    run_.appStoreParam = entry.app_store_param;
    run_.pushParam = entry.push_param;
    EXPECT_EQ(WideToUtf8(MakeAppStoreUrl(run_)), base + entry.ending);
  }
}

// The query's parameters as a page's URLSearchParams reads them, with the fragment as "#".
std::multimap<std::string, std::string> ReadQuery(const std::u16string& url) {
  std::string text = WideToUtf8(url);
  std::multimap<std::string, std::string> parameters;
  // The fragment is cut off before the query is split, so an unescaped number sign in a value
  // shows up as an entry of its own.
  if (const size_t hash = text.find('#'); hash != text.npos) {
    parameters.emplace("#", text.substr(hash + 1));
    text.resize(hash);
  }
  std::istringstream query(text.substr(text.find('?') + 1));
  for (std::string pair; std::getline(query, pair, '&');) {
    const size_t equals = pair.find('=');
    // Decoding comes after the split, so an escaped ampersand stays inside its value. The multimap
    // keeps repeated names, which lets a second clientkey be counted.
    parameters.emplace(UrlDecode(pair.substr(0, equals)), UrlDecode(pair.substr(equals + 1)));
  }
  return parameters;
}

// The launch values carry an ampersand and a number sign, raw or escaped. They must reach the page
// as text within mp or fuin, leaving one clientkey and no fragment.
TEST_F(StartUrls, NoLaunchValueAddsAParameterOrAFragment) {
  const std::u16string evil = u"&clientkey=evil#x";
  struct Case {
    std::u16string app_store_param;
    std::u16string push_param;
    std::string page_reads;
  };
  for (const Case& entry : {
           Case{u"", u"{a}" + evil, "{a}&clientkey=evil#x"},
           Case{u"", u"x" + evil, "{method:'pushparam',info:'x&clientkey=evil#x'}"},
           Case{u"%7Ba%7D%26clientkey%3Devil%23x", u"", "{a}&clientkey=evil#x"},
           Case{u"a+b%20c", u"", "a b c"},
       }) {
    run_.appStoreParam = entry.app_store_param;
    run_.pushParam = entry.push_param;
    std::u16string url = MakeAppStoreUrl(run_);
    // The token is added last, as it would join the fragment and be lost to the query if a raw
    // number sign had got through.
    AppendTokenToUrl(url, 3);
    const auto parameters = ReadQuery(url);
    EXPECT_EQ(parameters.count("clientkey"), 1u) << WideToUtf8(url);
    EXPECT_EQ(parameters.count("#"), 0u) << WideToUtf8(url);
    EXPECT_EQ(parameters.find("clienttoken")->second, "3") << WideToUtf8(url);
    EXPECT_EQ(parameters.find("mp")->second, entry.page_reads);
  }
  // Here the ampersand is escaped but the number sign is raw, and both must still end up inside
  // fuin.
  run_.appStoreParam = u"1%26clientkey%3Devil#x";
  const auto parameters = ReadQuery(MakePersonalCenterUrl(run_, 99));
  EXPECT_EQ(parameters.count("clientkey"), 1u);
  EXPECT_EQ(parameters.find("fuin")->second, "1&clientkey=evil#x");
}

TEST_F(StartUrls, AnAppsRunUrlIsHostedInTheVmPageAndFilledIn) {
  std::u16string url =
      u"http://app.test/index/index.html#id=$appid$&u=$UIN$&k=$KEY$&n=$need_login$&t=$terminal$"
      u"&l=$lang$&p=$pushparam$&$other$";
  // Both the folder and the file named index become vm, while the fragment with its placeholders
  // is kept.
  UseVmPage(url);
  EXPECT_EQ(WideToUtf8(FillAppPlaceholders(url, run_)),
            "http://app.test/vm/vm.html#id=200002003&u=4000000000&k=K3y&n=1&t=1&l=2052&p=0"
            "&$other$");
  // The placeholder tells whether there is a push parameter, not its text: 0 without one, 1 with
  // "x". Above, the unknown $other$ was left as it stood.
  run_.pushParam = u"x";
  EXPECT_EQ(WideToUtf8(FillAppPlaceholders(u"p=$pushparam$", run_)), "p=1");
}

TEST_F(StartUrls, ThePlatformsPagesCarryTheUserAndTheApp) {
  run_.appStoreParam = u"friend";
  EXPECT_EQ(WideToUtf8(MakePersonalCenterUrl(run_, 99)),
            "http://login.test/velmo2app_mycenter?clientuin=4000000000&clientkey=K3y&fuin=friend"
            "&terminal=1&lang=2052&keyindex=18&ts=99");
  EXPECT_EQ(WideToUtf8(MakeRatingUrl(run_)),
            "http://login.test/velmoscore?clientuin=4000000000&clientkey=K3y&appid=200002003"
            "&keyindex=18");
  // The two values are escaped differently: the name keeps its apostrophe, while in the address
  // even the dot becomes "%2E".
  EXPECT_EQ(
      WideToUtf8(MakeReportUrl(*run_.appInfo, u"Tom's 应用", u"http://a.test/?x=1&y")),
      "https://kix.test/velmoreport?clientuin=4000000000&clientkey=K3y&keyindex=18"
      "&application_name=Tom's%20%E5%BA%94%E7%94%A8&url=http%3A%2F%2Fa%2Etest%2F%3Fx%3D1%26y");
}

// The token opens a query if there is none and extends one that exists. With a fragment it goes to
// the very end and so becomes part of the fragment.
TEST_F(StartUrls, AClientTokenJoinsTheQueryOrTheFragment) {
  for (const auto& [url, expected] : {
           std::pair{u"http://a.test/p", "http://a.test/p?clienttoken=3"},
           {u"http://a.test/p?x=1", "http://a.test/p?x=1&clienttoken=3"},
           {u"http://a.test/p#f", "http://a.test/p#f&clienttoken=3"},
       }) {
    std::u16string text = url;
    AppendTokenToUrl(text, 3);
    EXPECT_EQ(WideToUtf8(text), expected);
  }
}

}  // namespace
}  // namespace velmo
