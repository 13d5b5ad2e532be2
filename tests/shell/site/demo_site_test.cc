/*
 * Starts a DemoSite on a folder and asks it for pages over HTTP. The fixture builds a small tree,
 * in which each top folder is a host, together with files and links that must not be served. The
 * DemoPages tests use the staged demo instead and check that its pages, catalogue, store offers
 * and documentation agree with each other. SiteClient makes the requests for both and turns each
 * reply, or a failure to get one, into an Answer.
 */
#include "shell/site/demo_site.h"

#include <gmock/gmock.h>
#include <libsoup/soup.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/base/glib_ptr.h"
#include "platform/base/json.h"
#include "shell/host/catalog.h"
#include "tests/support/private_home.h"

namespace velmo::shell {
namespace {

namespace fs = std::filesystem;
using platform::GObjectPtr;

// A status of 0 means that no reply came; the body then holds the error text, if there is one.
struct Answer {
  unsigned status = 0;
  std::string type;
  std::string body;
};

// Asks the site over HTTP, as a page would.
class SiteClient {
 public:
  // Keeps a reference, so the site has to outlive the client.
  explicit SiteClient(const DemoSite& site) : site_(site) {}

  Answer Get(std::string_view host, std::string_view path) {
    const std::string url = site_.GetOrigin(host) + std::string(path);
    GObjectPtr<SoupMessage> message(soup_message_new(SOUP_METHOD_GET, url.c_str()));
    // libsoup gives no message for an address that it cannot parse.
    if (!message) return {};
    platform::GErrorHolder error;
    // This call blocks and the test runs no main loop, so the site has to answer without help from
    // this thread.
    const platform::Owned<GBytes, g_bytes_unref> body(
        soup_session_send_and_read(session_.get(), message.get(), nullptr, error.out()));
    if (!body) return {.body = error.message()};
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(body.get(), &size));
    // Gives the bare type without parameters such as a charset, or null when the reply names none,
    // which becomes "".
    const char* type = soup_message_headers_get_content_type(
        soup_message_get_response_headers(message.get()), nullptr);
    return {soup_message_get_status(message.get()), type ? type : "", std::string(data, size)};
  }

 private:
  const DemoSite& site_;
  const GObjectPtr<SoupSession> session_{soup_session_new()};
};

class DemoSiteTest : public testing::Test {
 protected:
  DemoSiteTest() {
    test::WriteHomeFile("site/vm/blank.html", "blank");
    test::WriteHomeFile("site/vm/vm.html", "the vm page");
    test::WriteHomeFile("site/login/appstore.html", "store");
    test::WriteHomeFile("site/login/report.json", "{}");
    test::WriteHomeFile("site/login/deep/er/page.js", "script");
    test::WriteHomeFile("site/common/velmo.js", "common");
    test::WriteHomeFile("site/apps/hello/index.html", "hello");
    test::WriteHomeFile("site/top.html", "top");
    test::WriteHomeFile("site/vm/.hidden", "hidden");
    test::WriteHomeFile("outside.txt", "secret");
    // Three kinds of link: to a file outside the site, to a folder outside it, and to a folder
    // inside it. The last shows that a link is refused even when its target would be served under
    // its own name.
    fs::create_symlink(test::GetHome() / "outside.txt", test::GetHome() / "site/vm/link.html");
    fs::create_directory_symlink(test::GetHome(), test::GetHome() / "site/vm/up");
    fs::create_directory_symlink(test::GetHome() / "site/login", test::GetHome() / "site/alias");
    std::string error;
    site_ = DemoSite::Start(test::GetHome() / "site", error);
    EXPECT_TRUE(site_) << error;
  }

  Answer Get(std::string_view host, std::string_view path) {
    return SiteClient(*site_).Get(host, path);
  }

  std::unique_ptr<DemoSite> site_;
};

TEST_F(DemoSiteTest, EachHostServesItsFolderAndTheCommonOne) {
  // The rows cover how a path finds its file. A name without an ending finds appstore.html or
  // report.json, a folder with a closing slash finds its index.html, and a query is ignored. The
  // common folder is reachable from different hosts, and vm.html is served even when a whole
  // address follows its name directly.
  const struct {
    const char* host;
    const char* path;
    const char* body;
    const char* type;
  } kCases[] = {
      {"vm", "/blank.html", "blank", "text/html"},
      {"login", "/appstore?clientuin=1&clientkey=k", "store", "text/html"},
      {"login", "/deep/er/page.js", "script", "text/javascript"},
      {"login", "/report?tag=1", "{}", "application/json"},
      {"login", "/common/velmo.js", "common", "text/javascript"},
      {"vm", "/common/velmo.js", "common", "text/javascript"},
      {"apps", "/hello/", "hello", "text/html"},
      {"apps", "/hello/index.html?x=%2F#frag", "hello", "text/html"},
      {"vm", "/vm.html?clienttoken=3", "the vm page", "text/html"},
      {"vm", "/vm.htmlhttp://modules.localhost:1/wallpapersetting/index.html#appid=1",
       "the vm page", "text/html"},
  };
  for (const auto& [host, path, body, type] : kCases) {
    const Answer answer = Get(host, path);
    EXPECT_EQ(answer.status, SOUP_STATUS_OK) << host << path << ' ' << answer.body;
    EXPECT_EQ(answer.body, body) << host << path;
    EXPECT_EQ(answer.type, type) << host << path;
  }
}

TEST_F(DemoSiteTest, NothingOutsideTheSiteOrBehindALinkIsServed) {
  // Besides climbing out with plain or encoded dots and slashes, the rows ask for links, a hidden
  // file, another host's page, a name with an encoded zero, a doubled slash, a folder without its
  // slash and an unknown host. The last row climbs out of the common folder to top.html, which
  // lies in the site but under no host.
  const struct {
    const char* host;
    const char* path;
  } kCases[] = {
      {"vm", "/../outside.txt"},     {"vm", "/%2e%2e/outside.txt"},
      {"vm", "/..%2foutside.txt"},   {"vm", "/..%2Foutside.txt"},
      {"vm", "/up/outside.txt"},     {"vm", "/link.html"},
      {"alias", "/appstore.html"},   {"vm", "/.hidden"},
      {"vm", "/appstore.html"},      {"vm", "/blank.html%00.js"},
      {"vm", "//blank.html"},        {"login", "/deep"},
      {"nosuchhost", "/blank.html"}, {"vm", "/common/%2e%2e/top.html"},
  };
  for (const auto& [host, path] : kCases) {
    const Answer answer = Get(host, path);
    // Either status will do: a malformed path may be turned down as a bad request before any file
    // is looked up.
    EXPECT_THAT(answer.status, testing::AnyOf(SOUP_STATUS_NOT_FOUND, SOUP_STATUS_BAD_REQUEST))
        << host << path << ' ' << answer.body;
    // The text of outside.txt, looked for separately so that an error page cannot carry it either.
    EXPECT_THAT(answer.body, testing::Not(testing::HasSubstr("secret"))) << host << path;
  }
}

TEST_F(DemoSiteTest, TheAppJumpServiceConsentsToWhatTheClickAllowed) {
  const Answer allowed =
      Get("vm",
          "/cgi-bin/app_jump?terminal=1&source=2&appid=7&url=http%3A%2F%2Fa.b%2Fc%20d&"
          "can_jump=1&dummy=5&client_ver=");
  EXPECT_EQ(allowed.status, SOUP_STATUS_OK);
  const platform::Json answer = platform::Json::Parse(allowed.body);
  EXPECT_EQ(answer.Get("ec").AsInteger(), 0);
  EXPECT_EQ(answer.Get("appid").AsInteger(), 7);
  EXPECT_EQ(answer.Get("can_jump").AsInteger(), 1);
  // The address comes back still percent-encoded, exactly as it stood in the query.
  EXPECT_EQ(answer.Get("url").AsString(), "http%3A%2F%2Fa.b%2Fc%20d");

  const platform::Json refused = platform::Json::Parse(
      Get("vm", "/cgi-bin/app_jump?appid=7&url=http%3A%2F%2Fa.b&can_jump=0").body);
  EXPECT_EQ(refused.Get("can_jump").AsInteger(), 0);
  // A refused jump returns no address, although the request named one.
  EXPECT_EQ(refused.Get("url").AsString(), "");
  // The service belongs to the vm host alone; on login the same path is just a missing file.
  EXPECT_EQ(Get("login", "/cgi-bin/app_jump?can_jump=1").status, SOUP_STATUS_NOT_FOUND);
}

TEST_F(DemoSiteTest, TheSettingsPointAtTheSitesHosts) {
  const auto settings = site_->GetSettings();
  // The port is known only from the running site, so the expected address is built from it.
  const std::string port = std::to_string(site_->port());
  EXPECT_THAT(settings, testing::Contains(std::pair<std::string, std::string>(
                            "VELMO_VM_URL", "http://vm.localhost:" + port)));
  // The payment domains are bare host names joined by commas, with neither scheme nor port.
  EXPECT_THAT(settings,
              testing::Contains(std::pair<std::string, std::string>(
                  "VELMO_PAY_DOMAINS", "pay.localhost,wallet.localhost,billing.localhost")));
  // Fixes the number of settings, so adding or dropping one has to be matched here.
  EXPECT_EQ(settings.size(), 9u);
}

// The staged demo: every platform window's start page, and every app of its catalogue, is there.
TEST(DemoPages, EveryWindowAndEveryAppOfTheCatalogueHasItsPage) {
  // The demo is expected beside the folder of the binaries, so it has to be staged before this
  // test runs.
  const fs::path demo = test::GetBinFolder().parent_path() / "demo";
  std::string error;
  const std::unique_ptr<DemoSite> site = DemoSite::Start(demo, error);
  ASSERT_TRUE(site) << error;
  SiteClient client(*site);
  const struct {
    const char* host;
    const char* path;
  } kPlatformPages[] = {
      {"vm", "/blank.html"},
      {"vm", "/vm.html?clienttoken=1"},
      {"store", "/preload.html"},
      {"login", "/appstore?clientuin=10001&clientkey=k&terminal=1&lang=2052&keyindex=18&mp="},
      {"login", "/velmo2app_mycenter?clientuin=10001&clientkey=k&fuin=&keyindex=18&ts=5"},
      {"login", "/velmoscore?clientuin=10001&clientkey=k&appid=200002001&keyindex=18"},
      {"login", "/velmo2auth?clientuin=10001&clientkey=k&keyindex=18"},
      {"login", "/velmo2app_wallpaper_report?tag=99999&uin=10001&picid=3"},
      {"kix", "/velmoreport?clientuin=10001&clientkey=k&keyindex=18&application_name=Hello"},
      {"pay", "/pay.html?amount=6"},
      {"login", "/common/velmo.js"},
      {"modules", "/wallpapersetting/index.html"},
      {"images", "/pc/wallpaper/pic/1/1280_800.jpg"},
      {"images", "/pc/wallpaper/pic/3/thumb.jpg"},
  };
  for (const auto& [host, path] : kPlatformPages) {
    EXPECT_EQ(client.Get(host, path).status, SOUP_STATUS_OK) << host << path;
  }
  // The wallpaper store's start page: the VM page, followed by the page that it shows.
  const std::string wallpapers =
      "/vm.html" + site->GetOrigin("modules") + "/wallpapersetting/index.html#appid=200000103";
  EXPECT_EQ(client.Get("vm", wallpapers).status, SOUP_STATUS_OK);

  CatalogReading reading = ReadCatalog(demo / "catalog.json");
  ASSERT_TRUE(reading.catalog) << reading.error;
  // Ties the run addresses to the origin of the site started above, whose port the catalogue file
  // cannot know.
  reading.catalog->PlaceOnSite(site->GetOrigin(DemoSite::kAppsHost));
  const std::string apps = site->GetOrigin(DemoSite::kAppsHost);
  for (const CatalogApp& app : reading.catalog->apps) {
    // An app may be listed without a page of its own, and then there is nothing to fetch.
    if (app.runUrl.empty()) continue;
    ASSERT_TRUE(app.runUrl.starts_with(apps)) << app.runUrl;
    // Run addresses name the folder and leave index.html to the site.
    EXPECT_EQ(app.runUrl.find("index"), std::string::npos) << app.runUrl;
    // The client adds the origin itself, so it is cut off here and only the path remains.
    EXPECT_EQ(client.Get("apps", app.runUrl.substr(apps.size())).status, SOUP_STATUS_OK)
        << app.runUrl;
  }

  // The store offers only apps that the catalogue lists, by the catalogue's names, which the
  // rating page shows.
  const platform::Json offers = platform::Json::Parse(client.Get("login", "/store.json").body);
  ASSERT_TRUE(offers.IsArray());
  for (const platform::Json& offer : offers.GetItems()) {
    const auto id = offer.Get("id").AsInteger();
    // An offer without a number as its id finds no app and fails the next check, which prints the
    // offer.
    const CatalogApp* app = id ? reading.catalog->Find(static_cast<uint32_t>(*id)) : nullptr;
    ASSERT_TRUE(app) << offer.ToString();
    EXPECT_EQ(offer.Get("name").AsString().value_or(""), app->name) << offer.ToString();
    EXPECT_EQ(client.Get("login", *offer.Get("logo").AsString()).status, SOUP_STATUS_OK);
  }
}

std::string ReadSource(const fs::path& name) {
  std::ifstream file(fs::path(VELMO_SOURCE_DIR) / name, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The fenced block that follows the first line naming the file, without its fences.
std::string QuotedBlock(const std::string& page, const std::string& file) {
  // A search that starts at npos finds nothing, so a missing name, fence or line break carries
  // through to end and gives an empty block.
  const size_t named = page.find("`" + file + "`");
  const size_t fence = page.find("```", named);
  // Skips the rest of the opening fence's line, where a language name may stand.
  const size_t start = page.find('\n', fence);
  const size_t end = page.find("```\n", start);
  if (named == std::string::npos || end == std::string::npos) return {};
  // The block keeps its last line break, as the file does. In a page of "`a`", "```js", "x" and
  // "```" on four lines, start is 9 and end is 12, which gives "x" and its line break.
  return page.substr(start + 1, end - start - 1);
}

TEST(DemoPages, TheScriptApiPageQuotesTheWorkingExampleAsItIs) {
  const std::string page = ReadSource("docs/script-api.md");
  for (const char* file : {"example.html", "example.js"}) {
    // The comparison is exact, spaces and line breaks included, so a change to either example file
    // has to be copied into the page.
    EXPECT_EQ(QuotedBlock(page, file), ReadSource(fs::path("demo/apps/api-example") / file))
        << file;
  }
}

}  // namespace
}  // namespace velmo::shell
