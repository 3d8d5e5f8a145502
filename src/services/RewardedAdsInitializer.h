#pragma once
// Rewarded videos for the screens that offer them. A request shows a ready video at once; otherwise it
// loads one behind the input mask's loading indicator and shows it when "LOADEDREWARDED" arrives. Any
// other event ends the loading indicator and goes to the current user's Callback (so the user sees
// every event except the one that starts its video); "VIDEOBEGAN" and "VIDEOSTOPPED" also pause and
// resume the game's audio. Main thread only.

#include "foundation/Event.h"
#include "platform/ads/IRewardedAdsSdk.h"
#include "platform/device/RuntimePlatform.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace Modules {

struct EventString {
    static constexpr std::string_view LoadedInter = "LOADEDINTER";
    static constexpr std::string_view LoadedRewarded = "LOADEDREWARDED";
    static constexpr std::string_view LoadInterFailed = "LOADINTERFAILED";
    static constexpr std::string_view LoadRewardFailed = "LOADREWARDEDFAILED";
    static constexpr std::string_view DisplayedInter = "DISPLAYEDINTER";
    static constexpr std::string_view DisplayedRewarded = "DISPLAYEDREWARDED";
    static constexpr std::string_view Clicked = "CLICKED";
    static constexpr std::string_view HiddenInter = "HIDDENINTER";
    static constexpr std::string_view HiddenRewarded = "HIDDENREWARDED";
    static constexpr std::string_view VIDEOBEGAN = "VIDEOBEGAN";
    static constexpr std::string_view VIDEOSTOPPED = "VIDEOSTOPPED";
    static constexpr std::string_view RewardApproved = "REWARDAPPROVED";
    static constexpr std::string_view RewardRejected = "REWARDREJECTED";
    static constexpr std::string_view RewardTimeout = "REWARDTIMEOUT";
    static constexpr std::string_view UserClosedEarly = "USERCLOSEDEARLY";
    static constexpr std::string_view RewardApprovedInfo = "REWARDAPPROVEDINFO";
};

// What the wrapper needs of the frame: the input mask and the audio front.
class RewardedAdsHost {
public:
    virtual ~RewardedAdsHost() = default;
    // A counted input lock whose loading animation starts at startTicks (-1: now).
    virtual void BlockInputWithAnimation(std::string_view key, std::int64_t startTicks) = 0;
    virtual void UnblockInput(std::string_view key) = 0;
    virtual void OnPauseAudio() = 0;
    virtual void OnResumeAudio() = 0;
};

struct RewardedAdsConfig {
    std::string SdkKey;                      // used on the iPhone only
    bool IsPreloadingInterstitials = false;  // iPhone: load a video right after initialisation
    bool IsAutoInitialize = true;
};

class RewardedAdsInitializer {
public:
    using RewardedAdsCallback = std::function<void(const std::string& eventString)>;

    // The input-lock key while a video loads.
    static constexpr std::string_view AdsLoadingString = "RewardedAdsInitializer";

    RewardedAdsInitializer(Platform::Ads::IRewardedAdsSdk& sdk, RewardedAdsHost& host, RewardedAdsConfig config,
                           Platform::Device::RuntimePlatform platform = Platform::Device::CurrentRuntimePlatform());
    ~RewardedAdsInitializer();
    RewardedAdsInitializer(const RewardedAdsInitializer&) = delete;
    RewardedAdsInitializer& operator=(const RewardedAdsInitializer&) = delete;

    // The last one enabled, or null.
    static RewardedAdsInitializer* Instance();

    // Engine call when first enabled.
    void OnEnable();

    void Initialize();
    void ShowInterstitial();
    // False (and the first lock stays) when a lock is already held.
    bool ShowLoading(std::string_view maskKey);
    void HideLoading();
    // Each event of the ads client arrives here.
    void onAdsEventReceived(const std::string& eventString);

    // Raised for every event, before anything else happens; bound by the scene's content.
    Common::Event<const std::string&> CallbackEvent;
    // The current user's handler; users set it before ShowInterstitial and clear it when done.
    RewardedAdsCallback Callback;

    const std::string& MaskKey() const { return _maskKey; }
    bool IsVideoDownload() const { return _isVideoDownload; }

private:
    void InitializeiOS();
    void InitializeAndroid();

    Platform::Ads::IRewardedAdsSdk& _sdk;
    RewardedAdsHost& _host;
    RewardedAdsConfig _config;
    Platform::Device::RuntimePlatform _platform;
    std::string _maskKey;
    bool _isVideoDownload = false;
};

}  // namespace Modules
