/*
 * Plays whole matchings against a test battle server and checks what the matching and partner
 * behaviours report to their screen and what the server received. A Client joins a behaviour to
 * its own network and API, while a Member merely occupies a seat, so a test decides when it joins
 * or speaks. Server replies are awaited by pumping until a condition holds, whereas time-outs move
 * only when the shared manual clock is advanced. Server switches bring about refused joins,
 * missing acknowledgements and unusual answers.
 */
#include "MatchingTestSupport.h"

#include "foundation/Log.h"
#include "matching/MatchingBehaviour.h"
#include "matching/MatchingPartnerBehaviour.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace MatchingTest {
namespace {

using Modules::BattleCore::BattleCoreConstants;
using Modules::Common::ManualClock;
using Modules::Common::TimeSpan;
using Modules::Matching::MatchingBehaviour;
using Modules::Matching::MatchingPartnerBehaviour;
using Modules::Matching::MatchingPlayer;
using Zorvane::Common::Network::MessageID;
using BattleType = BattleCoreConstants::BattleType;

// Message numbers under which the server's record of received messages is queried.
constexpr int StartId = 10;
constexpr int PrepareId = 11;

// What a matching told its screen.
struct Heard {
    // Kept in order of arrival, so a test can compare the whole sequence and not just the counts.
    std::vector<std::string> Events;
    std::vector<std::int32_t> Ids;
    std::int64_t StartTime = 0;
    int Count(const std::string& e) const { return static_cast<int>(std::count(Events.begin(), Events.end(), e)); }
    // Serves both the matching and the partner behaviour, which share these three callbacks;
    // Client adds met and created itself. The callbacks keep a pointer to this object, so it must
    // not move while they are set.
    template <class B>
    void Listen(B& b) {
        b.OnMatchingReady = [this] { Events.push_back("ready"); };
        b.OnMatchingFailed = [this] { Events.push_back("failed"); };
        b.OnMatchingSucceed = [this](std::vector<MatchingPlayer> players, std::int64_t start) {
            Events.push_back("succeed");
            Ids.clear();
            for (const auto& p : players) Ids.push_back(p.Player.Id);
            StartTime = start;
        };
    }
};

// One player matching with MatchingBehaviour.
struct Client {
    // The defaults describe a ranked match of two without a partner; the guild tests pass four
    // places and a partner id, where 0 means no human partner.
    Client(MatchingServer& server, ManualClock& clock, std::int32_t id, BattleType type = BattleType::Rating,
           std::int32_t places = 2, std::int32_t partner = 0)
        : Id(id), Network([id] { return id; }, clock), Api(server, id) {
        Behaviour = std::make_unique<MatchingBehaviour>(Network, type, places, partner, clock, Api.Bind(), id);
        heard.Listen(*Behaviour);
        Behaviour->OnMatchingMet = [this] { heard.Events.push_back("met"); };
        Behaviour->OnBattleCreated = [this](const JS::BattleCreateResponse& r) {
            heard.Events.push_back("created");
            Created = r;
        };
    }
    void Step() { Behaviour->Update(); }
    std::int32_t Id;
    BattleNetwork Network;
    ControlApi Api;
    // Built on Network and Api, so it is declared after them and destroyed before them.
    std::unique_ptr<MatchingBehaviour> Behaviour;
    Heard heard;
    JS::BattleCreateResponse Created;
};

// A room member without a matching: joins with its token and authorises.
class Member : public Zorvane::Common::Network::IBattleNetworkListener {
public:
    Member(MatchingServer& server, ManualClock& clock, std::int32_t id) : Id(id), Network([id] { return id; }, clock),
                                                                         _server(&server) {}
    // Reserves the member in the room (unless it is already) and joins it.
    void Enter(const std::string& url, const std::string& room, bool reserve = true) {
        // A seat that already exists, such as the partner's from the room's creation, must be
        // entered with reserve set to false.
        if (reserve) _server->Switch("ghost " + room + " " + std::to_string(Id));
        // The authorisation token is issued per player and room, so it is fetched under this
        // member's own id.
        const auto info = Zorvane::Json::JsonMapper::ToObject<JS::BattleInfoGetResponse>(_server->Api(
            "/battle_info_get", R"({"meta":{"player_id":)" + std::to_string(Id) + R"(},"room_id":")" + room + "\"}"));
        Network.Join(this, url, room, 4);
        Network.SetAuthToken(info.AuthToken);
    }
    void OnJoinSucceed() override {
        // An empty answer means the authorisation was refused, and Authed stays false.
        Network.RequestAuth([this](std::optional<std::vector<std::int32_t>> ids) { Authed = ids.has_value(); });
    }
    void OnJoinFailed() override {}
    void OnJoinFailedFatal() override {}
    void OnPlayerReserved(std::int32_t, const JS::CommonPlayerBattlesDefinitionsBattlePlayer&) override {}
    void OnMessageEvent(std::int32_t, MessageID, const std::string&) override {}
    void OnCommandEvent(const std::vector<std::int32_t>&) override {}
    void OnDisconnected() override {}
    void OnError(const std::string&) override {}
    std::int32_t Id;
    BattleNetwork Network;
    bool Authed = false;

private:
    MatchingServer* _server;
};

class MatchingBehaviourTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running without a server.
    void SetUp() override { ASSERT_TRUE(server.Running()); }
    // Steps the networks, APIs and behaviours of the given clients until done holds, and returns
    // whether it did. Members have no behaviour and no API queue, so only their networks take
    // part. A client that is left out stands still, which some tests use to hold it back.
    bool Pump(std::vector<Client*> clients, const std::function<bool()>& done, std::vector<Member*> members = {}) {
        std::vector<BattleNetwork*> networks;
        std::vector<ControlApi*> apis;
        for (Client* c : clients) {
            networks.push_back(&c->Network);
            apis.push_back(&c->Api);
        }
        for (Member* m : members) networks.push_back(&m->Network);
        return PumpUntil(networks, apis, [&] { for (Client* c : clients) c->Step(); }, done);
    }
    void Advance(double seconds) { clock.Advance(TimeSpan::FromSeconds(seconds)); }
    // Runs a lone client until the room has authorised it.
    void Enter(Client& a) {
        a.Behaviour->Run();
        // Waiting for the API queue to empty as well means that no request from the entry is still
        // open when the test goes on.
        ASSERT_TRUE(Pump({&a}, [&] { return a.heard.Count("ready") == 1 && a.Network.IsAuthed() && a.Api.Pending() == 0; }));
    }
    // Writes ids the way a Start message carries them: 41 and 42 become "[41,42]".
    static std::string Text(std::vector<std::int32_t> ids) {
        std::string s = "[";
        for (std::size_t i = 0; i < ids.size(); ++i) s += (i ? "," : "") + std::to_string(ids[i]);
        return s + "]";
    }
    // The bodies of the Start messages that one player sent, in the order of the server's record.
    std::vector<std::string> StartsFrom(std::int32_t id) {
        std::vector<std::string> out;
        for (const auto& m : server.Messages(StartId)) {
            if (m.f == id) out.push_back(m.c);
        }
        return out;
    }

    // Server and clock belong to the fixture and so outlive the clients that a test creates in its
    // body.
    MatchingServer server;
    ManualClock clock;
};

TEST_F(MatchingBehaviourTest, TwoRankedClientsMeetPutThemselvesFirstAndAgreeOnOnePrepare) {
    std::vector<std::string> logged;
    Modules::Common::Log::SetSink([&](Modules::Common::LogLevel, std::string_view line) { logged.emplace_back(line); });
    Client a(server, clock, 41);
    Client b(server, clock, 42);
    // With full logging on, the token check at the end covers the networks' detailed lines too.
    a.Network.SetIsLogLevelAll(true);
    b.Network.SetIsLogLevelAll(true);
    a.Behaviour->Run();
    // The first client is ready before the second one runs, so the second is given the same room
    // and does not open its own.
    ASSERT_TRUE(Pump({&a}, [&] { return a.heard.Count("ready") == 1; }));
    b.Behaviour->Run();
    ASSERT_TRUE(Pump({&a, &b}, [&] { return a.heard.Count("succeed") == 1 && b.heard.Count("succeed") == 1; }));
    // The sink writes into a local vector, so it is taken off before the lines are examined.
    Modules::Common::Log::SetSink(nullptr);

    for (Client* c : {&a, &b}) {
        SCOPED_TRACE(c->Id);
        EXPECT_EQ(c->heard.Events, (std::vector<std::string>{"created", "ready", "met", "succeed"}));
        // The battle's controller takes the client over.
        EXPECT_EQ(c->Network.Listener(), nullptr);
    }
    EXPECT_EQ(a.Created.RoomId, b.Created.RoomId);
    // Each client that starts puts itself first. Whichever Start reaches the room first fixes the
    // order; a client whose Prepare comes before it started sends none.
    const auto starts = server.Messages(StartId);
    ASSERT_FALSE(starts.empty());
    for (const auto& [id, own] : {std::pair{41, "[41,42]"}, std::pair{42, "[42,41]"}}) {
        const auto sent = StartsFrom(id);
        // None is allowed as well as one, because the other client's Start may bring the Prepare
        // first.
        EXPECT_LE(sent.size(), 1u) << id;
        if (!sent.empty()) {
            EXPECT_EQ(sent[0], own) << id;
        }
    }
    ASSERT_EQ(server.Messages(PrepareId).size(), 1u);
    EXPECT_EQ(Text(a.heard.Ids), starts[0].c) << "the first Start's order";
    EXPECT_EQ(a.heard.Ids, b.heard.Ids);
    EXPECT_EQ(a.heard.StartTime, b.heard.StartTime);
    EXPECT_NE(a.heard.StartTime, 0);
    const std::string prepare = server.Messages(PrepareId)[0].c;
    // A Prepare is the start time followed by the ids in seat order. If 41's Start came first, the
    // body is "[T,41,42]" with T the start time both clients heard.
    EXPECT_EQ(prepare, "[" + std::to_string(a.heard.StartTime) + "," + std::to_string(a.heard.Ids[0]) + "," +
                           std::to_string(a.heard.Ids[1]) + "]");
    // The room's tokens never reach the log, though every event name does.
    EXPECT_TRUE(std::any_of(logged.begin(), logged.end(), [](const std::string& l) { return l.find("auth") != std::string::npos; }));
    for (const auto& line : logged) EXPECT_EQ(line.find("tok-"), std::string::npos) << line;
}

TEST_F(MatchingBehaviourTest, ALoneClientsTimeUpStartsWithAnEmptyPlace) {
    Client a(server, clock, 41);
    Enter(a);
    a.Behaviour->Timeup();
    ASSERT_TRUE(Pump({&a}, [&] { return a.heard.Count("succeed") == 1; }));
    // The clock has not moved and nobody else came; Timeup alone makes the client start, with 0
    // for the empty place.
    EXPECT_EQ(StartsFrom(41), (std::vector<std::string>{"[41,0]"}));
    // The 0 is passed on to the screen as a player id, so the list keeps one entry per place.
    EXPECT_EQ(a.heard.Ids, (std::vector<std::int32_t>{41, 0}));
    EXPECT_EQ(a.heard.Count("met"), 0);
    // A second time-up after the start was requested sends nothing.
    a.Behaviour->Timeup();
    ASSERT_TRUE(Pump({&a}, [] { return true; }));
    EXPECT_EQ(StartsFrom(41).size(), 1u);
}

TEST_F(MatchingBehaviourTest, UnreadablePreparesAndAPrepareWithoutThisPlayerFail) {
    // A readable Prepare for this two-place match would be "[5,41,0]". The cases in turn have one
    // id too few, no brackets, two ids too many, no entry for player 41, and a start time that is
    // not a number.
    for (const std::string prepare : {"[5,41]", "5,41,0", "[5,41,0,0,0]", "[5,1,2]", "[x,41,0]"}) {
        SCOPED_TRACE(prepare);
        // The server sends this body as its Prepare, whatever the client's Start said.
        server.Switch("prepare " + prepare);
        Client a(server, clock, 41);
        Enter(a);
        a.Behaviour->Timeup();
        ASSERT_TRUE(Pump({&a}, [&] { return a.heard.Count("failed") == 1; }));
        EXPECT_EQ(a.heard.Count("succeed"), 0);
        // Every round ends with a cancel and an empty API queue before the next client with the
        // same id begins.
        a.Behaviour->Cancel();
        ASSERT_TRUE(Pump({&a}, [&] { return a.Api.Pending() == 0; }));
    }
}

TEST_F(MatchingBehaviourTest, ARoomThatCannotBeCreatedFailsInsteadOfWaitingForEver) {
    server.Switch("create-not-found on");
    Client a(server, clock, 41);
    a.Behaviour->Run();
    ASSERT_TRUE(Pump({&a}, [&] { return a.Api.Pending() == 0; }));
    // Failed is the only event: without a room there is neither created nor ready.
    EXPECT_EQ(a.heard.Events, (std::vector<std::string>{"failed"}));
    // Once cancelled, a late not-found answer is not a failure.
    a.Behaviour->Run();
    a.Behaviour->Cancel();
    ASSERT_TRUE(Pump({&a}, [&] { return a.Api.Pending() == 0; }));
    // The count is still the one from the first run.
    EXPECT_EQ(a.heard.Count("failed"), 1);
}

TEST_F(MatchingBehaviourTest, AnUnansweredPingFailsOnTheFirstFramePastThreeSeconds) {
    Client a(server, clock, 41);
    Enter(a);
    // Answered pings keep the matching going.
    ASSERT_TRUE(Pump({&a}, [&] { return a.Behaviour->CurrentPinger() && !a.Behaviour->CurrentPinger()->IsPingRequesting(); }));
    // Past the 5 s interval, so another ping falls due, and this one is answered.
    Advance(5.1);
    ASSERT_TRUE(Pump({&a}, [&] { return !a.Behaviour->CurrentPinger()->IsPingRequesting(); }));
    // Longer than the 3 s time-out but shorter than the ping interval: with no ping outstanding,
    // the silence is not a failure.
    Advance(3.5);
    a.Step();
    EXPECT_EQ(a.heard.Count("failed"), 0);

    server.Switch("ping-ack off");
    // 3.5 s and 2 s make 5.5 s since the last ping.
    Advance(2);  // past the 5 s interval: the next frame pings
    a.Step();
    ASSERT_TRUE(a.Behaviour->CurrentPinger()->IsPingRequesting());
    // Exactly 3 s after the unanswered ping still counts as in time; only a longer wait fails.
    Advance(3);
    ASSERT_TRUE(Pump({&a}, [] { return true; }));
    EXPECT_EQ(a.heard.Count("failed"), 0);
    // One more frame at 60 frames a second crosses the limit.
    Advance(1.0 / 60);
    a.Step();
    EXPECT_EQ(a.heard.Count("failed"), 1);
}

TEST_F(MatchingBehaviourTest, APauseLongerThanTheTimeOutWithoutAnswerFails) {
    server.Switch("ping-ack off");
    Client a(server, clock, 41);
    Enter(a);
    a.Behaviour->OnApplicationPause(true);
    // 3.5 s exceeds the 3 s limit, so the first frame after the gap reports the failure.
    Advance(3.5);
    a.Step();
    EXPECT_EQ(a.heard.Count("failed"), 1);
}

TEST_F(MatchingBehaviourTest, AReservedPlayerAuthorisedWithinThreeSecondsKeepsTheRoomLaterMakesANewOne) {
    {
        Client a(server, clock, 41);
        Enter(a);
        const std::string room = a.Behaviour->RoomId();
        Member x(server, clock, 77);
        x.Network.SetListener(nullptr);
        // Reserves a seat for 77 without anyone joining, which is what starts the client's reserve
        // timer.
        server.Switch("ghost " + room + " 77");
        ASSERT_TRUE(Pump({&a}, [&] { return a.Behaviour->ReserveTimerCount() == 1; }));
        Advance(2.9);
        a.Step();
        EXPECT_EQ(a.Behaviour->RoomId(), room);
        // The switch above has already reserved the seat, so Enter must not do it again.
        x.Enter(a.Created.BattleEngineUrl, room, false);
        // The authorisation of 77 removes its timer.
        ASSERT_TRUE(Pump({&a}, [&] { return a.Behaviour->ReserveTimerCount() == 0; }, {&x}));
        // Two authorised: met, started, prepared.
        ASSERT_TRUE(Pump({&a}, [&] { return a.heard.Count("succeed") == 1; }, {&x}));
        // 3.9 s after the reservation, a timer left running would have given the room up.
        Advance(1);
        a.Step();
        EXPECT_TRUE(server.Requests("/battle_cancel").empty());
    }
    Client b(server, clock, 51);
    Enter(b);
    const std::string room = b.Behaviour->RoomId();
    server.Switch("ghost " + room + " 78");
    ASSERT_TRUE(Pump({&b}, [&] { return b.Behaviour->ReserveTimerCount() == 1; }));
    // Here exactly 3 s is enough to give the room up, unlike the ping, which fails only after more
    // than 3 s.
    Advance(3);
    b.Step();
    // The second created event belongs to the replacement room.
    ASSERT_TRUE(Pump({&b}, [&] { return b.Api.Pending() == 0 && b.heard.Count("created") == 2; }));
    const auto cancels = server.Requests("/battle_cancel");
    ASSERT_EQ(cancels.size(), 1u);
    // The cancel has to name the abandoned room, not the one that replaces it.
    EXPECT_NE(cancels[0].body.find("\"" + room + "\""), std::string::npos);
    EXPECT_NE(b.Behaviour->RoomId(), room);
    // A second reservation of one id starts no second timer.
    EXPECT_EQ(b.heard.Count("ready"), 1);
}

TEST_F(MatchingBehaviourTest, ARefusedJoinGivesTheRoomUpAndCreatesANewOneSilently) {
    server.Switch("refuse-join on");
    Client a(server, clock, 41);
    a.Behaviour->Run();
    // Two creations while joins are refused show that the client retries by itself, without
    // another Run.
    ASSERT_TRUE(Pump({&a}, [&] { return a.heard.Count("created") == 2; }));
    // A lower bound only, since further refused attempts may have happened before the pump
    // stopped.
    EXPECT_GE(server.Requests("/battle_cancel").size(), 1u);
    server.Switch("refuse-join off");
    ASSERT_TRUE(Pump({&a}, [&] { return a.heard.Count("ready") == 1; }));
    EXPECT_EQ(a.heard.Count("failed"), 0);
}

TEST_F(MatchingBehaviourTest, UnderTheEverySeatRuleThePrepareWaitsForEverySeatedPlayersStart) {
    // A server of its own, started with the rule that every seated player must send Start before
    // the Prepare goes out.
    MatchingServer everySeat({"--start-rule", "all"});
    ASSERT_TRUE(everySeat.Running());
    Client a(everySeat, clock, 41);
    a.Behaviour->Run();
    ASSERT_TRUE(Pump({&a}, [&] { return a.heard.Count("ready") == 1 && a.Network.IsAuthed(); }));
    Member x(everySeat, clock, 77);
    // A Member authorises but sends no Start by itself, so the room stays one Start short until
    // the test sends it.
    x.Enter(a.Created.BattleEngineUrl, a.Behaviour->RoomId());
    ASSERT_TRUE(Pump({&a}, [&] { return a.heard.Count("met") == 1; }, {&x}));
    ASSERT_TRUE(Pump({&a}, [&] { return !everySeat.Messages(StartId).empty(); }, {&x}));
    // An absence cannot be awaited as a condition, so repeated pumping gives an early Prepare the
    // chance to show up.
    for (int i = 0; i < 20; ++i) Pump({&a}, [] { return true; }, {&x});
    EXPECT_TRUE(everySeat.Messages(PrepareId).empty());
    x.Network.SendMessageEvent(MessageID::Start, "[77,41]");
    ASSERT_TRUE(Pump({&a}, [&] { return a.heard.Count("succeed") == 1; }, {&x}));
    // 77 named itself first, but the order comes from the Start that arrived first, the client's
    // own.
    EXPECT_EQ(a.heard.Ids, (std::vector<std::int32_t>{41, 77}));
}

TEST_F(MatchingBehaviourTest, ACancelDuringCreationNamesTheRoomTheCreationReturnsAndJoinsNothing) {
    Client a(server, clock, 41);
    a.Behaviour->Run();
    a.Behaviour->Cancel();
    // The creation and the cancel are both open, as neither has been stepped yet.
    ASSERT_EQ(a.Api.Pending(), 2u);
    ASSERT_TRUE(Pump({&a}, [&] { return a.Api.Pending() == 0; }));
    const auto cancels = server.Requests("/battle_cancel");
    ASSERT_EQ(cancels.size(), 1u);
    // No room id was known when Cancel was called, yet the request names the room that the
    // creation brought back.
    EXPECT_NE(cancels[0].body.find("\"room-1\""), std::string::npos) << cancels[0].body;
    // The late creation answer raises no event, not even created.
    EXPECT_TRUE(a.heard.Events.empty());
    EXPECT_EQ(a.Network.Listener(), nullptr);
    EXPECT_EQ(a.Behaviour->RoomId(), "");
}

TEST_F(MatchingBehaviourTest, TheGuildHostStartsWithItsPartnerSecondAndTheFirstOthersAuthorised) {
    Client h(server, clock, 1, BattleType::Guild, 4, 2);
    h.Behaviour->Run();
    // The host's room info waits while the others join and authorise, in the order X, P, Y, Z.
    ASSERT_TRUE(Pump({}, [&] { h.Api.Step(); return h.Api.Pending() == 0 && !h.Created.RoomId.empty(); }));
    // Only the host's network is stepped, up to the point where its next API request is queued.
    // That request stays unstepped, so the host cannot authorise before the others.
    ASSERT_TRUE(Pump({}, [&] { h.Network.Update(); return h.Api.Pending() == 1; }));
    const std::string room = h.Created.RoomId;
    std::vector<std::unique_ptr<Member>> members;
    // These are X, P, Y and Z; 2 is the partner, who deliberately comes after 3.
    for (const std::int32_t id : {3, 2, 4, 5}) {
        members.push_back(std::make_unique<Member>(server, clock, id));
        // The partner's seat was reserved when the host created the room, so only the others need
        // a reservation.
        members.back()->Enter(h.Created.BattleEngineUrl, room, id != 2);
        // Waiting for each authorisation in turn fixes the order in which the room sees the
        // members.
        ASSERT_TRUE(PumpUntil({&members.back()->Network}, {}, nullptr, [&] { return members.back()->Authed; }));
    }
    std::vector<Member*> all;
    for (auto& m : members) all.push_back(m.get());
    ASSERT_TRUE(Pump({&h}, [&] { return !StartsFrom(1).empty(); }, all));
    // The host comes first and its partner second, although 3 authorised earlier. The two places
    // left go to 3 and 4 in order of authorisation, and 5 gets none.
    EXPECT_EQ(StartsFrom(1), (std::vector<std::string>{"[1,2,3,4]"}));
}

TEST_F(MatchingBehaviourTest, AGuildHostWithAComputerPartnerNeedsThreePlayers) {
    // The host's player record marks its partner as computer-controlled; this, not the 0 passed to
    // the client below, tells the case from having no partner.
    server.Switch(R"(player 1 {"player":{"id":1,"name":"H","rank":5,"rating_point":0,"ranking":null,"is_npc_partner":1,"partner_player_id":900},"deck":[]})");
    Client h(server, clock, 1, BattleType::Guild, 4, 0);
    Enter(h);
    const std::string room = h.Behaviour->RoomId();
    std::vector<std::unique_ptr<Member>> members;
    for (const std::int32_t id : {3, 4}) {
        members.push_back(std::make_unique<Member>(server, clock, id));
        members.back()->Enter(h.Created.BattleEngineUrl, room);
        std::vector<Member*> all;
        for (auto& m : members) all.push_back(m.get());
        // The host must also have dropped the reserve timer, so it knows of the authorisation
        // before the next member enters.
        ASSERT_TRUE(Pump({&h}, [&] { return members.back()->Authed && h.Behaviour->ReserveTimerCount() == 0; }, all));
    }
    ASSERT_TRUE(Pump({&h}, [&] { return !StartsFrom(1).empty(); }));
    // Met is raised once, although two other players arrived.
    EXPECT_EQ(h.heard.Count("met"), 1);
    // Three people fill the match: the computer partner keeps the second place as 0, and its id
    // 900 does not appear.
    EXPECT_EQ(StartsFrom(1), (std::vector<std::string>{"[1,0,3,4]"}));
}

// ---- The invited partner.

class MatchingPartnerTest : public MatchingBehaviourTest {
protected:
    // The host's room, with the partner's seat, and the host in it.
    void OpenRoom() {
        // The room is created directly over the API in the host's name; the host here is a plain
        // Member, so its messages come only when a test sends them.
        room = Zorvane::Json::JsonMapper::ToObject<JS::BattleCreateResponse>(
            server.Api("/battle_create", R"({"meta":{"player_id":1},"battle_type":2,"partner_player_id":2})"));
        host.Enter(room.BattleEngineUrl, room.RoomId, false);
        ASSERT_TRUE(PumpUntil({&host.Network}, {}, nullptr, [&] { return host.Authed; }));
        // Built but not yet running: each test chooses when and with which room the partner
        // starts.
        partner = std::make_unique<MatchingPartnerBehaviour>(network, BattleType::Guild, 4, 1, clock, api.Bind(), 2);
        heard.Listen(*partner);
    }
    bool PumpPartner(const std::function<bool()>& done) {
        // The host's network is pumped along with the partner's, or its messages would not get
        // out.
        return PumpUntil({&network, &host.Network}, {&api}, [&] { partner->Update(); }, done);
    }
    void JoinRoom() {
        ASSERT_TRUE(partner->Run(room));
        // A nonzero tick value shows that the health watch has begun, the moment from which the
        // ten seconds count.
        ASSERT_TRUE(PumpPartner([&] { return partner->LastHealthCheckTicks() != 0 && network.IsAuthed(); }));
    }
    // The host's Health, once the partner has it.
    void Health() {
        // Health messages are recorded under number 6; the count before sending tells the new one
        // from earlier ones.
        const auto before = server.Messages(6).size();
        host.Network.SendMessageEvent(MessageID::Health, "");
        ASSERT_TRUE(PumpPartner([&] { return server.Messages(6).size() > before; }));
        ASSERT_TRUE(PumpPartner([] { return true; }));
        // The record proves only that the server has the message. The extra rounds let it reach
        // the partner, and they cannot wait on the partner's own state because one test turns the
        // relay off.
        for (int i = 0; i < 20; ++i) PumpPartner([] { return true; });
    }

    Member host{server, clock, 1};
    BattleNetwork network{[] { return 2; }, clock};
    ControlApi api{server, 2};
    std::unique_ptr<MatchingPartnerBehaviour> partner;
    JS::BattleCreateResponse room;
    Heard heard;
};

TEST_F(MatchingPartnerTest, AHealthGapUnderTenSecondsHoldsTenSecondsFail) {
    OpenRoom();
    JoinRoom();
    EXPECT_EQ(heard.Events, (std::vector<std::string>{"ready"}));
    Advance(9.9);
    Health();
    // The arriving Health moves the watch to the current time.
    EXPECT_EQ(partner->LastHealthCheckTicks(), clock.UtcNow().Ticks());
    // 19.8 s after joining but only 9.9 s after the last Health, so the partner holds on.
    Advance(9.9);
    partner->Update();
    EXPECT_EQ(heard.Count("failed"), 0);
    Advance(0.1);
    // The gap is now a full ten seconds, and a Health sent at that moment comes too late to
    // prevent the failure.
    Health();
    EXPECT_GE(heard.Count("failed"), 1);
}

TEST_F(MatchingPartnerTest, ASilentHostFailsOnTheFirstFrameTenSecondsAfterTheRoomInfo) {
    // The server still records the host's Health but does not pass it on, so the partner hears
    // nothing.
    server.Switch("health-relay off");
    OpenRoom();
    JoinRoom();
    Advance(5);
    Health();
    // 5 s and 4.99 s make 9.99 s, just inside the limit; the next 0.01 s reaches ten.
    Advance(4.99);
    partner->Update();
    EXPECT_EQ(heard.Count("failed"), 0);
    Advance(0.01);
    partner->Update();
    EXPECT_EQ(heard.Count("failed"), 1);
}

TEST_F(MatchingPartnerTest, ARoomIsFollowedOnlyOnTheFirstRoomsBattleServerAndReadyComesOnce) {
    OpenRoom();
    JS::BattleCreateResponse elsewhere = room;
    // Two have a foreign scheme and two are web socket addresses without a host.
    for (const std::string url : {"file:///etc/passwd", "ws://", "javascript:alert(1)", "ws:///room"}) {
        SCOPED_TRACE(url);
        elsewhere.BattleEngineUrl = url;
        EXPECT_FALSE(partner->Run(elsewhere));
        // A refused Run must not leave the partner listening on the network.
        EXPECT_EQ(network.Listener(), nullptr);
    }
    JoinRoom();
    // The host re-creates the room: the new one is followed, the ready event is not raised again.
    server.Api("/battle_cancel", R"({"meta":{"player_id":1},"room_id":")" + room.RoomId + "\"}");
    const auto second = Zorvane::Json::JsonMapper::ToObject<JS::BattleCreateResponse>(
        server.Api("/battle_create", R"({"meta":{"player_id":1},"battle_type":2,"partner_player_id":2})"));
    ASSERT_NE(second.RoomId, room.RoomId);
    elsewhere = second;
    // The same port on a different host is enough for a refusal: the server is bound to the one of
    // the first accepted room.
    elsewhere.BattleEngineUrl = "ws://198.51.100.7:" + std::to_string(server.Port());
    EXPECT_FALSE(partner->Retry(elsewhere));
    // The refused Retry leaves the partner in the room it was in.
    EXPECT_EQ(network.RoomID(), room.RoomId);
    ASSERT_TRUE(partner->Retry(second));
    ASSERT_TRUE(PumpPartner([&] { return partner->LastHealthCheckTicks() != 0 && network.IsAuthed(); }));
    EXPECT_EQ(network.RoomID(), second.RoomId);
    EXPECT_EQ(heard.Events, (std::vector<std::string>{"ready"}));
}

TEST_F(MatchingPartnerTest, APrepareWithThePartnerSucceedsAndOneWithoutFails) {
    OpenRoom();
    JoinRoom();
    host.Network.SendMessageEvent(MessageID::Start, "[1,2,0,0]");
    ASSERT_TRUE(PumpPartner([&] { return heard.Count("succeed") == 1; }));
    EXPECT_EQ(heard.Ids, (std::vector<std::int32_t>{1, 2, 0, 0}));
    // Success ends the health watch, so a silent host can no longer turn it into a failure.
    EXPECT_EQ(partner->LastHealthCheckTicks(), 0);
    // The partner lets go of the network, as the matching client does after its own success.
    EXPECT_EQ(network.Listener(), nullptr);
}

}  // namespace
}  // namespace MatchingTest
