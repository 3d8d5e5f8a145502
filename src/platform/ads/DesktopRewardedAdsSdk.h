#pragma once
// The desktop's ads client: there are no videos here, so every load is answered with
// "LOADREWARDEDFAILED" (which still grants what the video would have), delivered on a later turn of
// the main loop through `post`, as a phone's client answers: the caller's loading lock is taken
// before the answer arrives.

#include "platform/ads/IRewardedAdsSdk.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace Platform::Ads {

class DesktopRewardedAdsSdk final : public IRewardedAdsSdk {
public:
    static constexpr const char* LoadFailed = "LOADREWARDEDFAILED";
    // Runs a callable on a later turn of the main loop.
    using Post = std::function<void(std::function<void()>)>;

    explicit DesktopRewardedAdsSdk(Post post) : _post(std::move(post)) {}

    void SetSdkKey(std::string_view) override {}
    void Initialize() override {}
    void SetEventReceiver(std::function<void(const std::string&)> receiver) override { _receiver = std::move(receiver); }
    void LoadRewardedVideo() override { AnswerLater(); }
    bool IsRewardedVideoReady() const override { return false; }
    // Never ready, so never shown; a call anyway gets the same answer.
    void ShowRewardedVideo() override { AnswerLater(); }

private:
    void AnswerLater() {
        // The answer is dropped when the client has gone meanwhile.
        std::weak_ptr<bool> alive = _alive;
        auto answer = [this, alive] {
            if (alive.expired() || !_receiver) return;
            const auto receiver = _receiver;
            receiver(LoadFailed);
        };
        if (_post) {
            _post(std::move(answer));
        } else {
            answer();
        }
    }

    Post _post;
    std::function<void(const std::string&)> _receiver;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace Platform::Ads
