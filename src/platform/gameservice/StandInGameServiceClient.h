#pragma once
// Linux stand-ins for the sign-in client and the Android checks. The client answers at once when
// immediateResult is set; otherwise it keeps the completion until the test calls Complete, from any
// thread.

#include "platform/gameservice/IGameServiceClient.h"

#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace Platform::GameService {

class StandInGameServiceClient final : public IGameServiceClient {
public:
    std::optional<bool> immediateResult;
    std::string userId = "g-1001";
    std::string userName = "Player One";
    std::optional<std::string> serverAuthCode = "auth-code-1";

    std::vector<GameServiceClientConfig> initializations;
    bool active = false;
    int authentications = 0;

    void Initialize(const GameServiceClientConfig& config) override {
        initializations.push_back(config);
        active = true;
    }
    bool IsActiveSocialPlatform() const override { return active; }
    void AuthenticateSilently(std::function<void(bool)> onDone) override {
        ++authentications;
        if (immediateResult) {
            onDone(*immediateResult);
            return;
        }
        std::lock_guard lock(_mutex);
        _pending = std::move(onDone);
    }
    std::string LocalUserId() const override { return userId; }
    std::string LocalUserName() const override { return userName; }
    std::optional<std::string> ServerAuthCode() const override { return serverAuthCode; }

    // Delivers the kept completion; false when none is kept.
    bool Complete(bool success) {
        std::function<void(bool)> done;
        {
            std::lock_guard lock(_mutex);
            done = std::exchange(_pending, nullptr);
        }
        if (!done) return false;
        done(success);
        return true;
    }

private:
    std::mutex _mutex;
    std::function<void(bool)> _pending;
};

class StandInAndroidSupport final : public IAndroidSupport {
public:
    bool hasActivity = true;
    std::map<std::string, bool, std::less<>> answers;  // absent: false
    std::vector<std::string> calls;

    bool HasCurrentActivity() const override { return hasActivity; }
    bool CallStaticCheck(std::string_view methodName) override {
        calls.emplace_back(methodName);
        auto it = answers.find(methodName);
        return it != answers.end() && it->second;
    }
};

}  // namespace Platform::GameService
