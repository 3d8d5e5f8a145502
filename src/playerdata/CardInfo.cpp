/*
 * Joins a player's card record with the card's master row, its battle definition at the record's
 * level, and the copies the next level costs. Both constructors set the record pointer and then
 * call Update, which rereads id and level from that record, so a record changed in place needs
 * another Update. The per-second figures come from the definition found there and the master row's
 * cycle length.
 */
#include "playerdata/CardInfo.h"

#include <cmath>
#include <limits>

#include "foundation/Errors.h"
#include "masterdata/MasterData.h"

namespace Modules {

namespace {

BattleCore::CardManager& CardCache(const ::Modules::MasterData& masterData) {
    BattleCore::CardManager* manager = masterData.CardManager().get();
    if (manager == nullptr) throw Common::NullReferenceError("card info needs the loaded card lists");
    return *manager;
}

}  // namespace

CardInfo::CardInfo(const ::Modules::MasterData& masterData, Zorvane::JsonSchema::PlayerCard& playerCard)
    : PlayerData(&playerCard) {
    Update(masterData);
}

CardInfo::CardInfo(const ::Modules::MasterData& masterData, std::int32_t cardId, std::int32_t level)
    : _ownCard(std::make_unique<Zorvane::JsonSchema::PlayerCard>()) {
    _ownCard->Id = 0;
    _ownCard->CardId = cardId;
    _ownCard->Level = level;
    _ownCard->Count = 0;
    // The record lives on the heap, so this pointer stays valid when the CardInfo is moved.
    PlayerData = _ownCard.get();
    Update(masterData);
}

void CardInfo::Update(const ::Modules::MasterData& masterData) {
    const auto* cards = masterData.CardDefList().get();
    MasterData = cards != nullptr ? cards->GetCardByCardId(PlayerData->CardId) : nullptr;
    // Def points at the cache's own definition, so it is usable only as long as the cache keeps
    // it.
    Def = &CardCache(masterData).GetCardDef(PlayerData->CardId, PlayerData->Level);
    NumberToNextLevel = 0;
    if (MasterData != nullptr && MasterData->IsDisplay && masterData.CardLevelInfoList() != nullptr) {
        // The cost of a level sits in the cell of the level reached: a card at level 3 reads cell
        // 4. Without that cell the number stays 0.
        const auto* next = masterData.CardLevelInfoList()->Get(static_cast<std::int64_t>(Def->Level) + 1,
                                                               static_cast<std::int64_t>(Def->RarityId));
        if (next != nullptr && next->Common) NumberToNextLevel = next->Common->CardQuantity;
    }
}

std::int32_t CardInfo::PerSecond(std::int32_t amount) const {
    const std::int32_t cycleRaw = MasterData != nullptr ? MasterData->SecondPerCycle : 0;
    // A card without a cycle (a building, a spell) deals nothing per second: no division by zero.
    if (cycleRaw == 0) return 0;
    // 4096 raw units make one second: damage 100 with a raw cycle of 6144 is 100 / 1.5 = 66.67,
    // returned as 66.
    const float perSecond = static_cast<float>(amount) / (static_cast<float>(cycleRaw) / 4096.0f);
    // Truncated toward zero; a value past the 32-bit range is held at its edge instead of undefined.
    if (!(perSecond > static_cast<float>(std::numeric_limits<std::int32_t>::min()))) {
        return std::isnan(perSecond) ? 0 : std::numeric_limits<std::int32_t>::min();
    }
    // 2147483648 is the first float past the range; the largest int32 itself has no exact float.
    if (perSecond >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(perSecond);
}

std::int32_t CardInfo::GetDamagePerSecond() const { return PerSecond(Def->Damage); }
std::int32_t CardInfo::GetTowerDamagePerSecond() const { return PerSecond(Def->TowerDamage); }

}  // namespace Modules
