/*
 * Holds the table of web endpoints to its naming rules and shows what an endpoint's settings do to
 * a request. The first test derives the class and record names from each path and compares the
 * paths with those the test server routes. The later tests send through the endpoint classes and
 * read the outcome from the queued request, with its URI, send time and lock key, or from the
 * requests that the server recorded.
 */
#include "webapi/EndpointCatalogue.h"

#include "WebApiFixture.h"
#include "json/JsonMapper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>

using namespace WebApiTest;
using Zorvane::Json::JsonMapper;

namespace {

// "/battle_chest_unlock_start" -> "BattleChestUnlockStart".
std::string StemOf(std::string_view path) {
    // The leading slash is dropped unseen, and substr(1) throws on an empty path, so a path needs
    // at least one character.
    std::string stem;
    bool upper = true;
    for (char c : path.substr(1)) {
        if (c == '_') {
            upper = true;
            continue;
        }
        // std::toupper is undefined for negative values other than EOF, and a plain char may be
        // negative, hence the cast to unsigned char first.
        stem += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
        upper = false;
    }
    return stem;
}

class EndpointCatalogueTest : public QueueFixture {};

}  // namespace

TEST_F(EndpointCatalogueTest, EveryEndpointHasItsPathClassRecordsDelayAndEnvelope) {
    // The number is fixed here, so adding or removing an endpoint means changing it together with
    // the table.
    ASSERT_EQ(EndpointCatalogue.size(), 54u);
    std::vector<std::string> paths;
    std::map<std::string, std::int64_t> delayed;
    std::set<std::string> senderFilled;
    for (const EndpointInfo* info : EndpointCatalogue) {
        SCOPED_TRACE(std::string(info->Path));
        paths.emplace_back(info->Path);
        const auto stem = StemOf(info->Path);
        EXPECT_EQ(info->ClassName, stem + "API");
        // A record is either named after the path or is the shared empty one; the same holds for
        // the response.
        EXPECT_TRUE(info->RequestRecord == stem + "Request" || info->RequestRecord == "EmptyRequest");
        EXPECT_TRUE(info->ResponseRecord == stem + "Response" || info->ResponseRecord == "EmptyResponse");
        // Only the exceptions are collected. The comparisons after the loop are exact, so an
        // endpoint that gains or loses a delay or a sender-filled envelope fails until it is
        // listed there.
        if (info->DelayInSecond != 0) delayed[std::string(info->Path)] = info->DelayInSecond;
        if (info->Envelope == EnvelopeFill::Sender) senderFilled.insert(std::string(info->Path));
    }
    EXPECT_TRUE(std::is_sorted(paths.begin(), paths.end()));
    // Sorted order alone would let two equal paths stand side by side; the set drops duplicates,
    // so equal sizes rule them out.
    EXPECT_EQ(std::set<std::string>(paths.begin(), paths.end()).size(), paths.size());
    EXPECT_EQ(delayed, (std::map<std::string, std::int64_t>{
                           {"/guild_card_present", 5}, {"/player_card_buy", 5}, {"/player_deck_set", 30}}));
    EXPECT_EQ(senderFilled, (std::set<std::string>{"/player_create", "/player_login", "/player_login_by_os_id",
                                                   "/player_login_by_transfer_code"}));
    EXPECT_EQ(EndpointInfos::PlayerTransferCodeCreate.RequestRecord, "EmptyRequest");
    EXPECT_EQ(EndpointInfos::BattleCancel.ResponseRecord, "EmptyResponse");
    // The peer routes exactly these paths.
    EXPECT_EQ(server.Paths(), paths);
}

TEST_F(EndpointCatalogueTest, ASenderFilledEnvelopeGoesOutExactlyAsBuilt) {
    JS::PlayerLoginRequest login;
    // These envelope values are set by hand so that a field filled again by the queue would change
    // the body and fail the comparison.
    login.Meta.RequestDatetime = "1999-12-31 23:59:59";
    login.Meta.PlayerId = 42;
    login.Meta.Os = "android";
    login.Meta.AppVersion = "0.9";
    login.Meta.DataHash.Present = "old";
    login.Meta.KpiLog = JS::KPILog{};
    login.Meta.KpiLog->Device.DeviceModel = "m1";
    login.Locale = "en";
    // Taken before the send, so it is the text of the record as built here, whatever happens to
    // the request later.
    const auto expected = JsonMapper::ToJson(login);
    server.Script("/player_login", R"([{"meta":{"resource_version":"server-v1"}}])");
    server.Script("/player_create", R"([{"meta":{"resource_version":"server-v1","player_id":42}}])");
    Send<PlayerLoginAPI>(login);
    JS::PlayerCreateRequest create;
    create.Meta.RequestDatetime = "2000-01-01 00:00:00";
    create.Name = "new";
    Send<PlayerCreateAPI>(create);
    // The server counts a request when it arrives, so the test also waits until nothing is in
    // flight and the reply has been dealt with.
    ASSERT_TRUE(PumpUntil([&] { return server.Count("/player_create") == 1 && queue->Client().InFlight() == 0; }));
    const auto records = server.Requests();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].body, expected);
    EXPECT_EQ(records[1].body, JsonMapper::ToJson(create));
    EXPECT_EQ(records[1].body.find("is_debug"), std::string::npos);
    EXPECT_TRUE(host.Opened.empty());
}

TEST_F(EndpointCatalogueTest, TheTransferCodeRequestIsTheEnvelopeAlone) {
    std::optional<std::string> code;
    server.Script("/player_transfer_code_create", R"([{"extra":{"code":"NEW-CODE"}}])");
    PlayerTransferCodeCreateAPI::SendDirect(
        nullptr,
        [&](RequestState, const HttpResponse*, JS::PlayerTransferCodeCreateResponse* data, const std::optional<std::string>&) {
            // Without a record the optional stays empty, and the wait below fails instead of a
            // null pointer being read.
            if (data) code = data->Code;
            return ResponseBehaviour::Success;
        },
        true, false, std::nullopt, true, 0.3f);
    ASSERT_TRUE(PumpUntil([&] { return code.has_value(); }));
    EXPECT_EQ(*code, "NEW-CODE");
    const auto record = server.Requests().at(0);
    const auto sent = JsonMapper::ToObject<JS::EmptyRequest>(record.body);
    // EmptyRequest has room for the envelope alone. Reading the body into it and writing it out
    // again gives the same text only if the body held no further keys.
    EXPECT_EQ(record.body, JsonMapper::ToJson(sent)) << "nothing but the envelope";
    EXPECT_EQ(sent.Meta.PlayerId, 42);
}

TEST_F(EndpointCatalogueTest, AnEndpointKeepsTheUriItWasBuiltWith) {
    JS::PlayerDeckSetRequest decks;
    // This endpoint has a delay of 30 seconds, so its request is still waiting when the server
    // path changes below.
    auto queued = Send<PlayerDeckSetAPI>(decks);
    const auto before = queued->Uri();
    Utilities::SetApiServerPath(server.Url("http") + "/v2/");
    auto later = Send<PlayerNameSetAPI>(Name("x"));
    EXPECT_EQ(queued->Uri(), before);
    EXPECT_EQ(later->Uri(), server.Url("http") + "/v2/player_name_set");
    // Without the flush the deck request would wait out its delay, and the server would see one
    // request instead of two.
    queue->Flush();
    ASSERT_TRUE(PumpUntil([&] { return server.Count("/player_name_set") == 1 && queue->Client().InFlight() == 0; }));
    const auto records = server.Requests();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].url, "/api/player_deck_set");
    EXPECT_EQ(records[1].url, "/v2/player_name_set");

    // A base URL that makes no absolute URI fails before anything is queued.
    Utilities::SetApiServerPath("ftp://example.invalid");
    // One base has a scheme that is not accepted and the next has no scheme; both have to throw to
    // the caller.
    EXPECT_THROW(Send<PlayerNameSetAPI>(Name("y")), std::invalid_argument);
    Utilities::SetApiServerPath("127.0.0.1/api");
    EXPECT_THROW(Send<PlayerNameSetAPI>(Name("y")), std::invalid_argument);
    EXPECT_TRUE(queue->QueueForDebug().empty());
    // The failed sends must not leave an input lock either, since no request exists that could
    // release it.
    EXPECT_EQ(host.LockCount(), 0);
}

TEST_F(EndpointCatalogueTest, DelaysAndInputLocksAtQueueing) {
    server.Script("/battle_end", "[]");
    const auto now = queue->Now();
    auto deck = Send<PlayerDeckSetAPI>(JS::PlayerDeckSetRequest{});
    // Times are counted in ticks, 10,000,000 to the second, so the delay of 30 seconds becomes
    // 300,000,000 ticks after now.
    EXPECT_EQ(deck->TimeToSend, now + 30 * HttpUtilities::TicksPerSecond);
    ASSERT_TRUE(deck->InputMaskKey);
    const auto& key = *deck->InputMaskKey;
    // The lock key is the class name followed by a five-digit number: 16 + 5 = 21 characters here.
    // That is also why the number is read from position 16 below.
    ASSERT_EQ(key.size(), std::string("PlayerDeckSetAPI").size() + 5);
    EXPECT_EQ(key.rfind("PlayerDeckSetAPI", 0), 0u);
    const int number = std::stoi(key.substr(16));
    EXPECT_GE(number, 10000);
    // The upper bound is exclusive, so the highest number allowed is 99998.
    EXPECT_LT(number, 99999);
    EXPECT_EQ(host.AnimationStarts.back(), now + 3'000'000) << "0.3 s";
    auto unlocked = PlayerInfoGetAPI::SendDirect(JS::PlayerInfoGetRequest{}, nullptr, nullptr, true, false, std::nullopt,
                                                 false, 0.3f);
    // The last argument but one decides about the lock. With false there is no key, even though an
    // animation delay of 0.3 is passed.
    EXPECT_FALSE(unlocked->InputMaskKey);
    auto noAnimation = PlayerInfoGetAPI::SendDirect(JS::PlayerInfoGetRequest{}, nullptr, nullptr, true, false,
                                                    std::nullopt, true, -1.0f);
    // A negative delay means no animation. The time is then exactly -1, not now minus one second,
    // and the host is given the same -1.
    EXPECT_EQ(noAnimation->TimeToInputMaskAnimation, -1);
    EXPECT_EQ(host.AnimationStarts.back(), -1);
    // The text shows the delay in seconds, not in ticks, followed by the body as JSON.
    EXPECT_NE(deck->ToString().find("Delay:30 Request:{\"meta\""), std::string::npos);
}
