// Rewarded videos: initialisation per platform, the loading lock, and which events reach whom.

#include "services/RewardedAdsInitializer.h"

#include "ServicesTestSupport.h"
#include "platform/ads/StandInRewardedAdsSdk.h"

#include <gtest/gtest.h>

using Modules::RewardedAdsInitializer;
using Platform::Device::RuntimePlatform;

namespace {

// Writes the host calls as plain lines into one list, so a test can compare their order as well as
// their arguments: ShowLoading("first") becomes "block first -1" and the matching release "unblock
// first".
class RecordingAdsHost final : public Modules::RewardedAdsHost {
public:
    std::vector<std::string> calls;
    void BlockInputWithAnimation(std::string_view key, std::int64_t startTicks) override {
        calls.push_back("block " + std::string(key) + " " + std::to_string(startTicks));
    }
    void UnblockInput(std::string_view key) override { calls.push_back("unblock " + std::string(key)); }
    void OnPauseAudio() override { calls.emplace_back("pause audio"); }
    void OnResumeAudio() override { calls.emplace_back("resume audio"); }
};

class AdsFixture : public ::testing::Test {
protected:
    // TEST_F builds the fixture without arguments, so the defaults apply: Android and an empty
    // config. The ads object takes sdk and host, which are declared before it and therefore
    // already constructed.
    explicit AdsFixture(RuntimePlatform platform = RuntimePlatform::Android, Modules::RewardedAdsConfig config = {})
        : ads(sdk, host, std::move(config), platform) {
        ads.OnEnable();
        // OnEnable may already have reached the SDK; dropping those entries lets a test compare
        // sdk.calls with exactly what it caused itself.
        sdk.calls.clear();
        // Two separate paths are recorded: the single Callback slot and a connected handler of
        // CallbackEvent. They differ when a loaded video starts at once, as then the handler hears
        // the event and the callback does not.
        ads.Callback = [this](const std::string& e) { userEvents.push_back(e); };
        listener = ads.CallbackEvent.Connect([this](const std::string& e) { listenerEvents.push_back(e); });
    }

    // Declared first, so the capture is in place before the ads object is built and enabled. Error
    // counts in a test therefore include anything logged during that setup.
    ServicesTest::LogCapture log;
    Platform::Ads::StandInRewardedAdsSdk sdk;
    RecordingAdsHost host;
    RewardedAdsInitializer ads;
    std::vector<std::string> userEvents;
    std::vector<std::string> listenerEvents;
    Modules::Common::Connection listener;
};

TEST_F(AdsFixture, AReadyVideoShowsAtOnceWithoutBlockingInput) {
    sdk.videoReady = true;
    ads.ShowInterstitial();
    EXPECT_EQ(sdk.calls, (std::vector<std::string>{"show"}));
    EXPECT_TRUE(host.calls.empty());
    EXPECT_FALSE(ads.IsVideoDownload());
}

// Follows one request across two events. A failed load lifts the input block and reaches the user,
// yet leaves the request open, so the next loaded event shows the video and closes the request.
// The listener ends with two events, the user with one.
TEST_F(AdsFixture, WithoutAVideoInputIsBlockedUntilTheFirstEventOfAnyKind) {
    ads.ShowInterstitial();
    EXPECT_EQ(sdk.calls, (std::vector<std::string>{"load"}));
    EXPECT_EQ(host.calls, (std::vector<std::string>{"block RewardedAdsInitializer -1"}));
    EXPECT_EQ(ads.MaskKey(), "RewardedAdsInitializer");

    sdk.Deliver("LOADREWARDEDFAILED");
    EXPECT_EQ(host.calls.back(), "unblock RewardedAdsInitializer");
    EXPECT_EQ(ads.MaskKey(), "");
    EXPECT_EQ(userEvents, (std::vector<std::string>{"LOADREWARDEDFAILED"}));
    // The request stays open: a later loaded video starts at once and is not handed to the user.
    EXPECT_TRUE(ads.IsVideoDownload());
    sdk.videoReady = true;
    sdk.Deliver("LOADEDREWARDED");
    EXPECT_EQ(sdk.calls.back(), "show");
    EXPECT_EQ(userEvents.size(), 1U);
    EXPECT_FALSE(ads.IsVideoDownload());
    EXPECT_EQ(listenerEvents, (std::vector<std::string>{"LOADREWARDEDFAILED", "LOADEDREWARDED"}));
}

TEST_F(AdsFixture, EventsReachTheUserAndDriveTheAudioByTheirKind) {
    struct Case {
        const char* event;
        bool requested;
        bool readyAfterLoad;
        bool toUser;
        // An empty value here demands that the SDK gets no call at all, while an empty audio value
        // skips the audio check.
        const char* shows;
        const char* audio;
    };
    const Case cases[] = {
        {"LOADEDREWARDED", true, true, false, "show", ""},
        {"LOADEDREWARDED", true, false, true, "", ""},  // loaded but not ready: the user decides
        {"LOADEDREWARDED", false, true, true, "", ""},  // a preload: nothing shows
        {"VIDEOBEGAN", false, false, true, "", "pause audio"},
        {"VIDEOSTOPPED", false, false, true, "", "resume audio"},
        {"HIDDENREWARDED", false, false, true, "", ""},
        {"REWARDAPPROVED", false, false, true, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        // With no video ready, ShowInterstitial has to load and block input instead of showing.
        // Readiness is switched to the value of the case just before the event arrives, after the
        // records of the request itself are cleared.
        sdk.videoReady = false;
        // The cases share one ads object, so their order matters: the second row's request must be
        // closed by the time the third row delivers the same event with a ready video, or that
        // video would show.
        if (c.requested) ads.ShowInterstitial();
        sdk.calls.clear();
        host.calls.clear();
        userEvents.clear();
        listenerEvents.clear();
        sdk.videoReady = c.readyAfterLoad;

        sdk.Deliver(c.event);

        EXPECT_EQ(listenerEvents, (std::vector<std::string>{c.event}));
        EXPECT_EQ(userEvents.size(), c.toUser ? 1U : 0U);
        EXPECT_EQ(sdk.calls, std::string(c.shows).empty() ? std::vector<std::string>{} : std::vector<std::string>{c.shows});
        EXPECT_TRUE(ads.MaskKey().empty());
        if (c.requested) {
            // The release of the input block comes first among the host calls that the event
            // causes.
            EXPECT_EQ(host.calls.front(), "unblock RewardedAdsInitializer");
        }
        if (*c.audio) {
            EXPECT_EQ(host.calls.back(), c.audio);
        }
        ads.HideLoading();
    }
}

// The lock holds one key at a time. A refused attempt returns false, logs one error and leaves the
// host untouched, and a second HideLoading finds no key and sends no second unblock.
TEST_F(AdsFixture, ASecondLoadingLockIsRefusedAndTheFirstStays) {
    EXPECT_TRUE(ads.ShowLoading("first"));
    EXPECT_FALSE(ads.ShowLoading("second"));
    EXPECT_EQ(ads.MaskKey(), "first");
    EXPECT_EQ(host.calls, (std::vector<std::string>{"block first -1"}));
    EXPECT_EQ(log.Count(Modules::Common::LogLevel::Error), 1);
    ads.HideLoading();
    ads.HideLoading();
    EXPECT_EQ(host.calls, (std::vector<std::string>{"block first -1", "unblock first"}));
}

TEST_F(AdsFixture, AUserThatClearsItsCallbackOrThrowsDoesNotStopTheRules) {
    // The callback empties its own slot while it is running and then throws. The audio must still
    // be paused, and the exception must not leave Deliver, as it would fail the test here.
    ads.Callback = [this](const std::string&) {
        ads.Callback = nullptr;
        throw std::runtime_error("screen gone");
    };
    sdk.Deliver("VIDEOBEGAN");
    EXPECT_FALSE(ads.Callback);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"pause audio"}));
}

TEST(RewardedAdsInitializer, InitialisesPerPlatformAndTheLastEnabledIsTheInstance) {
    ServicesTest::LogCapture log;
    Platform::Ads::StandInRewardedAdsSdk iosSdk;
    Platform::Ads::StandInRewardedAdsSdk androidSdk;
    RecordingAdsHost host;
    {
        RewardedAdsInitializer ios(iosSdk, host, {"ios-key", true, true}, RuntimePlatform::IPhone);
        RewardedAdsInitializer android(androidSdk, host, {"ios-key", true, true}, RuntimePlatform::Android);
        RewardedAdsInitializer manual(androidSdk, host, {"", false, false}, RuntimePlatform::Android);
        ios.OnEnable();
        android.OnEnable();
        // The order is part of the expectation: on iOS the key is set before initialising, and the
        // receiver is registered last. With the same config, Android gets neither the key nor the
        // load call.
        EXPECT_EQ(iosSdk.calls, (std::vector<std::string>{"key:ios-key", "initialize", "load", "receiver"}));
        EXPECT_EQ(androidSdk.calls, (std::vector<std::string>{"initialize", "receiver"}));
        EXPECT_EQ(RewardedAdsInitializer::Instance(), &android);
        // Enabling a second instance while the first still exists logs an error but does not
        // refuse it; the newer one becomes the instance.
        EXPECT_EQ(log.Count(Modules::Common::LogLevel::Error), 1);  // duplicated
        manual.OnEnable();
        EXPECT_EQ(androidSdk.calls.size(), 2U);
        EXPECT_EQ(RewardedAdsInitializer::Instance(), &manual);
        EXPECT_FALSE(log.Contains("ios-key"));
    }
    // Leaving the block destroys the three objects, after which no pointer to a dead instance may
    // remain.
    EXPECT_EQ(RewardedAdsInitializer::Instance(), nullptr);
}

}  // namespace
