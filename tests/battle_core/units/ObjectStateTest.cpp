// Pooled cores and object states: summon ids, birth turns, teams, clones, and how a state whose
// core was recycled reads as gone.

#include "battle_core/units/ObjectState.h"

#include <gtest/gtest.h>

#include "battle_core/BattleTestContext.h"
#include "foundation/Errors.h"

namespace {

using namespace BattleTest;
using bc::CardStateCore;
using bc::CollisionFlag;
using Kind = bc::BattleCoreConstants::CardGeneratedType;
using Modules::Common::NullReferenceError;

TEST(CardStateCore, SummonIdPacksSerialKindOwnerSlotAndBirthTurn) {
    FieldBattle battle(4);
    battle.StartTurn(1000);
    bc::CardDef& card = battle.Card(9400, 1, CollisionFlag::Ground);
    bc::BackEnd* backEnd = battle.BackEnd.get();
    const auto take = [&](Kind kind, int teamId, bc::PlayerInfo* owner, int turn) {
        return CardStateCore::Get(&card, kind, turn, backEnd, -1, teamId, owner, -1, false, {10, 10})->SummonId;
    };
    EXPECT_EQ(take(Kind::Hand, -1, &battle.Player(2), 1000), 0x03E82100);
    EXPECT_EQ(take(Kind::Hand, -1, &battle.Player(2), 1000), 0x03E82101);  // serial counts per slot
    EXPECT_EQ(take(Kind::Summon, -1, &battle.Player(3), 1000), 0x03E83300);
    EXPECT_EQ(take(Kind::None, 0, nullptr, 0), 0x00004000);  // a team-0 tower uses slot 4
    EXPECT_EQ(take(Kind::None, 1, nullptr, 0), 0x00005000);
    // Birth turns past 32767 fill the top bit: the id goes negative, as on every client.
    EXPECT_EQ(take(Kind::Death, -1, &battle.Player(0), 40000), static_cast<std::int32_t>(0x9C400400u));
    // A new turn starts the serials over.
    battle.StartTurn(1001);
    EXPECT_EQ(take(Kind::Hand, -1, &battle.Player(2), 1000), 0x03E82100);
    EXPECT_THROW(take(Kind::None, 3, nullptr, 0), std::out_of_range);
}

TEST(CardStateCore, BirthTurnAndTeamFollowPlacementTimeAndOwner) {
    FieldBattle battle;
    bc::CardDef& instant = battle.Card(9401, 1, CollisionFlag::Ground);
    bc::CardDef& placed = battle.Card(9402, 1, CollisionFlag::Ground);
    placed.PlacementTurn = 120;
    CardStateCore* a = CardStateCore::Get(&instant, Kind::Hand, 500, battle.BackEnd.get(), 7, 0, &battle.Player(1),
                                          33, true, {20, 21});
    EXPECT_EQ(a->BirthTurn, 500);
    EXPECT_EQ(a->InvincibleFinishTurn, 500);
    EXPECT_EQ(a->TeamId, 1);  // the owner's team, whatever teamId says
    EXPECT_EQ(a->Player, &battle.Player(1));
    EXPECT_EQ(a->OwnerSummonId, 7);
    EXPECT_EQ(a->RequestId, 33);
    EXPECT_TRUE(a->EnablePlacement);
    EXPECT_EQ(a->CardIndex, 0);
    EXPECT_FALSE(a->ShowTimer);
    CardStateCore* b = CardStateCore::Get(&placed, Kind::Hand, 500, battle.BackEnd.get(), -1, 1, nullptr, -1, false,
                                          {20, 21});
    EXPECT_EQ(b->BirthTurn, 450);
    EXPECT_EQ(b->InvincibleFinishTurn, 500);
    EXPECT_EQ(b->TeamId, 1);

    CardStateCore* clone = b->Clone({22, 21}, 2, true);
    EXPECT_NE(clone->SummonId, b->SummonId);
    // Taken with the template's invincibility end, so both turns equal the template's.
    EXPECT_EQ(clone->BirthTurn, 450);
    EXPECT_EQ(clone->InvincibleFinishTurn, 500);
    EXPECT_EQ(clone->CardDef, &placed);
    EXPECT_EQ(clone->Position, bi::FieldPosition(22, 21));
    EXPECT_EQ(clone->CardIndex, 2);
    EXPECT_TRUE(clone->ShowTimer);

    EXPECT_THROW(CardStateCore::Get(&instant, Kind::Hand, 0, nullptr, -1, 0, nullptr, -1, false, {}),
                 NullReferenceError);
    EXPECT_THROW(CardStateCore::Get(nullptr, Kind::Hand, 0, battle.BackEnd.get(), -1, 0, nullptr, -1, false, {}),
                 NullReferenceError);
}

TEST(CardStateCore, GivenBackCoreIsResetAndTextsSayReleased) {
    FieldBattle battle;
    CardStateCore* core = battle.Core(battle.Card(26, 1, CollisionFlag::Ground), 1, {3, 4});
    EXPECT_EQ(core->ToString(), "[Pl=1 Crd=Unit26(26) Pos=(3,4) SumID=" + [&] {
        char hex[9];
        std::snprintf(hex, sizeof hex, "%08X", static_cast<unsigned>(core->SummonId));
        return std::string(hex);
    }() + "]");
    CardStateCore::Save(core);
    EXPECT_EQ(core->SummonId, -1);
    EXPECT_EQ(core->CardDef, nullptr);
    EXPECT_EQ(core->TeamId, -1);
    EXPECT_EQ(core->ToString(), "[RELEASED Pl=-1 Pos=(0,0) SumID=FFFFFFFF]");
    EXPECT_THROW(core->ToShortString(), NullReferenceError);
    const int freeCores = battle.Pools.Pool<CardStateCore>().GetCount();
    EXPECT_DEBUG_DEATH(CardStateCore::Save(core), "given back twice");
    EXPECT_EQ(battle.Pools.Pool<CardStateCore>().GetCount(), freeCores);
}

TEST(ObjectState, RecycledCoreReadsAsGoneThroughItsOldHolder) {
    FieldBattle battle;
    const bc::CardDef& card = battle.Card(9403, 1, CollisionFlag::Ground);
    TestUnit* old = battle.Unit(card, 0, {10, 10});
    CardStateCore* core = old->Core();
    ASSERT_NE(core, nullptr);
    EXPECT_EQ(old->CardDef(), &card);
    EXPECT_EQ(old->BackEnd(), battle.BackEnd.get());

    // The core goes back and the next object takes the same record with a fresh summon id.
    CardStateCore::Save(core);
    TestUnit* fresh = battle.Unit(card, 1, {20, 20});
    ASSERT_EQ(fresh->Core(), core);
    EXPECT_EQ(old->Core(), nullptr);
    EXPECT_EQ(old->CardDef(), nullptr);
    EXPECT_EQ(old->BackEnd(), nullptr);
    EXPECT_THROW(old->Position(), NullReferenceError);
    EXPECT_THROW(old->SetPosition({1, 1}), NullReferenceError);
    EXPECT_THROW(old->ToShortString(), NullReferenceError);
    EXPECT_THROW(old->OwnerCardState(), NullReferenceError);
    EXPECT_EQ(old->ObjectState::ToString(), "[TestUnit ]");
    EXPECT_EQ(fresh->Position(), bi::FieldPosition(20, 20));

    // Releasing the old state leaves the reused core (and the core pool) alone.
    const int freeCores = battle.Pools.Pool<CardStateCore>().GetCount();
    old->SaveToPool();
    EXPECT_EQ(battle.Pools.Pool<CardStateCore>().GetCount(), freeCores);
    EXPECT_EQ(fresh->Core(), core);
    // Releasing the live one returns its core.
    fresh->SaveToPool();
    EXPECT_EQ(battle.Pools.Pool<CardStateCore>().GetCount(), freeCores + 1);
    EXPECT_EQ(core->SummonId, -1);
}

TEST(ObjectState, OwnerIsFoundByItsSummonIdWhileRegistered) {
    FieldBattle battle;
    const bc::CardDef& card = battle.Card(9404, 1, CollisionFlag::Ground);
    TestUnit* orphan = battle.Unit(card, 0, {12, 10});
    EXPECT_EQ(orphan->OwnerSummonId(), 0);
    EXPECT_EQ(orphan->OwnerCardState(), nullptr);

    TestUnit* building = battle.Unit(card, 0, {10, 10});
    battle.BackEnd->RegisterUnitState(building);
    TestUnit* spawn = TestUnit::Create(battle.Pools, battle.Core(card, 0, {11, 10}), building);
    const std::int32_t buildingId = building->Core()->SummonId;
    EXPECT_EQ(spawn->OwnerSummonId(), buildingId);
    EXPECT_EQ(spawn->OwnerCardState(), building);
    // A dead unit leaves the back end at the start of the next turn.
    building->ChangeAction(bc::UnitActions::Died::Create(*building, false));
    battle.StartTurn(1);
    EXPECT_EQ(battle.BackEnd->FindUnitState(buildingId), nullptr);
    EXPECT_EQ(spawn->OwnerSummonId(), buildingId);
    EXPECT_EQ(spawn->OwnerCardState(), nullptr);

    // An owner whose core is gone cannot produce anything, and the failed set-up changes nothing.
    TestUnit* gone = battle.Unit(card, 0, {13, 10});
    CardStateCore::Save(gone->Core());
    TestUnit* late = battle.Unit(card, 0, {14, 10});
    CardStateCore* lateCore = late->Core();
    EXPECT_THROW(late->ObjectState::Setup(battle.Core(card, 0, {15, 10}), gone), NullReferenceError);
    EXPECT_EQ(late->Core(), lateCore);
    EXPECT_EQ(late->OwnerSummonId(), 0);
}

TEST(ObjectState, DamageAgainstTowersIsTowerDamageAndAGoneObjectDealsNone) {
    FieldBattle battle;
    bc::CardDef& attacker = battle.Card(9405, 1, CollisionFlag::Ground);
    attacker.Damage = 40;
    attacker.TowerDamage = 15;
    TestUnit* unit = battle.Unit(attacker, 0, {10, 10});
    struct Case {
        const char* Name;
        bc::UnitStateBase* Target;
        int Expected;
    };
    const Case cases[] = {
        {"king", &battle.King(1), 15},
        {"fort", &battle.Fort(1, 0), 15},
        {"unit", battle.Unit(battle.Card(9406, 1, CollisionFlag::Ground), 1, {30, 10}), 40},
        // A plain unit of the king's card is no tower.
        {"unit of the king's card", battle.Unit(battle.Card(10000, 1, CollisionFlag::Ground), 1, {31, 10}), 40},
        {"none", nullptr, 40},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(unit->GetDamageValue(c.Target), c.Expected) << c.Name;
    }
    EXPECT_EQ(unit->GetDistance2(*battle.Unit(attacker, 1, {13, 14})), 25);
    // Once its core went back the object must not read whatever card the core carries next.
    CardStateCore::Save(unit->Core());
    EXPECT_THROW(unit->GetDamageValue(&battle.King(1)), NullReferenceError);
}

TEST(ObjectState, SetPositionMovesTheCoreAndTextsShowIt) {
    FieldBattle battle;
    TestUnit* unit = battle.Unit(battle.Card(9407, 1, CollisionFlag::Ground), 0, {10, 10});
    unit->SetPosition({11, 12});
    EXPECT_EQ(unit->Core()->Position, bi::FieldPosition(11, 12));
    EXPECT_EQ(unit->ObjectState::ToString(), "[TestUnit " + unit->Core()->ToString() + "]");
    EXPECT_EQ(unit->ToShortString(), "[" + unit->Core()->ToShortString() + "]");
}

}  // namespace
