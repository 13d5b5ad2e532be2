/*
 * Checks the registry that a script page keeps for its module objects. An object stays under the
 * name it was filed with, the browser pointer is known from SetBrowser until Shutdown, and the app
 * id decides whether the app store object exists. The tests build their own ScriptPage, whose
 * registry already holds the standard modules, and look them up by name with GetObject or by
 * interface with FindModule.
 */
#include "webapp/modules/browser_service_impl.h"

#include <gtest/gtest.h>

#include "tests/webapp/script/script_page.h"
#include "webapp/interfaces/app_run_info.h"
#include "webapp/interfaces/velmo_module.h"

namespace velmo {
namespace {

TEST(BrowserServiceImpl, FilesAnObjectOnceAndNeverReplacesIt) {
  test::ScriptPage page(200002001);
  BrowserServiceImpl& registry = page.registry();
  BizModuleBase* first = registry.GetObject(u"velmo");
  ASSERT_NE(first, nullptr);
  BizModuleBase other;
  EXPECT_FALSE(registry.AddObject(u"velmo", &other));
  EXPECT_FALSE(registry.AddObject(u"spare", nullptr));
  EXPECT_EQ(registry.GetObject(u"velmo"), first);
  // The refused null left the name unused, so a real object can still take it.
  EXPECT_TRUE(registry.AddObject(u"spare", &other));
  EXPECT_EQ(registry.GetObject(u"spare"), &other);
  // Names are matched with their case.
  EXPECT_EQ(registry.GetObject(u"Velmo"), nullptr);
  registry.FreeBuffer(nullptr);
}

TEST(BrowserServiceImpl, KnowsItsBrowserOnlyBetweenBindingAndShutdown) {
  test::ScriptPage page(200002001);
  BrowserServiceImpl& registry = page.registry();
  EXPECT_EQ(registry.GetBrowser(), nullptr);
  auto* browser = reinterpret_cast<IVLBrowser*>(&page);  // Never called.
  registry.SetBrowser(browser);
  EXPECT_EQ(registry.GetBrowser(), browser);
  registry.Shutdown();
  EXPECT_EQ(registry.GetBrowser(), nullptr);
  // Shutdown is final: a browser bound after it is ignored, and the getter stays null.
  registry.SetBrowser(browser);
  EXPECT_EQ(registry.GetBrowser(), nullptr);
}

TEST(BrowserServiceImpl, TheAppInfoHoldsTheWindowsRecord) {
  test::ScriptPage page(200002001);
  auto* app_info = FindModule<AppRunInfo>(&page.registry());
  ASSERT_NE(app_info, nullptr);
  EXPECT_EQ(app_info->GetRunInfo(), &page.run_info());
  EXPECT_NE(FindModule<IVelmoModule>(&page.registry()), nullptr);
}

}  // namespace
}  // namespace velmo

namespace velmo {
namespace {

TEST(BrowserServiceImpl, OnlyTheStoreAndThePersonalCentreHaveTheAppStoreModule) {
  constexpr std::u16string_view kEveryone[] = {u"appinfo", u"velmo", u"system",
                                               u"perform", u"app",   u"window"};
  // Two app ids have the extra module. The wallpaper store stands for the rest and must get null
  // for it.
  for (const auto& [app_id, has_store] :
       {std::pair{kAppStoreId, true}, {kPersonalCenterId, true}, {kWallpaperStoreId, false}}) {
    test::ScriptPage page(app_id);
    for (const auto name : kEveryone) EXPECT_NE(page.registry().GetObject(name), nullptr);
    EXPECT_EQ(page.registry().GetObject(u"appstore") != nullptr, has_store) << app_id;
  }
}

}  // namespace
}  // namespace velmo
