#include "BattleSceneFixture.h"

#include "battle_core/cards/CardDef.h"
#include "battle_core/cards/PlayerInfo.h"
#include "battle_core/units/UnitStateBase.h"
#include "battle_interface/BackEndMessages.h"
#include "battle_view/hud/HandsPanel.h"
#include "battle_view/units/UnitPoolEstimate.h"

#include "frame/BlurTexture.h"
#include "platform/engine/AssetBundle.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/render/Camera.h"
#include "support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <cstdio>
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
    EXPECT_TRUE(screen->ChosenHandsPanel()->IsSetup);

    int again = 0;
    screen->BattleSetup([&] { ++again; }, nullptr);
    EXPECT_EQ(again, 1) << "a second set-up starts at once";
    EXPECT_EQ(readyCalls, 1);
}

TEST_F(BattleSceneFixture, SetupPreloadsOneBundleAndRegistersOneCardsSoundsAFrameInTheOrderOfTheDecks) {
    for (const int players : {2, 4}) {
        SCOPED_TRACE(players);
        screen = nullptr;
        startCalls = 0;
        BattleSetupOptions options;
        options.Players = players;
        options.Seed = 21;
        // The loader outlives the screen, which unloads every bundle when it goes.
        const std::size_t openedBefore = loader->OpenOrder().size();
        LoadAndSetup(options, false);
        if (HasFatalFailure()) {
            return;
        }
        // Per player: death-generating, generating, then deck models, each name once, "Empty"
        // skipped; then both towers. Bundles open at the first name that needs them.
        std::vector<std::string> expectedBundles;
        int names = 0;
        int sounds = 0;
        for (std::size_t p = 0; p < manager->GetBackEnd()->PlayerCount(); ++p) {
            core::PlayerInfo& player = manager->GetBackEnd()->Player(p);
            std::vector<std::string> list;
            auto add = [&](const core::CardDef* card) {
                if (card != nullptr && !card->DevUnitName.empty() && card->DevUnitName != "Empty" &&
                    std::find(list.begin(), list.end(), card->DevUnitName) == list.end()) {
                    list.push_back(card->DevUnitName);
                }
            };
            for (const auto* card : player.Deck.CardDefList) add(player.DeathGeneratingCardDefFromCardId(card->CardId));
            for (const auto* card : player.Deck.CardDefList) add(player.GeneratingCardDefFromCardId(card->CardId));
            for (const auto* card : player.Deck.CardDefList) add(card);
            list.emplace_back("BattleTower");
            list.emplace_back("MagicTower");
            names += static_cast<int>(list.size());
            for (const auto& name : list) {
                const std::string tag = Modules::UnitModels::ModelLoader::GetUnitAssetBundleTag(name);
                if (std::find(expectedBundles.begin(), expectedBundles.end(), tag) == expectedBundles.end()) {
                    expectedBundles.push_back(tag);
                }
            }
            for (const auto* card : player.Deck.CardDefList) {
                sounds += 1 + (player.GeneratingCardDefFromCardId(card->CardId) != nullptr ? 1 : 0) +
                          (player.DeathGeneratingCardDefFromCardId(card->CardId) != nullptr ? 1 : 0);
            }
        }
        std::vector<std::string> opened;
        for (std::size_t i = openedBefore; i < loader->OpenOrder().size(); ++i) {
            const std::string& tag = loader->OpenOrder()[i];
            if (tag.rfind("units/", 0) == 0 && tag != Modules::UnitModels::ModelLoader::DependencyAssetBundleName) {
                opened.push_back(tag);
            }
        }
        EXPECT_EQ(opened, expectedBundles);

        // One frame of 1/60 s per name and per card: the stopwatch on the injected clock says so.
        int total = -1, assets = -1, sound = -1, stage = -1, hands = -1, pools = -1;
        const std::string& text = screen->LoadTimeDescriptions();
        ASSERT_EQ(std::sscanf(text.c_str(), "total=%d assets=%d sounds=%d stage=%d hands=%d pools=%d", &total, &assets,
                              &sound, &stage, &hands, &pools),
                  6)
            << text;
        EXPECT_EQ(assets, static_cast<int>(names * FrameTicks / 10'000));
        EXPECT_EQ(sound, static_cast<int>(sounds * FrameTicks / 10'000));
        EXPECT_EQ(stage, static_cast<int>(FrameTicks / 10'000));
        EXPECT_EQ(hands, static_cast<int>(FrameTicks / 10'000));
        // The pools: a frame for each side's towers, one per unit and one per spell of the
        // estimate, one for each side's follower displays.
        Modules::BattleView::UnitPoolEstimate estimate;
        for (std::size_t p = 0; p < manager->GetBackEnd()->PlayerCount(); ++p) {
            core::PlayerInfo& player = manager->GetBackEnd()->Player(p);
            estimate.AddPlayer(player, player.TeamId != manager->MyTeamId());
        }
        const int poolFrames =
            2 + static_cast<int>(estimate.Units().size()) + static_cast<int>(estimate.Spells().size()) + 2;
        EXPECT_EQ(pools, static_cast<int>(poolFrames * FrameTicks / 10'000));
        EXPECT_EQ(total, static_cast<int>((names + sounds + 3 + poolFrames) * FrameTicks / 10'000));
        EXPECT_EQ(screen->ChosenHandsPanel(), players == 2 ? screen->HandsPanelSingle : screen->HandsPanelTag);
        BattleScene::Unload();
        Frames(2);
    }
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

namespace BattleViewTest {
namespace {

TEST_F(BattleSceneFixture, TheSubSceneHoldsTheFieldItsCamerasAndTheHandPanelsWhereTheDisplaysLookThemUp) {
    BattleScene::Load([this](BattleScene* s) { screen = s; });
    Frames(3);
    ASSERT_NE(screen, nullptr);
    // Field rows run along world z: the centre's local y is world z.
    const eng::Vector3 up = screen->battleFieldCenter->Up();
    EXPECT_NEAR(up.x, 0, 1e-5);
    EXPECT_NEAR(up.y, 0, 1e-5);
    EXPECT_NEAR(up.z, 1, 1e-5);
    ASSERT_NE(screen->battleFieldCamera, nullptr);
    EXPECT_TRUE(screen->battleFieldCamera->Orthographic());
    const float tilt = screen->battleFieldCamera->GetGameObject().GetTransform().LocalEulerAngles().x;
    EXPECT_GT(tilt, 0);
    EXPECT_LT(tilt, 90);
    // The cameras stay off until the battle starts.
    EXPECT_FALSE(screen->battleFieldCamera->Enabled());
    EXPECT_FALSE(screen->movingCanvasCamera->Enabled());
    EXPECT_NE(engine.Find("BattleScene/HUD/CanvasHeaderFooter/HandsPanelSingle/HandsPanel"), nullptr);
    bool blur = false;
    for (const eng::Camera* camera : {screen->battleFieldCamera, screen->movingCanvasCamera}) {
        blur = blur || camera->Depth() == Modules::BlurTexture::BattleCameraDepth;
    }
    EXPECT_FALSE(blur) << "the blur has a camera of its own";
    EXPECT_NE(engine.Find("BattleScene/BlurCamera"), nullptr);
    EXPECT_EQ(engine.Find("BattleScene/BlurCamera")->GetComponent<eng::Camera>()->Depth(),
              Modules::BlurTexture::BattleCameraDepth);
    EXPECT_FALSE(screen->setupBehaviours.empty());
    EXPECT_EQ(screen->FrontEndTurn(), -1);
}

}  // namespace
}  // namespace BattleViewTest

namespace BattleViewTest {
namespace {

// Each battle's screen leaves nothing of its own behind: live objects after its unload are as many
// as before it was loaded, battle after battle.
TEST_F(BattleSceneFixture, ABattlesEndLeavesNoObjectOfItsOwnBehind) {
    std::vector<std::size_t> growth;
    for (std::uint32_t seed : {3u, 4u, 5u}) {
        const std::size_t before = engine.LiveObjectCount();
        BattleSetupOptions options;
        options.Seed = seed;
        options.Speed = 100;
        screen = nullptr;
        startCalls = 0;
        readyCalls = 0;
        LoadAndSetup(options);
        if (HasFatalFailure()) return;
        RunToFinish();
        BattleScene::Unload();
        Frames(2);
        tee.reset();
        growth.push_back(engine.LiveObjectCount() - before);
    }
    EXPECT_EQ(growth, (std::vector<std::size_t>{0, 0, 0}));
}

// On the catch-up path (hundreds of turns a frame) a unit can be made and released within one
// frame: no view reads it after its core went, and the battle is the headless one.
TEST_F(BattleSceneFixture, AtCatchUpSpeedRatesNoViewTouchesAReleasedBattleObject) {
    for (const float speed : {300.0f, 1000.0f}) {
        SCOPED_TRACE("speed " + std::to_string(speed));
        BattleSetupOptions options;
        options.Seed = 3;
        options.Speed = speed;
        const BattleOutcome headless = HeadlessOutcome(options);
        screen = nullptr;
        startCalls = 0;
        readyCalls = 0;
        log.clear();
        LoadAndSetup(options);
        if (HasFatalFailure()) return;
        RunToFinish();
        // A few frames more: the views run the messages of the last turns.
        Frames(10);
        EXPECT_EQ(Outcome(), headless);
        std::vector<std::string> threw;
        for (const std::string& line : log) {
            if (line.find("threw") != std::string::npos) threw.push_back(line);
        }
        EXPECT_EQ(threw.size(), 0u) << threw.front();
        BattleScene::Unload();
        Frames(2);
        tee.reset();
    }
}

}  // namespace
}  // namespace BattleViewTest
