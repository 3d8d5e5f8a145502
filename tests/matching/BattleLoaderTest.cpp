/*
 * Runs recorded and computer battles through the real battle scene and compares the outcome with
 * known results. Each golden record is replayed once without the scene for reference and once
 * frame by frame on screen, then digests, points, winner and messages are compared. The start
 * callback is where a test attaches its observers, because the manager is set up by then and the
 * battle has not begun. Further tests cover a refused record, a battle against a random computer
 * and a deck of the wrong size.
 */
#include "battle_view/BattleSceneFixture.h"

#include "battle_core/control/RecordBattleController.h"
#include "debug/DigestTrace.h"
#include "debug/GoldenRecords.h"
#include "matching/BattleLoader.h"
#include "schema/BattleRecord.h"

#include <filesystem>

namespace BattleViewTest {
namespace {

using Modules::Matching::BattleLoader;

const std::filesystem::path Records = std::filesystem::path(ZV_SOURCE_DIR) / "tests" / "fixtures" / "records";

class BattleLoaderTest : public BattleSceneFixture {
protected:
    // Waits up to ten frames for the scene and counts its fatal errors. The loop ends as soon as
    // screen is set, so a caller loading a second scene must put screen back to null first.
    BattleScene& LoadScreen() {
        BattleScene::Load([this](BattleScene* s) { screen = s; });
        for (int i = 0; i < 10 && screen == nullptr; ++i) {
            Frame();
        }
        EXPECT_NE(screen, nullptr);
        fatal = screen->FatalError.Connect([this] { ++fatalErrors; });
        return *screen;
    }
    Modules::Common::Connection fatal;
    int fatalErrors = 0;
};

TEST_F(BattleLoaderTest, GoldenRecordsReplayedFrameByFrameThroughTheScreenReachTheirManifestEnd) {
    const auto entries = Modules::Debug::ReadManifest(Records / "manifest.txt");
    ASSERT_FALSE(entries.empty());
    for (const auto& entry : entries) {
        SCOPED_TRACE(entry.File);
        const std::string text = Modules::Debug::ReadTextFile(Records / entry.File, 1 << 24);
        Modules::Debug::ReplayOptions replayOptions;
        replayOptions.MakeComputer = Modules::Debug::GoldenComputers();
        replayOptions.ComputerName = "Computer";
        // The reference run uses the same record text, computers and computer name as the run on
        // screen; a difference in any of them would make the comparison meaningless.
        const Modules::Debug::ReplayResult expected = Modules::Debug::ReplayRecord(text, SampleData(), replayOptions);

        // Without this the second record would be handed the previous, already unloaded scene.
        screen = nullptr;
        BattleScene& s = LoadScreen();
        core::BattleEnvironment env = SampleData().Environment();
        env.Clock = &clock;
        env.ComputerName = "Computer";
        std::unique_ptr<Modules::Debug::DigestRecorder> recorder;
        int started = 0;
        ASSERT_TRUE(BattleLoader::StartRecordBattle(
            s, text, env, SampleData().Ranks, Modules::Debug::GoldenComputers(), BattleScene::LoadScene::BattleRecordSingle,
            [&] {
                ++started;
                manager = s.Manager();
                // The tee takes the scene's place as the manager's front and is given the scene to
                // work with. It and the recorder are attached before BattleStart, so that they see
                // the battle from its first message and turn.
                tee = std::make_unique<TeeFront>(s);
                manager->SetFront(tee.get());
                recorder = std::make_unique<Modules::Debug::DigestRecorder>(*manager, replayOptions.DigestInterval, false);
                s.BattleStart();
                // Raises the playback speed to keep the number of frames down. The cast is to a
                // reference, so a controller of another type throws instead of being ignored.
                dynamic_cast<core::RecordBattleController&>(manager->Controller()).OfflineClock().SetSpeedRate(20);
            }));
        EXPECT_EQ(s.FinishLoadScene, BattleScene::LoadScene::BattleRecordSingle);
        for (int i = 0; i < 3000 && started == 0; ++i) {
            Frame();
        }
        ASSERT_EQ(started, 1);
        // More than two players means a tag battle, which has its own replay hands panel.
        const bool tag = expected.Record.Players.size() > 2;
        EXPECT_EQ(s.ChosenHandsPanel(), tag ? s.HandsPanelReplayTag : s.HandsPanelReplaySingle);
        RunToFinish();
        core::BackEnd& backEnd = *manager->GetBackEnd();
        EXPECT_EQ(Modules::Debug::DigestText(Modules::Debug::StateDigest(backEnd)),
                  Modules::Debug::DigestText(entry.FinalDigest));
        EXPECT_EQ(backEnd.GetBattlePoint(0), entry.Points[0]);
        EXPECT_EQ(backEnd.GetBattlePoint(1), entry.Points[1]);
        EXPECT_EQ(backEnd.WinnerTeamId(), entry.WinnerTeamId);
        // The two traces can match only because the recorder was given the same digest interval as
        // the reference run.
        EXPECT_EQ(recorder->Trace().Digests(), expected.Trace.Digests());
        EXPECT_EQ(Modules::Common::HashUtilities::CalcMD5(tee->Lines()), expected.MessageDigest);
        // The engine's time scale follows the battle and is 1 again once it has ended.
        EXPECT_EQ(engine.GetTime().TimeScale(), 1.0f);
        // The recorder was built on the manager, so it goes before the scene is unloaded. The tee
        // was set as the manager's front and therefore has to live until the unload is over.
        recorder.reset();
        BattleScene::Unload();
        Frames(2);
        tee.reset();
        EXPECT_EQ(fatalErrors, 0);
    }
}

TEST_F(BattleLoaderTest, ARefusedRecordTakesTheFatalErrorPath) {
    BattleScene& s = LoadScreen();
    core::BattleEnvironment env = SampleData().Environment();
    env.Clock = &clock;
    int started = 0;
    // The text is valid JSON but not a battle record. The refusal shows in three ways: a false
    // result, one fatal error and a start callback that never runs.
    EXPECT_FALSE(BattleLoader::StartRecordBattle(s, "{\"not\": \"a record\"}", env, SampleData().Ranks,
                                                 Modules::Debug::GoldenComputers(), BattleScene::LoadScene::Home,
                                                 [&] { ++started; }));
    Frames(5);
    EXPECT_EQ(fatalErrors, 1);
    EXPECT_EQ(started, 0);
    EXPECT_FALSE(s.IsSetup());
}

TEST_F(BattleLoaderTest, AComputerBattleSetsUpAndStartsOnTheScreen) {
    BattleScene& s = LoadScreen();
    core::BattleEnvironment env = SampleData().Environment();
    env.Clock = &clock;
    env.LocalPlayerId = LocalPlayerId;
    std::vector<std::unique_ptr<core::Computer>> computers;
    // The list has one entry per seat, and null marks the seat of a person. It owns the computers
    // and is moved into the call.
    computers.push_back(nullptr);
    computers.push_back(std::make_unique<core::RandomComputer>());
    int started = 0;
    ASSERT_TRUE(BattleLoader::StartComputerBattle(s, env, SamplePlayers({}), std::move(computers), 7,
                                                  BattleScene::LoadScene::Home, [&] {
                                                      ++started;
                                                      s.BattleStart();
                                                  }));
    for (int i = 0; i < 2000 && started == 0; ++i) {
        Frame();
    }
    EXPECT_EQ(started, 1);
    EXPECT_EQ(s.UnitViewCount(), 6u);
    // The battle's own time scale reaches the engine.
    manager = s.Manager();
    // This is a copy of the environment, and the time scale function in it must still reach the
    // engine.
    core::BattleEnvironment bound = manager->Environment();
    ASSERT_TRUE(bound.SetGlobalTimeScale);
    bound.SetGlobalTimeScale(0.5f);
    EXPECT_EQ(engine.GetTime().TimeScale(), 0.5f);
    Frames(60);
    EXPECT_TRUE(s.Manager()->IsPlay());
    EXPECT_GT(s.FrontEndTurn(), 0);
    EXPECT_EQ(fatalErrors, 0);

    // A deck that is not eight cards cannot be set up.
    BattleScene::Unload();
    Frames(2);
    screen = nullptr;
    BattleScene& again = LoadScreen();
    auto players = SamplePlayers({});
    // Leaves seven cards, one short, so the setup must fail.
    players[0].Deck.pop_back();
    EXPECT_FALSE(BattleLoader::StartComputerBattle(again, env, players, {}, 7, BattleScene::LoadScene::Home, [] {}));
    // The counter runs across both scenes and stood at 0 after the first, so this one error comes
    // from the short deck.
    EXPECT_EQ(fatalErrors, 1);
}

}  // namespace
}  // namespace BattleViewTest
