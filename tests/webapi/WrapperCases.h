#pragma once
// One row per endpoint wrapper, and the paths every row is walked through: logged out, no queue to
// send through, a fatal answer, an answer whose envelope cannot be read, transport failures retried
// automatically and then by the player, and a plain success whose body must be the record the wrapper
// built, byte for byte.

#include "WrapperFixture.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace WebApiTest {

// What the caller heard, one entry per callback run: "ok" for the success value, "fail" for the failure
// value (null, false, the not-found call).
using Heard = std::vector<std::string>;

struct WrapperCase {
    std::string name;
    std::string path;
    std::function<void(Heard&)> send;
    // The JSON the wrapper should send, given the body the peer received (whose envelope the queue
    // filled at the send).
    std::function<std::string(const std::string& received)> expectedBody;
    bool hasCallback = true;
    // The loading animation's delay of the input lock, seconds; none for no lock.
    std::optional<double> lockAnimation;
    // What send records for the success and the failure value (a callback without arguments records
    // the same for both).
    std::string ok = "ok";
    std::string fail = "fail";
};

inline WrapperCase Case(std::string name, std::string path, std::function<void(Heard&)> send,
                        std::function<std::string(const std::string&)> expectedBody, std::optional<double> lockAnimation) {
    WrapperCase c;
    c.name = std::move(name);
    c.path = std::move(path);
    c.send = std::move(send);
    c.expectedBody = std::move(expectedBody);
    c.lockAnimation = lockAnimation;
    return c;
}

template <class Req>
std::function<std::string(const std::string&)> BodyIs(Req expected) {
    return [expected](const std::string& received) {
        Req record = expected;
        record.Meta = Zorvane::Json::JsonMapper::ToObject<Req>(received).Meta;
        return Zorvane::Json::JsonMapper::ToJson(record);
    };
}

inline std::string OkIf(bool ok) { return ok ? "ok" : "fail"; }

class WrapperCaseFixture : public WrapperFixture {
protected:
    void SetUp() override {
        WrapperFixture::SetUp();
        host.KnownDialogs.insert({"GuildRejectRequestAgain", "GuildRequestedMoreThanOnce", "GuildApplication"});
    }

    static Heard FailureHeard(const WrapperCase& c) { return c.hasCallback ? Heard{c.fail} : Heard{}; }
    static Heard SuccessHeard(const WrapperCase& c) { return c.hasCallback ? Heard{c.ok} : Heard{}; }

    void ResetHost() {
        host.Open.clear();
        host.Opened.clear();
        host.TitleReturns = 0;
    }

    // Logged out: the caller hears its failure at once and nothing is queued or sent.
    void WalkLoggedOut(const WrapperCase& c) {
        SCOPED_TRACE(c.name + " logged out");
        const int before = server.Count(c.path);
        Utilities::Session().UpdatePlayerID(-1);
        Heard heard;
        c.send(heard);
        EXPECT_EQ(heard, FailureHeard(c));
        EXPECT_TRUE(queue->QueueForDebug().empty());
        EXPECT_EQ(queue->SendingMessageForDebug(), nullptr);
        Utilities::Session().UpdatePlayerID(42);
        queue->Flush();
        Frames(5);
        EXPECT_EQ(server.Count(c.path), before);
    }

    // No request queue: nothing can be sent, and the caller hears its failure at once.
    void WalkNoQueue(const WrapperCase& c) {
        SCOPED_TRACE(c.name + " no queue");
        queue.reset();
        Heard heard;
        c.send(heard);
        EXPECT_EQ(heard, FailureHeard(c));
        queue = std::make_unique<HttpUtilities>(clock, host, &storeSink, Config());
    }

    // A fatal answer ends at the title; the caller is never called, not even after the button.
    void WalkFatal(const WrapperCase& c) {
        SCOPED_TRACE(c.name + " fatal");
        ResetHost();
        server.Script(c.path, R"([{"status":500,"json":{"reason":"500_1","status":500,"message":"m"}}])");
        Heard heard;
        c.send(heard);
        queue->Flush();
        ASSERT_TRUE(PumpUntil([&] { return !host.Open.empty(); }));
        EXPECT_EQ(host.Opened, std::vector<std::string>{"FatalErrorGoToTop"});
        EXPECT_TRUE(heard.empty());
        host.Press(ButtonCode::FirstButton);
        EXPECT_EQ(host.TitleReturns, 1);
        Frames(5);
        EXPECT_TRUE(heard.empty());
        EXPECT_EQ(host.LockCount(), 0);
    }

    // An answer whose envelope cannot be read: the caller hears its failure once, then the queue goes to
    // the title.
    void WalkUnreadableEnvelope(const WrapperCase& c) {
        SCOPED_TRACE(c.name + " unreadable envelope");
        ResetHost();
        server.Script(c.path, R"([{"meta":{"maintenance":{"start_datetime":"soon","end_datetime":""}}}])");
        Heard heard;
        c.send(heard);
        queue->Flush();
        ASSERT_TRUE(PumpUntil([&] { return !host.Open.empty(); }));
        EXPECT_EQ(host.Opened, std::vector<std::string>{"FatalErrorGoToTop"});
        EXPECT_EQ(heard, FailureHeard(c));
        host.Press(ButtonCode::FirstButton);
        EXPECT_EQ(host.TitleReturns, 1);
        Frames(5);
        EXPECT_EQ(heard, FailureHeard(c));
        Utilities::SetMaintenance(std::nullopt);
    }

    // A lost connection is resent automatically; the next, past the retry limit, asks the player, whose
    // resend succeeds: three attempts of the same bytes and one answer for the caller.
    void WalkRetried(const WrapperCase& c) {
        SCOPED_TRACE(c.name + " retried");
        ResetHost();
        const int before = server.Count(c.path);
        server.Script(c.path, R"([{"close":true},{"close":true}])");
        Heard heard;
        c.send(heard);
        queue->Flush();
        ASSERT_TRUE(PumpUntil([&] { return server.Count(c.path) == before + 1 && queue->Client().InFlight() == 0; }));
        Advance(8.5);  // the automatic resend is due, and its failure falls past the limit
        ASSERT_TRUE(PumpUntil([&] { return !host.Open.empty(); }));
        EXPECT_EQ(host.Opened, std::vector<std::string>{"NetworkErrorQueryRetry"});
        EXPECT_TRUE(heard.empty());
        host.Press(ButtonCode::FirstButton);
        Advance(0.5);
        ASSERT_TRUE(PumpUntilIdle());
        EXPECT_EQ(server.Count(c.path), before + 3);
        EXPECT_EQ(heard, SuccessHeard(c));
        EXPECT_EQ(host.TitleReturns, 0);
        EXPECT_EQ(host.LockCount(), 0);
    }

    // A plain success: one answer, the lock the wrapper asks for, and the body of its record.
    void WalkSuccess(const WrapperCase& c) {
        SCOPED_TRACE(c.name + " success");
        ResetHost();
        const auto before = RequestsTo(c.path).size();
        const auto locksBefore = host.AnimationStarts.size();
        Heard heard;
        c.send(heard);
        if (c.lockAnimation) {
            EXPECT_EQ(host.LockCount(), 1);
            ASSERT_EQ(host.AnimationStarts.size(), locksBefore + 1);
            EXPECT_NEAR(static_cast<double>(host.AnimationStarts.back() - queue->Now()),
                        *c.lockAnimation * HttpUtilities::TicksPerSecond, 10.0);
        } else {
            EXPECT_EQ(host.LockCount(), 0);
        }
        queue->Flush();
        ASSERT_TRUE(PumpUntilIdle());
        EXPECT_EQ(heard, SuccessHeard(c));
        EXPECT_TRUE(host.Opened.empty());
        const auto sent = RequestsTo(c.path);
        ASSERT_EQ(sent.size(), before + 1);
        EXPECT_EQ(sent.back().body, c.expectedBody(sent.back().body));
    }

    void WalkAll(const std::vector<WrapperCase>& cases) {
        for (const auto& c : cases) {
            WalkLoggedOut(c);
            WalkNoQueue(c);
            WalkSuccess(c);
            WalkRetried(c);
            WalkFatal(c);
            WalkUnreadableEnvelope(c);
        }
    }
};

}  // namespace WebApiTest
