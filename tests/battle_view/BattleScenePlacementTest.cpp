#include "BattleSceneFixture.h"

#include "battle_core/actions/UnitAlgorithm.h"
#include "battle_core/units/UnitStateBase.h"
#include "battle_view/input/CardUseInputHandler.h"
#include "battle_view/input/EffectRangeMarker.h"

namespace BattleViewTest {
namespace {

using Modules::BattleInterface::FieldPosition;
using Zorvane::JsonSchema::AttackTarget;

// The wide special of the test data: a rectangle `radius` cells wide.
core::CardDef RectangleSpecial(std::int32_t radius) {
    core::CardDef card = RowlessCard(BattleScene::RectangleSpecialCardId);
    card.Type = Zorvane::JsonSchema::CardType::Spell;
    card.AttackTarget = AttackTarget::GroundAir;
    card.AttackRadius = radius;
    return card;
}

TEST(BattleScenePlacement, TheRectangleSpecialAttacksFromHalfItsRadiusTowardsTheEnemy) {
    struct Case {
        std::int32_t radius;
        std::int32_t myTeam;
        std::int32_t x;
    };
    // Half the radius, truncated: towards larger x for team 0, smaller x for team 1.
    const Case cases[] = {{6, 0, 43}, {6, 1, 37}, {7, 0, 43}, {7, 1, 37}, {1, 0, 40}, {1, 1, 40}, {0, 1, 40}};
    for (const Case& c : cases) {
        const core::CardDef card = RectangleSpecial(c.radius);
        EXPECT_EQ(BattleScene::SpecialAttackPosition(card, {40, 12}, c.myTeam), (FieldPosition{c.x, 12}))
            << c.radius << " " << c.myTeam;
    }
    core::CardDef round = RectangleSpecial(6);
    round.CardId = 1;
    EXPECT_EQ(BattleScene::SpecialAttackPosition(round, {40, 12}, 1), (FieldPosition{40, 12}));
}

class BattleScenePlacementOnTheField : public BattleSceneFixture {
protected:
    // A live unit of the given team that attacks can reach (a king stays out of reach at first).
    core::UnitStateBase& UnitOf(std::int32_t team) {
        for (core::UnitStateBase* state : manager->GetBackEnd()->UnitList()) {
            if (state->IsAlive() && state->IsTargetEnabled() && state->Core() != nullptr && state->Core()->TeamId == team) {
                return *state;
            }
        }
        throw std::logic_error("no unit");
    }
};

TEST_F(BattleScenePlacementOnTheField, UnitsAreTestedAgainstTheShiftedRectangleOnBothSeats) {
    for (const int seat : {0, 1}) {
        SCOPED_TRACE(seat);
        LoadAndSetup({.SeatTeam = seat});
        if (HasFatalFailure()) {
            return;
        }
        // Every unit is out of reach until its first turns have run.
        Frames(5);
        const std::int32_t me = manager->MyTeamId();
        ASSERT_EQ(me, seat);
        core::UnitStateBase& target = UnitOf(manager->EnemyTeamId());
        const FieldPosition at = target.Position();
        const std::int32_t r = (target.CardDef()->CellSize - 1) / 2;
        const core::CardDef card = RectangleSpecial(6);
        // Dropped just out of the unshifted rectangle's reach on the side away from the enemy: the
        // shift brings the unit in.
        const FieldPosition drop{me == 0 ? at.X - 6 - r : at.X + 5 + r, at.Y};
        EXPECT_FALSE(core::UnitAlgorithm::IsInTargetAttackRect(card, drop, target));
        EXPECT_TRUE(BattleScene::IsInTargetSpecialRange(card, drop, me, target));
        // Dropped on the unit itself, the shifted rectangle still covers it; one cell further
        // towards the enemy than its reach, it does not.
        EXPECT_TRUE(BattleScene::IsInTargetSpecialRange(card, at, me, target));
        const FieldPosition beyond{me == 0 ? at.X + 1 + r : at.X - 2 - r, at.Y};
        EXPECT_TRUE(core::UnitAlgorithm::IsInTargetAttackRect(card, beyond, target));
        EXPECT_FALSE(BattleScene::IsInTargetSpecialRange(card, beyond, me, target));

        // Every other special is a circle around its drop cell.
        core::CardDef round = card;
        round.CardId = 1;
        for (const FieldPosition p : {at, drop, beyond, FieldPosition{at.X, at.Y + 3}}) {
            EXPECT_EQ(BattleScene::IsInTargetSpecialRange(round, p, me, target),
                      core::UnitAlgorithm::IsInTargetAttackRadius(round, p, target));
        }
        // The screen takes the drag's updates; without the views' highlight looks it only walks them.
        ASSERT_NE(screen->cardUseInputHandler, nullptr);
        auto& range = engine.CreateGameObject("Range").AddComponent<Modules::BattleView::SpecialRange>();
        range.Setup(card, drop);
        const std::size_t views = screen->UnitViewCount();
        screen->cardUseInputHandler->OnSpecialUpdate.Invoke(true, range);
        screen->cardUseInputHandler->OnSpecialUpdate.Invoke(false, range);
        screen->cardUseInputHandler->OnGhostUpdate.Invoke(true, &card, drop);
        screen->cardUseInputHandler->OnGhostUpdate.Invoke(false, nullptr, drop);
        EXPECT_EQ(screen->UnitViewCount(), views);
        BattleScene::Unload();
        Frames(2);
        tee.reset();
        screen = nullptr;
        startCalls = 0;
        readyCalls = 0;
    }
}

}  // namespace
}  // namespace BattleViewTest
