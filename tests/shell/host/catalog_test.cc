/*
 * Parses small JSON catalogs and checks the defaults, the wording of errors and the completion of
 * addresses. A reading holds either a catalog or an error text, so the tests check for the catalog
 * before they use it.
 */
#include "shell/host/catalog.h"

#include <gmock/gmock.h>

namespace velmo::shell {
namespace {

using testing::HasSubstr;

TEST(Catalog, AnAppNeedsOnlyItsIdAndTheRestHasDefaults) {
  const CatalogReading reading = ParseCatalog(R"({"apps": [{"id": 7}]})");
  // Stops the test here, since the lines below dereference the catalog; the parser's own error is
  // printed as the reason.
  ASSERT_TRUE(reading.catalog) << reading.error;
  EXPECT_TRUE(reading.catalog->online);
  EXPECT_FALSE(reading.catalog->firstQuery);
  const CatalogApp& app = reading.catalog->apps.at(0);
  EXPECT_EQ(app.id, 7u);
  EXPECT_EQ(app.engine, "");
  EXPECT_EQ(app.width, 800u);
  EXPECT_EQ(app.height, 600u);
  EXPECT_FALSE(app.multiTab);
  EXPECT_TRUE(app.maxButton);
  EXPECT_TRUE(app.minButton);
  EXPECT_FALSE(app.topmostButton);
  EXPECT_FALSE(app.fullScreenButton);
  EXPECT_TRUE(app.installed);
  EXPECT_EQ(app.version, "1.0");
  EXPECT_FALSE(app.hasUpdate);
  EXPECT_FALSE(app.down);
}

TEST(Catalog, AMistakeIsNamed) {
  const struct {
    const char* text;
    const char* error;
  } kCases[] = {
      {"", "no JSON object"},
      {"[]", "no JSON object"},
      {R"({"apps": {}})", R"("apps" must be an array)"},
      {R"({"apps": [7]})", "app 1: must be an object"},
      {R"({"apps": [{"name": "x"}]})", R"(app 1: "id" is missing)"},
      {R"({"apps": [{"id": 1}, {"id": -1}]})", R"(app 2: "id" must be a number)"},
      {R"({"apps": [{"id": 0}]})", R"("id" must not be 0)"},
      {R"({"apps": [{"id": 4294967296}]})", R"("id" must be a number)"},
      {R"({"apps": [{"id": "7"}]})", R"("id" must be a number)"},
      {R"({"apps": [{"id": 7, "width": true}]})", R"("width" must be a number)"},
      {R"({"apps": [{"id": 7, "installed": 1}]})", R"("installed" must be true or false)"},
      {R"({"apps": [{"id": 7, "runUrl": 1}]})", R"("runUrl" must be a text)"},
      {R"({"apps": [{"id": 7}, {"id": 7}]})", "app 7 is listed twice"},
      {R"({"account": "me"})", R"("account" must be a number)"},
      {R"({"online": "yes"})", R"("online" must be true or false)"},
  };
  // Only a part of the message has to match. Apps are counted from 1 in it, so the bad id in the
  // second entry is reported as app 2. The id 4294967296 is one more than 32 bits can hold and is
  // refused instead of wrapping round to 0.
  for (const auto& [text, error] : kCases) {
    const CatalogReading reading = ParseCatalog(text);
    EXPECT_FALSE(reading.catalog) << text;
    EXPECT_THAT(reading.error, HasSubstr(error)) << text;
  }
  EXPECT_THAT(ReadCatalog("/nonexistent/catalog.json").error, HasSubstr("cannot be read"));
}

TEST(Catalog, BarePathsArePlacedOnTheSite) {
  CatalogReading reading = ParseCatalog(R"({"apps": [
      {"id": 1, "runUrl": "/apps/hello.html?a=$UIN$"}, {"id": 2, "runUrl": "http://x/y"},
      {"id": 3, "runUrl": "//x/y"}, {"id": 4}]})");
  ASSERT_TRUE(reading.catalog) << reading.error;
  // Only an address that begins with a single slash gets the site in front. "//x/y" already names
  // a host and stays as it is, like the full address, and a missing address stays empty instead of
  // turning into the site itself.
  reading.catalog->PlaceOnSite("http://apps.localhost:9");
  EXPECT_EQ(reading.catalog->Find(1)->runUrl, "http://apps.localhost:9/apps/hello.html?a=$UIN$");
  EXPECT_EQ(reading.catalog->Find(2)->runUrl, "http://x/y");
  EXPECT_EQ(reading.catalog->Find(3)->runUrl, "//x/y");
  EXPECT_EQ(reading.catalog->Find(4)->runUrl, "");
  // An unknown id gives a null pointer, so callers have to check before they use the result.
  EXPECT_EQ(reading.catalog->Find(5), nullptr);
}

}  // namespace
}  // namespace velmo::shell
