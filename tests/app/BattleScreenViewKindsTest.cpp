// zorvane battle --watch on the built-in data: over a handful of seeds the battles create a view of
// every kind the battle screen has, counted as the unit factory gives them.

#include "app/BattleScreenRunner.h"
#include "battle_view/scene/BattleScene.h"
#include "battle_view/units/UnitBehaviourBase.h"
#include "battle_view/units/UnitFactory.h"
#include "foundation/Event.h"
#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"

#include <cxxabi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

namespace eng = Platform::Engine;
using namespace Zorvane::App;

// The view's class name without its namespace.
std::string KindOf(const eng::Component& view) {
    int status = 0;
    const char* mangled = typeid(view).name();
    std::unique_ptr<char, void (*)(void*)> full(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && full ? full.get() : mangled;
    const auto colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

// Every view kind of the battle screen but the empty spell view, which never shows.
const std::vector<std::string> EveryKind = {
    // Units, towers and buildings.
    "UnitBehaviour", "BuildingBehaviour", "KingBehaviour", "FortBehaviour", "ChargeUnitBehaviour",
    "JumpUnitBehaviour", "RushUnitBehaviour",
    // Shots.
    "BulletBehaviour", "BombBehaviour", "LazerBehaviour", "BowlBehaviour",
    // Spells and the areas they leave.
    "FrogBehaviour", "PenguinBehaviour", "SkunkBehaviour", "ItachiGirlBehaviour", "ItachiBoyBehaviour",
    "PigBehaviour", "RoosterBombBehaviour", "FrogEchoBehaviour", "PenguinRinkBehaviour", "SkunkGasBehaviour",
    "HedgehogBehaviour", "NeedleBehaviour", "FlyingSquirrelBehaviour",
};

struct Watched {
    int Players = 2;
    std::uint32_t Seed = 0;
};

// The kinds one whole watched battle creates, with their counts, and the kinds of each unit's views.
std::map<std::string, int> KindsOfAWatchedBattle(const Watched& battle, bool& finished,
                                                 std::map<std::string, std::set<std::string>>& unitKinds) {
    BattleScreenOptions options;
    options.Battle.Players = battle.Players;
    options.Battle.Seed = battle.Seed;
    // Faster than a person watches, so that a few whole battles fit a test run; every view is
    // still made, even one whose item comes and goes within a frame.
    options.Battle.Speed = 20;
    options.Watch = true;
    // A whole battle at its true pace (1/60 s a frame): three minutes and extra time at speed 20
    // take about 720 frames, the banner and the result more; twice that leaves room.
    options.Frames = 2000;
    std::map<std::string, int> kinds;
    Modules::Common::Connection created;
    options.OnFrame = [&](eng::Engine&, long long) {
        auto* screen = Modules::BattleView::BattleScene::InstanceNoWarn();
        // The factory makes nothing before its set-up, which takes frames of its own: connected
        // in the frame it appears, it misses no view.
        if (!created.Connected() && screen != nullptr && screen->unitFactory != nullptr) {
            created = screen->unitFactory->ViewCreated.Connect([&kinds, &unitKinds](eng::Component& view) {
                ++kinds[KindOf(view)];
                if (const auto* unit = dynamic_cast<const Modules::BattleView::UnitBehaviourBase*>(&view)) {
                    unitKinds[unit->UnitName()].insert(KindOf(view));
                }
            });
        }
    };
    const BattleScreenResult result = RunBattleScreen(options, BuiltinDataFolder());
    finished = result.Finished;
    return kinds;
}

TEST(BattleScreenViewKinds, AHandfulOfWatchedBattlesOnTheBuiltInCardsCreateEveryViewKind) {
    std::map<std::string, int> total;
    std::map<std::string, std::set<std::string>> unitKinds;
    std::string summary;
    // Two-player seeds 2 and 3 show all but the bomber's bombs and the frog with its echo, which
    // the four-player seed 1 adds.
    for (const Watched battle : {Watched{2, 2}, Watched{2, 3}, Watched{4, 1}}) {
        SCOPED_TRACE(std::to_string(battle.Players) + " players, seed " + std::to_string(battle.Seed));
        bool finished = false;
        const auto kinds = KindsOfAWatchedBattle(battle, finished, unitKinds);
        EXPECT_TRUE(finished) << "the whole battle is counted";
        std::string seen;
        for (const auto& [kind, count] : kinds) {
            total[kind] += count;
            seen += " " + kind + "=" + std::to_string(count);
        }
        // Both sides' towers in every battle: the count began before the first view was made.
        EXPECT_GE(kinds.count("KingBehaviour") ? kinds.at("KingBehaviour") : 0, 2) << seen;
        EXPECT_GE(kinds.count("FortBehaviour") ? kinds.at("FortBehaviour") : 0, 4) << seen;
        summary += "\n" + std::to_string(battle.Players) + "p seed " + std::to_string(battle.Seed) + ":" + seen;
    }
    for (const std::string& kind : EveryKind) {
        EXPECT_GT(total[kind], 0) << kind << summary;
    }
    // The bomber rushes in the simulation, and its view shows it.
    EXPECT_EQ(unitKinds["Bomber"], std::set<std::string>{"RushUnitBehaviour"});
    for (const auto& [kind, count] : total) {
        EXPECT_NE(std::find(EveryKind.begin(), EveryKind.end(), kind), EveryKind.end()) << "a kind the list misses: " << kind;
    }
}

}  // namespace
