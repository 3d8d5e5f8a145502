#pragma once
// The result events every matching hands its screen, the web API calls matching makes, and the
// small rules matchings share.

#include "battle_core/control/BattleManager.h"
#include "schema/BattleMatching.h"

#include <cstdint>
#include <functional>
#include <utility>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Modules::Matching {

using MatchingPlayer = BattleCore::BattleManager::BattlePlayer;

// Player id -> battle player record, walked in the order the ids were first stored.
class PlayerDictionary {
public:
    const MatchingPlayer* Find(std::int32_t id) const {
        for (const auto& entry : _entries) {
            if (entry.first == id) return &entry.second;
        }
        return nullptr;
    }
    bool Contains(std::int32_t id) const { return Find(id) != nullptr; }
    // Replaces the record of a known id in its place, else appends.
    void Set(std::int32_t id, MatchingPlayer player) {
        for (auto& entry : _entries) {
            if (entry.first == id) {
                entry.second = std::move(player);
                return;
            }
        }
        _entries.emplace_back(id, std::move(player));
    }
    void Clear() { _entries.clear(); }
    std::size_t Size() const { return _entries.size(); }
    auto begin() const { return _entries.begin(); }
    auto end() const { return _entries.end(); }

private:
    std::vector<std::pair<std::int32_t, MatchingPlayer>> _entries;
};

// The battle's players in place order and the room's common start time.
using OnMatchingSucceedHandler = std::function<void(std::vector<MatchingPlayer> players, std::int64_t commonStartTime)>;
using OnMatchingFailedHandler = std::function<void()>;

// "/battle_create", "/battle_info_get" and "/battle_cancel" as matching sends them. Default() goes
// through the web API wrappers; a test binds its own per behaviour.
struct MatchingWebApi {
    std::function<void(Zorvane::JsonSchema::BattleCreateRequest,
                       std::function<void(const Zorvane::JsonSchema::BattleCreateResponse&)> onCreated,
                       std::function<void()> onNotFound)>
        Create;
    std::function<void(Zorvane::JsonSchema::BattleInfoGetRequest,
                       std::function<void(const Zorvane::JsonSchema::BattleInfoGetResponse*)>)>
        InfoGet;
    // updateRequest runs as the request leaves the queue.
    std::function<void(Zorvane::JsonSchema::BattleCancelRequest,
                       std::function<void(Zorvane::JsonSchema::BattleCancelRequest&)> updateRequest,
                       std::function<void()> onCancelled)>
        Cancel;

    static MatchingWebApi Default();
};

class MatchingUtilities {
public:
    MatchingUtilities() = delete;

    // One team's players: without isEnemy those whose id is myId or partnerId, with it all others,
    // in the dictionary's order, then empty players (id 0) up to half of playerMax.
    static std::vector<MatchingPlayer> CreateTeamsPlayers(const PlayerDictionary& players,
                                                          std::int32_t playerMax, std::int32_t myId,
                                                          std::int32_t partnerId, bool isEnemy);
    // Lower-cased host of a ws, wss, http or https address; nullopt for any other scheme or an
    // address without a host.
    static std::optional<std::string> RoomServerHost(std::string_view url);
    // The players array of a Prepare's numbers (start time first): the stored record of each known
    // id, an empty player (id 0) for 0 or an unknown id.
    static std::vector<MatchingPlayer> PreparedPlayers(const std::vector<std::int64_t>& numbers,
                                                       const PlayerDictionary& known);
};

}  // namespace Modules::Matching
