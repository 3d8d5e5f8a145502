/*
 * Runs BattleNetwork clients against a loopback room server and checks what each one reports to
 * its listener. Tests drive the clients frame by frame through Update, steer the server with text
 * commands on its control channel, and read the calls, messages, commands and errors the listener
 * recorded. Waiting for the network uses real time, while the limits for joining again are tested
 * on a manual clock that moves only when a test advances it. Most room tests first go through the
 * join, authorise, Start, Prepare, Ready and Match steps, which must happen in that order.
 */
#include "battle_net/BattleNetwork.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "battle_net/BattleRoomServer.h"
#include "battle_net/LogCapture.h"
#include "battle_net/MessageFactory.h"
#include "foundation/Clock.h"
#include "json/JsonUtilities.h"
#include "schema/BattleRoomMessages.h"

using namespace Zorvane::Common::Network;
using BattleRoomTest::TestServer;
using Modules::Common::ManualClock;
using Modules::Common::TimeSpan;
using Command = std::vector<std::int32_t>;

namespace {

constexpr std::int32_t PlayerA = 1001;
constexpr std::int32_t PlayerB = 1002;
const std::string Room = "room-1";

// One OnMessageEvent call as the listener received it, kept in arrival order in
// Listener::Messages.
struct Message {
    std::int32_t Sender;
    MessageID Id;
    std::string Content;
};

// Records what the room reports; `Throw` names a call that fails after being recorded.
struct Listener : IBattleNetworkListener {
    std::vector<std::string> Calls;
    std::vector<Message> Messages;
    std::vector<Command> Commands;
    std::vector<std::string> Errors;
    // Compared with the whole recorded text, so a reserved player needs its id and name too, as in
    // "OnPlayerReserved 5 x". Empty means that nothing throws, since no recorded call is empty.
    std::string Throw;
    std::function<void()> OnDisconnectedHook;

    // The call is stored before the throw, so a failing callback still shows up in Calls.
    void Note(const std::string& call) {
        Calls.push_back(call);
        if (call == Throw) throw std::runtime_error("listener fault");
    }
    void OnJoinSucceed() override { Note("OnJoinSucceed"); }
    void OnJoinFailed() override { Note("OnJoinFailed"); }
    void OnJoinFailedFatal() override { Note("OnJoinFailedFatal"); }
    void OnPlayerReserved(std::int32_t senderID, const Zorvane::JsonSchema::CommonPlayerBattlesDefinitionsBattlePlayer& player) override {
        Note("OnPlayerReserved " + std::to_string(senderID) + " " + player.Player.Name);
    }
    void OnMessageEvent(std::int32_t senderID, MessageID id, const std::string& content) override {
        // Stored before Note, which may throw, so the message is kept even when the callback
        // fails.
        Messages.push_back({senderID, id, content});
        Note("OnMessageEvent");
    }
    void OnCommandEvent(const Command& cmd) override {
        Commands.push_back(cmd);
        Note("OnCommandEvent");
    }
    void OnDisconnected() override {
        Note("OnDisconnected");
        // Runs after the call is recorded and still inside the network's callback, so a test can
        // call ReJoin from here.
        if (OnDisconnectedHook) OnDisconnectedHook();
    }
    // Bypasses Note: errors never appear in Calls and this callback cannot be made to fail through
    // Throw.
    void OnError(const std::string& source) override { Errors.push_back(source); }

    int Count(const std::string& call) const { return static_cast<int>(std::count(Calls.begin(), Calls.end(), call)); }
    // Returns the earliest message with this id, or null. The pointer leads into Messages, so it
    // must not be kept across frames that may add another message.
    const Message* Find(MessageID id) const {
        for (const auto& m : Messages)
            if (m.Id == id) return &m;
        return nullptr;
    }
    // Picks the commands whose first element is the given kind; the tests use 0 for heartbeats, 2
    // for card uses and 4 for emotions. The result is a copy, so it stays valid while further
    // frames add commands.
    std::vector<Command> OfKind(std::int32_t id) const {
        std::vector<Command> out;
        for (const auto& c : Commands)
            if (!c.empty() && c[0] == id) out.push_back(c);
        return out;
    }
};

// Events is declared before Network and so is destroyed after it, which keeps the listener alive
// for as long as the network that was given its address. The clock is the fixture's, so advancing
// it affects every client of the test.
struct Client {
    Client(std::int32_t id, ManualClock& clock) : Id(id), Network([id] { return id; }, clock) {}
    std::int32_t Id;
    Listener Events;
    BattleNetwork Network;
};

// Each test gets its own server and clock, so mutes, tokens and clock time do not leak between
// tests. Clients are locals of the test body and are gone before these two members are destroyed.
class BattleNetworkTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.Running());
        // The control channel answers "ok" followed by the command itself. The room must know both
        // tokens before a client can authorise with them, and a failure here keeps the test body
        // from running.
        ASSERT_EQ(server.Control("auth 1001 token-a"), "ok auth 1001 token-a");
        ASSERT_EQ(server.Control("auth 1002 token-b"), "ok auth 1002 token-b");
    }

    // Steps frames until `done` holds. The bound only keeps a broken build from hanging.
    bool Pump(std::initializer_list<Client*> clients, const std::function<bool()>& done) {
        // Real time, because the manual clock stands still and would never end the wait.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            // All clients get a frame before the condition is checked, so at least one frame runs
            // even if it already held. Tests that count frames have to allow for that.
            for (auto* c : clients) c->Network.Update();
            if (done()) return true;
            if (std::chrono::steady_clock::now() > giveUp) return false;
            // Sleeps at most 20 ms per client and stops at the first that reports an event, so an
            // idle round with two clients takes about 40 ms.
            for (auto* c : clients)
                if (c->Network.WaitForEvents(std::chrono::milliseconds(20))) break;
        }
    }

    // Runs exactly this many updates without waiting, for tests of delays that are counted in
    // frames.
    void Frames(Client& c, int count) {
        for (int i = 0; i < count; ++i) c.Network.Update();
    }

    // Join and authorise.
    void Enter(Client& c, const std::string& token) {
        // Compared with a count taken beforehand, so a client that has joined earlier still waits
        // for a new success.
        const int before = c.Events.Count("OnJoinSucceed");
        c.Network.Join(&c.Events, server.Url(), Room, 2);
        ASSERT_TRUE(Pump({&c}, [&] { return c.Events.Count("OnJoinSucceed") > before; }));
        c.Network.SetAuthToken(token);
        // The outer optional tells whether the callback ran, the inner one whether the room
        // accepted the token and sent the player ids.
        std::optional<std::optional<Command>> answer;
        c.Network.RequestAuth([&](std::optional<Command> ids) { answer = std::move(ids); });
        ASSERT_TRUE(Pump({&c}, [&] { return answer.has_value(); }));
        ASSERT_TRUE(answer->has_value());
        ASSERT_TRUE(c.Network.IsAuthed());
    }

    // Two players through Start -> Prepare -> Ready -> Match.
    void Match(Client& a, Client& b, const std::string& seats = "[1001,1002]") {
        Enter(a, "token-a");
        Enter(b, "token-b");
        // Both players send the seat list, and neither sends Ready until both have received
        // Prepare.
        a.Network.SendMessageEvent(MessageID::Start, seats);
        b.Network.SendMessageEvent(MessageID::Start, seats);
        ASSERT_TRUE(Pump({&a, &b}, [&] { return a.Events.Find(MessageID::Prepare) && b.Events.Find(MessageID::Prepare); }));
        a.Network.SendMessageEvent(MessageID::Ready, "");
        b.Network.SendMessageEvent(MessageID::Ready, "");
        ASSERT_TRUE(Pump({&a, &b}, [&] { return a.Network.IsMatched() && b.Network.IsMatched(); }));
    }

    // Asks the room for a heartbeat now; a ping's answer, sent after it, tells whether it came.
    void ExpectBeat(Client& c, bool expected) {
        // The room also sends heartbeats by itself, so the check is for more than before rather
        // than exactly one more. When none is expected, the count must not move at all up to the
        // ping's answer.
        const auto before = c.Events.OfKind(0).size();
        ASSERT_EQ(server.Control("beat"), "ok beat");
        bool pong = false;
        c.Network.SendPing([&] { pong = true; });
        ASSERT_TRUE(Pump({&c}, [&] { return pong; }));
        if (expected)
            EXPECT_GT(c.Events.OfKind(0).size(), before);
        else
            EXPECT_EQ(c.Events.OfKind(0).size(), before);
    }

    TestServer server;
    ManualClock clock;
};

}  // namespace

TEST_F(BattleNetworkTest, JoinsAuthorisesAndIsMatchedAfterPrepareAndReady) {
    Client a(PlayerA, clock), b(PlayerB, clock);
    a.Network.Join(&a.Events, server.Url(), Room, 2);
    b.Network.Join(&b.Events, server.Url(), Room, 2);
    // No frame has run yet: the room id and description come from the Join arguments, not from the
    // server.
    EXPECT_EQ(a.Network.RoomID(), Room);
    EXPECT_EQ(a.Network.Description(), server.Url() + " " + Room);
    ASSERT_TRUE(Pump({&a, &b}, [&] { return a.Events.Count("OnJoinSucceed") == 1 && b.Events.Count("OnJoinSucceed") == 1; }));

    // Authorised only once the room accepts the token: a wrong one is refused.
    b.Network.SetAuthToken("wrong");
    std::optional<std::optional<Command>> refused;
    b.Network.RequestAuth([&](std::optional<Command> ids) { refused = std::move(ids); });
    // Sending the request changes nothing by itself; the flag can only follow the room's answer,
    // which needs a frame.
    EXPECT_FALSE(b.Network.IsAuthed());
    ASSERT_TRUE(Pump({&b}, [&] { return refused.has_value(); }));
    EXPECT_FALSE(refused->has_value());
    EXPECT_FALSE(b.Network.IsAuthed());

    a.Network.SetAuthToken("token-a");
    b.Network.SetAuthToken("token-b");
    std::optional<std::optional<Command>> idsA;
    a.Network.RequestAuth([&](std::optional<Command> ids) { idsA = std::move(ids); });
    // The callback may be empty; the result is then read from IsAuthed.
    b.Network.RequestAuth({});
    EXPECT_FALSE(a.Network.IsAuthed());
    ASSERT_TRUE(Pump({&a, &b}, [&] { return idsA.has_value() && b.Network.IsAuthed(); }));
    ASSERT_TRUE(idsA->has_value());
    auto ids = **idsA;  // in the order the two joins reached the room
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (Command{PlayerA, PlayerB}));
    EXPECT_TRUE(a.Network.IsAuthed());

    a.Network.SendMessageEvent(MessageID::Start, "[1001,1002]");
    b.Network.SendMessageEvent(MessageID::Start, "[1001,1002]");
    ASSERT_TRUE(Pump({&a, &b}, [&] { return a.Events.Find(MessageID::Prepare) && b.Events.Find(MessageID::Prepare); }));
    const auto* prepare = a.Events.Find(MessageID::Prepare);
    const auto start = MessageFactory::ParseStartCommand(prepare->Content);
    ASSERT_TRUE(start.has_value()) << prepare->Content;
    // 32 bits of milliseconds cover less than 50 days, so a start time cut to 32 bits could not
    // pass this check.
    EXPECT_GT((*start)[0], 0xFFFFFFFFLL);  // milliseconds: more than 32 bits
    EXPECT_EQ((*start)[1], PlayerA);
    EXPECT_EQ((*start)[2], PlayerB);
    // Both clients must get the same text, or they would disagree on the start time or the seats.
    EXPECT_EQ(b.Events.Find(MessageID::Prepare)->Content, prepare->Content);

    // Match sets IsMatched even without a listener, so a listener set later finds it ready.
    b.Network.SetListener(nullptr);
    a.Network.SendMessageEvent(MessageID::Ready, "");
    b.Network.SendMessageEvent(MessageID::Ready, "");
    ASSERT_TRUE(Pump({&a, &b}, [&] { return a.Network.IsMatched() && b.Network.IsMatched(); }));
    // The message was handled inside the network while no listener was set, so b is matched
    // although its listener never saw Match.
    EXPECT_EQ(b.Events.Find(MessageID::Match), nullptr);
    EXPECT_NE(a.Events.Find(MessageID::Match), nullptr);
    EXPECT_TRUE(a.Events.Errors.empty());
}

TEST_F(BattleNetworkTest, CommandsComeBackStampedToEveryPlayerBetweenHeartbeats) {
    Client a(PlayerA, clock), b(PlayerB, clock);
    Match(a, b);
    // Two heartbeats on one client are needed to compare their turns; one on the other shows that
    // it receives them too.
    ASSERT_TRUE(Pump({&a, &b}, [&] { return a.Events.OfKind(0).size() >= 2 && !b.Events.OfKind(0).empty(); }));
    const auto beats = a.Events.OfKind(0);
    // A heartbeat is a pair of kind and turn, such as {0, 900}.
    EXPECT_EQ(beats[0].size(), 2u);
    EXPECT_LT(beats[0][1], beats[1][1]);

    // A card use asked for turn 10 (already released) is moved after the released turns.
    const Command card{2, 10, 0, 0, 5, 20, 18, 10};
    a.Network.SendCommandEvent(card);
    // Unlike the card, this command is expected back unchanged, with its turn still 12.
    const Command emotion{4, 12, 1, 0, 3};
    b.Network.SendCommandEvent(emotion);
    ASSERT_TRUE(Pump({&a, &b}, [&] {
        return !a.Events.OfKind(2).empty() && !b.Events.OfKind(2).empty() && !a.Events.OfKind(4).empty() &&
               !b.Events.OfKind(4).empty();
    }));
    for (auto* c : {&a, &b}) {
        const auto echoed = c->Events.OfKind(2).front();
        ASSERT_EQ(echoed.size(), card.size());
        // Element 1 is the turn the room stamps, while element 7 still holds the 10 that was asked
        // for.
        EXPECT_GT(echoed[1], card[1]);
        EXPECT_EQ(echoed[7], card[7]);  // the requested turn stays
        // The end iterator is exclusive, so this compares elements 2 to 6, the ones between the
        // two turns.
        EXPECT_EQ(std::vector(echoed.begin() + 2, echoed.begin() + 7), std::vector(card.begin() + 2, card.begin() + 7));
        EXPECT_EQ(c->Events.OfKind(4).front(), emotion);
    }
    // The stamped turn lies past every heartbeat sent before the echo.
    std::int32_t lastBeatBefore = 0;
    // Commands are kept in arrival order, so stopping at the card leaves the turn of the last
    // heartbeat received before it.
    for (const auto& cmd : a.Events.Commands) {
        if (cmd[0] == 2) break;
        if (cmd[0] == 0) lastBeatBefore = cmd[1];
    }
    // The stamp must be at least 51 turns past that heartbeat: after turn 900, 951 passes because
    // 901 is greater than 900, and 950 does not.
    EXPECT_GT(a.Events.OfKind(2).front()[1] - 50, lastBeatBefore);

    // The log holds both commands as echoed (in the order they reached the room), and the turn it covers.
    std::optional<std::optional<Zorvane::JsonSchema::BattleLogResponse>> log;
    b.Network.RequestBattleLog([&](auto answer) { log = std::move(answer); });
    ASSERT_TRUE(Pump({&a, &b}, [&] { return log.has_value(); }));
    ASSERT_TRUE(log->has_value());
    // Only the two player commands are listed; the heartbeats are covered by Turn.
    ASSERT_EQ((*log)->List.size(), 2u);
    std::vector<Command> logged{(*log)->List[0].C, (*log)->List[1].C};
    // The two clients' sends may reach the room in either order. Sorting puts kind 2 before kind
    // 4, which matches the expected list.
    std::sort(logged.begin(), logged.end());
    EXPECT_EQ(logged, (std::vector<Command>{a.Events.OfKind(2).front(), emotion}));
    EXPECT_GE((*log)->Turn, lastBeatBefore);
}

TEST_F(BattleNetworkTest, RoomMessagesReachEveryoneOrOnePlayerAndFinishStopsHeartbeats) {
    Client a(PlayerA, clock), b(PlayerB, clock);
    Match(a, b);

    // To one player: only the target hears it (here the sender itself).
    a.Network.SendMessageEventToPlayer(PlayerA, MessageID::Health, "self");
    // To everyone: the other player hears it with the sender's id.
    a.Network.SendMessageEvent(MessageID::Health, "all");
    ASSERT_TRUE(Pump({&a, &b}, [&] { return a.Events.Find(MessageID::Health) && b.Events.Find(MessageID::Health); }));
    // Find returns the first Health message, and "self" was sent before "all". Had it leaked to b,
    // b's first one would be "self" and the next check would fail.
    EXPECT_EQ(a.Events.Find(MessageID::Health)->Content, "self");
    EXPECT_EQ(b.Events.Find(MessageID::Health)->Content, "all");
    EXPECT_EQ(b.Events.Find(MessageID::Health)->Sender, PlayerA);

    bool pong = false;
    b.Network.SendPing([&] { pong = true; });
    ASSERT_TRUE(Pump({&b}, [&] { return pong; }));

    // Heartbeats can be held back and resumed from the control channel.
    server.Control("stop-heartbeats");
    // The pong also shows that b still hears the room, so the missing heartbeat is not just a dead
    // connection.
    ExpectBeat(b, false);
    server.Control("start-heartbeats");
    ExpectBeat(b, true);

    Zorvane::JsonSchema::SocketBattleResult result;
    result.Status = 1;
    result.BattlePoints = std::vector<std::int32_t>{40, 12};
    a.Network.SendMessageEvent(MessageID::Finish, Modules::Common::JsonUtilities::ToJson(result));
    ASSERT_TRUE(Pump({&a, &b}, [&] { return b.Events.Find(MessageID::Finish) != nullptr; }));
    // The room passes the content on as the exact text that was sent, with the sender's id beside
    // it.
    EXPECT_EQ(b.Events.Find(MessageID::Finish)->Content, R"({"status":1,"battle_points":[40,12]})");
    EXPECT_EQ(b.Events.Find(MessageID::Finish)->Sender, PlayerA);

    // After Finish the room releases no more turns.
    ExpectBeat(b, false);
}

TEST_F(BattleNetworkTest, ReservedPlayerReachesTheListener) {
    Client a(PlayerA, clock);
    Enter(a, "token-a");
    const std::string record = R"({"player":{"id":77,"name":"Rin","rank":3,"rating_point":0,"ranking":null},"deck":[]})";
    ASSERT_EQ(server.Control("reserve " + Room + " " + record), "ok reserve " + Room + " " + record);
    // The recorded text joins the sender id and the player's name, so this also checks that the id
    // passed on is the 77 from the record.
    ASSERT_TRUE(Pump({&a}, [&] { return a.Events.Count("OnPlayerReserved 77 Rin") == 1; }));
}

TEST_F(BattleNetworkTest, HandlerFailuresReachOnErrorWithTheHandlersName) {
    Client a(PlayerA, clock), b(PlayerB, clock);
    Match(a, b);

    // A listener that fails inside its own callback.
    const struct {
        // The callback to break, the handler name OnError must then give, and the action that
        // makes the room cause that callback.
        const char* call;
        const char* source;
        std::function<void()> trigger;
    } cases[] = {
        {"OnMessageEvent", "OnBattleRoomMessage", [&] { b.Network.SendMessageEvent(MessageID::Health, ""); }},
        {"OnCommandEvent", "OnBattleRoomCommand", [] {}},  // the next heartbeat
        {"OnPlayerReserved 5 x", "OnBattleRoomJoinSoon",
         [&] { server.Control("reserve " + Room + R"( {"player":{"id":5,"name":"x"}})"); }},
    };
    for (const auto& c : cases) {
        // While the previous case was armed, further heartbeats may have added errors. They are
        // cleared before the next fault is set, and no frame runs in between.
        a.Events.Errors.clear();
        a.Events.Throw = c.call;
        c.trigger();
        ASSERT_TRUE(Pump({&a, &b}, [&] { return !a.Events.Errors.empty(); })) << c.call;
        EXPECT_EQ(a.Events.Errors.front(), c.source) << c.call;
    }
    // With the listener no longer throwing, the next error can come only from the payload, whose
    // id is a string instead of a number.
    a.Events.Throw.clear();

    // A payload that is not the expected record.
    a.Events.Errors.clear();
    server.Control("reserve " + Room + R"( {"player":{"id":"not a number"}})");
    ASSERT_TRUE(Pump({&a, &b}, [&] { return !a.Events.Errors.empty(); }));
    EXPECT_EQ(a.Events.Errors.front(), "OnBattleRoomJoinSoon");

    // A failing join callback.
    Client c(PlayerB, clock);
    // Uses b's player id but another room, and fails on the join callback itself, before any
    // authorisation.
    c.Events.Throw = "OnJoinSucceed";
    c.Network.Join(&c.Events, server.Url(), "room-2", 2);
    ASSERT_TRUE(Pump({&c}, [&] { return !c.Events.Errors.empty(); }));
    // The name reported is that of the network's handler, not of the listener callback that threw.
    EXPECT_EQ(c.Events.Errors, std::vector<std::string>{"OnBattleRoomJoin"});
}

TEST_F(BattleNetworkTest, RefusedJoinIsReported) {
    Client a(PlayerA, clock);
    // Must be set before the join, because the room decides on the answer when the request
    // arrives.
    server.Control("refuse-join on");
    a.Network.Join(&a.Events, server.Url(), Room, 2);
    ASSERT_TRUE(Pump({&a}, [&] { return a.Events.Count("OnJoinFailed") == 1; }));
    EXPECT_EQ(a.Events.Count("OnJoinSucceed"), 0);
}

TEST_F(BattleNetworkTest, DroppedConnectionIsReportedAndRejoinReconnectsAfterSixtyFrames) {
    Client a(PlayerA, clock);
    Enter(a, "token-a");
    a.Events.OnDisconnectedHook = [&] { a.Network.ReJoin(); };  // as the online controller does

    server.Control("drop 1001");
    ASSERT_TRUE(Pump({&a}, [&] { return a.Events.Count("OnDisconnected") == 1; }));
    // Still only the first join: ReJoin has scheduled a connection but not made one.
    EXPECT_EQ(a.Events.Count("OnJoinSucceed"), 1);

    // With a wait of 60, the frame that reported the drop plus these 58 make 59, one short of
    // reconnecting.
    Frames(a, BattleNetwork::_connectRetryWaitFrame - 2);  // the frame above was the first
    // "count" gives the number of clients connected to the server, so 0 shows that the retry has
    // not started early.
    EXPECT_EQ(server.Control("count"), "ok count 0");
    // Supplies the remaining frame and then the time the connection and the join need.
    ASSERT_TRUE(Pump({&a}, [&] { return a.Events.Count("OnJoinSucceed") == 2; }));
    EXPECT_EQ(server.Control("count"), "ok count 1");

    // The new connection needs its own authorisation.
    EXPECT_FALSE(a.Network.IsAuthed());
    // No SetAuthToken here: the token given in Enter is kept across the reconnection, but the
    // request has to be sent again.
    a.Network.RequestAuth({});
    ASSERT_TRUE(Pump({&a}, [&] { return a.Network.IsAuthed(); }));
    // The disconnect and error of one connection were reported once.
    EXPECT_EQ(a.Events.Count("OnDisconnected"), 1);
    EXPECT_TRUE(a.Events.Errors.empty());
}

TEST_F(BattleNetworkTest, ExitCancelsAScheduledReconnection) {
    Client a(PlayerA, clock);
    Enter(a, "token-a");
    a.Events.OnDisconnectedHook = [&] { a.Network.ReJoin(); };
    server.Control("drop 1001");
    ASSERT_TRUE(Pump({&a}, [&] { return a.Events.Count("OnDisconnected") == 1; }));
    // Pump returns on the frame that reported the drop, so the reconnection is still waiting when
    // Exit is called.
    a.Network.Exit();
    // Three times the wait, so a reconnection that survived Exit would have come due.
    Frames(a, 3 * BattleNetwork::_connectRetryWaitFrame);
    EXPECT_EQ(server.Control("count"), "ok count 0");
    EXPECT_EQ(a.Events.Count("OnJoinSucceed"), 1);
}

TEST_F(BattleNetworkTest, FirstJoinIsRetriedUntilThirtySeconds) {
    const struct {
        // Seconds between Join and the loss of the connection. 29 is still retried and 30 is not,
        // so the limit itself counts as too late.
        int lossAfterSeconds;
        bool fatal;
    } cases[] = {{20, false}, {29, false}, {30, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lossAfterSeconds);
        // The server accepts the connection but leaves the join request unanswered, which keeps
        // the first join open for as long as the test wants.
        server.Control("mute socket_battle_room_join on");
        Client a(PlayerA, clock);
        a.Network.Join(&a.Events, server.Url(), Room, 2);
        // Connected, its join unanswered.
        ASSERT_TRUE(Pump({&a}, [&] { return server.Control("count") == "ok count 1"; }));
        // Advanced before the drop, so the elapsed time is already in place when the client
        // handles the loss.
        clock.Advance(TimeSpan::FromSeconds(c.lossAfterSeconds));
        // Names no player, unlike "drop 1001": this connection has not been authorised.
        server.Control("drop");
        ASSERT_TRUE(Pump({&a}, [&] { return server.Control("count") == "ok count 0"; }));
        // The count reaching 0 is the server's view; one more frame lets the client act on the
        // loss.
        Frames(a, 1);
        if (c.fatal) {
            // Compares the whole list, so neither OnDisconnected nor OnJoinFailed may come along
            // with the fatal call.
            EXPECT_EQ(a.Events.Calls, std::vector<std::string>{"OnJoinFailedFatal"});
        } else {
            // A loss that will be retried is silent: the listener hears nothing until the join
            // succeeds or is given up.
            EXPECT_TRUE(a.Events.Calls.empty());
            server.Control("mute socket_battle_room_join off");
            Frames(a, BattleNetwork::_connectRetryWaitFrame);
            ASSERT_TRUE(Pump({&a}, [&] { return a.Events.Count("OnJoinSucceed") == 1; }));
        }
        // The server is shared by all cases, so this client has to leave and the mute has to go
        // before the next one starts.
        a.Network.Exit();
        server.Control("mute socket_battle_room_join off");
    }
}

TEST_F(BattleNetworkTest, RejoinIsRetriedUntilTwoHundredTenSecondsAfterTheStart) {
    const struct {
        // Whether a start time is set. Without one there is no limit, so even a loss after 1000
        // seconds is retried.
        bool started;
        int lossAfterSeconds;
        bool failed;
    } cases[] = {{true, 200, false}, {true, 210, true}, {false, 1000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lossAfterSeconds);
        Client a(PlayerA, clock);
        // Needs an answered join, so the mute can only be switched on afterwards.
        Enter(a, "token-a");
        // Taken from the clock's present time, which earlier cases have already moved on, so the
        // loss falls exactly the given seconds after the start.
        if (c.started) a.Network.SetStartTimeTicks(clock.UtcNow().Ticks());
        a.Events.OnDisconnectedHook = [&] { a.Network.ReJoin(); };

        // The battle connection drops; the rejoin connects but its join goes unanswered.
        server.Control("mute socket_battle_room_join on");
        server.Control("drop 1001");
        ASSERT_TRUE(Pump({&a}, [&] { return a.Events.Count("OnDisconnected") == 1; }));
        Frames(a, BattleNetwork::_connectRetryWaitFrame);
        // Enter's connection was dropped, so the one client counted here is the rejoin.
        ASSERT_TRUE(Pump({&a}, [&] { return server.Control("count") == "ok count 1"; }));

        clock.Advance(TimeSpan::FromSeconds(c.lossAfterSeconds));
        server.Control("drop");
        ASSERT_TRUE(Pump({&a}, [&] { return server.Control("count") == "ok count 0"; }));
        Frames(a, 1);
        if (c.failed) {
            // Giving up a rejoin is reported as OnJoinFailed, whereas a first join that runs out
            // of time gives OnJoinFailedFatal.
            EXPECT_EQ(a.Events.Count("OnJoinFailed"), 1);
        } else {
            EXPECT_EQ(a.Events.Count("OnJoinFailed"), 0);
            server.Control("mute socket_battle_room_join off");
            Frames(a, BattleNetwork::_connectRetryWaitFrame);
            // The first success came from Enter, the second from the retry.
            ASSERT_TRUE(Pump({&a}, [&] { return a.Events.Count("OnJoinSucceed") == 2; }));
        }
        // Losing the rejoin's connection is not reported as another disconnect, so the hook ran
        // once and the second attempt was the network's own.
        EXPECT_EQ(a.Events.Count("OnDisconnected"), 1);
        a.Network.Exit();
        server.Control("mute socket_battle_room_join off");
    }
}

TEST_F(BattleNetworkTest, RequestsWithoutAConnectionAnswerAtOnce) {
    Client a(PlayerA, clock);
    std::optional<std::optional<Command>> auth;
    std::optional<std::optional<Zorvane::JsonSchema::BattleLogResponse>> log;
    a.Network.RequestAuth([&](auto ids) { auth = std::move(ids); });
    a.Network.RequestBattleLog([&](auto answer) { log = std::move(answer); });
    a.Network.SendCommandEvent({4, 0, 0, 0, 1});
    // No frame has run, so both callbacks must have been called inside the requests. The command
    // before this has no answer; it only must not throw.
    ASSERT_TRUE(auth && log);
    EXPECT_FALSE(auth->has_value());
    EXPECT_FALSE(log->has_value());
    EXPECT_FALSE(a.Network.IsAuthed());
}

TEST_F(BattleNetworkTest, PrepareAndMatchAreTakenOnlyFromTheRoom) {
    Client a(PlayerA, clock), b(PlayerB, clock);
    Enter(a, "token-a");
    Enter(b, "token-b");
    // Created after both clients have entered, so lines logged while joining are not in it.
    BattleNetTest::LogCapture log;

    // Forged relays: the room's messages with a player's id as their sender.
    for (const char* forged : {R"({"t":13,"c":"","f":1002})", R"({"t":11,"c":"[1,1001,1002]","f":1002})"}) {
        ASSERT_EQ(server.Control("message " + Room + " " + forged), "ok message " + Room + " " + forged);
    }
    // A harmless Health message sent last serves as a marker: once it arrives, both forged
    // messages before it have been handled.
    ASSERT_EQ(server.Control("message " + Room + R"( {"t":6,"c":"after","f":1002})"),
              "ok message " + Room + R"( {"t":6,"c":"after","f":1002})");
    ASSERT_TRUE(Pump({&a, &b}, [&] { return a.Events.Find(MessageID::Health) && b.Events.Find(MessageID::Health); }));
    EXPECT_FALSE(a.Network.IsMatched());
    EXPECT_EQ(a.Events.Find(MessageID::Match), nullptr);
    EXPECT_EQ(a.Events.Find(MessageID::Prepare), nullptr);
    // Type 13 is Match and 11 is Prepare; the log line shows that the client received them and
    // dropped them because of the sender.
    EXPECT_TRUE(log.Has("dropped room message 13 sent by player 1002"));
    EXPECT_TRUE(log.Has("dropped room message 11 sent by player 1002"));

    // The room does not relay a player's Prepare or Match either.
    log.Lines.clear();
    b.Network.SendMessageEvent(MessageID::Prepare, "[1,1002,1001]");
    b.Network.SendMessageEvent(MessageID::Match, "");
    b.Network.SendMessageEvent(MessageID::Health, "marker");
    ASSERT_TRUE(Pump({&a, &b}, [&] {
        // Searches by content, because Find would return the earlier Health message with "after".
        return std::any_of(a.Events.Messages.begin(), a.Events.Messages.end(), [](const Message& m) { return m.Content == "marker"; });
    }));
    // No dropped-message warning means that the room never passed them on. The front line is read
    // only when the check fails, and then the list is not empty.
    EXPECT_TRUE(log.Lines.empty()) << log.Lines.front();
    EXPECT_FALSE(a.Network.IsMatched());

    // From the room itself it counts.
    ASSERT_EQ(server.Control("message " + Room + R"( {"t":13,"c":"","f":0})"), "ok message " + Room + R"( {"t":13,"c":"","f":0})");
    ASSERT_TRUE(Pump({&a}, [&] { return a.Network.IsMatched(); }));
    // The same type and content as the forged one; only the sender, now 0, differs.
    EXPECT_NE(a.Events.Find(MessageID::Match), nullptr);
}

TEST_F(BattleNetworkTest, APlayerInTwoSeatsPlaysTheLastAndTheRoomStillStarts) {
    Client a(PlayerA, clock), b(PlayerB, clock);
    Match(a, b, "[1001,1002,1001,0]");
    // A failed ASSERT inside Match returns from Match only, so the test has to stop by itself.
    if (HasFatalFailure()) return;

    // The client takes the last seat listing its id (2): the room takes its commands for that seat only.
    a.Network.SendCommandEvent({4, 20, 0, 0, 1});
    // Element 2 is the seat. The last element, 1 or 2, tells the two commands apart in the result.
    a.Network.SendCommandEvent({4, 20, 2, 0, 2});
    ASSERT_TRUE(Pump({&b}, [&] { return !b.Events.OfKind(4).empty(); }));
    // Compares the whole list: had the command for seat 0 been taken, it would have arrived first
    // and made two entries.
    EXPECT_EQ(b.Events.OfKind(4), std::vector<Command>{Command({4, 20, 2, 0, 2})});
}

TEST_F(BattleNetworkTest, TheRoomStampsNoTurnPastThirtyTwoBits) {
    Client a(PlayerA, clock), b(PlayerB, clock);
    Match(a, b);
    ASSERT_EQ(server.Control("stop-heartbeats"), "ok stop-heartbeats");
    ASSERT_EQ(server.Control("start-heartbeats"), "ok start-heartbeats");
    // 2147483600 + 51 is 2147483651, four more than a 32-bit turn can hold.
    ASSERT_EQ(server.Control("heartbeat 2147483600"), "ok heartbeat 2147483600");
    // A card that would be stamped 51 turns past the last heartbeat does not fit: dropped.
    a.Network.SendCommandEvent({2, 10, 0, 0, 5, 20, 18, 10});
    // Sent after the card and returned without a new stamp, so its echo shows that the room has
    // already dealt with the card.
    a.Network.SendCommandEvent({4, 12, 0, 0, 3});
    ASSERT_TRUE(Pump({&a}, [&] { return !a.Events.OfKind(4).empty(); }));
    EXPECT_TRUE(a.Events.OfKind(2).empty());
    // Nor does a heartbeat go past the range.
    ASSERT_EQ(server.Control("heartbeat 2147483647"), "ok heartbeat 2147483647");
    ASSERT_EQ(server.Control("beat"), "ok beat");
    bool pong = false;
    // The pong comes after any heartbeat caused by "beat", so the last one can be checked without
    // guessing a delay.
    a.Network.SendPing([&] { pong = true; });
    ASSERT_TRUE(Pump({&a}, [&] { return pong; }));
    // A turn counted past the maximum would wrap to a negative number and show up as the last
    // heartbeat.
    EXPECT_EQ(a.Events.OfKind(0).back(), Command({0, 2147483647}));
    EXPECT_TRUE(a.Events.Errors.empty());
}
