/*
 * Supplies the matching with its default web calls and with helpers that turn player data into
 * fixed seats. Both list builders fill a seat without a known player with an entry of id 0, so
 * callers can rely on positions and team sizes. The host helper reduces a room URL to a lower-case
 * host that can be compared directly.
 */
#include "matching/MatchingUtilities.h"

#include "webapi/BattleWrappers.h"

#include <algorithm>
#include <cctype>

namespace Modules::Matching {

namespace JS = Zorvane::JsonSchema;

// Fills all three calls, so the result can be used without checking for unbound ones.
MatchingWebApi MatchingWebApi::Default() {
    MatchingWebApi api;
    api.Create = [](JS::BattleCreateRequest request, std::function<void(const JS::BattleCreateResponse&)> onCreated,
                    std::function<void()> onNotFound) {
        BattleCreate::Send(std::move(request), std::move(onCreated), std::move(onNotFound), false);
    };
    api.InfoGet = [](JS::BattleInfoGetRequest request, std::function<void(const JS::BattleInfoGetResponse*)> cb) {
        BattleInfoGet::Send(std::move(request), std::move(cb));
    };
    api.Cancel = [](JS::BattleCancelRequest request, std::function<void(JS::BattleCancelRequest&)> update,
                    std::function<void()> done) {
        BattleCancel::Send(std::move(request), std::move(update), std::move(done));
    };
    return api;
}

std::vector<MatchingPlayer> MatchingUtilities::CreateTeamsPlayers(const PlayerDictionary& players,
                                                                  std::int32_t playerMax, std::int32_t myId,
                                                                  std::int32_t partnerId, bool isEnemy) {
    std::vector<MatchingPlayer> team;
    for (const auto& [id, player] : players) {
        const bool mine = id == myId || id == partnerId;
        // Keeps one side. With players 1 to 4, my id 1 and partner 2, isEnemy false takes 1 and 2,
        // true takes 3 and 4.
        if (mine != isEnemy) {
            team.push_back(player);
        }
    }
    // Pads to half of playerMax, so 4 gives two seats, but does not trim a longer team.
    while (static_cast<std::int32_t>(team.size()) < playerMax / 2) {
        MatchingPlayer empty;
        empty.Player.Id = 0;
        team.push_back(std::move(empty));
    }
    return team;
}

std::optional<std::string> MatchingUtilities::RoomServerHost(std::string_view url) {
    const auto sep = url.find("://");
    if (sep == std::string_view::npos) {
        return std::nullopt;
    }
    std::string scheme(url.substr(0, sep));
    // The unsigned char parameter matters: std::tolower is undefined for negative values.
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    if (scheme != "ws" && scheme != "wss" && scheme != "http" && scheme != "https") {
        return std::nullopt;
    }
    std::string_view rest = url.substr(sep + 3);
    // Cut before looking for '@', so one in the path or query is not taken for the end of the user
    // part. ME@HOST:8080/x becomes ME@HOST:8080, then HOST:8080, and finally host.
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (const auto at = rest.rfind('@'); at != std::string_view::npos) {
        rest = rest.substr(at + 1);
    }
    std::string_view host;
    // An IPv6 address contains colons, so it is read up to its bracket, which is kept, and not up
    // to the first colon.
    if (!rest.empty() && rest.front() == '[') {
        const auto close = rest.find(']');
        if (close == std::string_view::npos) {
            return std::nullopt;
        }
        host = rest.substr(0, close + 1);
    } else {
        host = rest.substr(0, rest.find(':'));
    }
    if (host.empty() || host == "[]") {
        return std::nullopt;
    }
    std::string out(host);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

std::vector<MatchingPlayer> MatchingUtilities::PreparedPlayers(const std::vector<std::int64_t>& numbers,
                                                               const PlayerDictionary& known) {
    std::vector<MatchingPlayer> players;
    // Entry 0 is not a player id and is skipped. If only 5 is known, {9, 5, 0, 7} gives player 5
    // and two empty seats; an empty list gives none.
    for (std::size_t i = 1; i < numbers.size(); ++i) {
        const auto id = static_cast<std::int32_t>(numbers[i]);
        const MatchingPlayer* found = id != 0 ? known.Find(id) : nullptr;
        if (found != nullptr) {
            players.push_back(*found);
        } else {
            MatchingPlayer empty;
            empty.Player.Id = 0;
            players.push_back(std::move(empty));
        }
    }
    return players;
}

}  // namespace Modules::Matching
