#pragma once
// The game-service sign-in client and the application's own Android support checks, as the sign-in
// wrapper uses them. The client may deliver the end of an authentication on a thread of its own.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace Platform::GameService {

struct GameServiceClientConfig {
    bool RequestServerAuthCode = false;
    bool ForceRefreshServerAuthCode = false;
};

class IGameServiceClient {
public:
    virtual ~IGameServiceClient() = default;
    // Configures and initialises the client and makes it the active social platform.
    virtual void Initialize(const GameServiceClientConfig& config) = 0;
    virtual bool IsActiveSocialPlatform() const = 0;
    // Signs in without showing anything; onDone gets the success flag, possibly on another thread.
    virtual void AuthenticateSilently(std::function<void(bool)> onDone) = 0;
    virtual std::string LocalUserId() const = 0;
    virtual std::string LocalUserName() const = 0;
    virtual std::optional<std::string> ServerAuthCode() const = 0;
};

// The application's Android support class: static checks that take the current activity.
class IAndroidSupport {
public:
    virtual ~IAndroidSupport() = default;
    virtual bool HasCurrentActivity() const = 0;
    // Calls the named static check ("isAvailable", "isGooglePlayGamesAvailable", "isGmsAvailable") with
    // the current activity; only called when there is one.
    virtual bool CallStaticCheck(std::string_view methodName) = 0;
};

}  // namespace Platform::GameService
