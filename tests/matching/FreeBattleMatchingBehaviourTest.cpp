/*
 * Plays free battle rooms against a running matching server, with the players stepped by hand from
 * the test. Client wraps the real FreeBattleMatchingBehaviour and logs its callbacks as short
 * words; Member is a bare network listener that can send what the behaviour would not. The
 * fixture's Pump steps networks, Api calls and behaviours until a condition holds. Open, Enter and
 * Seat build on it, in that order, to bring a room to a known seating. Checks then read either a
 * client's own view or the server's log of messages.
 */
#include "MatchingTestSupport.h"

#include "battle_net/MessageFactory.h"
#include "matching/FreeBattleMatchingBehaviour.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace MatchingTest {
namespace {

using Modules::Common::ManualClock;
using Modules::Common::TimeSpan;
using Modules::Matching::FreeBattleMatchingBehaviour;
using Modules::Matching::MatchingPlayer;
using Modules::Matching::MatchingSlots;
using Zorvane::Common::Network::MessageFactory;
using Zorvane::Common::Network::MessageID;

constexpr int JoinReturnId = 2;
constexpr int SlotJoinReturnId = 4;
constexpr int StartId = 10;

// An empty slot becomes 0, so player 51 in slot 0 and 52 in slot 2 of four read as {51, 0, 52, 0}.
// Positions are kept, which lets one comparison check both who sits and where.
std::vector<std::int32_t> Ids(const MatchingSlots& slots) {
    std::vector<std::int32_t> ids;
    for (const auto& slot : slots) ids.push_back(slot ? slot->Id : 0);
    return ids;
}

// Takes fields as raw JSON text spliced in after the meta object: no braces around it, and not
// empty, since a comma precedes it. With a battle_type the server opens a new room; with a
// matchmake_token it answers for the room that has that number.
JS::BattleCreateResponse CreateRoom(MatchingServer& server, std::int32_t id, const std::string& fields) {
    return Zorvane::Json::JsonMapper::ToObject<JS::BattleCreateResponse>(
        server.Api("/battle_create", R"({"meta":{"player_id":)" + std::to_string(id) + "}," + fields + "}"));
}

// One player in a free room.
struct Client {
    // The callbacks capture this, so a Client must stay where it was built; the tests hold them as
    // locals and pass pointers. The behaviour is created in the body, after the default
    // initializers have run, so LeftSec is 42 and Events is ready before a callback could fire.
    Client(MatchingServer& server, ManualClock& clock, std::int32_t id, bool isHost, std::int32_t slots)
        : Id(id), Network([id] { return id; }, clock), Api(server, id) {
        Behaviour = std::make_unique<FreeBattleMatchingBehaviour>(
            Network, slots == 2 ? JS::BattleType::FreeSingle : JS::BattleType::FreeTag, slots, isHost,
            [this] { return LeftSec; }, clock, Api.Bind(), id);
        auto& b = *Behaviour;
        b.OnMatchingFailed = [this] { Events.push_back("failed"); };
        b.OnRoomBreakup = [this] { Events.push_back("breakup"); };
        b.OnRoomFull = [this] { Events.push_back("full"); };
        b.OnRoomTimeup = [this] { Events.push_back("timeup"); };
        b.OnRoomJoined = [this](std::int32_t left, const MatchingSlots& s) {
            Events.push_back("joined");
            JoinedLeft = left;
            Seen = Ids(s);
        };
        b.OnPlayersUpdate = [this](const MatchingSlots& s) {
            Events.push_back("players");
            Seen = Ids(s);
        };
        // An empty place arrives as a player with Id 0, so Started lines up with the slots.
        b.OnMatchingSucceed = [this](std::vector<MatchingPlayer> players, std::int64_t) {
            Events.push_back("succeed");
            Started.clear();
            for (const auto& p : players) Started.push_back(p.Player.Id);
        };
    }
    int Count(const std::string& e) const { return static_cast<int>(std::count(Events.begin(), Events.end(), e)); }
    std::vector<std::int32_t> Slots() const { return Ids(Behaviour->Slots()); }

    std::int32_t Id;
    BattleNetwork Network;
    ControlApi Api;
    std::unique_ptr<FreeBattleMatchingBehaviour> Behaviour;
    // Read through the lambda at the time the behaviour asks, so a test can change it between two
    // entries.
    std::int32_t LeftSec = 42;
    std::vector<std::string> Events;
    std::vector<std::int32_t> Seen;
    std::vector<std::int32_t> Started;
    // Starts at -1 so that no join yet differs from a join with 0 seconds left.
    std::int32_t JoinedLeft = -1;
};

// A room member without the behaviour, which sends what a test tells it to.
class Member : public Zorvane::Common::Network::IBattleNetworkListener {
public:
    Member(ManualClock& clock, std::int32_t id) : Id(id), Network([id] { return id; }, clock) {}
    // Joins by room id, with a token taken from battle_info_get. A successful join leads to
    // OnJoinSucceed, which asks for auth; Authed turns true only if that answer carries a list of
    // ids, so tests wait for it before sending.
    void Enter(MatchingServer& server, const JS::BattleCreateResponse& room) {
        const auto info = Zorvane::Json::JsonMapper::ToObject<JS::BattleInfoGetResponse>(server.Api(
            "/battle_info_get", R"({"meta":{"player_id":)" + std::to_string(Id) + R"(},"room_id":")" + room.RoomId + "\"}"));
        Network.Join(this, room.BattleEngineUrl, room.RoomId, 4);
        Network.SetAuthToken(info.AuthToken);
    }
    void OnJoinSucceed() override {
        Network.RequestAuth([this](std::optional<std::vector<std::int32_t>> ids) { Authed = ids.has_value(); });
    }
    void OnJoinFailed() override {}
    void OnJoinFailedFatal() override {}
    void OnPlayerReserved(std::int32_t, const JS::CommonPlayerBattlesDefinitionsBattlePlayer&) override {}
    // The member's own Join is skipped; otherwise a member acting as host would answer itself as
    // if it were a guest.
    void OnMessageEvent(std::int32_t sender, MessageID id, const std::string&) override {
        if (id == MessageID::Join && sender != Id && OnGuestJoin) OnGuestJoin(sender);
    }
    void OnCommandEvent(const std::vector<std::int32_t>&) override {}
    void OnDisconnected() override {}
    void OnError(const std::string&) override {}

    std::int32_t Id;
    BattleNetwork Network;
    bool Authed = false;
    std::function<void(std::int32_t)> OnGuestJoin;
};

class FreeBattleMatchingBehaviourTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.Running()); }

    // Steps every client (its network and, with update, its behaviour) until done() holds.
    bool Pump(std::vector<Client*> clients, const std::function<bool()>& done, std::vector<Member*> members = {},
              bool update = true) {
        std::vector<BattleNetwork*> networks;
        std::vector<ControlApi*> apis;
        for (Client* c : clients) {
            networks.push_back(&c->Network);
            apis.push_back(&c->Api);
        }
        // A member adds just its network, having neither an Api nor a behaviour to step.
        for (Member* m : members) networks.push_back(&m->Network);
        return PumpUntil(networks, apis, [&] {
            // With update off, messages still reach the behaviours through their networks, but the
            // checks a behaviour makes in its own step do not run. That separates a failure caused
            // by a message from one caused by passing time.
            if (update) for (Client* c : clients) c->Behaviour->Update();
        }, done);
    }
    // Lets the room's traffic settle: every pending call answered and a few rounds of messages.
    void Settle(std::vector<Client*> clients, std::vector<Member*> members = {}) {
        // A check with a call still pending returns before the count, so rounds counts the checks
        // with nothing pending, and the wait ends at the 21st of them.
        int rounds = 0;
        ASSERT_TRUE(Pump(clients, [&] {
            for (Client* c : clients) if (c->Api.Pending() != 0) return false;
            return ++rounds > 20;
        }, members));
    }
    // The host opens a room and holds slot 0 once its own Join is answered.
    JS::BattleCreateResponse Open(Client& host) {
        // The room size picks the type: 3 for two places, 4 for four.
        auto room = CreateRoom(server, host.Id, host.Behaviour->PlayerMax() == 2 ? R"("battle_type":3)" : R"("battle_type":4)");
        host.Behaviour->Run(room);
        // EXPECT and not ASSERT, because ASSERT returns without a value and would not compile in a
        // function that returns the room.
        EXPECT_TRUE(Pump({&host}, [&] { return host.Count("joined") == 1; }));
        return room;
    }
    void Enter(Client& guest, const JS::BattleCreateResponse& room, std::vector<Client*> others) {
        guest.Behaviour->Run(CreateRoom(server, guest.Id, R"("matchmake_token":")" + *room.MatchmakeToken + "\""));
        others.push_back(&guest);
        // Either answer ends the wait, so the helper serves a guest that is let in as well as one
        // that is refused. The host has to be among the others, since its behaviour sends the
        // answer.
        ASSERT_TRUE(Pump(others, [&] { return guest.Count("joined") + guest.Count("full") == 1; }));
    }
    // Waits for agreement, not for the host's answer: the slot must hold the guest in the view of
    // every client passed in. The guest belongs in that list too, or its own network would not be
    // stepped.
    void Seat(Client& guest, std::int32_t slot, std::vector<Client*> all) {
        guest.Behaviour->JoinSlot(slot);
        ASSERT_TRUE(Pump(all, [&] {
            return std::all_of(all.begin(), all.end(), [&](Client* c) { return c->Slots()[slot] == guest.Id; });
        }));
    }
    // Returns the contents one player sent for one message type, in logged order. The log keeps
    // growing, so tests compare counts or take back() to look at the latest message.
    std::vector<std::string> From(int type, std::int32_t sender) {
        std::vector<std::string> out;
        for (const auto& m : server.Messages(type)) if (m.f == sender) out.push_back(m.c);
        return out;
    }
    // The clients of a test share this clock, so one call moves time for host and guests together.
    void Advance(double seconds) { clock.Advance(TimeSpan::FromSeconds(seconds)); }

    MatchingServer server;
    ManualClock clock;
};

TEST_F(FreeBattleMatchingBehaviourTest, TheHostSitsInSlotZeroAndAnswersItsOwnJoinWithTheSecondsLeft) {
    Client host(server, clock, 51, true, 4);
    const auto room = Open(host);
    ASSERT_TRUE(room.MatchmakeToken.has_value());
    EXPECT_EQ(room.MatchmakeToken->size(), 5u);
    EXPECT_EQ(host.Slots(), (std::vector<std::int32_t>{51, 0, 0, 0}));
    EXPECT_EQ(host.JoinedLeft, 42);
    // The host's Join goes through the room as a guest's does, and the host answers it itself: 42
    // is its LeftSec, and 51 fills slot 0.
    EXPECT_EQ(From(JoinReturnId, 51), (std::vector<std::string>{R"({"ret":1,"time":42,"players":[51,0,0,0]})"}));
    ASSERT_NE(host.Behaviour->CurrentPinger(), nullptr);
    // The host has a pinger but no last health time; the guest is the side that measures the gap
    // since the last Health.
    EXPECT_EQ(host.Behaviour->LastHealthCheckTicks(), 0);
    // A token the server never gave opens no room.
    const auto unknown = server.Api("/battle_create", R"({"meta":{"player_id":52},"matchmake_token":"00000"})");
    EXPECT_NE(unknown.find("404_1"), std::string::npos);
}

TEST_F(FreeBattleMatchingBehaviourTest, GuestsTakeSlotsFirstAskerWinsAndCancelsFreeTheSlotEverywhere) {
    Client host(server, clock, 51, true, 4);
    Client a(server, clock, 52, false, 4);
    Client b(server, clock, 53, false, 4);
    const auto room = Open(host);
    Enter(a, room, {&host});
    // Changed between the two entries to show that the time is taken when the host answers: a
    // reads 42 and b reads 30.
    host.LeftSec = 30;
    Enter(b, room, {&host, &a});
    EXPECT_EQ(a.JoinedLeft, 42);
    EXPECT_EQ(b.JoinedLeft, 30);
    // Entering a room takes no slot: a is already in, yet b sees just the host.
    EXPECT_EQ(b.Seen, (std::vector<std::int32_t>{51, 0, 0, 0}));

    Seat(a, 1, {&host, &a, &b});
    // The guest's own echo may seat it before the host's answer has reached the room.
    ASSERT_TRUE(Pump({&host, &a, &b}, [&] { return From(SlotJoinReturnId, 51).size() == 1; }));
    EXPECT_EQ(From(SlotJoinReturnId, 51).back(), R"({"ret":1,"players":[51,52,0,0]})");
    // A second asker for the same slot is refused and stays unseated.
    b.Behaviour->JoinSlot(1);
    ASSERT_TRUE(Pump({&host, &a, &b}, [&] { return From(SlotJoinReturnId, 51).size() == 2; }));
    // A refusal carries ret 0 and an empty list, which must not be taken for a new seating; the
    // wait below ends when the three clients still show {51, 52, 0, 0}.
    EXPECT_EQ(From(SlotJoinReturnId, 51).back(), R"({"ret":0,"players":[]})");
    // The refusal reaches the asker after the room has logged it: wait for every client to agree.
    const std::vector<std::int32_t> seated{51, 52, 0, 0};
    Client* const everyone[] = {&host, &a, &b};
    EXPECT_TRUE(Pump({&host, &a, &b}, [&] {
        return b.Behaviour->MySlotIndex() == -1 &&
               std::all_of(std::begin(everyone), std::end(everyone), [&](Client* c) { return c->Slots() == seated; });
    }));
    // A condition that held once could still be undone by a message on its way, so the traffic is
    // drained and the seating compared again.
    Settle({&host, &a, &b});
    for (Client* c : {&host, &a, &b}) EXPECT_EQ(c->Slots(), seated) << c->Id;
    EXPECT_EQ(b.Behaviour->MySlotIndex(), -1);
    // The refusal left b free to ask for another slot.
    Seat(b, 3, {&host, &a, &b});

    // A guest's cancel frees its slot on every client, and it can be taken again.
    a.Behaviour->Cancel();
    // Here a is no longer pumped: the two that remain must learn of its cancel from the room.
    ASSERT_TRUE(Pump({&host, &b}, [&] { return host.Slots()[1] == 0 && b.Slots()[1] == 0; }));
    EXPECT_EQ(host.Slots(), (std::vector<std::int32_t>{51, 0, 0, 53}));
    EXPECT_TRUE(host.Behaviour->IsSlotEmpty(1));
    // A guest leaving does not end the room, so no battle_cancel has reached the server; the
    // host's cancel below brings the count to 1.
    EXPECT_TRUE(server.Requests("/battle_cancel").empty());

    // The host's cancel breaks the room up for the guests and cancels it on the server.
    host.Behaviour->Cancel();
    ASSERT_TRUE(Pump({&host, &b}, [&] { return b.Count("breakup") == 1 && host.Api.Pending() == 0; }));
    ASSERT_EQ(server.Requests("/battle_cancel").size(), 1u);
    EXPECT_NE(server.Requests("/battle_cancel")[0].body.find(room.RoomId), std::string::npos);
    // For a guest the breakup is an ending of its own and is not reported as a failure as well.
    EXPECT_EQ(b.Count("failed"), 0);
}

TEST_F(FreeBattleMatchingBehaviourTest, AFullRoomRefusesAndAnUnseatedGuestTimesUpAtPrepare) {
    {
        Client host(server, clock, 51, true, 2);
        Client a(server, clock, 52, false, 2);
        Client late(server, clock, 53, false, 2);
        const auto room = Open(host);
        Enter(a, room, {&host});
        Seat(a, 1, {&host, &a});
        EXPECT_TRUE(host.Behaviour->IsFillSlots());
        Enter(late, room, {&host, &a});
        EXPECT_EQ(late.Events, (std::vector<std::string>{"full"}));
        // The refusal still fills in the time, but ret is 0 and the player list is empty.
        EXPECT_EQ(From(JoinReturnId, 51).back(), R"({"ret":0,"time":42,"players":[]})");
        // Ends the first room and drains its calls before the clients of this block are destroyed;
        // the second room uses other ids.
        host.Behaviour->Cancel();
        Settle({&host, &a});
    }
    Client host(server, clock, 61, true, 4);
    Client a(server, clock, 62, false, 4);
    Client idle(server, clock, 63, false, 4);
    const auto room = Open(host);
    Enter(a, room, {&host});
    Enter(idle, room, {&host, &a});
    // Slot 2 and not 1, so the start list has a gap to keep: [61,0,62,0]. The idle guest has
    // joined but asked for no slot, so it gets timeup where the seated players get succeed.
    Seat(a, 2, {&host, &a, &idle});
    host.Behaviour->RequestStart();
    ASSERT_TRUE(Pump({&host, &a, &idle}, [&] {
        return host.Count("succeed") == 1 && a.Count("succeed") == 1 && idle.Count("timeup") == 1;
    }));
    EXPECT_EQ(From(StartId, 61), (std::vector<std::string>{"[61,0,62,0]"}));
    EXPECT_EQ(host.Started, (std::vector<std::int32_t>{61, 0, 62, 0}));
    EXPECT_EQ(a.Started, host.Started);
    // After success the behaviour has given up its place as the network's listener and dropped its
    // pinger, so matching no longer reacts to this connection.
    EXPECT_EQ(host.Network.Listener(), nullptr);
    EXPECT_EQ(host.Behaviour->CurrentPinger(), nullptr);
    EXPECT_EQ(a.Behaviour->LastHealthCheckTicks(), 0);
}

TEST_F(FreeBattleMatchingBehaviourTest, ALoneHostStartsWithAnEmptyPlaceForAComputer) {
    Client host(server, clock, 51, true, 2);
    Open(host);
    // Starts with slot 1 empty. The start list still has two entries, and the 0 comes through to
    // Started in its place.
    host.Behaviour->StartBattle();
    ASSERT_TRUE(Pump({&host}, [&] { return host.Count("succeed") == 1; }));
    EXPECT_EQ(From(StartId, 51), (std::vector<std::string>{"[51,0]"}));
    EXPECT_EQ(host.Started, (std::vector<std::int32_t>{51, 0}));
}

TEST_F(FreeBattleMatchingBehaviourTest, AGuestHoldsOnAHealthGapBelowTenSecondsAndFailsAtTen) {
    // Whether the late Health arrives first (update off) or the guest's own step sees the gap.
    for (const bool update : {false, true}) {
        SCOPED_TRACE(update);
        Client host(server, clock, 51, true, 2);
        Client a(server, clock, 52, false, 2);
        const auto room = Open(host);
        Enter(a, room, {&host});
        const auto healths = [&] { return From(6, 51).size(); };
        Advance(9.9);
        // Counted after the clock has moved and before the host's step, so that step accounts for
        // exactly one more message.
        const auto before = healths();
        host.Behaviour->Update();  // pings: its interval has passed
        // The arriving Health sets the guest's last check to now, after a gap of 9.9 seconds. The
        // 10 seconds below are measured from this point, not from the join.
        ASSERT_TRUE(Pump({&host, &a}, [&] { return a.Behaviour->LastHealthCheckTicks() == clock.UtcNow().Ticks(); }));
        EXPECT_EQ(healths(), before + 1);
        EXPECT_TRUE(a.Events == std::vector<std::string>{"joined"});

        Advance(10);
        // With update, the guest's step alone sees that 10 seconds have passed, and no network is
        // stepped. Without it, the host pings and the guest fails as that Health arrives; the
        // final false keeps the guest's own Update from failing it first.
        if (update) {
            a.Behaviour->Update();
        } else {
            host.Behaviour->Update();
            ASSERT_TRUE(Pump({&host, &a}, [&] { return a.Count("failed") == 1; }, {}, false));
        }
        EXPECT_EQ(a.Events, (std::vector<std::string>{"joined", "failed"}));
        EXPECT_EQ(a.Behaviour->LastHealthCheckTicks(), 0);
        // The host leaves as well, because the next pass opens a new room with ids 51 and 52
        // again.
        host.Behaviour->Cancel();
        Settle({&host});
    }
}

TEST_F(FreeBattleMatchingBehaviourTest, AHostWhosePingGoesUnansweredForThreeSecondsCancelsTheRoom) {
    Client host(server, clock, 51, true, 2);
    Open(host);
    // Switched off after the room is open, so the entry is not affected and it is the ping that
    // fails.
    server.Switch("health-relay off");
    Advance(5.1);
    // Sends the ping at 5.1 seconds. Without this step the clock would move on before a ping was
    // waiting, and the 3.1 seconds would not count against it.
    host.Behaviour->Update();
    Advance(3.1);
    ASSERT_TRUE(Pump({&host}, [&] { return host.Count("failed") == 1 && host.Api.Pending() == 0; }));
    // A host that fails also cancels its room on the server, and does so once.
    EXPECT_EQ(server.Requests("/battle_cancel").size(), 1u);
}

TEST_F(FreeBattleMatchingBehaviourTest, ForgedSlotJoinsAndSlotAnswersChangeNothing) {
    Client host(server, clock, 51, true, 4);
    Client a(server, clock, 52, false, 4);
    const auto room = Open(host);
    Enter(a, room, {&host});
    Seat(a, 1, {&host, &a});
    Member forger(clock, 54);
    // Asks for the room by its number as player 54. The answer is not needed, because Enter works
    // from the host's room response.
    CreateRoom(server, 54, R"("matchmake_token":")" + *room.MatchmakeToken + "\"");
    forger.Enter(server, room);
    ASSERT_TRUE(Pump({&host, &a}, [&] { return forger.Authed; }, {&forger}));
    Settle({&host, &a}, {&forger});
    const std::vector<std::int32_t> seated{51, 52, 0, 0};

    struct Forgery {
        const char* name;
        std::function<void()> send;
    };
    // The first three are requests the host must refuse: -1 and 7 lie outside slots 0 to 3, and a
    // already sits in slot 1. The last three imitate the host's answers and go straight to player
    // 52, which must not act on them because they come from 54.
    const std::vector<Forgery> forgeries{
        {"sindex -1", [&] { forger.Network.SendMessageEvent(MessageID::SlotJoin, MessageFactory::CreateSlotJoin(-1)); }},
        {"sindex 7", [&] { forger.Network.SendMessageEvent(MessageID::SlotJoin, MessageFactory::CreateSlotJoin(7)); }},
        {"second slot", [&] { a.Behaviour->JoinSlot(2); }},
        {"slot answer from a guest", [&] {
             forger.Network.SendMessageEventToPlayer(52, MessageID::SlotJoinReturn, R"({"ret":1,"players":[0,0,0,0]})");
         }},
        {"room-full answer from a guest", [&] {
             forger.Network.SendMessageEventToPlayer(52, MessageID::JoinReturn, R"({"ret":0,"time":1,"players":[]})");
         }},
        {"join answer from a guest", [&] {
             forger.Network.SendMessageEventToPlayer(52, MessageID::JoinReturn, R"({"ret":1,"time":1,"players":[54,0,0,0]})");
         }},
    };
    for (const auto& forgery : forgeries) {
        SCOPED_TRACE(forgery.name);
        // Remembers where the log stood, so the loop below looks just at answers this forgery
        // caused; for the three sent to player 52 there are none.
        const auto answers = From(SlotJoinReturnId, 51).size();
        forgery.send();
        Settle({&host, &a}, {&forger});
        EXPECT_EQ(host.Slots(), seated);
        EXPECT_EQ(a.Slots(), seated);
        // A believed JoinReturn would end the log with full or joined; players is the event left
        // from the seating.
        EXPECT_EQ(a.Events.back(), "players");
        // The host refuses a slot request it does not grant.
        for (std::size_t i = answers; i < From(SlotJoinReturnId, 51).size(); ++i) {
            EXPECT_EQ(From(SlotJoinReturnId, 51)[i], R"({"ret":0,"players":[]})");
        }
    }
    // One grant from seating a, plus the refusals for -1, 7 and the second slot: 1 + 3 = 4.
    EXPECT_EQ(From(SlotJoinReturnId, 51).size(), 4u);
}

TEST_F(FreeBattleMatchingBehaviourTest, AGuestKeepsTheRoomsSlotCountWhateverTheHostLists) {
    // The guest's room has two places. A list of five loses what lies past them, even the guest's
    // own 52 at index 2; a list of one is filled up with 0; a list of two is taken as it is.
    const struct {
        const char* players;
        std::vector<std::int32_t> slots;
    } cases[] = {
        {"[71,0,52,53,54]", {71, 0}},
        {"[71]", {71, 0}},
        {"[71,52]", {71, 52}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.players);
        Member host(clock, 71);
        const auto room = CreateRoom(server, 71, R"("battle_type":3)");
        // Set before Enter, so a guest's Join cannot arrive without an answer. A Member plays the
        // host here because it can send a list of the wrong size.
        host.OnGuestJoin = [&](std::int32_t guest) {
            host.Network.SendMessageEventToPlayer(guest, MessageID::JoinReturn,
                                                  std::string(R"({"ret":1,"time":20,"players":)") + c.players + "}");
        };
        host.Enter(server, room);
        // No Client exists yet, so the member's network is pumped directly until it can answer a
        // guest.
        ASSERT_TRUE(PumpUntil({&host.Network}, {}, {}, [&] { return host.Authed; }));
        Client a(server, clock, 52, false, 2);
        a.Behaviour->Run(CreateRoom(server, 52, R"("matchmake_token":")" + *room.MatchmakeToken + "\""));
        ASSERT_TRUE(Pump({&a}, [&] { return a.Count("joined") == 1; }, {&host}));
        EXPECT_EQ(a.Seen, c.slots);
        EXPECT_EQ(a.Slots(), c.slots);
        a.Behaviour->Cancel();
        host.Network.Exit();
        Settle({&a}, {&host});
    }
}

TEST_F(FreeBattleMatchingBehaviourTest, APrepareOfAnotherRoomSizeFails) {
    // Each prepare breaks one rule. After the leading entry come the places: four for a room of
    // two, two for a room of four, then one for a room of two. The fourth is not a JSON array, and
    // the last has the right size but 52 where the host 51 sits.
    const struct {
        std::int32_t slots;
        const char* prepare;
    } cases[] = {
        {2, "[5,51,0,0,0]"},
        {4, "[5,51,0]"},
        {2, "[5,51]"},
        {2, "5,51,0"},
        {2, "[5,52,0]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prepare);
        // Set before the room opens, so it is in force by the time the start is requested.
        server.Switch(std::string("prepare ") + c.prepare);
        Client host(server, clock, 51, true, c.slots);
        Open(host);
        host.Behaviour->RequestStart();
        ASSERT_TRUE(Pump({&host}, [&] { return host.Count("failed") == 1 && host.Api.Pending() == 0; }));
        EXPECT_EQ(host.Count("succeed"), 0);
    }
}

}  // namespace
}  // namespace MatchingTest
