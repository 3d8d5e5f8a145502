// Silent game-service sign-in: the stored id through a sign-in's life, the availability checks and the
// external authentication of the login requests.

#include "services/GameService.h"

#include "ServicesTestSupport.h"
#include "platform/gameservice/StandInGameServiceClient.h"

#include <gtest/gtest.h>

#include <thread>

using Modules::GameServiceBehaviour;
using Modules::GameServiceUtilities;
using Modules::GooglePlayGameServiceUtility;
using Modules::PlayerPrefs;

namespace {

// The objects are built from the client upwards, each from the ones declared before it. The
// constructor makes the services available, so a plain sign-in reaches the client and stays open
// until a test completes it.
class GameServiceFixture : public ::testing::Test {
protected:
    GameServiceFixture() { android.answers["isAvailable"] = true; }

    ServicesTest::PrefsBinding prefs{Modules::Common::DateTime(2024, 1, 1)};
    Platform::GameService::StandInGameServiceClient client;
    Platform::GameService::StandInAndroidSupport android;
    GooglePlayGameServiceUtility googlePlay{client, android};
    GameServiceUtilities utilities{googlePlay};
    GameServiceBehaviour behaviour{utilities};
};

// The stored id has three states: no value while the outcome is open, empty text after a refusal,
// and the user's id after success. Code reading it must keep the first two apart.
TEST_F(GameServiceFixture, TheIdIsNullWhileASignInRunsAndTheResultAfterwards) {
    EXPECT_EQ(PlayerPrefs::GameServiceUserId(), std::nullopt);
    behaviour.OnEnable();
    EXPECT_TRUE(behaviour.SignInStatus().IsProcess());
    EXPECT_EQ(PlayerPrefs::GameServiceUserId(), std::nullopt);
    ASSERT_EQ(client.initializations.size(), 1U);
    EXPECT_TRUE(client.initializations[0].RequestServerAuthCode);
    EXPECT_FALSE(client.initializations[0].ForceRefreshServerAuthCode);

    ASSERT_TRUE(client.Complete(true));
    EXPECT_FALSE(behaviour.SignInStatus().IsProcess());
    EXPECT_EQ(PlayerPrefs::GameServiceUserId(), std::optional<std::string>("g-1001"));

    // A refused silent sign-in ends the same way with empty text; a new one clears the id first.
    behaviour.SignIn();
    // Clearing at the start keeps the earlier g-1001 from being taken for the result of the new
    // attempt.
    EXPECT_EQ(PlayerPrefs::GameServiceUserId(), std::nullopt);
    EXPECT_EQ(client.initializations.size(), 2U);
    ASSERT_TRUE(client.Complete(false));
    EXPECT_EQ(PlayerPrefs::GameServiceUserId(), std::optional<std::string>(""));
    EXPECT_FALSE(behaviour.SignInStatus().IsProcess());
}

// Without an activity the availability question is not even asked, so the call list stays empty.
// In both cases the sign-in ends inside SignIn, with no callback to wait for.
TEST_F(GameServiceFixture, WithoutTheServicesTheEmptyIdArrivesBeforeSignInReturns) {
    const std::pair<bool, bool> cases[] = {{true, false}, {false, true}};  // activity, isAvailable
    for (const auto& [activity, available] : cases) {
        android.hasActivity = activity;
        android.answers["isAvailable"] = available;
        // The recorded calls pile up, so they are emptied to judge each case by itself.
        android.calls.clear();
        behaviour.SignIn();
        EXPECT_FALSE(behaviour.SignInStatus().IsProcess());
        EXPECT_EQ(PlayerPrefs::GameServiceUserId(), std::optional<std::string>(""));
        EXPECT_EQ(client.authentications, 0);
        EXPECT_EQ(android.calls, activity ? std::vector<std::string>{"isAvailable"} : std::vector<std::string>{});
    }
}

// The id has to be stored before the running flag is dropped. In the opposite order this loop
// could end and still read no value.
TEST_F(GameServiceFixture, ACompletionOnTheClientThreadPublishesTheIdWithTheFlag) {
    behaviour.SignIn();
    std::thread service([&] { client.Complete(true); });
    // Whoever sees the sign-in finished also sees its id.
    while (behaviour.SignInStatus().IsProcess()) {
        std::this_thread::yield();
    }
    EXPECT_EQ(PlayerPrefs::GameServiceUserId(), std::optional<std::string>("g-1001"));
    // The check above does not leave the function when it fails, so the thread is joined in either
    // case.
    service.join();
}

TEST_F(GameServiceFixture, ChecksAndUserFactsFollowTheActivityAndTheActivePlatform) {
    // Each check has its own answer here, so mixing up two of them would show in the results or in
    // the order of calls.
    android.answers = {{"isAvailable", true}, {"isGooglePlayGamesAvailable", false}, {"isGmsAvailable", true}};
    EXPECT_TRUE(googlePlay.IsInstalledGooglePlayServiceAvailable());
    EXPECT_FALSE(googlePlay.IsInstalledGooglePlayGamesAvailable());
    EXPECT_TRUE(googlePlay.IsInstalledGmsAvailable());
    EXPECT_EQ(android.calls, (std::vector<std::string>{"isAvailable", "isGooglePlayGamesAvailable", "isGmsAvailable"}));
    android.hasActivity = false;
    // The stored answer for isGmsAvailable is still true; the result is false purely because the
    // activity is missing.
    EXPECT_FALSE(googlePlay.IsInstalledGmsAvailable());

    // Not the active platform yet: empty texts and no auth code.
    EXPECT_EQ(googlePlay.GetUserId(), "");
    EXPECT_EQ(googlePlay.GetUserName(), "");
    auto auth = utilities.GetExternalAuth();
    EXPECT_EQ(auth.OsId, "");
    EXPECT_EQ(auth.AuthToken, std::nullopt);

    // The activity is still absent at this point, so the user facts depend on the platform having
    // been activated, not on the activity.
    googlePlay.Initialize();
    EXPECT_EQ(googlePlay.GetUserName(), "Player One");
    auth = utilities.GetExternalAuth();
    EXPECT_EQ(auth.OsId, "g-1001");
    EXPECT_EQ(auth.AuthToken, std::optional<std::string>("auth-code-1"));
}

}  // namespace
