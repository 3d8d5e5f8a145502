/*
 * Plays small battles turn by turn and checks on which turn the unit actions announce, strike,
 * move and hand over. Recorder hooks into the battle's message callback and flattens the messages
 * into Seen records, which the tests look up by summon id and kind. A test builds its cards and
 * units, advances with RunTo, and may change a unit between two turns. The Recorder has to be
 * attached before the first turn is played, or the early messages are lost. RecordingFactory takes
 * the place of the item factory, so that shots are noted down instead of flying.
 */
#include "battle_core/actions/UnitActions.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "battle_core/BattleTestSupport.h"
#include "battle_core/TestMover.h"
#include "battle_core/actions/UnitAlgorithm.h"
#include "battle_core/units/BuildingState.h"
#include "battle_core/items/IItemFactory.h"

using namespace BattleTest;
using Modules::BattleInterface::BackEndMessage;
using Modules::BattleInterface::FieldPosition;
namespace M = Modules::BattleInterface::BackEndMessages;
namespace A = Modules::BattleCore::UnitActions;
using Zorvane::JsonSchema::SpecialEffect;
using Zorvane::JsonSchema::SpecialEffectTarget;

namespace {

// What one unit announced, with the fields the tests look at.
struct Seen {
    // The name is typed by hand in Recorder::Add, and the tests look it up by the same spelling; a
    // mistyped kind gives an empty list, not an error.
    std::string Kind;
    std::int32_t Turn = 0;
    // Filled from Target() for the three messages about attacking and from AttackedSummonId() for
    // Damaged. Other kinds leave it at 0, so 0 may just mean that the message has no such field.
    std::int32_t Target = 0;
    std::int32_t Duration = 0;
    FieldPosition Source;
    FieldPosition Destination;
    bool KnockBack = false;
    bool Pushed = false;
    bool Finished = false;
    // Set for JumpStart, JumpingEntry and JumpEnd. Jumping carries a Duration instead.
    std::int32_t StartTurn = 0;
    std::int32_t FinishTurn = 0;
};

// The callback keeps a pointer to this object, so a Recorder must stay where it is while its
// battle runs. It takes over battle.Observe, which leaves room for one recorder per battle.
class Recorder {
public:
    explicit Recorder(Battle& battle) {
        battle.Observe = [this](const BackEndMessage& message) { Add(message); };
    }

    // Messages about summonId, in order, limited to kind when given.
    std::vector<Seen> Of(std::int32_t summonId, const std::string& kind = std::string()) const {
        std::vector<Seen> out;
        for (const auto& [id, seen] : _all) {
            if (id == summonId && (kind.empty() || seen.Kind == kind)) {
                out.push_back(seen);
            }
        }
        return out;
    }
    // Goes through Of, so the turns come in the order of the messages, and an index k here matches
    // index k of Of with the same arguments.
    std::vector<std::int32_t> TurnsOf(std::int32_t summonId, const std::string& kind) const {
        std::vector<std::int32_t> turns;
        for (const Seen& seen : Of(summonId, kind)) {
            turns.push_back(seen.Turn);
        }
        return turns;
    }

private:
    // Finds the message type by trying one cast after another and copies out what the tests need,
    // so nothing refers to the message after the call.
    void Add(const BackEndMessage& message) {
        Seen seen;
        seen.Turn = message.Turn();
        std::int32_t id = -1;
        if (auto* m = dynamic_cast<const M::AttackStart*>(&message)) {
            seen.Kind = "AttackStart", id = m->SummonId(), seen.Target = m->Target();
        } else if (auto* m = dynamic_cast<const M::AttackStay*>(&message)) {
            seen.Kind = "AttackStay", id = m->SummonId(), seen.Target = m->Target();
        } else if (auto* m = dynamic_cast<const M::Attacked*>(&message)) {
            seen.Kind = "Attacked", id = m->SummonId(), seen.Target = m->Target();
        } else if (auto* m = dynamic_cast<const M::AttackFinished*>(&message)) {
            seen.Kind = "AttackFinished", id = m->SummonId(), seen.Finished = m->Finished();
        } else if (auto* m = dynamic_cast<const M::Damaged*>(&message)) {
            seen.Kind = "Damaged", id = m->SummonId(), seen.Target = m->AttackedSummonId();
        } else if (auto* m = dynamic_cast<const M::Stay*>(&message)) {
            seen.Kind = "Stay", id = m->SummonId();
        } else if (auto* m = dynamic_cast<const M::Moving*>(&message)) {
            seen.Kind = "Moving", id = m->SummonId(), seen.Duration = m->DurationTurn();
            seen.Source = m->Source(), seen.Destination = m->Destination();
            seen.KnockBack = m->KnockBack(), seen.Pushed = m->Pushed();
        } else if (auto* m = dynamic_cast<const M::JumpStart*>(&message)) {
            seen.Kind = "JumpStart", id = m->SummonId(), seen.Source = m->Source(), seen.Destination = m->Destination();
            seen.StartTurn = m->StartTurn(), seen.FinishTurn = m->FinishTurn();
        } else if (auto* m = dynamic_cast<const M::JumpingEntry*>(&message)) {
            seen.Kind = "JumpingEntry", id = m->SummonId(), seen.Source = m->Source();
            seen.Destination = m->Destination(), seen.StartTurn = m->StartTurn(), seen.FinishTurn = m->FinishTurn();
        } else if (auto* m = dynamic_cast<const M::Jumping*>(&message)) {
            seen.Kind = "Jumping", id = m->SummonId(), seen.Duration = m->Duration();
            seen.Source = m->Source(), seen.Destination = m->Destination();
        } else if (auto* m = dynamic_cast<const M::JumpEnd*>(&message)) {
            seen.Kind = "JumpEnd", id = m->SummonId(), seen.Source = m->Source(), seen.Destination = m->Destination();
            seen.StartTurn = m->StartTurn(), seen.FinishTurn = m->FinishTurn();
        } else if (dynamic_cast<const M::FieldUnitPaint*>(&message) != nullptr) {
            // A paint message is filed under id 0 rather than under a unit, so tests ask for Of(0,
            // "FieldUnitPaint").
            seen.Kind = "FieldUnitPaint", id = 0;
        } else {
            // Other message types are dropped. A test that wants to see a new one needs a branch
            // above, or its list stays empty.
            return;
        }
        _all.emplace_back(id, seen);
    }

    std::vector<std::pair<std::int32_t, Seen>> _all;
};

// A building that fights but never decays.
CardDef& MakeFighter(Battle& battle, std::int32_t cardId, std::int32_t turnToFire, std::int32_t cycle) {
    // turnToFire and cycle become the F and C of the timing tests. With this range, units three or
    // four cells away are in reach and one ten cells away is not.
    CardDef& card = battle.MakeCard(cardId);
    card.HitPoint = 1000;
    card.RunningTurn = 0;
    card.PlacementTurn = 0;
    card.AttackTarget = Zorvane::JsonSchema::AttackTarget::Ground;
    card.AttackRange2 = 25;
    card.AttackRadius = card.AttackRadius2 = 0;
    // A zero firing speed makes this a melee fighter. Tests that want shots set it to 2
    // afterwards.
    card.FiringSpeed = Modules::Common::FixedInt();
    card.Damage = 10;
    card.TurnToFire = turnToFire;
    card.AttackTurnPerCycle = cycle;
    card.CardEffects.clear();
    return card;
}

// A building that only stands there to be hit.
CardDef& MakeDummy(Battle& battle, std::int32_t cardId, std::int32_t hitPoint) {
    // Starts from the fighter so that both share the zero placement and running turns; the
    // negative range is what keeps it from striking back.
    CardDef& card = MakeFighter(battle, cardId, 0, 0);
    card.HitPoint = hitPoint;
    card.AttackRange2 = -1;
    return card;
}

}  // namespace

// Checks the timing with values at and beyond the edges: the strike comes at least one turn after
// the start, and the cycle ends at least one turn after the strike.
TEST(UnitActions, MeleeStrikeFallsAfterTurnToFireAndTheCycleLastsItsLength) {
    struct Case {
        std::int32_t F;
        std::int32_t C;
    };
    for (const Case c : {Case{3, 10}, Case{1, 2}, Case{9, 10}, Case{0, 10}, Case{5, 5}}) {
        SCOPED_TRACE("F=" + std::to_string(c.F) + " C=" + std::to_string(c.C));
        Battle battle;
        Recorder seen(battle);
        UnitStateBase* attacker = battle.Place(MakeFighter(battle, 900, c.F, c.C), 0, FieldPosition(40, 19));
        UnitStateBase* target = battle.Place(MakeDummy(battle, 901, 1000), 1, FieldPosition(43, 19));
        // The longest cycle here is 11 turns, so 60 turns have room for the three cycles that are
        // compared.
        battle.RunTo(60);

        const auto starts = seen.TurnsOf(attacker->SummonId(), "AttackStart");
        ASSERT_GE(starts.size(), 3u);
        const std::int32_t t0 = starts[0];
        const std::int32_t fire = std::max(c.F, 1);
        // F=3, C=10 gives 3 + 7 = 10 turns. F=0, C=10 strikes after 1 turn and takes 1 + 10 = 11,
        // and F=5, C=5 takes 5 + 1 = 6.
        const std::int32_t cycle = fire + std::max(c.C - c.F, 1);
        // When F lies between 1 and C - 1 neither minimum applies, and the cycle is exactly the
        // length on the card.
        if (c.F >= 1 && c.F < c.C) {
            EXPECT_EQ(cycle, c.C);
        }
        for (std::size_t k = 0; k < 3; ++k) {
            // The cycles join without a gap: while the target lives, the finish of cycle k and the
            // start of cycle k + 1 share a turn.
            const std::int32_t begin = t0 + static_cast<std::int32_t>(k) * cycle;
            EXPECT_EQ(starts[k], begin);
            EXPECT_EQ(seen.TurnsOf(attacker->SummonId(), "Attacked")[k], begin + fire);
            EXPECT_EQ(seen.TurnsOf(target->SummonId(), "Damaged")[k], begin + fire + 1) << "strike one turn later";
            const Seen finished = seen.Of(attacker->SummonId(), "AttackFinished")[k];
            EXPECT_EQ(finished.Turn, begin + cycle);
            EXPECT_TRUE(finished.Finished);
        }
        EXPECT_EQ(seen.Of(attacker->SummonId(), "AttackStart")[0].Target, target->SummonId());
        // The run continues after the third cycle, so the expected loss is taken from the strikes
        // seen, at 10 points a strike.
        const auto strikes = static_cast<std::int32_t>(seen.TurnsOf(target->SummonId(), "Damaged").size());
        EXPECT_EQ(target->HitPoint, 1000 - 10 * strikes);
    }
}

// The weak target has 10 hit points and dies from one strike. The attack starts at t, the blow
// falls at t + 4, the cycle still ends at t + 10, and the next attack starts at t + 11.
TEST(UnitActions, AKillingBlowWaitsOutTheCycleThenTheStayFindsTheNextEnemy) {
    Battle battle;
    Recorder seen(battle);
    UnitStateBase* attacker = battle.Place(MakeFighter(battle, 900, 3, 10), 0, FieldPosition(40, 19));
    UnitStateBase* weak = battle.Place(MakeDummy(battle, 901, 10), 1, FieldPosition(42, 19));
    UnitStateBase* next = battle.Place(MakeDummy(battle, 902, 1000), 1, FieldPosition(44, 19));
    // The id is copied while the unit is alive, because after its death the pointer no longer
    // stands for a unit in battle.
    const std::int32_t weakId = weak->SummonId();
    battle.RunTo(40);

    const auto starts = seen.Of(attacker->SummonId(), "AttackStart");
    ASSERT_GE(starts.size(), 2u);
    EXPECT_EQ(starts[0].Target, weakId);
    EXPECT_EQ(battle.BackEnd->FindUnitState(weakId), nullptr);
    const Seen finished = seen.Of(attacker->SummonId(), "AttackFinished")[0];
    EXPECT_EQ(finished.Turn, starts[0].Turn + 10) << "the cycle runs out after the kill";
    EXPECT_TRUE(finished.Finished);
    // Back to FixedStay, which is not temporary: the next search is one turn later.
    EXPECT_EQ(seen.TurnsOf(attacker->SummonId(), "Stay"), std::vector<std::int32_t>{finished.Turn});
    EXPECT_EQ(starts[1].Target, next->SummonId());
    EXPECT_EQ(starts[1].Turn, finished.Turn + 1);
}

namespace {

// Holds plain copies of what a shot was created with, since the core behind it is given back as
// soon as it has been recorded.
struct Shot {
    bool Bowl;
    std::int32_t Turn;
    const CardDef* Card;
    std::int32_t OwnerSummonId;
    std::int32_t TeamId;
    FieldPosition Position;
    std::int32_t Owner;
    std::int32_t Target;
};

// Notes each shot and creates no item, so a test can check the hand-over without the flight or its
// damage.
class RecordingFactory final : public IItemFactory {
public:
    ItemStateBase* CreateBullet(CardStateCore* core, UnitStateBase& owner, UnitStateBase& target) override {
        return Record(false, core, owner, target);
    }
    ItemStateBase* CreateBowl(CardStateCore* core, UnitStateBase& owner, UnitStateBase& target) override {
        return Record(true, core, owner, target);
    }
    std::vector<Shot> Shots;

private:
    ItemStateBase* Record(bool bowl, CardStateCore* core, UnitStateBase& owner, UnitStateBase& target) {
        // These checks run inside the battle's turn, at the moment the shot is made, and hold for
        // bullets and bowls alike.
        EXPECT_EQ(core->CardGeneratedType, BattleCoreConstants::CardGeneratedType::None);
        EXPECT_FALSE(core->EnablePlacement);
        EXPECT_EQ(core->RequestId, -1);
        Shots.push_back(Shot{bowl, core->CurrentTurn(), core->CardDef, core->OwnerSummonId, core->TeamId,
                             core->Position, owner.SummonId(), target.SummonId()});
        // No item is made that could hold the core, so it goes back here. The fields have to be
        // copied out before this call.
        CardStateCore::Save(core);
        return nullptr;
    }
};

}  // namespace

TEST(UnitActions, AFiringUnitHandsItsShotToTheItemFactoryAtTheStrikeTurn) {
    // Card 43 rolls a bowl; any other firing card shoots a bullet.
    for (const std::int32_t cardId : {903, 43}) {
        SCOPED_TRACE(cardId);
        Battle battle;
        RecordingFactory factory;
        // The back end gets a pointer to the test's own object, which must exist for as long as
        // turns are played.
        battle.BackEnd->SetItemFactory(&factory);
        Recorder seen(battle);
        CardDef& card = MakeFighter(battle, cardId, 4, 12);
        // The non-zero speed turns the strike into a shot; everything else stays as in the melee
        // case.
        card.FiringSpeed = Modules::Common::FixedInt(2);
        UnitStateBase* attacker = battle.Place(card, 0, FieldPosition(40, 19));
        UnitStateBase* target = battle.Place(MakeDummy(battle, 901, 1000), 1, FieldPosition(43, 20));
        battle.RunTo(40);

        const auto starts = seen.TurnsOf(attacker->SummonId(), "AttackStart");
        ASSERT_GE(factory.Shots.size(), 2u);
        for (std::size_t k = 0; k < 2; ++k) {
            const Shot& shot = factory.Shots[k];
            EXPECT_EQ(shot.Bowl, cardId == 43);
            // F is 4, so Attacked comes at the start + 4 and the shot one turn later, the same
            // delay a melee strike has.
            EXPECT_EQ(shot.Turn, starts[k] + 4 + 1);
            EXPECT_EQ(shot.Card, &card);
            EXPECT_EQ(shot.OwnerSummonId, attacker->SummonId());
            EXPECT_EQ(shot.TeamId, 0);
            EXPECT_EQ(shot.Position, FieldPosition(40, 19));
            EXPECT_EQ(shot.Owner, attacker->SummonId());
            EXPECT_EQ(shot.Target, target->SummonId());
        }
        // F=4, C=12 gives 4 + 8 = 12 turns: shooting does not change the length of the cycle.
        EXPECT_EQ(starts[1] - starts[0], 12);
        EXPECT_TRUE(seen.Of(target->SummonId(), "Damaged").empty()) << "a shot deals its damage on arrival";
    }
}

// The reserve is added in the gap between the announced strike at t0 + 4 and the turn in which the
// shot would be made, t0 + 5. The target must therefore be checked at the shot and not just when
// the attack starts.
TEST(UnitActions, AShotAtATargetAlreadyCoveredCreatesNothingAndTheCycleRunsOut) {
    Battle battle;
    RecordingFactory factory;
    battle.BackEnd->SetItemFactory(&factory);
    Recorder seen(battle);
    CardDef& card = MakeFighter(battle, 903, 4, 12);
    card.FiringSpeed = Modules::Common::FixedInt(2);
    UnitStateBase* attacker = battle.Place(card, 0, FieldPosition(40, 19));
    UnitStateBase* target = battle.Place(MakeDummy(battle, 901, 100), 1, FieldPosition(43, 20));
    battle.RunTo(1);
    const std::int32_t t0 = seen.TurnsOf(attacker->SummonId(), "AttackStart").at(0);
    battle.RunTo(t0 + 4);
    ASSERT_EQ(seen.TurnsOf(attacker->SummonId(), "Attacked"), std::vector<std::int32_t>{t0 + 4});
    // Another shot already in flight covers its hit points before this one leaves.
    target->AddReserveDamage(12345, 100);
    // Goes one turn past the end of the cycle at t0 + 12, by which time the attacker has announced
    // its stay.
    battle.RunTo(t0 + 13);
    EXPECT_TRUE(factory.Shots.empty());
    const auto finished = seen.Of(attacker->SummonId(), "AttackFinished");
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].Turn, t0 + 12);
    EXPECT_TRUE(finished[0].Finished);
    EXPECT_EQ(seen.TurnsOf(attacker->SummonId(), "Stay"), std::vector<std::int32_t>{t0 + 12});
}

// The attacker stands at X 47 and the unit at X 50, so the throw goes away from the attacker, to X
// 53. The unit keeps its old cell until the last turn of the throw.
TEST(UnitActions, KnockBackThrowsThreeCellsOverEightyTurnsAndCancelsTheStep) {
    // A walking unit mid-step, and a building (which must not hang on landing in Moved).
    for (const bool walking : {true, false}) {
        SCOPED_TRACE(walking ? "walking" : "building");
        Battle battle;
        Recorder seen(battle);
        // A dummy never attacks by itself, so the one hit is the direct Damaged call below, at a
        // known turn.
        CardDef& hitter = MakeDummy(battle, 900, 1000);
        hitter.CardEffects.emplace_back(SpecialEffect::KnockBackAttack, SpecialEffectTarget::Undefined, 1, 0, 0);
        UnitStateBase* attacker = battle.Place(hitter, 0, FieldPosition(47, 19));
        UnitStateBase* unit = nullptr;
        // Kept beside unit because Step and MovedCells exist only on TestMover; it stays null for
        // the building.
        TestMover* mover = nullptr;
        if (walking) {
            CardDef& card = MakeUnitCard(battle, 901);
            card.IsKnockBack = true;
            mover = &TestMover::Create(battle, card, 1, FieldPosition(50, 19));
            mover->Step = FieldPosition(-1, 0);
            unit = mover;
        } else {
            CardDef& card = MakeDummy(battle, 901, 1000);
            card.IsKnockBack = true;
            unit = battle.Place(card, 1, FieldPosition(50, 19));
        }
        battle.RunTo(5);
        if (walking) {
            // The step began at turn 0 and takes 20 turns, so at turn 5 the unit is still on X 50
            // while heading for X 49.
            ASSERT_EQ(seen.Of(unit->SummonId(), "Moving").size(), 1u);
            EXPECT_EQ(seen.Of(unit->SummonId(), "Moving")[0].Destination, FieldPosition(49, 19));
        }
        unit->Damaged(*attacker, false);
        ASSERT_EQ(unit->CurrentAction()->Kind(), UnitActionKind::KnockBack);
        const Seen thrown = seen.Of(unit->SummonId(), "Moving").back();
        EXPECT_TRUE(thrown.KnockBack);
        EXPECT_FALSE(thrown.Pushed);
        EXPECT_EQ(thrown.Duration, 80);
        EXPECT_EQ(thrown.Source, FieldPosition(50, 19));
        EXPECT_EQ(thrown.Destination, FieldPosition(53, 19));

        // The hit comes after turn 5, so the first count is turn 6. Turn 84 is the 79th count and
        // turn 85 the 80th, on which the unit lands.
        battle.RunTo(84);
        EXPECT_EQ(unit->Position(), FieldPosition(50, 19)) << "79 counts so far";
        battle.RunTo(85);
        EXPECT_EQ(unit->Position(), FieldPosition(53, 19));
        if (walking) {
            // The throw over three cells reports 4096, the same raw distance as one straight step,
            // and the cancelled step reports nothing.
            EXPECT_EQ(mover->MovedCells, std::vector<std::int32_t>{4096});
            EXPECT_TRUE(seen.Of(0, "FieldUnitPaint").empty()) << "a throw paints nothing";
            // The walker chooses its next step in the landing turn, from X 53 to X 52.
            EXPECT_EQ(seen.Of(unit->SummonId(), "Moving").back().Destination, FieldPosition(52, 19));
        } else {
            EXPECT_EQ(unit->CurrentAction()->Kind(), UnitActionKind::FixedStay);
        }
    }
}

// The announced duration and the real one differ, and both are pinned. The unit is pushed after
// turn 3, so turn 7 is the fourth call and turn 8 the fifth, on which it arrives.
TEST(UnitActions, APushArrivesOnItsFifthCallWhileItsMessageAnnouncesTen) {
    Battle battle;
    Recorder seen(battle);
    TestMover& pusher = TestMover::Create(battle, MakeUnitCard(battle, 900), 0, FieldPosition(30, 19));
    // A zero step keeps both movers in place, so a change of cell can come only from the push.
    pusher.Step = FieldPosition(0, 0);
    TestMover& unit = TestMover::Create(battle, MakeUnitCard(battle, 901), 0, FieldPosition(30, 19));
    unit.Step = FieldPosition(0, 0);
    battle.RunTo(3);
    unit.PushedByPlacement(pusher);
    ASSERT_EQ(unit.CurrentAction()->Kind(), UnitActionKind::Pushed);
    // Even a zero step announces Moving, so the push is the last such message and not necessarily
    // the first.
    const Seen push = seen.Of(unit.SummonId(), "Moving").back();
    EXPECT_TRUE(push.Pushed);
    EXPECT_FALSE(push.KnockBack);
    EXPECT_EQ(push.Duration, 10);
    EXPECT_EQ(push.Destination, FieldPosition(31, 19)) << "same cell: team 0 goes toward higher X";
    // A second push while pushed changes nothing.
    const std::size_t announced = seen.Of(unit.SummonId(), "Moving").size();
    unit.PushedByPlacement(pusher);
    EXPECT_EQ(seen.Of(unit.SummonId(), "Moving").size(), announced);
    EXPECT_EQ(unit.CurrentAction()->Kind(), UnitActionKind::Pushed);

    battle.RunTo(7);
    EXPECT_EQ(unit.Position(), FieldPosition(30, 19));
    battle.RunTo(8);
    EXPECT_EQ(unit.Position(), FieldPosition(31, 19));
    EXPECT_TRUE(unit.MovedCells.empty()) << "a push reports no distance";
}

// A stun lasts the RunningTurn of the card that caused it. A further stun sets the remaining turns
// to the larger of the two values and does not add them up.
TEST(UnitActions, AStunHoldsTheUnitAndASecondStunOnlyLengthensIt) {
    Battle battle;
    Recorder seen(battle);
    CardDef& longStun = MakeDummy(battle, 900, 1000);
    longStun.RunningTurn = 50;
    CardDef& shortStun = MakeDummy(battle, 902, 1000);
    shortStun.RunningTurn = 30;
    CardDef& longerStun = MakeDummy(battle, 903, 1000);
    longerStun.RunningTurn = 80;
    UnitStateBase* a = battle.Place(longStun, 0, FieldPosition(10, 2));
    UnitStateBase* b = battle.Place(shortStun, 0, FieldPosition(14, 2));
    UnitStateBase* c = battle.Place(longerStun, 0, FieldPosition(18, 2));
    TestMover& unit = TestMover::Create(battle, MakeUnitCard(battle, 901), 1, FieldPosition(60, 19));
    unit.Step = FieldPosition(0, 0);
    battle.RunTo(10);
    const std::size_t movesBefore = seen.Of(unit.SummonId(), "Moving").size();

    unit.Damaged(*a, true);
    ASSERT_EQ(unit.CurrentAction()->Kind(), UnitActionKind::Stunned);
    // The reference stays good for the later checks because a further stun changes this same
    // action instead of creating one.
    auto& stun = static_cast<A::Stunned&>(*unit.CurrentAction());
    EXPECT_EQ(stun.CardId, 900);
    EXPECT_EQ(stun.BeginTurn, 10);
    // Begins at turn 10 with a card of 50 turns, hence 60. This is the announced end, which the
    // later stuns leave alone.
    EXPECT_EQ(stun.EndTurn, 60);
    battle.RunTo(20);  // ten counts
    EXPECT_EQ(stun.RemainingTurn, 40);
    EXPECT_TRUE(unit.EffectedParam.Stun);
    // 30 turns against 40 still remaining changes nothing; the card of 80 turns below raises the
    // count to 80.
    unit.Damaged(*b, true);
    EXPECT_EQ(unit.CurrentAction(), &stun);
    EXPECT_EQ(stun.RemainingTurn, 40);
    unit.Damaged(*c, true);
    EXPECT_EQ(unit.CurrentAction(), &stun);
    EXPECT_EQ(stun.RemainingTurn, 80);
    EXPECT_EQ(stun.EndTurn, 60) << "the announced end does not move";
    EXPECT_EQ(stun.CardId, 900);

    // The longer stun was set after turn 20, so turn 99 is the 79th count and turn 100 the 80th.
    battle.RunTo(99);
    EXPECT_EQ(unit.StunnedCalls, 0);
    EXPECT_EQ(seen.Of(unit.SummonId(), "Moving").size(), movesBefore) << "no step while stunned";
    battle.RunTo(100);
    EXPECT_EQ(unit.StunnedCalls, 1);
    EXPECT_EQ(unit.CurrentAction()->Kind(), UnitActionKind::MovableStay);
    // The stun action ends at turn 100, but the Stun flag is cleared and the next step taken one
    // turn later.
    battle.RunTo(101);
    EXPECT_FALSE(unit.EffectedParam.Stun);
    EXPECT_EQ(seen.Of(unit.SummonId(), "Moving").size(), movesBefore + 1);
}

// Follows a jump from its announcement at t: the flight begins at t + 50, the landing comes at t +
// 120 and the walk goes on at t + 170. An entry jump keeps the same times and differs in its first
// message and starting point.
TEST(UnitActions, AJumpTakesOffLandsAfterItsFlyingTimeAndWalksOn) {
    for (const bool entry : {false, true}) {
        SCOPED_TRACE(entry ? "entry" : "across");
        Battle battle;
        Recorder seen(battle);
        TestMover& unit = TestMover::Create(battle, MakeUnitCard(battle, 900), 0, FieldPosition(30, 19));
        // The entry starts at X -14, outside the field, while the other jump starts on the unit's
        // own cell.
        unit.Jump = JumpUnitParams{entry ? FieldPosition(-14, 19) : FieldPosition(30, 19), FieldPosition(40, 19), 70,
                                   10.0f, 0, 0};
        unit.JumpEntry = entry;
        battle.RunTo(200);

        const std::string takeOff = entry ? "JumpingEntry" : "JumpStart";
        const auto start = seen.Of(unit.SummonId(), takeOff);
        ASSERT_EQ(start.size(), 1u);
        const std::int32_t t = start[0].Turn;
        EXPECT_EQ(start[0].Source, unit.Jump->JumpPosition);
        EXPECT_EQ(start[0].Destination, FieldPosition(40, 19));
        EXPECT_EQ(start[0].StartTurn, t + 50);
        EXPECT_EQ(start[0].FinishTurn, t + 70 + 50);
        // The action writes its turns back through JumpParams(), so the unit's own Jump shows them
        // as well.
        EXPECT_EQ(unit.Jump->JumpStartTurn, t + 50);
        EXPECT_EQ(unit.Jump->JumpFinishTurn, t + 120);

        const auto flight = seen.Of(unit.SummonId(), "Jumping");
        ASSERT_EQ(flight.size(), 1u);
        EXPECT_EQ(flight[0].Turn, t + 50);
        EXPECT_EQ(flight[0].Duration, 70);
        const auto landing = seen.Of(unit.SummonId(), "JumpEnd");
        ASSERT_EQ(landing.size(), 1u);
        EXPECT_EQ(landing[0].Turn, t + 50 + 70);
        // TestMover::MoveAlgorithmMove puts the unit on the target cell before JumpEnd is
        // announced, so source and destination are the same cell.
        EXPECT_EQ(landing[0].Source, FieldPosition(40, 19)) << "set down on the target";
        // The turns in JumpEnd count from the landing at t + 120: 50 turns more until the unit may
        // walk, and 100 until the announced finish.
        EXPECT_EQ(landing[0].StartTurn, t + 170);
        EXPECT_EQ(landing[0].FinishTurn, t + 220);
        const auto walk = seen.Of(unit.SummonId(), "Moving");
        ASSERT_FALSE(walk.empty());
        EXPECT_EQ(walk[0].Turn, t + 100 + 70);
        EXPECT_EQ(walk[0].Source, FieldPosition(40, 19));
    }
}

// The flying time has to be set when the action is created, on its own, because in this mode no
// enter message is made.
TEST(UnitActions, ATakeOffKnowsItsFlyingTimeEvenWhenItAnnouncesNothing) {
    Battle battle;
    TestMover& unit = TestMover::Create(battle, MakeUnitCard(battle, 900), 0, FieldPosition(30, 19));
    unit.Jump = JumpUnitParams{FieldPosition(30, 19), FieldPosition(40, 19), 77, 10.0f, 0, 0};
    A::JumpStart* first = A::JumpStart::Create(unit);
    // Puts an action that holds 77 into the pool, so that the next JumpStart::Create can receive
    // it with the old value.
    first->SaveToPool();
    // Getting off a vehicle announces no jump; the pooled action must not keep the old 77.
    unit.Algorithm = UnitMoveAlgorithmKind::GettingOffVehicle;
    unit.Jump->Duration = 33;
    // Both actions are created before the loop body runs, and each is given back at its end
    // because it never becomes a unit's current action.
    for (UnitAction* action : {static_cast<UnitAction*>(A::JumpStart::Create(unit)),
                               static_cast<UnitAction*>(A::JumpingEntry::Create(unit))}) {
        EXPECT_TRUE(action->CreateEnterMessage() == nullptr);
        // FlyingTime is a separate member of each action type, so the cast has to follow the kind.
        const std::int32_t flying = action->Kind() == UnitActionKind::JumpStart
                                        ? static_cast<A::JumpStart*>(action)->FlyingTime
                                        : static_cast<A::JumpingEntry*>(action)->FlyingTime;
        EXPECT_EQ(flying, 33);
        action->SaveToPool();
    }
}

TEST(UnitActions, AStepLastsItsTurnsPerCellLongerDiagonallyAndStopsAtAFriend) {
    struct Case {
        FieldPosition step;
        std::int32_t turnPerCell;
        std::int32_t duration;
        std::int32_t movedRaw;
    };
    // A diagonal step takes one and a half times as long, rounded down: 7 turns become 10 and 1
    // stays 1. Its distance is 6144, against 4096 for a straight step. A step onto the unit's own
    // cell lasts one turn and still reports 4096.
    for (const Case c : {Case{{1, 0}, 7, 7, 4096}, Case{{1, 1}, 7, 10, 6144}, Case{{1, -1}, 1, 1, 6144},
                         Case{{0, 0}, 7, 1, 4096}}) {
        SCOPED_TRACE(c.step.ToString() + " T=" + std::to_string(c.turnPerCell));
        Battle battle;
        Recorder seen(battle);
        CardDef& card = MakeUnitCard(battle, 900);
        card.TurnPerCellMove = c.turnPerCell;
        TestMover& unit = TestMover::Create(battle, card, 0, FieldPosition(30, 19));
        unit.Step = c.step;
        // The first step is announced at turn 0, so its duration is also the number of its arrival
        // turn.
        battle.RunTo(0);
        const Seen step = seen.Of(unit.SummonId(), "Moving").at(0);
        EXPECT_EQ(step.Duration, c.duration);
        EXPECT_EQ(step.Destination, FieldPosition(30 + c.step.X, 19 + c.step.Y));
        // With a duration of 1 this asks for turn 0 again, which has been played, and nothing may
        // have been reported yet.
        battle.RunTo(c.duration - 1);
        EXPECT_TRUE(unit.MovedCells.empty());
        battle.RunTo(c.duration);
        EXPECT_EQ(unit.Position(), step.Destination);
        EXPECT_EQ(unit.MovedCells, std::vector<std::int32_t>{c.movedRaw});
        // The next step is chosen in the arrival turn.
        EXPECT_EQ(seen.Of(unit.SummonId(), "Moving").at(1).Turn, c.duration);
    }

    // A reserved destination is clamped into the field.
    Battle battle;
    TestMover& unit = TestMover::Create(battle, MakeUnitCard(battle, 900), 0, FieldPosition(2, 35));
    // A given cell takes the place of the nullopt that TestMover passes. X 0 is raised to 1 and Y
    // 40 lowered to 36.
    A::Moving* clamped = A::Moving::Create(unit, FieldPosition(0, 40));
    EXPECT_EQ(clamped->Destination, FieldPosition(1, 36));
    // The action was never made current, so the test has to return it itself.
    clamped->SaveToPool();

    // A unit of the own team in the way stops the step; an enemy does not.
    for (const std::int32_t otherTeam : {0, 1}) {
        Battle fight;
        TestMover& walker = TestMover::Create(fight, MakeUnitCard(fight, 900), 0, FieldPosition(30, 19));
        CardDef& blocker = MakeUnitCard(fight, 901);
        TestMover& other = TestMover::Create(fight, blocker, otherTeam, FieldPosition(31, 19));
        other.Step = FieldPosition(0, 0);
        // A step takes 20 turns, so 40 turns are enough for two: past an enemy the walker reaches
        // X 32, and behind a friend it stays on X 30.
        fight.RunTo(40);
        EXPECT_EQ(walker.Position(), otherTeam == 0 ? FieldPosition(30, 19) : FieldPosition(32, 19)) << otherTeam;
    }
}

// The step remembers its last collision check while no cell changes: a friend that arrives on
// the destination in the middle of a step, or an enemy there that leaves it for a friend, must
// still stop it in the next turn.
TEST(UnitActions, AFriendArrivingInTheMiddleOfAStepStopsIt) {
    for (const bool enemyFirst : {false, true}) {
        SCOPED_TRACE(enemyFirst ? "enemy there first" : "cell empty first");
        Battle battle;
        CardDef& card = MakeUnitCard(battle, 900);
        card.TurnPerCellMove = 20;
        TestMover& walker = TestMover::Create(battle, card, 0, FieldPosition(30, 19));
        TestMover* enemy = nullptr;
        if (enemyFirst) {
            enemy = &TestMover::Create(battle, MakeUnitCard(battle, 902), 1, FieldPosition(31, 19));
            enemy->Step = FieldPosition(0, 0);
        }
        // Turn 5 is well inside the step that would end at turn 20, so at least one collision
        // check has found the way free.
        battle.RunTo(5);
        ASSERT_EQ(walker.CurrentAction()->Kind(), UnitActionKind::Moving);
        if (enemy != nullptr) {
            // The enemy makes room for the friend between two turns, so the destination is
            // occupied before and after, first by a unit that does not block and then by one that
            // does.
            enemy->SetPosition(FieldPosition(31, 25));
        }
        TestMover& friendly = TestMover::Create(battle, MakeUnitCard(battle, 901), 0, FieldPosition(31, 19));
        friendly.Step = FieldPosition(0, 0);
        // Far beyond turn 20, so a walker still on X 30 was stopped and is not just late.
        battle.RunTo(40);
        EXPECT_EQ(walker.Position(), FieldPosition(30, 19));
    }
}

// Uncharged, the unit waits in AttackStay, and setting Charged releases it. TestMover::Attacked
// takes the charge away again, which is why the finished cycle leads back to waiting and the run
// sees one attack.
TEST(UnitActions, AChargeUnitHoldsItsTargetUntilChargedAndEndsItsCycleAfterNinetyFiveTurns) {
    Battle battle;
    Recorder seen(battle);
    CardDef& card = MakeUnitCard(battle, 900);
    card.AttackRange2 = 25;
    card.TurnToFire = 5;
    // Much longer than 95, so the card's own cycle could not end within the 200 turns and be
    // mistaken for the charge cycle.
    card.AttackTurnPerCycle = 300;
    card.Damage = 1;
    TestMover& wolf = TestMover::Create(battle, card, 0, FieldPosition(40, 19));
    wolf.Step = FieldPosition(0, 0);
    wolf.Charge = true;
    wolf.Charged = false;
    UnitStateBase* target = battle.Place(MakeDummy(battle, 901, 1000), 1, FieldPosition(43, 19));
    battle.RunTo(10);
    const auto waiting = seen.Of(wolf.SummonId(), "AttackStay");
    ASSERT_EQ(waiting.size(), 1u) << "the same waiting action stays current";
    EXPECT_EQ(waiting[0].Target, target->SummonId());
    EXPECT_TRUE(seen.Of(wolf.SummonId(), "AttackStart").empty());

    wolf.Charged = true;
    battle.RunTo(200);
    const auto starts = seen.TurnsOf(wolf.SummonId(), "AttackStart");
    ASSERT_GE(starts.size(), 1u);
    // TurnToFire is 5 and the blow falls one turn after the strike, hence 6.
    EXPECT_EQ(seen.TurnsOf(target->SummonId(), "Damaged").at(0), starts[0] + 6);
    // The strike uses the charge up: the cycle is 95 turns and ends in waiting again.
    const auto finished = seen.Of(wolf.SummonId(), "AttackFinished");
    ASSERT_GE(finished.size(), 1u);
    EXPECT_EQ(finished[0].Turn, starts[0] + 95);
    // One wait before the charge and one after the attack.
    EXPECT_EQ(seen.Of(wolf.SummonId(), "AttackStay").size(), 2u);
    EXPECT_EQ(wolf.AttackedCalls, 1);
}

// TestMover answers with a new MovableStay each time it is asked, so the second pass would loop
// forever within turn 0 without its guard.
TEST(UnitActions, AChainOfTemporaryActionsThatNeverHandsOverFailsLoudlyInEveryBuild) {
    Battle battle;
    TestMover& unit = TestMover::Create(battle, MakeUnitCard(battle, 900), 0, FieldPosition(30, 19));
    unit.NeverSettles = true;
    EXPECT_THROW(battle.RunTo(0), std::logic_error);
    // The guard itself: MaxRounds rounds pass, the next one fails.
    TemporaryActionGuard guard;
    // The guard accepts null for the action, so its limit can be tested without a unit.
    for (std::int32_t i = 0; i < TemporaryActionGuard::MaxRounds; ++i) {
        guard.Round(nullptr);
    }
    EXPECT_THROW(guard.Round(nullptr), std::logic_error);
}

// AttackFinished holds the action that is to follow it. If it is replaced before handing over, it
// has to return that action to the pool, or a stay is lost each time.
TEST(UnitActions, AnAttackEndReplacedBeforeHandingOverGivesItsNextActionBack) {
    Battle battle;
    TestMover& unit = TestMover::Create(battle, MakeUnitCard(battle, 900), 0, FieldPosition(30, 19));
    auto& stays = battle.Pools.Pool<A::MovableStay>();
    // Read while the unit's first stay is in use. That stay returns in the first round, which is
    // the + 1 at the end.
    const int made = stays.GetCount();
    for (int i = 0; i < 20; ++i) {
        // The first change makes AttackFinished the owner of a fresh stay, and the second replaces
        // it before it has played a turn. A lost stay per round would add up to 20.
        unit.ChangeAction(A::AttackFinished::Create(unit, unit.CreateStayAction(), true));
        unit.ChangeAction(A::Died::Create(unit, false));
    }
    // Every next action came back, and so did the unit's first stay.
    EXPECT_EQ(stays.GetCount(), made + 1);
}

// A fort at rest skips its stay's pass while nobody can be in reach; an enemy that steps into
// reach (or is placed there) is taken at the very next turn, as by a search every turn.
TEST(UnitActions, AFortAtRestTakesAnEnemyThatComesIntoReachAtOnce) {
    Battle battle;
    FortState& fort = battle.Fort(1, 0);
    const FieldPosition at = fort.Position();
    // Gives the fort time to settle into its stay; the assertion below makes sure that it did.
    battle.RunTo(200);
    ASSERT_EQ(fort.CurrentAction()->Kind(), UnitActionKind::FixedStay);
    CardDef& card = MakeUnitCard(battle, 900);
    card.HitPoint = 100000;
    TestMover& enemy = TestMover::Create(battle, card, 0, FieldPosition(5, 5));
    enemy.Step = FieldPosition(0, 0);
    const FieldPosition near(at.X - 4, at.Y);
    // Confirms that the chosen cell really is in reach, or the last check would say nothing about
    // the skipped search.
    ASSERT_TRUE(UnitAlgorithm::IsTargetInAttackRange(fort, card, near));
    battle.RunTo(battle.NextTurn() + 50);
    EXPECT_EQ(fort.CurrentAction()->Kind(), UnitActionKind::FixedStay) << "nobody in reach";
    enemy.SetPosition(near);
    // NextTurn() is the turn not yet played, so this plays a single turn, and the fort has no
    // second chance to notice the enemy.
    battle.RunTo(battle.NextTurn());
    EXPECT_NE(fort.CurrentAction()->Kind(), UnitActionKind::FixedStay) << "taken in the turn after the step";
}

// A building at rest and a walker in the middle of a long step both skip their search while
// their last one found nobody and no enemy entered a block since; an enemy placed in reach is
// still taken as soon as it can be: by the walker in the same turn, by the building one turn
// later (its pass comes before the new unit's placement ends).
TEST(UnitActions, AUnitThatFoundNobodyTakesAnEnemyPlacedInReachAtOnce) {
    for (const bool walker : {false, true}) {
        SCOPED_TRACE(walker ? "walker" : "building");
        Battle battle;
        UnitStateBase* unit = nullptr;
        if (walker) {
            CardDef& card = MakeUnitCard(battle, 900);
            card.AttackRange2 = 25;
            card.TurnToFire = 3;
            card.AttackTurnPerCycle = 10;
            // One step lasts 1000 turns, so the walker is in the middle of its first step for the
            // whole test.
            card.TurnPerCellMove = 1000;
            unit = &TestMover::Create(battle, card, 0, FieldPosition(30, 19));
        } else {
            unit = battle.Place(MakeFighter(battle, 900, 3, 10), 0, FieldPosition(30, 19));
        }
        const UnitActionKind resting = walker ? UnitActionKind::Moving : UnitActionKind::FixedStay;
        battle.RunTo(battle.NextTurn() + 50);
        ASSERT_EQ(unit->CurrentAction()->Kind(), resting) << "nobody in reach";
        const std::int32_t placed = battle.NextTurn();
        const UnitStateBase* enemy = battle.Place(MakeDummy(battle, 901, 1000), 1, FieldPosition(33, 19));
        const std::int32_t taken = walker ? placed : placed + 1;
        // For the walker this is a turn already played, so its state is checked right after the
        // placement. For the building it plays the turn in which the enemy is placed.
        battle.RunTo(taken - 1);
        ASSERT_EQ(unit->CurrentAction()->Kind(), resting);
        battle.RunTo(taken);
        ASSERT_EQ(unit->CurrentAction()->Kind(), UnitActionKind::AttackStart);
        // The kind was asserted just above, which makes the cast valid; the id shows that the
        // attack is aimed at the placed enemy.
        EXPECT_EQ(static_cast<const UnitActions::AttackStart*>(unit->CurrentAction())->AttackTargetSummonId(),
                  enemy->SummonId());
    }
}

// While its target is dead, an attack start needs only whether a search would find anyone before
// its count ends, and the unit found the turn before answers that until it drops out: out of
// reach, dead or not targetable. Then the next search finds nobody and the attack ends that turn.
TEST(UnitActions, AnAttackWhoseTargetDiedEndsOnceTheNextEnemyDropsOut) {
    using Modules::BattleInterface::StatusFlags;
    enum class DropOut { Leaves, Dies, TurnsInvincible };
    for (const DropOut how : {DropOut::Leaves, DropOut::Dies, DropOut::TurnsInvincible}) {
        // The trace shows the case as a number: 0 for leaving, 1 for dying, 2 for turning
        // invincible.
        SCOPED_TRACE(static_cast<int>(how));
        Battle battle;
        Recorder seen(battle);
        // The count of 40 turns leaves room to kill the target, wait five turns and drop the
        // second enemy before the strike would fall.
        UnitStateBase& fighter = *battle.Place(MakeFighter(battle, 900, 40, 60), 0, FieldPosition(30, 19));
        CardDef& card = MakeUnitCard(battle, 901);
        // The first enemy is three cells away and the second four, and the test counts on the
        // nearer one being chosen.
        TestMover& first = TestMover::Create(battle, card, 1, FieldPosition(33, 19));
        TestMover& second = TestMover::Create(battle, card, 1, FieldPosition(34, 19));
        first.Step = second.Step = FieldPosition(0, 0);
        std::int32_t turn = battle.NextTurn();
        // Plays one turn at a time, to stop as soon as the attack begins. The limit of 200 ends
        // the loop if it never does, and the assertion after it reports that.
        for (; fighter.CurrentAction()->Kind() != UnitActionKind::AttackStart && turn < 200; ++turn) {
            battle.RunTo(turn);
        }
        ASSERT_EQ(fighter.CurrentAction()->Kind(), UnitActionKind::AttackStart);
        ASSERT_EQ(static_cast<const A::AttackStart*>(fighter.CurrentAction())->AttackTargetSummonId(),
                  first.SummonId());
        first.HitPoint = 0;
        battle.RunTo(battle.NextTurn() + 5);
        ASSERT_EQ(fighter.CurrentAction()->Kind(), UnitActionKind::AttackStart) << "the second one is in reach";
        switch (how) {
            case DropOut::Leaves:
                // Ten cells from the fighter and out of its reach, while the unit stays alive and
                // targetable.
                second.SetPosition(FieldPosition(40, 19));
                break;
            case DropOut::Dies:
                second.HitPoint = 0;
                break;
            case DropOut::TurnsInvincible:
                // Adds the flag to those already set, so the unit's other flags are unchanged.
                second.SetSystemFlags(second.SystemFlags() | StatusFlags::Invinsible);
                break;
        }
        // The first turn after the change. The attack has to end in just this turn, long before
        // its count of 40 runs out.
        const std::int32_t dropped = battle.NextTurn();
        battle.RunTo(dropped);
        const auto ends = seen.Of(fighter.SummonId(), "AttackFinished");
        ASSERT_EQ(ends.size(), 1u);
        EXPECT_EQ(ends[0].Turn, dropped);
        // Not finished, because the attack was broken off before its strike; for the same reason
        // no Attacked message may exist.
        EXPECT_FALSE(ends[0].Finished);
        EXPECT_TRUE(seen.Of(fighter.SummonId(), "Attacked").empty());
    }
}
