#include "battle_net/OnlineBattleController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "OnlineBattleTestSupport.h"
#include "battle_net/BattleRoomServer.h"
#include "battle_net/LogCapture.h"
#include "battle_net/MessageFactory.h"
#include "foundation/Log.h"

using namespace OnlineTest;
using BattleRoomTest::TestServer;
using Modules::Common::TimeSpan;
using Zorvane::Common::Network::IBattleNetworkListener;
using Zorvane::Common::Network::MessageFactory;
using Zorvane::Common::Network::MessageID;
using Cmd = std::vector<std::int32_t>;
using Modules::BattleCore::Command::CommandArray;
using CtrlStatus = OnlineBattleController::Status;

namespace {

constexpr std::int64_t Ms = 10'000;
constexpr std::int32_t PlayerA = 1001;
constexpr std::int32_t PlayerB = 1002;

using BattleNetTest::LogCapture;

// One client that never connects: sends go nowhere, and the test plays the room's part by hand.
struct Offline {
    Offline() : client(PlayerA, clock) {
        EXPECT_TRUE(client.Load({777, PlayerA, PlayerB}));
    }
    void Frame(std::int64_t ticks) {
        clock.Advance(TimeSpan(ticks));
        client.Manager->Update();
    }
    // Release turns up to limit and run frames of 10 ms until the simulation stands at turn; the
    // room repeats its heartbeat every second.
    void RunTo(std::int32_t turn, std::int32_t limit) {
        for (int i = 0; i < 100000 && client.Sim().CurrentTurn() < turn && !client.Manager->IsFinished(); ++i) {
            if (i % 100 == 0) client.Controller->OnCommandEvent({0, limit});
            Frame(10 * Ms);
        }
    }
    ManualClock clock;
    Client client;
};

}  // namespace

TEST(OnlineBattleController, HumanRequestsWaitForPlayWhileComputerCardsQueueAtOnce) {
    Offline o;
    auto& c = *o.client.Controller;
    auto& m = *o.client.Manager;
    EXPECT_EQ(c.GetStatus(), CtrlStatus::Waiting);
    EXPECT_EQ(c.RequestUseCard(0, 2, 20, 19, false), -1);
    EXPECT_EQ(c.RequestSelectCard(0, 1), -1);
    EXPECT_EQ(c.RequestShowEmotion(0, 3), -1);
    EXPECT_TRUE(o.client.Front.Events.empty());
    // Every client runs the same computer: its commands never travel.
    EXPECT_EQ(c.RequestUseCard(1, 2, 71, 19, true), 0);
    ASSERT_EQ(m.ExecutableCommands().size(), 1u);

    c.Start();
    EXPECT_EQ(c.GetStatus(), CtrlStatus::Play);
    EXPECT_NE(o.client.Network.StartTimeTicks(), 0);
    EXPECT_EQ(c.RequestUseCard(0, 2, 20, 19, false), 0);
    EXPECT_EQ(c.RequestShowEmotion(0, 3), 1);
    // Sent to the room, not queued: they run once echoed.
    EXPECT_EQ(m.ExecutableCommands().size(), 1u);
    EXPECT_EQ(o.client.Front.Count("requested p0 r0"), 1);
    c.Start();  // only once
    EXPECT_EQ(o.client.Front.Count("started"), 1);
}

TEST(OnlineBattleController, EchoesQueueOnlyAheadOfTheSimulationAndALateOneIsLogged) {
    Offline o;
    auto& c = *o.client.Controller;
    auto& m = *o.client.Manager;
    c.Start();
    EXPECT_EQ(o.client.Sim().CurrentTurn(), 0);
    o.Frame(1000 * Ms);
    EXPECT_FALSE(c.TurnManager().IsStarted());  // no heartbeat yet: no turn
    o.RunTo(300, 400);
    const std::int32_t t = o.client.Sim().CurrentTurn();
    ASSERT_GE(t, 300);
    ASSERT_LT(t, 390);

    LogCapture log;
    c.OnCommandEvent({2, t, 1, 0, 2, 71, 19, t});  // the simulation stands at that turn already
    EXPECT_TRUE(m.ExecutableCommands().empty());
    EXPECT_TRUE(log.Has("for turn " + std::to_string(t) + " echoed at turn " + std::to_string(t)));
    c.OnCommandEvent({2, t + 1, 1, 1, 2, 71, 19, t + 1});
    c.OnCommandEvent({4, t - 10, 1, 2, 5});
    EXPECT_EQ(m.ExecutableCommands().size(), 2u);
    // The own card's delay added by the room.
    c.OnCommandEvent({2, 450, 0, 0, 2, 20, 19, 420});
    EXPECT_EQ(c.UseCardDelayTurnList(), std::vector<std::int32_t>{30});
    // Short or unknown commands from the room are dropped whole.
    c.OnCommandEvent({2, 500});
    c.OnCommandEvent({});
    c.OnCommandEvent({9, 1});
    c.OnCommandEvent({0});
    EXPECT_TRUE(log.Has("short command of kind 2"));
    EXPECT_EQ(m.ExecutableCommands().size(), 3u);
    EXPECT_EQ(c.OnlineClock().TurnLimit(), 400);

    o.RunTo(t + 2, 400);
    EXPECT_EQ(o.client.Front.Count("use p1 r1"), 1);
    EXPECT_EQ(o.client.Front.Count("emotion p1 r2 e5"), 1);
}

TEST(OnlineBattleController, MoreThanFiveSecondsWithoutHeartbeatStartsARejoin) {
    Offline o;
    auto& c = *o.client.Controller;
    c.Start();
    c.OnCommandEvent({0, 100});
    o.Frame(0);
    o.clock.Advance(TimeSpan(1000 * Ms));
    c.OnCommandEvent({0, 190});  // 1000 ms for 90 turns: 100 ms late
    EXPECT_EQ(c.HeartBeatDelayMilliSecList(), std::vector<std::int64_t>{100});

    o.Frame(5000 * Ms);  // exactly 5 s: still playing
    EXPECT_EQ(c.GetStatus(), CtrlStatus::Play);
    o.Frame(1);
    EXPECT_EQ(c.GetStatus(), CtrlStatus::Rejoin);
    EXPECT_EQ(o.client.Manager->GetStatus(), BattleManager::Status::Stop);
    EXPECT_EQ(o.client.Front.Count("left"), 1);

    // Meanwhile: commands wait for the log, heartbeats still move the limit, sync checks are not sent.
    const std::int32_t before = o.client.Sim().CurrentTurn();
    c.OnCommandEvent({2, 400, 1, 0, 2, 71, 19, 400});
    c.OnCommandEvent({0, 320});
    o.Frame(1000 * Ms);
    EXPECT_EQ(c.CommandsInRejoin(), (std::vector<CommandArray>{{2, 400, 1, 0, 2, 71, 19, 400}}));
    EXPECT_EQ(c.OnlineClock().TurnLimit(), 320);
    EXPECT_EQ(o.client.Sim().CurrentTurn(), before);
    EXPECT_EQ(c.RequestUseCard(0, 2, 20, 19, false), -1);

    // A failure of the room ends the battle.
    c.OnJoinFailed();
    EXPECT_EQ(c.GetStatus(), CtrlStatus::Exit);
    EXPECT_EQ(o.client.Manager->GetStatus(), BattleManager::Status::Exit);
    EXPECT_EQ(o.client.Front.Count("error"), 1);
}

TEST(OnlineBattleController, ARejoinIntoAFinishedBattlePlaysOnAndAMissingLogEndsTheBattle) {
    {
        Offline o;
        auto& c = *o.client.Controller;
        c.Start();
        o.RunTo(BackEnd::BattleTurn + 100, BackEnd::BattleTurn + 100);
        ASSERT_TRUE(o.client.Manager->IsFinished());
        c.DisconnectForDebug();
        EXPECT_EQ(c.GetStatus(), CtrlStatus::Rejoin);
        c.OnCommandEvent({3, 18000, 1, 0, 1});
        c.OnJoinSucceed();  // nothing to re-simulate: no log is asked for
        EXPECT_EQ(c.GetStatus(), CtrlStatus::Play);
        EXPECT_EQ(o.client.Manager->GetStatus(), BattleManager::Status::Finish);
        EXPECT_EQ(o.client.Front.Count("restarted"), 1);
        EXPECT_TRUE(c.CommandsInRejoin().empty());
    }
    {
        Offline o;
        auto& c = *o.client.Controller;
        c.Start();
        o.RunTo(50, 100);
        c.DisconnectForDebug();
        c.OnJoinSucceed();  // the log request cannot be answered: no connection
        EXPECT_EQ(c.GetStatus(), CtrlStatus::Exit);
        EXPECT_EQ(o.client.Front.Count("error"), 1);
        EXPECT_EQ(o.client.Manager->GetStatus(), BattleManager::Status::Exit);
    }
}

// --- against the battle-room server -------------------------------------------------------------

namespace {

// The matching screens' side of the room before the battle is loaded.
struct Matching : IBattleNetworkListener {
    void OnJoinSucceed() override { ++Joined; }
    void OnJoinFailed() override { ++Failed; }
    void OnJoinFailedFatal() override { ++Failed; }
    void OnPlayerReserved(std::int32_t, const Zorvane::JsonSchema::CommonPlayerBattlesDefinitionsBattlePlayer&) override {}
    void OnMessageEvent(std::int32_t, MessageID id, const std::string& content) override {
        if (id == MessageID::Prepare) Prepare = content;
    }
    void OnCommandEvent(const Cmd&) override {}
    void OnDisconnected() override {}
    void OnError(const std::string&) override { ++Failed; }
    int Joined = 0;
    int Failed = 0;
    std::optional<std::string> Prepare;
};

// A scripted command: once the player's simulation reaches Turn, it plays a card or an emote.
struct Step {
    std::int32_t Turn;
    Client* Who;
    bool Card;
    bool Done = false;
};

class OnlineBattle : public ::testing::Test {
protected:
    static constexpr std::int64_t FrameTicks = 20 * Ms;
    // The room releases turns this far ahead of its own clock (the clients aim 70..100 behind).
    static constexpr std::int32_t LeadTurns = 85;

    void SetUp() override {
        ASSERT_TRUE(server.Running());
        ASSERT_EQ(server.Control("auth 1001 token-a"), "ok auth 1001 token-a");
        ASSERT_EQ(server.Control("auth 1002 token-b"), "ok auth 1002 token-b");
    }

    // Polls until done; the bound only keeps a broken build from hanging.
    bool Pump(std::initializer_list<Client*> clients, const std::function<bool()>& done) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            for (auto* c : clients) c->Network.Update();
            if (done()) return true;
            if (std::chrono::steady_clock::now() > giveUp) return false;
            for (auto* c : clients)
                if (c->Network.WaitForEvents(std::chrono::milliseconds(20))) break;
        }
    }

    // Join, authorise, Start -> Prepare, load the battle, Ready -> Match, start.
    void EnterBattle(const std::string& seats) {
        a.Network.Join(&ma, server.Url(), "room-7", 4);
        b.Network.Join(&mb, server.Url(), "room-7", 4);
        ASSERT_TRUE(Pump({&a, &b}, [&] { return ma.Joined == 1 && mb.Joined == 1; }));
        a.Network.SetAuthToken("token-a");
        b.Network.SetAuthToken("token-b");
        a.Network.RequestAuth({});
        b.Network.RequestAuth({});
        ASSERT_TRUE(Pump({&a, &b}, [&] { return a.Network.IsAuthed() && b.Network.IsAuthed(); }));
        a.Network.SendMessageEvent(MessageID::Start, seats);
        b.Network.SendMessageEvent(MessageID::Start, seats);
        ASSERT_TRUE(Pump({&a, &b}, [&] { return ma.Prepare && mb.Prepare; }));
        ASSERT_EQ(*ma.Prepare, *mb.Prepare);
        const auto start = MessageFactory::ParseStartCommand(*ma.Prepare);
        ASSERT_TRUE(start.has_value());
        ASSERT_TRUE(a.Load(*start));
        ASSERT_TRUE(b.Load(*start));
        EXPECT_FALSE(a.Controller->TurnManager().IsReady());
        a.Network.SendMessageEvent(MessageID::Ready, "");
        b.Network.SendMessageEvent(MessageID::Ready, "");
        ASSERT_TRUE(Pump({&a, &b}, [&] {
            return a.Controller->TurnManager().IsReady() && b.Controller->TurnManager().IsReady();
        }));
        EXPECT_EQ(ma.Failed + mb.Failed, 0);
        a.Controller->Start();
        b.Controller->Start();
        matchTicks = clock.SteadyTicks();
        Heartbeat();
    }

    std::int32_t RoomTurn() const { return static_cast<std::int32_t>((clock.SteadyTicks() - matchTicks) / (10 * Ms)) + LeadTurns; }

    bool Live(Client& c) const {
        return c.Controller && (&c != &b || bPolled) && c.Controller->GetStatus() == CtrlStatus::Play;
    }

    // One player against a computer seat: join, authorise, Start -> Prepare, load, Ready -> Match, start.
    void EnterSolo() {
        a.Network.Join(&ma, server.Url(), "room-solo", 2);
        ASSERT_TRUE(Pump({&a}, [&] { return ma.Joined == 1; }));
        a.Network.SetAuthToken("token-a");
        a.Network.RequestAuth({});
        ASSERT_TRUE(Pump({&a}, [&] { return a.Network.IsAuthed(); }));
        a.Network.SendMessageEvent(MessageID::Start, "[1001,0]");
        ASSERT_TRUE(Pump({&a}, [&] { return ma.Prepare.has_value(); }));
        const auto start = MessageFactory::ParseStartCommand(*ma.Prepare);
        ASSERT_TRUE(start.has_value());
        ASSERT_TRUE(a.Load(*start));
        a.Network.SendMessageEvent(MessageID::Ready, "");
        ASSERT_TRUE(Pump({&a}, [&] { return a.Controller->TurnManager().IsReady(); }));
        a.Controller->Start();
        matchTicks = clock.SteadyTicks();
    }

    // Everything the room sent before this call has reached a (its answers come in order).
    void Sync(Client& c) {
        bool pong = false;
        c.Network.SendPing([&] { pong = true; });
        ASSERT_TRUE(Pump({&c}, [&] { return pong; }));
    }

    // One engine frame of the solo client.
    void SoloFrame() {
        clock.Advance(TimeSpan(FrameTicks));
        ++frame;
        a.Network.Update();
        a.Manager->Update();
    }

    // The room's clock, stepped with the fake one: release turns and wait until every client
    // that is in the room got them.
    void Heartbeat() {
        const std::int32_t turn = RoomTurn();
        ASSERT_EQ(server.Control("heartbeat " + std::to_string(turn)), "ok heartbeat " + std::to_string(turn));
        for (Client* c : {&a, &b}) {
            if (!Live(*c)) continue;
            ASSERT_TRUE(Pump({c}, [&] { return c->Controller->LastHeartBeatTurn() >= turn; })) << c->Id;
            if (c == &b) bLastBeat = clock.SteadyTicks();
        }
    }

    // One engine frame on both clients; b's connection is not read while bPolled is false.
    void Frame() {
        clock.Advance(TimeSpan(FrameTicks));
        ++frame;
        a.Network.Update();
        if (bPolled) b.Network.Update();
        a.Manager->Update();
        b.Manager->Update();
    }

    void RunScript(std::vector<Step>& script) {
        for (Step& step : script) {
            Client& c = *step.Who;
            if (step.Done || !c.Manager->IsPlay() || c.Sim().CurrentTurn() < step.Turn) continue;
            const std::int32_t id = step.Card ? c.PlayCard() : c.Controller->RequestShowEmotion(c.Manager->MyPlayerIndex(), 3);
            EXPECT_GE(id, 0);
            step.Done = true;
        }
    }

    static int CountOf(const std::vector<CommandArray>& list, const CommandArray& cmd) {
        return static_cast<int>(std::count(list.begin(), list.end(), cmd));
    }

    // One start time, hence one deal of the cards, every run: with the room's clock the battle
    // could end before its last minute, before the script's last card and sync turns.
    TestServer server{{"--heartbeat-ms", "0", "--start-ms", "1767225600000"}};
    ManualClock clock;
    // Declared before the clients: a network may still report to them while it goes.
    Matching ma, mb;
    Client a{PlayerA, clock};
    Client b{PlayerB, clock};
    std::int64_t matchTicks = 0;
    int frame = 0;
    bool bPolled = true;
    std::int64_t bLastBeat = 0;
};

}  // namespace

TEST_F(OnlineBattle, TwoClientsPlayInLockstepAndARejoinedClientEndsEqual) {
    // Two seats of each team: the empty ones are computer places.
    ASSERT_NO_FATAL_FAILURE(EnterBattle("[1001,0,1002,0]"));
    ASSERT_EQ(a.Manager->MyPlayerIndex(), 0);
    ASSERT_EQ(b.Manager->MyPlayerIndex(), 2);
    ASSERT_NE(a.Manager->MyTeamId(), b.Manager->MyTeamId());
    EXPECT_EQ(a.Sim().PlayerCount(), 4u);

    std::vector<Step> script = {{300, &a, true},   {450, &b, true},   {900, &a, false},  {1400, &b, true},
                                {2600, &a, true},  {3900, &b, false}, {4800, &a, true},  {5600, &b, true},
                                {7800, &b, true},  {8800, &a, true},  {10500, &b, true}, {13200, &a, true},
                                {14500, &b, true}, {16100, &a, true}, {17500, &b, true}};

    // First loss: b's link goes silent at room turn 6000 (the room still holds its socket).
    // Second loss: the room drops b at room turn 12000.
    bool silenced = false, dropped = false;
    std::int64_t leftAfter = 0;
    int resumedAt = -1, rejoinFrames = 0;
    CommandArray outageCard;
    std::int32_t logTurn = -1;

    constexpr int maxFrames = 20000;
    while (!(a.Manager->IsFinished() && b.Manager->IsFinished()) && frame < maxFrames) {
        Frame();
        RunScript(script);

        if (!silenced && RoomTurn() >= 6000) {
            silenced = true;
            bPolled = false;
        }
        if (silenced && !bPolled && b.Controller->GetStatus() == CtrlStatus::Rejoin) {
            leftAfter = clock.SteadyTicks() - bLastBeat;
            bPolled = true;  // the link is back; the reconnection waits its 60 frames
            resumedAt = frame;
        }
        // A card a plays while b reconnects: b hears it on the old socket and finds it in the log too.
        if (resumedAt >= 0 && frame == resumedAt + 40) {
            const std::size_t before = b.Controller->CommandsInRejoin().size();
            ASSERT_GE(a.PlayCard(), 0);
            ASSERT_TRUE(Pump({&a, &b}, [&] { return b.Controller->CommandsInRejoin().size() > before; }));
            outageCard = b.Controller->CommandsInRejoin().back();
            ASSERT_EQ(outageCard[0], 2);
            ASSERT_EQ(outageCard[2], 0);
        }
        if (!dropped && RoomTurn() >= 12000) {
            dropped = true;
            ASSERT_EQ(server.Control("drop 1002"), "ok drop 1002");
            ASSERT_TRUE(Pump({&b}, [&] { return b.Controller->GetStatus() == CtrlStatus::Rejoin; }));
        }

        // Past the reconnection wait the room clock holds until b has its log and re-simulates.
        rejoinFrames = bPolled && b.Controller->GetStatus() == CtrlStatus::Rejoin ? rejoinFrames + 1 : 0;
        if (rejoinFrames > BattleNetwork::_connectRetryWaitFrame) {
            ASSERT_TRUE(Pump({&b}, [&] { return b.Controller->GetStatus() == CtrlStatus::Play; }));
            ASSERT_EQ(b.Manager->GetStatus(), BattleManager::Status::Recover);
            EXPECT_TRUE(b.Controller->CommandsInRejoin().empty());
            if (logTurn < 0) {
                logTurn = b.Controller->OnlineClock().TurnLimit();
                // The card that came both ways is queued once for the re-simulation.
                EXPECT_EQ(CountOf(b.Manager->CommandLog(), outageCard), 1);
                EXPECT_EQ(CountOf(b.Manager->ExecutableCommands(), outageCard), 1);
            }
            rejoinFrames = 0;
        }
        if (frame % 5 == 0) {
            ASSERT_NO_FATAL_FAILURE(Heartbeat());
        }
    }
    ASSERT_LT(frame, maxFrames);
    a.Network.SendMessageEvent(MessageID::Finish, "{}");

    // The heartbeat time-out came only after more than 5 s without a heartbeat (within one frame).
    EXPECT_GT(leftAfter, OnlineBattleController::HeartBeatTimeoutTicks);
    EXPECT_LE(leftAfter, OnlineBattleController::HeartBeatTimeoutTicks + FrameTicks);
    // The card that came both ways lies past the log's turn, and ran once.
    ASSERT_EQ(outageCard.size(), 8u);
    EXPECT_GT(outageCard[1], logTurn);
    EXPECT_EQ(CountOf(b.Manager->CommandLog(), outageCard), 1);
    EXPECT_EQ(CountOf(a.Manager->CommandLog(), outageCard), 1);

    for (const Step& step : script) EXPECT_TRUE(step.Done) << step.Turn;
    EXPECT_EQ(b.Front.Count("left"), 2);
    EXPECT_EQ(b.Front.Count("reset"), 2);
    EXPECT_EQ(b.Front.Count("restarted"), 2);
    EXPECT_EQ(a.Front.Count("left"), 0);
    EXPECT_EQ(a.Front.Count("error") + b.Front.Count("error"), 0);

    // Same battle: commands, status hash at every sync turn, winner and final state.
    EXPECT_EQ(a.Manager->CommandLog(), b.Manager->CommandLog());
    std::int32_t cards = 0;
    for (const auto& cmd : a.Manager->CommandLog()) cards += cmd[0] == 2 ? 1 : 0;
    EXPECT_EQ(cards, 14);  // 13 scripted and the one played during the rejoin
    EXPECT_EQ(a.Controller->SyncHashes, b.Controller->SyncHashes);
    EXPECT_EQ(a.Controller->SyncHashes.size(), 19u);  // turns 0, 1000 .. 18000
    // Each heard the other's hash over the room and it matched its own.
    const std::int32_t lastSync = a.Manager->LastBattleStatusTurn(2);
    EXPECT_GT(lastSync, 0);
    EXPECT_EQ(a.Manager->LastBattleStatusHash(2), a.Controller->SyncHashes[lastSync]);
    EXPECT_EQ(b.Manager->LastBattleStatusHash(0), b.Controller->SyncHashes[b.Manager->LastBattleStatusTurn(0)]);

    EXPECT_NE(a.Sim().WinnerTeamId(), -1);
    EXPECT_EQ(a.Sim().WinnerTeamId(), b.Sim().WinnerTeamId());
    EXPECT_EQ(a.Sim().CurrentTurn(), b.Sim().CurrentTurn());
    EXPECT_EQ(StateDigest(*a.Manager), StateDigest(*b.Manager));
    // The clock kept near the room: the mean heartbeat margin lies in the normal-speed band.
    EXPECT_GE(a.Controller->OnlineClock().MeanMarginTurn() + 40, 70);
    EXPECT_LE(a.Controller->OnlineClock().MeanMarginTurn() + 40, 100);
}

TEST_F(OnlineBattle, ARejoinWhoseLogEndsPastTheBattleFinishesAtOnce) {
    ASSERT_NO_FATAL_FAILURE(EnterSolo());
    for (const std::int32_t logTurn : {19000, 2147483647}) {
        SCOPED_TRACE(logTurn);
        if (logTurn != 19000) {
            // The next round: the battle starts over from a fresh rejoin.
            ASSERT_TRUE(a.Manager->IsFinished());
            a.Controller->SetStatus(CtrlStatus::Play);
            a.Controller->DisconnectForDebug();
            a.Manager->ResetBattle(0, nullptr);
        }
        // The room's log covers turns far past the battle's last one.
        ASSERT_EQ(server.Control("heartbeat " + std::to_string(logTurn)), "ok heartbeat " + std::to_string(logTurn));
        ASSERT_NO_FATAL_FAILURE(Sync(a));
        if (a.Controller->GetStatus() != CtrlStatus::Rejoin) {
            ASSERT_EQ(server.Control("drop 1001"), "ok drop 1001");
            ASSERT_TRUE(Pump({&a}, [&] { return a.Controller->GetStatus() == CtrlStatus::Rejoin; }));
        }
        const int joins = a.Controller->Joins;
        for (int i = 0; i < BattleNetwork::_connectRetryWaitFrame; ++i) a.Network.Update();
        ASSERT_TRUE(Pump({&a}, [&] { return a.Controller->Joins > joins && a.Controller->GetStatus() == CtrlStatus::Play; }));
        ASSERT_EQ(a.Manager->GetStatus(), BattleManager::Status::Recover);

        // 1000 turns a frame until the battle is decided, and it finishes in that very frame.
        int frames = 0;
        while (!a.Manager->IsFinished() && frames < 1000) {
            SoloFrame();
            ++frames;
            if (a.Sim().WinnerTeamId() != -1) {
                ASSERT_EQ(a.Manager->GetStatus(), BattleManager::Status::Finish) << "turn " << a.Sim().CurrentTurn();
            }
        }
        EXPECT_TRUE(a.Manager->IsFinished());
        EXPECT_LE(frames, BackEnd::BattleTurn / 1000 + 2);
        EXPECT_LE(a.Sim().CurrentTurn(), BackEnd::BattleTurn + 1);
        EXPECT_TRUE(a.Controller->TurnManager().IsOnTime());
    }
}

TEST_F(OnlineBattle, AControllerTakenDownWhileItsLogIsOnTheWayIsNotCalled) {
    ASSERT_NO_FATAL_FAILURE(EnterSolo());
    ASSERT_EQ(server.Control("drop 1001"), "ok drop 1001");
    ASSERT_TRUE(Pump({&a}, [&] { return a.Controller->GetStatus() == CtrlStatus::Rejoin; }));
    for (int i = 0; i < BattleNetwork::_connectRetryWaitFrame; ++i) a.Network.Update();
    // The join is acknowledged: the log request is out, its answer not yet read.
    ASSERT_TRUE(Pump({&a}, [&] { return a.Controller->Joins == 1; }));
    EXPECT_EQ(a.Controller->GetStatus(), CtrlStatus::Rejoin);

    // The battle screen goes; the room's connection lives on (it belongs to another scene).
    a.Manager.reset();
    a.Controller.reset();
    EXPECT_EQ(a.Network.Listener(), nullptr);
    ASSERT_NO_FATAL_FAILURE(Sync(a));  // the log's answer is read before the ping's
    EXPECT_TRUE(a.Network.IsAuthed());
}

TEST_F(OnlineBattle, RoomTurnsOutsideTheRecordLimitsAreDropped) {
    ASSERT_NO_FATAL_FAILURE(EnterSolo());
    LogCapture log;
    ASSERT_EQ(server.Control("heartbeat 19140"), "ok heartbeat 19140");
    ASSERT_NO_FATAL_FAILURE(Sync(a));
    EXPECT_EQ(a.Controller->OnlineClock().TurnLimit(), 19140);

    // The room stamps this card 51 turns past its last heartbeat: out of range, on every client.
    ASSERT_GE(a.PlayCard(), 0);
    ASSERT_NO_FATAL_FAILURE(Sync(a));
    EXPECT_TRUE(log.Has("dropped a room command of kind 2 with turns 19191 "));
    EXPECT_TRUE(a.Manager->ExecutableCommands().empty());

    // Released turns past the limit, up to the end of the 32-bit range.
    for (const char* turn : {"19151", "2147483647"}) {
        ASSERT_EQ(server.Control(std::string("heartbeat ") + turn), std::string("ok heartbeat ") + turn);
        ASSERT_NO_FATAL_FAILURE(Sync(a));
        EXPECT_EQ(a.Controller->OnlineClock().TurnLimit(), 19140) << turn;
        EXPECT_EQ(a.Controller->LastHeartBeatTurn(), 19140) << turn;
        EXPECT_TRUE(log.Has(std::string("dropped a room command of kind 0 with turns ") + turn + " outside 0..19150")) << turn;
    }
    EXPECT_EQ(a.Front.Count("error"), 0);
}

TEST(OnlineBattleController, EveryRoomTurnIsCheckedAgainstTheRecordLimits) {
    Offline o;
    auto& c = *o.client.Controller;
    c.Start();
    c.OnCommandEvent({0, 100});
    const struct {
        Cmd cmd;
        bool kept;
    } cases[] = {
        {{0, -1}, false},
        {{0, 19151}, false},
        {{1, -5, 1, 0, 7}, false},
        {{2, 19151, 1, 0, 2, 71, 19, 19000}, false},
        {{2, 300, 1, 1, 2, 71, 19, -1}, false},           // the requested turn too
        {{2, 300, 1, 2, 2, 71, 19, 2147483647}, false},
        {{4, -2147483647 - 1, 1, 3, 5}, false},
        {{3, 19150, 1, 4, 1}, true},                        // the limit itself is a turn
        {{2, 301, 1, 5, 2, 71, 19, 0}, true},
    };
    LogCapture log;
    std::size_t kept = 0;
    for (const auto& k : cases) {
        log.Lines.clear();
        c.OnCommandEvent(k.cmd);
        kept += k.kept ? 1 : 0;
        EXPECT_EQ(o.client.Manager->ExecutableCommands().size(), kept) << k.cmd[1];
        EXPECT_EQ(log.Has("outside 0..19150"), !k.kept) << k.cmd[1];
    }
    EXPECT_EQ(c.OnlineClock().TurnLimit(), 100);
}

TEST_F(OnlineBattle, AHeartbeatFarAheadDoesNotLetTheClientRunAhead) {
    ASSERT_NO_FATAL_FAILURE(EnterSolo());
    // Ten seconds of an honest room.
    for (int i = 0; i < 500; ++i) {
        SoloFrame();
        if (frame % 5 == 0) {
            ASSERT_NO_FATAL_FAILURE(Heartbeat());
        }
    }
    const std::int32_t before = a.Sim().CurrentTurn();
    ASSERT_GT(before, 800);

    // One heartbeat far ahead; the room then releases nothing below it.
    LogCapture log;
    ASSERT_EQ(server.Control("heartbeat 15000"), "ok heartbeat 15000");
    ASSERT_NO_FATAL_FAILURE(Sync(a));
    EXPECT_TRUE(log.Has("held a heartbeat for turn 15000"));
    // Four seconds (the heartbeat time-out is five): never past the honest room's pace.
    std::int32_t furthestAhead = -1000000;
    for (int i = 0; i < 200; ++i) {
        SoloFrame();
        furthestAhead = std::max(furthestAhead, a.Sim().CurrentTurn() - RoomTurn());
    }
    EXPECT_EQ(a.Controller->GetStatus(), CtrlStatus::Play);
    EXPECT_LE(furthestAhead, static_cast<std::int32_t>(OnlineBattleController::HeartBeatAheadTurns));
    EXPECT_LT(a.Controller->OnlineClock().TurnLimit(), RoomTurn());
}
