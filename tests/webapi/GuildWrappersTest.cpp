// Guild wrappers on the wire: every wrapper through every way a request can end, the refusals that
// become answers (and the order of their dialogs), and donations merged in the queue.

#include "webapi/GuildWrappers.h"

#include "WrapperCases.h"

#include <gtest/gtest.h>

using namespace WebApiTest;

namespace {

// Adds nothing of its own; the tests take the server, the queue, the host and the clock helpers
// from the base.
class GuildWrappersTest : public WrapperCaseFixture {};

// Both constants are delays in seconds before the input-lock animation. The slow one is expected
// for chat messages and for opening the guild battle chest.
constexpr double kDefaultAnimation = 0.3;
constexpr double kSlowAnimation = 2.0;

// Makes a callback that notes "ok" for a response and "fail" for a null pointer. Resp has to be
// named at each call, since the Heard argument gives nothing to deduce it from. The list is held
// by reference and has to outlive the request.
template <class Resp>
std::function<void(const Resp*)> Into(Heard& h) {
    return [&h](const Resp* r) { h.push_back(OkIf(r != nullptr)); };
}

// Pairs each Send call with a record filled by hand with the same values, so a wrapper that swaps
// two arguments or fills the wrong field fails the body check. Fields left alone in the record
// have to go out with their defaults.
std::vector<WrapperCase> Cases() {
    std::vector<WrapperCase> cases;

    JS::GuildInfoGetRequest info;
    info.GuildId = 12;
    info.RequiredTimeline = true;
    // The two flags of this wrapper do different work: the first goes into the body as
    // RequiredTimeline, the second asks for the input lock. This case and the next switch them on
    // one at a time, so confusing them fails both.
    cases.push_back(Case(
        "GuildInfoGet", "/guild_info_get",
        [](Heard& h) { GuildInfoGet::Send(12, true, false, Into<JS::GuildInfoGetResponse>(h)); }, BodyIs(info),
        std::nullopt));
    JS::GuildInfoGetRequest infoLocked;
    infoLocked.GuildId = 13;
    cases.push_back(Case(
        "GuildInfoGet locked", "/guild_info_get",
        [](Heard& h) { GuildInfoGet::Send(13, false, true, Into<JS::GuildInfoGetResponse>(h)); }, BodyIs(infoLocked),
        kDefaultAnimation));

    JS::GuildInfoSetRequest set;
    set.Guild.Id = 12;
    set.Guild.Name = "Owls";
    set.Guild.Icon = 3;
    set.Guild.Description = "night";
    set.Guild.AcceptType = 1;
    set.Guild.ActivityTimeType = 2;
    set.Guild.RequiredPlayerRatingPoint = 900;
    // The guild is copied into the lambda by the capture, because the lambda runs after this
    // function and its local records are gone.
    cases.push_back(Case(
        "GuildInfoSet", "/guild_info_set",
        [guild = set.Guild](Heard& h) { GuildInfoSet::Send(guild, Into<JS::GuildInfoSetResponse>(h)); }, BodyIs(set),
        kDefaultAnimation));

    JS::GuildCreateRequest create;
    // Unlike the update above, a guild being created is given no Id, and it carries a Locale.
    create.Guild.Name = "Larks";
    create.Guild.Icon = 4;
    create.Guild.Description = "day";
    create.Guild.AcceptType = 2;
    create.Guild.Locale = "en";
    create.Guild.ActivityTimeType = 1;
    create.Guild.RequiredPlayerRatingPoint = 100;
    cases.push_back(Case(
        "GuildCreate", "/guild_create",
        [guild = create.Guild](Heard& h) { GuildCreate::Send(guild, Into<JS::GuildCreateResponse>(h)); }, BodyIs(create),
        kDefaultAnimation));

    JS::GuildSearchRequest search;
    search.Keyword = "owl";
    search.IsOnlyCanJoin = true;
    search.MinJoinersCount = 5;
    search.MaxJoinersCount = 30;
    search.MinGuildRatingPoint = 800;
    search.ActivityTimeType = 2;
    // The count limits, the rating and the activity time are plain integers passed next to each
    // other. Their values 5, 30, 800 and 2 all differ, so a mix-up shows in the body.
    cases.push_back(Case(
        "GuildSearch", "/guild_search",
        [](Heard& h) { GuildSearch::Send("owl", true, 5, 30, 800, 2, Into<JS::GuildSearchResponse>(h)); },
        BodyIs(search), kDefaultAnimation));
    JS::GuildSearchRequest searchAny;
    // Just the upper limit is set. An absent keyword, an absent time, false and the zeros must
    // therefore give the same body as fields that were never touched.
    searchAny.MaxJoinersCount = 50;
    cases.push_back(Case(
        "GuildSearch without keyword or time", "/guild_search",
        [](Heard& h) {
            GuildSearch::Send(std::nullopt, false, 0, 50, 0, std::nullopt, Into<JS::GuildSearchResponse>(h));
        },
        BodyIs(searchAny), kDefaultAnimation));

    // The wrapper takes nothing but the callback, so a default record is what the body has to
    // match.
    cases.push_back(Case(
        "GuildRecommendGet", "/guild_recommend_get",
        [](Heard& h) { GuildRecommendGet::Send(Into<JS::GuildRecommendGetResponse>(h)); },
        BodyIs(JS::GuildRecommendGetRequest{}), kDefaultAnimation));

    JS::GuildMemberJoinRequest join;
    join.GuildId = 12;
    cases.push_back(Case(
        "GuildMemberJoin", "/guild_member_join",
        [](Heard& h) { GuildMemberJoin::Send(12, Into<JS::GuildMemberJoinResponse>(h)); }, BodyIs(join),
        kDefaultAnimation));

    // The endpoint's own name ends in Request and request records add the word once more, hence
    // the doubling. GuildCardRequestRequest comes about in the same way.
    JS::GuildMemberJoinRequestRequest joinRequest;
    joinRequest.GuildId = 12;
    joinRequest.Message = "let me in";
    cases.push_back(Case(
        "GuildMemberJoinRequest", "/guild_member_join_request",
        [](Heard& h) { GuildMemberJoinRequest::Send(12, "let me in", Into<JS::GuildMemberJoinRequestResponse>(h)); },
        BodyIs(joinRequest), kDefaultAnimation));

    JS::GuildMemberJoinApproveRequest approve;
    approve.GuildJoinRequestId = 88;
    // This wrapper reports a bool, not a response pointer, so it needs its own lambda instead of
    // Into.
    cases.push_back(Case(
        "GuildMemberJoinApprove", "/guild_member_join_approve",
        [](Heard& h) { GuildMemberJoinApprove::Send(88, [&h](bool ok) { h.push_back(OkIf(ok)); }); }, BodyIs(approve),
        kDefaultAnimation));

    JS::GuildMemberJoinDenyRequest deny;
    deny.GuildJoinRequestId = 89;
    cases.push_back(Case(
        "GuildMemberJoinDeny", "/guild_member_join_deny",
        [](Heard& h) { GuildMemberJoinDeny::Send(89, Into<JS::GuildMemberJoinDenyResponse>(h)); }, BodyIs(deny),
        kDefaultAnimation));

    JS::GuildMemberInviteRequest invite;
    invite.PlayerId = 501;
    cases.push_back(Case(
        "GuildMemberInvite", "/guild_member_invite",
        [](Heard& h) { GuildMemberInvite::Send(501, Into<JS::GuildMemberInviteResponse>(h)); }, BodyIs(invite),
        kDefaultAnimation));

    cases.push_back(Case(
        "GuildMemberInviteRefuse", "/guild_member_invite_refuse",
        [](Heard& h) { GuildMemberInviteRefuse::Send(Into<JS::GuildMemberInviteRefuseResponse>(h)); },
        BodyIs(JS::GuildMemberInviteRefuseRequest{}), kDefaultAnimation));

    JS::GuildMemberKickRequest kick;
    kick.PlayerId = 502;
    cases.push_back(Case(
        "GuildMemberKick", "/guild_member_kick",
        [](Heard& h) { GuildMemberKick::Send(502, Into<JS::GuildMemberKickResponse>(h)); }, BodyIs(kick),
        kDefaultAnimation));

    JS::GuildMemberLeaveRequest leave;
    leave.GuildId = 12;
    cases.push_back(Case(
        "GuildMemberLeave", "/guild_member_leave",
        [](Heard& h) { GuildMemberLeave::Send(12, Into<JS::GuildMemberLeaveResponse>(h)); }, BodyIs(leave),
        kDefaultAnimation));

    JS::GuildMemberPositionChangeRequest position;
    position.PlayerId = 503;
    position.Position = 2;
    // Player id and position are both numbers; 503 and 2 show that each lands in its own field.
    cases.push_back(Case(
        "GuildMemberPositionChange", "/guild_member_position_change",
        [](Heard& h) { GuildMemberPositionChange::Send(503, 2, Into<JS::GuildMemberPositionChangeResponse>(h)); },
        BodyIs(position), kDefaultAnimation));

    JS::GuildChatSayRequest say;
    // The quotes have to be escaped in the JSON body and come back as the same message.
    say.Body = "hello \"owls\"";
    cases.push_back(Case(
        "GuildChatSay", "/guild_chat_say",
        [](Heard& h) { GuildChatSay::Send("hello \"owls\"", Into<JS::GuildChatSayResponse>(h)); }, BodyIs(say),
        kSlowAnimation));

    JS::GuildCardRequestRequest cardRequest;
    cardRequest.CardId = 17;
    cases.push_back(Case(
        "GuildCardRequest", "/guild_card_request",
        [](Heard& h) { GuildCardRequest::Send(17, Into<JS::GuildCardRequestResponse>(h)); }, BodyIs(cardRequest),
        kDefaultAnimation));

    JS::GuildCardPresentRequest present;
    present.ChatItemId = 300;
    present.Count = 2;
    auto presentCase = Case(
        "GuildCardPresent", "/guild_card_present", [](Heard&) { GuildCardPresent::Send(300, 2); }, BodyIs(present),
        std::nullopt);
    // A donation is sent without a callback, so the lambda ignores its list and the walk must not
    // wait for a word in it.
    presentCase.hasCallback = false;
    cases.push_back(std::move(presentCase));

    JS::GuildCardPresentReceiveRequest receive;
    receive.ChatItemId = 301;
    cases.push_back(Case(
        "GuildCardPresentReceive", "/guild_card_present_receive",
        [](Heard& h) { GuildCardPresentReceive::Send(301, Into<JS::GuildCardPresentReceiveResponse>(h)); },
        BodyIs(receive), std::nullopt));

    cases.push_back(Case(
        "GuildBattlePartnerRequest", "/guild_battle_partner_request",
        [](Heard& h) { GuildBattlePartnerRequest::Send(Into<JS::GuildBattlePartnerRequestResponse>(h)); },
        BodyIs(JS::GuildBattlePartnerRequestRequest{}), kDefaultAnimation));

    cases.push_back(Case(
        "GuildBattlePartnerCancel", "/guild_battle_partner_cancel",
        [](Heard& h) { GuildBattlePartnerCancel::Send(Into<JS::GuildBattlePartnerCancelResponse>(h)); },
        BodyIs(JS::GuildBattlePartnerCancelRequest{}), kDefaultAnimation));

    JS::GuildBattleChestOpenRequest chest;
    // The time is handed over as text and has to arrive unchanged.
    chest.AchievedDatetime = "2020-01-01 11:00:00";
    cases.push_back(Case(
        "GuildBattleChestOpen", "/guild_battle_chest_open",
        [](Heard& h) { GuildBattleChestOpen::Send("2020-01-01 11:00:00", Into<JS::GuildBattleChestOpenResponse>(h)); },
        BodyIs(chest), kSlowAnimation));
    return cases;
}

// Builds a script of one reply from a reason code. The first three characters become the status,
// so "403_1" gives status 403, both for the reply and inside its JSON, with the full code as the
// reason. They are written without quotes, so a code has to begin with a three-digit number.
std::string Refusal(const std::string& code) {
    const auto status = code.substr(0, 3);
    return R"([{"status":)" + status + R"(,"json":{"reason":")" + code + R"(","status":)" + status +
           R"(,"message":"m"}}])";
}

}  // namespace

TEST_F(GuildWrappersTest, EveryWrapperEndsInOneCallbackOrAtTheTitleAndSendsItsRecord) { WalkAll(Cases()); }

TEST_F(GuildWrappersTest, RefusalsReachTheCallerWithTheirDialogInTheStatedOrder) {
    using Tell = std::function<void(bool)>;
    // The two dialog lists record the order of events: one is what had opened when the caller was
    // told, the other what had opened once everything was idle. A rejected join has its dialog in
    // both, so the dialog comes first. A rejected join request has it in the second list alone, so
    // the caller is told first.
    const struct {
        const char* name;
        std::string path;
        std::string code;
        // Hides the different callback types behind one that takes a bool, so a single loop can
        // run the table. A response pointer converts to bool, null becoming false. The inner
        // lambdas copy the callback because it is called after send has returned.
        std::function<void(Tell)> send;
        std::vector<std::string> dialogsAtCallback;
        std::vector<std::string> dialogsAfter;
    } cases[] = {
        {"join rejected", "/guild_member_join", "403_1",
         [](Tell tell) { GuildMemberJoin::Send(1, [tell](const JS::GuildMemberJoinResponse* r) { tell(r); }); },
         {"GuildRejectRequestAgain"}, {"GuildRejectRequestAgain"}},
        {"join request rejected", "/guild_member_join_request", "403_1",
         [](Tell tell) {
             GuildMemberJoinRequest::Send(1, "hi", [tell](const JS::GuildMemberJoinRequestResponse* r) { tell(r); });
         },
         {}, {"GuildRejectRequestAgain"}},
        {"join requested twice", "/guild_member_join_request", "400_3",
         [](Tell tell) {
             GuildMemberJoinRequest::Send(1, "hi", [tell](const JS::GuildMemberJoinRequestResponse* r) { tell(r); });
         },
         {}, {"GuildRequestedMoreThanOnce"}},
        {"approval refused", "/guild_member_join_approve", "500_5",
         [](Tell tell) { GuildMemberJoinApprove::Send(1, [tell](bool ok) { tell(ok); }); }, {"GuildApplication"},
         {"GuildApplication"}},
        {"nothing to receive", "/guild_card_present_receive", "400_6",
         [](Tell tell) {
             // Both dialog lists of this case are empty: the refusal reaches the caller and
             // nothing is shown.
             GuildCardPresentReceive::Send(1, [tell](const JS::GuildCardPresentReceiveResponse* r) { tell(r); });
         },
         {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The comparisons below are exact, so dialogs opened by the previous case have to be
        // cleared first.
        ResetHost();
        server.Script(c.path, Refusal(c.code));
        Heard heard;
        std::vector<std::string> dialogsAtCallback;
        c.send([&](bool ok) {
            heard.push_back(OkIf(ok));
            // Copied at this moment because the host's list may still grow after the callback;
            // looking at it later would lose the order.
            dialogsAtCallback = host.Opened;
        });
        ASSERT_TRUE(PumpUntilIdle());
        EXPECT_EQ(heard, Heard{"fail"});
        EXPECT_EQ(dialogsAtCallback, c.dialogsAtCallback);
        EXPECT_EQ(host.Opened, c.dialogsAfter);
        // After a refusal the player stays where they are and can act again: no return to the
        // title and no lock left.
        EXPECT_EQ(host.TitleReturns, 0);
        EXPECT_EQ(host.LockCount(), 0);
    }
}

// Donations are made at 0, 2 and 4 seconds, and each starts the five seconds anew, so the request
// is due at 9. Nothing has been sent at 8.9, and it goes out once the clock reaches 9.1.
TEST_F(GuildWrappersTest, ThreeDonationsWithinFiveSecondsTravelAsOneRequestOfCountThree) {
    GuildCardPresent::Send(300, 1);
    Advance(2);
    GuildCardPresent::Send(300, 1);
    Advance(2);
    GuildCardPresent::Send(300, 1);
    // Merging happens as the donations are queued, so one request is waiting, not three.
    EXPECT_EQ(queue->QueueForDebug().size(), 1u);
    Advance(4.9);  // the wait starts again with every donation absorbed
    Frames(5);
    EXPECT_EQ(server.Count("/guild_card_present"), 0);
    Advance(0.2);
    ASSERT_TRUE(PumpUntilIdle());
    const auto sent = RequestsTo("/guild_card_present");
    ASSERT_EQ(sent.size(), 1u);
    const auto body = BodyOf<JS::GuildCardPresentRequest>(sent[0]);
    EXPECT_EQ(body.ChatItemId, 300);
    // The counts are added up: 1 + 1 + 1.
    EXPECT_EQ(body.Count, 3);
    EXPECT_EQ(host.LockCount(), 0);
}

TEST_F(GuildWrappersTest, DonationsToTwoRequestsAreBothSentTheFirstWaitingAgain) {
    GuildCardPresent::Send(300, 1);
    Advance(3);
    GuildCardPresent::Send(301, 2);
    EXPECT_EQ(queue->QueueForDebug().size(), 2u);
    Advance(2.5);  // past the first donation's own 5 s, yet it waits again behind the second
    Frames(5);
    EXPECT_EQ(server.Count("/guild_card_present"), 0);
    Advance(2.6);
    ASSERT_TRUE(PumpUntilIdle());
    const auto sent = RequestsTo("/guild_card_present");
    ASSERT_EQ(sent.size(), 2u);
    const auto first = BodyOf<JS::GuildCardPresentRequest>(sent[0]);
    const auto second = BodyOf<JS::GuildCardPresentRequest>(sent[1]);
    EXPECT_EQ((std::vector<int>{first.ChatItemId, first.Count, second.ChatItemId, second.Count}),
              (std::vector<int>{300, 1, 301, 2}));
}

TEST_F(GuildWrappersTest, ReceivingWhileLoggedOutSendsNothingAndTheCallerHearsNull) {
    Utilities::Session().UpdatePlayerID(-1);
    Heard heard;
    GuildCardPresentReceive::Send(1, Into<JS::GuildCardPresentReceiveResponse>(heard));
    GuildCardPresent::Send(300, 1);
    // No frame has been pumped, so the caller must have been told during Send. The donation has no
    // callback, and the empty queue below shows that it was dropped.
    EXPECT_EQ(heard, Heard{"fail"});
    EXPECT_TRUE(queue->QueueForDebug().empty());
}
