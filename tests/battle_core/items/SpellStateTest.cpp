/*
 * Checks when, where and how often spells announce themselves, strike and disappear, mostly by
 * running small simulated battles. Apart from the card id table, a test shapes a card, casts it
 * and advances the battle with RunTo; where events matter, a SpellRecorder is attached before the
 * cast and queried afterwards. A placed spell spends 50 turns in placement, then flies, waits or
 * sweeps, and then enters Invoke. Invoke strikes one turn after it is entered, and the spell is
 * destroyed RunningTurn + 2 turns after that entry. The expected turns are sums of these phases,
 * so changing the length of one phase shifts numbers in several tests.
 */
#include "battle_core/items/SpellState.h"

#include <gtest/gtest.h>

#include <vector>

#include "battle_core/SpellTestSupport.h"
#include "battle_core/backend/IBattlePresentation.h"
#include "battle_core/items/SpellActions.h"

using namespace BattleTest;
using Modules::BattleCore::SpellActions::AttackMove;
using Modules::BattleCore::SpellActions::Invoke;
using Zorvane::JsonSchema::SpecialEffect;
using Zorvane::JsonSchema::SpecialEffectTarget;

namespace {

// Card ids of the effect kinds.
constexpr std::int32_t AttackSpell = 1;
constexpr std::int32_t EffectSpell = 25;
constexpr std::int32_t StunAndEffectSpell = 29;
constexpr std::int32_t StunSpell = 39;
constexpr std::int32_t RectSpell = 48;
constexpr std::int32_t SweepSpell = 49;

}  // namespace

TEST(SpellState, TheEffectKindComesFromTheCardIdAndAnyOtherCardAttacks) {
    // Effect is reached from two ids, 25 and 36, so the mapping is not one id per kind. The ids 0,
    // 7, 15 and 30001 have no kind of their own and pin the fallback to Attack.
    const std::pair<std::int32_t, Invoke::Type> rows[] = {
        {1, Invoke::Type::Attack},        {15, Invoke::Type::Attack},     {25, Invoke::Type::Effect},
        {29, Invoke::Type::StunAndEffect}, {30001, Invoke::Type::Attack}, {39, Invoke::Type::Stun},
        {36, Invoke::Type::Effect},        {48, Invoke::Type::AttackRect}, {49, Invoke::Type::AttackMove},
        {7, Invoke::Type::Attack},         {0, Invoke::Type::Attack},
    };
    for (const auto& [cardId, type] : rows) {
        EXPECT_EQ(Invoke::GetSpellType(cardId), type) << cardId;
    }
}

// The start keeps the target's row and takes only its column from the team: -14 for player 0, 105
// for player 1. The duration is the floored length times TurnPerBulletMove, so a cell at (60, 19)
// for player 1 gives 105 - 60 = 45 and 45 * 2 = 90 turns.
TEST(SpellState, AFlyingSpellComesFromItsTeamsStartColumnAndTakesItsSpeedTimesTheWholeLength) {
    struct Row {
        std::int32_t Player;
        FieldPosition Cell;
        FieldPosition Start;
        std::int32_t Duration;
    };
    // Lengths 44, floor(sqrt(44^2 + 9^2)) = 44, and 45 from the other side.
    const Row rows[] = {{0, {30, 19}, {-14, 19}, 88}, {0, {30, 10}, {-14, 19}, 88}, {1, {60, 19}, {105, 19}, 90}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Cell.ToString());
        Battle battle;
        SpellRecorder seen(battle);
        CardDef& card = MakeSpellCard(battle, AttackSpell);
        card.TurnPerBulletMove = 2;
        // Casting at turn 10 instead of 0 keeps the birth turn and the placement turn apart from
        // the plain constants, so an event that reported a relative turn would fail.
        battle.RunTo(10);
        SpellState* spell = CastSpell(battle, card, row.Player, row.Cell);
        ASSERT_NE(spell, nullptr);
        // The id is taken while the spell is live, because the battle then runs past its removal
        // and the recorder is queried by id alone.
        const std::int32_t id = spell->SummonId();
        EXPECT_TRUE(seen.Of("CreateSpell").empty()) << "a placed spell announces itself when placed";
        // The longest row ends at 60 + 90 + 1 = 151, so turn 200 leaves room to see a second,
        // unwanted event as well as the empty spell list.
        battle.RunTo(200);

        const auto created = seen.Of("CreateSpell", id);
        ASSERT_EQ(created.size(), 1u);
        const std::int32_t placed = 10 + 50;
        EXPECT_EQ(created[0].Turn, placed);
        EXPECT_EQ(created[0].BirthTurn, 10);
        EXPECT_EQ(created[0].RequestId, 7);
        EXPECT_EQ(created[0].PlayerId, row.Player);
        EXPECT_EQ(created[0].TeamId, row.Player);
        EXPECT_EQ(created[0].OwnerSummonId, -1);
        EXPECT_EQ(created[0].Position, row.Cell);
        EXPECT_EQ(created[0].Second, row.Start);
        EXPECT_EQ(created[0].Duration, row.Duration);
        // The first move step counts in the placement turn.
        EXPECT_EQ(seen.TurnsOf("InvokeSpell", id), std::vector<std::int32_t>{placed + row.Duration - 1});
        // For the first row the spell is placed at 60, invoked at 60 + 88 - 1 = 147 and destroyed
        // at 149, which is two turns after Invoke is entered.
        EXPECT_EQ(seen.TurnsOf("DestroySpell", id), std::vector<std::int32_t>{placed + row.Duration + 1});
        EXPECT_TRUE(battle.BackEnd->SpellList().empty());
    }
}

// The announced duration is RunningTurn when the card has one and the wait otherwise: 30 and 0
// announce 30, while 30 and 20 announce 20. Only the announcement changes; the wait still delays
// Invoke by the same 29 turns. The destroy offset is the invoke offset + 2 + RunningTurn, so the
// last row gives 29 + 2 + 20 = 51.
TEST(SpellState, AWaitingSpellStartsWhereItStandsAndRunsItsRunningTime) {
    struct Row {
        std::int32_t TurnToFire;
        std::int32_t RunningTurn;
        std::int32_t AnnouncedDuration;
        std::int32_t InvokeAfter;   // turns after the placement
        std::int32_t DestroyAfter;  // turns after the placement
    };
    // Invoke is entered in the turn the wait ends (the placement turn itself for no wait); its first
    // step runs in the next turn, and RunningTurn turns later it is over.
    const Row rows[] = {{0, 0, 0, 0, 2}, {30, 0, 30, 29, 31}, {30, 20, 20, 29, 51}};
    for (const Row& row : rows) {
        // Joins both inputs into one number that differs for each row: 0, 3000 and 3020.
        SCOPED_TRACE(row.TurnToFire * 100 + row.RunningTurn);
        Battle battle;
        SpellRecorder seen(battle);
        CardDef& card = MakeSpellCard(battle, AttackSpell);
        card.TurnToFire = row.TurnToFire;
        card.RunningTurn = row.RunningTurn;
        battle.RunTo(0);
        const std::int32_t id = CastSpell(battle, card, 1, FieldPosition(40, 12))->SummonId();
        battle.RunTo(150);
        const auto created = seen.Of("CreateSpell", id);
        ASSERT_EQ(created.size(), 1u);
        EXPECT_EQ(created[0].Second, FieldPosition(40, 12)) << "a spell that does not fly starts at its own cell";
        EXPECT_EQ(created[0].Duration, row.AnnouncedDuration);
        EXPECT_EQ(seen.TurnsOf("InvokeSpell", id), std::vector<std::int32_t>{50 + row.InvokeAfter});
        EXPECT_EQ(seen.TurnsOf("DestroySpell", id), std::vector<std::int32_t>{50 + row.DestroyAfter});
    }
}

TEST(SpellState, ASpellWithoutPlacementIsAnnouncedAtOnceAndAnInvisibleOneLeavesSilently) {
    Battle battle;
    SpellRecorder seen(battle);
    CardDef& card = MakeSpellCard(battle, AttackSpell);
    card.TurnToFire = 12;
    // This unit name suppresses the DestroySpell event only; the creation and the invocation are
    // still reported below.
    card.DevUnitName = "Empty";
    battle.RunTo(5);
    // The last argument turns off placement for the announcement, which is why CreateSpell is
    // already recorded before the battle advances again.
    SpellState* spell = CastSpell(battle, card, 0, FieldPosition(20, 20), false);
    const std::int32_t id = spell->SummonId();
    const auto created = seen.Of("CreateSpell", id);
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].Turn, 5);
    EXPECT_EQ(created[0].Second, FieldPosition(20, 20));
    EXPECT_EQ(created[0].Duration, 12);
    battle.RunTo(120);
    EXPECT_EQ(seen.Of("CreateSpell", id).size(), 1u) << "no second announcement when the wait ends";
    // It still waits out the placement time: born at 5, placed at 55, invoked 11 turns later.
    EXPECT_EQ(seen.TurnsOf("InvokeSpell", id), std::vector<std::int32_t>{66});
    EXPECT_TRUE(seen.Of("DestroySpell", id).empty());
    // The empty list shows that the spell really left, so the absent DestroySpell event means
    // silence and not a spell that is still running.
    EXPECT_TRUE(battle.BackEnd->SpellList().empty());
}

// Each row puts one enemy just inside the area and one just outside. For the attack spell (41, 20)
// is about 1.4 cells from the centre and (42, 20) about 2.2, against a radius of 2. The stun row
// shows that a distance of exactly 2 still counts. The rectangle reaches 4 cells each way, so its
// corner (44, 23) is hit and column 45 is not.
TEST(SpellState, TheInvokeStepStrikesTheEnemiesInItsAreaOnce) {
    struct Row {
        std::int32_t CardId;
        FieldPosition Hit;
        FieldPosition Spared;
        bool Stuns;
    };
    // Radius 2 around (40, 19) for the radius kinds; the 9 x 9 square for the rectangle.
    const Row rows[] = {
        {AttackSpell, {41, 20}, {42, 20}, false},
        {StunSpell, {42, 19}, {40, 22}, true},
        {RectSpell, {44, 23}, {45, 19}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.CardId);
        Battle battle;
        SpellRecorder seen(battle);
        CardDef& card = MakeSpellCard(battle, row.CardId);
        card.RunningTurn = 30;
        if (row.Stuns) {
            card.CardEffects.emplace_back(SpecialEffect::Stun, SpecialEffectTarget::Hitted, 1, 4096, 0);
        }
        CardDef& target = MakeTarget(battle, 900);
        UnitStateBase* hit = battle.Place(target, 1, row.Hit);
        UnitStateBase* spared = battle.Place(target, 1, row.Spared);
        // Stands on the spell's own cell, so nothing but its team can spare it.
        UnitStateBase* friendly = battle.Place(target, 0, FieldPosition(40, 19));
        battle.RunTo(0);
        const std::int32_t id = CastSpell(battle, card, 0, FieldPosition(40, 19))->SummonId();
        battle.RunTo(100);
        // Placed at 50 and invoked there; the first step strikes in turn 51 and the second step,
        // at the end of the running time, strikes nothing more.
        EXPECT_EQ(seen.HitTurns(hit->SummonId(), id), std::vector<std::int32_t>{51});
        EXPECT_EQ(hit->HitPoint, 1000 - 40);
        EXPECT_TRUE(seen.HitTurns(spared->SummonId(), id).empty());
        EXPECT_TRUE(seen.HitTurns(friendly->SummonId(), id).empty());
        // The spell outlives its single strike by the running time: it is gone at turn 82, not
        // right after turn 51.
        EXPECT_EQ(seen.TurnsOf("DestroySpell", id), std::vector<std::int32_t>{50 + 2 + 30});
    }
}

TEST(SpellState, AStunSpellStunsWhatItHits) {
    Battle battle;
    CardDef& card = MakeSpellCard(battle, StunSpell);
    card.RunningTurn = 30;
    card.CardEffects.emplace_back(SpecialEffect::Stun, SpecialEffectTarget::Hitted, 1, 4096, 0);
    UnitStateBase* target = battle.Place(MakeTarget(battle, 900), 1, FieldPosition(41, 19));
    battle.RunTo(0);
    CastSpell(battle, card, 0, FieldPosition(40, 19));
    // Stops in the very turn of the strike, so the stun is seen as the target's current action
    // before it can run out.
    battle.RunTo(51);
    ASSERT_NE(target->CurrentAction(), nullptr);
    EXPECT_EQ(target->CurrentAction()->Kind(), UnitActionKind::Stunned);
}

// The area effect is an item of its own with its own summon id. It takes its duration from the
// card's RunningTurn and its name from DefaultItemName, and it names the spell as its owner.
TEST(SpellState, EffectSpellsLeaveAnAreaEffectAndOnlyTheStunKindAlsoStrikes) {
    for (const std::int32_t cardId : {EffectSpell, StunAndEffectSpell}) {
        SCOPED_TRACE(cardId);
        Battle battle;
        SpellRecorder seen(battle);
        CardDef& card = MakeSpellCard(battle, cardId);
        card.RunningTurn = 40;
        card.DefaultItemName = "Fog";
        UnitStateBase* enemy = battle.Place(MakeTarget(battle, 900), 1, FieldPosition(41, 19));
        battle.RunTo(0);
        const std::int32_t id = CastSpell(battle, card, 0, FieldPosition(40, 19))->SummonId();
        battle.RunTo(51);
        // Queried without an id because the effect's summon id is not known yet; the recorded
        // event supplies it for the DestroyItem check below.
        const auto items = seen.Of("CreateItem");
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0].Turn, 51);
        EXPECT_EQ(items[0].OwnerSummonId, id);
        EXPECT_EQ(items[0].Other, -1);
        EXPECT_EQ(items[0].PlayerId, 0);
        EXPECT_EQ(items[0].Position, FieldPosition(40, 19));
        EXPECT_EQ(items[0].Second, FieldPosition(40, 19));
        EXPECT_EQ(items[0].Duration, 40);
        EXPECT_EQ(items[0].Name, "Fog");
        ASSERT_EQ(battle.BackEnd->EffectList().size(), 1u);
        // The enemy stands one cell from the centre for both cards, so a missing hit comes from
        // the spell kind and not from the distance.
        EXPECT_EQ(seen.HitTurns(enemy->SummonId(), id).size(), cardId == StunAndEffectSpell ? 1u : 0u);
        // Made in turn 51, it works through turn 91, finishes in 92 and is gone at the start of 93.
        battle.RunTo(93);
        EXPECT_EQ(seen.TurnsOf("DestroyItem", items[0].SummonId), std::vector<std::int32_t>{93});
    }
}

// AttackRadius counts steps here, not cells of reach. A radius of 4 gives three strikes, and the
// fourth step only enters Invoke. The turn of that entry is 50 + 50 + 4 * 5 - 1 = 119.
TEST(SpellState, ASweepStrikesAColumnFurtherEveryIntervalAndEachUnitOnce) {
    Battle battle;
    SpellRecorder seen(battle);
    CardDef& card = MakeSpellCard(battle, SweepSpell);
    card.TurnPerBulletMove = 5;
    card.AttackRadius = 4;  // steps: three strikes
    card.RunningTurn = 10;
    CardDef& target = MakeTarget(battle, 900);
    UnitStateBase* everyStrip = battle.Place(target, 1, FieldPosition(31, 19));
    // Four rows off the sweep's row is still inside the strip, while the unit at row 24 is five
    // rows off and escapes. Column 33 is first reached by the third strike.
    UnitStateBase* lastStrip = battle.Place(target, 1, FieldPosition(33, 23));
    UnitStateBase* beyond = battle.Place(target, 1, FieldPosition(34, 19));
    UnitStateBase* tooHigh = battle.Place(target, 1, FieldPosition(31, 24));
    battle.RunTo(0);
    SpellState* spell = CastSpell(battle, card, 0, FieldPosition(30, 19));
    const std::int32_t id = spell->SummonId();
    battle.RunTo(50);
    const auto created = seen.Of("CreateSpell", id);
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].Second, FieldPosition(30, 19));
    // The announced duration is one interval of 5 turns, not the length of the whole sweep.
    EXPECT_EQ(created[0].Duration, 5);
    // Turn 120 lies after Invoke is entered at 119 and before the spell is destroyed at 131. The
    // position and the current action are read through the spell pointer below, so the stop has to
    // stay inside that window.
    battle.RunTo(120);
    // Placed at 50, 50 turns of delay, then a strike every 5 turns: 104, 109, 114; the fourth
    // count hands over to Invoke at 119.
    EXPECT_EQ(seen.HitTurns(everyStrip->SummonId(), id), std::vector<std::int32_t>{104});
    EXPECT_EQ(seen.HitTurns(lastStrip->SummonId(), id), std::vector<std::int32_t>{114});
    EXPECT_TRUE(seen.HitTurns(beyond->SummonId(), id).empty());
    EXPECT_TRUE(seen.HitTurns(tooHigh->SummonId(), id).empty());
    EXPECT_EQ(seen.TurnsOf("InvokeSpell", id), std::vector<std::int32_t>{119});
    // Three strikes moved the spell three columns from 30; the step that enters Invoke does not
    // move it further.
    EXPECT_EQ(spell->Position(), FieldPosition(33, 19));
    auto* invoke = dynamic_cast<Invoke*>(spell->CurrentAction());
    ASSERT_NE(invoke, nullptr);
    EXPECT_EQ(invoke->SpellType, Invoke::Type::AttackMove);
    battle.RunTo(200);
    EXPECT_EQ(seen.TurnsOf("DestroySpell", id), std::vector<std::int32_t>{119 + 2 + 10});
}

// With one step, the first count already enters Invoke, at 50 + 50 + 5 - 1 = 104, the turn in
// which a longer sweep would make its first strike. Three steps strike from 104 on and enter
// Invoke at 114.
TEST(SpellState, ASweepOfOneStepNeverStrikesAndTheOtherTeamSweepsBackward) {
    for (const std::int32_t player : {0, 1}) {
        SCOPED_TRACE(player);
        Battle battle;
        SpellRecorder seen(battle);
        CardDef& card = MakeSpellCard(battle, SweepSpell);
        card.TurnPerBulletMove = 5;
        card.AttackRadius = player == 0 ? 1 : 3;
        // The enemy is on the side opposite the caster, and it stands on the cast cell itself.
        UnitStateBase* enemy = battle.Place(MakeTarget(battle, 900), 1 - player, FieldPosition(60, 19));
        battle.RunTo(0);
        SpellState* spell = CastSpell(battle, card, player, FieldPosition(60, 19));
        const std::int32_t id = spell->SummonId();
        battle.RunTo(120);
        if (player == 0) {
            EXPECT_TRUE(seen.HitTurns(enemy->SummonId(), id).empty());
            EXPECT_EQ(seen.TurnsOf("InvokeSpell", id), std::vector<std::int32_t>{104});
        } else {
            EXPECT_EQ(seen.HitTurns(enemy->SummonId(), id), std::vector<std::int32_t>{104});
            EXPECT_EQ(seen.TurnsOf("InvokeSpell", id), std::vector<std::int32_t>{114});
        }
    }
}

TEST(SpellState, ReleasingASpellGivesBackItsActionAndCore) {
    Battle battle;
    CardDef& card = MakeSpellCard(battle, SweepSpell);
    battle.RunTo(0);
    SpellState* spell = CastSpell(battle, card, 0, FieldPosition(30, 19));
    // The pool belongs to the battle and not to its back end, so this reference stays usable after
    // the back end is reset.
    auto& sweeps = battle.Pools.Pool<AttackMove>();
    // Counted after the cast, when the sweep action is already taken out; giving it back must
    // therefore raise the free count by exactly one.
    const auto freeSweeps = sweeps.GetCount();
    EXPECT_NE(dynamic_cast<AttackMove*>(spell->CurrentAction()), nullptr);
    EXPECT_NE(spell->ToString().find("AttackMove"), std::string::npos);
    battle.BackEnd.reset();  // gives every live object back
    EXPECT_EQ(sweeps.GetCount(), freeSweeps + 1);
    // The spell object is read after its release. This works only because a released object goes
    // back to its pool instead of being deleted, and it shows that no action or core is left for
    // the next user.
    EXPECT_EQ(spell->CurrentAction(), nullptr);
    EXPECT_EQ(spell->Core(), nullptr);
    EXPECT_TRUE(spell->IsPlacement());
}

// What decides is whether DevCardName holds a value at all, not what the value is. Without one,
// neither the damage nor the blast effect happens.
TEST(SpellState, ABirthSpellStrikesWithAnEmptyNameButNotWithoutOne) {
    // Counts blast effects and leaves the other presentation calls at their defaults.
    struct Blasts final : Modules::BattleCore::IBattlePresentation {
        void ShowBlastEffect(FieldPosition, std::int32_t) override { ++Count; }
        int Count = 0;
    };
    for (const bool named : {true, false}) {
        SCOPED_TRACE(named);
        Battle battle;
        SpellRecorder seen(battle);
        Blasts blasts;
        battle.BackEnd->SetPresentation(&blasts);
        CardDef& spell = MakeSpellCard(battle, AttackSpell);
        if (named) {
            spell.DevCardName = "";
        } else {
            spell.DevCardName.reset();
        }
        CardDef& target = MakeTarget(battle, 900);
        UnitStateBase* hit = battle.Place(target, 1, FieldPosition(41, 19));
        battle.RunTo(0);
        // The test takes this core itself and lends it to the cast by reference, so it also has to
        // give it back with Save. Its cell (40, 19) is the centre of the strike, one cell from the
        // target.
        CardStateCore* base = CardStateCore::Get(&target, BattleCoreConstants::CardGeneratedType::Hand, 0,
                                                 battle.BackEnd.get(), -1, -1, &battle.BackEnd->Player(0), 3, true,
                                                 FieldPosition(40, 19));
        battle.BackEnd->CastBirthSpell(*base, spell);
        CardStateCore::Save(base);
        // No turn is run after the cast, so the damage must have been dealt inside CastBirthSpell,
        // without placement or waiting.
        EXPECT_EQ(seen.Of("Damaged", hit->SummonId()).size(), named ? 1u : 0u);
        EXPECT_EQ(blasts.Count, named ? 1 : 0);
    }
}
