/*
 * Drives a request queue against a scripted server over real connections and checks what goes out
 * on the wire, what callbacks hear, which dialogs open and what stays queued. A typical test
 * scripts the replies for a path, queues requests with Send, moves the clock with Advance and
 * pumps frames until a condition holds. A server count only shows that a request arrived, so waits
 * usually also ask for InFlight() to be 0, meaning that the client has finished with the answer.
 * The session, host and sink are shared by the steps of a test, so what one step leaves behind
 * must be cleared or allowed for before the next. Replies are used up in the order scripted, and
 * later requests to that path get the server's ordinary answer.
 */
#include "webapi/HttpUtilities.h"

#include "WebApiFixture.h"
#include "foundation/HashUtilities.h"
#include "json/JsonMapper.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace WebApiTest;
using Zorvane::Json::JsonMapper;

namespace {

class HttpUtilitiesTest : public QueueFixture {};

JS::PlayerCardBuyRequest Buy(int cardId, int count) {
    JS::PlayerCardBuyRequest r;
    r.BuyCardId = cardId;
    r.BuyCount = count;
    return r;
}

// The deck contents are the same on each call; only the active number differs, and the tests use
// it to tell which of several saves reached the server.
JS::PlayerDeckSetRequest Decks(int active) {
    JS::PlayerDeckSetRequest r;
    r.ActiveDeckNo = active;
    r.Deck.push_back({1, {{101}, {102}}});
    return r;
}

// Parses the body exactly as the server recorded it, so tests compare fields and not JSON text. T
// must be the request type that was sent to that path.
template <class T>
T BodyOf(const TestSupport::ServerRecord& record) {
    return JsonMapper::ToObject<T>(record.body);
}

}  // namespace

TEST_F(HttpUtilitiesTest, ARequestQueuedWhileOneIsInFlightWaitsUntilTheFirstIsClassified) {
    // The server keeps this reply back until Release is called, which holds the first request in
    // flight for as long as the test needs.
    server.Script("/player_name_set", R"([{"hold":true}])");
    int firstAnswers = 0;
    Send<PlayerNameSetAPI>(Name("first"), [&](RequestState, const HttpResponse*, JS::EmptyResponse*,
                                              const std::optional<std::string>&) {
        ++firstAnswers;
        return ResponseBehaviour::Success;
    });
    Send<PlayerInfoGetAPI>(JS::PlayerInfoGetRequest{});
    // Waiting for the arrival matters: without it, the zero count for the second request below
    // could pass merely because nothing had been sent yet.
    ASSERT_TRUE(PumpUntil([&] { return server.Count("/player_name_set") == 1; }));
    EXPECT_EQ(host.LockCount(), 2) << "both hold their input lock";
    // These frames give the queue its chance to send the second request too early.
    Frames();
    EXPECT_EQ(server.Count("/player_info_get"), 0);
    // Two were sent but the size is 1, because the message in flight has left the queue and is
    // held apart as the sending message.
    EXPECT_EQ(queue->QueueForDebug().size(), 1u);

    ASSERT_EQ(server.Release("/player_name_set"), 1);
    ASSERT_TRUE(PumpUntil([&] { return server.Count("/player_info_get") == 1 && queue->Client().InFlight() == 0; }));
    EXPECT_EQ(firstAnswers, 1);
    EXPECT_EQ(queue->SendingMessageForDebug(), nullptr);
    EXPECT_EQ(host.LockCount(), 0);
    EXPECT_TRUE(host.Opened.empty());
    const auto records = server.Requests();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].path, "/player_name_set");
    EXPECT_EQ(records[1].path, "/player_info_get");
}

TEST_F(HttpUtilitiesTest, EveryRequestIsSignedAndATokenlessOneSignsTheBodyAlone) {
    Send<PlayerNameSetAPI>(Name("signed"));
    ASSERT_TRUE(PumpUntil([&] { return server.Count("/player_name_set") == 1 && queue->Client().InFlight() == 0; }));
    // The token is dropped only once the first request is complete, so record 0 carries it and
    // record 1 has no authorization header.
    Utilities::Session().UpdateAuthorization(std::nullopt);
    Send<PlayerNameSetAPI>(Name("tokenless"));
    ASSERT_TRUE(PumpUntil([&] { return server.Count("/player_name_set") == 2 && queue->Client().InFlight() == 0; }));

    const auto records = server.Requests();
    ASSERT_EQ(records.size(), 2u);
    for (const auto& r : records) EXPECT_TRUE(r.signatureOk) << r.body;
    EXPECT_EQ(records[0].headers.at("authorization"), "token-of-player-42");
    // The token goes straight in front of the body with no separator, and the hash covers the body
    // text as received. Any change in how the body is written after signing would break the match.
    EXPECT_EQ(records[0].headers.at("request-hash"), Modules::Common::HashUtilities::CalcBlake2("token-of-player-42" + records[0].body));
    EXPECT_EQ(records[1].headers.count("authorization"), 0u);
    EXPECT_EQ(records[1].headers.at("request-hash"), Modules::Common::HashUtilities::CalcBlake2(records[1].body));
    // 128 hex digits spell a 64-byte digest.
    EXPECT_EQ(records[1].headers.at("request-hash").size(), 128u);

    // The envelope the queue filled from the session.
    const auto sent = BodyOf<JS::PlayerNameSetRequest>(records[0]);
    EXPECT_EQ(sent.Name, "signed");
    EXPECT_EQ(sent.Meta.PlayerId, 42);
    // The queue copies the serial number when it fills the envelope: 7 here, and 8 in the second
    // record once the first answer has been taken in.
    EXPECT_EQ(sent.Meta.SerialNumber, 7);
    EXPECT_EQ(sent.Meta.ResourceVersion, "server-v1");
    EXPECT_EQ(sent.Meta.Os, "android");
    EXPECT_EQ(sent.Meta.AppVersion, "1.4.2");
    EXPECT_EQ(sent.Meta.RequestDatetime, "2020-01-01 12:00:00");
    EXPECT_EQ(sent.Meta.DataHash.Present, "p-version");
    // The answer advanced the serial number for the next request.
    EXPECT_EQ(BodyOf<JS::PlayerNameSetRequest>(records[1]).Meta.SerialNumber, 8);
}

// Every outcome on the wire, from the status table to the envelope checks.
TEST_F(HttpUtilitiesTest, RepliesAreClassifiedAndOnlyPassingRepliesStoreTheirSyncSections) {
    // A bare JSON member without outer braces, so it can be spliced into the meta object of a
    // reply. Failing cases carry it too, which shows that their sync data is dropped and was not
    // simply absent. The version "p2" is the mark looked for later.
    const std::string sync = R"("sync_data":{"present":{"version":"p2","data":[]}})";
    // Each row pairs one reply with its expected outcome. Reasons 500_4 and 401_8 and a changed
    // resource version lead to ResourceVersionGoToTop; the other failures here end in
    // FatalErrorGoToTop, including a 200 whose body or envelope cannot be used. A 503_1 needs a
    // maintenance window to count as maintenance, so without one it is fatal as well.
    const struct {
        const char* name;
        std::string reply;
        const char* dialog;  // nullptr: success
        bool stored;
        bool heard = false;  // the checks threw: the callback hears of the failure, without data
    } cases[] = {
        {"success", R"({"meta":{)" + sync + "}}", nullptr, true},
        {"500_4", R"({"status":500,"json":{"reason":"500_4"},"meta":{)" + sync + "}}", "ResourceVersionGoToTop", false},
        {"500 not JSON", R"({"status":500,"raw":"<html>oops</html>"})", "FatalErrorGoToTop", false},
        {"401_7 redirect", R"({"status":401,"json":{"reason":"401_7","redirect_url":{"code":"x"}}})", "FatalErrorGoToTop", false},
        {"401_8", R"({"status":401,"json":{"reason":"401_8"}})", "ResourceVersionGoToTop", false},
        {"401 other", R"({"status":401,"json":{"reason":"401_3"}})", "FatalErrorGoToTop", false},
        {"503 without reason", R"({"status":503,"raw":""})", "FatalErrorGoToTop", false},
        {"503_1 without window", R"({"status":503,"json":{"reason":"503_1"}})", "FatalErrorGoToTop", false},
        {"404", R"({"status":404,"json":{"reason":"404_1"}})", "FatalErrorGoToTop", false},
        {"200 empty body", R"({"raw":""})", "FatalErrorGoToTop", false},
        {"200 not JSON", R"({"raw":"ok"})", "FatalErrorGoToTop", false},
        {"200 meta null", R"({"meta":null})", "FatalErrorGoToTop", false},
        {"envelope status 500", R"({"meta":{"status":500,)" + sync + "}}", "FatalErrorGoToTop", false},
        {"another player", R"({"meta":{"player_id":43,)" + sync + "}}", "FatalErrorGoToTop", false},
        {"new resource version", R"({"meta":{"resource_version":"server-v2",)" + sync + "}}", "ResourceVersionGoToTop", false},
        {"unreadable window", R"({"meta":{"maintenance":{"start_datetime":"soon","end_datetime":""},)" + sync + "}}",
         "FatalErrorGoToTop", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The sink, host and queue live on through the whole loop, so records from the previous
        // case have to go before this one is judged.
        sink.Stored.clear();
        host.Opened.clear();
        // Script takes an array of replies, hence the brackets around the single object.
        server.Script("/player_name_set", "[" + c.reply + "]");
        int callbacks = 0;
        int withoutData = 0;
        Send<PlayerNameSetAPI>(Name(c.name), [&](RequestState, const HttpResponse*, JS::EmptyResponse* data,
                                                 const std::optional<std::string>&) {
            ++callbacks;
            // Adds 1 when the data pointer is null, so the total can be compared with the number
            // of callbacks.
            withoutData += data == nullptr;
            return ResponseBehaviour::Success;
        });
        Send<PlayerInfoGetAPI>(JS::PlayerInfoGetRequest{});  // waits behind it
        // There are two ways to finish: a failure shows as an open dialog, a success as a callback
        // with nothing left in flight.
        ASSERT_TRUE(PumpUntil([&] { return !host.Open.empty() || (callbacks > 0 && queue->Client().InFlight() == 0); }));
        // Counting only entries marked "p2", and not the size of Stored, ties the check to the
        // section scripted for this case.
        const auto withPresent = std::count_if(sink.Stored.begin(), sink.Stored.end(),
                                               [](const JS::SyncData& d) { return d.Present && d.Present->Version == "p2"; });
        EXPECT_EQ(withPresent, c.stored ? 1 : 0);
        if (c.dialog) {
            EXPECT_EQ(callbacks, c.heard ? 1 : 0);
            EXPECT_EQ(withoutData, c.heard ? 1 : 0);
            ASSERT_EQ(host.Opened, std::vector<std::string>{c.dialog});
            EXPECT_NE(queue->SendingMessageForDebug(), nullptr) << "held in flight behind its dialog";
            // The press is also what lets the loop go on. Until then the failed message stays in
            // flight and the request behind it stays queued, and the next case would wait behind
            // both.
            host.Press(ButtonCode::FirstButton);
            EXPECT_EQ(queue->SendingMessageForDebug(), nullptr);
            EXPECT_TRUE(queue->QueueForDebug().empty()) << "the dialog's button clears the queue";
            EXPECT_EQ(host.LockCount(), 0);
        } else {
            EXPECT_EQ(callbacks, 1);
            EXPECT_EQ(withoutData, 0);
            EXPECT_TRUE(host.Opened.empty());
            // Lets the request that waited behind the success go out before the next case starts.
            // It is the single one counted after the loop.
            ASSERT_TRUE(PumpUntil([&] { return queue->QueueForDebug().empty() && queue->Client().InFlight() == 0; }));
        }
        // Each case has to start with player 42 logged on, whatever the previous outcome did to
        // the session.
        Utilities::Session().UpdatePlayerID(42);
    }
    // Sixteen cases each queue one of these, but fifteen end in a dialog whose button drops it.
    EXPECT_EQ(server.Count("/player_info_get"), 1) << "only the request behind the success left";
}

TEST_F(HttpUtilitiesTest, MaintenanceReplyTakesOverTheWindowAndItsDialogClearsTheQueue) {
    server.Script("/player_name_set", R"([{"status":503,"json":{"message":"m","reason":"503_1","status":503,)"
                                      R"("maintenance":{"start_datetime":"2020-01-01 15:00:00","end_datetime":"2020-01-01 16:00:00"}}}])");
    Send<PlayerNameSetAPI>(Name("a"));
    // A deck save waits 30 seconds before it is due, so it is still in the queue when the
    // maintenance dialog opens.
    Send<PlayerDeckSetAPI>(Decks(2));
    ASSERT_TRUE(PumpUntil([&] { return !host.Open.empty(); }));
    EXPECT_EQ(host.Opened, std::vector<std::string>{"MaintenanceGoToTop"});
    ASSERT_TRUE(Utilities::Maintenance());
    // The window's text is read as it stands, with no time zone shift: "15:00:00" becomes
    // 15:00:00.
    EXPECT_EQ(Utilities::Maintenance()->Start(), Modules::Common::DateTime(2020, 1, 1, 15, 0, 0));
    // Closing the dialog counts as accepting it: it returns to the title just as its button does.
    host.Press(ButtonCode::CloseButton);
    EXPECT_EQ(host.TitleReturns, 1);
    EXPECT_TRUE(queue->QueueForDebug().empty());
    // A flush makes waiting saves due at once, so a count of 0 afterwards proves that the save was
    // dropped and is not just waiting out its delay.
    queue->Flush();
    Frames();
    EXPECT_EQ(server.Count("/player_deck_set"), 0);
}

TEST_F(HttpUtilitiesTest, TransportFailuresRetryAfterHalfOneAndTwoSecondsThenAskAndResendTheSameBytes) {
    // Four dropped connections cover the first attempt and its three retries. The fifth attempt
    // finds the script used up and gets an ordinary answer.
    server.Script("/player_name_set", R"([{"close":true},{"close":true},{"close":true},{"close":true}])");
    Send<PlayerNameSetAPI>(Name("again"));
    ASSERT_TRUE(PumpUntil([&] { return server.Count("/player_name_set") == 1 && queue->Client().InFlight() == 0; }));
    // Each pair is a wait in milliseconds and the number of attempts the server has seen once that
    // wait is over.
    for (const auto& step : {std::pair{500, 2}, std::pair{1000, 3}, std::pair{2000, 4}}) {
        const int waitMs = step.first;
        const int attempts = step.second;
        SCOPED_TRACE(waitMs);
        EXPECT_EQ(host.LockCount(), 1) << "a retry holds the lock";
        // Stops 1 ms short of the due time, then adds it. For the first step that is 0.499 s with
        // the count still at 1, then 0.001 s more and the count reaches 2, so a shorter or a
        // longer wait would both fail.
        Advance((waitMs - 1) / 1000.0);
        Frames();
        EXPECT_EQ(server.Count("/player_name_set"), attempts - 1);
        Advance(0.001);
        ASSERT_TRUE(PumpUntil([&] { return server.Count("/player_name_set") == attempts && queue->Client().InFlight() == 0; }));
    }
    ASSERT_EQ(host.Opened, std::vector<std::string>{"NetworkErrorQueryRetry"});
    // The lock is given up while the dialog asks, since the player must be able to answer it, and
    // is taken again when the retry is chosen.
    EXPECT_EQ(host.LockCount(), 0);
    host.Press(ButtonCode::FirstButton);
    EXPECT_EQ(host.LockCount(), 1);
    // Choosing to retry starts the waits over at half a second; it does not go on from two
    // seconds.
    Advance(0.5);
    ASSERT_TRUE(PumpUntil([&] { return server.Count("/player_name_set") == 5 && queue->Client().InFlight() == 0; }));
    EXPECT_EQ(queue->SendingMessageForDebug(), nullptr) << "the fifth answer succeeded";
    EXPECT_EQ(host.LockCount(), 0);

    const auto records = server.Requests();
    ASSERT_EQ(records.size(), 5u);
    // The clock moves 0.5 + 1 + 2 + 0.5 = 4 seconds between the first and the fifth attempt, yet
    // body and hash stay the same. A retry resends what was built once and does not fill the
    // envelope again, so the serial number does not change either.
    for (const auto& r : records) {
        EXPECT_EQ(r.body, records[0].body);
        EXPECT_EQ(r.headers.at("request-hash"), records[0].headers.at("request-hash"));
        EXPECT_TRUE(r.signatureOk);
    }
}

TEST_F(HttpUtilitiesTest, ATokenThatWouldInjectAHeaderFailsAsATransportErrorAndNothingIsSent) {
    // A stored login token is read back as it was written.
    Utilities::Session().UpdateAuthorization("tok\r\nX-Injected: yes");
    Send<PlayerNameSetAPI>(Name("injected"));
    // Nothing reaches the server here, so its counts cannot mark progress. The retry counter does:
    // 1 after the first failure, then 2 and 3, each after the usual wait.
    ASSERT_TRUE(PumpUntil([&] { return queue->NumRetry() == 1; }));
    Advance(0.5);
    ASSERT_TRUE(PumpUntil([&] { return queue->NumRetry() == 2; }));
    Advance(1.0);
    ASSERT_TRUE(PumpUntil([&] { return queue->NumRetry() == 3; }));
    Advance(2.0);
    // The fourth failure has no retry left and opens the dialog.
    ASSERT_TRUE(PumpUntil([&] { return !host.Open.empty(); }));
    EXPECT_EQ(host.Opened, std::vector<std::string>{"NetworkErrorQueryRetry"}) << "retried, then asked";
    EXPECT_EQ(server.Count("/player_name_set"), 0);
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(HttpUtilitiesTest, AFailureAfterTheEightSecondLimitAsksAtOnce) {
    server.Script("/player_name_set", R"([{"close":true},{"close":true}])");
    Send<PlayerNameSetAPI>(Name("late"));
    ASSERT_TRUE(PumpUntil([&] { return server.Count("/player_name_set") == 1 && queue->Client().InFlight() == 0; }));
    EXPECT_TRUE(host.Opened.empty());
    Advance(8.5);  // the retry is long due, and its failure falls past the limit
    ASSERT_TRUE(PumpUntil([&] { return !host.Open.empty(); }));
    // Only two attempts were made where the retry count alone would allow four: the elapsed time
    // ended the retries.
    EXPECT_EQ(server.Count("/player_name_set"), 2);
    EXPECT_EQ(host.Opened, std::vector<std::string>{"NetworkErrorQueryRetry"});
    // The second button gives up: the message is dropped and the player returns to the title. The
    // first button would have sent it again.
    host.Press(ButtonCode::SecondButton);
    EXPECT_EQ(host.TitleReturns, 1);
    EXPECT_EQ(queue->SendingMessageForDebug(), nullptr);
}

// Keeps the shared settings and shortens only the finish timeout, so that a reply which never
// comes fails quickly. This limit runs on real time, so Advance cannot trigger it.
class ShortTimeoutTest : public QueueFixture {
protected:
    HttpUtilitiesConfig Config() override {
        auto config = QueueFixture::Config();
        config.RequestToFinishTimeout = 0.3;  // real seconds: the peer never answers
        return config;
    }
};

TEST_F(ShortTimeoutTest, ATimeOutIsRetriedAndAnIgnoreListCannotCatchIt) {
    server.Script("/player_name_set", R"([{"never":true}])");
    int callbacks = 0;
    // A transport failure carries no reason. The ignore list holds texts that a missing reason
    // might be mistaken for, and none of them may match, or the callback would get a failure that
    // should be retried.
    Send<PlayerNameSetAPI>(Name("slow"),
                           [&](RequestState, const HttpResponse*, JS::EmptyResponse*, const std::optional<std::string>&) {
                               ++callbacks;
                               return ResponseBehaviour::Success;
                           },
                           true, std::vector<std::string>{"null", "0", ""});
    ASSERT_TRUE(PumpUntil([&] { return queue->NumRetry() == 1; }));
    EXPECT_EQ(callbacks, 0);
    Advance(0.5);
    // The single "never" reply is used up, so the retry is answered and the callback runs for the
    // first time.
    ASSERT_TRUE(PumpUntil([&] { return server.Count("/player_name_set") == 2 && queue->Client().InFlight() == 0; }));
    EXPECT_EQ(callbacks, 1);
}

TEST_F(HttpUtilitiesTest, TwoDeckSavesSendOneRequestThirtySecondsAfterTheLaterOne) {
    Send<PlayerDeckSetAPI>(Decks(1));
    Advance(10);
    Frames();
    Send<PlayerDeckSetAPI>(Decks(2));
    EXPECT_EQ(queue->QueueForDebug().size(), 1u);
    EXPECT_EQ(host.LockCount(), 1) << "the dropped save released its lock";
    // The first save was due at second 30 and the later one is due at second 40. This brings the
    // clock to 39.9, past the first time, and still nothing may go out; the last 0.1 s makes the
    // remaining save due.
    Advance(29.9);
    Frames();
    EXPECT_EQ(server.Count("/player_deck_set"), 0);
    Advance(0.1);
    ASSERT_TRUE(PumpUntil([&] { return server.Count("/player_deck_set") == 1 && queue->Client().InFlight() == 0; }));
    const auto records = server.Requests();
    ASSERT_EQ(records.size(), 1u);
    // The later save replaces the earlier one outright; nothing of the two is combined.
    EXPECT_EQ(BodyOf<JS::PlayerDeckSetRequest>(records[0]).ActiveDeckNo, 2);

    // A flush (a screen change) sends them at once.
    Send<PlayerDeckSetAPI>(Decks(3));
    Send<PlayerDeckSetAPI>(Decks(1));
    // No time passes between the saves and the flush, so only the flush can have made them due.
    // They still go out as one request, holding the later deck.
    queue->Flush();
    ASSERT_TRUE(PumpUntil([&] { return server.Count("/player_deck_set") == 2 && queue->Client().InFlight() == 0; }));
    EXPECT_EQ(BodyOf<JS::PlayerDeckSetRequest>(server.Requests()[1]).ActiveDeckNo, 1);
}

TEST_F(HttpUtilitiesTest, SameCardPurchasesMergeAndAnotherCardRequeuesTheFirstWithItsWaitRestarted) {
    Send<PlayerCardBuyAPI>(Buy(5, 1));
    Advance(2);
    // Same card, so this is added to the waiting purchase: 1 + 2 gives the count of 3 seen on the
    // wire, and the queue still holds one message.
    Send<PlayerCardBuyAPI>(Buy(5, 2));
    ASSERT_EQ(queue->QueueForDebug().size(), 1u);
    Advance(2);
    const auto reAppendedAt = queue->Now();
    // Card 7 cannot join card 5. This happens at second 4, and both purchases become due at second
    // 9, although card 5 was last added to at second 2. The first stays in front, so the order of
    // buying is kept.
    Send<PlayerCardBuyAPI>(Buy(7, 1));
    const auto& q = queue->QueueForDebug();
    ASSERT_EQ(q.size(), 2u);
    const auto tick = Modules::Common::TimeSpan::TicksPerSecond;
    // Due times are absolute and counted in ticks, so seconds have to be multiplied by
    // TicksPerSecond.
    EXPECT_EQ(q.front()->TimeToSend, reAppendedAt + 5 * tick) << "the first waits 5 s again";
    EXPECT_EQ(q.back()->TimeToSend, reAppendedAt + 5 * tick);
    // The queue's own due time lies one EstimatedTimeSpanToSend ahead of the front message's,
    // which allows for the time the sending takes.
    EXPECT_EQ(queue->TimeToSend(), reAppendedAt + 5 * tick - HttpUtilities::EstimatedTimeSpanToSend);
    EXPECT_EQ(host.LockCount(), 2) << "the re-queued purchase locks input again";

    Advance(5);
    ASSERT_TRUE(PumpUntil([&] { return server.Count("/player_card_buy") == 2 && queue->Client().InFlight() == 0; }));
    const auto records = server.Requests();
    ASSERT_EQ(records.size(), 2u);
    const auto first = BodyOf<JS::PlayerCardBuyRequest>(records[0]);
    const auto second = BodyOf<JS::PlayerCardBuyRequest>(records[1]);
    EXPECT_EQ(first.BuyCardId, 5);
    EXPECT_EQ(first.BuyCount, 3);
    EXPECT_EQ(second.BuyCardId, 7);
    EXPECT_EQ(second.BuyCount, 1);
}

TEST_F(HttpUtilitiesTest, RequestsWithTheirOwnCallbackNeverMerge) {
    auto callback = [](RequestState, const HttpResponse*, JS::PlayerCardBuyResponse*, const std::optional<std::string>&) {
        return ResponseBehaviour::Success;
    };
    // Merging would leave one answer for two requests, so a callback on either side must prevent
    // it. The three sends put the callback first on the waiting message and then on the new one,
    // and all three stay separate although card and count are equal.
    Send<PlayerCardBuyAPI>(Buy(5, 1), callback);  // a tail with a callback
    Send<PlayerCardBuyAPI>(Buy(5, 1));
    Send<PlayerCardBuyAPI>(Buy(5, 1), callback);  // a newcomer with a callback
    EXPECT_EQ(queue->QueueForDebug().size(), 3u);
    // Donations to one timeline item merge like purchases.
    JS::GuildCardPresentRequest donation;
    donation.ChatItemId = 9;
    donation.Count = 1;
    Send<GuildCardPresentAPI>(donation);
    // Same ChatItemId, so the counts add up to 3 and the queue grows from 3 to 4, not to 5.
    donation.Count = 2;
    Send<GuildCardPresentAPI>(donation);
    ASSERT_EQ(queue->QueueForDebug().size(), 4u);
    queue->Flush();
    // The donation was queued last and requests go out one at a time, so its arrival means that
    // the three purchases have already been sent. It is also why back() below is the donation.
    ASSERT_TRUE(PumpUntil([&] { return server.Count("/guild_card_present") == 1 && queue->Client().InFlight() == 0; }));
    EXPECT_EQ(server.Count("/player_card_buy"), 3);
    EXPECT_EQ(BodyOf<JS::GuildCardPresentRequest>(server.Requests().back()).Count, 3);
}

TEST_F(HttpUtilitiesTest, AnExceptionWhileCheckingOrInACallbackIsAFailureTheCallerHearsOf) {
    // A callback that throws after the checks passed.
    Send<PlayerNameSetAPI>(Name("throws"), [](RequestState, const HttpResponse*, JS::EmptyResponse*,
                                              const std::optional<std::string>&) -> ResponseBehaviour {
        // The lambda has no return statement, so its return type is spelled out above; otherwise
        // it would be deduced as void and not fit the callback's signature.
        throw std::runtime_error("caller bug");
    });
    ASSERT_TRUE(PumpUntil([&] { return !host.Open.empty(); }));
    EXPECT_EQ(host.Opened, std::vector<std::string>{"FatalErrorGoToTop"});
    host.Press(ButtonCode::FirstButton);

    // The envelope check throws on an unreadable window: the callback still hears of it, without data.
    host.Opened.clear();
    sink.Stored.clear();
    server.Script("/player_name_set", R"([{"meta":{"maintenance":{"start_datetime":"12:00 tomorrow"}}}])");
    std::vector<bool> heard;
    Send<PlayerNameSetAPI>(Name("bad window"), [&](RequestState state, const HttpResponse*, JS::EmptyResponse* data,
                                                   const std::optional<std::string>& reason) {
        // The transport itself succeeded, hence Finished. The reply names no reason, so the HTTP
        // status as text, "200", takes its place.
        EXPECT_EQ(state, RequestState::Finished);
        EXPECT_EQ(reason, "200");
        // One entry per call, holding whether data came with it. The expected {false} therefore
        // checks two things: a single call, and no data.
        heard.push_back(data != nullptr);
        // This answer does not save the request: the dialog still opens, because the failed check
        // has already decided the outcome.
        return ResponseBehaviour::Success;
    });
    ASSERT_TRUE(PumpUntil([&] { return !host.Open.empty(); }));
    EXPECT_EQ(host.Opened, std::vector<std::string>{"FatalErrorGoToTop"});
    EXPECT_EQ(heard, std::vector<bool>{false});
    EXPECT_TRUE(sink.Stored.empty());
}

TEST_F(HttpUtilitiesTest, IgnoredReasonsReachTheCallbackWhoseAnswerDecides) {
    server.Script("/player_info_get", R"([{"status":404,"json":{"reason":"404_1"}},{"status":404,"json":{"reason":"404_1"}}])");
    std::vector<std::optional<std::string>> reasons;
    // Builds a callback that gives a chosen answer. The answer is captured by copy because the
    // parameter is gone once the factory returns, while reasons lives until the end of the test
    // and can be held by reference.
    auto callback = [&](ResponseBehaviour answer) {
        return [&, answer](RequestState, const HttpResponse* response, JS::PlayerInfoGetResponse* data,
                           const std::optional<std::string>& reason) {
            // For an ignored failure the callback gets the raw response but no parsed data, so
            // callers that list a reason must be ready for a null pointer.
            EXPECT_EQ(data, nullptr);
            EXPECT_NE(response, nullptr);
            reasons.push_back(reason);
            return answer;
        };
    };
    Send<PlayerInfoGetAPI>(JS::PlayerInfoGetRequest{}, callback(ResponseBehaviour::Success), true,
                           std::vector<std::string>{"404_1"});
    // The second send must wait for this, or the check for no dialog could not be pinned on the
    // first answer.
    ASSERT_TRUE(PumpUntil([&] { return reasons.size() == 1 && queue->Client().InFlight() == 0; }));
    EXPECT_TRUE(host.Opened.empty());
    // Same reply, different answer: the callback's return value alone now opens the maintenance
    // dialog, though the server sent no window.
    Send<PlayerInfoGetAPI>(JS::PlayerInfoGetRequest{}, callback(ResponseBehaviour::GoTitleWithMaintenance), true,
                           std::vector<std::string>{"404_1"});
    ASSERT_TRUE(PumpUntil([&] { return !host.Open.empty(); }));
    EXPECT_EQ(host.Opened, std::vector<std::string>{"MaintenanceGoToTop"});
    EXPECT_EQ(reasons, (std::vector<std::optional<std::string>>{"404_1", "404_1"}));
}

TEST_F(HttpUtilitiesTest, WithoutTheCommonCheckTheCallbackSeesEveryOutcome) {
    // With the common check on, the dropped connection would be retried and the 500 would open a
    // dialog. Here each is handed to its callback once and nothing else happens.
    server.Script("/player_name_set", R"([{"close":true},{"status":500,"raw":"x"}])");
    std::vector<std::pair<RequestState, std::optional<std::string>>> seen;
    // Both are queued before any pumping. The queue sends them in order, one at a time, so the
    // first meets the dropped connection and the second the 500.
    for (int i = 0; i < 2; ++i) {
        Send<PlayerNameSetAPI>(Name("raw"),
                               [&](RequestState state, const HttpResponse*, JS::EmptyResponse*,
                                   const std::optional<std::string>& reason) {
                                   seen.emplace_back(state, reason);
                                   return ResponseBehaviour::Success;
                               },
                               false);
    }
    ASSERT_TRUE(PumpUntil([&] { return seen.size() == 2 && queue->Client().InFlight() == 0; }));
    EXPECT_EQ(seen[0], (std::pair<RequestState, std::optional<std::string>>{RequestState::Error, std::nullopt}));
    // The body is not JSON and gives no reason, so the status text is passed on. The dropped
    // connection had no status at all, which leaves the reason empty.
    EXPECT_EQ(seen[1], (std::pair<RequestState, std::optional<std::string>>{RequestState::Finished, "500"}));
    EXPECT_TRUE(host.Opened.empty());
}

TEST_F(HttpUtilitiesTest, ADialogMissingFromTheTableFallsBackSoTheQueueMovesOn) {
    // One reply each for the first two requests; the third gets the ordinary answer.
    server.Script("/player_name_set", R"([{"status":500,"json":{"reason":"500_4"}},{"status":500,"json":{"reason":"500_4"}}])");
    // This is the dialog that reason 500_4 asks for. With it gone from the table, the fatal error
    // dialog opens in its place.
    host.KnownDialogs.erase("ResourceVersionGoToTop");
    Send<PlayerNameSetAPI>(Name("a"));
    ASSERT_TRUE(PumpUntil([&] { return !host.Open.empty(); }));
    EXPECT_EQ(host.Opened, std::vector<std::string>{"FatalErrorGoToTop"});
    host.Press(ButtonCode::CloseButton);
    EXPECT_EQ(host.TitleReturns, 1);

    // With no dialog at all, the queue clears and returns to the title at once.
    host.KnownDialogs.clear();
    Send<PlayerNameSetAPI>(Name("b"));
    Send<PlayerInfoGetAPI>(JS::PlayerInfoGetRequest{});
    // One return came from closing the fallback dialog; the second comes with no button pressed.
    ASSERT_TRUE(PumpUntil([&] { return host.TitleReturns == 2; }));
    EXPECT_EQ(queue->SendingMessageForDebug(), nullptr);
    EXPECT_TRUE(queue->QueueForDebug().empty());
    EXPECT_EQ(host.LockCount(), 0);
    // Shows that the queue is usable again: a message still held in flight would keep this one
    // from leaving.
    Send<PlayerNameSetAPI>(Name("c"));
    ASSERT_TRUE(PumpUntil([&] { return server.Count("/player_name_set") == 3 && queue->Client().InFlight() == 0; }));
}

TEST_F(HttpUtilitiesTest, PauseMakesRequestsDueAndAResumeAfterAnHourClearsTheQueueFirst) {
    Send<PlayerDeckSetAPI>(Decks(1));
    // The save would otherwise wait 30 seconds. The clock does not move before it arrives, so the
    // pause alone made it due.
    queue->OnApplicationPause(true);
    ASSERT_TRUE(PumpUntil([&] { return server.Count("/player_deck_set") == 1 && queue->Client().InFlight() == 0; }));

    server.Script("/player_name_set", R"([{"hold":true}])");
    Send<PlayerNameSetAPI>(Name("held"));
    ASSERT_TRUE(PumpUntil([&] { return server.Count("/player_name_set") == 1; }));
    // Queued behind the held request, so that the clearing has both a message in flight and a
    // waiting one to drop.
    Send<PlayerDeckSetAPI>(Decks(2));
    Advance(59 * 60);
    queue->OnApplicationPause(false);
    EXPECT_EQ(host.TitleReturns, 0) << "59 minutes is not an hour";
    // Pausing again does not restart the measure: 59 minutes and then 60 seconds make up the hour,
    // and the resume that follows clears the queue.
    queue->OnApplicationPause(true);
    Advance(60);
    queue->OnApplicationPause(false);
    EXPECT_EQ(host.TitleReturns, 1);
    EXPECT_TRUE(queue->QueueForDebug().empty()) << "nothing goes out under the next login";
    EXPECT_EQ(queue->SendingMessageForDebug(), nullptr);
    // The answer arrives after its message was dropped. The client still has to finish with it,
    // but no callback result or dialog may come of it.
    server.Release("/player_name_set");
    ASSERT_TRUE(PumpUntil([&] { return queue->Client().InFlight() == 0; }));
    Frames();
    EXPECT_TRUE(host.Opened.empty()) << "the dropped request's answer is ignored";
    // Still only the save from the first pause; the one for deck 2 never left.
    EXPECT_EQ(server.Count("/player_deck_set"), 1);

    // A player who is not logged on is never sent.
    Utilities::Session().UpdatePlayerID(-1);
    // Two hours is well past the limit, so only the missing login keeps the number of returns at
    // 1.
    Advance(2 * 3600);
    queue->OnApplicationPause(false);
    EXPECT_EQ(host.TitleReturns, 1);
}

TEST_F(HttpUtilitiesTest, PlayStopsOnceAMinuteBeforeAKnownMaintenance) {
    JS::CommonResponseDefinitionsMaintenance window;
    window.StartDatetime = "2020-01-01 12:10:00";
    Utilities::SetMaintenance(MaintenanceDef(window, clock.UtcNow()));
    // From 12:00:00 this reaches 12:08:59, one second before the stop at 12:09:00, which is one
    // minute ahead of the window's start at 12:10:00.
    Advance(8 * 60 + 59);
    Frames(2);
    EXPECT_TRUE(host.Opened.empty());
    // Still waiting out its delay when play stops: an answer from the peer, which knows no window,
    // would clear the one set here.
    Send<PlayerDeckSetAPI>(Decks(1));
    Advance(1);
    Frames(2);
    EXPECT_EQ(host.Opened, std::vector<std::string>{"MaintenanceGoToTop"});
    // Stopping play logs the player off before any button is pressed.
    EXPECT_FALSE(Utilities::Session().IsLogon());
    EXPECT_EQ(Utilities::Session().Authorization(), "token-of-player-42") << "the token survives the reset";
    Frames(2);
    EXPECT_EQ(host.Opened.size(), 1u) << "fires once";
    host.Press(ButtonCode::FirstButton);
    EXPECT_EQ(host.TitleReturns, 1);
    EXPECT_TRUE(queue->QueueForDebug().empty());
    EXPECT_EQ(server.Count("/player_deck_set"), 0);
    // The window outlives its dialog: the battle check still finds it, answers true and opens a
    // warning of its own.
    EXPECT_TRUE(Utilities::CheckBanBattleForMaintenance());
    EXPECT_EQ(host.Opened.back(), "MaintenanceWarning");
}

TEST_F(HttpUtilitiesTest, TheDebugRequestLogHoldsNoSecret) {
#ifdef NDEBUG
    GTEST_SKIP() << "the debug request log is compiled out of this build";
#endif
    JS::PlayerLoginByTransferCodeRequest login;
    login.Code = "TRANSFER-SECRET";
    // Secrets travel both ways here: the transfer code in the request body, and a new access token
    // in the reply. The session's present token is looked for as well.
    server.Script("/player_login_by_transfer_code", R"([{"extra":{"access_token":"NEW-TOKEN-SECRET"}}])");
    Send<PlayerLoginByTransferCodeAPI>(login);
    ASSERT_TRUE(PumpUntil([&] { return host.Logs.size() == 1; }));
    const auto& entry = host.Logs[0];
    EXPECT_NE(entry.Uri.find("/player_login_by_transfer_code"), std::string::npos);
    for (const auto* secret : {"TRANSFER-SECRET", "NEW-TOKEN-SECRET", "token-of-player-42"}) {
        EXPECT_EQ(entry.RedactedBody.find(secret), std::string::npos) << secret;
    }
    // The request hash is computed over the token, so it has to stay out of the log too. The
    // server's record supplies the value to search for.
    const auto hash = server.Requests().at(0).headers.at("request-hash");
    EXPECT_EQ(entry.RedactedBody.find(hash), std::string::npos);
}

TEST_F(HttpUtilitiesTest, TheDebugSendDelayHoldsEachSend) {
    queue->SetAPIDelay(1.0);
    Send<PlayerNameSetAPI>(Name("slowly"));
    Frames();
    EXPECT_EQ(server.Count("/player_name_set"), 0);
    // The message is taken off the queue before the delay starts, so it holds back those behind it
    // just as a request on the wire would.
    ASSERT_NE(queue->SendingMessageForDebug(), nullptr) << "in flight while it waits";
    // The message has no due time of its own; the whole wait comes from the debug delay.
    EXPECT_EQ(queue->SendingMessageForDebug()->TimeToSend, 0);
    Advance(1.0);
    ASSERT_TRUE(PumpUntil([&] { return server.Count("/player_name_set") == 1 && queue->Client().InFlight() == 0; }));
    EXPECT_EQ(queue->SendingMessageForDebug(), nullptr);
}

TEST_F(HttpUtilitiesTest, AnUnknownCertificateIsRefusedAndATrustedOneServes) {
    // Failing instead of skipping keeps a machine without the tool from passing this test
    // unnoticed.
    if (std::system("command -v openssl >/dev/null 2>&1") != 0) FAIL() << "the openssl command is needed";
    // The process id in the name keeps test runs on one machine from sharing a directory.
    const auto dir = std::filesystem::temp_directory_path() / ("zv-webapi-tls-" + std::to_string(::getpid()));
    // The certificate names both the host name and the loopback address, so a refusal below comes
    // from the unknown issuer and not from a name mismatch.
    ASSERT_TRUE(TestSupport::MakeTestCertificate(dir, "localhost", "DNS:localhost,IP:127.0.0.1"));
    const auto pem = (dir / "localhost.pem").string();
    TestSupport::GameApiServer tls({"--tls-cert", pem, "--tls-key", (dir / "localhost.key").string()});
    ASSERT_TRUE(tls.Running());
    // This is a second server apart from the fixture's, so it needs the ordinary answer fields set
    // again, and the API path has to be pointed at it.
    tls.Defaults(R"({"resource_version_client":"client-v1","response_datetime":"2020-01-01 12:00:00"})");
    Utilities::SetApiServerPath(tls.Url("https") + "/api");

    // Unknown issuer: a transport failure, retried, never answered by the peer.
    Send<PlayerNameSetAPI>(Name("tls"));
    ASSERT_TRUE(PumpUntil([&] { return queue->NumRetry() == 1; }));
    EXPECT_EQ(tls.Count("/player_name_set"), 0);
    queue->Clear();

    auto config = Config();
    // The server's own certificate doubles as the CA file, which is enough for the client to
    // accept it.
    config.Http.CaFile = pem;
    // The CA file is passed in when the queue is constructed, so a new queue is needed. It is
    // built before the old one is destroyed, and both use the same clock, host and sink.
    queue = std::make_unique<HttpUtilities>(clock, host, &sink, config);
    Send<PlayerNameSetAPI>(Name("tls"));
    ASSERT_TRUE(PumpUntil([&] { return tls.Count("/player_name_set") == 1 && queue->Client().InFlight() == 0; }));
    EXPECT_EQ(queue->SendingMessageForDebug(), nullptr);
    EXPECT_TRUE(host.Opened.empty());
    EXPECT_TRUE(tls.Requests().at(0).signatureOk);
    std::filesystem::remove_all(dir);
}
