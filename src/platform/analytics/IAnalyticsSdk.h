#pragma once
// The analytics and cloud-messaging client as the forwarder uses it. Logging an event may throw. The
// dependency fix completes on a worker thread, and the messaging callbacks may run on the client's own
// thread.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform::Analytics {

enum class DependencyStatus { Available = 0, UnavailableMissing = 1, UnavailableUpdateRequired = 2, UnavailableOther = 3 };

// The client's predefined events.
struct EventNames {
    static constexpr std::string_view AppOpen = "app_open";
    static constexpr std::string_view SignUp = "sign_up";
    static constexpr std::string_view Login = "login";
    static constexpr std::string_view TutorialBegin = "tutorial_begin";
    static constexpr std::string_view TutorialComplete = "tutorial_complete";
};

struct CloudMessage {
    std::string From;
    std::vector<std::uint8_t> RawData;
};

class IAnalyticsSdk {
public:
    virtual ~IAnalyticsSdk() = default;
    virtual void LogEvent(std::string_view name) = 0;
    virtual void LogEvent(std::string_view name, std::string_view parameter, double value) = 0;

    virtual DependencyStatus CheckDependencies() = 0;
    // Tries to make the dependencies available; onDone runs on a worker thread when that work ends.
    virtual void FixDependenciesAsync(std::function<void()> onDone) = 0;

    virtual void SubscribeTokenReceived(std::function<void(const std::string& token)> handler) = 0;
    virtual void SubscribeMessageReceived(std::function<void(const CloudMessage& message)> handler) = 0;
};

}  // namespace Platform::Analytics
