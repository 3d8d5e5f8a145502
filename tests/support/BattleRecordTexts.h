#pragma once
// The JSON text of a finished two-player battle record as the battle screen stores it, with a card
// played every 1.2 s by alternate players for the whole battle: the size the replay store handles
// for a battle of that length. GoogleTest-free, so the benchmarks use it too.

#include "json/JsonMapper.h"
#include "schema/BattleRecord.h"

#include <cstdint>
#include <string>

namespace TestSupport {

inline std::string BattleRecordText(int battleSeconds, std::int32_t playerBattleId) {
    Zorvane::JsonSchema::BattleRecord record;
    record.Version = "1.0.0";
    record.ResourceVersion = "0123456789abcdef0123456789abcdef01234567";
    record.Time = 20240601 + playerBattleId;
    record.Comments = "2024-06-01 12:34:56";
    record.BattlePoints = {1234, 987};
    record.WinnerTeamId = 0;
    record.RatingPoint = 31;
    record.PlayerBattleId = playerBattleId;
    const std::int32_t decks[2][8] = {{10, 48, 8, 18, 6, 1, 9, 13}, {19, 2, 1, 3, 7, 6, 48, 5}};
    for (int p = 0; p < 2; ++p) {
        Zorvane::JsonSchema::CommonPlayerBattlesDefinitionsBattlePlayer player;
        player.Player.Id = p == 0 ? 1000 + playerBattleId : -2;
        player.Player.Name = p == 0 ? "Player " + std::to_string(playerBattleId) : "";
        player.Player.Rank = 12;
        player.Player.RatingPoint = 2400;
        for (std::int32_t card : decks[p]) player.Deck.push_back({card, 9});
        record.Players.push_back(std::move(player));
    }
    // Turns of 10 ms; a use-card command: kind 2, turn, player, request id, card, x, y, placed turn.
    std::int32_t request = 0;
    for (std::int32_t turn = 120; turn < battleSeconds * 100; turn += 120, ++request) {
        const std::int32_t player = request % 2;
        record.Commands.push_back(
            {{2, turn, player, request, decks[player][request % 8], 10 + request % 70, 5 + request % 30, turn + 100}});
    }
    return Zorvane::Json::JsonMapper::ToJson(record);
}

}  // namespace TestSupport
