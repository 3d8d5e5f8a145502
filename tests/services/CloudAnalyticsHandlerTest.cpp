// Analytics forwarding and cloud-message registration.

#include "services/CloudAnalyticsHandler.h"

#include "ServicesTestSupport.h"
#include "platform/analytics/StandInAnalyticsSdk.h"
#include "services/AnalyticsDispatcher.h"

#include <gtest/gtest.h>

#include <thread>

using Modules::AnalyticsDispatcher;
using Modules::CloudAnalyticsHandler;
using Platform::Analytics::DependencyStatus;

namespace {

// The log is declared first and so destroyed last, which lets it capture whatever the handler
// writes during its whole life. The handler starts out disabled.
class CloudAnalyticsFixture : public ::testing::Test {
protected:
    ServicesTest::LogCapture log;
    Platform::Analytics::StandInAnalyticsSdk sdk;
    CloudAnalyticsHandler handler{sdk};
};

// Enabling twice must not subscribe twice, or sign_up and login would appear doubled. The first
// app open is missed and does not use up the single app_open, which the second one sends.
// Purchases are not forwarded by this handler.
TEST_F(CloudAnalyticsFixture, HubEventsBecomeThePredefinedEventsAndAppOpenOnlyOnce) {
    AnalyticsDispatcher::InvokeOnAppOpen();  // before the component is enabled: missed
    handler.OnEnable();
    handler.OnEnable();
    AnalyticsDispatcher::InvokeOnAppOpen();
    AnalyticsDispatcher::InvokeOnAppOpen();
    AnalyticsDispatcher::InvokeOnPlayerCreated();
    AnalyticsDispatcher::InvokeOnPlayerLogon();
    AnalyticsDispatcher::InvokeOnPurchaseItem("USD", "$1.99", "1.99", "1");
    handler.TutorialBegin();
    handler.SendEvent("battle_end", "points", 2.5);
    EXPECT_EQ(sdk.events, (std::vector<std::string>{"app_open", "sign_up", "login", "tutorial_begin",
                                                    "battle_end points=2.500000"}));
}

// The failure is lasting: events stay unsent after the client works again, including direct
// SendEvent calls, and the log gets one error instead of one per event.
TEST_F(CloudAnalyticsFixture, AfterOneFailedEventNothingMoreIsSent) {
    handler.OnEnable();
    sdk.failLogging = true;
    EXPECT_NO_THROW(AnalyticsDispatcher::InvokeOnPlayerCreated());
    sdk.failLogging = false;
    AnalyticsDispatcher::InvokeOnPlayerLogon();
    AnalyticsDispatcher::InvokeOnAppOpen();
    handler.SendEvent("x", "y", 1);
    EXPECT_TRUE(sdk.events.empty());
    EXPECT_EQ(log.Count(Modules::Common::LogLevel::Error), 1);
}

TEST_F(CloudAnalyticsFixture, AvailableDependenciesSubscribeAtOnceAndMessagesLogNoPayload) {
    handler.EnableCloudMessage();
    EXPECT_EQ(handler.dependencyStatus(), DependencyStatus::Available);
    EXPECT_FALSE(sdk.FixPending());
    ASSERT_TRUE(sdk.Subscribed());

    sdk.ReceiveToken("secret-registration-token");
    const std::string payload = "{\"gift\":\"code-XYZ\"}";
    sdk.ReceiveMessage({"sender-42", std::vector<std::uint8_t>(payload.begin(), payload.end())});
    // The payload {"gift":"code-XYZ"} is 19 bytes long. Its size may be logged, its content and
    // the token may not.
    EXPECT_TRUE(log.Contains("received message from:sender-42 size:19"));
    EXPECT_FALSE(log.Contains("code-XYZ"));
    EXPECT_FALSE(log.Contains("secret-registration-token"));
}

// Before any check the status reads UnavailableOther. The first listed status then asks for a fix,
// and the check after the fix takes the second one, which allows the subscription.
TEST_F(CloudAnalyticsFixture, TheFixCompletesOnAWorkerAndSubscribesOnlyWhenAvailable) {
    EXPECT_EQ(handler.dependencyStatus(), DependencyStatus::UnavailableOther);
    sdk.statuses = {DependencyStatus::UnavailableUpdateRequired, DependencyStatus::Available};
    handler.EnableCloudMessage();
    EXPECT_EQ(handler.dependencyStatus(), DependencyStatus::UnavailableUpdateRequired);
    EXPECT_FALSE(sdk.Subscribed());
    ASSERT_TRUE(sdk.FixPending());
    std::thread worker([&] { sdk.CompleteFix(); });
    // Joining first makes the worker's writes visible to the checks that follow.
    worker.join();
    EXPECT_EQ(handler.dependencyStatus(), DependencyStatus::Available);
    EXPECT_TRUE(sdk.Subscribed());
}

// Completing the fix is not enough to subscribe: the status is checked again, and one that is
// still unavailable is logged.
TEST_F(CloudAnalyticsFixture, DependenciesThatStayMissingLogTheStatusAndSubscribeNothing) {
    sdk.statuses = {DependencyStatus::UnavailableMissing};
    handler.EnableCloudMessage();
    std::thread worker([&] { sdk.CompleteFix(); });
    worker.join();
    EXPECT_EQ(handler.dependencyStatus(), DependencyStatus::UnavailableMissing);
    EXPECT_FALSE(sdk.Subscribed());
    EXPECT_TRUE(log.Contains("UnavailableMissing"));

    // A check that throws is logged and ends the registration.
    sdk.failDependencyCheck = true;
    EXPECT_NO_THROW(handler.EnableCloudMessage());
    EXPECT_FALSE(sdk.FixPending());
    EXPECT_TRUE(log.Contains("dependency check crashed"));
}

}  // namespace
