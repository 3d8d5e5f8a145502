/*
 * Plays rewarded videos through the ads SDK and passes the SDK's events on. A request either plays
 * a ready video or sets _isVideoDownload, starts a load and takes an input lock; the loaded event
 * then consumes that flag, plays the video and frees the lock. Events come in through the receiver
 * that Initialize installs, so Initialize must have run, from OnEnable or by a direct call, before
 * a request can be completed.
 */
#include "services/RewardedAdsInitializer.h"

#include "foundation/Log.h"

#include <exception>
#include <utility>

namespace Modules {

namespace {

RewardedAdsInitializer* g_instance = nullptr;

}  // namespace

RewardedAdsInitializer::RewardedAdsInitializer(Platform::Ads::IRewardedAdsSdk& sdk, RewardedAdsHost& host,
                                               RewardedAdsConfig config, Platform::Device::RuntimePlatform platform)
    : _sdk(sdk), _host(host), _config(std::move(config)), _platform(platform) {}

RewardedAdsInitializer::~RewardedAdsInitializer() {
    // A later object may have taken the slot in OnEnable, so only the current holder clears it.
    if (g_instance == this) {
        g_instance = nullptr;
    }
}

RewardedAdsInitializer* RewardedAdsInitializer::Instance() { return g_instance; }

void RewardedAdsInitializer::OnEnable() {
    if (g_instance != nullptr) {
        Common::Log::Error("RewardedAdsInitializer: duplicated component");
    }
    g_instance = this;
    if (_config.IsAutoInitialize) {
        Initialize();
    }
}

// On a platform other than iPhone and Android the SDK is not started, but the receiver is still
// installed.
void RewardedAdsInitializer::Initialize() {
    if (_platform == Platform::Device::RuntimePlatform::IPhone) {
        InitializeiOS();
    } else if (_platform == Platform::Device::RuntimePlatform::Android) {
        InitializeAndroid();
    }
    _sdk.SetEventReceiver([this](const std::string& eventString) { onAdsEventReceived(eventString); });
}

void RewardedAdsInitializer::InitializeiOS() {
    Common::Log::Info("RewardedAdsInitializer: initializing (iOS)");
    _sdk.SetSdkKey(_config.SdkKey);
    _sdk.Initialize();
    // The preload leaves _isVideoDownload false, so its "LOADEDREWARDED" plays nothing and goes to
    // Callback like other events.
    if (_config.IsPreloadingInterstitials) {
        _sdk.LoadRewardedVideo();
    }
}

void RewardedAdsInitializer::InitializeAndroid() {
    Common::Log::Info("RewardedAdsInitializer: initializing (Android)");
    _sdk.Initialize();
}

// A second call while a load is pending asks for the load again, but ShowLoading then logs an
// error and keeps the first lock.
void RewardedAdsInitializer::ShowInterstitial() {
    Common::Log::Info("RewardedAdsInitializer: ShowInterstitial");
    if (_sdk.IsRewardedVideoReady()) {
        _sdk.ShowRewardedVideo();
        return;
    }
    _isVideoDownload = true;
    _sdk.LoadRewardedVideo();
    ShowLoading(AdsLoadingString);
}

bool RewardedAdsInitializer::ShowLoading(std::string_view maskKey) {
    if (!_maskKey.empty()) {
        Common::Log::Error("RewardedAdsInitializer: mask duplicated (" + _maskKey + ")");
        return false;
    }
    // An empty _maskKey means that no lock is held, so maskKey must not be empty.
    _maskKey = maskKey;
    _host.BlockInputWithAnimation(_maskKey, -1);
    return true;
}

void RewardedAdsInitializer::HideLoading() {
    if (_maskKey.empty()) {
        return;
    }
    // The key is cleared only after the unblock call, which needs its text.
    _host.UnblockInput(_maskKey);
    _maskKey.clear();
}

void RewardedAdsInitializer::onAdsEventReceived(const std::string& eventString) {
    Common::Log::Info("RewardedAdsInitializer: event " + eventString);
    // Listeners and the user's handler are screen code; what they throw stays here.
    try {
        CallbackEvent.Invoke(eventString);
    } catch (const std::exception& e) {
        Common::Log::Error(std::string("RewardedAdsInitializer: event listener failed: ") + e.what());
    }
    // Stays false unless this event starts the requested video; only then is Callback skipped.
    bool delivered = false;
    if (eventString == EventString::LoadedRewarded && _isVideoDownload) {
        // The request is used up even if the video turns out not to be ready; Callback then
        // receives "LOADEDREWARDED" and a new ShowInterstitial is needed.
        _isVideoDownload = false;
        if (_sdk.IsRewardedVideoReady()) {
            _sdk.ShowRewardedVideo();
            HideLoading();
            delivered = true;
        }
    }
    if (!delivered) {
        HideLoading();
        if (Callback) {
            // A copy: the handler may clear Callback.
            const RewardedAdsCallback callback = Callback;
            try {
                callback(eventString);
            } catch (const std::exception& e) {
                Common::Log::Error(std::string("RewardedAdsInitializer: callback failed: ") + e.what());
            }
        }
    }
    // Runs after the handlers; because their std::exception failures are caught above, such a
    // failure cannot leave the audio playing or paused by mistake.
    if (eventString == EventString::VIDEOBEGAN) {
        _host.OnPauseAudio();
    } else if (eventString == EventString::VIDEOSTOPPED) {
        _host.OnResumeAudio();
    }
}

}  // namespace Modules
