/*
 * Plays the ranked, guild and computer matching screens from their opening to the battle, a cancel
 * or an error, against a local matching server. The fixture replaces the services the screens
 * call: some pass requests to the server, and others count calls or keep a callback for the test
 * to use. Each step gives one web API answer, runs an engine frame and briefly waits on the battle
 * field's socket, so tests wait for a state instead of a fixed time. What a screen did is then
 * read from its widgets, the counters, the messages and requests the server recorded, and the
 * battle manager.
 */
#include "battle_view/BattleSceneFixture.h"

#include "MatchingTestSupport.h"
#include "battle_net/BattleNetwork.h"
#include "battle_net/OnlineBattleController.h"
#include "frame/menu/MenuServices.h"
#include "matching/MatchingScenes.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/Widgets.h"
#include "platform/prefstore/MemoryPrefStore.h"
#include "playerdata/PlayerData.h"
#include "prefs/PlayerPrefs.h"
#include "webapi/Utilities.h"
#include "playerdata/PlayerDataManager.h"
#include "unit_models/SampleDesignConstants.h"

#include <chrono>
#include <memory>

namespace BattleViewTest {
namespace {

using namespace Modules::Matching;
using MatchingTest::ControlApi;
using MatchingTest::MatchingServer;
namespace JS = Zorvane::JsonSchema;
using BattleType = core::BattleCoreConstants::BattleType;
using Zorvane::Common::Network::BattleNetwork;
using Zorvane::Common::Network::MessageID;

// Extends the battle scene fixture, which supplies the engine, the clock and the screen pointer
// used here, with the matching screens and their services.
class MatchingScenesTest : public BattleSceneFixture {
protected:
    MatchingScenesTest() {
        RegisterMatchingScenes(engine);
        Modules::PlayerPrefs::Attach(store, clock, prefsHost);
        Modules::PlayerDataManager::SetInstance(std::make_unique<Modules::PlayerDataManager>());
        // The literal 31 in the request bodies and in the expected member list below is this same
        // local player.
        Modules::PlayerDataManager::Instance()->PlayerData->Player.Id = LocalPlayerId;
        auto& services = BattleLoaderServices::Current();
        services.Environment = [this] {
            core::BattleEnvironment env = SampleData().Environment();
            // The sample environment is adjusted to the test's clock, so battle time and engine
            // time advance together.
            env.Clock = &clock;
            env.LocalPlayerId = LocalPlayerId;
            env.ComputerName = "Computer";
            return env;
        };
        services.CardDefs = [] { return &SampleData().Cards; };
        services.Ranks = [] { return &SampleData().Ranks; };
        services.LocalPlayer = [] { return LocalPlayerLevel{12, 3}; };
        services.CreateBattlePlayer = [] { return SamplePlayers({})[0]; };
        services.DesignConstants = [] { return Modules::UnitModels::SampleGameDesignFrontEndConstants(); };
        // Answered directly by the server before the call returns, unlike the matching calls,
        // which wait in api for a step. The response is a local variable, so the pointer given to
        // the callback is valid only until the callback returns.
        services.BattleStart = [this](JS::BattleStartRequest request, auto callback) {
            request.Meta.PlayerId = LocalPlayerId;
            ++battleStarts;
            const auto body = server.Api("/battle_start", Modules::Common::JsonUtilities::ToJson(request));
            const auto response = Zorvane::Json::JsonMapper::ToObject<JS::BattleStartResponse>(body);
            callback(&response);
        };
        services.BattleNpcGet = [this](JS::BattleNpcGetRequest request, auto callback) {
            request.Meta.PlayerId = LocalPlayerId;
            const auto body = server.Api("/battle_npc_get", Modules::Common::JsonUtilities::ToJson(request));
            const auto response = Zorvane::Json::JsonMapper::ToObject<JS::BattleNpcGetResponse>(body);
            callback(&response);
        };
        // The battle screen isn't opened; the count tells a test that the loader got as far as
        // asking for it.
        services.OpenBattleMainScene = [this] { ++mainScenes; };
        auto& screens = MatchingSceneServices::Current();
        screens.WebApi = [this] { return api.Bind(); };
        screens.ShowMatchingError = [this](std::function<void(Modules::ButtonCode)> onButton) {
            // No dialog is shown. The button handler is kept, so a test can press any button
            // itself, even several times.
            errorDialogs.push_back(std::move(onButton));
        };
        screens.GuildDisconnect = [this] { ++guildDisconnects; };
        Modules::MenuServices::Current().OpenHome = [this] { ++homes; };
        // The key stays visible in the text, so a test can check which message was asked for
        // without any text table.
        Modules::MenuServices::Current().Text = [](std::string_view key) { return "text:" + std::string(key); };
    }
    ~MatchingScenesTest() override {
        // These services are static and their lambdas capture this fixture, so they must be
        // cleared before it goes away.
        BattleLoaderServices::Reset();
        MatchingSceneServices::Reset();
        Modules::MenuServices::Reset();
        Modules::PlayerDataManager::Kill();
        Modules::PlayerPrefs::Detach();
    }
    // One frame: the web API's next answer, then the engine, then a short wait on the room socket.
    void Step() {
        api.Step();
        Frame();
        // Early in a test the field may not be loaded or may not have its network yet; the wait is
        // then skipped.
        if (auto* field = BattleScene::InstanceNoWarn(); field != nullptr && field->Network() != nullptr) {
            field->Network()->WaitForEvents(std::chrono::milliseconds(1));
        }
    }
    // The condition is checked before each frame and once more after the last. One that already
    // holds costs no frame, and one that the last frame fulfils still counts.
    bool StepUntil(const std::function<bool()>& done, int frames = 3000) {
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            Step();
        }
        return done();
    }
    MatchingScene* Ranked() const { return MatchingScene::Instance(); }
    std::string CountText() const { return Ranked()->_matchingProgress->_countText->GetText(); }

    Platform::PrefStore::MemoryPrefStore store;
    Modules::WebApiPrefsHost prefsHost;
    MatchingServer server;
    // Queues the screens' matching calls for server, which is declared before it and so outlives
    // it.
    ControlApi api{server, LocalPlayerId};
    std::vector<std::function<void(Modules::ButtonCode)>> errorDialogs;
    int battleStarts = 0;
    int mainScenes = 0;
    int homes = 0;
    int guildDisconnects = 0;
};

TEST_F(MatchingScenesTest, ALoneRankedPlayerCountsDownThenFightsAComputerOffline) {
    ASSERT_TRUE(server.Running());
    MatchingScene::Go();
    // The screen's instance exists before its matching does, so both are awaited before the
    // widgets are read.
    ASSERT_TRUE(StepUntil([&] { return Ranked() != nullptr && Ranked()->Behaviour() != nullptr; }));
    EXPECT_EQ(guildDisconnects, 1);
    EXPECT_EQ(Ranked()->ShownCardName().rfind("text:CardName_", 0), 0u);
    EXPECT_EQ(Ranked()->_infoText->GetText(), "text:Matching_LookingMessage");
    ASSERT_TRUE(StepUntil([&] { return Ranked()->_matchingProgress->RemainTimeTicks() > 0; }));
    EXPECT_EQ(CountText(), "20");
    // The loader stays inactive during the countdown and is switched on when the matching has
    // succeeded.
    EXPECT_FALSE(Ranked()->_battleLoader->GetGameObject().ActiveSelf());
    ASSERT_TRUE(StepUntil([&] { return mainScenes == 1; }, 1400));
    EXPECT_EQ(Ranked()->ProgressFadeOuts(), 1);
    EXPECT_TRUE(Ranked()->_battleLoader->GetGameObject().ActiveSelf());
    const auto starts = server.Messages(10);
    ASSERT_EQ(starts.size(), 1u);
    // The member list the room sent at its start: the local player and an empty place, 0. The
    // loader fills that place with a computer player, id -2, and so picks the offline controller.
    EXPECT_EQ(starts[0].c, "[31,0]");
    EXPECT_EQ(battleStarts, 1);
    core::BattleManager* battle = BattleScene::Instance()->Manager();
    ASSERT_NE(battle, nullptr);
    EXPECT_EQ(battle->Players()[1].Player.Id, -2);
    EXPECT_NE(dynamic_cast<core::OfflineBattleController*>(&battle->Controller()), nullptr);
    EXPECT_TRUE(errorDialogs.empty());
}

TEST_F(MatchingScenesTest, TwoRankedPlayersOpenTheBattleScreenAfterBattleStartReadyAndMatch) {
    ASSERT_TRUE(server.Running());
    // The other player matches on its own client.
    BattleNetwork otherNetwork([] { return 42; }, clock);
    ControlApi otherApi(server, 42);
    // This client has its own network and web API but shares the server, so the two can only meet
    // in a room there.
    MatchingBehaviour other(otherNetwork, BattleType::Rating, 2, 0, clock, otherApi.Bind(), 42);
    bool otherSucceeded = false;
    other.OnMatchingSucceed = [&](std::vector<MatchingPlayer>, std::int64_t) { otherSucceeded = true; };
    MatchingScene::Go();
    // The running countdown shows that the screen's room exists, so the second player finds it
    // instead of making one.
    ASSERT_TRUE(StepUntil([&] { return Ranked() != nullptr && Ranked()->_matchingProgress->RemainTimeTicks() > 0; }));
    other.Run();
    // Step drives the screen's client alone; without this the other player would neither send nor
    // receive.
    auto both = [&] {
        otherApi.Step();
        otherNetwork.Update();
        other.Update();
    };
    ASSERT_TRUE(StepUntil([&] { both(); return battleStarts == 1 && otherSucceeded; }));
    EXPECT_EQ(Ranked()->ProgressFadeOuts(), 1);
    // The screen's field is ready and has said so; the battle screen waits for the room's Match.
    ASSERT_TRUE(StepUntil([&] { both(); return !server.Messages(12).empty(); }));
    // With one side ready, 30 more frames must bring neither a Match from the room nor the battle
    // screen.
    for (int i = 0; i < 30; ++i) {
        both();
        Step();
    }
    EXPECT_EQ(mainScenes, 0);
    EXPECT_TRUE(server.Messages(13).empty());
    // The other client has no battle field that would report ready, so the test sends the message
    // for it. Now both sides are ready and the room sends its one Match.
    otherNetwork.SendMessageEvent(MessageID::Ready, "");
    ASSERT_TRUE(StepUntil([&] { both(); return mainScenes == 1; }));
    EXPECT_EQ(server.Messages(13).size(), 1u);
    core::BattleManager* battle = BattleScene::Instance()->Manager();
    ASSERT_NE(battle, nullptr);
    // Two real players give the online controller, where the lone player above got the offline
    // one.
    EXPECT_NE(dynamic_cast<core::OnlineBattleController*>(&battle->Controller()), nullptr);
    EXPECT_EQ(battle->Players().size(), 2u);
}

TEST_F(MatchingScenesTest, AFailedMatchingShowsTheErrorWhoseFirstButtonGoesHome) {
    ASSERT_TRUE(server.Running());
    // The switch has to be on before the screen opens, since it asks for its room soon after.
    server.Switch("create-not-found on");
    MatchingScene::Go();
    ASSERT_TRUE(StepUntil([&] { return !errorDialogs.empty(); }));
    EXPECT_EQ(errorDialogs.size(), 1u);
    // The countdown must stop on a failure, or it could still report a time-up behind the dialog.
    EXPECT_TRUE(Ranked()->_matchingProgress->IsStop());
    // The same handler takes each button in turn. The other two are pressed first, so the count of
    // 0 shows that neither of them leads home.
    errorDialogs[0](Modules::ButtonCode::SecondButton);
    errorDialogs[0](Modules::ButtonCode::CloseButton);
    EXPECT_EQ(homes, 0);
    errorDialogs[0](Modules::ButtonCode::FirstButton);
    EXPECT_EQ(homes, 1);
}

TEST_F(MatchingScenesTest, TheCancelButtonIsTakenOnce) {
    ASSERT_TRUE(server.Running());
    MatchingScene::Go();
    ASSERT_TRUE(StepUntil([&] { return Ranked() != nullptr && Ranked()->_matchingProgress->RemainTimeTicks() > 0; }));
    Ranked()->_cancelButton->Click();
    // The second click comes in the same frame, before the first one's request has been answered.
    Ranked()->_cancelButton->Click();
    // Cancel requests wait in api, so the queue must be empty before they are counted; a second
    // request would have reached the server by then.
    ASSERT_TRUE(StepUntil([&] { return api.Pending() == 0; }));
    EXPECT_EQ(homes, 1);
    EXPECT_EQ(server.Requests("/battle_cancel").size(), 1u);
    EXPECT_TRUE(Ranked()->_matchingProgress->IsStop());
}

TEST_F(MatchingScenesTest, OverALoadedFieldTheGuildAndComputerScreensStartTheirWork) {
    ASSERT_TRUE(server.Running());
    // The guild and computer screens work on a field that is already there, so it is loaded before
    // either of them opens.
    BattleScene::Load([this](BattleScene* s) { screen = s; });
    ASSERT_TRUE(StepUntil([&] { return screen != nullptr; }));
    // The guild host, in the room the guild screen made.
    const auto room = Zorvane::Json::JsonMapper::ToObject<JS::BattleCreateResponse>(
        server.Api("/battle_create", R"({"meta":{"player_id":31},"battle_type":2,"partner_player_id":0})"));
    // True makes the local player the host. The partner test below passes false and the id of the
    // inviting player, 7.
    GuildMatchingScene::Go(room, true, 0);
    ASSERT_TRUE(StepUntil([&] { auto* s = GuildMatchingScene::Instance(); return s != nullptr && s->Behaviour() != nullptr; }));
    // Its room info arrives over the field's live battle-room client.
    ASSERT_TRUE(StepUntil([&] { return GuildMatchingScene::Instance()->_matchingProgress->RemainTimeTicks() > 0; }));

    // Opened while the guild matching is still counting down, so the computer battle also has to
    // replace that screen.
    ComBattleMatchingScene::Go(ComBattleType::Computer);
    ASSERT_TRUE(StepUntil([&] { return mainScenes == 1; }));
    core::BattleManager* battle = BattleScene::Instance()->Manager();
    ASSERT_NE(battle, nullptr);
    // The type shows that the battle was made by the computer screen and not by the guild room
    // before it.
    EXPECT_EQ(battle->BattleType(), BattleType::Computer);
    EXPECT_EQ(battle->Players()[0].Player.Id, LocalPlayerId);
    EXPECT_EQ(battle->Players()[1].Player.Id, -2);
}

TEST_F(MatchingScenesTest, ThePartnerFollowsANewRoomOnlyFromTheInvitingPlayer) {
    ASSERT_TRUE(server.Running());
    std::function<void(std::int32_t, GuildCommandId, const std::string&)> guildRoom;
    int stopped = 0;
    // Keeps the handler the screen registers, so the test can play the guild room's messages, and
    // returns the function the screen calls to stop listening. Both use locals of this test, so
    // the guild screen has to close before the test ends.
    MatchingSceneServices::Current().ListenGuildRoom = [&](auto handler) {
        guildRoom = std::move(handler);
        return std::function<void()>([&] { ++stopped; });
    };
    const auto first = Zorvane::Json::JsonMapper::ToObject<JS::BattleCreateResponse>(
        server.Api("/battle_create", R"({"meta":{"player_id":7},"battle_type":2,"partner_player_id":31})"));
    GuildMatchingScene::Go(first, false, 7);
    // A health check time other than 0 shows that the partner's matching is running in the first
    // room, so a later change of room can be told apart from the first join.
    ASSERT_TRUE(StepUntil([&] {
        auto* s = GuildMatchingScene::Instance();
        return s != nullptr && s->PartnerBehaviour() != nullptr && s->PartnerBehaviour()->LastHealthCheckTicks() != 0;
    }));
    ASSERT_TRUE(guildRoom);
    // The host leaves the first room and makes another, as when an invitation is repeated.
    server.Api("/battle_cancel", R"({"meta":{"player_id":7},"room_id":")" + first.RoomId + "\"}");
    const auto second = Zorvane::Json::JsonMapper::ToObject<JS::BattleCreateResponse>(
        server.Api("/battle_create", R"({"meta":{"player_id":7},"battle_type":2,"partner_player_id":31})"));
    const std::string text = Modules::Common::JsonUtilities::ToJson(second);
    BattleNetwork* network = BattleScene::Instance()->Network();
    // Each of the first two messages is wrong in one point, the sender or the command, and carries
    // the valid new room. If either were accepted, the room id would change.
    guildRoom(8, GuildCommandId::BattleCreated, text);  // not the inviting player
    guildRoom(7, GuildCommandId::Ping, text);
    EXPECT_EQ(network->RoomID(), first.RoomId);
    guildRoom(7, GuildCommandId::BattleCreated, text);
    EXPECT_EQ(network->RoomID(), second.RoomId);
    // Going to another screen closes the guild screen, which must stop listening exactly once.
    MatchingScene::Go();
    ASSERT_TRUE(StepUntil([&] { return Ranked() != nullptr; }));
    EXPECT_EQ(stopped, 1);
}

}  // namespace
}  // namespace BattleViewTest

namespace BattleViewTest {
namespace {

TEST_F(MatchingScenesTest, AComputerBattleScreenStartedBesideALiveFieldUsesIt) {
    // The waiting screen becomes the current one first, so the field and then the matching screen
    // are loaded beside it and not in its place.
    WaitingScene::Go();
    ASSERT_TRUE(StepUntil([&] { return WaitingScene::Instance() != nullptr; }));
    BattleScene::Load([this](BattleScene* s) { screen = s; });
    ASSERT_TRUE(StepUntil([&] { return screen != nullptr; }));
    // A screen that starts beside the current one sets itself up at its start, with the field loaded.
    engine.LoadAdditiveAsync("ComBattleMatching");
    ASSERT_TRUE(StepUntil([&] { return ComBattleMatchingScene::Instance() != nullptr; }, 20));
    // The instance can be there before the screen's start has run; one more frame lets it set up
    // the battle.
    Step();
    ASSERT_NE(core::BattleManager::Instance(), nullptr);
    EXPECT_EQ(core::BattleManager::Instance()->BattleType(), BattleType::Computer);
    EXPECT_EQ(core::BattleManager::Instance()->Players()[1].Player.Id, -2);  // the first tutorial's opponent
}

}  // namespace
}  // namespace BattleViewTest

namespace BattleViewTest {
namespace {

// Like the computer screen above, but loaded without Go, so no room or role has been handed over.
TEST_F(MatchingScenesTest, AGuildScreenStartedBesideALiveFieldStartsItsMatchingOnIt) {
    WaitingScene::Go();
    ASSERT_TRUE(StepUntil([&] { return WaitingScene::Instance() != nullptr; }));
    BattleScene::Load([this](BattleScene* s) { screen = s; });
    ASSERT_TRUE(StepUntil([&] { return screen != nullptr; }));
    engine.LoadAdditiveAsync("GuildMatching");
    ASSERT_TRUE(StepUntil([&] { return GuildMatchingScene::Instance() != nullptr; }, 20));
    // Set up with no arguments: the partner's matching, waiting for its room.
    ASSERT_NE(GuildMatchingScene::Instance()->PartnerBehaviour(), nullptr);
    // The screen goes before the field whose client its matching holds.
    engine.UnloadAsync("GuildMatching");
    // Unloading is asynchronous and takes effect in this step, while the field and its client are
    // still alive. The matching can therefore let go of the client before the fixture takes the
    // field down.
    Step();
    EXPECT_EQ(GuildMatchingScene::Instance(), nullptr);
}

}  // namespace
}  // namespace BattleViewTest
