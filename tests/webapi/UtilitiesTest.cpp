/*
 * Exercises the process-wide settings of the web API layer (server code, base URLs, session, login
 * token, app version, time zone) together with the player preferences that follow them. Both sides
 * are reached through static calls, so state would leak from one test to the next; the fixture
 * clears it before and after each test and attaches an in-memory store. Tests drive one side and
 * read the other: a server code set through Utilities shows up in the preference prefix, and a
 * login token lands in both the session and the preferences.
 */
#include "webapi/Utilities.h"

#include "platform/prefstore/MemoryPrefStore.h"
#include "prefs/PlayerPrefs.h"
#include "webapi/EnvironmentConstants.h"

#include <gtest/gtest.h>

using namespace Modules;
using PP = Modules::PlayerPrefs;

namespace {

class UtilitiesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The reset must come before SetupSystem, which copies the current server code into the
        // preference prefix; a code left by an earlier test would otherwise decide which keys this
        // test reads and writes.
        Utilities::ResetState();
        PP::Attach(store, clock, host);
        PP::SetupSystem();
    }
    void TearDown() override {
        // Detach while the store, clock and host still exist: they are fixture members, destroyed
        // only after TearDown returns.
        PP::Detach();
        Utilities::ResetState();
    }

    Platform::PrefStore::MemoryPrefStore store;
    Common::ManualClock clock;
    WebApiPrefsHost host;
};

const std::string kApi(EnvironmentConstants::DefaultApiServerPath);
const std::string kResources(EnvironmentConstants::DefaultResourceServerPath);

}  // namespace

TEST_F(UtilitiesTest, TheServerCodeDrivesThePreferencePrefix) {
    EXPECT_EQ(Utilities::ServerCode(), "production");
    EXPECT_EQ(PP::VariantPrefix(), "production.");
    // Saved under the production prefix. The id reads -1 after the switch to staging and 5 again
    // after the switch back, so a switch changes which keys are read and erases nothing.
    PP::SetPlayerID(5);

    Utilities::SetServerCode("staging");
    EXPECT_EQ(Utilities::ServerCode(), "staging");
    EXPECT_EQ(PP::ServerVariant(), "staging");
    EXPECT_EQ(PP::PlayerID(), -1);

    // Setting the stored code again does nothing, not even the variant update.
    PP::SetServerVariant("marker");
    Utilities::SetServerCode("staging");
    EXPECT_EQ(PP::ServerVariant(), "marker");

    Utilities::SetServerCode("production");
    EXPECT_EQ(Utilities::ServerCode(), "production");
    EXPECT_EQ(PP::ServerVariant(), "production");
    EXPECT_EQ(PP::PlayerID(), 5);

    // "production" while the default is in force still updates the variant (the stored code is empty).
    PP::SetServerVariant("marker");
    Utilities::SetServerCode("production");
    EXPECT_EQ(PP::ServerVariant(), "production");
    // Empty is the stored code itself: nothing happens.
    PP::SetServerVariant("marker");
    Utilities::SetServerCode("");
    EXPECT_EQ(PP::ServerVariant(), "marker");
}

TEST_F(UtilitiesTest, SetupSystemTakesTheServerCodeOfTheWebApiLayer) {
    // A new run: the code chosen before set-up is the one the key prefix follows.
    PP::Attach(store, clock, host);
    Utilities::SetServerCode("review");
    // The marker overwrites whatever SetServerCode wrote, so finding "review" afterwards proves
    // that SetupSystem itself fetched the code.
    PP::SetServerVariant("marker");
    PP::SetupSystem();
    EXPECT_EQ(PP::ServerVariant(), "review");
    EXPECT_EQ(PP::VariantPrefix(), "review.");

    PP::Attach(store, clock, host);
    // Drops "review", so this set-up has no chosen code and must fall back to the default.
    Utilities::ResetState();
    PP::SetupSystem();
    EXPECT_EQ(PP::ServerVariant(), std::string(EnvironmentConstants::DefaultServerCode));
}

TEST_F(UtilitiesTest, AServerCodeChangeStartsThePrefixedKeysAfreshAndKeepsTheLocale) {
    PP::SetPlayerID(5);
    PP::SetTutorialState(3);
    PP::SetLocale("ja");
    PP::SetFPS(30);
    // Pins the full key, server code, dot, then name, so the later checks on the staging keys look
    // for the right form.
    ASSERT_TRUE(store.Saved().contains("production.Account.PlayerID"));

    Utilities::SetServerCode("staging");
    EXPECT_EQ(PP::PlayerID(), -1);
    EXPECT_EQ(PP::TutorialState(), -1);
    // Locale and frame rate belong to the device, not to a server account: they survive the
    // switch, and the locale sits under a key with no server prefix.
    EXPECT_EQ(PP::Locale(), "ja");
    EXPECT_EQ(PP::FPS(), 30);
    EXPECT_EQ(store.Saved().count("UserSettings.Locale"), 1u);
    EXPECT_FALSE(store.Saved().contains("staging.UserSettings.Locale"));

    PP::SetPlayerID(8);
    EXPECT_TRUE(store.Saved().contains("staging.Account.PlayerID"));
    Utilities::SetServerCode("production");
    EXPECT_EQ(PP::PlayerID(), 5);  // each server keeps its own account on the device
    EXPECT_EQ(PP::Locale(), "ja");
}

TEST_F(UtilitiesTest, BaseUrlsAreNormalisedAndTheDefaultIsStoredAsEmpty) {
    // The rest of the test depends on these two forms: one default gains a slash below and the
    // other has its last character cut off.
    ASSERT_NE(kApi.back(), '/');
    ASSERT_EQ(kResources.back(), '/');
    EXPECT_EQ(Utilities::ApiServerPath(), kApi);
    EXPECT_EQ(Utilities::ResourceServerPath(), kResources);

    Utilities::SetApiServerPath("https://other.example.invalid/api/");
    EXPECT_EQ(Utilities::ApiServerPath(), "https://other.example.invalid/api");
    // The slash is stripped before the value counts, so the default with a slash added reads back
    // as the plain default.
    Utilities::SetApiServerPath(kApi + "/");
    EXPECT_EQ(Utilities::ApiServerPath(), kApi);
    Utilities::SetApiServerPath("");
    EXPECT_EQ(Utilities::ApiServerPath(), kApi);

    // The resource default keeps its slash, so setting it stores the slash-less form as an override.
    Utilities::SetResourceServerPath(kResources);
    EXPECT_EQ(Utilities::ResourceServerPath(), kResources.substr(0, kResources.size() - 1));
    Utilities::SetResourceServerPath("");
    EXPECT_EQ(Utilities::ResourceServerPath(), kResources);

    const std::pair<std::string_view, std::string_view> cases[] = {
        {"", ""}, {"/", ""}, {"a", "a"}, {"https://h/x/", "https://h/x"}, {"https://h/x//", "https://h/x/"}};
    for (auto [in, out] : cases) EXPECT_EQ(Utilities::NormalizeUri(in), out) << in;
}

TEST_F(UtilitiesTest, ARedirectIsFollowedUnlessItNamesTheCurrentServers) {
    EXPECT_FALSE(Utilities::ApplyRedirect("production", kApi, kResources));
    EXPECT_EQ(PP::ServerVariant(), "production");

    // The return value tells whether the redirect was taken. Both URLs pass through the same
    // normalisation as the setters, hence the slash-less values read back below.
    EXPECT_TRUE(Utilities::ApplyRedirect("review", "https://review.invalid/api/", "https://review.invalid/res/"));
    EXPECT_EQ(Utilities::ServerCode(), "review");
    EXPECT_EQ(Utilities::ApiServerPath(), "https://review.invalid/api");
    EXPECT_EQ(Utilities::ResourceServerPath(), "https://review.invalid/res");
    EXPECT_EQ(PP::VariantPrefix(), "review.");

    // Compared as given: the slash-less forms are the current values, the slashed ones are not.
    EXPECT_FALSE(Utilities::ApplyRedirect("review", "https://review.invalid/api", "https://review.invalid/res"));
    EXPECT_TRUE(Utilities::ApplyRedirect("review", "https://review.invalid/api/", "https://review.invalid/res/"));

    // Any one value differing is enough.
    EXPECT_TRUE(Utilities::ApplyRedirect("production", "https://review.invalid/api", "https://review.invalid/res"));
    EXPECT_EQ(Utilities::ServerCode(), "production");
    EXPECT_EQ(PP::VariantPrefix(), "production.");
}

TEST_F(UtilitiesTest, AResetSessionKeepsItsTokenButIsNotLoggedOn) {
    SessionStorage& session = Utilities::Session();
    EXPECT_FALSE(session.IsLogon());
    // A fresh session holds player id 0, while a reset one holds -1; neither counts as logged on.
    EXPECT_EQ(session.PlayerID(), 0);
    EXPECT_EQ(session.Authorization(), std::nullopt);

    int syncResets = 0;
    Utilities::SetResetSyncDataHandler([&] { ++syncResets; });
    session.UpdateAuthorization("token");
    session.UpdatePlayerID(42);
    session.UpdateLastSerialNo(7);
    session.SetClientResourceVersion("c1");
    session.SetServerResourceVersion("s1");
    EXPECT_TRUE(session.IsLogon());

    session.ResetSession();
    EXPECT_FALSE(session.IsLogon());
    EXPECT_EQ(session.Authorization(), "token");
    EXPECT_EQ(session.PlayerID(), -1);
    EXPECT_EQ(session.LastSerialNo(), -1);
    // A reset replaces both resource versions with a placeholder of 40 underscores rather than an
    // empty string.
    EXPECT_EQ(session.ClientResourceVersion(), std::string(40, '_'));
    EXPECT_EQ(session.ServerResourceVersion(), std::string(40, '_'));
    EXPECT_EQ(syncResets, 1);

    // The token outlived the reset, so restoring the player id is enough to be logged on again.
    session.UpdatePlayerID(42);
    EXPECT_TRUE(session.IsLogon());
    // An absent token and an empty one both mean logged off, even with a valid player id.
    for (std::optional<std::string> none : {std::optional<std::string>(), std::optional<std::string>("")}) {
        session.UpdateAuthorization(none);
        EXPECT_FALSE(session.IsLogon());
    }
}

TEST_F(UtilitiesTest, ALoginTokenThatWouldBreakItsHeaderLineIsRefused) {
    const struct {
        const char* name;
        // A std::string, because a token may contain NUL: the last case passes length 5 to keep
        // all of t, o, k, NUL and x, where a plain literal would end at "tok".
        std::string token;
        bool taken;
    } cases[] = {
        {"a plain token", "tok-2.ab_c", true},
        {"CR LF and a header", "tok\r\nX-Injected: yes", false},
        {"LF alone", "tok\nX-Injected: yes", false},
        {"CR alone", "tok\r", false},
        {"NUL", std::string("tok\0x", 5), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Seeds both places with a known value, so a refused token must leave both untouched and
        // an accepted one must replace both.
        Utilities::Session().UpdateAuthorization("earlier");
        PP::SetLoginToken("earlier");
        EXPECT_EQ(Utilities::TakeLoginToken(c.token), c.taken);
        const std::string expected = c.taken ? c.token : "earlier";
        EXPECT_EQ(Utilities::Session().Authorization(), expected);
        EXPECT_EQ(PP::LoginToken(), expected);
    }
}

TEST_F(UtilitiesTest, AppVersionKeepsAtMostThreePartsAndIsCached) {
    // Parts are counted by dots, so an empty part counts too: "1..2.3" has four parts and is cut
    // to "1..2".
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"1.2.3.4", "1.2.3"}, {"1.2", "1.2"}, {"1.2.3", "1.2.3"}, {"10.0.1.77.3", "10.0.1"}, {"", ""}, {"1..2.3", "1..2"}};
    for (auto [raw, expected] : cases) {
        Utilities::SetApplicationVersion(raw);
        EXPECT_EQ(Utilities::AppVersion(), expected) << raw;
    }
    EXPECT_EQ(Utilities::OS(), "android");
}

TEST_F(UtilitiesTest, DeviceTimeZoneIsTheCurrentOffsetInWholeMinutes) {
    Common::ManualClock device(Common::DateTime(2024, 7, 1, 12, 0, 0));
    Utilities::SetDeviceClock(device);
    Common::DateTime askedAt;
    std::int64_t offset = 0;
    // The lambda reads offset by reference, so changing it between calls shows that the zone is
    // asked for anew each time and not cached.
    Utilities::SetUtcOffsetSource([&](Common::DateTime now) {
        askedAt = now;
        return offset;
    });
    // Seconds are divided by 60 and truncated toward zero: -2079 is -34.65 minutes and gives -34,
    // where rounding down would give -35; 4075 is 67.9 and gives 67.
    const std::pair<std::int64_t, std::int32_t> cases[] = {
        {0, 0}, {32'400, 540}, {-18'000, -300}, {19'800, 330}, {-2'079, -34}, {4'075, 67}};
    for (auto [seconds, minutes] : cases) {
        offset = seconds;
        EXPECT_EQ(Utilities::DeviceTimeZone(), minutes) << seconds;
    }
    // The source is handed the device clock's time, which matters because a zone's offset can
    // change with the date.
    EXPECT_EQ(askedAt, device.UtcNow());

    // The system source answers a whole zone offset within a day.
    Utilities::SetUtcOffsetSource(nullptr);
    // The real offset depends on the machine running the test, so only its range can be checked.
    EXPECT_LE(std::abs(Utilities::DeviceTimeZone()), 24 * 60);
}
