// An online rating battle on the battle screen against the loopback battle room: the room hears
// the screen's result, and the other player receives it, before the screen's client leaves.

#include "BattleFinishFixture.h"

#include "battle_net/BattleNetwork.h"
#include "battle_net/BattleRoomServer.h"
#include "battle_net/IBattleNetworkListener.h"
#include "battle_net/MessageFactory.h"
#include "battle_net/MessageID.h"
#include "battle_net/OnlineBattleController.h"
#include "battle_view/finish/BattleFinish.h"
#include "json/JsonMapper.h"
#include "schema/BattleRoomMessages.h"
#include "webapi/Utilities.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace BattleViewTest {
namespace {

namespace JS = Zorvane::JsonSchema;
using BattleType = core::BattleCoreConstants::BattleType;
using Winner = core::BattleCoreConstants::Winner;
using Zorvane::Common::Network::BattleNetwork;
using Zorvane::Common::Network::MessageFactory;
using Zorvane::Common::Network::MessageID;

constexpr std::int32_t OtherPlayerId = 42;

// A member of the room that keeps every room message in arrival order: the matching screens'
// side before the battle is loaded, and the other player's client throughout.
struct RoomMember final : Zorvane::Common::Network::IBattleNetworkListener {
    struct Heard {
        std::int32_t From = 0;
        MessageID Id{};
        std::string Content;
    };
    void OnJoinSucceed() override { ++Joined; }
    void OnJoinFailed() override { ++Failures; }
    void OnJoinFailedFatal() override { ++Failures; }
    void OnPlayerReserved(std::int32_t, const JS::CommonPlayerBattlesDefinitionsBattlePlayer&) override {}
    void OnMessageEvent(std::int32_t from, MessageID id, const std::string& content) override {
        Messages.push_back({from, id, content});
    }
    void OnCommandEvent(const std::vector<std::int32_t>&) override {}
    void OnDisconnected() override { ++Disconnects; }
    void OnError(const std::string&) override { ++Failures; }

    const Heard* Find(MessageID id) const {
        for (const Heard& m : Messages) {
            if (m.Id == id) return &m;
        }
        return nullptr;
    }
    int Count(MessageID id) const {
        int n = 0;
        for (const Heard& m : Messages) n += m.Id == id ? 1 : 0;
        return n;
    }

    int Joined = 0;
    int Failures = 0;
    int Disconnects = 0;
    std::vector<Heard> Messages;
};

// The battle the loader would hand over for a matched room: the online controller over the
// screen's room connection, the computer that plays the local seat's cards, and the manager.
struct OnlineBattle final : Modules::BattleView::BattleHolder {
    std::unique_ptr<core::OnlineBattleController> Controller;
    std::vector<std::unique_ptr<core::RandomComputer>> Computers;
    // Last: it goes before the controller and computer it uses.
    std::unique_ptr<core::BattleManager> Manager;
};

// The parameter is the local player's index; the other player takes the other seat.
class BattleRoomFinish : public BattleFinishFlow, public ::testing::WithParamInterface<int> {
protected:
    // The room releases turns this far ahead of its own clock (the clients aim 70..100 behind).
    static constexpr std::int32_t LeadTurns = 85;
    // The online clock keeps the room's pace, so the battle's time runs this many frames' worth in
    // each frame of the screen.
    static constexpr std::int64_t ClockFramesPerFrame = 20;
    static constexpr std::int64_t TicksPerTurn = 100'000;

    BattleRoomFinish() {
        // Logged out: the report has nowhere to go, and the result plays without a reward.
        Modules::Utilities::ResetState();
        EXPECT_EQ(server.Control("auth " + std::to_string(LocalPlayerId) + " token-local"),
                  "ok auth " + std::to_string(LocalPlayerId) + " token-local");
        EXPECT_EQ(server.Control("auth " + std::to_string(OtherPlayerId) + " token-other"),
                  "ok auth " + std::to_string(OtherPlayerId) + " token-other");
    }

    // Polls both connections until done; the wall-clock bound only keeps a broken build from hanging.
    bool Pump(const std::function<bool()>& done) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            network->Update();
            other.Update();
            if (done()) return true;
            if (std::chrono::steady_clock::now() > giveUp) return false;
            if (!network->WaitForEvents(std::chrono::milliseconds(2))) other.WaitForEvents(std::chrono::milliseconds(2));
        }
    }

    // Both players join and authorise, the seats go out with Start and the room answers Prepare;
    // the screen then sets up the battle Prepare describes, says Ready with the other player, and
    // starts once the room's Match arrived. seats lists the player ids by index.
    void EnterBattle(const std::vector<std::int32_t>& seats) {
        std::string seatText = "[";
        for (std::size_t i = 0; i < seats.size(); ++i) seatText += (i ? "," : "") + std::to_string(seats[i]);
        seatText += "]";
        network->Join(&localMatching, server.Url(), "room-rating", 2);
        other.Join(&otherMember, server.Url(), "room-rating", 2);
        ASSERT_TRUE(Pump([&] { return localMatching.Joined == 1 && otherMember.Joined == 1; }));
        network->SetAuthToken("token-local");
        other.SetAuthToken("token-other");
        network->RequestAuth({});
        other.RequestAuth({});
        ASSERT_TRUE(Pump([&] { return network->IsAuthed() && other.IsAuthed(); }));
        network->SendMessageEvent(MessageID::Start, seatText);
        other.SendMessageEvent(MessageID::Start, seatText);
        ASSERT_TRUE(Pump([&] { return localMatching.Find(MessageID::Prepare) && otherMember.Find(MessageID::Prepare); }));
        const auto start = MessageFactory::ParseStartCommand(localMatching.Find(MessageID::Prepare)->Content);
        ASSERT_TRUE(start.has_value());
        ASSERT_EQ(start->size(), seats.size() + 1);

        BattleScene::Load([this](BattleScene* s) { screen = s; });
        for (int i = 0; i < 10 && screen == nullptr; ++i) Frame();
        ASSERT_NE(screen, nullptr);
        auto battle = std::make_unique<OnlineBattle>();
        // The controller takes the room's reports over from the matching side.
        battle->Controller = std::make_unique<core::OnlineBattleController>(*network, clock);
        BattleSetupOptions setup;
        setup.Type = BattleType::Rating;
        std::vector<core::BattleManager::BattlePlayer> players = SamplePlayers(setup);
        std::vector<core::Computer*> places;
        for (std::size_t i = 0; i < seats.size(); ++i) {
            players[i].Player.Id = static_cast<std::int32_t>((*start)[i + 1]);
            players[i].Player.Name = "Player " + std::to_string(players[i].Player.Id);
            // A computer plays the local hand; the other player plays nothing.
            if (players[i].Player.Id == LocalPlayerId) {
                battle->Computers.push_back(std::make_unique<core::RandomComputer>());
                places.push_back(battle->Computers.back().get());
            } else {
                places.push_back(nullptr);
            }
        }
        core::BattleEnvironment env = SampleData().Environment();
        env.Clock = &clock;
        env.LocalPlayerId = LocalPlayerId;
        env.ComputerName = "Computer";
        battle->Manager = core::BattleManager::Init(*battle->Controller, BattleType::Rating, std::move(players), places,
                                                    env, "", "", (*start)[0], nullptr);
        ASSERT_TRUE(battle->Manager);
        manager = battle->Manager.get();
        controller = battle->Controller.get();
        screen->SetNetwork(network);
        screen->AdoptBattle(std::move(battle));
        // The screen says Ready once set up, and starts once the room's Match arrived.
        screen->BattleSetup([this] { ++startCalls; },
                            [this] {
                                ++readyCalls;
                                network->SendMessageEvent(MessageID::Ready, "");
                            });
        for (int i = 0; i < 2000 && readyCalls == 0; ++i) Frame();
        ASSERT_EQ(readyCalls, 1);
        screen->matchAnimator->_battleResultHUD = &result;
        EXPECT_EQ(startCalls, 0) << "the battle starts only with the room's Match";
        other.SendMessageEvent(MessageID::Ready, "");
        ASSERT_TRUE(Pump([&] {
            Frame();
            return startCalls == 1;
        }));
        screen->BattleStart();
        ASSERT_EQ(controller->GetStatus(), core::OnlineBattleController::Status::Play);
    }

    // Frames until the battle is decided; before each, the room's clock releases the turns of the
    // frame's time and the screen's client has received them.
    void PlayToTheEnd() {
        const std::int64_t matchTicks = clock.SteadyTicks();
        for (int frame = 0; frame < FrameCap && !manager->IsFinished(); ++frame) {
            clock.Advance(Modules::Common::TimeSpan(FrameTicks * (ClockFramesPerFrame - 1)));
            const auto turn =
                static_cast<std::int32_t>((clock.SteadyTicks() + FrameTicks - matchTicks) / TicksPerTurn) + LeadTurns;
            ASSERT_EQ(server.Control("heartbeat " + std::to_string(turn)), "ok heartbeat " + std::to_string(turn));
            ASSERT_TRUE(Pump([&] { return controller->LastHeartBeatTurn() >= turn; })) << "turn " << turn;
            Frame();
        }
        ASSERT_TRUE(manager->IsFinished());
    }

    std::int32_t Connected() {
        const std::string answer = server.Control("count");
        return std::stoi(answer.substr(std::string("ok count ").size()));
    }

    // The room's clock is the test's, and one start time gives one deal of the cards every run.
    BattleRoomTest::TestServer server{{"--heartbeat-ms", "0", "--start-ms", "1767225600000"}};
    // Declared before the connections: a network may still report to them while it goes.
    RoomMember localMatching;
    RoomMember otherMember;
    std::shared_ptr<BattleNetwork> network = std::make_shared<BattleNetwork>([] { return LocalPlayerId; }, clock);
    BattleNetwork other{[] { return OtherPlayerId; }, clock};
    core::OnlineBattleController* controller = nullptr;
};

TEST_P(BattleRoomFinish, TheOtherPlayerReceivesTheResultBeforeTheScreenLeavesTheRoom) {
    ASSERT_TRUE(server.Running());
    const int localIndex = GetParam();
    std::vector<std::int32_t> seats(2, OtherPlayerId);
    seats[static_cast<std::size_t>(localIndex)] = LocalPlayerId;
    EnterBattle(seats);
    if (HasFatalFailure()) return;
    ASSERT_EQ(manager->MyPlayerIndex(), localIndex);
    PlayToTheEnd();
    if (HasFatalFailure()) return;
    // The finish ran in the frame that decided the battle: the controller has left the room, and
    // a room message sent after that would never leave the client.
    EXPECT_EQ(controller->GetStatus(), core::OnlineBattleController::Status::Exit);
    ASSERT_TRUE(Pump([&] { return otherMember.Find(MessageID::Finish) != nullptr; }))
        << "the other player never heard the result";
    const RoomMember::Heard& finish = *otherMember.Find(MessageID::Finish);
    EXPECT_EQ(finish.From, LocalPlayerId);
    for (const char* key : {"\"status\"", "\"battle_points\"", "\"recommend_point\""}) {
        EXPECT_NE(finish.Content.find(key), std::string::npos) << key << " in " << finish.Content;
    }
    const auto sent = Zorvane::Json::JsonMapper::ToObject<JS::SocketBattleResult>(finish.Content);
    core::BackEnd& backEnd = *manager->GetBackEnd();
    const std::int32_t winnerTeam = backEnd.WinnerTeamId();
    // Team 1 holds the odd indices; the result is told from the sender's side.
    const Winner expected = winnerTeam == 2                ? Winner::Draw
                            : winnerTeam == localIndex % 2 ? Winner::PlayerSide
                                                           : Winner::EnemySide;
    EXPECT_EQ(sent.Status, static_cast<std::int32_t>(expected)) << "winner team " << winnerTeam;
    EXPECT_EQ(sent.BattlePoints, (std::vector<std::int32_t>{backEnd.GetBattlePoint(0), backEnd.GetBattlePoint(1)}));
    EXPECT_EQ(sent.RecommendPoint, localIndex == 0 ? Modules::BattleView::BattleFinish::Recommend(*manager).Value : 0);
    // The screen's client is gone from the room; the other player, still in it, heard it once.
    ASSERT_TRUE(Pump([&] { return Connected() == 1; }));
    EXPECT_EQ(otherMember.Count(MessageID::Finish), 1);
    EXPECT_EQ(otherMember.Disconnects + otherMember.Failures, 0);
    EXPECT_EQ(result.Setups, 1);
}

INSTANTIATE_TEST_SUITE_P(Seats, BattleRoomFinish, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == 0 ? std::string("LocalFirst") : std::string("LocalSecond");
                         });

}  // namespace
}  // namespace BattleViewTest
