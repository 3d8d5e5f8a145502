#pragma once
// The Linux stand-in: readiness is a field the test sets, every call is recorded in order, and Deliver
// hands an event text to the registered receiver as the client would.

#include "platform/ads/IRewardedAdsSdk.h"

#include <string>
#include <utility>
#include <vector>

namespace Platform::Ads {

class StandInRewardedAdsSdk final : public IRewardedAdsSdk {
public:
    bool videoReady = false;
    std::vector<std::string> calls;

    void SetSdkKey(std::string_view key) override { calls.push_back("key:" + std::string(key)); }
    void Initialize() override { calls.emplace_back("initialize"); }
    void SetEventReceiver(std::function<void(const std::string&)> r) override {
        calls.emplace_back("receiver");
        _receiver = std::move(r);
    }
    void LoadRewardedVideo() override { calls.emplace_back("load"); }
    bool IsRewardedVideoReady() const override { return videoReady; }
    void ShowRewardedVideo() override { calls.emplace_back("show"); }

    void Deliver(const std::string& eventString) {
        if (_receiver) _receiver(eventString);
    }

private:
    std::function<void(const std::string&)> _receiver;
};

}  // namespace Platform::Ads
