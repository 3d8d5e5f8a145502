/*
 * Resolves a player's deck into card definitions once, with the units and spells those cards bring
 * into play, then deals the hand and starts the energy meter. The maps are keyed by deck card id,
 * not by the id of what is generated.
 */
#include "battle_core/cards/PlayerInfo.h"

namespace Modules::BattleCore {

namespace js = Zorvane::JsonSchema;

// Hand has no default constructor, so it starts over an empty deck and is replaced once the real
// deck is filled. A card that cannot be defined throws out of the constructor.
PlayerInfo::PlayerInfo(CardManager& cardManager, std::int32_t playerIndex, std::int32_t teamIndex,
                       const js::CommonPlayerBattlesDefinitionsBattlePlayer& battlePlayer,
                       const IOverridePlayerParams* overridePlayerParams, const std::string& computerName)
    : PlayerIndex(playerIndex),
      TeamId(teamIndex),
      Name(battlePlayer.Player.Name.empty() ? computerName : battlePlayer.Player.Name),
      Rank(battlePlayer.Player.Rank),
      GuildName(battlePlayer.Guild ? battlePlayer.Guild->Name : std::string()),
      GuildIcon(battlePlayer.Guild ? battlePlayer.Guild->Icon : 0),
      RatingPoint(battlePlayer.Player.RatingPoint),
      Hand(BattleCore::Deck()),
      BattlePlayer(battlePlayer) {
    // A card id listed twice keeps its later definitions in the maps but stands twice in the deck.
    for (const auto& item : battlePlayer.Deck) {
        const CardDef& card = cardManager.GetCardDef(item.CardId, item.Level);
        DeckCards.insert_or_assign(item.CardId, &card);
        if (card.GeneratingUnitId != 0) {
            GeneratingCards.insert_or_assign(item.CardId,
                                             &cardManager.GetCardDef(card.GeneratingUnitId, card.GeneratingUnitLevel));
        }
        if (card.DeathGeneratingUnitId != 0) {
            DeathGeneratingCards.insert_or_assign(
                item.CardId, &cardManager.GetCardDef(card.DeathGeneratingUnitId, card.DeathGeneratingUnitLevel));
        }
        if (const CardEffect* birth =
                card.FindCardEffect(js::SpecialEffect::BirthSpell, js::SpecialEffectTarget::Undefined)) {
            // The birth spell takes the deck card's level, whereas generated units above carry a
            // level of their own.
            EffectBirthCards.insert_or_assign(item.CardId,
                                              &cardManager.GetCardDef(birth->EffectValue.Integer(), item.Level));
        }
        Deck.Back(&card);
    }

    // Hand copies the deck, so this must follow the loop. Setup then draws five cards from the
    // copy: of eight, three stay queued.
    Hand = BattleCore::Hand(Deck);
    Hand.Setup();
    if (overridePlayerParams != nullptr) {
        Energy.Setup(overridePlayerParams->EnergyChargeSpeedRate(),
                     overridePlayerParams->EnergyChargeSpeedRateByRemaining60Sec());
    } else {
        Energy.Setup();
    }
}

}  // namespace Modules::BattleCore
