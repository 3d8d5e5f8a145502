#include "BattleSceneFixture.h"

#include "battle_core/units/UnitStateBase.h"
#include "battle_interface/BackEndMessages.h"
#include "battle_view/HandsPanel.h"

#include "platform/engine/AssetBundle.h"
#include "support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <set>

namespace BattleViewTest {
namespace {

namespace msg = Modules::BattleInterface::BackEndMessages;

// Every live unit of the back end, by summon id.
std::set<std::int32_t> LiveUnits(core::BattleManager& manager) {
    std::set<std::int32_t> ids;
    for (const core::UnitStateBase* state : manager.GetBackEnd()->UnitList()) {
        if (state != nullptr && state->IsAlive() && BattleScene::IsStateSupportedByUnitBehaviour(state)) {
            ids.insert(state->SummonId());
        }
    }
    return ids;
}

TEST_F(BattleSceneFixture, SetupPreloadsShowsTheTowersAndStartsOnceTheClockIsReady) {
    LoadAndSetup({});
    EXPECT_EQ(readyCalls, 1);
    EXPECT_TRUE(screen->IsSetup());
    // Kings and forts come from the held messages: a king and two forts a side.
    EXPECT_EQ(screen->UnitViewCount(), 6u);
    EXPECT_EQ(LiveUnits(*manager).size(), 6u);
    // The first bundles are the first player's, then both towers of every player.
    const auto& opened = loader->OpenOrder();
    EXPECT_FALSE(opened.empty());
    EXPECT_NE(screen->LoadTimeDescriptions().find("total="), std::string::npos);
    EXPECT_NE(screen->LoadTimeDescriptions().find(" assets="), std::string::npos);
    EXPECT_NE(screen->LoadTimeDescriptions().find(" pools="), std::string::npos);
    EXPECT_EQ(screen->ChosenHandsPanel(), screen->HandsPanelSingle);
    EXPECT_EQ(screen->ChosenHandsPanel()->SetupCount, 1);

    int again = 0;
    screen->BattleSetup([&] { ++again; }, nullptr);
    EXPECT_EQ(again, 1) << "a second set-up starts at once";
    EXPECT_EQ(readyCalls, 1);
}

TEST_F(BattleSceneFixture, SetupTimesTheStagesOnTheInjectedClock) {
    LoadAndSetup({});
    // Every stage waits at least a frame of 1/60 s: the bundles alone take one frame each.
    const std::string& text = screen->LoadTimeDescriptions();
    int total = -1;
    int assets = -1;
    int sounds = -1;
    int stage = -1;
    int hands = -1;
    int pools = -1;
    ASSERT_EQ(std::sscanf(text.c_str(), "total=%d assets=%d sounds=%d stage=%d hands=%d pools=%d", &total, &assets,
                          &sounds, &stage, &hands, &pools),
              6)
        << text;
    EXPECT_GE(assets, 16 * 4);
    EXPECT_GE(stage, 16);
    EXPECT_GE(hands, 16);
    EXPECT_GE(total, assets + sounds + stage + hands);
}

TEST_F(BattleSceneFixture, WholeBattlesKeepAViewForEveryLiveUnitAndChangeNoResult) {
    struct Case {
        std::uint32_t Seed;
        int Players;
        int SeatTeam;
    };
    for (const Case c : {Case{3, 2, 0}, Case{11, 2, 1}, Case{5, 4, 0}}) {
        SCOPED_TRACE("seed " + std::to_string(c.Seed) + " players " + std::to_string(c.Players) + " seat team " +
                     std::to_string(c.SeatTeam));
        BattleSetupOptions options;
        options.Seed = c.Seed;
        options.Players = c.Players;
        options.SeatTeam = c.SeatTeam;
        const BattleOutcome headless = HeadlessOutcome(options);

        screen = nullptr;
        startCalls = 0;
        readyCalls = 0;
        LoadAndSetup(options);
        if (HasFatalFailure()) {
            return;
        }
        int missing = 0;
        RunToFinish([&] {
            for (const std::int32_t id : LiveUnits(*manager)) {
                missing += screen->FindUnitBehaviour(id) == nullptr ? 1 : 0;
            }
        });
        EXPECT_EQ(missing, 0);
        EXPECT_EQ(Outcome(), headless);

        BattleScene::Unload();
        Frames(2);
        EXPECT_EQ(BattleScene::InstanceNoWarn(), nullptr);
        EXPECT_EQ(engine.FindObjectOfType<UnitBehaviourBase>(), nullptr);
        EXPECT_EQ(engine.RunningRoutineCount(), 0u);
        tee.reset();
    }
}

}  // namespace
}  // namespace BattleViewTest

namespace BattleViewTest {
namespace {

// A tower bundle without its model, and no fallback model to stand in: the loader throws.
TEST_F(BattleSceneFixture, AModelThatCannotLoadInTheSetupTakesTheFatalErrorPath) {
    TestSupport::TempDir dir{"battle-scene"};
    eng::AssetBundleWriter writer;
    const std::string text = "text";
    writer.Add("text", "nothing", {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    const auto file = dir.Path() / "AssetBundles" / Modules::UnitModels::ModelLoader::GetUnitAssetBundleTag("BattleTower");
    std::filesystem::create_directories(file.parent_path());
    const auto bytes = writer.Bytes();
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    engine.GetResources().SetStreamingAssetsPath(dir.Path());

    BattleScene::Load([this](BattleScene* s) { screen = s; });
    Frames(3);
    ASSERT_NE(screen, nullptr);
    int fatal = 0;
    const auto connection = screen->FatalError.Connect([&] { ++fatal; });
    auto owned = std::make_unique<OfflineBattle>(clock, BattleSetupOptions{});
    manager = owned->Manager.get();
    screen->AdoptBattle(std::move(owned));
    screen->BattleSetup([&] { ++startCalls; }, [&] { ++readyCalls; });
    Frames(200);
    EXPECT_EQ(fatal, 1);
    EXPECT_FALSE(screen->IsSetup());
    EXPECT_EQ(readyCalls, 0);
    EXPECT_EQ(startCalls, 0);
    EXPECT_EQ(engine.RunningRoutineCount(), 0u);
}

}  // namespace
}  // namespace BattleViewTest
