// The hub's delivery rules and the attribution forwarder behind it.

#include "services/AnalyticsDispatcher.h"
#include "services/AttributionUtility.h"

#include "ServicesTestSupport.h"
#include "platform/attribution/StandInAttributionSdk.h"
#include "platform/device/StandInDevice.h"

#include <gtest/gtest.h>

#include <stdexcept>

using Modules::AnalyticsDispatcher;
using Modules::AttributionDispatcher;
using Modules::AttributionUtility;

namespace {

// The hub is reached through static calls and may be raised before anyone has connected. The empty
// log shows that a missing listener is not treated as an error.
TEST(AnalyticsDispatcher, RaisingWithoutSubscribersDoesNothing) {
    ServicesTest::LogCapture log;
    AnalyticsDispatcher::InvokeOnAppOpen();
    AnalyticsDispatcher::InvokeOnPlayerCreated();
    AnalyticsDispatcher::InvokeOnPlayerLogon();
    AnalyticsDispatcher::InvokeOnPurchaseItem("JPY", "¥120", "120", "1");
    EXPECT_TRUE(log.lines.empty());
}

// Subscribers run in the order they connected. The exception ends that one raise, so the third is
// not called, while the code raising the event carries on as if nothing had happened.
TEST(AnalyticsDispatcher, AThrowingSubscriberEndsTheRaiseWithoutReachingTheRaiser) {
    ServicesTest::LogCapture log;
    std::vector<std::string> calls;
    // The lambda refers to the local list, so the connection is held in a variable of the same
    // test and must not outlive it.
    auto first = AnalyticsDispatcher::OnPurchaseItem().Connect(
        [&](std::string_view code, std::string_view, std::string_view revenue, std::string_view) {
            calls.push_back("first " + std::string(code) + " " + std::string(revenue));
        });
    auto thrower = AnalyticsDispatcher::OnPurchaseItem().Connect(
        [&](std::string_view, std::string_view, std::string_view, std::string_view) {
            calls.push_back("thrower");
            throw std::runtime_error("boom");
        });
    auto third = AnalyticsDispatcher::OnPurchaseItem().Connect(
        [&](std::string_view, std::string_view, std::string_view, std::string_view) { calls.push_back("third"); });

    EXPECT_NO_THROW(AnalyticsDispatcher::InvokeOnPurchaseItem("USD", "$1.99", "1.99", "1"));
    EXPECT_EQ(calls, (std::vector<std::string>{"first USD 1.99", "thrower"}));

    // The hub stays usable, and a non-standard throw is swallowed too.
    calls.clear();
    // An int does not derive from std::exception, so a handler for that type alone would let it
    // through.
    auto odd = AnalyticsDispatcher::OnAppOpen().Connect([] { throw 7; });
    EXPECT_NO_THROW(AnalyticsDispatcher::InvokeOnAppOpen());
    EXPECT_NO_THROW(AnalyticsDispatcher::InvokeOnPurchaseItem("USD", "$1.99", "1.99", "1"));
    // The two calls are the first subscriber and the thrower again: throwing does not disconnect a
    // subscriber, and the third is still cut off.
    EXPECT_EQ(calls.size(), 2U);
}

// The dispatcher is declared last, so it is destroyed before the utility it forwards to. It does
// not listen until a test calls Start.
class AttributionFixture : public ::testing::Test {
protected:
    AttributionFixture() { player.player.Id = 4321; }

    Platform::Attribution::StandInAttributionSdk sdk;
    Platform::Device::StandInDevice device;
    ServicesTest::TestPlayerState player;
    AttributionUtility utility{sdk, device, player, {"developer-key-21chars", "startkey"}};
    AttributionDispatcher dispatcher{utility};
};

// Player creation and logon reach the hub but must leave the client untouched. App open then sets
// both the developer key and the app id before starting, and the second key of the pair goes into
// the start call.
TEST_F(AttributionFixture, AppOpenStartsTheClientWithTheKeysAndTheAppId) {
    dispatcher.Start();
    AnalyticsDispatcher::InvokeOnPlayerCreated();
    AnalyticsDispatcher::InvokeOnPlayerLogon();
    EXPECT_TRUE(sdk.calls.empty());
    AnalyticsDispatcher::InvokeOnAppOpen();
    EXPECT_EQ(sdk.calls, (std::vector<std::string>{"developer-key:developer-key-21chars",
                                                   "app-id:app.zorvane.client", "start:startkey"}));
}

// The customer id is read anew for each purchase: 4321 for the first and 99 after the change. The
// display text, such as $1.99, is not forwarded; the code, the plain amount and the quantity are.
TEST_F(AttributionFixture, EachPurchaseSendsOnlyItsOwnThreeValuesUnderThePlayerId) {
    dispatcher.Start();
    AnalyticsDispatcher::InvokeOnPurchaseItem("JPY", "¥120", "120", "1");
    player.player.Id = 99;
    AnalyticsDispatcher::InvokeOnPurchaseItem("USD", "$1.99", "1.99", "1");

    EXPECT_EQ(sdk.calls, (std::vector<std::string>{"currency:JPY", "customer:4321", "track:af_purchase",
                                                   "currency:USD", "customer:99", "track:af_purchase"}));
    using Map = std::map<std::string, std::string>;
    ASSERT_EQ(sdk.events.size(), 2U);
    EXPECT_EQ(sdk.events[0].second, (Map{{"af_currency", "JPY"}, {"af_revenue", "120"}, {"af_quantity", "1"}}));
    EXPECT_EQ(sdk.events[1].second, (Map{{"af_currency", "USD"}, {"af_revenue", "1.99"}, {"af_quantity", "1"}}));
}

// The fixture's own dispatcher is never started here, so a recorded call could come only from the
// one destroyed at the end of the inner scope, whose subscription must end with it.
TEST_F(AttributionFixture, AForwarderThatIsGoneReceivesNothing) {
    {
        AttributionDispatcher shortLived{utility};
        shortLived.Start();
    }
    AnalyticsDispatcher::InvokeOnAppOpen();
    EXPECT_TRUE(sdk.calls.empty());
}

}  // namespace
