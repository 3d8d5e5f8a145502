/*
 * Runs a silent sign-in through three layers: the behaviour marks it as in progress and clears the
 * stored id, the utilities initialise the client and turn the yes/no answer into a user id, and
 * the wrapper asks the client only when the availability check passes. The answer comes back
 * through the same layers.
 */
#include "services/GameService.h"

#include "foundation/Log.h"
#include "prefs/PlayerPrefs.h"

#include <utility>

namespace Modules {

void GooglePlayGameServiceUtility::Initialize() {
    Platform::GameService::GameServiceClientConfig config;
    config.RequestServerAuthCode = true;
    config.ForceRefreshServerAuthCode = false;
    _client.Initialize(config);
}

void GooglePlayGameServiceUtility::SignIn(OnSignInComplete onSignInComplete) {
    if (!IsInstalledGooglePlayServiceAvailable()) {
        onSignInComplete(false);
        return;
    }
    _client.AuthenticateSilently(std::move(onSignInComplete));
}

bool GooglePlayGameServiceUtility::Check(std::string_view method) {
    // Without a current activity the Android check is not called and the service counts as
    // unavailable, so SignIn answers false.
    if (!_android.HasCurrentActivity()) {
        return false;
    }
    return _android.CallStaticCheck(method);
}

std::string GooglePlayGameServiceUtility::GetUserId() const {
    return _client.IsActiveSocialPlatform() ? _client.LocalUserId() : std::string();
}

std::string GooglePlayGameServiceUtility::GetUserName() const {
    return _client.IsActiveSocialPlatform() ? _client.LocalUserName() : std::string();
}

std::optional<std::string> GooglePlayGameServiceUtility::GetServerAuthCode() const {
    if (!_client.IsActiveSocialPlatform()) {
        return std::nullopt;
    }
    return _client.ServerAuthCode();
}

void GameServiceUtilities::SignIn(OnSignInComplete onSignInComplete) {
    _googlePlay.Initialize();
    GooglePlayGameServiceUtility& googlePlay = _googlePlay;
    // The callback holds a reference to the wrapper, not to this object, so the wrapper must still
    // exist when the answer arrives.
    _googlePlay.SignIn([&googlePlay, done = std::move(onSignInComplete)](bool success) {
        done(success ? googlePlay.GetUserId() : std::string());
    });
}

GameServiceExternalAuth GameServiceUtilities::GetExternalAuth() const {
    return {_googlePlay.GetUserId(), _googlePlay.GetServerAuthCode()};
}

void GameServiceBehaviour::SignIn() {
    {
        // The lock ends before the sign-in starts: when the service is unavailable the completion
        // runs inside that call and takes the same non-recursive mutex.
        std::lock_guard lock(_status->_mutex);
        PlayerPrefs::SetGameServiceUserId(std::nullopt);
        _status->_isProcess = true;
    }
    // The completion may run on the client's thread; it touches only the shared status and the
    // preferences' run value, never this object.
    _utilities.SignIn([status = _status](const std::string& userId) {
        std::lock_guard lock(status->_mutex);
        PlayerPrefs::SetGameServiceUserId(userId);
        status->_isProcess = false;
    });
}

}  // namespace Modules
