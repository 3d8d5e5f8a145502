#include "battle_core/units/BuildingState.h"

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

namespace {

// Two copies of one battle with a decaying team 1 building that shoots like its top fort at three cells; in the
// second the building is woken before each turn, so its search runs as if it could never rest.
struct TwinBattles {
    Battle Rested;
    Battle Awake;
    UnitStateBase* Building[2] = {};
    UnitStateBase* Far[2] = {};

    TwinBattles() {
        for (Battle* b : {&Rested, &Awake}) {
            const std::size_t i = b == &Awake;
            CardDef& card = b->MakeCard(905);
            const CardDef& fort = *b->Fort(1, 0).CardDef();
            card.HitPoint = 1000;
            card.RunningTurn = 3000;
            card.PlacementTurn = 0;
            card.CellSize = 1;
            card.AttackTarget = fort.AttackTarget;
            card.AttackRange2 = 9;
            card.FiringSpeed = fort.FiringSpeed;
            card.TurnPerBulletMove = fort.TurnPerBulletMove;
            card.TurnToFire = fort.TurnToFire;
            card.AttackTurnPerCycle = fort.AttackTurnPerCycle;
            card.AttackRange = 3;
            card.Damage = fort.Damage;
            card.CardEffects.clear();
            Building[i] = b->Place(card, 1, FieldPosition(60, 26));
            Far[i] = b->Place(MakeTarget(*b, 903), 0, FieldPosition(46, 12));
        }
    }

    void RunTo(std::int32_t last) {
        while (Rested.NextTurn() <= last) {
            Building[1]->Wake();
            Rested.RunTo(Rested.NextTurn());
            Awake.RunTo(Awake.NextTurn());
        }
    }
};

}  // namespace

// A building at rest skips its search while the enemy team enters no block; each case changes
// one thing that search reads, and the building must answer it in the same turn as one that
// never rests.
TEST(BuildingState, ABuildingAtRestAnswersEveryChangeItsSearchReads) {
    struct Case {
        const char* Name;
        std::function<void(Battle&, UnitStateBase& building, UnitStateBase& far)> Poke;
    };
    const Case cases[] = {
        {"an enemy placed in reach",
         [](Battle& b, UnitStateBase&, UnitStateBase&) { b.Place(MakeTarget(b, 900), 0, FieldPosition(60, 28)); }},
        {"moved beside an enemy that stands still",
         [](Battle&, UnitStateBase& building, UnitStateBase&) { building.SetPosition(FieldPosition(47, 12)); }},
        {"handed an attack",
         [](Battle&, UnitStateBase& building, UnitStateBase& far) {
             building.ChangeAction(Modules::BattleCore::UnitActions::AttackStart::Create(building, &far));
         }},
        {"struck down",
         [](Battle& b, UnitStateBase& building, UnitStateBase&) { building.Damage(building.HitPoint, b.King(0)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TwinBattles twins;
        twins.RunTo(30);
        // The building is at rest by now and nothing has reached it.
        ASSERT_TRUE(twins.Building[0]->RestsStill(
            twins.Rested.BackEnd->SearchIndex().EntryStamp(twins.Building[0]->RestTeam())));
        const std::size_t first = twins.Awake.Messages.size();
        char id[16];
        std::snprintf(id, sizeof id, "[%08X]", static_cast<unsigned>(twins.Building[1]->SummonId()));
        ASSERT_EQ(twins.Rested.Messages.size(), first);
        for (Battle* b : {&twins.Rested, &twins.Awake}) {
            const std::size_t i = b == &twins.Awake;
            c.Poke(*b, *twins.Building[i], *twins.Far[i]);
        }
        twins.RunTo(160);
        const std::vector<std::string> awake = MessageTexts(twins.Awake, first);
        EXPECT_TRUE(std::any_of(awake.begin(), awake.end(),
                                [&](const std::string& t) { return t.find(id) != std::string::npos; }));
        EXPECT_EQ(MessageTexts(twins.Rested, first), awake);
        EXPECT_EQ(twins.Rested.BackEnd->CreateBattleStatusHash(), twins.Awake.BackEnd->CreateBattleStatusHash());
    }
}

// A search that turned an enemy in reach away (all its hit points promised to a shot in flight)
// holds only while that enemy stays untakeable, which no entry stamp tells: the building must not
// rest on the stamp alone.
TEST(BuildingState, ABuildingThatTurnedAnEnemyAwayAnswersItBecomingTakeable) {
    TwinBattles twins;
    ExpectAnswersATurnedAwayEnemyBecomingTakeable(twins, FieldPosition(60, 28));
}
