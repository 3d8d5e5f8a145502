// Battle and replay wrappers on the wire: every wrapper through every way a request can end, the room
// that is not found, the refused share, and the battle types on the wire.

#include "webapi/BattleWrappers.h"

#include "WrapperCases.h"

#include <gtest/gtest.h>

using namespace WebApiTest;

namespace {

using CoreType = Modules::BattleCore::BattleCoreConstants::BattleType;
using WireType = JS::BattleType;

// Adds nothing of its own: the server, the host and WalkAll that the tests use come from the base.
class BattleWrappersTest : public WrapperCaseFixture {};

// Delay in seconds that a case expects before the input-lock animation. A case that expects no
// such animation passes std::nullopt.
constexpr double kDefaultAnimation = 0.3;

// Builds an equal record on each call, so the BattleEnd check can compare what arrived with a
// fresh one. Load has to be assigned before its field can be set through the arrow.
JS::KPILog Kpi() {
    JS::KPILog kpi;
    kpi.Device.DeviceName = "phone";
    kpi.Load = JS::KPILogLoadInfo();
    kpi.Load->TotalLoadTimeMilliSec = 1234;
    return kpi;
}

// Describes one send for each battle and replay wrapper: the path, the call, a check of the
// received body and the expected animation delay. Where a wrapper takes plain values, as the share
// and view wrappers do, the expected record is filled by hand with the same values, so a value put
// into the wrong field fails the check.
std::vector<WrapperCase> Cases() {
    std::vector<WrapperCase> cases;

    JS::BattleCreateRequest create;
    create.BattleType = WireType::FreeTag;
    create.MatchmakeToken = "1234";
    create.IsGuildFree = true;
    // The request is captured by value because the lambda runs after Cases() has returned. The
    // Heard list is held by reference, so it has to outlive the callback.
    cases.push_back(Case(
        "BattleCreate", "/battle_create",
        [create](Heard& h) {
            // This wrapper has one callback for a room and another for none, while BattleInfoGet
            // and others hand a null pointer to a single callback. Both forms are noted as "ok" or
            // "fail" so that the cases can be walked alike.
            BattleCreate::Send(
                create, [&h](const JS::BattleCreateResponse&) { h.push_back("ok"); }, [&h] { h.push_back("fail"); },
                true);
        },
        BodyIs(create), kDefaultAnimation));

    JS::BattleInfoGetRequest info;
    info.BattleType = WireType::Tag;
    info.RoomId = "room-7";
    cases.push_back(Case(
        "BattleInfoGet", "/battle_info_get",
        [info](Heard& h) { BattleInfoGet::Send(info, [&h](const JS::BattleInfoGetResponse* r) { h.push_back(OkIf(r)); }); },
        BodyIs(info), std::nullopt));

    JS::BattleStartRequest start;
    start.BattleType = WireType::Single;
    start.RoomId = "room-7";
    // The zero between two other ids has to reach the wire in its place.
    start.BattlePlayerIds = {42, 0, 9};
    cases.push_back(Case(
        "BattleStart", "/battle_start",
        [start](Heard& h) { BattleStart::Send(start, [&h](const JS::BattleStartResponse* r) { h.push_back(OkIf(r)); }); },
        BodyIs(start), std::nullopt));

    JS::BattleEndRequest end;
    end.Meta.KpiLog = Kpi();
    end.RoomId = "room-7";
    end.EndDatetime = "2020-01-01 12:03:00";
    // This is JSON text inside a string field, so its quotes have to survive the escaping of the
    // outer body.
    end.BattleLog = R"({"c":[]})";
    end.BattleHash = "0123456789abcdef0123456789abcdef";
    end.Status = 1;
    end.BattlePoint = 120;
    end.RecommendPoint = 100;
    cases.push_back(Case(
        "BattleEnd", "/battle_end",
        [end](Heard& h) { BattleEnd::Send(end, [&h](const JS::BattleEndResponse* r) { h.push_back(OkIf(r)); }); },
        [end](const std::string& received) {
            // The queue fills the envelope around the KPI record and keeps the record itself.
            const auto meta = Zorvane::Json::JsonMapper::ToObject<JS::BattleEndRequest>(received).Meta;
            // The two records are compared as JSON text. The returned string says what is wrong,
            // and this check comes first so that a missing record is reported as such, before the
            // whole body is compared.
            if (!meta.KpiLog || Zorvane::Json::JsonMapper::ToJson(*meta.KpiLog) != Zorvane::Json::JsonMapper::ToJson(Kpi())) {
                return std::string("the KPI record was lost");
            }
            return BodyIs(end)(received);
        },
        std::nullopt));

    // The caller's hook runs just before the send and its change is what goes out.
    JS::BattleCancelRequest cancel;
    cancel.BattleType = WireType::Tag;
    cancel.RoomId = "room-at-queueing";
    // Starts as a copy so that RoomId is the sole difference: the caller queues
    // "room-at-queueing", the hook changes it, and the body has to say "room-at-send".
    JS::BattleCancelRequest cancelSent = cancel;
    cancelSent.RoomId = "room-at-send";
    auto cancelCase = Case(
        "BattleCancel", "/battle_cancel",
        [cancel](Heard& h) {
            BattleCancel::Send(
                cancel, [](JS::BattleCancelRequest& r) { r.RoomId = "room-at-send"; }, [&h] { h.push_back("called"); });
        },
        BodyIs(cancelSent), std::nullopt);
    // This callback takes no argument and so cannot tell success from failure; either outcome has
    // to be heard as the same word.
    cancelCase.ok = cancelCase.fail = "called";
    cases.push_back(std::move(cancelCase));

    JS::BattleNpcGetRequest npc;
    npc.NpcPlayerCount = 3;
    cases.push_back(Case(
        "BattleNpcGet", "/battle_npc_get",
        [npc](Heard& h) { BattleNpcGet::Send(npc, [&h](const JS::BattleNpcGetResponse* r) { h.push_back(OkIf(r)); }); },
        BodyIs(npc), std::nullopt));

    JS::BattleReplayLocalShareRequest localShare;
    localShare.PlayerBattleId = 77;
    localShare.ShareMessage = "good game";
    cases.push_back(Case(
        "BattleReplayLocalShare", "/battle_replay_local_share",
        [](Heard& h) { BattleReplayLocalShare::Send(77, "good game", [&h](bool ok) { h.push_back(OkIf(ok)); }); },
        BodyIs(localShare), kDefaultAnimation));

    JS::BattleReplayRecommendShareRequest recommendShare;
    recommendShare.BattleReplayId = 55;
    recommendShare.ShareMessage = "watch this";
    cases.push_back(Case(
        "BattleReplayRecommendShare", "/battle_replay_recommend_share",
        [](Heard& h) { BattleReplayRecommendShare::Send(55, "watch this", [&h](bool ok) { h.push_back(OkIf(ok)); }); },
        BodyIs(recommendShare), kDefaultAnimation));

    JS::BattleReplayLocalViewRequest localView;
    // Viewing goes by the id of a chat item, here and in the next case, while the two share
    // requests above carry a battle id and a replay id.
    localView.ChatItemId = 31;
    cases.push_back(Case(
        "BattleReplayLocalView", "/battle_replay_local_view",
        [](Heard& h) {
            BattleReplayLocalView::Send(31, [&h](const JS::BattleReplayLocalViewResponse* r) { h.push_back(OkIf(r)); });
        },
        BodyIs(localView), kDefaultAnimation));

    JS::BattleReplayRecommendViewRequest recommendView;
    recommendView.ChatItemId = 32;
    cases.push_back(Case(
        "BattleReplayRecommendView", "/battle_replay_recommend_view",
        [](Heard& h) {
            BattleReplayRecommendView::Send(32,
                                            [&h](const JS::BattleReplayRecommendViewResponse* r) { h.push_back(OkIf(r)); });
        },
        BodyIs(recommendView), kDefaultAnimation));
    return cases;
}

}  // namespace

TEST_F(BattleWrappersTest, EveryWrapperEndsInOneCallbackOrAtTheTitleAndSendsItsRecord) { WalkAll(Cases()); }

TEST_F(BattleWrappersTest, ALoggedOutRoomCreationCallsNotFoundAtOnceAndSendsNothing) {
    // The id -1 stands for a player who is not logged in.
    Utilities::Session().UpdatePlayerID(-1);
    int found = 0;
    int notFound = 0;
    BattleCreate::Send(
        JS::BattleCreateRequest{}, [&](const JS::BattleCreateResponse&) { ++found; }, [&] { ++notFound; }, false);
    // Checked before a frame has run, so the callback must have come from inside Send. The same
    // check after five frames shows that it is not called a second time.
    EXPECT_EQ(notFound, 1);
    Frames(5);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(notFound, 1);
    EXPECT_EQ(server.Count("/battle_create"), 0);
}

TEST_F(BattleWrappersTest, ARoomNotFoundRunsOnlyTheNotFoundCallbackAndAFoundRoomOnlyTheOther) {
    // The scripted replies are used up in order, one for each request: the first pass of the loop
    // gets the 404 with reason 404_1, the second gets room "r-9".
    server.Script("/battle_create", R"([{"status":404,"json":{"reason":"404_1","status":404,"message":"m"}},)"
                                    R"({"extra":{"room_id":"r-9","battle_engine_url":"wss://b"}}])");
    std::vector<std::string> heard;
    for (int i = 0; i < 2; ++i) {
        BattleCreate::Send(
            JS::BattleCreateRequest{}, [&](const JS::BattleCreateResponse& r) { heard.push_back(r.RoomId); },
            [&] { heard.push_back("not found"); }, true);
        // Each request finishes before the next is sent, which keeps replies and loop passes in
        // step.
        ASSERT_TRUE(PumpUntilIdle());
    }
    EXPECT_EQ(heard, (std::vector<std::string>{"not found", "r-9"}));
    // A missing room is an ordinary answer for the caller: no dialog opens, the player is not sent
    // to the title and no input lock is left behind.
    EXPECT_TRUE(host.Opened.empty());
    EXPECT_EQ(host.TitleReturns, 0);
    EXPECT_EQ(host.LockCount(), 0);
}

TEST_F(BattleWrappersTest, ARefusedShareGivesFalseWithoutADialog) {
    for (const bool local : {true, false}) {
        SCOPED_TRACE(local ? "local" : "recommended");
        const std::string path = local ? "/battle_replay_local_share" : "/battle_replay_recommend_share";
        // The reason 500_6 makes this failed status an answer that both share wrappers pass on as
        // false.
        server.Script(path, R"([{"status":500,"json":{"reason":"500_6","status":500,"message":"m"}}])");
        std::vector<bool> heard;
        if (local) {
            BattleReplayLocalShare::Send(1, "m", [&](bool ok) { heard.push_back(ok); });
        } else {
            BattleReplayRecommendShare::Send(1, "m", [&](bool ok) { heard.push_back(ok); });
        }
        ASSERT_TRUE(PumpUntilIdle());
        // Comparing with a list of one element checks the number of calls as well as the value; a
        // second callback would give two entries.
        EXPECT_EQ(heard, std::vector<bool>{false});
        EXPECT_TRUE(host.Opened.empty());
        EXPECT_EQ(host.TitleReturns, 0);
        EXPECT_EQ(host.LockCount(), 0);
    }
}

TEST(APIUtilities, ToBattleTypeMapsTheCoreTypeAndThePlayerCount) {
    // Only Free depends on the player count in this table: 2 players give FreeSingle, while 0, 3
    // and 4 give FreeTag. Rating gives Single and Guild gives Tag for both 2 and 4 players. The
    // remaining types, and the value 99 that the cast forces in, give Undefined.
    const struct {
        CoreType type;
        std::int32_t players;
        WireType wire;
    } cases[] = {
        {CoreType::Rating, 2, WireType::Single},     {CoreType::Rating, 4, WireType::Single},
        {CoreType::Guild, 4, WireType::Tag},         {CoreType::Guild, 2, WireType::Tag},
        {CoreType::Free, 2, WireType::FreeSingle},   {CoreType::Free, 4, WireType::FreeTag},
        {CoreType::Free, 3, WireType::FreeTag},      {CoreType::Free, 0, WireType::FreeTag},
        {CoreType::None, 2, WireType::Undefined},    {CoreType::Computer, 2, WireType::Undefined},
        {CoreType::Record, 2, WireType::Undefined},  {CoreType::Debug, 4, WireType::Undefined},
        {static_cast<CoreType>(99), 2, WireType::Undefined},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Modules::APIUtilities::ToBattleType(c.type, c.players), c.wire)
            << static_cast<int>(c.type) << " with " << c.players;
    }
}
