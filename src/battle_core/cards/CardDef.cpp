/*
 * Turns one master-data row into the finished numbers of a card at one level, then answers
 * questions about them. The constructor does the work in a fixed order: it finds the row, scales
 * hit points and damage, converts times to turns and classes to table values, gathers the effects
 * and validates the result last. A throw on the way means no object comes into being. The query
 * methods only read the finished fields, except that the death-damage pair asks the CardManager
 * for the definition of a second card.
 */
#include "battle_core/cards/CardDef.h"

#include <array>

#include "battle_core/backend/BattleCoreUtilities.h"
#include "battle_core/cards/CardManager.h"
#include "foundation/WrappingMath.h"
#include "masterdata/CardDefList.h"
#include "masterdata/CardLevelInfoList.h"
#include "masterdata/PlayerRankInfoList.h"

namespace Modules::BattleCore {

namespace js = Zorvane::JsonSchema;
using Common::FixedInt;
namespace Wrapping = Common::Wrapping;

namespace {

// Footprint width in cells by size class (Undefined, Small, Normal, Large, Tower).
constexpr std::array<std::int32_t, 5> _SizeTable{0, 1, 3, 5, 6};
// Weight by weight class (Undefined .. VeryHeavy); heavier units push lighter ones.
constexpr std::array<std::int32_t, 6> _WeightTable{0, 1, 2, 3, 4, 5};
// Cells per 1000 s by move-speed class (Undefined .. VerySlow).
constexpr std::array<std::int32_t, 6> _cellPer1000Seconds{0, 5820, 4660, 3333, 2640, 1940};

template <std::size_t N, class Enum>
std::int32_t Lookup(const std::array<std::int32_t, N>& table, Enum value, std::int32_t cardId, const char* column) {
    // The class comes from the master row as a plain number, so it is checked before it becomes an
    // index. With five sizes, class 4 gives 6 cells, while class 5 throws "card 12: size 5 is
    // outside its table" for card 12.
    const auto index = static_cast<std::int32_t>(value);
    if (index < 0 || static_cast<std::size_t>(index) >= N) {
        throw CardDataError(cardId, std::string(column) + " " + std::to_string(index) + " is outside its table");
    }
    return table[static_cast<std::size_t>(index)];
}

// Selects the effects for which Validate refuses a zero value. A new effect type that divides by
// its value has to be listed here, or a zero gets through to the division.
bool DividesBySpeedValue(js::SpecialEffect type) {
    return type == js::SpecialEffect::EffectAttackSpeedUp || type == js::SpecialEffect::EffectAttackSpeedDown ||
           type == js::SpecialEffect::EffectMoveSpeedUp || type == js::SpecialEffect::EffectMoveSpeedDown;
}

}  // namespace

// The id goes into the message and is also kept as a number, so a handler can read it without
// parsing text.
CardDataError::CardDataError(std::int32_t cardId, const std::string& what)
    : std::runtime_error("card " + std::to_string(cardId) + ": " + what), _cardId(cardId) {}

CardDef::CardDef(const MasterDataDefs::CardDefList& cardDefList, const MasterDataDefs::CardLevelInfoList& cardLevelInfoList,
                 const MasterDataDefs::PlayerRankInfoList& playerRankInfoList, std::int32_t cardId, std::int32_t level)
    : CardId(cardId), Level(level) {
    const js::Card* card = cardDefList.GetCardByCardId(cardId);
    // Without a row every other field keeps its default from the header, and Validate does not
    // run, so an unknown id does not throw.
    if (card == nullptr) {
        return;
    }

    HitPoint = card->HitPoint;
    ShieldHitPoint = card->ShieldHitPoint;
    Damage = card->Damage;
    TowerDamage = card->TowerDamage;
    ScaleByLevel(*card, cardLevelInfoList, playerRankInfoList);

    // Growth is multiplied by the level itself, not by level minus one: raw 1000 with growth 100
    // is 1300 at level 3, and level 1 already holds one growth step. The sum is made in raw units,
    // before the conversion to turns.
    RunningTurn = BattleCoreUtilities::RawSecToTurn(
        Wrapping::Add(card->RunningTime, Wrapping::Mul(level, card->RunningTimeGrowthValue)));
    GeneratingTurn = BattleCoreUtilities::RawSecToTurn(card->GeneratingSpeed);
    PlacementTurn = BattleCoreUtilities::RawSecToTurn(card->PlacementTime);
    AttackTurnPerCycle = BattleCoreUtilities::RawSecToTurn(card->SecondPerCycle);
    TurnToFire = BattleCoreUtilities::RawSecToTurn(card->SecondToFire);

    AttackRange = card->FireRange;
    // The square is taken with wrapping multiplication because overflow of a plain signed product
    // is undefined in C++.
    AttackRange2 = Wrapping::Mul(card->FireRange, card->FireRange);
    AttackRadius = card->Radius;
    AttackRadius2 = Wrapping::Mul(card->Radius, card->Radius);

    DevUnitName = card->DevUnitName.value_or(std::string());
    DevCardName = card->DevCardName;
    // A row without a name still gets an item name, the bare "Item".
    DefaultItemName = card->DevCardName.value_or(std::string()) + "Item";
    Type = card->Type;
    AttackTarget = card->AttackTarget;
    GeneratingUnitId = card->GeneratingUnitId;
    GeneratingSortieCount = card->GeneratingSortieCount;
    DeathGeneratingUnitId = card->DeathGeneratingUnitId;
    DeathGeneratingSortieCount = card->DeathGeneratingSortieCount;
    League = static_cast<float>(card->League);
    RarityId = card->RarityId;
    // A count of 0 in the row means one unit. This comes before Validate, which therefore tests
    // the corrected count.
    SortieCount = card->SortieCount == 0 ? 1 : card->SortieCount;
    Cost = card->Cost;
    IsKnockBack = card->IsKnockBack;
    CellSize = Lookup(_SizeTable, card->Size, cardId, "size");
    // Needs Type to be set already. For a building the weight class is not looked up at all, so a
    // class outside the table does not throw there.
    Weight = Type == js::CardType::Building ? BuildingWeight : Lookup(_WeightTable, card->Weight, cardId, "weight");
    // The row holds an offset to this card's level, not a level: offset -1 on a level 9 card
    // generates level 8 units.
    GeneratingUnitLevel = Wrapping::Add(card->GeneratingUnitLevel, level);
    DeathGeneratingUnitLevel = Wrapping::Add(card->DeathGeneratingUnitLevel, level);
    switch (Type) {
        case js::CardType::UnitGround:
        case js::CardType::Building:
            // Both bits together give 3. HasAirColl matters only for ground units and buildings;
            // an air unit has the Air bit alone.
            CollisionFlags = card->HasAirColl ? (CollisionFlag::Ground | CollisionFlag::Air) : CollisionFlag::Ground;
            break;
        case js::CardType::UnitAir:
            CollisionFlags = CollisionFlag::Air;
            break;
        default:
            CollisionFlags = CollisionFlag::None;
            break;
    }

    const FixedInt cellsPerSecond = FixedInt(Lookup(_cellPer1000Seconds, card->MoveSpeed, cardId, "move speed")) / 1000;
    // Here 100 is the number of turns in a second. Class 1 moves 5.82 cells per second, so 100 /
    // 5.82 = 17.18 becomes 17 turns per cell. The zero test keeps the Undefined class from
    // dividing by zero.
    TurnPerCellMove = cellsPerSecond == FixedInt::Zero ? 0 : (100 / cellsPerSecond).Integer();

    FiringSpeed = FixedInt::FromRaw(card->FiringSpeed);
    // Same conversion as for movement: 12 cells per second gives 8.33, stored as 8 turns per cell.
    TurnPerBulletMove = FiringSpeed == FixedInt::Zero ? 0 : (100 / FiringSpeed).Integer();

    const auto addEffect = [&](js::SpecialEffect type, js::SpecialEffectTarget target, std::int32_t initial,
                               std::int32_t growth) {
        // Empty slots are skipped, so an index in CardEffects is not a slot number. The order of
        // the slots is kept, and FindCardEffect relies on it when two effects match.
        if (type != js::SpecialEffect::Undefined) {
            CardEffects.emplace_back(type, target, level, initial, growth);
        }
    };
    addEffect(card->FirstSpecialEffect, card->FirstSpecialEffectTarget, card->FirstSpecialEffectInitialValue,
              card->FirstSpecialEffectGrowthValue);
    addEffect(card->SecondSpecialEffect, card->SecondSpecialEffectTarget, card->SecondSpecialEffectInitialValue,
              card->SecondSpecialEffectGrowthValue);
    addEffect(card->ThirdSpecialEffect, card->ThirdSpecialEffectTarget, card->ThirdSpecialEffectInitialValue,
              card->ThirdSpecialEffectGrowthValue);

    // Has to stay last: it reads the cell size, sortie counts, running turns and effects set
    // above.
    Validate();
}

void CardDef::ScaleByLevel(const js::Card& card, const MasterDataDefs::CardLevelInfoList& levels,
                           const MasterDataDefs::PlayerRankInfoList& ranks) {
    FixedInt hp(card.HitPoint);
    FixedInt shield(card.ShieldHitPoint);
    FixedInt damage(card.Damage);
    FixedInt tower(card.TowerDamage);

    // On this branch shield and tower damage pass through with the row's values, as only hp and
    // damage are multiplied.
    if (CardId == KingCardId || CardId == FortCardId) {
        const bool king = CardId == KingCardId;
        for (std::int32_t rank = 1; rank <= Level; ++rank) {
            const auto* info = ranks.GetByRank(rank);
            if (info == nullptr) {
                // A tower level is a player's rank from the battle record: a rank the table does
                // not know must not silently give a tower of another strength.
                throw CardDataError(CardId, "no player-rank row for rank " + std::to_string(rank));
            }
            hp *= FixedInt::FromRaw(king ? info->MagicTowerHitPointMagnification : info->BattleTowerHitPointMagnification);
            damage *= FixedInt::FromRaw(king ? info->MagicTowerDamageMagnification : info->BattleTowerDamageMagnification);
        }
    } else {
        // Row 1 is applied at level 1 too, so the row's base values appear unscaled only at level
        // 0 or below.
        for (std::int32_t l = 1; l <= Level; ++l) {
            const auto* info = levels.Get(l);
            if (info == nullptr) {
                // The product reached so far is kept: with rows up to 13, level 15 has the
                // strength of level 13.
                break;
            }
            const FixedInt hpFactor = FixedInt::FromRaw(info->HitPointMagnification);
            const FixedInt damageFactor = FixedInt::FromRaw(info->DamageMagnification);
            hp *= hpFactor;
            shield *= hpFactor;
            damage *= damageFactor;
            tower *= damageFactor;
        }
    }

    // Rounding once matters. Base 3 with two factors of 1.5 is 6.75 and gives 7, whereas rounding
    // up at each level would go 5, 7.5, 8.
    HitPoint = hp.RoundUpInteger();
    ShieldHitPoint = shield.RoundUpInteger();
    Damage = damage.RoundUpInteger();
    TowerDamage = tower.RoundUpInteger();
}

void CardDef::Validate() const {
    // A placed building loses its hit points over its running time, one share per turn.
    if (Type == js::CardType::Building && CardId != KingCardId && CardId != FortCardId && RunningTurn == 0) {
        throw CardDataError(CardId, "building without running time at level " + std::to_string(Level));
    }
    // A played card takes the offsets of its unit count from the table of its size, and a
    // generating card gives the generated units those of its own count: a count without offsets
    // would otherwise fail in the middle of a turn.
    if (Type != js::CardType::Spell && CardId != KingCardId && CardId != FortCardId) {
        const std::int32_t max = BattleCoreUtilities::MaxCardSortieCount(CellSize);
        // A negative maximum switches this check off for the size.
        if (max >= 0 && (SortieCount < 0 || SortieCount > max)) {
            throw CardDataError(CardId, "sortie count " + std::to_string(SortieCount) + " of a size " +
                                            std::to_string(CellSize) + " card is outside 0.." + std::to_string(max));
        }
    }
    // Unlike the check above, this one covers spells and towers too, but only cards that generate
    // something. A count of 0 is accepted.
    if (GeneratingUnitId != 0 &&
        (GeneratingSortieCount < 0 || GeneratingSortieCount > BattleCoreUtilities::MaxGeneratedSortieCount())) {
        throw CardDataError(CardId, "generating sortie count " + std::to_string(GeneratingSortieCount) +
                                        " is outside 0.." + std::to_string(BattleCoreUtilities::MaxGeneratedSortieCount()));
    }
    // Speed effects divide the unit's turns per cycle or per cell by their value.
    for (const auto& effect : CardEffects) {
        // The value depends on the level, so one row can pass at one level and fail at another:
        // initial 2 with growth -1 is 1 at level 1 and 0 at level 2.
        if (DividesBySpeedValue(effect.EffectType) && effect.EffectValue == FixedInt::Zero) {
            throw CardDataError(CardId, "speed effect " + std::to_string(static_cast<std::int32_t>(effect.EffectType)) +
                                            " of value 0 at level " + std::to_string(Level));
        }
    }
}

const CardEffect* CardDef::FindCardEffect(js::SpecialEffect effectType, js::SpecialEffectTarget effectTarget) const {
    for (const auto& effect : CardEffects) {
        if (effect.EffectType == effectType &&
            (effectTarget == js::SpecialEffectTarget::Undefined || effect.EffectTarget == effectTarget)) {
            // Points into CardEffects, so it is valid only as long as this definition lives.
            return &effect;
        }
    }
    return nullptr;
}

bool CardDef::IsTargetTeamId(std::int32_t myTeamId, std::int32_t mySummonId, std::int32_t targetTeamId,
                             std::int32_t targetSummonId) const {
    // One matching effect is enough, and the effect type plays no part. A Ranged effect between
    // teams 1 and 2 does not match, so the loop goes on to the next effect; a card without effects
    // relates to nothing.
    for (const auto& effect : CardEffects) {
        switch (effect.EffectTarget) {
            case js::SpecialEffectTarget::Ranging:
            case js::SpecialEffectTarget::Hitted:
                if (myTeamId != targetTeamId) {
                    return true;
                }
                break;
            case js::SpecialEffectTarget::Ranged:
                if (myTeamId == targetTeamId) {
                    return true;
                }
                break;
            case js::SpecialEffectTarget::MySelf:
                if (mySummonId == targetSummonId) {
                    return true;
                }
                break;
            default:
                break;
        }
    }
    return false;
}

namespace {

// What the unit left on death deals (`dealt`: damage or tower damage) when it is a one-shot blast:
// no hit points, something dealt, no attack cycle; else 0.
std::int32_t DeathBlastValue(const CardDef& card, CardManager& cardManager, std::int32_t CardDef::*dealt) {
    if (card.DeathGeneratingUnitId == 0) {
        return 0;
    }
    // May build and cache the second definition, and so may throw CardDataError. If that id has no
    // row, all its numbers are 0 and the result is 0.
    const CardDef& blast = cardManager.GetCardDef(card.DeathGeneratingUnitId, card.DeathGeneratingUnitLevel);
    // Tested after level scaling and separately for each kind of damage: a blast with damage 0 and
    // tower damage 50 yields 0 for one query and 50 for the other.
    const bool oneShot = blast.HitPoint == 0 && blast.*dealt != 0 && blast.AttackTurnPerCycle == 0;
    return oneShot ? blast.*dealt : 0;
}

}  // namespace

std::int32_t CardDef::GetDeathDamage(CardManager& cardManager) const {
    return DeathBlastValue(*this, cardManager, &CardDef::Damage);
}

std::int32_t CardDef::GetDeathTowerDamage(CardManager& cardManager) const {
    return DeathBlastValue(*this, cardManager, &CardDef::TowerDamage);
}

}  // namespace Modules::BattleCore
