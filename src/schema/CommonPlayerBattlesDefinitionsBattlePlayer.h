#pragma once
// One participant of a battle: built from the local state for the own place, sent by the server for
// the others, and stored in battle records. The battle reorders Deck in place when it shuffles.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/JsonMapper.h"

namespace Zorvane::JsonSchema {

struct CommonPlayerBattlesDefinitionsBattlePlayerPlayer {
    int32_t Id = 0;
    std::string Name;
    int32_t Rank = 0;
    int32_t RatingPoint = 0;
    std::optional<int32_t> Ranking;          // null when unranked; written as null
    std::optional<int32_t> PartnerPlayerId;  // partner in a two-against-two battle
    std::optional<int32_t> IsNpcPartner;     // 1 when the partner is a computer player

    ZV_JSON_RECORD(CommonPlayerBattlesDefinitionsBattlePlayerPlayer,
        ZV_JSON_FIELD(Id, "id"),
        ZV_JSON_FIELD(Name, "name"),
        ZV_JSON_FIELD(Rank, "rank"),
        ZV_JSON_FIELD(RatingPoint, "rating_point"),
        ZV_JSON_FIELD(Ranking, "ranking"),
        ZV_JSON_OPTIONAL(PartnerPlayerId, "partner_player_id"),
        ZV_JSON_OPTIONAL(IsNpcPartner, "is_npc_partner"))
};

struct CommonPlayerBattlesDefinitionsBattlePlayerGuild {
    std::string Name;
    int32_t Icon = 0;

    ZV_JSON_RECORD(CommonPlayerBattlesDefinitionsBattlePlayerGuild,
        ZV_JSON_FIELD(Name, "name"),
        ZV_JSON_FIELD(Icon, "icon"))
};

struct CommonPlayerBattlesDefinitionsBattleDeckItems {
    int32_t CardId = -1;
    int32_t Level = 1;

    ZV_JSON_RECORD(CommonPlayerBattlesDefinitionsBattleDeckItems,
        ZV_JSON_FIELD(CardId, "card_id"),
        ZV_JSON_FIELD(Level, "level"))
};

struct CommonPlayerBattlesDefinitionsBattlePlayer {
    CommonPlayerBattlesDefinitionsBattlePlayerPlayer Player;
    std::optional<CommonPlayerBattlesDefinitionsBattlePlayerGuild> Guild;  // absent when the player has none
    std::vector<CommonPlayerBattlesDefinitionsBattleDeckItems> Deck;       // in play order

    ZV_JSON_RECORD(CommonPlayerBattlesDefinitionsBattlePlayer,
        ZV_JSON_FIELD(Player, "player"),
        ZV_JSON_OPTIONAL(Guild, "guild"),
        ZV_JSON_FIELD(Deck, "deck"))
};

}  // namespace Zorvane::JsonSchema
