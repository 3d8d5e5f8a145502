#pragma once
// The login session every web API request depends on: token, player id, serial number and the two
// resource versions. Logged on means a token and a player id; a reset keeps the token so the title can
// log in with it again.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Modules {

class SessionStorage {
public:
    // The resource version of a reset session: 40 underscores.
    static constexpr std::string_view DummyResourceVersion = "________________________________________";

    // A token (not empty) and a player id other than -1.
    bool IsLogon() const;
    // Versions to the dummy, serial number and player id to -1, the player state's sync sections reset;
    // the token stays.
    void ResetSession();

    const std::optional<std::string>& Authorization() const { return _authorization; }
    std::int32_t PlayerID() const { return _playerID; }
    std::int32_t LastSerialNo() const { return _lastSerialNo; }
    const std::optional<std::string>& ClientResourceVersion() const { return _clientResourceVersion; }
    const std::optional<std::string>& ServerResourceVersion() const { return _serverResourceVersion; }

    void UpdateAuthorization(std::optional<std::string> token) { _authorization = std::move(token); }
    void UpdatePlayerID(std::int32_t playerId) { _playerID = playerId; }
    void UpdateLastSerialNo(std::int32_t serialNo) { _lastSerialNo = serialNo; }
    void SetClientResourceVersion(std::optional<std::string> version) { _clientResourceVersion = std::move(version); }
    void SetServerResourceVersion(std::optional<std::string> version) { _serverResourceVersion = std::move(version); }

private:
    std::optional<std::string> _authorization;
    std::int32_t _playerID = 0;
    std::int32_t _lastSerialNo = 0;
    std::optional<std::string> _clientResourceVersion;
    std::optional<std::string> _serverResourceVersion;
};

}  // namespace Modules
