#pragma once
// Silent game-service sign-in at start. The id of the signed-in player is kept in memory for the run
// (PlayerPrefs::GameServiceUserId): null while a sign-in runs or before the first, empty text when it
// failed or the service is missing. The completion may arrive on the client's own thread, so the id and
// the in-progress flag are written together under the status lock: whoever reads IsProcess false also
// reads the id of that sign-in.

#include "platform/gameservice/IGameServiceClient.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace Modules {

// Wraps the sign-in client and the Android availability checks.
class GooglePlayGameServiceUtility {
public:
    using OnSignInComplete = std::function<void(bool success)>;

    GooglePlayGameServiceUtility(Platform::GameService::IGameServiceClient& client,
                                 Platform::GameService::IAndroidSupport& android)
        : _client(client), _android(android) {}

    // Requests a server auth code without forcing a new one.
    void Initialize();
    // Answers false at once when the services are not available.
    void SignIn(OnSignInComplete onSignInComplete);

    bool IsInstalledGooglePlayServiceAvailable() { return Check("isAvailable"); }
    bool IsInstalledGooglePlayGamesAvailable() { return Check("isGooglePlayGamesAvailable"); }
    bool IsInstalledGmsAvailable() { return Check("isGmsAvailable"); }

    // Empty text unless the client is the active social platform.
    std::string GetUserId() const;
    std::string GetUserName() const;
    // Null unless the client is the active social platform.
    std::optional<std::string> GetServerAuthCode() const;

private:
    bool Check(std::string_view method);

    Platform::GameService::IGameServiceClient& _client;
    Platform::GameService::IAndroidSupport& _android;
};

// The game-service part of a login request's external authentication.
struct GameServiceExternalAuth {
    std::string OsId;
    std::optional<std::string> AuthToken;
};

// Must outlive every pending completion: the completion reads the user id through it.
class GameServiceUtilities {
public:
    using OnSignInComplete = std::function<void(const std::string& userId)>;

    explicit GameServiceUtilities(GooglePlayGameServiceUtility& googlePlay) : _googlePlay(googlePlay) {}

    // Initialises the client (every time) and signs in silently; the completion runs once with the
    // user id, or empty text on failure.
    void SignIn(OnSignInComplete onSignInComplete);
    GameServiceExternalAuth GetExternalAuth() const;

private:
    GooglePlayGameServiceUtility& _googlePlay;
};

class GameServiceBehaviour {
public:
    class _SignInStatus {
    public:
        bool IsProcess() const {
            std::lock_guard lock(_mutex);
            return _isProcess;
        }
        void SetIsProcess(bool value) {
            std::lock_guard lock(_mutex);
            _isProcess = value;
        }

    private:
        friend class GameServiceBehaviour;
        mutable std::mutex _mutex;
        bool _isProcess = false;
    };

    explicit GameServiceBehaviour(GameServiceUtilities& utilities)
        : _utilities(utilities), _status(std::make_shared<_SignInStatus>()) {}

    // Engine call when first enabled.
    void OnEnable() { SignIn(); }
    // Starts a sign-in; the title starts one only while IsProcess is false.
    void SignIn();

    const _SignInStatus& SignInStatus() const { return *_status; }

private:
    GameServiceUtilities& _utilities;
    // Shared with a pending completion, which may outlive a sign-in started again.
    std::shared_ptr<_SignInStatus> _status;
};

}  // namespace Modules
