#include "battle_core/actions/UnitAlgorithm.h"

#include <gtest/gtest.h>

#include "battle_core/BattleTestSupport.h"
#include "battle_core/TestMover.h"
#include "battle_core/backend/BattleCoreUtilities.h"
#include "battle_core/units/IncreasingDamageUnitState.h"

using namespace BattleTest;
using Modules::BattleInterface::FieldPosition;
using Zorvane::JsonSchema::AttackTarget;
using Zorvane::JsonSchema::CardType;

namespace {

// A fixed attacker that never acts by itself (the test calls the search), with range2 reach.
UnitStateBase* Attacker(Battle& battle, std::int32_t cardId, std::int32_t teamId, FieldPosition cell,
                        std::int32_t range2) {
    CardDef& card = battle.MakeCard(cardId);
    card.HitPoint = 1000;
    card.RunningTurn = 0;
    card.AttackTarget = AttackTarget::GroundAir;
    card.AttackRange2 = range2;
    card.CardEffects.clear();
    return battle.Place(card, teamId, cell);
}

TestMover& Enemy(Battle& battle, std::int32_t cardId, FieldPosition cell, std::int32_t hitPoint = 100) {
    CardDef& card = MakeUnitCard(battle, cardId);
    card.HitPoint = hitPoint;
    TestMover& unit = TestMover::Create(battle, card, 1, cell);
    unit.SetSystemFlags(Modules::BattleInterface::StatusFlags::None);
    return unit;
}

}  // namespace

TEST(UnitAlgorithm, NearestEnemyInRangeWinsAndTiesGoToTheEarlierUnit) {
    Battle battle;
    UnitStateBase* attacker = Attacker(battle, 900, 0, FieldPosition(40, 19), 25);
    TestMover& first = Enemy(battle, 901, FieldPosition(43, 19));
    TestMover& second = Enemy(battle, 902, FieldPosition(40, 22));
    TestMover& farther = Enemy(battle, 903, FieldPosition(44, 19));
    TestMover& atRange = Enemy(battle, 904, FieldPosition(45, 19));
    TestMover& beyond = Enemy(battle, 905, FieldPosition(40, 25));
    EXPECT_EQ(UnitAlgorithm::FindAttackTarget(*attacker), &first) << "same distance 9: list order decides";

    // Counted dead once reserved and this turn's damage cover its hit points.
    first.AddReserveDamage(7001, 60);
    EXPECT_EQ(UnitAlgorithm::FindAttackTarget(*attacker), &first);
    first.Damage(40, battle.King(0));
    EXPECT_FALSE(first.IsAlive());
    EXPECT_EQ(UnitAlgorithm::FindAttackTarget(*attacker), &second);
    second.AddReserveDamage(7002, 100);
    EXPECT_EQ(UnitAlgorithm::FindAttackTarget(*attacker), &farther);
    farther.SetSystemFlags(Modules::BattleInterface::StatusFlags::Invinsible);
    EXPECT_EQ(UnitAlgorithm::FindAttackTarget(*attacker), &atRange) << "exactly at AttackRange2 is in range";
    atRange.Algorithm = UnitMoveAlgorithmKind::Jump;
    EXPECT_EQ(UnitAlgorithm::FindAttackTarget(*attacker), nullptr) << "36 is beyond 25, however near";
    (void)beyond;
}

TEST(UnitAlgorithm, OnlyTheEnemyTeamAndHittableKindsAreAimedAt) {
    Battle battle;
    UnitStateBase* attacker = Attacker(battle, 900, 0, FieldPosition(40, 19), 100);
    TestMover& friendly = TestMover::Create(battle, MakeUnitCard(battle, 901), 0, FieldPosition(41, 19));
    friendly.SetSystemFlags(Modules::BattleInterface::StatusFlags::None);
    TestMover& enemy = Enemy(battle, 902, FieldPosition(40, 19));
    CardDef& building = battle.MakeCard(903);
    building.HitPoint = 100;
    building.RunningTurn = 0;
    UnitStateBase* enemyBuilding = battle.Place(building, 1, FieldPosition(46, 19));
    enemyBuilding->SetSystemFlags(Modules::BattleInterface::StatusFlags::None);

    EXPECT_EQ(UnitAlgorithm::FindAttackTarget(*attacker), &enemy);
    // A building-only card ignores the unit standing on its own cell.
    const_cast<CardDef*>(attacker->CardDef())->AttackTarget = AttackTarget::Building;
    EXPECT_EQ(UnitAlgorithm::FindAttackTarget(*attacker), enemyBuilding);
    // No team, no target.
    attacker->Core()->TeamId = BattleCoreConstants::EmptyTeamId;
    EXPECT_EQ(UnitAlgorithm::FindAttackTarget(*attacker), nullptr);
}

TEST(UnitAlgorithm, EffectiveTypesFollowTheAttackLayer) {
    const CardType types[] = {CardType::Undefined, CardType::UnitGround, CardType::UnitAir, CardType::Building,
                              CardType::Spell};
    struct Row {
        AttackTarget target;
        bool hits[5];
    };
    const Row rows[] = {
        {AttackTarget::Undefined, {false, false, false, true, false}},
        {AttackTarget::Building, {false, false, false, true, false}},
        {AttackTarget::Ground, {false, true, false, true, false}},
        {AttackTarget::Air, {false, false, true, true, false}},
        {AttackTarget::GroundAir, {false, true, true, true, false}},
    };
    for (const Row& row : rows) {
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(UnitAlgorithm::IsEffectiveType(row.target, types[i]), row.hits[i])
                << static_cast<int>(row.target) << " vs " << static_cast<int>(types[i]);
        }
    }
}

TEST(UnitAlgorithm, ALargeTargetIsMeasuredCentreToCentreByShooterAndAtItsEdgeByMelee) {
    for (const bool shooter : {false, true}) {
        Battle battle;
        UnitStateBase* attacker = Attacker(battle, 900, 0, FieldPosition(40, 19), 20);
        if (shooter) {
            const_cast<CardDef*>(attacker->CardDef())->FiringSpeed = Modules::Common::FixedInt(1);
        }
        CardDef& big = battle.MakeCard(901);
        big.HitPoint = 100;
        big.RunningTurn = 0;
        big.CellSize = 5;
        UnitStateBase* target = battle.Place(big, 1, FieldPosition(44, 15));
        target->SetSystemFlags(Modules::BattleInterface::StatusFlags::None);
        // Centre: 4 right and 4 up, 32. The aim cell is the footprint edge toward the attacker, (42, 15): 20.
        EXPECT_EQ(BattleCoreUtilities::GetTargetPosition(FieldPosition(40, 19), big, FieldPosition(44, 15)),
                  FieldPosition(42, 15));
        EXPECT_EQ(UnitAlgorithm::FindAttackTarget(*attacker), shooter ? nullptr : target) << shooter;
    }
}

TEST(UnitAlgorithm, AnIncreasingDamageBuildingWaitsItsSearchesOut) {
    Battle battle;
    CardDef& card = battle.MakeCard(20);
    card.HitPoint = 1000;
    card.RunningTurn = 0;
    card.PlacementTurn = 3;
    card.AttackTarget = AttackTarget::Ground;
    card.AttackRange2 = 100;
    auto* koala = static_cast<IncreasingDamageUnitState*>(battle.Place(card, 0, FieldPosition(40, 19)));
    TestMover& enemy = Enemy(battle, 901, FieldPosition(42, 19));
    for (int wait = 3; wait >= 1; --wait) {
        EXPECT_EQ(koala->AttackingWait, wait);
        EXPECT_EQ(UnitAlgorithm::FindAttackTarget(*koala), nullptr);
    }
    EXPECT_EQ(koala->AttackingWait, 0);
    EXPECT_EQ(UnitAlgorithm::FindAttackTarget(*koala), &enemy);
}

TEST(UnitAlgorithm, PlacementPreviewTestsFilterAndMeasureLikeTheAttacks) {
    Battle battle;
    UnitStateBase* tower = Attacker(battle, 900, 0, FieldPosition(40, 19), 16);
    tower->SetSystemFlags(Modules::BattleInterface::StatusFlags::None);
    CardDef& placed = MakeUnitCard(battle, 901);
    EXPECT_TRUE(UnitAlgorithm::IsTargetInAttackRange(*tower, placed, FieldPosition(44, 19)));
    EXPECT_FALSE(UnitAlgorithm::IsTargetInAttackRange(*tower, placed, FieldPosition(45, 19)));
    const_cast<CardDef*>(tower->CardDef())->AttackTarget = AttackTarget::Air;
    EXPECT_FALSE(UnitAlgorithm::IsTargetInAttackRange(*tower, placed, FieldPosition(44, 19)));

    TestMover& target = Enemy(battle, 902, FieldPosition(46, 19));
    CardDef& splash = battle.MakeCard(903);
    splash.AttackTarget = AttackTarget::Ground;
    splash.AttackRadius = 3;
    splash.AttackRadius2 = 9;
    EXPECT_TRUE(UnitAlgorithm::IsInTargetAttackRadius(splash, FieldPosition(43, 19), target));
    EXPECT_FALSE(UnitAlgorithm::IsInTargetAttackRadius(splash, FieldPosition(42, 19), target));
    // The 9-wide rectangle reaches 4 columns; card 49's is AttackRadius wide.
    EXPECT_TRUE(UnitAlgorithm::IsInTargetAttackRect(splash, FieldPosition(42, 19), target));
    EXPECT_FALSE(UnitAlgorithm::IsInTargetAttackRect(splash, FieldPosition(41, 19), target));
    CardDef& wide = battle.MakeCard(49);
    wide.AttackTarget = AttackTarget::Ground;
    wide.AttackRadius = 13;
    EXPECT_TRUE(UnitAlgorithm::IsInTargetAttackRect(wide, FieldPosition(40, 19), target));
    EXPECT_FALSE(UnitAlgorithm::IsInTargetAttackRect(wide, FieldPosition(39, 19), target));
    target.AddReserveDamage(1, 1000);
    EXPECT_FALSE(UnitAlgorithm::IsInTargetAttackRect(wide, FieldPosition(40, 19), target)) << "not alive";
}

TEST(UnitAlgorithm, AimCellIsTheFootprintEdgeTowardTheAttacker) {
    Battle battle;
    struct Case {
        std::int32_t size;
        FieldPosition attacker;
        FieldPosition aim;
    };
    const FieldPosition t(50, 20);
    const Case cases[] = {
        {1, {40, 10}, {50, 20}},   // a single cell is its own aim
        {3, {51, 20}, {50, 20}},   // standing inside
        {3, {45, 18}, {49, 20}},   // x dominates
        {3, {48, 16}, {50, 19}},   // y dominates (ties too)
        {5, {50, 10}, {50, 18}},   // straight above
        {5, {49, 16}, {48, 20}},   // q = 4000: side cell
        {5, {49, 30}, {49, 21}},   // q = 10000: diagonal
        {5, {49, 45}, {50, 22}},   // q = 25000: along y
        {5, {52, 22}, {52, 20}},   // q = 1000 (thousandths): a 45-degree line still aims along x
        {5, {53, 20}, {52, 20}},   // q = 0: along x
    };
    for (const Case& c : cases) {
        CardDef& card = battle.MakeCard(900 + c.size);
        card.CellSize = c.size;
        EXPECT_EQ(BattleCoreUtilities::GetTargetPosition(c.attacker, card, t), c.aim)
            << c.size << " from " << c.attacker.ToString();
    }
}

// A search that found its box's blocks empty answers null from memory: an enemy that walks in,
// is placed in, or already stood in a block of the box but outside the cells, is still found.
TEST(UnitAlgorithm, AnEmptySearchIsRememberedOnlyUntilAnEnemyEntersABlock) {
    Battle battle;
    UnitStateBase* attacker = Attacker(battle, 900, 0, FieldPosition(40, 19), 25);
    TestMover& walker = Enemy(battle, 901, FieldPosition(80, 30));
    EXPECT_EQ(UnitAlgorithm::FindAttackTarget(*attacker), nullptr);
    EXPECT_EQ(UnitAlgorithm::FindAttackTarget(*attacker), nullptr) << "asked again from memory";
    walker.SetPosition(FieldPosition(42, 20));
    EXPECT_EQ(UnitAlgorithm::FindAttackTarget(*attacker), &walker) << "walked in";
    walker.SetPosition(FieldPosition(80, 30));
    EXPECT_EQ(UnitAlgorithm::FindAttackTarget(*attacker), nullptr);
    TestMover& placed = Enemy(battle, 902, FieldPosition(40, 23));
    EXPECT_EQ(UnitAlgorithm::FindAttackTarget(*attacker), &placed) << "placed in";
    placed.SetPosition(FieldPosition(80, 10));
    // The box is 33..47 x 12..26 (reach 5 and the aim slack 2); block rows are 4 cells, so (40, 27)
    // lies in a block the box reaches but outside its cells, and the blocks are not empty.
    TestMover& edge = Enemy(battle, 903, FieldPosition(40, 27));
    EXPECT_EQ(UnitAlgorithm::FindAttackTarget(*attacker), nullptr);
    edge.SetPosition(FieldPosition(40, 24));
    EXPECT_EQ(UnitAlgorithm::FindAttackTarget(*attacker), &edge) << "moved inside its block into range";
}

// The memory of a box with nobody to take outlives enemies entering blocks elsewhere, even in the
// box's block columns, and ends when one enters a block of the box or moves in one.
TEST(UnitAlgorithm, AnEmptySearchOutlivesEntriesIntoOtherBlocks) {
    Battle battle;
    // The box is 33..47 x 12..26: block columns 8 to 11, block rows 3 to 6.
    UnitStateBase* attacker = Attacker(battle, 900, 0, FieldPosition(40, 19), 25);
    TestMover& elsewhere = Enemy(battle, 901, FieldPosition(80, 30));
    TestMover& sameColumn = Enemy(battle, 902, FieldPosition(70, 1));
    EXPECT_EQ(UnitAlgorithm::FindAttackTarget(*attacker), nullptr);
    EXPECT_TRUE(UnitAlgorithm::NoTargetYet(*attacker));
    elsewhere.SetPosition(FieldPosition(80, 10));
    EXPECT_TRUE(UnitAlgorithm::NoTargetYet(*attacker)) << "entered a block of another column";
    sameColumn.SetPosition(FieldPosition(40, 1));
    EXPECT_TRUE(UnitAlgorithm::NoTargetYet(*attacker)) << "entered a block of a box column, above the box";
    EXPECT_EQ(UnitAlgorithm::FindAttackTarget(*attacker), nullptr);
    sameColumn.SetPosition(FieldPosition(40, 12));
    EXPECT_FALSE(UnitAlgorithm::NoTargetYet(*attacker)) << "entered a block of the box, out of range";
    EXPECT_EQ(UnitAlgorithm::FindAttackTarget(*attacker), nullptr);
    EXPECT_TRUE(UnitAlgorithm::NoTargetYet(*attacker)) << "its blocks hold only an enemy out of range";
    sameColumn.SetPosition(FieldPosition(40, 15));
    EXPECT_FALSE(UnitAlgorithm::NoTargetYet(*attacker)) << "moved inside its block";
    EXPECT_EQ(UnitAlgorithm::FindAttackTarget(*attacker), &sameColumn) << "moved inside its block into range";
}

// A search that finds nobody is remembered while the cells and kinds of the enemies in its box
// decide it: an enemy of a kind it cannot hit in reach, and one beyond reach, until one moves.
TEST(UnitAlgorithm, AMissIsRememberedUntilAnEnemyInItsBlocksMoves) {
    Battle battle;
    UnitStateBase* attacker = Attacker(battle, 900, 0, FieldPosition(40, 19), 25);
    const_cast<CardDef*>(attacker->CardDef())->AttackTarget = AttackTarget::Air;
    TestMover& ground = Enemy(battle, 901, FieldPosition(41, 19));
    CardDef& flier = MakeUnitCard(battle, 902);
    flier.HitPoint = 100;
    flier.Type = CardType::UnitAir;
    TestMover& air = TestMover::Create(battle, flier, 1, FieldPosition(40, 26));
    air.SetSystemFlags(Modules::BattleInterface::StatusFlags::None);
    EXPECT_EQ(UnitAlgorithm::FindAttackTarget(*attacker), nullptr);
    EXPECT_TRUE(UnitAlgorithm::NoTargetYet(*attacker)) << "a ground unit in reach and an air unit beyond it";
    ground.SetPosition(FieldPosition(42, 19));
    EXPECT_FALSE(UnitAlgorithm::NoTargetYet(*attacker)) << "moved inside its block";
    EXPECT_EQ(UnitAlgorithm::FindAttackTarget(*attacker), nullptr);
    EXPECT_TRUE(UnitAlgorithm::NoTargetYet(*attacker));
    air.SetPosition(FieldPosition(40, 24));
    EXPECT_EQ(UnitAlgorithm::FindAttackTarget(*attacker), &air) << "moved inside its block into range";
}

// Enemies in range turned away for their state (here: not targetable) may be taken later where
// they stand: the memory of the miss holds only while each is turned away still, keeps no more
// than two, and forgets one that left the index.
TEST(UnitAlgorithm, AMissWatchesTheEnemiesItTurnedAway) {
    using Modules::BattleInterface::StatusFlags;
    Battle battle;
    UnitStateBase* attacker = Attacker(battle, 900, 0, FieldPosition(40, 19), 25);
    TestMover& first = Enemy(battle, 901, FieldPosition(40, 21));
    TestMover& second = Enemy(battle, 902, FieldPosition(42, 19));
    first.SetSystemFlags(StatusFlags::Invinsible);
    second.SetSystemFlags(StatusFlags::Invinsible);
    EXPECT_EQ(UnitAlgorithm::FindAttackTarget(*attacker), nullptr);
    EXPECT_TRUE(UnitAlgorithm::NoTargetYet(*attacker)) << "both turned away still";
    second.SetSystemFlags(StatusFlags::None);
    EXPECT_FALSE(UnitAlgorithm::NoTargetYet(*attacker)) << "the second is targetable where it stood";
    EXPECT_EQ(UnitAlgorithm::FindAttackTarget(*attacker), &second);

    second.SetSystemFlags(StatusFlags::Invinsible);
    TestMover& third = Enemy(battle, 903, FieldPosition(38, 19));
    third.SetSystemFlags(StatusFlags::Invinsible);
    EXPECT_EQ(UnitAlgorithm::FindAttackTarget(*attacker), nullptr);
    EXPECT_FALSE(UnitAlgorithm::NoTargetYet(*attacker)) << "three turned away: more than the memory keeps";
    third.SetSystemFlags(StatusFlags::None);
    EXPECT_EQ(UnitAlgorithm::FindAttackTarget(*attacker), &third);

    battle.BackEnd->ForgetUnit(third);
    EXPECT_EQ(UnitAlgorithm::FindAttackTarget(*attacker), nullptr);
    battle.BackEnd->ForgetUnit(second);
    EXPECT_TRUE(UnitAlgorithm::NoTargetYet(*attacker)) << "the one that left is forgotten";
    second.SetSystemFlags(StatusFlags::None);
    EXPECT_TRUE(UnitAlgorithm::NoTargetYet(*attacker)) << "unlisted, whatever its state";
    first.SetSystemFlags(StatusFlags::None);
    EXPECT_EQ(UnitAlgorithm::FindAttackTarget(*attacker), &first);
}

// The searches' kind mask answers what the per-unit test answers, for every attack target the
// data may carry (out-of-range values included) and every kind the index folds types to.
TEST(UnitAlgorithm, EffectiveKindsAgreeWithTheTypeTest) {
    for (std::int32_t target = -1; target <= 6; ++target) {
        const auto attackTarget = static_cast<AttackTarget>(target);
        for (std::uint32_t kind = 0; kind < 4; ++kind) {
            EXPECT_EQ(((UnitAlgorithm::EffectiveKinds(attackTarget) >> kind) & 1u) != 0,
                      UnitAlgorithm::IsEffectiveType(attackTarget, static_cast<CardType>(kind)))
                << "target " << target << " kind " << kind;
        }
    }
}
