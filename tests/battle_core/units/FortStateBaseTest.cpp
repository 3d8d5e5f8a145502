#include "battle_core/units/FortStateBase.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "battle_core/BattleTestSupport.h"
#include "battle_core/RestTwinSupport.h"
#include "battle_core/SpellTestSupport.h"
#include "battle_core/actions/UnitActions.h"

using namespace BattleTest;
using Modules::BattleInterface::FieldPosition;
using Zorvane::JsonSchema::SpecialEffect;
using Zorvane::JsonSchema::SpecialEffectTarget;

namespace {

// Two copies of one battle: in the second every tower is woken before each turn, so the turn loop
// runs every tower's pass as if none could rest. The team 1 top fort stands at (75, 7).
struct TwinBattles {
    Battle Rested;
    Battle Awake;

    void RunTo(std::int32_t last) {
        while (Rested.NextTurn() <= last) {
            for (std::int32_t team = 0; team < 2; ++team) {
                Awake.King(team).Wake();
                Awake.Fort(team, 0).Wake();
                Awake.Fort(team, 1).Wake();
            }
            Rested.RunTo(Rested.NextTurn());
            Awake.RunTo(Awake.NextTurn());
        }
    }
};

}  // namespace

// The turn loop skips a tower at rest while the enemy team enters no block; each case changes
// one thing such a tower's pass reads, and the tower must answer it in the same turn as one that
// never rests.
TEST(FortStateBase, ATowerAtRestAnswersEveryChangeItsPassReads) {
    struct Case {
        const char* Name;
        // far: an enemy placed at turn 0 out of every tower's reach.
        std::function<void(Battle&, FortState&, UnitStateBase& far)> Poke;
    };
    const Case cases[] = {
        {"an enemy placed in reach",
         [](Battle& b, FortState&, UnitStateBase&) { b.Place(MakeTarget(b, 900), 0, FieldPosition(71, 7)); }},
        {"moved beside an enemy that stands still",
         [](Battle&, FortState& fort, UnitStateBase&) { fort.SetPosition(FieldPosition(50, 12)); }},
        {"handed an attack",
         [](Battle&, FortState& fort, UnitStateBase& far) {
             fort.ChangeAction(Modules::BattleCore::UnitActions::AttackStart::Create(fort, &far));
         }},
        {"stunned",
         [](Battle& b, FortState& fort, UnitStateBase&) {
             CardDef& stunner = MakeTarget(b, 901);
             stunner.RunningTurn = 12;
             fort.Damaged(*b.Place(stunner, 0, FieldPosition(46, 36)), true);
         }},
        {"enchanted",
         [](Battle& b, FortState& fort, UnitStateBase&) {
             CardDef& slower = MakeTarget(b, 902);
             slower.RunningTurn = 4;
             slower.CardEffects.emplace_back(SpecialEffect::EffectAttackSpeedDown, SpecialEffectTarget::Hitted, 1,
                                             2048, 0);
             fort.EnchantEffected(*b.Place(slower, 0, FieldPosition(46, 36)));
         }},
        {"inside an area effect",
         [](Battle& b, FortState&, UnitStateBase&) {
             CardDef& mud = MakeSpellCard(b, 36);
             mud.RunningTurn = 6;
             mud.DefaultItemName = "Mud";
             mud.CardEffects.emplace_back(SpecialEffect::EffectAttackSpeedDown, SpecialEffectTarget::Ranging, 1,
                                          2048, 0);
             CardStateCore* core =
                 CardStateCore::Get(&mud, BattleCoreConstants::CardGeneratedType::None, b.BackEnd->CurrentTurn(),
                                    b.BackEnd.get(), -1, -1, &b.BackEnd->Player(0), -1, false, FieldPosition(75, 7));
             ASSERT_NE(b.BackEnd->CreateEffect(core, nullptr), nullptr);
         }},
        {"made invincible",
         [](Battle&, FortState& fort, UnitStateBase&) {
             fort.SetSystemFlags(fort.SystemFlags() | Modules::BattleInterface::StatusFlags::Invinsible);
         }},
        {"struck down", [](Battle& b, FortState& fort, UnitStateBase&) { fort.Damage(fort.HitPoint, b.King(0)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TwinBattles twins;
        UnitStateBase* far[2] = {};
        for (Battle* b : {&twins.Rested, &twins.Awake}) {
            far[b == &twins.Awake] = b->Place(MakeTarget(*b, 903), 0, FieldPosition(46, 12));
        }
        twins.RunTo(30);
        const std::size_t first = twins.Awake.Messages.size();
        char fortId[16];
        std::snprintf(fortId, sizeof fortId, "[%08X]", static_cast<unsigned>(twins.Awake.Fort(1, 0).SummonId()));
        ASSERT_EQ(twins.Rested.Messages.size(), first);
        for (Battle* b : {&twins.Rested, &twins.Awake}) {
            c.Poke(*b, b->Fort(1, 0), *far[b == &twins.Awake]);
        }
        twins.RunTo(160);
        const std::vector<std::string> awake = MessageTexts(twins.Awake, first);
        // The change shows: the woken tower says something about it.
        EXPECT_TRUE(std::any_of(awake.begin(), awake.end(),
                                [&](const std::string& t) { return t.find(fortId) != std::string::npos; }));
        EXPECT_EQ(MessageTexts(twins.Rested, first), awake);
        EXPECT_EQ(twins.Rested.Fort(1, 0).HitPoint, twins.Awake.Fort(1, 0).HitPoint);
        EXPECT_EQ(twins.Rested.BackEnd->CreateBattleStatusHash(), twins.Awake.BackEnd->CreateBattleStatusHash());
    }
}

// A tower's search that turned an enemy in reach away (here: all its hit points promised to a
// shot in flight) is remembered while that enemy stays untakeable, which no entry stamp tells:
// such a tower must not rest on the stamp alone.
TEST(FortStateBase, ATowerThatTurnedAnEnemyAwayAnswersItBecomingTakeable) {
    TwinBattles twins;
    ExpectAnswersATurnedAwayEnemyBecomingTakeable(twins, FieldPosition(71, 7));
}

// A tower whose attack only counts down rests while its target's life stands: every change of
// what that life reads, at any moment of the attack, must reach it in the same turn as a tower
// that never rests.
TEST(FortStateBase, ATowerStrikingAnswersEveryChangeOfItsTargetsLife) {
    struct Case {
        const char* Name;
        std::function<void(Battle&, UnitStateBase& target)> Poke;
    };
    const Case cases[] = {
        {"struck down", [](Battle& b, UnitStateBase& target) { target.Damage(target.HitPoint, b.King(1)); }},
        {"all its life promised to a shot in flight",
         [](Battle&, UnitStateBase& target) { target.AddReserveDamage(999, target.HitPoint); }},
        {"wounded", [](Battle& b, UnitStateBase& target) { target.Damage(1, b.King(1)); }},
    };
    for (const Case& c : cases) {
        for (const std::int32_t pokeTurn : {24, 27, 30, 33, 36, 39}) {
            SCOPED_TRACE(std::string(c.Name) + " at turn " + std::to_string(pokeTurn));
            TwinBattles twins;
            UnitStateBase* target[2] = {};
            for (Battle* b : {&twins.Rested, &twins.Awake}) {
                target[b == &twins.Awake] = b->Place(MakeTarget(*b, 900), 0, FieldPosition(71, 7));
            }
            twins.RunTo(pokeTurn);
            const std::size_t first = twins.Awake.Messages.size();
            ASSERT_EQ(twins.Rested.Messages.size(), first);
            for (Battle* b : {&twins.Rested, &twins.Awake}) {
                c.Poke(*b, *target[b == &twins.Awake]);
            }
            twins.RunTo(160);
            const std::vector<std::string> awake = MessageTexts(twins.Awake, first);
            EXPECT_FALSE(awake.empty());
            EXPECT_EQ(MessageTexts(twins.Rested, first), awake);
            EXPECT_EQ(twins.Rested.BackEnd->CreateBattleStatusHash(), twins.Awake.BackEnd->CreateBattleStatusHash());
        }
    }
}
