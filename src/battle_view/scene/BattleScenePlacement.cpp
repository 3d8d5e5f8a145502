// The battle screen's placement highlighting: while the local player drags a card, the enemy units
// whose attack would reach the unit being placed, and the units a dragged special would hit.

#include "battle_view/scene/BattleScene.h"

#include "battle_core/actions/UnitAlgorithm.h"
#include "battle_core/backend/BackEnd.h"
#include "battle_core/cards/CardDef.h"
#include "battle_core/units/UnitStateBase.h"
#include "battle_view/input/EffectRangeMarker.h"
#include "battle_view/units/UnitBehaviourBase.h"

namespace Modules::BattleView {

using BattleCore::UnitAlgorithm;
using BattleInterface::FieldPosition;

namespace {

// The views' highlight looks come with their visual states; a view without them is passed over.
template <class View>
void MarkTargetInAttackRange(View& view, bool isEnable) {
    if constexpr (requires { view.OnTargetInAttackRange(isEnable); }) {
        view.OnTargetInAttackRange(isEnable);
    }
}

template <class View>
void MarkInTargetSpecialRange(View& view, bool isEnable) {
    if constexpr (requires { view.OnInTargetSpecialRange(isEnable); }) {
        view.OnInTargetSpecialRange(isEnable);
    }
}

}  // namespace

FieldPosition BattleScene::SpecialAttackPosition(const BattleCore::CardDef& card, FieldPosition position,
                                                 std::int32_t myTeamId) {
    if (card.CardId != RectangleSpecialCardId) {
        return position;
    }
    // Towards the enemy: smaller x for team 1, whose field is shown mirrored. C++ division
    // truncates toward zero, as the shift wants.
    const std::int32_t half = card.AttackRadius / 2;
    return {myTeamId != 0 ? position.X - half : position.X + half, position.Y};
}

bool BattleScene::IsInTargetSpecialRange(const BattleCore::CardDef& card, FieldPosition position,
                                         std::int32_t myTeamId, BattleCore::UnitStateBase& target) {
    if (card.CardId == RectangleSpecialCardId) {
        return UnitAlgorithm::IsInTargetAttackRect(card, SpecialAttackPosition(card, position, myTeamId), target);
    }
    return UnitAlgorithm::IsInTargetAttackRadius(card, position, target);
}

void BattleScene::OnGhostUpdate(bool isVisible, const BattleCore::CardDef* targetingCard, FieldPosition targetingPosition) {
    if (_battleManager == nullptr) {
        return;
    }
    BattleCore::BackEnd& backEnd = *_battleManager->GetBackEnd();
    const std::int32_t enemyTeam = _battleManager->EnemyTeamId();
    _summonIdToUnitBehaviour.ForEach([&](std::int32_t summonId, UnitBehaviourBase* view) {
        BattleCore::UnitStateBase* state = backEnd.FindUnitState(summonId);
        if (state == nullptr || state->Core() == nullptr || state->Core()->TeamId != enemyTeam || !state->IsAlive()) {
            return;
        }
        const bool reaches = isVisible && targetingCard != nullptr &&
                             UnitAlgorithm::IsTargetInAttackRange(*state, *targetingCard, targetingPosition);
        MarkTargetInAttackRange(*view, reaches);
    });
}

void BattleScene::OnSpecialUpdate(bool isVisible, SpecialRange& specialRange) {
    if (_battleManager == nullptr) {
        return;
    }
    BattleCore::BackEnd& backEnd = *_battleManager->GetBackEnd();
    const std::int32_t myTeam = _battleManager->MyTeamId();
    const std::int32_t markedTeam = specialRange.IsTargetEnemy() ? _battleManager->EnemyTeamId() : myTeam;
    const BattleCore::CardDef* card = specialRange.CardDef();
    _summonIdToUnitBehaviour.ForEach([&](std::int32_t summonId, UnitBehaviourBase* view) {
        BattleCore::UnitStateBase* state = backEnd.FindUnitState(summonId);
        if (state == nullptr || state->Core() == nullptr || state->Core()->TeamId != markedTeam) {
            return;
        }
        const bool inRange =
            isVisible && card != nullptr && IsInTargetSpecialRange(*card, specialRange.FieldPosition(), myTeam, *state);
        MarkInTargetSpecialRange(*view, inRange);
    });
}

}  // namespace Modules::BattleView
