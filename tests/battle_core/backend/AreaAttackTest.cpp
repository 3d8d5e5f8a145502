/*
 * Exercises area blows: who a blow strikes, what it does to units and paint, and the footprint
 * geometry behind it. The blow, stun and push tests place units on a fresh Battle, run turn 0 and
 * then call the back end directly, so the results can be read from DamageInTurn and CurrentAction
 * without another turn passing. The paint test sets up the paint cells by hand and reads them back
 * after one blow. The geometry tests skip the turns and compare the BattleCoreUtilities helpers
 * with tables of hand-computed cells.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle_core/BattleTestSupport.h"
#include "battle_core/TestMover.h"
#include "battle_core/backend/BattleCoreUtilities.h"
#include "battle_core/units/UnitStateBase.h"

using namespace BattleTest;
using Modules::BattleInterface::FieldPosition;
using Zorvane::JsonSchema::AttackTarget;
using Zorvane::JsonSchema::CardType;
using Zorvane::JsonSchema::SpecialEffect;
using Zorvane::JsonSchema::SpecialEffectTarget;

namespace {

// A never-decaying building of cell size size.
CardDef& Standing(Battle& battle, std::int32_t cardId, std::int32_t size) {
    CardDef& card = battle.MakeCard(cardId);
    card.HitPoint = 100;
    card.RunningTurn = 0;
    card.PlacementTurn = 0;
    card.CellSize = size;
    card.Damage = 10;
    card.AttackTarget = AttackTarget::Ground;
    // A squared distance is never negative, so nothing is within reach of -1; damage in these
    // tests comes from the explicit blows.
    card.AttackRange2 = -1;
    // Squared radius: 3 cells straight along an axis are just inside, 4 (16) are not.
    card.AttackRadius2 = 9;
    card.CardEffects.clear();
    return card;
}

}  // namespace

// Around (30, 19) each spared unit fails for one reason: ownTeam at squared distance 1 by its
// team, flying at 1 by its kind, noHitPoints at 4 by its hit points, listed at 2 by the ignore
// list, and outside by its distance of 16. Only hit and walking, both at 4, remain.
TEST(AreaAttack, RangeAttackHitsEachEnemyInItsRadiusOnceInListOrder) {
    Battle battle;
    BackEnd& backEnd = *battle.BackEnd;
    CardDef& card = Standing(battle, 901, 1);
    CardDef& air = MakeUnitCard(battle, 902);
    air.Type = CardType::UnitAir;
    CardDef& ground = MakeUnitCard(battle, 903);
    UnitStateBase* attacker = battle.Place(card, 0, FieldPosition(30, 19));
    UnitStateBase* hit = battle.Place(card, 1, FieldPosition(32, 19));
    UnitStateBase* ownTeam = battle.Place(card, 0, FieldPosition(31, 19));
    UnitStateBase* noHitPoints = battle.Place(card, 1, FieldPosition(30, 21));
    UnitStateBase* flying = &TestMover::Create(battle, air, 1, FieldPosition(29, 19));
    UnitStateBase* walking = &TestMover::Create(battle, ground, 1, FieldPosition(30, 17));
    UnitStateBase* outside = battle.Place(card, 1, FieldPosition(34, 19));
    UnitStateBase* listed = battle.Place(card, 1, FieldPosition(31, 20));
    battle.RunTo(0);  // ends the placement invincibility
    noHitPoints->HitPoint = 0;

    // The list is both input and output: the first blow skips listed and appends the two units it
    // strikes, so the second blow finds everyone in reach already listed and adds neither damage
    // nor entries.
    std::vector<std::int32_t> ignore{listed->SummonId()};
    backEnd.RangeAttack(*attacker, attacker->Position(), false, &ignore);
    backEnd.RangeAttack(*attacker, attacker->Position(), false, &ignore);

    EXPECT_EQ(ignore, (std::vector<std::int32_t>{listed->SummonId(), hit->SummonId(), walking->SummonId()}));
    EXPECT_EQ(hit->DamageInTurn(), 10);
    EXPECT_EQ(walking->DamageInTurn(), 10);
    for (UnitStateBase* spared : {attacker, ownTeam, noHitPoints, flying, outside, listed}) {
        EXPECT_EQ(spared->DamageInTurn(), 0) << spared->ToString();
    }
    // Without an ignore list a repeated blow hits again.
    backEnd.RangeAttack(*attacker, attacker->Position(), false, nullptr);
    // No turn has run since the first blow, so the damage adds up: 10 + 10.
    EXPECT_EQ(hit->DamageInTurn(), 20);
}

TEST(AreaAttack, AStunningAttackerStunsWhatItHits) {
    Battle battle;
    CardDef& card = Standing(battle, 901, 1);
    CardDef& stunning = Standing(battle, 904, 1);
    stunning.RunningTurn = 30;
    stunning.CardEffects.emplace_back(SpecialEffect::Stun, SpecialEffectTarget::Hitted, 1, 4096, 0);
    UnitStateBase* attacker = battle.Place(stunning, 0, FieldPosition(30, 19));
    UnitStateBase* target = battle.Place(card, 1, FieldPosition(31, 19));
    battle.RunTo(0);
    battle.BackEnd->RangeAttack(*attacker, attacker->Position(), false, nullptr);
    // The stun replaces the target's action during the call itself, and the blow's normal damage
    // of 10 is still dealt beside it.
    EXPECT_EQ(target->CurrentAction()->Kind(), UnitActionKind::Stunned);
    EXPECT_EQ(target->DamageInTurn(), 10);
}

TEST(AreaAttack, TheNineByNineTestLooksOnlyAtTheFootprintCorners) {
    Battle battle;
    const CardDef& attackerCard = Standing(battle, 901, 1);
    const CardDef& big = Standing(battle, 905, 5);
    const CardDef& small = Standing(battle, 906, 1);
    // The square is the centre plus and minus 4 on both axes, borders included: column 34 counts,
    // column 35 does not.
    const FieldPosition a(30, 19);  // square 26..34 x 15..23
    struct Case {
        const CardDef* Card;
        FieldPosition Cell;
        bool Expected;
    };
    const Case cases[] = {
        {&small, {34, 23}, true},
        {&small, {35, 19}, false},
        // No cell of this diamond lies in the square, but its corner (34, 23) does.
        {&big, {36, 25}, true},
        // Its left tip (35, 19) touches nothing, and no corner is inside.
        {&big, {37, 19}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Cell.ToString());
        UnitStateBase* target = battle.Place(*c.Card, 1, c.Cell);
        EXPECT_EQ(BattleCoreUtilities::IsTargetInAttackRect(attackerCard, a, *target), c.Expected);
    }
}

// Starting at 10 with width 3, the outer corners lie at 10 + 3 = 13, one past the last cell. That
// is why the size 5 diamond at (14, 9) counts: it covers no cell of the rectangle, but the corner
// (13, 10) is 1 + 1 = 2 steps from its centre, within its reach of 2. The size 3 diamond at (14,
// 14) reaches only 1 step, and (13, 13) is 2 away.
TEST(AreaAttack, TheRectangleTestUsesTheOuterCornersForDiagonalNeighbours) {
    Battle battle;
    struct Case {
        std::int32_t Size;
        FieldPosition Cell;
        bool Expected;
    };
    // The rectangle covers cells 10..12 x 10..12.
    const Case cases[] = {
        {1, {11, 11}, true},  {1, {13, 11}, false}, {1, {9, 11}, false}, {3, {13, 11}, true},
        // The diamond around (13, 13) misses every cell, yet the outer corner (13, 13) counts.
        {3, {13, 13}, true},  {3, {14, 14}, false}, {5, {14, 9}, true},
    };
    std::int32_t cardId = 910;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Cell.ToString());
        // The size belongs to the card, so each case takes a card id of its own.
        UnitStateBase* target = battle.Place(Standing(battle, cardId++, c.Size), 1, c.Cell);
        EXPECT_EQ(BattleCoreUtilities::IsTargetInAttackRect(10, 10, 3, 3, *target), c.Expected);
    }
}

// Here q is the steepness in thousandths, 1000 * |dy| / |dx|: from (21, 24) to (20, 20) it is 1000
// * 4 / 1 = 4000. As q grows, the aim moves from the side cell over the diagonal one to the end
// cell. An attacker straight above has dx = 0 and so no q, and gets the end cell.
TEST(AreaAttack, AnAttackerAimsAtTheFootprintCellFacingIt) {
    Battle battle;
    const CardDef& size5 = Standing(battle, 920, 5);
    const CardDef& size3 = Standing(battle, 921, 3);
    const CardDef& size1 = Standing(battle, 922, 1);
    const FieldPosition t(20, 20);
    struct Case {
        const CardDef* Card;
        FieldPosition Attacker;
        FieldPosition Expected;
    };
    const Case cases[] = {
        {&size1, {25, 25}, {20, 20}},
        {&size5, {21, 20}, {20, 20}},  // inside the target
        {&size5, {20, 10}, {20, 18}},  // straight above
        {&size5, {21, 24}, {22, 20}},  // q = 4000: the side cell
        {&size5, {21, 25}, {21, 21}},  // q = 5000: the diagonal cell
        {&size5, {21, 45}, {20, 22}},  // q = 25000: the end cell
        {&size3, {25, 21}, {21, 20}},
        {&size3, {19, 17}, {20, 19}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Attacker.ToString());
        EXPECT_EQ(BattleCoreUtilities::GetTargetPosition(c.Attacker, *c.Card, t), c.Expected);
    }
}

TEST(AreaAttack, APlacedMovingUnitPushesTheMovingUnitsItTouchesThatAreNoHeavier) {
    Battle battle;
    BackEnd& backEnd = *battle.BackEnd;
    CardDef& normal = MakeUnitCard(battle, 930);
    normal.CellSize = 3;
    normal.Weight = 3;
    CardDef& heavier = MakeUnitCard(battle, 931);
    heavier.CellSize = 3;
    heavier.Weight = 5;
    CardDef& building = Standing(battle, 932, 3);
    TestMover& pusher = TestMover::Create(battle, normal, 0, FieldPosition(30, 19));
    TestMover& equal = TestMover::Create(battle, normal, 1, FieldPosition(31, 19));
    TestMover& heavy = TestMover::Create(battle, heavier, 1, FieldPosition(29, 19));
    TestMover& far = TestMover::Create(battle, normal, 1, FieldPosition(35, 19));
    UnitStateBase* fixed = battle.Place(building, 0, FieldPosition(30, 20));
    battle.RunTo(0);

    // Tested before the real pusher, while equal is still unpushed; afterwards a push by the
    // building could not be told apart.
    backEnd.PushedByPlacement(*fixed);  // a building pushes nobody
    EXPECT_NE(equal.CurrentAction()->Kind(), UnitActionKind::Pushed);
    backEnd.PushedByPlacement(pusher);
    // Equal weight (3 against 3) is enough to be pushed, and the other team is no obstacle; heavy
    // touches the pusher too but weighs 5, and far is 5 columns away, where two footprints
    // reaching 1 cell each do not meet.
    EXPECT_EQ(equal.CurrentAction()->Kind(), UnitActionKind::Pushed);
    EXPECT_NE(heavy.CurrentAction()->Kind(), UnitActionKind::Pushed);
    EXPECT_NE(far.CurrentAction()->Kind(), UnitActionKind::Pushed);
    EXPECT_NE(pusher.CurrentAction()->Kind(), UnitActionKind::Pushed);
}

TEST(AreaAttack, ABlowWithSpecialEffectsResetsEnemyPaintBeforeCoatingIt) {
    Battle battle;
    BackEnd& backEnd = *battle.BackEnd;
    CardDef& card = Standing(battle, 940, 1);
    // Coating is listed before ResetPaint on purpose: the expected result, cells without an owner
    // yet coated, must not depend on the order of the card's effects.
    card.CardEffects.emplace_back(SpecialEffect::Coating, SpecialEffectTarget::Undefined, 1, 2 * 4096, 0);
    card.CardEffects.emplace_back(SpecialEffect::ResetPaint, SpecialEffectTarget::Undefined, 1, 0, 0);
    UnitStateBase* attacker = battle.Place(card, 0, FieldPosition(20, 19));
    PaintCells& paint = backEnd.GetPaintCells();
    // Paints the 3 x 3 block around paint cell (10, 5) for team 1, the attacker's enemy, so that a
    // cell the reset missed would still show owner 1.
    for (std::int32_t x = 9; x <= 11; ++x) {
        for (std::int32_t y = 4; y <= 6; ++y) {
            paint.Cell(x, y).SetOwnerLocked(false);
            paint.Cell(x, y).SetOwnerTeamId(1);
        }
    }
    // (30, 15) and the reset's cell (29, 14) both lie in paint cell (10, 5).
    backEnd.RangeAttack(*attacker, FieldPosition(30, 15), true, nullptr);
    for (std::int32_t x = 9; x <= 11; ++x) {
        for (std::int32_t y = 4; y <= 6; ++y) {
            SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
            // Both effects must show on all nine cells: the owner is gone (-1), and the coating of
            // 2 * 4096 holds for 200 turns from the current one.
            EXPECT_EQ(paint.Cell(x, y).OwnerTeamId(), -1);
            EXPECT_EQ(paint.Cell(x, y).CoatingLockedEndTurn(), backEnd.CurrentTurn() + 200);
        }
    }
}
