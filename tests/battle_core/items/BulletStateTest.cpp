/*
 * Follows a bullet from launch to release: how long it flies, whom it hurts and by how much, and
 * the damage it reserves on its target meanwhile. MakeShooter prepares the card and Fire sends a
 * single shot through BackEnd::CreateBullet, after which RunTo advances the battle and a
 * SpellRecorder keeps creations, hits and removals by turn. The last test lets a unit fire through
 * its own attack cycle instead, to see which kind of item each card yields. Ids are saved at
 * launch, since a bullet leaves the battle's list soon after landing.
 */
#include "battle_core/items/BulletState.h"

#include <gtest/gtest.h>

#include <vector>

#include "battle_core/SpellTestSupport.h"
#include "battle_core/items/BowlState.h"

using namespace BattleTest;

namespace {

// A shooter that never fires by itself: the tests launch its shots.
CardDef& MakeShooter(Battle& battle, std::int32_t cardId) {
    CardDef& card = MakeTarget(battle, cardId);
    // Turns per cell of distance, so a target five cells away is hit after 10 turns.
    card.TurnPerBulletMove = 2;
    card.Damage = 30;
    // Differs from Damage so that a test can tell which of the two was applied.
    card.TowerDamage = 7;
    // A radius below 1 makes the bullet single-target; tests that need a blast raise it.
    card.AttackRadius = 0;
    card.AttackRadius2 = 0;
    return card;
}

BulletState* Fire(Battle& battle, UnitStateBase& owner, UnitStateBase& target) {
    BackEnd& backEnd = *battle.BackEnd;
    CardStateCore* core = CardStateCore::Get(owner.CardDef(), BattleCoreConstants::CardGeneratedType::None,
                                             backEnd.CurrentTurn(), &backEnd, owner.SummonId(), owner.Core()->TeamId,
                                             nullptr, -1, false, owner.Position());
    return dynamic_cast<BulletState*>(backEnd.CreateBullet(core, owner, target));
}

}  // namespace

TEST(BulletState, ABulletHitsAfterItsSpeedTimesTheWholeDistanceAndFreesItsReservation) {
    // Five cells straight ahead, and (3, 4) away: both at distance 5.
    for (const FieldPosition offset : {FieldPosition(5, 0), FieldPosition(3, 4)}) {
        SCOPED_TRACE(offset.ToString());
        Battle battle;
        SpellRecorder seen(battle);
        UnitStateBase* owner = battle.Place(MakeShooter(battle, 901), 0, FieldPosition(40, 19));
        // For (3, 4) the distance is the root of 9 + 16, which is 5. Adding the axes would give 7
        // cells and a flight of 14 turns.
        UnitStateBase* target =
            battle.Place(MakeTarget(battle, 900), 1, FieldPosition(40 + offset.X, 19 + offset.Y));
        battle.RunTo(3);
        BulletState* bullet = Fire(battle, *owner, *target);
        ASSERT_NE(bullet, nullptr);
        const std::int32_t id = bullet->SummonId();
        EXPECT_EQ(bullet->TurnToFinish(), 10);
        // The reservation is made at launch, before any damage is dealt, and equals the blow to
        // come.
        EXPECT_EQ(target->ReservedDamage(), 30);
        const auto created = seen.Of("CreateItem", id);
        ASSERT_EQ(created.size(), 1u);
        EXPECT_EQ(created[0].Turn, 3);
        EXPECT_EQ(created[0].Other, target->SummonId());
        EXPECT_EQ(created[0].OwnerSummonId, owner->SummonId());
        EXPECT_EQ(created[0].Position, FieldPosition(40, 19));
        EXPECT_EQ(created[0].Second, target->Position());
        EXPECT_EQ(created[0].Duration, 10);
        EXPECT_EQ(created[0].Name, "Bullet");

        battle.RunTo(12);
        EXPECT_TRUE(seen.HitTurns(target->SummonId(), id).empty());
        battle.RunTo(14);
        // First updated in turn 4, it arrives in its tenth update.
        EXPECT_EQ(seen.HitTurns(target->SummonId(), id), std::vector<std::int32_t>{13});
        EXPECT_EQ(target->HitPoint, 1000 - 30);
        EXPECT_EQ(target->ReservedDamage(), 0);
        // Removal comes one turn after the hit.
        EXPECT_EQ(seen.TurnsOf("DestroyItem", id), std::vector<std::int32_t>{14});
        EXPECT_TRUE(battle.BackEnd->BulletList().empty());
    }
}

TEST(BulletState, AnAreaBulletExplodesAtTheCellItsTargetStandsOnWhenItArrives) {
    Battle battle;
    SpellRecorder seen(battle);
    CardDef& card = MakeShooter(battle, 901);
    card.AttackRadius = 1;
    card.AttackRadius2 = 1;
    UnitStateBase* owner = battle.Place(card, 0, FieldPosition(40, 19));
    CardDef& targetCard = MakeTarget(battle, 900);
    UnitStateBase* target = battle.Place(targetCard, 1, FieldPosition(45, 19));
    // One cell from the target's first position, so a blast there would hit it, while nearNew is
    // one cell from where the target ends up.
    UnitStateBase* nearOld = battle.Place(targetCard, 1, FieldPosition(46, 19));
    UnitStateBase* nearNew = battle.Place(targetCard, 1, FieldPosition(45, 26));
    battle.RunTo(0);
    const std::int32_t id = Fire(battle, *owner, *target)->SummonId();
    battle.RunTo(5);
    // Moves the target six cells in mid-flight. The hit still comes in turn 10, so the flight time
    // set at launch is not worked out again.
    target->SetPosition(FieldPosition(45, 25));
    battle.RunTo(12);
    EXPECT_EQ(seen.HitTurns(target->SummonId(), id), std::vector<std::int32_t>{10});
    EXPECT_EQ(seen.HitTurns(nearNew->SummonId(), id), std::vector<std::int32_t>{10});
    EXPECT_TRUE(seen.HitTurns(nearOld->SummonId(), id).empty());
}

TEST(BulletState, ABlowIsFixedAtLaunchForASingleTargetAndByTargetKindForAnArea) {
    struct Row {
        std::int32_t Radius;
        bool AtFort;
        // Damage reported for the unit the bullet was launched at; AtOther is for the one it was
        // not.
        std::int32_t AtTarget;
        std::int32_t AtOther;
    };
    // Single target: the launch damage against whatever. Area: tower damage against towers only.
    const Row rows[] = {{0, false, 30, 30}, {0, true, 7, 7}, {1, false, 30, 7}, {1, true, 7, 30}};
    for (const Row& row : rows) {
        // Packs the row into one number: radius 1 at the fort shows as 11.
        SCOPED_TRACE(row.Radius * 10 + row.AtFort);
        Battle battle;
        CardDef& card = MakeShooter(battle, 901);
        card.AttackRadius = row.Radius;
        UnitStateBase* owner = battle.Place(card, 0, FieldPosition(60, 7));
        UnitStateBase* unit = battle.Place(MakeTarget(battle, 900), 1, FieldPosition(62, 7));
        UnitStateBase& fort = battle.Fort(1, 0);
        UnitStateBase& target = row.AtFort ? fort : *unit;
        UnitStateBase& other = row.AtFort ? *unit : fort;
        battle.RunTo(0);
        // The battle is not advanced after this, so the damage values are read while the bullet is
        // still in flight.
        BulletState* bullet = Fire(battle, *owner, target);
        EXPECT_EQ(bullet->GetDamageValue(&target), row.AtTarget);
        EXPECT_EQ(bullet->GetDamageValue(&other), row.AtOther);
        // Without a unit to judge by, an area bullet falls back to the normal 30, even when
        // launched at a fort. A single-target one keeps its launch value, 7 for the fort.
        EXPECT_EQ(bullet->GetDamageValue(nullptr), row.Radius < 1 ? row.AtTarget : 30);
    }
}

TEST(BulletState, AGoneTargetIsNotHitAndAReleasedBulletFreesItsReservation) {
    Battle battle;
    SpellRecorder seen(battle);
    CardDef& card = MakeShooter(battle, 901);
    card.AttackRadius = 1;  // even an area bullet does nothing without its target
    // A squared reach of 9 easily covers the bystander one cell from the target, so its lack of
    // hits shows that no blast took place.
    card.AttackRadius2 = 9;
    UnitStateBase* owner = battle.Place(card, 0, FieldPosition(40, 19));
    CardDef& targetCard = MakeTarget(battle, 900);
    UnitStateBase* target = battle.Place(targetCard, 1, FieldPosition(45, 19));
    UnitStateBase* bystander = battle.Place(targetCard, 1, FieldPosition(46, 19));
    battle.RunTo(0);
    BulletState* bullet = Fire(battle, *owner, *target);
    const std::int32_t id = bullet->SummonId();
    target->HitPoint = 0;  // dies in turn 1, removed at the start of turn 2
    battle.RunTo(11);
    EXPECT_TRUE(seen.HitTurns(bystander->SummonId(), id).empty());
    // The bullet keeps its timetable without a target: 5 * 2 = 10 turns of flight, then removal in
    // turn 11.
    EXPECT_EQ(seen.TurnsOf("DestroyItem", id), std::vector<std::int32_t>{11});

    // A bullet given back before it arrives lets the target be shot at again.
    CardStateCore* core = CardStateCore::Get(&card, BattleCoreConstants::CardGeneratedType::None, 11,
                                             battle.BackEnd.get(), owner->SummonId(), 0, nullptr, -1, false,
                                             owner->Position());
    // Created by the class itself, not through BackEnd::CreateBullet, so the test has to give it
    // back with SaveToPool.
    BulletState* loose = BulletState::CreateBulletState(core, *owner, *bystander);
    EXPECT_EQ(bystander->ReservedDamage(), 30);
    loose->SaveToPool();
    EXPECT_EQ(bystander->ReservedDamage(), 0);
    EXPECT_EQ(core->SummonId, -1) << "its core went back too";
}

TEST(BulletState, AFiringUnitsShotBecomesARealBulletOrForTheBowlCardABowl) {
    for (const std::int32_t cardId : {903, 43}) {
        SCOPED_TRACE(cardId);
        Battle battle;
        SpellRecorder seen(battle);
        CardDef& card = MakeShooter(battle, cardId);
        // Squared range: the target four cells away needs 16, well inside 100.
        card.AttackRange2 = 100;
        card.FiringSpeed = Modules::Common::FixedInt(2);
        card.TurnToFire = 4;
        card.AttackTurnPerCycle = 40;
        card.RunningTurn = 0;
        card.AttackRadius = 1;
        // A bowl starts at X 45, one cell beyond the target at X 44, so a squared reach of 1 is
        // just enough to hit it from there.
        card.AttackRadius2 = 1;
        UnitStateBase* owner = battle.Place(card, 0, FieldPosition(40, 19));
        UnitStateBase* target = battle.Place(MakeTarget(battle, 900), 1, FieldPosition(44, 19));
        // Leaves time for the unit to fire and for a bullet's flight of 4 * 2 = 8 turns. More
        // shots may follow, so the checks look at the first item created.
        battle.RunTo(60);
        const auto created = seen.Of("CreateItem");
        ASSERT_FALSE(created.empty());
        EXPECT_EQ(created[0].OwnerSummonId, owner->SummonId());
        EXPECT_EQ(created[0].Other, target->SummonId());
        EXPECT_EQ(created[0].Name, cardId == 43 ? "Bowl" : "Bullet");
        EXPECT_FALSE(seen.HitTurns(target->SummonId(), created[0].SummonId).empty());
        // Finished bowls stay listed, so this holds even if the roll is over by turn 60.
        EXPECT_EQ(battle.BackEnd->BowlList().empty(), cardId != 43);
    }
}
