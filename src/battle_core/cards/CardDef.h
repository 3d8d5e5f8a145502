#pragma once
// cards/: card definitions and their cache, decks, hands, energy and players. Uses the master-data
// lists and the back end's constants; knows nothing of the field.
//
// The battle definition of one card at one level: every number the simulation reads about a card,
// computed once from the master row and the level tables in battle units (turns, cells, integers
// and FixedInt), then never changed, so the battle and the card screens share one object per
// (card id, level) through CardManager.
//
// Level scaling compounds one FixedInt product per level and rounds up only at the end. The two
// towers scale by player rank instead: the king (10000) by the magic-tower factors, the forts
// (10001) by the battle-tower factors, hit points and damage only.
//
// A row that the battle could not run safely fails here with CardDataError naming the card:
// a size, weight or move-speed class outside its table, a unit count (own or generated) without
// placement offsets, a rank the rank table does not hold for a tower, a building without running
// time (its decay divides by it), a speed effect of value 0 (the effect divides turns by it). A
// level beyond the level table only ends the scaling.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "battle_core/cards/CardEffect.h"
#include "foundation/FixedInt.h"
#include "schema/Card.h"
#include "schema/CardEnums.h"

namespace Modules::MasterDataDefs {
class CardDefList;
class CardLevelInfoList;
class PlayerRankInfoList;
}  // namespace Modules::MasterDataDefs

namespace Modules::BattleCore {

class CardManager;

// Which collision layers a card's objects occupy.
enum class CollisionFlag : std::int32_t { None = 0, Ground = 1, Air = 2 };

constexpr CollisionFlag operator|(CollisionFlag a, CollisionFlag b) {
    return static_cast<CollisionFlag>(static_cast<std::int32_t>(a) | static_cast<std::int32_t>(b));
}
constexpr CollisionFlag operator&(CollisionFlag a, CollisionFlag b) {
    return static_cast<CollisionFlag>(static_cast<std::int32_t>(a) & static_cast<std::int32_t>(b));
}
constexpr bool HasFlag(CollisionFlag flags, CollisionFlag bit) { return (flags & bit) != CollisionFlag::None; }

// A master row that cannot make a sound card definition; the message names the card id.
class CardDataError : public std::runtime_error {
public:
    CardDataError(std::int32_t cardId, const std::string& what);

    std::int32_t CardId() const { return _cardId; }

private:
    std::int32_t _cardId;
};

class CardDef {
public:
    static constexpr std::int32_t KingCardId = 10000;
    static constexpr std::int32_t FortCardId = 10001;
    // Every building weighs this much, whatever its row says: nothing pushes it.
    static constexpr std::int32_t BuildingWeight = 100;

    // Builds the definition from the lists, which are only read during the call. A card id
    // without a row gives a definition with only CardId and Level set. Throws CardDataError for
    // the rows listed above.
    CardDef(const MasterDataDefs::CardDefList& cardDefList, const MasterDataDefs::CardLevelInfoList& cardLevelInfoList,
            const MasterDataDefs::PlayerRankInfoList& playerRankInfoList, std::int32_t cardId, std::int32_t level);

    // The first effect of that type and, unless effectTarget is Undefined, that target; null when none.
    const CardEffect* FindCardEffect(Zorvane::JsonSchema::SpecialEffect effectType,
                                     Zorvane::JsonSchema::SpecialEffectTarget effectTarget) const;

    // True when one of the effects relates the two objects: Ranging or Hitted across teams,
    // Ranged within a team, MySelf for the same summon id. Takes the two cores' team and summon ids.
    bool IsTargetTeamId(std::int32_t myTeamId, std::int32_t mySummonId, std::int32_t targetTeamId,
                        std::int32_t targetSummonId) const;

    static bool IsMaxWeight(Zorvane::JsonSchema::CardType cardType) {
        return cardType == Zorvane::JsonSchema::CardType::Building;
    }

    // Damage (tower damage) of the unit left on death when it is a one-shot blast (no hit
    // points, nonzero damage, no attack cycle), else 0. Definitions come from cardManager.
    std::int32_t GetDeathDamage(CardManager& cardManager) const;
    std::int32_t GetDeathTowerDamage(CardManager& cardManager) const;
    // The name for messages and logs: empty when there is none.
    std::string_view DevCardNameText() const {
        return DevCardName ? std::string_view(*DevCardName) : std::string_view();
    }

    std::int32_t CardId = 0;
    std::int32_t Level = 0;
    CollisionFlag CollisionFlags = CollisionFlag::None;
    std::string DevUnitName;
    // None when the row has no name, which is not the same as an empty one: a birth spell without
    // a name does nothing.
    std::optional<std::string> DevCardName;
    std::string DefaultItemName;
    Zorvane::JsonSchema::CardType Type = Zorvane::JsonSchema::CardType::Undefined;
    Zorvane::JsonSchema::AttackTarget AttackTarget = Zorvane::JsonSchema::AttackTarget::Undefined;
    std::int32_t CellSize = 0;
    std::int32_t Weight = 0;
    // 0: does not move.
    std::int32_t TurnPerCellMove = 0;
    // 0: generates nothing.
    std::int32_t GeneratingUnitId = 0;
    std::int32_t GeneratingSortieCount = 0;
    std::int32_t GeneratingTurn = 0;
    // 0: leaves nothing on death.
    std::int32_t DeathGeneratingUnitId = 0;
    std::int32_t DeathGeneratingSortieCount = 0;
    std::int32_t AttackRadius = 0;
    std::int32_t AttackRadius2 = 0;
    float League = 0.0f;
    Zorvane::JsonSchema::RarityId RarityId = Zorvane::JsonSchema::RarityId::Undefined;
    std::int32_t SortieCount = 0;
    std::int32_t PlacementTurn = 0;
    std::int32_t AttackRange = 0;
    std::int32_t AttackRange2 = 0;
    std::int32_t AttackTurnPerCycle = 0;
    std::int32_t TurnToFire = 0;
    std::int32_t Cost = 0;
    std::int32_t HitPoint = 0;
    std::int32_t ShieldHitPoint = 0;
    std::int32_t Damage = 0;
    std::int32_t TowerDamage = 0;
    // Projectile cells per second; 0: no projectile.
    Common::FixedInt FiringSpeed;
    std::int32_t TurnPerBulletMove = 0;
    std::int32_t GeneratingUnitLevel = 0;
    std::int32_t DeathGeneratingUnitLevel = 0;
    // Lifetime of a spell, effect, enchantment or building.
    std::int32_t RunningTurn = 0;
    bool IsKnockBack = false;
    std::vector<CardEffect> CardEffects;

private:
    void ScaleByLevel(const Zorvane::JsonSchema::Card& card, const MasterDataDefs::CardLevelInfoList& levels,
                      const MasterDataDefs::PlayerRankInfoList& ranks);
    void Validate() const;
};

}  // namespace Modules::BattleCore
