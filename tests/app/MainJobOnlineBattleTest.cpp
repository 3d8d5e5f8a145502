// The main job's online path into a rating battle, set up as `make demo-online` sets it up: the game
// API server forwards the battle endpoints to the matching server, whose scripted opponent takes
// the other seat of the rating room and whose heartbeats drive the battle's turns.

#include "ScreenTrail.h"
#include "app/Cli.h"
#include "app/MainJob.h"
#include "assets/AssetsUtility.h"
#include "battle_core/backend/BackEnd.h"
#include "battle_core/cards/CardDef.h"
#include "battle_core/cards/PlayerInfo.h"
#include "battle_core/control/BattleManager.h"
#include "battle_net/BattleNetwork.h"
#include "battle_net/OnlineBattleController.h"
#include "battle_view/scene/BattleScene.h"
#include "frame/SceneController.h"
#include "home/HomeScene.h"
#include "platform/engine/Engine.h"
#include "support/GameApiServer.h"
#include "support/NodeTestServer.h"
#include "support/ResourceServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace Zorvane::App;
using Modules::BattleCore::BattleManager;
using Modules::BattleCore::OnlineBattleController;

constexpr std::int32_t PlayerId = 42;
constexpr std::int32_t BotId = 800;

TEST(MainJobOnlineBattle, HomesBattleButtonMatchesTheRoomsOpponentAndPlaysOnTheRoomsHeartbeats) {
    TestSupport::GameApiServer api;
    TestSupport::ResourceServer resources;
    TestSupport::NodeTestServer matching("matching", {"--heartbeat-ms", "20"});
    ASSERT_TRUE(api.Running());
    ASSERT_TRUE(resources.Running());
    ASSERT_TRUE(matching.Running());
    const fs::path data = fs::path(ZV_PROGRAM_DATA);
    ASSERT_GT(resources.Tree("dir " + (data / "mirror" / "data").string()), 0);
    const std::string versions = R"({"resource_version_client":"builtin","resource_version":"server-v1"})";
    api.Defaults(versions);
    // Four empty chest slots: with every slot taken, home would first ask about the full chest book.
    api.Script("/player_login", R"([{"meta":{"player_id":42},"extra":{"access_token":"fresh-secret","player_data":{)"
                                R"("player":{"id":42,"name":"Online"},"chest_slots":[{"slot_no":1,"chest_id":null},)"
                                R"({"slot_no":2,"chest_id":null},{"slot_no":3,"chest_id":null},{"slot_no":4,"chest_id":null}]}}}])");
    ASSERT_EQ(api.Control("forward " + std::to_string(matching.Port()) +
                          " /battle_create /battle_info_get /battle_start /battle_npc_get /battle_cancel"),
              "ok forward 5");
    ASSERT_EQ(matching.Control("defaults " + versions), "ok defaults");
    ASSERT_EQ(matching.Control(R"(player 42 {"player":{"id":42,"name":"Online","rank":5,"rating_point":1000,"ranking":null},"deck":[{"card_id":2,"level":1},{"card_id":3,"level":1},{"card_id":5,"level":1},{"card_id":6,"level":1},{"card_id":9,"level":1},{"card_id":10,"level":1},{"card_id":11,"level":1},{"card_id":13,"level":1}]})"),
              "ok player");
    ASSERT_EQ(matching.Control("bot on"), "ok bot on");

    const fs::path dir = fs::temp_directory_path() / ("zv_mainjob_online_battle_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "account") << PlayerId << ":stored-secret\n";
    const fs::path saved = Modules::AssetsUtility::BuiltinDataFolder();
    Modules::AssetsUtility::SetBuiltinDataFolder(data / "masterdata");

    MainJobOptions options;
    options.DataDir = dir / "home";
    options.ApiServer = api.Url("http") + "/api";
    options.ResourceServer = resources.Root();
    options.AccountFile = dir / "account";
    std::vector<std::string> seen;
    std::vector<std::int32_t> playerIds;
    std::vector<std::string> playerNames;
    bool online = false;
    int frames = 0;
    int playFrames = 0;
    std::int32_t heartbeatTurn = 0;
    std::int32_t playedTurn = 0;
    std::int32_t requestId = -1;
    bool echoed = false;
    constexpr int PlayFrames = 120;
    options.EachFrame = [&](Platform::Engine::Engine&, Modules::Common::ManualClock&, bool arrived) {
        if (!arrived) return true;
        AppTesting::NoteScreen(seen);
        if (frames++ == 0) {
            Modules::Home::HomeScene::Instance()->OnBattleStart();
            return true;
        }
        auto* battle = BattleManager::Instance();
        auto* room = battle != nullptr ? dynamic_cast<OnlineBattleController*>(&battle->Controller()) : nullptr;
        // The virtual clock does not wait for the loopback peers: each frame gives the room's
        // connection a moment, and a battle held at its last heartbeat waits for the next one, so
        // the room's answers and heartbeats come within the client's limits, counted on that clock.
        if (auto* field = Modules::BattleView::BattleScene::Instance(); field != nullptr && field->SharedNetwork()) {
            const bool held = room != nullptr && room->OnlineClock().LastTurn() >= room->OnlineClock().TurnLimit();
            field->SharedNetwork()->WaitForEvents(std::chrono::milliseconds(room == nullptr ? 5 : held ? 50 : 0));
        }
        if (battle != nullptr && battle->IsPlay()) {
            if (playFrames++ == 0) {
                for (const auto& p : battle->Players()) {
                    playerIds.push_back(p.Player.Id);
                    playerNames.push_back(p.Player.Name);
                }
            }
            if (room != nullptr) {
                online = true;
                heartbeatTurn = room->LastHeartBeatTurn();
                playedTurn = room->OnlineClock().LastTurn();
                // The first hand card, in the own half, once the energy covers it: it goes to the
                // room, and only the room's echo puts it in the battle.
                const std::int32_t me = battle->MyPlayerIndex();
                auto& player = battle->GetBackEnd()->Player(static_cast<std::size_t>(me));
                const auto* card = player.Hand.Cards[0];
                if (requestId < 0 && card != nullptr && player.Energy.CurrentEnergy >= card->Cost) {
                    requestId = room->RequestUseCard(me, card->CardId, battle->MyTeamId() == 0 ? 20 : 71, 19, false);
                }
                for (const auto& cmd : battle->CommandLog()) {
                    echoed = echoed || (cmd.size() > 3 && cmd[0] == 2 && cmd[2] == me && cmd[3] == requestId);
                }
            }
        }
        return (playFrames < PlayFrames || !echoed) && playFrames < 10 * PlayFrames && frames < 60 * 60;
    };
    std::ostringstream out;
    std::ostringstream err;
    const int code = RunMainJob(options, out, err);
    Modules::AssetsUtility::SetBuiltinDataFolder(saved);
    EXPECT_EQ(code, ExitOk) << out.str() << err.str();
    ASSERT_GE(playFrames, PlayFrames) << testing::PrintToString(seen) << "\n" << out.str() << err.str();
    // Home, the matching screen, the battle screen.
    seen.erase(std::remove(seen.begin(), seen.end(), std::string()), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{"HomeScene", "MatchingScene", "BattleMainScene"})) << out.str() << err.str();

    // An online rating battle of the player against the room's opponent, both from the room's records.
    EXPECT_TRUE(online);
    EXPECT_EQ(BattleManager::Instance(), nullptr) << "the battle ends with the job";
    ASSERT_EQ(playerIds.size(), 2u);
    EXPECT_NE(std::find(playerIds.begin(), playerIds.end(), PlayerId), playerIds.end()) << testing::PrintToString(playerIds);
    EXPECT_NE(std::find(playerIds.begin(), playerIds.end(), BotId), playerIds.end()) << testing::PrintToString(playerIds);
    EXPECT_NE(std::find(playerNames.begin(), playerNames.end(), "Bot"), playerNames.end()) << testing::PrintToString(playerNames);
    // The room's heartbeats released turns and the simulation ran them; the room echoed the card.
    EXPECT_GT(heartbeatTurn, 0);
    EXPECT_GT(playedTurn, 0);
    EXPECT_LE(playedTurn, heartbeatTurn);
    EXPECT_GE(requestId, 0);
    EXPECT_TRUE(echoed);

    // Through the game API server: the room came from the matching server.
    for (const char* path : {"/battle_create", "/battle_info_get", "/battle_start"}) EXPECT_EQ(api.Count(path), 1) << path;
    const std::string messages = matching.Control("messages");
    // The room prepared the player's seat before the opponent's, and both were ready.
    EXPECT_NE(messages.find(R"(,"f":0,"t":11,"c":")"), std::string::npos) << messages;
    EXPECT_NE(messages.find(R"(,42,800]"})"), std::string::npos) << messages;
    EXPECT_NE(messages.find(R"({"room":"room-1","f":0,"t":13,"c":""})"), std::string::npos) << messages;
    EXPECT_NE(messages.find(R"({"room":"room-1","f":42,"t":12,"c":""})"), std::string::npos) << messages;
    EXPECT_NE(messages.find(R"({"room":"room-1","f":800,"t":12,"c":""})"), std::string::npos) << messages;
    fs::remove_all(dir);
}

}  // namespace
