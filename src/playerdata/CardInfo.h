#pragma once
// One owned card joined with its master row, its battle definition at the owned level and the copies
// its next level needs. The owned record is the store's own (shared with its card list), except for
// previews, which own a record of their own.

#include <cstdint>
#include <memory>

#include "battle_core/cards/CardDef.h"
#include "schema/Card.h"
#include "schema/PlayerCard.h"

namespace Modules {

class MasterData;

class CardInfo {
public:
    // Joins an owned record, which must outlive this info (the store keeps both in step).
    CardInfo(const ::Modules::MasterData& masterData, Zorvane::JsonSchema::PlayerCard& playerCard);
    // A preview of a card at a level: its own record with Id 0 and Count 0.
    CardInfo(const ::Modules::MasterData& masterData, std::int32_t cardId, std::int32_t level);
    CardInfo(CardInfo&&) noexcept = default;
    CardInfo& operator=(CardInfo&&) noexcept = default;
    CardInfo(const CardInfo&) = delete;
    CardInfo& operator=(const CardInfo&) = delete;

    // Re-joins the record at its present card id and level. Needs the master data's card cache; a card
    // row that cannot be defined fails as the cache does.
    void Update(const ::Modules::MasterData& masterData);

    std::int32_t Count() const { return PlayerData->Count; }

    // Damage per second of the card's cycle, truncated; 0 for a card without a cycle.
    std::int32_t GetDamagePerSecond() const;
    std::int32_t GetTowerDamagePerSecond() const;

    Zorvane::JsonSchema::PlayerCard* PlayerData = nullptr;
    const Zorvane::JsonSchema::Card* MasterData = nullptr;  // null when the card has no master row
    const BattleCore::CardDef* Def = nullptr;
    std::int32_t NumberToNextLevel = 0;

private:
    std::int32_t PerSecond(std::int32_t amount) const;

    std::unique_ptr<Zorvane::JsonSchema::PlayerCard> _ownCard;  // previews only
};

}  // namespace Modules
