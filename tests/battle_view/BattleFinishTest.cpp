/*
 * Tests the end of a battle in two ways. The first group calls the BattleFinish functions directly
 * with tables of inputs and needs no scene. The others load a battle, usually run it to its
 * finish, and read the recorded result, the hooks' captures and the animator's state. A test that
 * plays several battles unloads the scene and clears the screen pointer and start count in
 * between. The last group builds replay controls by hand and checks them against the offline clock
 * and the players of the back end.
 */
#include "BattleFinishFixture.h"

#include "battle_core/backend/BackEnd.h"
#include "battle_core/cards/PlayerInfo.h"
#include "battle_interface/BackEndMessages.h"
#include "battle_view/finish/BattleFinish.h"
#include "battle_view/finish/BattleReplayController.h"
#include "battle_view/finish/BattleResultDisplay.h"
#include "battle_view/scene/BattleSceneServices.h"
#include "battle_view/finish/BattleStartHUD.h"
#include "battle_view/input/CardUseInputHandler.h"
#include "battle_view/finish/MatchAnimator.h"
#include "battle_view/finish/OverlayPanel.h"
#include "battle_view/finish/RemaingTimeAnimator.h"
#include "foundation/HashUtilities.h"
#include "foundation/Log.h"
#include "frame/CapturedTexture.h"
#include "frame/FrameServices.h"
#include "frame/SceneController.h"
#include "frame/menu/MenuServices.h"
#include "json/JsonMapper.h"
#include "platform/prefstore/MemoryPrefStore.h"
#include "playerdata/PlayerDataManager.h"
#include "prefs/PlayerPrefs.h"
#include "webapi/Utilities.h"
#include "platform/engine/anim/Animator.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/RectTransform.h"
#include "schema/BattleRecord.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <vector>

namespace BattleViewTest {
namespace {

namespace BF = Modules::BattleView::BattleFinish;
namespace JS = Zorvane::JsonSchema;
namespace msg = Modules::BattleInterface::BackEndMessages;
using Modules::RecordType;
using Modules::BattleView::BattleReward;
using Modules::BattleView::BattleSceneServices;
using Modules::BattleView::MatchAnimator;
using BattleType = core::BattleCoreConstants::BattleType;
using Winner = core::BattleCoreConstants::Winner;

// ---- The rules without a scene.

TEST(BattleFinishRules, RecommendsOnlyFromIndexZeroAndOnlyWithinTheWasteAllowance) {
    // Turn 9000 stands for a battle ended early, with no waste allowed, and 18000 for one that ran
    // to time up, with 6 allowed for each human. Two humans may thus waste 12 but not 13, and with
    // no humans the limit is 0, which a waste of 0 still meets.
    struct Row {
        std::int32_t index;
        std::int64_t waste;
        std::int64_t humans;
        std::int32_t turn;
        std::int32_t expected;
    };
    const std::vector<Row> rows{
        {0, 0, 2, 9000, 100},    // a king fell early, nobody wasted
        {0, 1, 2, 9000, 0},      // before time up any waste loses it
        {1, 0, 2, 9000, 0},      // only the first player's client recommends
        {2, 0, 4, 9000, 0},
        {0, 12, 2, 18000, 100},  // time up: 6 a human
        {0, 13, 2, 18000, 0},
        {0, 0, 0, 18000, 100},   // computers only waste nothing that counts
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.index << " " << row.waste << " " << row.humans << " " << row.turn);
        const BF::Recommendation r = BF::Recommend(row.index, row.waste, row.humans, row.turn);
        EXPECT_EQ(r.Value, row.expected);
        // Index 0 gets a log line whether it recommends or not; other indexes get none.
        EXPECT_EQ(r.LogLine.empty(), row.index != 0);
    }
    EXPECT_EQ(BF::Recommend(0, 12, 2, 18000).LogLine, "wastedEnergy: 12 playerCount:2 timeRate:1");
}

TEST(BattleFinishRules, NetworkFiguresKeepNonZeroDelaysTheNoiseAndWholeMilliseconds) {
    // Delays are scaled by 10, so 3 and 5 become 30 and 50. The list drops the zeros but the mean
    // keeps them: 80 / 4 = 20.
    const JS::KPILogNetworkInfo info = BF::NetworkInfo({0, 3, 0, 5}, {100, -400, 301, 300}, 7, 2, 12, {25000, 9999, 130000});
    EXPECT_EQ(*info.UseCardDelayMilliSecList, (std::vector<std::int32_t>{30, 50}));
    EXPECT_EQ(info.UseCardDelayMilliSecMean, 20) << "zeros count in the mean";
    // The limit is exclusive and compares magnitudes: 300 is left out, 301 stays, and -400 stays
    // with its sign. The mean takes all four magnitudes, 1101 / 4, and cuts 275.25 to 275.
    EXPECT_EQ(*info.HeartBeatNoizeMilliSecList, (std::vector<std::int32_t>{-400, 301})) << "beyond 300, signs kept";
    EXPECT_EQ(info.HeartBeatNoizeMilliSecMean, 275) << "(100 + 400 + 301 + 300) / 4 truncated";
    EXPECT_EQ(info.MeanMarginTurn, 7);
    EXPECT_EQ(info.MinMarginTurn, 2);
    EXPECT_EQ(info.MaxMarginTurn, 12);
    // Each figure is divided by 10000 and truncated, so 9999 becomes 0 and still keeps its place
    // in the list.
    EXPECT_EQ(*info.FreezedMilliSecList, (std::vector<std::int32_t>{2, 0, 13}));
    // Without samples the means are 0 instead of a division by zero, and the delay list is present
    // but empty.
    const JS::KPILogNetworkInfo empty = BF::NetworkInfo({}, {}, 0, 0, 0, {});
    EXPECT_EQ(empty.UseCardDelayMilliSecMean, 0);
    EXPECT_EQ(empty.HeartBeatNoizeMilliSecMean, 0);
    EXPECT_TRUE(empty.UseCardDelayMilliSecList->empty());
}

// A slot without a chest is built with nullopt, the same state a null chest_id stands for in a
// reply.
JS::ChestSlot Slot(std::int32_t no, std::optional<std::int32_t> chest, bool video = false) {
    JS::ChestSlot slot;
    slot.SlotNo = no;
    slot.ChestId = chest;
    slot.IsVideo = video;
    return slot;
}

TEST(BattleFinishRules, TheAnswersRewardChecksItsSlotAndChestBeforeUse) {
    JS::BattleEndResponse answer;
    // Slot and chest are overwritten for each row below; the other members stay the same
    // throughout, which is why the last three checks use fixed values.
    answer.ChestId = 12;
    answer.ChestSlots = {Slot(1, 3), Slot(2, 12, true), Slot(3, std::nullopt), Slot(4, std::nullopt)};
    answer.Gold = 40;
    answer.BonusGold = 5;
    answer.BattlePoint = 30;
    answer.GuildBattlePoint = 70;
    // A loss of rating is negative and must come through unchanged, without being clamped to 0.
    answer.RatingPoint = -12;
    // Takes the place of the master data lookup and accepts chest 12 alone.
    const auto known = [](std::int32_t id) { return id == 12; };
    // The first four members go in and the last four are expected out. Chest and slot stand or
    // fall together: slot 9 is past the four entries, slot 0 is below the first, and chest 99
    // fails the lookup, and each of these leaves chest 0, no slot and no video flag. Turning
    // videos off clears the flag only and keeps the chest.
    struct Row {
        const char* name;
        std::optional<std::int32_t> slotNo;
        std::int32_t chestId;
        bool videoWanted;
        BattleType type;
        std::int32_t chest;
        std::optional<std::int32_t> slot;
        bool video;
        std::int32_t points;
    };
    const std::vector<Row> rows{
        {"video slot", 2, 12, true, BattleType::Rating, 12, 2, true, 30},
        {"videos not wanted", 2, 12, false, BattleType::Rating, 12, 2, false, 30},
        {"guild points", 2, 12, true, BattleType::Guild, 12, 2, true, 70},
        {"no chest won", std::nullopt, 0, true, BattleType::Free, 0, std::nullopt, false, 30},
        {"slot past the list", 9, 12, true, BattleType::Rating, 0, std::nullopt, false, 30},
        {"slot past the list, videos off", 9, 12, false, BattleType::Rating, 0, std::nullopt, false, 30},
        {"slot zero", 0, 12, true, BattleType::Rating, 0, std::nullopt, false, 30},
        {"chest unknown to the master data", 2, 99, true, BattleType::Rating, 0, std::nullopt, false, 30},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        answer.SlotNo = row.slotNo;
        answer.ChestId = row.chestId;
        const BattleReward reward = BF::RewardFromResponse(answer, row.type, row.videoWanted, known);
        EXPECT_EQ(reward.ChestId, row.chest);
        EXPECT_EQ(reward.ChestSlotNo, row.slot);
        EXPECT_EQ(reward.IsVideoChest, row.video);
        EXPECT_EQ(reward.BattlePoint, row.points);
        EXPECT_EQ(reward.RatingPoint, -12);
        EXPECT_EQ(reward.Gold, 40);
        EXPECT_EQ(reward.BonusGold, 5);
    }
}

TEST(BattleFinishRules, ATutorialBattleTakesTheChestOfItsSlotPositionWhenThereIsOne) {
    const std::vector<JS::ChestSlot> slots{Slot(1, 501), Slot(2, 502)};
    // The two flags say whether the first and the second battle are already behind. With neither
    // set, position 0 is taken whoever won. With only the first set, position 1 is taken, but just
    // for a win of the player's side. In the row with a single slot position 1 does not exist, so
    // there is no reward even though the battle was won.
    struct Row {
        const char* name;
        std::vector<JS::ChestSlot> slots;
        bool first;
        bool second;
        Winner winner;
        std::optional<std::int32_t> chest;
        std::optional<std::int32_t> slotNo;
    };
    const std::vector<Row> rows{
        {"first battle, lost too", slots, false, false, Winner::EnemySide, 501, 1},
        {"second battle won", slots, true, false, Winner::PlayerSide, 502, 2},
        {"second battle lost", slots, true, false, Winner::EnemySide, std::nullopt, std::nullopt},
        {"both behind", slots, true, true, Winner::PlayerSide, std::nullopt, std::nullopt},
        {"list shorter than the slot", {Slot(1, 501)}, true, false, Winner::PlayerSide, std::nullopt, std::nullopt},
        {"no slots at all", {}, false, false, Winner::PlayerSide, std::nullopt, std::nullopt},
        {"slot without a chest", {Slot(1, std::nullopt)}, false, false, Winner::PlayerSide, std::nullopt, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::optional<BattleReward> reward = BF::TutorialReward(row.slots, row.first, row.second, row.winner, std::nullopt);
        // Stops the test on a mismatch, so the reward and the expected chest can both be
        // dereferenced below.
        ASSERT_EQ(reward.has_value(), row.chest.has_value());
        if (reward) {
            EXPECT_EQ(reward->ChestId, *row.chest);
            EXPECT_EQ(reward->ChestSlotNo, row.slotNo);
            // A tutorial reward brings the chest and no gold.
            EXPECT_EQ(reward->Gold, 0);
        }
    }
}

// ---- On the battle screen.

TEST_F(BattleFinishFlow, TheFinishRunsInOrderAndTheResultBlursInAfterThreeSeconds) {
    int reports = 0;
    // The hook is called in the middle of the finish, so the checks inside it see the state at
    // that moment: input, clock, time scale and warnings are already settled, and the result
    // display has not been called yet.
    BattleSceneServices::Current().ReportBattleLog = [&](BattleType type, const JS::BattleRecord& record,
                                                         const std::string& hash, const std::string& loadTimes,
                                                         const auto* network, const auto* controller) {
        ++reports;
        EXPECT_EQ(type, BattleType::Computer);
        // Steps 1 to 4 are behind the record.
        EXPECT_TRUE(screen->cardUseInputHandler->BattleFinished());
        EXPECT_FLOAT_EQ(offline->Controller.OfflineClock().SpeedRate(), 1.0f);
        EXPECT_FLOAT_EQ(engine.GetTime().TimeScale(), 1.0f);
        EXPECT_FALSE(screen->remaingTimeAnimator->GetGameObject().ActiveSelf());
        EXPECT_EQ(screen->remaingTimeAnimator->GetComponent<eng::Animator>()->Speed(), 0.0f);
        EXPECT_EQ(result.Setups, 0) << "the result comes after the record";
        // The hash is recomputed from the record object, which ties it to the JSON text of that
        // same record.
        EXPECT_EQ(hash, Modules::Common::HashUtilities::CalcMD5(Zorvane::Json::JsonMapper::ToJson(record)));
        EXPECT_FALSE(loadTimes.empty());
        // An offline battle passes null for both the network and the controller part.
        EXPECT_EQ(network, nullptr);
        EXPECT_EQ(controller, nullptr);
    };
    // Who wins is not fixed by the test, so the calls are counted here and compared with the
    // winner afterwards.
    int wins = 0;
    BattleSceneServices::Current().OnBattleWin = [&] {
        ++wins;
        EXPECT_EQ(result.Setups, 1) << "the tutorial hears of the win last";
    };
    Load({});
    // The error is shown on purpose before the battle ends, so that finding it hidden later proves
    // the finish removed it.
    screen->overlayPanel->SetNetworkError(true);
    EXPECT_EQ(MatchState(), MatchAnimator::BattleStartSingleHash);
    RunToFinish();
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(wins, manager->Winner() == Winner::PlayerSide ? 1 : 0);
    EXPECT_FALSE(screen->overlayPanel->_networkErrorGO->ActiveSelf());
    const std::string& hash = screen->BattleRecordHash();
    // An MD5 hash written as text has 32 hexadecimal digits, here in lower case.
    ASSERT_EQ(hash.size(), 32u);
    EXPECT_TRUE(std::all_of(hash.begin(), hash.end(), [](char c) { return std::isxdigit(c) && !std::isupper(c); }));
    EXPECT_EQ(hash, Modules::Common::HashUtilities::CalcMD5(screen->BattleRecordText()));
    bool finishMusic = false;
    for (const auto& sound : audioBackend.Played()) {
        finishMusic = finishMusic || sound.Id == "Bgm_Battle_Finish";
    }
    // The finish music belongs to a battle ended before time up; one that reached TimeUpTurn must
    // not have played it.
    EXPECT_EQ(finishMusic, manager->GetBackEnd()->CurrentTurn() != BF::TimeUpTurn);

    // The result: no reward outside the tutorial's chests, its events reach the display.
    EXPECT_EQ(result.Setups, 1);
    EXPECT_FALSE(result.Reward);
    EXPECT_EQ(MatchState(), MatchAnimator::BattleResultHash);
    EXPECT_TRUE(screen->matchAnimator->_resultCamera->Enabled());
    eng::GameObject* units = engine.Find("BattleScene/Field/UnitObjects");
    // The models have to be there now, or their absence at the end of the test would prove
    // nothing.
    ASSERT_NE(units, nullptr);
    // At 60 frames a second the 3 s are 180 frames. This stops at 178, just short of them, and the
    // 4 frames further down lead to 182, just past them.
    Frames(178);
    EXPECT_FALSE(screen->matchAnimator->IsResultFadeStarted()) << "no blur before 3 s";
    EXPECT_EQ(result.Towers, (std::vector<int>{0, 1, 2, 3, 4, 5})) << "both sides' crowns, then the meter";
    EXPECT_EQ(result.Meters, 1);
    Frames(4);
    ASSERT_TRUE(screen->matchAnimator->IsResultFadeStarted()) << "the blur arrives once the 3 s are up";
    Modules::CapturedTexture& backdrop = *screen->matchAnimator->_capturedTexture;
    EXPECT_TRUE(backdrop.GetGameObject().ActiveSelf());
    EXPECT_NE(backdrop.Texture(), nullptr);
    // The fade lasts about half a second, so 15 frames later the backdrop is near half opacity.
    // The field camera has to stay on until then, because the field still shows through.
    Frames(15);
    EXPECT_GT(backdrop.Alpha(), 0.4f);
    EXPECT_LT(backdrop.Alpha(), 0.6f);
    EXPECT_FALSE(screen->matchAnimator->IsResultShown());
    EXPECT_TRUE(screen->battleFieldCamera->Enabled());
    // These frames finish the fade. With the backdrop opaque nothing behind it can be seen, so
    // both cameras are off and the models are gone.
    Frames(16);
    EXPECT_TRUE(screen->matchAnimator->IsResultShown());
    EXPECT_FLOAT_EQ(backdrop.Alpha(), 1.0f);
    EXPECT_FALSE(screen->battleFieldCamera->Enabled());
    EXPECT_FALSE(screen->movingCanvasCamera->Enabled());
    EXPECT_EQ(engine.Find("BattleScene/Field/UnitObjects"), nullptr) << "no unit model remains";
}

TEST_F(BattleFinishFlow, TheRecordReachesTheLogOnlyUnderItsDebugSetting) {
    std::vector<std::string> lines;
    // The sink holds a reference to the local list, so it is removed at the end of the test,
    // before the list goes away.
    Modules::Common::Log::SetSink([&](Modules::Common::LogLevel, std::string_view m) { lines.emplace_back(m); });
    for (const bool logged : {false, true}) {
        SCOPED_TRACE(logged);
        if (logged) {
            engine.UnloadAsync("Battle");
            Frames(2);
            screen = nullptr;
            startCalls = 0;
        }
        // Cleared after the old scene is unloaded, so that lines written while it went down do not
        // count for the second battle.
        lines.clear();
        BattleSceneServices::Current().LogBattleRecord = logged;
        Load({});
        RunToFinish();
        const std::string name = manager->MyBackEndPlayer()->Name;
        // rfind with position 0 can match only at the start of the line, which makes it a test for
        // the prefix.
        const bool hashLine = std::any_of(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("Hash: ", 0) == 0; });
        // A player's name stands in for the record's text: finding it in a line shows that the
        // text was written out.
        const bool names = std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(name) != std::string::npos; });
        EXPECT_EQ(hashLine, logged);
        EXPECT_EQ(names, logged) << "the record names the players";
    }
    Modules::Common::Log::SetSink(nullptr);
}

TEST_F(BattleFinishFlow, LoggedOutAReportingBattlePlaysItsResultWithoutAReward) {
    // This drops the login state. A rating battle would otherwise hold its result back until the
    // report was answered.
    Modules::Utilities::ResetState();
    BattleSetupOptions setup;
    setup.Type = BattleType::Rating;
    Load(setup);
    RunToFinish();
    EXPECT_EQ(result.Setups, 1) << "the result does not wait for an answer that cannot come";
    EXPECT_FALSE(result.Reward);
    EXPECT_EQ(MatchState(), MatchAnimator::BattleResultHash);
}

TEST_F(BattleFinishFlow, TheFirstTutorialBattleShowsTheChestOfSlotPositionZero) {
    Modules::PlayerDataManager::Init();
    // The slot numbers are 3 and 4 at positions 0 and 1, so a lookup by slot number 1 would find
    // nothing. Chest 701 with slot number 3 shows that the position chose the chest and that the
    // number was then read from the entry.
    Modules::PlayerDataManager::Instance()->PlayerData->ChestSlots = {Slot(3, 701), Slot(4, 702)};
    BattleSceneServices::Current().IsFirstBattleFinished = [] { return false; };
    Load({});
    RunToFinish();
    ASSERT_TRUE(result.Reward);
    EXPECT_EQ(result.Reward->ChestId, 701);
    EXPECT_EQ(result.Reward->ChestSlotNo, 3);
    ASSERT_TRUE(screen->GetBattleReward());
    EXPECT_EQ(screen->GetBattleReward()->ChestId, 701);
}

TEST_F(BattleFinishFlow, AReplayPlaysTheResultWithoutARewardAndNextOpensItsReplayList) {
    std::vector<RecordType> opened;
    BattleSceneServices::Current().OpenBattleRecord = [&](RecordType type) { opened.push_back(type); };
    BattleSetupOptions setup;
    setup.Type = BattleType::Record;
    Load(setup);
    // This value decides which replay list opens later: the tag scene must lead to
    // RecordType::Tag. Finishing alone opens nothing, as the empty list before OnNext shows.
    screen->FinishLoadScene = BattleScene::LoadScene::BattleRecordTag;
    RunToFinish();
    EXPECT_EQ(result.Setups, 1);
    EXPECT_FALSE(result.Reward);
    EXPECT_TRUE(opened.empty());
    screen->OnNext();
    EXPECT_EQ(opened, std::vector<RecordType>{RecordType::Tag});
}

TEST_F(BattleFinishFlow, ExitGoesWhereItsTableSaysAndRestoresTheDevice) {
    Load({});
    std::vector<std::string> went;
    auto& services = BattleSceneServices::Current();
    // The hooks only note where the exit would lead. No scene change follows, so the same screen
    // can take Exit once for each row.
    services.OpenHome = [&](std::optional<BattleReward> reward) { went.push_back(reward ? "home+reward" : "home"); };
    services.OpenGuild = [&](std::optional<BattleReward> reward) { went.push_back(reward ? "guild+reward" : "guild"); };
    services.OpenBattleRecord = [&](RecordType type) { went.push_back("record " + std::to_string(static_cast<int>(type))); };
    using L = BattleScene::LoadScene;
    // None is treated like Home. The last row calls no hook, yet the device, time and sound checks
    // below apply to it as well.
    const std::vector<std::pair<L, std::vector<std::string>>> rows{
        {L::None, {"home"}},
        {L::Home, {"home"}},
        {L::Guild, {"guild"}},
        {L::BattleRecordSingle, {"record 0"}},
        {L::BattleRecordTag, {"record 1"}},
        {L::BattleRecordRecommendSingle, {"record 2"}},
        {L::BattleRecordRecommendTag, {}},  // no replay list for it: the screen stays
    };
    for (const auto& [where, expected] : rows) {
        SCOPED_TRACE(static_cast<int>(where));
        went.clear();
        // Sleep timeout and time scale are put out of place before every row, so each Exit has to
        // restore them itself.
        engine.GetDevice().SetSleepTimeout(eng::Device::NeverSleep);
        engine.SetTimeScale(0);
        screen->FinishLoadScene = where;
        screen->Exit();
        EXPECT_EQ(went, expected);
        EXPECT_EQ(engine.GetDevice().SleepTimeout(), eng::Device::SystemSetting);
        EXPECT_FLOAT_EQ(engine.GetTime().TimeScale(), 1.0f);
        EXPECT_TRUE(audioBackend.CategoryItems("BattleBgm").empty());
        EXPECT_TRUE(audioBackend.CategoryItems("BattleSe").empty());
    }
}

TEST_F(BattleFinishFlow, UnboundExitChangesToHomeByNameAndTheRewardGoesNowhere) {
    // The fixture's constructor reset the hooks and none is set here, so Exit has to go through
    // the scene controller.
    Load({});
    screen->FinishLoadScene = BattleScene::LoadScene::Home;
    screen->Exit();
    Modules::SceneController* controller = Modules::SceneController::Instance();
    ASSERT_NE(controller, nullptr);
    // The change may still be under way or already done, so the scene in transition is taken if
    // there is one and the current scene otherwise.
    const auto& next = controller->TransitionScene() ? controller->TransitionScene() : controller->CurrentScene();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->Name, "Home");
}

// ---- The framing animations.

TEST_F(BattleFinishFlow, TheStartBannerPlaysByPlayerCountAndFillsItsTexts) {
    struct Row {
        int players;
        int state;
        std::vector<bool> filled;  // arena, player 1, player 2, enemy 1, enemy 2
    };
    // Two players leave the second name on each side empty; four players fill every text. The
    // arena text is filled in both rows, since a battle without a league still shows a default.
    for (const Row& row : {Row{2, MatchAnimator::BattleStartSingleHash, {true, true, false, true, false}},
                           Row{4, MatchAnimator::BattleStartTagHash, {true, true, true, true, true}}}) {
        SCOPED_TRACE(row.players);
        BattleSetupOptions setup;
        setup.Players = row.players;
        screen = nullptr;
        startCalls = 0;
        // Only the second row has an earlier battle to unload; the pointer and count above are
        // cleared for both.
        if (row.players == 4) {
            engine.UnloadAsync("Battle");
            Frames(2);
        }
        Load(setup);
        EXPECT_EQ(MatchState(), row.state);
        const Modules::BattleView::BattleStartHUD& banner = *screen->matchAnimator->_battleStartHUD;
        const std::vector<const eng::Text*> texts{banner._arenaName.Get(), banner._player1Name.Get(), banner._player2Name.Get(),
                                                  banner._enemy1Name.Get(), banner._enemy2Name.Get()};
        // The order of the texts must match the order of the filled list in the row: arena, own
        // side, then the enemies.
        for (std::size_t i = 0; i < texts.size(); ++i) {
            EXPECT_EQ(!texts[i]->GetText().empty(), row.filled[i]) << i;
        }
        EXPECT_EQ(texts[0]->GetText(), "League_League0") << "a computer battle names no arena";
        EXPECT_EQ(texts[1]->GetText(), manager->MyBackEndPlayer()->Name);
    }
}

TEST_F(BattleFinishFlow, TheStartsEndDisablesTheAnimationAndTellsAnUnfinishedTutorial) {
    int told = 0;
    BattleSceneServices::Current().OnBattleStartAnimeFinished = [&] { ++told; };
    // The tutorial is told of the start's end only while it is unfinished, so the test has to say
    // that it is.
    Modules::FrameServices::Current().IsTutorialFinished = [] { return false; };
    Load({});
    EXPECT_TRUE(MatchController().Enabled());
    EXPECT_EQ(MatchController().Speed(), 1.0f) << "held only while the controller starts";
    const eng::GameObject& banner = screen->matchAnimator->_battleStartHUD->GetGameObject();
    EXPECT_TRUE(banner.ActiveInHierarchy());
    // Long enough for the start animation to run out; the counter then shows that its end was told
    // once and not on every frame after it.
    Frames(150);
    EXPECT_EQ(told, 1);
    EXPECT_FALSE(MatchController().Enabled());
    EXPECT_FALSE(banner.ActiveInHierarchy()) << "the banner leaves the field to the battle";
    // Cleared by hand because the destructor of BattleFinishFlow resets the scene and menu
    // services but not this one.
    Modules::FrameServices::Current().IsTutorialFinished = nullptr;
}

TEST_F(BattleFinishFlow, ARatingBannerShowsTheLeagueAndOneWithoutALeagueTheDefault) {
    BattleSetupOptions setup;
    setup.Type = BattleType::Rating;
    Load(setup);
    // The player data is created after Load, which is enough because ArenaText is called directly
    // below and reads the league at that moment. With 7 the placeholder in "League {0}" is filled;
    // with no league the default key comes back.
    Modules::PlayerDataManager::Init();
    Modules::PlayerDataManager::Instance()->PlayerData->Player.League = 7;
    EXPECT_EQ(Modules::BattleView::BattleStartHUD::ArenaText(*manager), "League 7");
    Modules::PlayerDataManager::Instance()->PlayerData->Player.League.reset();
    EXPECT_EQ(Modules::BattleView::BattleStartHUD::ArenaText(*manager), "League_League0");
}

TEST_F(BattleFinishFlow, SixtySecondsLeftHidesTheBonusMarkerOnlyInAFourPlayerBattle) {
    for (int players : {2, 4}) {
        SCOPED_TRACE(players);
        if (players == 4) {
            engine.UnloadAsync("Battle");
            Frames(2);
            screen = nullptr;
            startCalls = 0;
        }
        BattleSetupOptions setup;
        setup.Players = players;
        Load(setup);
        Modules::BattleView::RemaingTimeAnimator& warnings = *screen->remaingTimeAnimator;
        // The message is handed straight to the screen, so the battle need not run until 60
        // seconds are left. release() gives up the pool's pointer and the BackEndMessagePtr takes
        // over ownership.
        screen->OnBackEndMessage(
            Modules::BattleInterface::BackEndMessagePtr(msg::BattleRemainingSec::Create(manager->Pools(), 1, 60).release()));
        // Only the marker depends on the number of players. The 60 second warning itself plays in
        // both cases, as the checks on state and speed show.
        EXPECT_EQ(warnings._bonusTimeGO->ActiveSelf(), players == 2);
        const eng::Animator& animator = *warnings.GetComponent<eng::Animator>();
        EXPECT_EQ(animator.GetCurrentAnimatorStateInfo(0).shortNameHash,
                  Modules::BattleView::RemaingTimeAnimatorParameterHashes::Remaining60Sec);
        EXPECT_EQ(animator.Speed(), 1.0f);
    }
}

// ---- The replay controls.

class ReplayControls : public BattleFinishFlow {
protected:
    // Builds the controls without the scene's own object. The slot count sets how many texts each
    // of the four lists gets, 2 or 4 to suit the number of players. The engine owns the component,
    // so the reference lasts as long as the game object does.
    Modules::BattleView::BattleReplayController& MakeControls(int slots) {
        eng::GameObject& object = engine.CreateGameObject("ReplayControls");
        auto& controls = object.AddComponent<Modules::BattleView::BattleReplayController>();
        auto text = [&](const std::string& name) {
            eng::GameObject& o = engine.CreateGameObject(name, &object.GetTransform());
            o.AddComponent<eng::RectTransform>();
            return &o.AddComponent<eng::Text>();
        };
        controls.ChangeSpeedButtonText = text("Speed");
        for (int i = 0; i < slots; ++i) {
            controls.PlayerNameTexts.emplace_back(text("Name" + std::to_string(i)));
            controls.GuildNameTexts.emplace_back(text("Guild" + std::to_string(i)));
            controls.OrbPointTexts.emplace_back(text("Points" + std::to_string(i)));
            controls.OrbRankingTexts.emplace_back(text("Ranking" + std::to_string(i)));
        }
        // One frame lets the new components start before a test uses them.
        Frames(1);
        return controls;
    }
};

TEST_F(ReplayControls, FourSpeedTapsFromSetUpCycleBackToNormal) {
    BattleSetupOptions setup;
    setup.Type = BattleType::Record;
    Load(setup);
    auto& controls = MakeControls(2);
    controls.Setup();
    EXPECT_EQ(controls.ChangeSpeedButtonText->GetText(), "x1");
    EXPECT_FLOAT_EQ(offline->Controller.OfflineClock().SpeedRate(), 1.0f);
    // Label and clock rate must change together at each tap. The order runs up to x4, drops to
    // x1/2 and returns to x1, so the fourth tap ends where Setup began.
    const std::vector<std::pair<std::string, float>> taps{{"x2", 2.0f}, {"x4", 4.0f}, {"x1/2", 0.5f}, {"x1", 1.0f}};
    for (const auto& [label, rate] : taps) {
        controls.ChangeSpeedButtonOnClick();
        EXPECT_EQ(controls.ChangeSpeedButtonText->GetText(), label);
        EXPECT_FLOAT_EQ(offline->Controller.OfflineClock().SpeedRate(), rate);
    }
    // Pausing is a flag of its own on the clock, and a second press takes it back.
    controls.PauseButtonOnClick();
    EXPECT_TRUE(offline->Controller.OfflineClock().IsUserPaused);
    controls.PauseButtonOnClick();
    EXPECT_FALSE(offline->Controller.OfflineClock().IsUserPaused);
}

TEST_F(ReplayControls, AFourPlayerReplayFillsThePartnerThenTheEnemiesInPlayerOrder) {
    BattleSetupOptions setup;
    setup.Type = BattleType::Record;
    setup.Players = 4;
    setup.SeatTeam = 2;  // the local seat is player index 2
    Load(setup);
    ASSERT_EQ(manager->MyPlayerIndex(), 2);
    core::BackEnd& backEnd = *manager->GetBackEnd();
    // Slot 0 the local player, 1 the partner, 2 and 3 the enemies in player order.
    std::vector<std::size_t> expected{2, 0};
    for (std::size_t i = 0; i < 4; ++i) {
        if (i == 2) continue;
        if (backEnd.Player(i).TeamId == manager->MyTeamId()) {
            expected[1] = i;
        } else {
            expected.push_back(i);
        }
    }
    // Four entries mean that exactly two players were on the other side; a wrong split of the
    // teams would stop the test here, before expected[3] is read.
    ASSERT_EQ(expected.size(), 4u);
    ASSERT_LT(expected[2], expected[3]);
    // Set before Setup, which copies the values into the texts. One enemy gets a guild and the
    // other a ranking, so both the filled and the default form are covered.
    backEnd.Player(expected[2]).GuildName = "Owls";
    backEnd.Player(expected[3]).BattlePlayer.Player.Ranking = 4;
    auto& controls = MakeControls(4);
    controls.Setup();
    for (std::size_t slot = 0; slot < expected.size(); ++slot) {
        SCOPED_TRACE(slot);
        const core::PlayerInfo& player = backEnd.Player(expected[slot]);
        EXPECT_EQ(controls.PlayerNameTexts[slot]->GetText(), player.Name);
        EXPECT_EQ(controls.GuildNameTexts[slot]->GetText(), player.GuildName.empty() ? "Player_GuildUnassigned" : player.GuildName);
        EXPECT_EQ(controls.OrbPointTexts[slot]->GetText(), std::to_string(player.BattlePlayer.Player.RatingPoint));
        // Only the last slot's player was given a ranking; for the others the ranking text must be
        // hidden, not merely left empty.
        EXPECT_EQ(controls.OrbRankingTexts[slot]->GetGameObject().ActiveSelf(), slot == 3);
    }
    EXPECT_EQ(controls.OrbRankingTexts[3]->GetText(), "4");
}

TEST_F(ReplayControls, PausingWithoutAnOfflineClockLogsAndOnlyFlipsThePicture) {
    std::vector<std::string> errors;
    Modules::Common::Log::SetSink([&](Modules::Common::LogLevel level, std::string_view m) {
        if (level == Modules::Common::LogLevel::Error) errors.emplace_back(m);
    });
    // No battle is loaded in this test, so there is no battle manager and no clock that could be
    // paused. The assertion further down makes sure of that.
    auto& controls = MakeControls(2);
    controls._pauseSprite = std::make_shared<eng::Sprite>();
    controls._playSprite = std::make_shared<eng::Sprite>();
    controls.PauseButtonImage = &controls.GetGameObject().AddComponent<eng::Image>();
    ASSERT_EQ(core::BattleManager::Instance(), nullptr);
    controls.PauseButtonOnClick();
    // The sink refers to the local list and must be gone before the list is; taking it off here
    // also keeps later messages out of the comparison.
    Modules::Common::Log::SetSink(nullptr);
    EXPECT_EQ(errors, std::vector<std::string>{"Invalid turn manager instance"});
    EXPECT_TRUE(controls.IsPaused);
    // While paused the button shows the play picture, because the next press would resume.
    EXPECT_EQ(controls.PauseButtonImage->GetSprite(), controls._playSprite);
}

}  // namespace
}  // namespace BattleViewTest
