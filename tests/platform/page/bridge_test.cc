/*
 * Exercises calls in both directions between a page's script and the runtime. A test adds methods
 * to `t`, loads a page that calls them through `window.external.t`, waits for the page's `report`
 * and checks the Variants that arrived in `reports`. Functions kept from a page are also invoked
 * from the runtime, in places while the page itself waits for a call to return. They work only as
 * long as their document does. The last test bounds the time of a call each way.
 */
#include <gmock/gmock.h>

#include <chrono>
#include <cmath>

#include "platform/base/text.h"
#include "tests/platform/page/page_fixture.h"

namespace velmo::test {
namespace {

using namespace platform;
using testing::ElementsAre;
using testing::VariantWith;

// Eight values go to the runtime and back, and Object.is compares them in the page; they are then
// reported to show the type each arrives as. That makes 12 arguments: the verdict, the 8 values,
// and -0, NaN and Infinity.
TEST_F(PageTest, ScriptCallsReturnAtOnceWithTheirValues) {
  t->AddMethod(u"echo", [](Arguments arguments, Variant* result) {
    *result = arguments.empty() ? Variant() : arguments[0];
    return kOk;
  });
  Load("/echo.html", Page(R"(
    const t = window.external.t;
    const values = [7, -2147483648, 2.5, 2147483648, 'a\uD800b\uDFFF\u4E2D', true, null, undefined];
    const same = values.map((v) => Object.is(t.echo(v), v));
    t.report(same.every((x) => x), ...values, -0, NaN, Infinity);
  )"));
  WaitForReports(1);
  ASSERT_EQ(reports[0].size(), 12u);
  EXPECT_THAT(reports[0][0], VariantWith<bool>(true)) << "A value came back changed";
  EXPECT_THAT(reports[0][1], VariantWith<int32_t>(7));
  EXPECT_THAT(reports[0][2], VariantWith<int32_t>(-2147483647 - 1));
  EXPECT_THAT(reports[0][3], VariantWith<double>(2.5));
  // One past the largest int32_t, so it arrives as a double.
  EXPECT_THAT(reports[0][4], VariantWith<double>(2147483648.0));
  // Surrogates without a partner must come through unchanged; a conversion to strict UTF-8 on the
  // way would lose them.
  const std::u16string units{u'a', char16_t(0xD800), u'b', char16_t(0xDFFF), u'\u4E2D'};
  EXPECT_THAT(reports[0][5], VariantWith<std::u16string>(units));
  EXPECT_THAT(reports[0][6], VariantWith<bool>(true));
  EXPECT_TRUE(std::holds_alternative<std::nullptr_t>(reports[0][7]));
  EXPECT_TRUE(std::holds_alternative<std::monostate>(reports[0][8]));
  ASSERT_TRUE(std::holds_alternative<double>(reports[0][9]));
  // -0.0 compares equal to 0.0, so the sign bit has to tell them apart.
  EXPECT_TRUE(std::signbit(std::get<double>(reports[0][9])));
  EXPECT_TRUE(std::isnan(std::get<double>(reports[0][10])));
  EXPECT_THAT(reports[0][11], VariantWith<double>(INFINITY));
}

// The HResult that the method returns becomes the `number` of the Error that the page catches. A
// name that the runtime does not have reads as undefined instead of throwing, and `in` denies it.
TEST_F(PageTest, FailuresThrowWithTheirCodeAndUnknownMembersReadAsUndefined) {
  t->AddMethod(u"refuse", [](Arguments, Variant*) { return kInvalidArgument; });
  Load("/errors.html", Page(R"(
    const t = window.external.t;
    let caught = null;
    try { t.refuse(); } catch (e) { caught = e; }
    t.report(caught instanceof Error, caught && caught.number, typeof t.nothing,
             typeof window.external.nothing, 'velmo' in window.external);
  )"));
  WaitForReports(1);
  EXPECT_THAT(reports[0],
              ElementsAre(VariantWith<bool>(true), VariantWith<int32_t>(kInvalidArgument),
                          Text(u"undefined"), Text(u"undefined"), VariantWith<bool>(false)));
}

TEST_F(PageTest, ResultObjectsAndArraysReadAsOrdinaryOnes) {
  t->AddMethod(u"make", [](Arguments, Variant* result) {
    auto list = TestObject::Make(/*is_array=*/true);
    // An array is given its elements as numbered properties, and its `length` by hand.
    list->AddProperty(u"0", 1).AddProperty(u"1", u"two").AddProperty(u"length", 2);
    auto record = TestObject::Make();
    record->AddProperty(u"name", u"x").AddProperty(u"items", RefPtr<Dispatch>(list));
    record->AddMethod(u"twice", [](Arguments arguments, Variant* result) {
      *result = ConvertToInteger(arguments[0]) * 2;
      return kOk;
    });
    *result = RefPtr<Dispatch>(record);
    return kOk;
  });
  Load("/objects.html", Page(R"(
    const t = window.external.t;
    const r = t.make();
    t.report(JSON.stringify(r), Array.isArray(r.items), r.items.length, r.twice(21),
             Object.keys(r).join());
  )"));
  WaitForReports(1);
  // The method `twice` can be called, giving 42 for 21, but is not listed among the object's keys.
  EXPECT_THAT(reports[0],
              ElementsAre(Text(u"{\"name\":\"x\",\"items\":[1,\"two\"]}"), VariantWith<bool>(true),
                          VariantWith<int32_t>(2), VariantWith<int32_t>(42), Text(u"name,items")));
}

TEST_F(PageTest, PageFunctionsKeepTheirIdentityAndCanBeCalled) {
  RefPtr<Dispatch> kept;
  t->AddMethod(u"keep", [&](Arguments arguments, Variant*) {
    kept = std::get<RefPtr<Dispatch>>(arguments[0]);
    return kOk;
  });
  // The page must get its own function back, not a wrapper around it, or `===` would be false.
  t->AddMethod(u"giveBack", [&](Arguments, Variant* result) {
    *result = kept;
    return kOk;
  });
  Load("/identity.html", Page(R"(
    const t = window.external.t;
    function add(a, b) { return { sum: a + b }; }
    t.keep(add);
    t.report(t.giveBack() === add);
  )"));
  WaitForReports(1);
  EXPECT_THAT(reports[0], ElementsAre(VariantWith<bool>(true)));

  // Called from the runtime, outside any call of the page.
  const Variant arguments[] = {20, 22};
  Variant sum;
  // The page's function returns an object, so the 42 made of 20 and 22 is read from it as a
  // property.
  ASSERT_EQ(kept->Invoke(kDispIdValue, InvokeKind::kMethod, arguments, &sum), kOk);
  Variant value;
  ASSERT_EQ(GetDispatchProperty(std::get<RefPtr<Dispatch>>(sum).get(), u"sum", value), kOk);
  EXPECT_THAT(value, VariantWith<int32_t>(42));
  EXPECT_LT(GetDispatchProperty(std::get<RefPtr<Dispatch>>(sum).get(), u"missing", value), 0);

  // The page's objects go with their document.
  Load("/next.html", Page(""));
  // `kept` still holds its reference, but the document behind it has been replaced, so the call
  // has to fail.
  EXPECT_EQ(kept->Invoke(kDispIdValue, InvokeKind::kMethod, arguments, &sum), kFail);
}

// The page is waiting inside setEvent when the runtime calls its function. That function has to
// run before setEvent returns, because the page reports `got` straight after; a later delivery
// would report null.
TEST_F(PageTest, WhatTheRuntimeGivesDuringACallArrivesBeforeTheCallReturns) {
  t->AddMethod(u"setEvent", [](Arguments arguments, Variant* result) {
    // As the page-delivery hub hands over a kept value: a call that wants no result.
    const Variant kept[] = {u"kept value"};
    std::get<RefPtr<Dispatch>>(arguments[1])
        ->Invoke(kDispIdValue, InvokeKind::kMethod, kept, nullptr);
    *result = true;
    return kOk;
  });
  Load("/nested.html", Page(R"(
    const t = window.external.t;
    let got = null;
    t.setEvent('name', (value) => { got = value; });
    t.report(got);
  )"));
  WaitForReports(1);
  EXPECT_THAT(reports[0], ElementsAre(Text(u"kept value")));
}

// A page that hands the runtime a function which, given a text, calls the runtime back with an
// object holding it; reading the object's member asks the page while its call waits.
class CallingBackPage : public PageTest {
 protected:
  void LoadCallingBackPage() {
    t->AddMethod(u"keep", [&](Arguments arguments, Variant*) {
      kept = std::get<RefPtr<Dispatch>>(arguments[0]);
      return kOk;
    });
    t->AddMethod(u"note", [&](Arguments arguments, Variant*) {
      Variant text;
      GetDispatchProperty(std::get<RefPtr<Dispatch>>(arguments[0]).get(), u"text", text);
      noted.push_back(text);
      return kOk;
    });
    Load("/calling-back.html", Page(R"(
      const t = window.external.t;
      t.keep((x) => t.note({text: x}));
      t.report('ready');
    )"));
    // The page reports after it has called `keep`, so `kept` is set once this returns.
    WaitForReports(1);
  }

  RefPtr<Dispatch> kept;
  std::vector<Variant> noted;
};

// Neither call asks for a result, so the second can be sent while the first is still under way.
// The first calls `note` and is asked for `text`; the second must not overtake it there.
TEST_F(CallingBackPage, DeliveriesRunInTheirOrderThoughTheFirstCallsBackAndIsAsked) {
  LoadCallingBackPage();
  const Variant first[] = {u"first"};
  const Variant second[] = {u"second"};
  ASSERT_EQ(kept->Invoke(kDispIdValue, InvokeKind::kMethod, first, nullptr), kOk);
  ASSERT_EQ(kept->Invoke(kDispIdValue, InvokeKind::kMethod, second, nullptr), kOk);
  ASSERT_TRUE(WaitUntil([&] { return noted.size() == 2; }));
  EXPECT_THAT(noted, ElementsAre(Text(u"first"), Text(u"second")));
}

// Destroying the view asks the page to run what it was given; here that calls the runtime, which
// asks the page in turn, and the page answers the first question before the second.
TEST_F(CallingBackPage, AViewGoesAtOnceThoughWhatItLastGaveThePageCallsBackAndIsAsked) {
  LoadCallingBackPage();
  const Variant last[] = {u"last"};
  ASSERT_EQ(kept->Invoke(kDispIdValue, InvokeKind::kMethod, last, nullptr), kOk);
  kept = nullptr;
  const auto start = std::chrono::steady_clock::now();
  view.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  // Checked without a wait: the delivery has to be over by the time the view is gone.
  EXPECT_THAT(noted, ElementsAre(Text(u"last")));
}

// The page and its iframe have different hosts, and each call has to be recorded under the URL of
// the document that made it. The view takes the iframe, not the top page, as its app frame.
TEST_F(PageTest, FramesOfOtherOriginsCallWithTheirOwnUrl) {
  Serve("/frame.html", Page("window.external.t.report(location.host);"));
  const std::string frame = server.GetUrl("/frame.html", "other.localhost");
  Load("/top.html",
       "<!doctype html><script>window.external.t.report(location.host);</script>"
       "<iframe src='" +
           frame + "'></iframe>");
  WaitForReports(2);
  EXPECT_THAT(callers, testing::Contains(Utf8ToWide(frame)));
  EXPECT_THAT(callers, testing::Contains(server.GetWideUrl("/top.html")));
  EXPECT_TRUE(view->IsAppFrameReady());
  EXPECT_EQ(view->GetAppFrameUrl(), Utf8ToWide(frame));
}

TEST_F(PageTest, ARoundTripIsQuick) {
  t->AddMethod(u"nop", [](Arguments, Variant*) { return kOk; });
  RefPtr<Dispatch> echo;
  t->AddMethod(u"keep", [&](Arguments arguments, Variant*) {
    echo = std::get<RefPtr<Dispatch>>(arguments[0]);
    return kOk;
  });
  // The first 200 calls warm up and are not timed. Milliseconds times 1000 over the count gives
  // microseconds a call: 250 ms for 5000 calls is 50 us.
  Load("/loop.html", Page(R"(
    const t = window.external.t;
    for (let i = 0; i < 200; i++) t.nop();
    const count = 5000;
    const start = performance.now();
    for (let i = 0; i < count; i++) t.nop();
    t.report((performance.now() - start) * 1000 / count);
  )"));
  WaitForReports(1);
  // A whole number arrives as one.
  const Variant& figure = reports[0][0];
  const double microseconds = std::holds_alternative<int32_t>(figure) ? std::get<int32_t>(figure)
                                                                      : std::get<double>(figure);
  RecordProperty("round_trip_us", std::to_string(microseconds));
  std::printf("One call from the page: %.1f us\n", microseconds);
  EXPECT_LT(microseconds, 1000.0);

  // And the other way: the runtime calls a page's function and waits for its result.
  view->RunScript(u"window.external.t.keep((x) => x);");
  ASSERT_TRUE(WaitUntil([&] { return echo != nullptr; }));
  constexpr int kCalls = 2000;
  const Variant argument[] = {1};
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kCalls; ++i) {
    // Asking for a result makes each call wait for the page, so the time covers the whole round
    // trip.
    Variant result;
    ASSERT_EQ(echo->Invoke(kDispIdValue, InvokeKind::kMethod, argument, &result), kOk);
  }
  const double back =
      std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() /
      kCalls;
  RecordProperty("call_into_page_us", std::to_string(back));
  std::printf("One call into the page: %.1f us\n", back);
  EXPECT_LT(back, 1000.0);
}

}  // namespace
}  // namespace velmo::test
