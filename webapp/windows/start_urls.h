#pragma once

// The start pages of the app windows: their templates and how the placeholders are filled. Every
// function here only reads its records.

#include <cstdint>
#include <string>
#include <string_view>

#include "sdk/inc/run_info.h"

namespace velmo {

// "$appid$", "$UIN$", "$KEY$", "$need_login$", "$terminal$", "$lang$" and "$pushparam$" of an
// app's own run URL, from its record.
std::u16string FillAppPlaceholders(std::u16string_view url, const RunInfo& run);

// Every "index" in the URL becomes "vm", so that the platform's page hosts the app's.
void UseVmPage(std::u16string& url);

// The app store's page: the app it should show, the launch's class id, or its parameter.
std::u16string MakeAppStoreUrl(const RunInfo& run);

// The personal centre's page, stamped with `tick`.
std::u16string MakePersonalCenterUrl(const RunInfo& run, uint32_t tick);

// The rating page of the opener's app.
std::u16string MakeRatingUrl(const RunInfo& opener);

// The report page for an app of that name whose start page is `app_url`.
std::u16string MakeReportUrl(const AppInfoRecord& user, std::u16string_view app_name,
                             std::u16string_view app_url);

// Appends "clienttoken=" and the token after "&" when the URL has a query or a fragment, else
// after "?".
void AppendTokenToUrl(std::u16string& url, uint32_t token);

// The platform's blank page, which a window loads before the app's, and the store's preload page.
std::u16string GetBlankPageUrl();
std::u16string GetPreloadPageUrl();

}  // namespace velmo
