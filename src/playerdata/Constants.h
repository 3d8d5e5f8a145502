#pragma once
// Named constants of the player-state module, read by the local rules and the chest actions.

#include <cstdint>

namespace Modules::PlayerDataDefs {

struct Constants {
    static constexpr std::int32_t DeckCount = 3;                         // decks a player has
    static constexpr std::int32_t DeckCardCount = 8;                     // cards in a deck
    static constexpr std::int32_t AbbreviatedSecondsPerGem = 600;        // one gem per started 600 s of waiting
    static constexpr std::int32_t BonusChestAcquisitionInterval = 14400;  // seconds between login-bonus chests
    static constexpr std::int32_t RequiredBattlePoint = 2000;            // battle points of the battle-point chest
    static constexpr std::int32_t RequiredGuildBattlePoint = 5000;       // guild battle points of the guild chest
    static constexpr std::int32_t NumberToReceiveBattleRewardGold = 20;  // battles a day that give reward gold
    static constexpr std::int32_t RequiredGuildJoinPlayerRank = 3;       // player rank needed to join a guild
    static constexpr std::int32_t GuildMaxJoinersCount = 50;             // members a guild holds at most
    static constexpr std::int32_t TopLeagueRatingPoint = 5000;           // rating point of the top league
    static constexpr std::int32_t GuildJoinRequestMaxCount = 5;          // join requests a player may have open
    static constexpr std::int32_t BattleRecordMaxCount = 20;             // local replays kept
};

}  // namespace Modules::PlayerDataDefs
