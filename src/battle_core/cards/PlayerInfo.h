#pragma once
// One battle player: identity from the battle player record, the definitions of its deck cards and
// of what they generate, its deck, hand and energy. Everything is set up at construction so that
// the turns only read the maps. Definitions belong to the CardManager, which must outlive this.

#include <cstdint>
#include <map>
#include <string>

#include "battle_core/cards/CardDef.h"
#include "battle_core/cards/CardManager.h"
#include "battle_core/cards/Deck.h"
#include "battle_core/cards/Energy.h"
#include "battle_core/cards/Hand.h"
#include "battle_core/cards/IOverridePlayerParams.h"
#include "schema/CommonPlayerBattlesDefinitionsBattlePlayer.h"

namespace Modules::BattleCore {

class PlayerInfo {
public:
    using CardMap = std::map<std::int32_t, const CardDef*>;

    // overridePlayerParams may be null (no override); it is only read here. computerName is the
    // localized name shown when the record has an empty name. Fails as CardManager::GetCardDef
    // and Energy::Setup do.
    PlayerInfo(CardManager& cardManager, std::int32_t playerIndex, std::int32_t teamIndex,
               const Zorvane::JsonSchema::CommonPlayerBattlesDefinitionsBattlePlayer& battlePlayer,
               const IOverridePlayerParams* overridePlayerParams, const std::string& computerName);

    // Definitions by deck card id; null when the deck has no such card (or it generates nothing).
    const CardDef* CardDefFromCardId_REMOVE_ME(std::int32_t cardId) const { return Find(DeckCards, cardId); }
    const CardDef* GeneratingCardDefFromCardId(std::int32_t cardId) const { return Find(GeneratingCards, cardId); }
    const CardDef* DeathGeneratingCardDefFromCardId(std::int32_t cardId) const {
        return Find(DeathGeneratingCards, cardId);
    }
    const CardDef* EffectBirthCardDefFromCardId(std::int32_t cardId) const { return Find(EffectBirthCards, cardId); }

    std::int32_t PlayerIndex = 0;
    std::int32_t TeamId = 0;
    std::string Name;
    // Also the level of the team's towers when this is the team's first player.
    std::int32_t Rank = 0;
    std::string GuildName;
    std::int32_t GuildIcon = 0;
    std::int32_t RatingPoint = 0;
    // The eight cards in record order; never drawn from (the hand keeps its own copy).
    BattleCore::Deck Deck;
    BattleCore::Hand Hand;
    BattleCore::Energy Energy;
    Zorvane::JsonSchema::CommonPlayerBattlesDefinitionsBattlePlayer BattlePlayer;
    CardMap DeckCards;
    // Deck card id -> definition of the unit it generates while alive.
    CardMap GeneratingCards;
    // Deck card id -> definition of the unit it leaves on death.
    CardMap DeathGeneratingCards;
    // Deck card id -> definition of its birth spell.
    CardMap EffectBirthCards;

private:
    static const CardDef* Find(const CardMap& map, std::int32_t cardId) {
        const auto it = map.find(cardId);
        return it == map.end() ? nullptr : it->second;
    }
};

}  // namespace Modules::BattleCore
