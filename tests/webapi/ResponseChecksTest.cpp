// The status table and the envelope check as plain functions of the session and the clocks.
#include "webapi/Utilities.h"

#include "foundation/Errors.h"
#include "platform/http/HttpClient.h"
#include "platform/prefstore/MemoryPrefStore.h"
#include "prefs/PlayerPrefs.h"
#include "schema/WebApiEnvelope.h"

#include <gtest/gtest.h>

using namespace Modules;
using Modules::Common::DateTime;
using Platform::Http::HttpResponse;
using Platform::Http::RequestState;
namespace JS = Zorvane::JsonSchema;

namespace {

// Runs the checks without a server or a queue: preferences live in memory, the clock is set by
// hand, and the session starts from known values that PassingMeta matches.
class ResponseChecksTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The session, the window and the clock belong to Utilities and outlive a single test, so
        // they are cleared both here and in TearDown.
        Utilities::ResetState();
        Utilities::SetMaintenance(std::nullopt);
        // Preferences must be attached to their store before SetupSystem can use them. Store,
        // clock and host are members of this fixture, so TearDown detaches them before they are
        // destroyed.
        PlayerPrefs::Attach(store, clock, prefsHost);
        PlayerPrefs::SetupSystem();
        Utilities::SetDeviceClock(clock);
        auto& session = Utilities::Session();
        session.UpdateAuthorization("t");
        session.UpdatePlayerID(42);
        // A number that differs from what a passing reply leaves behind, so a takeover can be
        // seen.
        session.UpdateLastSerialNo(7);
        session.SetServerResourceVersion("server-v1");
        session.SetClientResourceVersion("client-v1");
    }
    void TearDown() override {
        Utilities::SetMaintenance(std::nullopt);
        PlayerPrefs::Detach();
        Utilities::ResetState();
    }
    // An envelope that passes the checks against the session of SetUp. Tests spoil one thing at a
    // time, so a failure has a single cause.
    static JS::ResponseMeta PassingMeta() {
        JS::ResponseMeta meta;
        meta.Status = 200;
        meta.PlayerId = 42;
        meta.ResourceVersion = "server-v1";
        meta.ResourceVersionClient = "client-v1";
        // A check that succeeds stores the number after this one, 31.
        meta.SerialNumber = 30;
        // Equal to the fixture's clock, which makes the resulting offset 0.
        meta.ResponseDatetime = "2020-01-01 12:00:00";
        return meta;
    }

    Platform::PrefStore::MemoryPrefStore store;
    // Stands still until a test moves it, so time differences come out exact.
    Modules::Common::ManualClock clock{DateTime(2020, 1, 1, 12, 0, 0)};
    WebApiPrefsHost prefsHost;
};

// Builds a response from a code and a body. The reason is not set here, because CheckHTTPStatus
// receives it as an argument of its own.
HttpResponse Status(int status, std::string body = "") {
    HttpResponse r;
    r.StatusCode = status;
    r.Body = std::move(body);
    return r;
}

}  // namespace

// The request state decides first: errors and timeouts may be retried, while aborted or unfinished
// requests end at the title. For a finished request the status decides next, and the reason counts
// only together with its own status, so "500_4" asks for a resource update with 500 but is a plain
// error with 404.
TEST_F(ResponseChecksTest, TheStatusTable) {
    // A body with a readable window. It leads to maintenance only with status 503 and reason
    // "503_1"; the rows with "503" and "503_2" reuse it to show that the window alone is not
    // enough.
    const std::string window = R"({"reason":"503_1","maintenance":{"start_datetime":"2020-01-02 00:00:00","end_datetime":""}})";
    const struct {
        RequestState state;
        int status;  // 0: no response object
        std::optional<std::string> reason;
        std::string body;
        ResponseBehaviour expected;
        // Defaults to false, so the one row that takes over a window has to say so.
        bool setsWindow = false;
    } rows[] = {
        {RequestState::Finished, 200, "200", "", ResponseBehaviour::Success},
        {RequestState::Finished, 302, "302", "", ResponseBehaviour::Success},
        {RequestState::Finished, 399, "399", "", ResponseBehaviour::Success},
        {RequestState::Finished, 503, "503_1", window, ResponseBehaviour::GoTitleWithMaintenance, true},
        {RequestState::Finished, 503, "503_1", R"({"reason":"503_1"})", ResponseBehaviour::GoTitleWithError},
        {RequestState::Finished, 503, "503_1", "not json", ResponseBehaviour::GoTitleWithError},
        {RequestState::Finished, 503, "503_1", R"({"maintenance":{"start_datetime":"later"}})", ResponseBehaviour::GoTitleWithError},
        {RequestState::Finished, 503, "503", window, ResponseBehaviour::GoTitleWithError},
        {RequestState::Finished, 503, "503_2", window, ResponseBehaviour::GoTitleWithError},
        {RequestState::Finished, 500, "500_4", "", ResponseBehaviour::GoTitleWithResourceUpdate},
        {RequestState::Finished, 500, "500", "", ResponseBehaviour::GoTitleWithError},
        {RequestState::Finished, 401, "401_7", "", ResponseBehaviour::GoTitleWithRedirect},
        {RequestState::Finished, 401, "401_8", "", ResponseBehaviour::GoTitleWithClientUpdate},
        {RequestState::Finished, 401, "401_3", "", ResponseBehaviour::GoTitleWithError},
        {RequestState::Finished, 400, "400", "", ResponseBehaviour::GoTitleWithError},
        {RequestState::Finished, 404, "500_4", "", ResponseBehaviour::GoTitleWithError},
        {RequestState::Finished, 422, "422_1", "", ResponseBehaviour::GoTitleWithError},
        {RequestState::Error, 0, std::nullopt, "", ResponseBehaviour::Retry},
        {RequestState::ConnectionTimedOut, 0, std::nullopt, "", ResponseBehaviour::Retry},
        {RequestState::TimedOut, 0, std::nullopt, "", ResponseBehaviour::Retry},
        {RequestState::Aborted, 0, std::nullopt, "", ResponseBehaviour::GoTitleWithError},
        {RequestState::Processing, 0, std::nullopt, "", ResponseBehaviour::GoTitleWithError},
        {RequestState::Initial, 0, std::nullopt, "", ResponseBehaviour::GoTitleWithError},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(static_cast<int>(row.state)) + " " + std::to_string(row.status) + " " +
                     row.reason.value_or("(none)") + " " + row.body);
        // Cleared for each row, or the window set by the maintenance row would still be there for
        // the rows after it.
        Utilities::SetMaintenance(std::nullopt);
        const auto response = Status(row.status, row.body);
        // Status 0 passes a null response, as for a request that got no answer.
        EXPECT_EQ(Utilities::CheckHTTPStatus(row.state, row.status ? &response : nullptr, row.reason), row.expected);
        // A missing or unreadable window must leave none behind, not a half-built one.
        EXPECT_EQ(Utilities::Maintenance().has_value(), row.setsWindow);
    }
}

// Follows the order of the check: the window is taken over first, then the resource versions are
// compared, then status and player. The serial number and the clock offset are stored after all of
// these have passed.
TEST_F(ResponseChecksTest, TheEnvelopeCheckStepByStep) {
    // A passing envelope takes over the serial number and the clock offset and clears the window.
    JS::CommonResponseDefinitionsMaintenance window;
    window.StartDatetime = "2020-01-05 00:00:00";
    // A window is put in place beforehand, because the passing envelope carries none and is
    // expected to remove it.
    Utilities::SetMaintenance(MaintenanceDef(window, clock.UtcNow()));
    EXPECT_EQ(Utilities::Check(PassingMeta()), ResponseBehaviour::Success);
    EXPECT_FALSE(Utilities::Maintenance());
    // The reply's 30 plus one, in place of the 7 from SetUp.
    EXPECT_EQ(Utilities::Session().LastSerialNo(), 31);

    // The third row breaks a version and the status at once. It expects the resource update, which
    // fixes the order: versions are compared before the status.
    const struct {
        const char* name;
        std::function<void(JS::ResponseMeta&)> change;
        ResponseBehaviour expected;
    } steps[] = {
        {"server resource version", [](JS::ResponseMeta& m) { m.ResourceVersion = "server-v2"; }, ResponseBehaviour::GoTitleWithResourceUpdate},
        {"client resource version", [](JS::ResponseMeta& m) { m.ResourceVersionClient = "client-v0"; }, ResponseBehaviour::GoTitleWithResourceUpdate},
        {"both versions and a bad status", [](JS::ResponseMeta& m) { m.ResourceVersion = "x"; m.Status = 500; }, ResponseBehaviour::GoTitleWithResourceUpdate},
        {"status", [](JS::ResponseMeta& m) { m.Status = 201; }, ResponseBehaviour::GoTitleWithError},
        {"another player", [](JS::ResponseMeta& m) { m.PlayerId = 41; }, ResponseBehaviour::GoTitleWithError},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        // Neither 7 nor the offset 5 below is what this envelope would store, which is 31 and 0,
        // so a takeover that comes too early is noticed.
        Utilities::Session().UpdateLastSerialNo(7);
        PlayerPrefs::SetUserTimeOffset(5);
        auto meta = PassingMeta();
        // The window goes into the envelope itself, so it can be found afterwards although the
        // check fails.
        meta.Maintenance = window;
        step.change(meta);
        EXPECT_EQ(Utilities::Check(meta), step.expected);
        EXPECT_TRUE(Utilities::Maintenance()) << "the window is taken over before the other checks";
        EXPECT_EQ(Utilities::Session().LastSerialNo(), 7) << "a failed check takes over no serial number";
        EXPECT_EQ(PlayerPrefs::UserTimeOffset(), 5) << "nor the clock";
    }

    // A session without versions matches no reply.
    Utilities::Session().SetServerResourceVersion(std::nullopt);
    // The missing version counts as a mismatch and not as "nothing to compare".
    EXPECT_EQ(Utilities::Check(PassingMeta()), ResponseBehaviour::GoTitleWithResourceUpdate);
    // Put back because the last check in this test has to get past the version comparison.
    Utilities::Session().SetServerResourceVersion("server-v1");

    // An unreadable window is an error for the caller to classify, and nothing is taken over.
    auto bad = PassingMeta();
    bad.Maintenance = JS::CommonResponseDefinitionsMaintenance{"tomorrow", ""};
    Utilities::Session().UpdateLastSerialNo(7);
    // Check lets the error out, whereas CheckHTTPStatus turns an unreadable window into
    // GoTitleWithError. Callers of Check therefore need a handler of their own.
    EXPECT_THROW(Utilities::Check(bad), Common::FormatError);
    EXPECT_EQ(Utilities::Session().LastSerialNo(), 7);

    // The serial number wraps like the server's counter.
    auto last = PassingMeta();
    // One more than the largest value has to come out as the smallest. Plain signed addition would
    // be undefined behaviour in C++, so the step needs arithmetic that wraps.
    last.SerialNumber = std::numeric_limits<std::int32_t>::max();
    EXPECT_EQ(Utilities::Check(last), ResponseBehaviour::Success);
    EXPECT_EQ(Utilities::Session().LastSerialNo(), std::numeric_limits<std::int32_t>::min());
}

// The offset is the server's time minus the device's, with the fraction cut off. 90.9 becomes 90
// and -90.9 becomes -90, where rounding down would give -91.
TEST_F(ResponseChecksTest, TheClockOffsetIsWholeSecondsTowardZero) {
    const struct {
        double deviceShift;  // seconds the device clock is moved from 12:00:00
        const char* server;
        std::optional<std::int32_t> offset;  // none: unchanged
    } cases[] = {
        {-90.9, "2020-01-01 12:00:00", 90},   // server 90.9 s ahead
        {90.9, "2020-01-01 12:00:00", -90},   // server 90.9 s behind
        {0, "2020-01-01 12:00:00", 0},
        {0, "2020-01-02 12:00:00", 86400},
        {0, "2020-01-01T12:00:00", std::nullopt},  // only the exact form counts
        {0, "2020-01-01 12:00", std::nullopt},
        {0, "2020-02-30 12:00:00", std::nullopt},
        {0, " 2020-01-01 12:00:00", std::nullopt},
        {0, "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.server) + " shift " + std::to_string(c.deviceShift));
        // Counted from noon and not from the clock's present value, so the shifts of earlier cases
        // do not add up.
        clock.SetUtcNow(DateTime(2020, 1, 1, 12, 0, 0).AddSeconds(c.deviceShift));
        // None of the cases yields 1234, so finding it afterwards means that the offset was left
        // alone.
        PlayerPrefs::SetUserTimeOffset(1234);
        auto meta = PassingMeta();
        meta.ResponseDatetime = c.server;
        // An unreadable server time is no reason to refuse the reply; the check succeeds and skips
        // the offset. An unreadable maintenance window, in contrast, throws.
        EXPECT_EQ(Utilities::Check(meta), ResponseBehaviour::Success);
        EXPECT_EQ(PlayerPrefs::UserTimeOffset(), c.offset.value_or(1234));
    }
}

TEST_F(ResponseChecksTest, TheRequestEnvelopeComesFromTheSessionAndTheAdjustedClock) {
    // Four parts go in and three are sent: the last one, 77, is cut off.
    Utilities::SetApplicationVersion("2.0.1.77");
    // The device clock stands at 12:00:00, so a request is stamped 12:00:30, the server's time as
    // last estimated.
    PlayerPrefs::SetUserTimeOffset(30);
    JS::DataHash hash;
    hash.Present = "p";
    hash.Mission = "m";
    JS::RequestMeta meta;
    // Filled in by the sender before the call, since UpdateRequestMeta must leave this part as it
    // finds it.
    meta.KpiLog = JS::KPILog{};
    meta.KpiLog->Device.DeviceName = "phone";
    // The versions are passed in by the caller, so this function needs no player store.
    Utilities::UpdateRequestMeta(meta, hash);
    EXPECT_EQ(meta.RequestDatetime, "2020-01-01 12:00:30");
    EXPECT_EQ(meta.PlayerId, 42);
    EXPECT_EQ(meta.Os, "android");
    EXPECT_EQ(meta.AppVersion, "2.0.1");
    // Of the session's two versions it is the server's that travels, not "client-v1".
    EXPECT_EQ(meta.ResourceVersion, "server-v1");
    // The number is sent exactly as stored; the step by one was made when the last reply was
    // checked.
    EXPECT_EQ(meta.SerialNumber, 7);
    EXPECT_EQ(meta.DataHash.Present, "p");
    EXPECT_EQ(meta.DataHash.Mission, "m");
    ASSERT_TRUE(meta.KpiLog);
    EXPECT_EQ(meta.KpiLog->Device.DeviceName, "phone") << "the KPI record is the sender's";
}
