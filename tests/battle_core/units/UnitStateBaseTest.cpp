#include "battle_core/units/UnitStateBase.h"

#include <functional>

#include <gtest/gtest.h>

#include "battle_core/BattleTestSupport.h"
#include "battle_core/SpellTestSupport.h"
#include "battle_core/TestMover.h"
#include "battle_core/units/BuildingState.h"
#include "battle_core/backend/IBattleAudio.h"
#include "battle_core/units/IncreasingDamageUnitState.h"
#include "battle_core/items/EffectState.h"

using namespace BattleTest;
using Modules::BattleInterface::FieldPosition;

TEST(UnitStateBase, ShieldTakesTheWholeTurnsDamageThenHitPointsDo) {
    Battle battle;
    battle.RunTo(2);
    CardDef& card = battle.MakeCard(900);
    card.HitPoint = 300;
    card.ShieldHitPoint = 30;
    UnitStateBase* unit = battle.Place(card, 0, FieldPosition(20, 19));
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(battle.BackEnd->UnitList().back(), unit);

    // Two attackers in one turn add up; IsAlive already counts it.
    unit->Damage(60, battle.King(1));
    unit->Damage(40, battle.Fort(1, 0));
    EXPECT_EQ(unit->DamageInTurn(), 100);
    EXPECT_EQ(unit->HitPoint, 300);
    battle.RunTo(3);
    EXPECT_EQ(unit->ShieldPoint, 0);
    EXPECT_EQ(unit->HitPoint, 300);

    unit->Damage(120, battle.King(1));
    battle.RunTo(4);
    EXPECT_EQ(unit->HitPoint, 180);

    // Reserved damage of a projectile in flight makes the unit count as dead before it lands.
    unit->AddReserveDamage(77, 100);
    unit->AddReserveDamage(77, 80);
    EXPECT_FALSE(unit->IsAlive());
    unit->DeleteReserveDamage(77);
    EXPECT_TRUE(unit->IsAlive());
    EXPECT_EQ(unit->ReservedDamage(), 0);
}

namespace {

// Runs Hook in its first pass: work done inside a turn, the way a generation or a birth does it.
class HookUnit final : public UnitStateBase {
public:
    static HookUnit& Create(Battle& battle, const Modules::BattleCore::CardDef& card, std::int32_t teamId,
                            FieldPosition cell) {
        if (battle.Pools.FindPool<HookUnit>() == nullptr) {
            battle.Pools.CreatePool<HookUnit>(0);
        }
        CardStateCore* core = CardStateCore::Get(&card, BattleCoreConstants::CardGeneratedType::None,
                                                 battle.BackEnd->CurrentTurn(), battle.BackEnd.get(), -1, teamId,
                                                 nullptr, -1, false, cell);
        HookUnit* unit = battle.Pools.Pool<HookUnit>().Get();
        unit->UnitStateBase::Setup(core, nullptr, nullptr);
        battle.BackEnd->RegisterUnitState(unit);
        return *unit;
    }

    UnitAction* CreateStayAction() override { return nullptr; }
    void UpdateTurnFirstPass() override {
        if (Hook) {
            Hook();
        }
    }
    void SaveToPool() override { Pools()->Pool<HookUnit>().Save(this); }

    std::function<void()> Hook;
};

}  // namespace

// The end of a turn applies the damage of the units listed when the turn began; a unit listed
// and hit during the turn keeps its damage for the end of the next one, even when nothing else
// is hit then.
TEST(UnitStateBase, AUnitListedAndHitDuringATurnTakesTheDamageAtTheNextTurnsEnd) {
    Battle battle;
    battle.RunTo(2);
    CardDef& card = battle.MakeCard(900);
    card.HitPoint = 300;
    card.RunningTurn = 0;  // no decay
    UnitStateBase* late = nullptr;
    HookUnit& hook = HookUnit::Create(battle, card, 0, FieldPosition(30, 10));
    hook.Hook = [&] {
        if (late == nullptr) {
            late = battle.Place(card, 0, FieldPosition(30, 28));
            late->Damage(50, battle.King(1));
        }
    };
    battle.RunTo(3);
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(late->HitPoint, 300);
    EXPECT_EQ(late->DamageInTurn(), 50);
    battle.RunTo(4);
    EXPECT_EQ(late->HitPoint, 250);
    EXPECT_EQ(late->DamageInTurn(), 0);
}

TEST(UnitStateBase, InvincibleOptionKeepsHitPointsButShieldsStillBreak) {
    BattleOptions options;
    options.IsInvincible = true;
    Battle battle(options);
    CardDef& card = battle.MakeCard(901);
    card.HitPoint = 100;
    card.ShieldHitPoint = 10;
    UnitStateBase* unit = battle.Place(card, 1, FieldPosition(70, 19));
    unit->Damage(50, battle.King(0));
    battle.RunTo(0);
    EXPECT_EQ(unit->ShieldPoint, 0);
    unit->Damage(50, battle.King(0));
    battle.RunTo(1);
    EXPECT_EQ(unit->HitPoint, 100);
}

TEST(BuildingState, DecaysOverItsRunningTimeAndFalls) {
    struct Case {
        std::int32_t hitPoint;
        std::int32_t runningTurn;
        std::int32_t perTurnRaw;
    };
    for (const Case c : {Case{300, 100, 3 * 4096}, Case{300, 1000, 1228}}) {
        Battle battle;
        CardDef& card = battle.MakeCard(902);
        card.HitPoint = c.hitPoint;
        card.RunningTurn = c.runningTurn;
        auto* building = static_cast<BuildingState*>(battle.Place(card, 0, FieldPosition(20, 10)));
        EXPECT_EQ(building->DamagePerTurn().Raw(), c.perTurnRaw);
        const std::int32_t id = building->SummonId();
        // Active from its first turn: one decay per turn.
        battle.RunTo(c.runningTurn - 1);
        EXPECT_EQ(building->HitPoint, c.runningTurn == 100 ? 0 : 1);
        if (c.runningTurn == 1000) {
            battle.RunTo(c.runningTurn);  // the 1001st decay
            EXPECT_EQ(building->HitPoint, 0);
        }
        EXPECT_TRUE(battle.BackEnd->FindUnitState(id) != nullptr);
        battle.RunTo(battle.NextTurn() + 1);
        EXPECT_EQ(battle.BackEnd->FindUnitState(id), nullptr);
        bool destroyed = false;
        for (const auto& m : battle.Messages) {
            destroyed = destroyed || m.Text.find("DestroyUnit") != std::string::npos;
            EXPECT_EQ(m.Text.find("Damaged"), std::string::npos) << "decay is not announced";
        }
        EXPECT_TRUE(destroyed);
    }
}

namespace {

class FakeSound final : public IBattleSound {
public:
    void Play() override { ++plays; }
    void Stop() override { ++stops; }
    int plays = 0;
    int stops = 0;
};

class FakeAudio final : public IBattleAudio {
public:
    IBattleSound* OnPlayBattleSe(std::string_view audioId, float, float) override {
        ++starts;
        lastId = audioId;
        return &sound;
    }
    FakeSound sound;
    int starts = 0;
    std::string lastId;
};

}  // namespace

TEST(IncreasingDamageUnitState, DamageGrowsWithConsecutiveHitsAndTheSoundFollows) {
    // The audio side outlives the battle: releasing the building stops its sound.
    FakeAudio audio;
    Battle battle;
    battle.BackEnd->SetAudio(&audio);
    CardDef& card = battle.MakeCard(20);
    card.HitPoint = 500;
    card.Damage = 3;
    card.TowerDamage = 10;
    card.AttackRange2 = 10000;
    card.PlacementTurn = 0;
    auto* koala = dynamic_cast<IncreasingDamageUnitState*>(battle.Place(card, 0, FieldPosition(60, 10)));
    ASSERT_NE(koala, nullptr);

    FortState& target = battle.Fort(1, 0);
    std::vector<std::int32_t> dealt;
    for (int i = 0; i < 11; ++i) {
        dealt.push_back(koala->GetDamageValue(&target));
    }
    EXPECT_EQ(dealt, (std::vector<std::int32_t>{10, 10, 10, 10, 70, 70, 70, 70, 70, 200, 200}));
    EXPECT_EQ(audio.starts, 1);
    EXPECT_EQ(audio.lastId, "Se_Koala_AttackingLoop");
    // Another unit hit meanwhile counts toward the run but is dealt the plain damage.
    EXPECT_EQ(koala->GetDamageValue(&battle.Fort(1, 1)), 10);
    EXPECT_EQ(koala->GetAttackCount(&target), 12);

    // The target falls: the record is dropped, the sound stops and the next target starts at 1.0.
    target.Damage(target.HitPoint, *koala);
    battle.RunTo(1);
    EXPECT_FALSE(koala->AtttackTargetInfo.IsAttacking());
    EXPECT_GE(audio.sound.stops, 1);
    EXPECT_EQ(koala->AttackingWait, koala->PlacementTime);
    EXPECT_EQ(koala->GetDamageValue(&battle.Fort(1, 1)), 10);
    EXPECT_EQ(audio.sound.plays, 1) << "the kept sound object is played again";
}

TEST(IncreasingDamageUnitState, HeadlessBattleStaysSilent) {
    Battle battle;
    CardDef& card = battle.MakeCard(20);
    card.HitPoint = 500;
    card.TowerDamage = 10;
    auto* koala = static_cast<IncreasingDamageUnitState*>(battle.Place(card, 0, FieldPosition(60, 10)));
    EXPECT_EQ(koala->GetDamageValue(&battle.Fort(1, 0)), 10);
    EXPECT_EQ(koala->MyAudioObject, nullptr);
}

namespace {

bool OnTheField(FieldPosition p) { return p.X >= 1 && p.X <= 90 && p.Y >= 1 && p.Y <= 36; }

}  // namespace

TEST(UnitStateBase, APushAtAnyEdgeOfTheFieldKeepsTheUnitOnIt) {
    struct Case {
        FieldPosition Cell;
        FieldPosition PusherOffset;
    };
    // Corners and edge midpoints, the pusher on the unit's own cell or just inside of it.
    const Case cases[] = {
        {{1, 1}, {0, 0}},   {{1, 1}, {1, 1}},    {{1, 19}, {0, 0}},   {{1, 19}, {1, 0}},  {{1, 36}, {0, 0}},
        {{1, 36}, {1, -1}}, {{90, 1}, {0, 0}},   {{90, 1}, {-1, 1}},  {{90, 19}, {0, 0}}, {{90, 19}, {-1, 0}},
        {{90, 36}, {0, 0}}, {{90, 36}, {-1, -1}}, {{30, 1}, {0, 1}},  {{30, 36}, {0, -1}}, {{60, 1}, {0, 0}},
    };
    for (const Case& c : cases) {
        for (std::int32_t team : {0, 1}) {
            for (std::int32_t size : {1, 3}) {
                // Larger pushers never stand on the border cells themselves.
                for (std::int32_t pusherSize : {1, 3}) {
                    SCOPED_TRACE(c.Cell.ToString() + " team " + std::to_string(team) + " size " +
                                 std::to_string(size) + " pusher " + std::to_string(pusherSize));
                    Battle battle;
                    CardDef& unitCard = MakeUnitCard(battle, 900);
                    unitCard.CellSize = size;
                    CardDef& pusherCard = MakeUnitCard(battle, 901);
                    pusherCard.CellSize = pusherSize;
                    TestMover& pusher = TestMover::Create(
                        battle, pusherCard, team, FieldPosition(c.Cell.X + c.PusherOffset.X, c.Cell.Y + c.PusherOffset.Y));
                    TestMover& unit = TestMover::Create(battle, unitCard, team, c.Cell);
                    // Still placing: the unit is set onto its destination at once.
                    unit.PushedByPlacement(pusher);
                    EXPECT_TRUE(OnTheField(unit.Position())) << unit.Position().ToString();
                    // Once active it walks there.
                    unit.Step = pusher.Step = FieldPosition(0, 0);
                    battle.RunTo(2);
                    unit.PushedByPlacement(pusher);
                    battle.RunTo(20);
                    EXPECT_TRUE(OnTheField(unit.Position())) << unit.Position().ToString();
                }
            }
        }
    }
}

TEST(UnitStateBase, ThreeCardsOnTheCornerCellOfAFourPlayerBattleStayOnTheField) {
    // A peer may send any playable cell; the corner makes the pushes fall back to the edge.
    BattleOptions options;
    options.AllCardUsable = true;
    Battle battle(options, false, 4);
    battle.RunTo(10);
    constexpr std::int32_t Knight = 2;
    battle.BackEnd->UseHand(200, 0, Knight, 1, 1, 0);
    battle.BackEnd->UseHand(200, 2, Knight, 1, 1, 0);
    battle.BackEnd->UseHand(200, 3, Knight, 1, 1, 0);
    battle.RunTo(400);
    for (UnitStateBase* unit : battle.BackEnd->UnitList()) {
        EXPECT_TRUE(OnTheField(unit->Position())) << unit->ToString();
    }
}

TEST(UnitStateBase, ADeadUnitIsNotPushedBackToLife) {
    Battle battle;
    std::vector<std::string> died;
    battle.Observe = [&](const Modules::BattleInterface::BackEndMessage& message) {
        if (dynamic_cast<const Modules::BattleInterface::BackEndMessages::Died*>(&message) != nullptr) {
            died.push_back(message.ToString());
        }
    };
    CardDef& card = MakeUnitCard(battle, 900);
    card.DeathGeneratingUnitId = 3;  // leaves a goblin behind
    card.DeathGeneratingUnitLevel = 0;
    TestMover& pusher = TestMover::Create(battle, MakeUnitCard(battle, 901), 0, FieldPosition(30, 19));
    TestMover& unit = TestMover::Create(battle, card, 0, FieldPosition(30, 19));
    unit.Step = pusher.Step = FieldPosition(0, 0);
    battle.RunTo(2);
    const std::size_t units = battle.BackEnd->UnitList().size();
    unit.HitPoint = 0;
    battle.RunTo(3);  // dies in its update
    ASSERT_TRUE(unit.IsDied());
    // The placed unit's invincibility ends later in the same turn: it pushes what it touches.
    unit.PushedByPlacement(pusher);
    battle.BackEnd->PushedByPlacement(pusher);
    EXPECT_TRUE(unit.IsDied());
    battle.RunTo(10);
    EXPECT_EQ(died.size(), 1u);
    // Its death generation ran once: the dead unit is gone, one goblin stands in its place.
    EXPECT_EQ(battle.BackEnd->UnitList().size(), units);
}

// The per-turn reset runs only after something changed the speeds: an enchantment's values must
// still give way to the card's own the turn after it ran out, and a unit enchanted again later
// must be slowed again.
TEST(UnitStateBase, AnEnchantmentSlowsForItsTurnsThenTheCardsOwnSpeedsComeBack) {
    using Zorvane::JsonSchema::SpecialEffect;
    using Zorvane::JsonSchema::SpecialEffectTarget;
    using Speed = Modules::BattleCore::EffectedParam::SpeedEffect;
    Battle battle;
    CardDef& card = battle.MakeCard(900);
    card.HitPoint = 1000;
    card.AttackTurnPerCycle = 100;
    card.TurnToFire = 40;
    card.AttackRange2 = -1;
    card.RunningTurn = 0;  // no decay
    CardDef& slower = MakeUnitCard(battle, 901);
    slower.RunningTurn = 3;
    slower.CardEffects.emplace_back(SpecialEffect::EffectAttackSpeedDown, SpecialEffectTarget::Hitted, 1, 2048, 0);
    UnitStateBase* unit = battle.Place(card, 1, FieldPosition(60, 19));
    TestMover* attacker = &TestMover::Create(battle, slower, 0, FieldPosition(30, 19));
    attacker->Step = FieldPosition(0, 0);
    battle.RunTo(5);
    EXPECT_EQ(unit->AttackTurnPerCycle(), 100);

    for (const std::int32_t hit : {6, 20}) {
        SCOPED_TRACE(hit);
        battle.RunTo(hit - 1);
        unit->Damaged(*attacker, false);
        // Applied in the three turns after the hit (a value of one half doubles the cycle).
        for (std::int32_t turn = hit; turn < hit + 3; ++turn) {
            battle.RunTo(turn);
            EXPECT_EQ(unit->AttackTurnPerCycle(), 200) << turn;
            EXPECT_EQ(unit->TurnToFire(), 80) << turn;
            EXPECT_EQ(unit->EffectedParam.AttackSpeedEffect, Speed::SpeedDown) << turn;
            EXPECT_TRUE(HasAny(unit->GetStatusFlags(), Modules::BattleInterface::StatusFlags::AttackSpeedDown)) << turn;
        }
        battle.RunTo(hit + 3);
        EXPECT_TRUE(unit->UnitEnchantEffects().empty());
        EXPECT_EQ(unit->AttackTurnPerCycle(), 100);
        EXPECT_EQ(unit->TurnToFire(), 40);
        EXPECT_EQ(unit->EffectedParam.AttackSpeedEffect, Speed::Normal);
        EXPECT_EQ(unit->EffectedParam.CardId, 0);
        EXPECT_FALSE(HasAny(unit->GetStatusFlags(), Modules::BattleInterface::StatusFlags::AttackSpeedDown));
    }
}

// An area effect sets a unit's speeds every turn of its span and nothing else touches the unit:
// the turn after the span the card's own speeds must come back all the same.
TEST(UnitStateBase, AnAreaEffectsSpeedsGiveWayToTheCardsOwnOnceItEnds) {
    using Zorvane::JsonSchema::SpecialEffect;
    using Zorvane::JsonSchema::SpecialEffectTarget;
    using Speed = Modules::BattleCore::EffectedParam::SpeedEffect;
    Battle battle;
    CardDef& card = MakeSpellCard(battle, 36);
    card.RunningTurn = 20;
    card.DefaultItemName = "Mud";
    card.CardEffects.emplace_back(SpecialEffect::EffectMoveSpeedDown, SpecialEffectTarget::Ranging, 1, 2048, 0);
    CardDef& target = MakeTarget(battle, 900);
    target.TurnPerCellMove = 10;
    UnitStateBase* enemy = battle.Place(target, 1, FieldPosition(41, 19));
    battle.RunTo(0);
    CardStateCore* core = CardStateCore::Get(&card, BattleCoreConstants::CardGeneratedType::None,
                                             battle.BackEnd->CurrentTurn(), battle.BackEnd.get(), -1, -1,
                                             &battle.BackEnd->Player(0), -1, false, FieldPosition(40, 19));
    ASSERT_NE(battle.BackEnd->CreateEffect(core, nullptr), nullptr);
    battle.RunTo(5);
    EXPECT_EQ(enemy->EffectedParam.MoveSpeedEffect, Speed::SpeedDown);
    EXPECT_EQ(enemy->EffectedParam.TurnPerCellMove, 20);
    battle.RunTo(40);
    EXPECT_TRUE(battle.BackEnd->EffectList().empty());
    EXPECT_EQ(enemy->EffectedParam.MoveSpeedEffect, Speed::Normal);
    EXPECT_EQ(enemy->EffectedParam.TurnPerCellMove, 10);
    EXPECT_EQ(enemy->EffectedParam.CardId, 0);
}
