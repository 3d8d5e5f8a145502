// Watching a stored replay from its list item: the record goes through the battle loader's record
// entry onto a loaded battle screen, which plays it to its recorded end and keeps the tab to go
// back to.

#include "battle_view/BattleSceneFixture.h"

#include "battle_core/control/RecordBattleController.h"
#include "debug/GoldenRecords.h"
#include "matching/BattleLoader.h"
#include "matching/BattleRecordItems.h"
#include "matching/BattleRecordServices.h"

#include <filesystem>

namespace BattleViewTest {
namespace {

namespace M = Modules::Matching;

// Built from ZV_SOURCE_DIR, so the manifest and the records are found whatever directory the test
// runs from.
const std::filesystem::path Records = std::filesystem::path(ZV_SOURCE_DIR) / "tests" / "fixtures" / "records";

// The tests here replace the callbacks of shared service objects, and those callbacks hold the
// fixture or a test's locals by reference.
class BattleRecordReplayTest : public BattleSceneFixture {
protected:
    // The record services are reset before the base tears down, because Replay captures this
    // fixture and OpenBattleMain captures a counter local to the test.
    void TearDown() override {
        M::BattleRecordServices::Reset();
        BattleSceneFixture::TearDown();
    }
};

TEST_F(BattleRecordReplayTest, AWatchedStoredRecordEndsWithItsRecordedWinnerAndKeepsItsTab) {
    const auto entries = Modules::Debug::ReadManifest(Records / "manifest.txt");
    ASSERT_FALSE(entries.empty());
    for (const auto& entry : entries) {
        const std::string text = Modules::Debug::ReadTextFile(Records / entry.File, 1 << 24);
        const auto record = Zorvane::Json::JsonMapper::ToObject<Zorvane::JsonSchema::BattleRecord>(text);
        // The body ends in a return, so the first four-player record is the one replayed. Falling
        // out of the loop means that none was found, and the test is then skipped.
        if (record.Players.size() != 4) continue;  // one four-player record is enough
        SCOPED_TRACE(entry.File);

        auto& services = M::BattleRecordServices::Current();
        services.Replay = [this] {
            M::BattleRecordServices::ReplaySetup setup;
            setup.Environment = SampleData().Environment();
            // The battle runs on the fixture's own clock, so its time moves with the test's frames
            // and not with real time.
            setup.Environment.Clock = &clock;
            setup.Environment.ComputerName = "Computer";
            setup.Ranks = &SampleData().Ranks;
            setup.MakeComputer = Modules::Debug::GoldenComputers();
            return setup;
        };
        int opened = 0;
        services.OpenBattleMain = [&] { ++opened; };

        eng::GameObject& go = engine.CreateGameObject("TagObject");
        auto& item = go.AddComponent<M::BattleRecordTagObject>();
        item.Build();
        item.SetUI(record);
        item.ShowButtonOnClick();
        // Loading is spread over frames. The bound of 3000 turns a load that does not end into a
        // failed assertion instead of a hang.
        for (int i = 0; i < 3000 && opened == 0; ++i) Frame();
        ASSERT_EQ(opened, 1);
        // A second press while the battle is loaded does nothing.
        item.ShowButtonOnClick();
        BattleScene* s = BattleScene::InstanceNoWarn();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->FinishLoadScene, BattleScene::LoadScene::BattleRecordTag);
        manager = s->Manager();
        s->BattleStart();
        // The cast is to a reference, so a controller of another type throws here. The rate of 20
        // shortens the run to the recorded end.
        dynamic_cast<core::RecordBattleController&>(manager->Controller()).OfflineClock().SetSpeedRate(20);
        RunToFinish();
        // The replayed winner must agree with two separate sources, the record itself and its
        // manifest entry.
        EXPECT_EQ(manager->GetBackEnd()->WinnerTeamId(), record.WinnerTeamId);
        EXPECT_EQ(manager->GetBackEnd()->WinnerTeamId(), entry.WinnerTeamId);
        EXPECT_EQ(opened, 1);
        return;
    }
    GTEST_SKIP() << "no four-player golden record";
}

// Unbound, the item's record goes through the battle loader's own record entry, on the loader's
// environment, and the screen keeps the tab to go back to.
TEST_F(BattleRecordReplayTest, WithoutAReplaySetUpTheRecordGoesThroughTheLoadersRecordEntry) {
    const auto entries = Modules::Debug::ReadManifest(Records / "manifest.txt");
    ASSERT_FALSE(entries.empty());
    const std::string text = Modules::Debug::ReadTextFile(Records / entries.front().File, 1 << 24);
    const auto record = Zorvane::Json::JsonMapper::ToObject<Zorvane::JsonSchema::BattleRecord>(text);
    auto& loader = M::BattleLoaderServices::Current();
    loader.Environment = [this] {
        core::BattleEnvironment env = SampleData().Environment();
        env.Clock = &clock;
        env.ComputerName = "Computer";
        return env;
    };
    loader.CardDefs = [] { return &SampleData().Cards; };
    loader.Ranks = [] { return &SampleData().Ranks; };
    int opened = 0;
    loader.OpenBattleMainScene = [&] { ++opened; };

    // The loader gets the raw JSON text; the parsed record above serves for the player count at
    // the end.
    M::PlayBattleRecord(text, BattleScene::LoadScene::BattleRecordSingle);
    for (int i = 0; i < 3000 && opened == 0; ++i) Frame();
    // The loader's callbacks refer to locals of this test and TearDown does not reset them. The
    // reset stands before the assertion because a failed ASSERT leaves the function at once.
    M::BattleLoaderServices::Reset();
    ASSERT_EQ(opened, 1);
    BattleScene* s = BattleScene::InstanceNoWarn();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->FinishLoadScene, BattleScene::LoadScene::BattleRecordSingle);
    ASSERT_NE(s->Manager(), nullptr);
    // The pointer form of the cast gives null for another controller, so a mismatch is a failed
    // expectation and not an exception.
    EXPECT_NE(dynamic_cast<core::RecordBattleController*>(&s->Manager()->Controller()), nullptr);
    EXPECT_EQ(s->Manager()->GetBackEnd()->PlayerCount(), record.Players.size());
}

}  // namespace
}  // namespace BattleViewTest
