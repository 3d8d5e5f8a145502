#pragma once
// The rewarded-video ads client as the wrapper uses it. It reports everything as event texts to the one
// receiver registered with it, on the main thread.

#include <functional>
#include <string>
#include <string_view>

namespace Platform::Ads {

class IRewardedAdsSdk {
public:
    virtual ~IRewardedAdsSdk() = default;
    virtual void SetSdkKey(std::string_view key) = 0;
    virtual void Initialize() = 0;
    virtual void SetEventReceiver(std::function<void(const std::string&)> receiver) = 0;
    virtual void LoadRewardedVideo() = 0;
    virtual bool IsRewardedVideoReady() const = 0;
    virtual void ShowRewardedVideo() = 0;
};

}  // namespace Platform::Ads
