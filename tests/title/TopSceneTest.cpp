/*
 * Steps the title screen's state machine frame by frame against a scripted game server and faked
 * background steps, and checks the state, dialog, scene and stored account it ends with. A test
 * sets the preferences and queues the replies for a path before it creates the title, because
 * creating it already starts the download and the next frames may send the login. Dialogs are
 * recorded by name in opened and answered with Press or through a callback the fixture kept.
 * Requests are counted over the whole test, so tests that start several attempts compare running
 * totals or a difference.
 */
#include "title/TitleFixture.h"

#include "json/JsonMapper.h"
#include "schema/PlayerAccount.h"

namespace TitleTest {
namespace {

class TopSceneLogin : public TitleFixture {
protected:
    void SetUp() override {
        TitleFixture::SetUp();
        // The id is set but empty, which differs from having none: outside the local debug mode
        // the machine waits until an id is set, so without this line the tests would not get past
        // readiness.
        PlayerPrefs::SetGameServiceUserId(std::string());
    }
    // Goes through all requests and keeps the last match, so after retries it returns the newest
    // body. If the path was never requested the result is empty, and a search in it fails the
    // test.
    std::string LastBody(const std::string& path) {
        std::string body;
        for (const auto& r : server.Requests()) {
            if (r.path == path) body = r.body;
        }
        return body;
    }
};

// ---- logins and accounts

TEST_F(TopSceneLogin, StoredAccountReachesHomeThroughPlayerLoginWithTheDeviceFacts) {
    StoredAccount();
    // The script is a JSON array whose entries answer the requests to this path in order, one
    // entry per request.
    server.Script("/player_login", "[" + LoginReply(42, "session-token-new") + "]");
    MakeTitle();
    ASSERT_TRUE(RunUntilState(State::WaitForTransition));
    EXPECT_EQ(scenes, std::vector<std::string>{"HomeScene"});
    EXPECT_EQ(checkDates, 1);
    EXPECT_EQ(server.Count("/player_login"), 1);
    // The reply's token is the session's; the stored one stays.
    EXPECT_EQ(Utilities::Session().Authorization(), std::optional<std::string>("session-token-new"));
    EXPECT_EQ(PlayerPrefs::LoginToken(), "stored-token-42");
    EXPECT_EQ(PlayerDataManager::Instance()->PlayerData->Player.Name, "Tester");
    const auto body = Zorvane::Json::JsonMapper::ToObject<JS::PlayerLoginRequest>(LastBody("/player_login"));
    EXPECT_EQ(body.Meta.PlayerId, std::optional<std::int32_t>(42));
    ASSERT_TRUE(body.Meta.KpiLog);
    EXPECT_EQ(body.Meta.KpiLog->Device.DeviceName, "bench-7");
    EXPECT_EQ(body.Meta.KpiLog->Device.DeviceModel, "Model-X");
    // The typed read above would not show a change in the layout of the text, so the raw body is
    // searched too: Device must be the first member directly under kpi_log.
    EXPECT_NE(LastBody("/player_login").find(R"("kpi_log":{"Device":{)"), std::string::npos);
    EXPECT_TRUE(title->Unit("WebAPI").Completed());
}

TEST_F(TopSceneLogin, FreshDeviceStopsAtTheStartButtonAndTheButtonWithNoIdOpensNewDevice) {
    MakeTitle();
    Frame();
    EXPECT_EQ(title->CurrentState(), State::WaitForStartButton);
    EXPECT_TRUE(title->StartButtonShown());
    EXPECT_FALSE(title->ProgressShown());
    EXPECT_TRUE(opened.empty());

    server.Script("/player_create", "[" + LoginReply(77, "created-token") + "]");
    // Starting from 0 proves that creating the account writes the 4096 checked below. The scene
    // depends on it: 4096 leads to FirstBattle, while 0 would lead to PrologueScene.
    tutorialStatus = 0;
    title->OnStartButton();
    Frame();
    ASSERT_EQ(opened, std::vector<std::string>{"NewDevice"});
    Press(ButtonCode::FirstButton);
    ASSERT_TRUE(RunUntilState(State::WaitForTransition));
    EXPECT_EQ(tutorialStatus, 4096);
    EXPECT_EQ(scenes, std::vector<std::string>{"FirstBattle"});
    EXPECT_EQ(PlayerPrefs::PlayerID(), 77);
    EXPECT_EQ(PlayerPrefs::LoginToken(), "created-token");
    const auto body = Zorvane::Json::JsonMapper::ToObject<JS::PlayerCreateRequest>(LastBody("/player_create"));
    EXPECT_EQ(body.Name, "Newcomer");
}

TEST_F(TopSceneLogin, NewDeviceClosedWithoutAChoiceReturnsToTheStartButton) {
    MakeTitle();
    Frame();
    title->OnStartButton();
    Frame();
    ASSERT_EQ(opened, std::vector<std::string>{"NewDevice"});
    Press(ButtonCode::CloseButton);
    Frame();
    EXPECT_EQ(title->CurrentState(), State::WaitForStartButton);
    EXPECT_TRUE(title->StartButtonShown());
    // And the button works again.
    title->OnStartButton();
    Frame();
    // The list still holds the first NewDevice, so a size of 2 means that the second tap opened a
    // dialog again.
    EXPECT_EQ(opened.size(), 2u);
}

TEST_F(TopSceneLogin, NewDevicesSecondButtonWithoutAGameServiceIdOpensTheSignInErrorAndSignsInAgain) {
    int signIns = 0;
    auto services = Services();
    services.GameServiceSignInInProgress = [] { return false; };
    services.GameServiceSignIn = [&] { ++signIns; };
    // Built by hand instead of with MakeTitle, so that the changed sign-in services are in place
    // before SceneSetup runs.
    title = std::make_unique<TopScene>(clock, services);
    title->SceneSetup();
    Frame();
    title->OnStartButton();
    Frame();
    ASSERT_EQ(opened.back(), "NewDevice");
    Press(ButtonCode::SecondButton);
    Frame();
    // The same second button leads to the transfer code input when a game service id is known;
    // here the id is empty, so the sign-in error opens and one new sign-in starts.
    EXPECT_EQ(opened.back(), "GooglePlaySignInError");
    EXPECT_EQ(signIns, 1);
    Press(ButtonCode::FirstButton);
    Frame();
    EXPECT_EQ(title->CurrentState(), State::WaitForStartButton);
}

TEST_F(TopSceneLogin, UnknownGameServiceIdOpensNewDeviceAndSecondButtonTakesTheCodeInput) {
    PlayerPrefs::SetGameServiceUserId(std::string("gs-1"));
    server.Script("/player_login_by_os_id", "[" + Error(404, "404_1") + "]");
    MakeTitle();
    Frame();
    title->OnStartButton();
    // With an id set, the button first asks the server whether it knows that id, and the dialog
    // waits for the answer. That takes an open number of frames, where the tests without an id
    // need just one.
    ASSERT_TRUE(RunUntil([&] { return !opened.empty(); }));
    EXPECT_EQ(opened, std::vector<std::string>{"NewDevice"});
    EXPECT_NE(LastBody("/player_login_by_os_id").find(R"("os_id":"gs-1")"), std::string::npos);
    Press(ButtonCode::SecondButton);
    Frame();
    EXPECT_EQ(opened.back(), "TransferCodeInput");
}

TEST_F(TopSceneLogin, TransferCodeTakesTheAccountOverAndAWrongCodeAsksAgain) {
    PlayerPrefs::SetGameServiceUserId(std::string("gs-1"));
    server.Script("/player_login_by_os_id", "[" + Error(404, "404_1") + "]");
    // The two entries serve the two codes in order: the first code gets the 404_9 refusal, the
    // second gets the account.
    server.Script("/player_login_by_transfer_code",
                  "[" + Error(404, "404_9") + "," + LoginReply(55, "taken-over-token") + "]");
    MakeTitle();
    Frame();
    title->OnStartButton();
    ASSERT_TRUE(RunUntil([&] { return !opened.empty(); }));
    Press(ButtonCode::SecondButton);
    Frame();
    ASSERT_TRUE(codeInput);
    // Taking the callback out leaves codeInput empty, so the later check that it is set proves
    // that the dialog was opened a second time and not that the old callback was still lying
    // there.
    auto input = std::exchange(codeInput, nullptr);
    input(true, "WRONGCODE123");
    ASSERT_TRUE(RunUntil([&] { return opened.back() == "FatalErrorGoToTop"; }));
    // After a refused code the first button of this dialog leads back to the code input, not to
    // the start button, so the player can correct the code at once.
    Press(ButtonCode::FirstButton);
    Frame();
    EXPECT_EQ(opened.back(), "TransferCodeInput");
    ASSERT_TRUE(codeInput);
    input = std::exchange(codeInput, nullptr);
    input(true, "RIGHTCODE456");
    ASSERT_TRUE(RunUntil([&] { return opened.back() == "InheritingLoad"; }));
    // Taking an account over sets the tutorial status to 65536, which is why the hand-over below
    // goes to HomeScene.
    EXPECT_EQ(tutorialStatus, 65536);
    EXPECT_EQ(PlayerPrefs::LoginToken(), "taken-over-token");
    Press(ButtonCode::FirstButton);
    ASSERT_TRUE(RunUntilState(State::WaitForTransition));
    EXPECT_EQ(scenes, std::vector<std::string>{"HomeScene"});
    EXPECT_NE(LastBody("/player_login_by_transfer_code").find("RIGHTCODE456"), std::string::npos);
    // The log tells of the refused code by its reason only: neither code nor token reaches it.
    const auto log = Log();
    EXPECT_NE(log.find("/player_login_by_transfer_code answered 404_9"), std::string::npos) << log;
    for (const char* secret : {"WRONGCODE123", "RIGHTCODE456", "taken-over-token"}) {
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
    }
}

// ---- failures

TEST_F(TopSceneLogin, ThreeTransportFailuresRetrySilentlyAndTheFourthDependsOnWhoStartedTheAttempt) {
    // An entry of this kind drops the connection without a reply, so the client sees a transport
    // failure and not an error status.
    const std::string close = R"({"close":true})";
    const std::string four = "[" + close + "," + close + "," + close + "," + close + "]";
    // Automatic attempt: back to the start button, no dialog.
    StoredAccount();
    server.Script("/player_login", four);
    MakeTitle();
    ASSERT_TRUE(RunUntilState(State::WaitForStartButton));
    // One first try and three silent retries make 4 requests; the fourth failure ends the attempt.
    EXPECT_EQ(server.Count("/player_login"), 4);
    EXPECT_TRUE(opened.empty());

    // Attempt by the button: the retry dialog, whose first button tries again from a count of 0.
    server.Script("/player_login", "[" + close + "," + close + "," + close + "," + close + "," + LoginReply(42, "t") + "]");
    title->OnStartButton();
    ASSERT_TRUE(RunUntil([&] { return !opened.empty(); }));
    EXPECT_EQ(opened, std::vector<std::string>{"NetworkErrorQueryRetry"});
    // The total runs on from the automatic attempt: 4 + 4 = 8. The dialog's first button then
    // sends the ninth request, which gets the login reply.
    EXPECT_EQ(server.Count("/player_login"), 8);
    Press(ButtonCode::FirstButton);
    ASSERT_TRUE(RunUntilState(State::WaitForTransition));
    EXPECT_EQ(server.Count("/player_login"), 9);
}

TEST_F(TopSceneLogin, RejectedSessionsForgetTheAccount) {
    for (const char* reason : {"401_3", "401_5"}) {
        SCOPED_TRACE(reason);
        // The account has to be stored again for each reason, because the rejection in the round
        // before erased the player id and the token.
        StoredAccount();
        server.Script("/player_login", "[" + Error(401, reason) + "]");
        MakeTitle();
        ASSERT_TRUE(RunUntilState(State::WaitForStartButton));
        EXPECT_EQ(PlayerPrefs::PlayerID(), -1);
        EXPECT_EQ(PlayerPrefs::LoginToken(), "");
        EXPECT_TRUE(opened.empty());
    }
}

TEST_F(TopSceneLogin, MaintenanceOpensThePopupWhoseReloginReentersTheFailedState) {
    StoredAccount();
    // The window lies between an hour and ten minutes before kStart, so it is already over. What
    // refuses the first relogin below is therefore the hold after the window was reported, not the
    // window itself.
    const auto start = (kStart - Modules::Common::TimeSpan::FromSeconds(3600)).ToString();
    const auto end = (kStart - Modules::Common::TimeSpan::FromSeconds(600)).ToString();
    server.Script("/player_login", "[" + Error(503, "503_1", R"("maintenance":{"start_datetime":")" + start +
                                                              R"(","end_datetime":")" + end + R"("})") +
                                       "," + LoginReply(42, "t") + "]");
    MakeTitle();
    ASSERT_TRUE(RunUntil([&] { return !opened.empty(); }));
    EXPECT_EQ(opened, std::vector<std::string>{"MaintenanceDialog"});
    EXPECT_EQ(title->CurrentState(), State::WaitForMaintenanceDialog);
    // A relogin within the window's two-minute hold is refused before anything is sent.
    ASSERT_TRUE(maintenanceRelogin);
    // The callback is removed before it is called, so finding one again further down shows that
    // the refused relogin opened a fresh dialog with its own callback.
    std::exchange(maintenanceRelogin, nullptr)();
    Frame();
    EXPECT_EQ(opened, (std::vector<std::string>{"MaintenanceDialog", "MaintenanceDialog"}));
    EXPECT_EQ(server.Count("/player_login"), 1);
    // Past it, the relogin re-enters the failed login.
    clock.Advance(Modules::Common::TimeSpan::FromSeconds(180));
    ASSERT_TRUE(maintenanceRelogin);
    std::exchange(maintenanceRelogin, nullptr)();
    ASSERT_TRUE(RunUntilState(State::WaitForTransition));
    EXPECT_EQ(server.Count("/player_login"), 2);
}

TEST_F(TopSceneLogin, ClientUpdateOpensAppVersionUp) {
    StoredAccount();
    // The reason decides, not the status: under the same 401, the reasons 401_3 and 401_5 forget
    // the account, 401_7 carries a redirect and 401_8 asks for a newer client.
    server.Script("/player_login", "[" + Error(401, "401_8") + "]");
    MakeTitle();
    ASSERT_TRUE(RunUntil([&] { return !opened.empty(); }));
    EXPECT_EQ(opened, std::vector<std::string>{"AppVersionUp"});
    Press(ButtonCode::SecondButton);
    Frame();
    EXPECT_EQ(title->CurrentState(), State::WaitForStartButton);
}

TEST_F(TopSceneLogin, RedirectsTheClientMustNotFollowAreFatal) {
    // Serves twice: as the target of the redirect that leads back to the current server, and as
    // the base that must be unchanged after each refusal.
    const std::string here = server.Url("http") + "/api";
    struct Case {
        const char* name;
        std::string record;  // the "redirect_url" member, or empty for none
    };
    // The rows cover a missing record, a redirect to the current server, and records with one
    // unacceptable part. Plain http is refused here for a remote host, while the next test shows
    // that the loopback server's http base is accepted for the game server; the resource base in
    // that test is https.
    const std::vector<Case> cases = {
        {"no record", ""},
        {"the current servers", R"({"code":"production","game_server_url":")" + here + R"(","resource_server_url":""})"},
        {"a file base", R"({"code":"evil","game_server_url":"file:///etc","resource_server_url":"https://r.example.test"})"},
        {"plain http to a remote host",
         R"({"code":"evil","game_server_url":"http://api.example.test","resource_server_url":"https://r.example.test"})"},
        {"plain http resources", R"({"code":"evil","game_server_url":"https://a.example.test","resource_server_url":"http://r.example.test"})"},
        {"an empty code", R"({"code":"","game_server_url":"https://a.example.test","resource_server_url":"https://r.example.test"})"},
        {"a relative base", R"({"code":"x","game_server_url":"/api","resource_server_url":"https://r.example.test"})"},
        {"credentials in the base",
         R"({"code":"x","game_server_url":"https://u:p@a.example.test","resource_server_url":"https://r.example.test"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StoredAccount();
        // Without clearing, the name left by the previous row would satisfy the wait below at
        // once, and this row's reply would not be tested.
        opened.clear();
        dialogs.clear();
        // An empty record leaves the redirect_url member out altogether, so the first row tests a
        // missing member and not an empty one.
        server.Script("/player_login",
                      "[" + Error(401, "401_7", c.record.empty() ? "" : R"("redirect_url":)" + c.record) + "]");
        MakeTitle();
        // Started by the button, so the fatal dialog shows.
        ASSERT_TRUE(RunUntil([&] { return !opened.empty(); }));
        EXPECT_EQ(opened, std::vector<std::string>{"FatalErrorGoToTop"});
        EXPECT_EQ(Utilities::ApiServerPath(), here);
        EXPECT_EQ(Utilities::ServerCode(), "production");
    }
}

TEST_F(TopSceneLogin, ARedirectToAnotherServerSwitchesBasesAndRestartsTheDownload) {
    StoredAccount();
    // Another path on the same loopback server is enough to count as a different game server,
    // because the whole base is compared and not just the host.
    const std::string other = server.Url("http") + "/other";
    server.Script("/player_login", "[" + Error(401, "401_7", R"("redirect_url":{"code":"staging","game_server_url":")" + other +
                                                              R"(","resource_server_url":"https://res.example.test/r"})") +
                                       "]");
    MakeTitle();
    // The first download is already under way when MakeTitle returns, before any frame has run.
    // The redirect must then add a second one.
    ASSERT_EQ(downloads.size(), 1u);
    ASSERT_TRUE(RunUntil([&] { return Utilities::ServerCode() == "staging"; }));
    EXPECT_EQ(Utilities::ApiServerPath(), other);
    EXPECT_EQ(Utilities::ResourceServerPath(), "https://res.example.test/r");
    // The result of the wait is not checked here, because the comparison on the next line fails
    // with the actual number of downloads if it timed out.
    RunUntil([&] { return downloads.size() == 2; });
    EXPECT_EQ(downloads.size(), 2u);
    // The other server's preferences hold no account: the start button.
    EXPECT_EQ(title->CurrentState(), State::WaitForStartButton);
}

TEST_F(TopSceneLogin, ADifferentResourceVersionRestartsTheDownloadThreeTimesThenIsFatal) {
    StoredAccount();
    // The downloaded version differs from the one the login reply names, and since every new
    // download yields client-v0 again, restarting can never settle the difference.
    downloadedVersion = "client-v0";
    server.Script("/player_login", "[" + LoginReply(42, "t") + "]");
    MakeTitle();
    ASSERT_TRUE(RunUntil([&] { return !opened.empty(); }));
    EXPECT_EQ(opened, std::vector<std::string>{"FatalErrorGoToTop"});
    // The first download plus three restarts make 4, in step with the retry count of 3 below.
    EXPECT_EQ(downloads.size(), 4u);
    EXPECT_EQ(title->ResourceDownloadRetryCount(), 3);
    EXPECT_EQ(title->AsyncError(), TopScene::ResourceUpdated);
    EXPECT_TRUE(scenes.empty());
}

TEST_F(TopSceneLogin, AReplyToAnAbandonedLoginIsDropped) {
    StoredAccount();
    // The server takes the request but keeps back the answer until Release, which leaves the login
    // open for as long as the test needs.
    server.Script("/player_login", R"([{"hold":true}])");
    MakeTitle();
    ASSERT_TRUE(RunUntil([&] { return server.Count("/player_login") == 1; }));
    ASSERT_EQ(title->CurrentState(), State::WaitForLoginBySession);
    // Something moves the machine on while the login is out.
    title->EnterState(State::StartWaitForStartButton);
    Frame();
    ASSERT_EQ(title->CurrentState(), State::WaitForStartButton);
    // The age stays the same over the frames below, so it does not count frames. Comparing it
    // catches a late reply that enters WaitForStartButton again, which the state alone would not
    // show.
    const int age = title->StateAge();
    EXPECT_EQ(server.Release("/player_login"), 1);
    // First the client must have received the released answer, then some more frames give the
    // title the chance to react to it. Checking earlier would pass even if the reply were still on
    // its way.
    RunUntil([&] { return queue->Client().InFlight() == 0; });
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_FALSE(title->APIStatuses()._LoginState.Finished);
    EXPECT_EQ(title->StateAge(), age);
    EXPECT_EQ(title->CurrentState(), State::WaitForStartButton);
}

// ---- after the login

TEST_F(TopSceneLogin, TheGameServiceIdIsRegisteredOnceAnd401_9LeavesItUnset) {
    struct Case {
        const char* reply;
        std::string setOsId;
    };
    // The first reply accepts the id, which is then stored. The second refuses it with 401_9,
    // after which the stored value must still be empty.
    for (const Case& c : {Case{"{}", "gs-9"}, Case{R"({"status":401,"json":{"status":401,"message":"x","reason":"401_9"}})", ""}}) {
        SCOPED_TRACE(c.reply);
        StoredAccount();
        PlayerPrefs::SetSetOsID("");
        PlayerPrefs::SetGameServiceUserId(std::string("gs-9"));
        server.Script("/player_login", "[" + LoginReply(42, "t") + "]");
        server.Script("/player_os_id_set", std::string("[") + c.reply + "]");
        // The server's count includes the earlier rounds, so what is checked is an increase of
        // exactly one.
        const int before = server.Count("/player_os_id_set");
        MakeTitle();
        ASSERT_TRUE(RunUntilState(State::WaitForTransition));
        // The hand-over does not wait for this registration, so the test waits for the request and
        // its answer separately, and then steps on so that the answer can be stored.
        ASSERT_TRUE(RunUntil([&] { return server.Count("/player_os_id_set") == before + 1 && queue->Client().InFlight() == 0; }));
        for (int i = 0; i < 5; ++i) Frame();
        EXPECT_EQ(PlayerPrefs::SetOsID(), c.setOsId);
    }
    // Once stored, a later start sends nothing.
    StoredAccount();
    PlayerPrefs::SetSetOsID("gs-9");
    server.Script("/player_login", "[" + LoginReply(42, "t") + "]");
    const int before = server.Count("/player_os_id_set");
    MakeTitle();
    ASSERT_TRUE(RunUntilState(State::WaitForTransition));
    // The extra frames give an unwanted registration time to be sent before the count is compared.
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(server.Count("/player_os_id_set"), before);
}

TEST_F(TopSceneLogin, AChatEngineSectionConnectsTheGuildRoom) {
    StoredAccount();
    // The last argument of LoginReply adds members to the reply; here it is the chat section with
    // guild 31 and its address, both of which must reappear in the recorded connection.
    server.Script("/player_login",
                  "[" + LoginReply(42, "t", "", R"("sync_data":{"chat_engine":{"version":"c1","data":[{"engine":"sio","url":"http://127.0.0.1:9/chat","guild_id":31}]}})") + "]");
    MakeTitle();
    ASSERT_TRUE(RunUntilState(State::WaitForTransition)) << TopScene::StateName(title->CurrentState()) << " " << title->AsyncError() << " " << (opened.empty() ? "" : opened.back()) << Log();
    EXPECT_EQ(guildConnects, std::vector<std::string>{"31 http://127.0.0.1:9/chat force"});
}

TEST_F(TopSceneLogin, HandOverFollowsTheTutorialStatus) {
    struct Case {
        std::int32_t status;
        const char* scene;
    };
    // The numbers 20480 and 20482 lead to the same scene, so the deck hand-over does not hang on
    // one exact value. The value 8193 goes to HomeScene just as -1 and 65536 do.
    for (const Case& c : {Case{-1, "HomeScene"}, Case{65536, "HomeScene"}, Case{4096, "FirstBattle"},
                          Case{20480, "DeckScene"}, Case{20482, "DeckScene"}, Case{0, "PrologueScene"},
                          Case{8193, "HomeScene"}}) {
        SCOPED_TRACE(c.status);
        // The local debug mode needs no login, so the tutorial status alone decides the scene; the
        // check after the loop confirms that no request was sent.
        PlayerPrefs::SetLocalDebugMode(true);
        tutorialStatus = c.status;
        scenes.clear();
        MakeTitle();
        ASSERT_TRUE(RunUntilState(State::WaitForTransition));
        EXPECT_EQ(scenes, std::vector<std::string>{c.scene});
    }
    EXPECT_EQ(server.Requests().size(), 0u);
}

TEST_F(TopSceneLogin, LocalDebugModeTakesTheDummyPlayerWithoutAnyRequest) {
    PlayerPrefs::SetLocalDebugMode(true);
    PlayerPrefs::SetGameServiceUserId(std::nullopt);  // readiness does not wait for it here
    MakeTitle();
    ASSERT_TRUE(RunUntilState(State::WaitForTransition));
    EXPECT_EQ(scenes, std::vector<std::string>{"HomeScene"});
    // The session gets -1 as its player id and no authorization, so the dummy player cannot be
    // mistaken for a logged-in account.
    EXPECT_EQ(Utilities::Session().PlayerID(), -1);
    EXPECT_EQ(Utilities::Session().ClientResourceVersion(), std::optional<std::string>("dummy"));
    EXPECT_FALSE(Utilities::Session().Authorization());
    EXPECT_EQ(server.Requests().size(), 0u);
}

// ---- the background steps

TEST_F(TopSceneLogin, ARestartedDownloadCancelsTheOldRunAndStartsTheNewOneOnlyOnceItHasEnded) {
    // Downloads now end when the test sets Done, which makes it possible to look at the time
    // between the request to cancel and the actual end of the run.
    downloadsFinishAtOnce = false;
    StoredAccount();
    const std::string other = server.Url("http") + "/other";
    server.Script("/player_login", "[" + Error(401, "401_7", R"("redirect_url":{"code":"staging","game_server_url":")" + other +
                                                              R"(","resource_server_url":"https://res.example.test/r"})") +
                                       "]");
    MakeTitle();
    ASSERT_EQ(downloads.size(), 1u);
    // Kept under its own name, because the list gets a second entry once the new run starts, while
    // the test still has to finish this one.
    auto first = downloads[0];
    ASSERT_TRUE(RunUntil([&] { return Utilities::ServerCode() == "staging"; }));
    // The redirect restarted the download: the running mirror is asked to stop, and nothing new
    // writes the folder while it has not ended.
    EXPECT_TRUE(first->Cancelled);
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(downloads.size(), 1u);
    EXPECT_TRUE(title->DownloadRunning());
    EXPECT_FALSE(title->Unit("Download").Completed());
    // It ends (cancelled); its outcome does not reach the title, and only now the new run starts.
    first->Result = Modules::ResultType::Canceled;
    first->Done = true;
    Frame();
    ASSERT_EQ(downloads.size(), 2u);
    // Just the download's own bit is tested here, since a cancelled run must not count as a failed
    // one. Once the second run has ended, the whole value must be 0.
    EXPECT_EQ(title->AsyncError() & TopScene::ResourceDownloadFailed, 0u);
    EXPECT_FALSE(title->Unit("Download").Completed());
    downloads[1]->Done = true;
    Frame();
    EXPECT_TRUE(title->Unit("Download").Completed());
    EXPECT_EQ(title->AsyncError(), 0u);
}

TEST_F(TopSceneLogin, AFailedBundleCopyIsTriedFourTimesThenCompletesAssetsWithItsFlag) {
    copiesFail = true;
    // The local debug mode needs no stored account or login, so the failing copy is the one thing
    // that can open a dialog.
    PlayerPrefs::SetLocalDebugMode(true);
    MakeTitle();
    ASSERT_TRUE(RunUntil([&] { return !opened.empty(); }));
    // 4 tries in the step, then 3 restarts of the step of 4 tries each.
    EXPECT_EQ(copies.size(), 16u);
    // The step counts as completed although every copy failed: the failure is carried by the flag
    // in AsyncError, so the machine moves on to the fatal dialog and does not wait forever.
    EXPECT_TRUE(title->Unit("Assets").Completed());
    EXPECT_EQ(title->AsyncError(), TopScene::AssetBundleCopyFailed);
    EXPECT_EQ(opened, std::vector<std::string>{"FatalErrorGoToTop"});
    EXPECT_FALSE(PlayerPrefs::IsAssetBundleReady());
}

TEST_F(TopSceneLogin, UnreadableDownloadedDataFallsBackToThePreinstalledDataAndIsFatal) {
    loadOk = false;
    PlayerPrefs::SetLocalDebugMode(true);
    MakeTitle();
    ASSERT_TRUE(RunUntil([&] { return !opened.empty(); }));
    EXPECT_EQ(opened, std::vector<std::string>{"FatalErrorGoToTop"});
    // The preinstalled data is loaded once, as a fallback, but this does not clear the error:
    // InvalidDownloadResources remains as the single flag and the fatal dialog still opens.
    EXPECT_EQ(preinstalledLoads, 1);
    EXPECT_EQ(title->AsyncError(), TopScene::InvalidDownloadResources);
}

}  // namespace
}  // namespace TitleTest
