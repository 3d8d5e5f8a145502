/*
 * Drives the free battle screens inside the test engine against a running matching server. The
 * base fixture points the static service tables at itself, so that requests go to the server while
 * dialogs, visits home and battle starts are recorded, and its destructor clears those tables.
 * Step moves the player's calls, the engine and the field's network on together, and StepUntil
 * repeats it until a condition holds. One derived fixture works the popups that lead to a room and
 * records their requests; another paints the screens in software and counts letter pixels.
 */
#include "battle_view/BattleSceneFixture.h"

#include "battle_view/BattleFinishFixture.h"

#include "MatchingTestSupport.h"
#include "battle_net/BattleNetwork.h"
#include "frame/menu/MenuServices.h"
#include "matching/FreeBattleMatchingScene.h"
#include "matching/FreeBattlePopups.h"
#include "frame/DialogContent.h"
#include "frame/PopupMessage.h"
#include "frame/SceneController.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/SoftwareRenderer.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/window/SdlPictureBackend.h"
#include <algorithm>
#include "matching/MatchingScenes.h"
#include "platform/engine/Device.h"
#include "platform/engine/input/EventSystem.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/Widgets.h"
#include "platform/prefstore/MemoryPrefStore.h"
#include "playerdata/PlayerData.h"
#include "playerdata/PlayerDataManager.h"
#include "prefs/PlayerPrefs.h"
#include "unit_models/SampleDesignConstants.h"
#include "webapi/Utilities.h"

#include <chrono>
#include <memory>

namespace BattleViewTest {
namespace {

using namespace Modules::Matching;
using MatchingTest::ControlApi;
using MatchingTest::MatchingServer;
namespace JS = Zorvane::JsonSchema;
namespace eng = Platform::Engine;
using Zorvane::Common::Network::BattleNetwork;

class FreeBattleMatchingSceneTest : public BattleSceneFixture {
protected:
    FreeBattleMatchingSceneTest() {
        RegisterFreeBattleScenes(engine);
        // Preferences and player data are reached through statics, so the fixture fills them here
        // and takes them down again in its destructor.
        Modules::PlayerPrefs::Attach(store, clock, prefsHost);
        Modules::PlayerDataManager::SetInstance(std::make_unique<Modules::PlayerDataManager>());
        Modules::PlayerDataManager::Instance()->PlayerData->Player.Id = LocalPlayerId;
        auto& services = BattleLoaderServices::Current();
        // The battle side gets the fixture's clock and player id, so it agrees with the matching
        // side on the time and on who is local.
        services.Environment = [this] {
            core::BattleEnvironment env = SampleData().Environment();
            env.Clock = &clock;
            env.LocalPlayerId = LocalPlayerId;
            env.ComputerName = "Computer";
            return env;
        };
        services.CardDefs = [] { return &SampleData().Cards; };
        services.Ranks = [] { return &SampleData().Ranks; };
        services.LocalPlayer = [] { return LocalPlayerLevel{12, 3}; };
        services.CreateBattlePlayer = [] { return SamplePlayers({})[0]; };
        services.DesignConstants = [] { return Modules::UnitModels::SampleGameDesignFrontEndConstants(); };
        // The request is answered inside the call. The callback gets a pointer to a local
        // response, which is valid just until the lambda returns.
        services.BattleStart = [this](JS::BattleStartRequest request, auto callback) {
            request.Meta.PlayerId = LocalPlayerId;
            // Recorded before the request is sent; -1 marks a request without a battle type.
            startTypes.push_back(request.BattleType ? static_cast<int>(*request.BattleType) : -1);
            const auto body = server.Api("/battle_start", Modules::Common::JsonUtilities::ToJson(request));
            const auto response = Zorvane::Json::JsonMapper::ToObject<JS::BattleStartResponse>(body);
            callback(&response);
        };
        services.BattleNpcGet = [this](JS::BattleNpcGetRequest request, auto callback) {
            request.Meta.PlayerId = LocalPlayerId;
            const auto body = server.Api("/battle_npc_get", Modules::Common::JsonUtilities::ToJson(request));
            const auto response = Zorvane::Json::JsonMapper::ToObject<JS::BattleNpcGetResponse>(body);
            callback(&response);
        };
        // Counts the wish to open the main battle scene in place of opening it.
        services.OpenBattleMainScene = [this] { ++mainScenes; };
        auto& screens = FreeBattleSceneServices::Current();
        screens.WebApi = [this] { return api.Bind(); };
        // Name and button callback are kept at the same index, so a test can press a button of
        // dialogs[0] through dialogButtons[0] with no dialog on the screen.
        screens.ShowDialog = [this](std::string_view name, std::function<void(Modules::ButtonCode)> onButton) {
            dialogs.emplace_back(name);
            dialogButtons.push_back(std::move(onButton));
        };
        Modules::MenuServices::Current().OpenHome = [this] { ++homes; };
        // Gives the key back inside the text, so a test can tell which text was asked for without
        // loading real ones.
        Modules::MenuServices::Current().Text = [](std::string_view key) { return "text:" + std::string(key); };
        // A known value to compare with later: the room screen switches to NeverSleep, and leaving
        // it must bring back 120.
        engine.GetDevice().SetSleepTimeout(120);
    }
    // The service lambdas capture this, so the tables must be cleared before the fixture's members
    // are gone.
    ~FreeBattleMatchingSceneTest() override {
        BattleLoaderServices::Reset();
        FreeBattleSceneServices::Reset();
        Modules::MenuServices::Reset();
        Modules::PlayerDataManager::Kill();
        Modules::PlayerPrefs::Detach();
    }
    void Step() {
        api.Step();
        Frame();
        // Before a room opens there may be no field, or one without a network yet. Once there is
        // one, the short wait lets messages from the server arrive; otherwise the frames could run
        // out before it answers.
        if (auto* field = BattleScene::InstanceNoWarn(); field != nullptr && field->Network() != nullptr) {
            field->Network()->WaitForEvents(std::chrono::milliseconds(1));
        }
    }
    bool StepUntil(const std::function<bool()>& done, int frames = 3000) {
        // The condition is tested before each step and once more after the last, so no frame is
        // spent if it holds already and success in the last frame still counts. The limit turns a
        // stuck wait into a failed check.
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            Step();
        }
        return done();
    }
    JS::BattleCreateResponse Create(std::int32_t id, const std::string& fields) {
        return Zorvane::Json::JsonMapper::ToObject<JS::BattleCreateResponse>(
            server.Api("/battle_create", R"({"meta":{"player_id":)" + std::to_string(id) + "}," + fields + "}"));
    }
    // Null as long as no room screen exists, so the waits below test it before using it.
    FreeBattleMatchingScene* Room() const { return FreeBattleMatchingScene::Instance(); }
    // Opens the room screen as the host and waits until its own entry is answered.
    void OpenAsHost(const JS::BattleCreateResponse& room) {
        FreeBattleMatchingScene::Go(true, room);
        // The screen can exist before its behaviour does, so both are awaited before MySlotIndex
        // is asked.
        ASSERT_TRUE(StepUntil([&] { return Room() != nullptr && Room()->Behaviour() != nullptr; }));
        // Slot 0 shows that the host has its seat, and the running countdown shows that the answer
        // has reached the screen.
        ASSERT_TRUE(StepUntil([&] { return Room()->Behaviour()->MySlotIndex() == 0 && Room()->Countdown()->IsRunning(); }));
    }

    Platform::PrefStore::MemoryPrefStore store;
    Modules::WebApiPrefsHost prefsHost;
    MatchingServer server;
    // Built from server, so it must stay declared after it.
    ControlApi api{server, LocalPlayerId};
    std::vector<std::string> dialogs;
    std::vector<std::function<void(Modules::ButtonCode)>> dialogButtons;
    std::vector<int> startTypes;
    int mainScenes = 0;
    int homes = 0;
};

TEST_F(FreeBattleMatchingSceneTest, TheHostsRoomShowsItsNumberKeepsTheDeviceAwakeAndStartsWhenTheLastSlotIsTaken) {
    ASSERT_TRUE(server.Running());
    const auto room = Create(LocalPlayerId, R"("battle_type":3)");
    OpenAsHost(room);
    EXPECT_EQ(Room()->_numberText->GetText(), *room.MatchmakeToken);
    EXPECT_EQ(Room()->_countText->GetText(), "300");
    EXPECT_EQ(engine.GetDevice().SleepTimeout(), eng::Device::NeverSleep);
    // Type 3 shows the layout for two players and hides the one for four; a free place keeps its
    // player object switched off.
    EXPECT_TRUE(Room()->_1vs1PlayersGO->ActiveSelf());
    EXPECT_FALSE(Room()->_2vs2PlayersGO->ActiveSelf());
    EXPECT_TRUE(Room()->_1vs1Players[0]->_playerGO->ActiveSelf());
    EXPECT_FALSE(Room()->_1vs1Players[1]->_playerGO->ActiveSelf());

    // A guest on its own client takes the last free slot: the host starts at once.
    BattleNetwork guestNetwork([] { return 42; }, clock);
    ControlApi guestApi(server, 42);
    FreeBattleMatchingBehaviour guest(guestNetwork, JS::BattleType::FreeSingle, 2, false, [] { return 0; }, clock,
                                      guestApi.Bind(), 42);
    bool joined = false;
    bool succeeded = false;
    guest.OnRoomJoined = [&](std::int32_t, const MatchingSlots&) { joined = true; };
    guest.OnMatchingSucceed = [&](std::vector<MatchingPlayer>, std::int64_t) { succeeded = true; };
    guest.Run(Create(42, R"("matchmake_token":")" + *room.MatchmakeToken + "\""));
    // StepUntil moves only the screen's side, so the guest is stepped from within the condition;
    // otherwise its join would not go out.
    auto both = [&] {
        guestApi.Step();
        guestNetwork.Update();
        guest.Update();
    };
    ASSERT_TRUE(StepUntil([&] { both(); return joined; }));
    guest.JoinSlot(1);
    // Both sides must be through: the guest has its success, and the host's screen has gone on to
    // request the battle.
    ASSERT_TRUE(StepUntil([&] { both(); return succeeded && !startTypes.empty(); }));
    const auto starts = server.Messages(10);
    // One Start, sent by the host, although the test pressed no start button: filling slot 1 is
    // what caused it.
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].f, LocalPlayerId);
    EXPECT_EQ(starts[0].c, "[31,42]");
    EXPECT_TRUE(Room()->_1vs1Players[1]->_playerGO->ActiveSelf());
    EXPECT_EQ(Room()->_1vs1Players[1]->_playerNameText->GetText(), "Player 42");
    // Once the battle is starting, the way out is closed: the cancel button is hidden and the
    // loader is shown.
    EXPECT_FALSE(Room()->_cancelButton->GetGameObject().ActiveSelf());
    EXPECT_TRUE(Room()->_battleLoader->GetGameObject().ActiveSelf());
    EXPECT_EQ(startTypes, (std::vector<int>{static_cast<int>(JS::BattleType::FreeSingle)}));
    EXPECT_TRUE(dialogs.empty());
}

TEST_F(FreeBattleMatchingSceneTest, CancelLeavesTheRoomGoesHomeAndGivesTheDeviceItsSleepSettingBack) {
    ASSERT_TRUE(server.Running());
    OpenAsHost(Create(LocalPlayerId, R"("battle_type":4)"));
    EXPECT_TRUE(Room()->_2vs2PlayersGO->ActiveSelf());
    EXPECT_EQ(Room()->PlayerMax(), 4);
    Room()->_cancelButton->Click();
    // The cancel still has to travel to the server, so frames are stepped until the request shows
    // up in its log.
    ASSERT_TRUE(StepUntil([&] { return !server.Requests("/battle_cancel").empty(); }));
    EXPECT_EQ(homes, 1);
    EXPECT_EQ(engine.GetDevice().SleepTimeout(), 120);
}

TEST_F(FreeBattleMatchingSceneTest, AFieldLoadedBeforeTheScreenOpensStillGivesARoom) {
    ASSERT_TRUE(server.Running());
    BattleScene* field = nullptr;
    // Loads the field on its own first, so the room screen meets one that is already there. The
    // host must still end up in slot 0.
    BattleScene::Load([&](BattleScene* s) { field = s; });
    ASSERT_TRUE(StepUntil([&] { return field != nullptr; }, 20));
    OpenAsHost(Create(LocalPlayerId, R"("battle_type":3)"));
    EXPECT_EQ(Room()->Behaviour()->Slots()[0]->Id, LocalPlayerId);
}

TEST_F(FreeBattleMatchingSceneTest, AFailureStopsTheCountdownAndItsDialogsFirstButtonGoesHome) {
    ASSERT_TRUE(server.Running());
    const auto room = Create(LocalPlayerId, R"("battle_type":3)");
    // Switched off before the room opens, so the host's ping goes unanswered and the failure comes
    // without further help, within 600 frames.
    server.Switch("health-relay off");
    OpenAsHost(room);
    ASSERT_TRUE(StepUntil([&] { return !dialogs.empty(); }, 600));
    EXPECT_EQ(dialogs, (std::vector<std::string>{"BattleMatchingError"}));
    EXPECT_FALSE(Room()->Countdown()->IsRunning());
    // The dialog alone does not leave the screen. The second button changes nothing either; the
    // first one goes home and restores the sleep setting.
    EXPECT_EQ(homes, 0);
    dialogButtons[0](Modules::ButtonCode::SecondButton);
    EXPECT_EQ(homes, 0);
    dialogButtons[0](Modules::ButtonCode::FirstButton);
    EXPECT_EQ(homes, 1);
    EXPECT_EQ(engine.GetDevice().SleepTimeout(), 120);
}

TEST_F(FreeBattleMatchingSceneTest, InputIsLockedUntilTheRoomAnswersTheEntryAndReleasedExactlyOnce) {
    ASSERT_TRUE(server.Running());
    std::vector<std::string> locks;
    // Replaced before Go, because the input is blocked while the screen is still opening.
    BattleLoaderServices::Current().BlockInput = [&](std::string_view key) { locks.push_back("block " + std::string(key)); };
    BattleLoaderServices::Current().UnblockInput = [&](std::string_view key) { locks.push_back("unblock " + std::string(key)); };
    FreeBattleMatchingScene::Go(true, Create(LocalPlayerId, R"("battle_type":3)"));
    ASSERT_TRUE(StepUntil([&] { return Room() != nullptr; }));
    // StepUntil stops at the first check that sees the room, so this looks at the time when the
    // entry is still unanswered: blocked once, not yet released.
    EXPECT_EQ(locks, (std::vector<std::string>{"block FreeBattleMatchingLoading"}));
    ASSERT_TRUE(StepUntil([&] { return Room()->Behaviour() != nullptr && Room()->Countdown()->IsRunning(); }));
    EXPECT_EQ(locks, (std::vector<std::string>{"block FreeBattleMatchingLoading", "unblock FreeBattleMatchingLoading"}));
    // Leaving the screen later releases nothing more.
    Room()->_cancelButton->OnClick().Invoke();
    // A second unblock here could release a lock that another user of the same key holds; the
    // count staying at 2 shows that none is sent.
    Room()->SceneTerminate();
    EXPECT_EQ(locks.size(), 2u);
}

// The popups in front of the room screen, their room requests recorded on the way to the server.
class FreeBattlePopupsTest : public FreeBattleMatchingSceneTest {
protected:
    FreeBattlePopupsTest() {
        // Wraps the base fixture's binding: Create is replaced by a version that notes the request
        // and passes it on, while the other calls stay as bound.
        FreeBattleSceneServices::Current().WebApi = [this] {
            MatchingWebApi bound = api.Bind();
            bound.Create = [this, create = bound.Create](JS::BattleCreateRequest request, auto onCreated, auto onNotFound) {
                // Copied before the move below, which leaves request in an unspecified state.
                creates.push_back(request);
                create(std::move(request), std::move(onCreated), std::move(onNotFound));
            };
            return bound;
        };
        FreeBattleSceneServices::Current().Toast = [this](const std::string& text, eng::Color color) {
            // The suffix makes the colour part of the compared text: full red with no green counts
            // as red.
            toasts.push_back(text + (color.r == 1 && color.g == 0 ? " (red)" : ""));
        };
    }
    template <class P>
    P* Open() {
        // Waits until a popup is current and the controller is no longer busy. The result is not
        // checked here: with no popup, or one of another type, the cast gives null and the
        // caller's ASSERT_NE stops the test.
        StepUntil([] { return Modules::SceneController::Instance()->CurrentPopupObject() != nullptr &&
                              !Modules::SceneController::Instance()->IsBusy(); },
                  200);
        return dynamic_cast<P*>(Modules::SceneController::Instance()->CurrentPopupObject());
    }
    void CreateThroughPopups(bool guild, bool single);
    std::vector<JS::BattleCreateRequest> creates;
    std::vector<std::string> toasts;
};

// Creates a room through the popups (from the menu, or from the guild screen's setting popup) and
// checks the request and the host's room screen.
void FreeBattlePopupsTest::CreateThroughPopups(bool guild, bool single) {
    ASSERT_TRUE(server.Running());
    // From the guild the setting popup opens directly; from the menu it comes second, behind the
    // create button.
    if (guild) {
        FreeBattleSettingDialogScene::Popup(true);
    } else {
        FreeBattleMenuDialogScene::Popup();
        auto* menu = Open<FreeBattleMenuDialogScene>();
        ASSERT_NE(menu, nullptr);
        menu->CreateRoomButton->OnClick().Invoke();
    }
    auto* setting = Open<FreeBattleSettingDialogScene>();
    ASSERT_NE(setting, nullptr);
    EXPECT_EQ(setting->_guildText->ActiveSelf(), guild);
    (single ? setting->_singleButton : setting->_tagButton)->OnClick().Invoke();
    // Choosing a size closes the popups and loads the room, so the wait runs on until the host's
    // own entry is answered.
    ASSERT_TRUE(StepUntil([&] {
        return Room() != nullptr && Room()->Behaviour() != nullptr && Room()->Behaviour()->MySlotIndex() == 0 &&
               Room()->Countdown()->IsRunning();
    }));
    ASSERT_EQ(creates.size(), 1u);
    EXPECT_EQ(creates[0].BattleType, single ? JS::BattleType::FreeSingle : JS::BattleType::FreeTag);
    EXPECT_EQ(creates[0].IsGuildFree, guild);
    // Opening a room sends a battle type and no number; joining one from the number pad sends a
    // number and no type.
    EXPECT_FALSE(creates[0].MatchmakeToken);
    EXPECT_EQ(Modules::SceneController::Instance()->CurrentPopupObject(), nullptr) << "every popup closed";
    EXPECT_EQ(Room()->_numberText->GetText().size(), 5u);
    EXPECT_TRUE((single ? Room()->_1vs1PlayersGO : Room()->_2vs2PlayersGO)->ActiveSelf());
    // The room's number button shows the number large.
    Room()->_numberButton->OnClick().Invoke();
    auto* number = Open<FreeBattleNumberDialogScene>();
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->NumberText->GetText(), Room()->_numberText->GetText());
}

TEST_F(FreeBattlePopupsTest, TheMenuCreatesARoomOfTwoPlacesOutsideTheGuildAndOpensItAsHost) {
    CreateThroughPopups(false, true);
}

TEST_F(FreeBattlePopupsTest, TheGuildsSettingPopupCreatesARoomOfFourPlacesForTheGuild) {
    CreateThroughPopups(true, false);
}

TEST_F(FreeBattlePopupsTest, TheNumberPadEntersOnlyFiveDigitsAndAnUnknownRoomKeepsItOpen) {
    ASSERT_TRUE(server.Running());
    FreeBattleInputNumberDialogScene::Popup();
    auto* pad = Open<FreeBattleInputNumberDialogScene>();
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(pad->InputNumberText->GetText(), "-----");
    // Five digits fill the pad and a sixth replaces the last: 12345 followed by 6 gives 12346.
    // Delete then puts the dash back in the fifth place.
    for (int digit : {1, 2, 3, 4, 5, 6}) pad->NumberButtons[static_cast<std::size_t>(digit)]->OnClick().Invoke();
    EXPECT_EQ(pad->InputNumberText->GetText(), "12346");
    pad->DeleteButton->OnClick().Invoke();
    EXPECT_EQ(pad->InputNumberText->GetText(), "1234-");
    EXPECT_EQ(pad->InputCount(), 4);
    pad->JoinRoomButton->OnClick().Invoke();
    // Four digits are too few, so joining shows a red toast and sends no request.
    EXPECT_EQ(toasts, (std::vector<std::string>{"text:RoomCreate_NoNumber (red)"}));
    EXPECT_TRUE(creates.empty());

    // A number no room has: its dialog, and the pad stays for another try.
    const auto room = Create(42, R"("battle_type":3)");
    const std::string unknown = *room.MatchmakeToken == "99999" ? "99998" : "99999";
    // The pad still holds 1234, so one digit completes it: 12349, or 12348 if the open room's
    // number is 99999.
    pad->NumberButtons[static_cast<std::size_t>(unknown[4] - '0')]->OnClick().Invoke();
    pad->JoinRoomButton->OnClick().Invoke();
    StepUntil([&] { return !dialogs.empty(); }, 50);
    ASSERT_EQ(creates.size(), 1u);
    EXPECT_EQ(creates[0].MatchmakeToken, "1234" + unknown.substr(4));
    EXPECT_FALSE(creates[0].BattleType);
    EXPECT_EQ(dialogs, (std::vector<std::string>{"BattleMatchingRoomNotFound"}));
    EXPECT_EQ(Modules::SceneController::Instance()->CurrentPopupObject(), pad);

    // The open room's number enters it as a guest.
    for (int i = 0; i < 5; ++i) pad->DeleteButtonOnClick();
    for (char digit : *room.MatchmakeToken) pad->NumberButtonOnClick(digit - '0');
    pad->JoinRoomButtonOnClick();
    ASSERT_TRUE(StepUntil([&] { return Room() != nullptr && Room()->Behaviour() != nullptr; }));
    EXPECT_EQ(Room()->_numberText->GetText(), *room.MatchmakeToken);
    EXPECT_FALSE(Room()->_startButton->GetGameObject().ActiveSelf()) << "a guest starts nothing";
}

// The shipped "Room Not Found" has an X: it and the back key (which presses it) dismiss the dialog,
// and the pad stays for another number, as its first button does.
TEST_F(FreeBattlePopupsTest, TheXOfRoomNotFoundAndTheBackKeyCloseItAndThePadStays) {
    LoadSampleMasterData();
    Modules::BuildCommonDialogTemplate(engine);  // the program's, with its buttons and X
    // Clearing the recorder lets the request reach the real dialog, which the base fixture
    // otherwise keeps off the screen.
    FreeBattleSceneServices::Current().ShowDialog = nullptr;
    FreeBattleInputNumberDialogScene::Popup();
    auto* pad = Open<FreeBattleInputNumberDialogScene>();
    ASSERT_NE(pad, nullptr);
    const auto room = Create(42, R"("battle_type":3)");
    const std::string unknown = *room.MatchmakeToken == "99999" ? "99998" : "99999";
    auto* controller = Modules::SceneController::Instance();
    using Press = std::function<void(Modules::CommonDialogTemplate&)>;
    // Three ways out of the dialog that must end alike: the pad is on top again and nobody is sent
    // home.
    const std::pair<const char*, Press> presses[] = {
        {"X", [](Modules::CommonDialogTemplate& d) { d.CloseButton->Click(); }},
        {"back key", [this](Modules::CommonDialogTemplate&) { engine.Extension<eng::EventSystem>().QueueBackKey(); }},
        {"first button", [](Modules::CommonDialogTemplate& d) { d.Button1->Click(); }},
    };
    for (const auto& [name, press] : presses) {
        SCOPED_TRACE(name);
        for (char digit : unknown) pad->NumberButtonOnClick(digit - '0');
        pad->JoinRoomButtonOnClick();
        // Looked up anew in each pass, since a pass closes the dialog it opened. The cast gives
        // null while the pad is still the current popup.
        Modules::CommonDialogTemplate* dialog = nullptr;
        StepUntil([&] {
            dialog = dynamic_cast<Modules::CommonDialogTemplate*>(controller->CurrentPopupObject());
            // Opened: a template dialog holds the input lock, not the busy flag, while it opens.
            return dialog != nullptr && !controller->IsBusy() && !controller->InputMask->Blocked();
        }, 200);
        ASSERT_NE(dialog, nullptr);
        ASSERT_EQ(dialog->Arguments()->TitleText, "Room Not Found");
        ASSERT_TRUE(dialog->CloseButton->GetGameObject().ActiveInHierarchy());
        press(*dialog);
        StepUntil([&] { return controller->CurrentPopupObject() != dialog && !controller->IsBusy(); }, 100);
        EXPECT_EQ(controller->CurrentPopupObject(), pad);
        // Empties the pad for the next pass, because digits typed on a full pad would just replace
        // the last place.
        for (int i = 0; i < 5; ++i) pad->DeleteButtonOnClick();
    }
    EXPECT_EQ(homes, 0);
    EXPECT_EQ(Room(), nullptr);
    // Master data is static, so it is dropped before another test runs.
    Modules::MasterData::Kill();
}

TEST_F(FreeBattlePopupsTest, TheRulesNameTheFixedRankAndCardLevelsOfAFreeBattle) {
    // A bare pattern of five places makes the popup's text show the values, their order and
    // nothing else.
    Modules::MenuServices::Current().Text = [](std::string_view key) {
        return key == "SpecialRules_Description" ? std::string("{0}/{1}/{2}/{3}/{4}") : std::string(key);
    };
    BattleLoaderServices::Current().DesignConstants = [] {
        Modules::UnitModels::GameDesignFrontEndConstants c;
        // Five different numbers, so two swapped levels would change the expected 13/12/10/7/5.
        c.FreeBattlePlayerLevel = 13;
        c.FreeBattleNormalUnitLevel = 12;
        c.FreeBattleRareUnitLevel = 10;
        c.FreeBattleSuperRareUnitLevel = 7;
        c.FreeBattleUltraRareUnitLevel = 5;
        return c;
    };
    FreeBattleRuleDialogScene::Popup();
    auto* rules = Open<FreeBattleRuleDialogScene>();
    ASSERT_NE(rules, nullptr);
    EXPECT_EQ(rules->RuleText->GetText(), "13/12/10/7/5");
    rules->OnClickBackground();
    // Closing takes some frames, so the popup is stepped away before the check.
    StepUntil([] { return Modules::SceneController::Instance()->CurrentPopupObject() == nullptr; }, 100);
    EXPECT_EQ(Modules::SceneController::Instance()->CurrentPopupObject(), nullptr);
}

// The room screen of a host alone in its room, painted on the window layer's software surface.
class FreeBattleRoomPicture : public FreeBattleMatchingSceneTest {
protected:
    static constexpr int Width = 1334;
    static constexpr int Height = 750;
    // GoogleTest calls this before it constructs the first fixture of the suite, so the factory is
    // in place when the engine needs its backend. TearDownTestSuite clears it again, so that later
    // suites do not paint with it.
    static void SetUpTestSuite() {
        FixtureRenderBackend() = [] { return std::make_unique<Platform::Window::SdlPictureBackend>(); };
    }
    static void TearDownTestSuite() { FixtureRenderBackend() = nullptr; }
    // The same size as the texture and the rectangle read from the screen, so that screen points
    // can be used as pixel positions.
    FreeBattleRoomPicture() { engine.GetDevice().SetScreenSize(Width, Height); }

    // White letter pixels inside the text's rectangle on the screen.
    int LetterPixels(const eng::Texture2D& screen, const eng::Text& text) {
        // Corners 0 and 2 lie opposite each other, lower left and upper right, so their two screen
        // points bound the text.
        const auto corners = text.GetGameObject().GetComponent<eng::RectTransform>()->GetWorldCorners();
        const eng::Camera* camera = Room()->GetGameObject().GetComponentInChildren<eng::Camera>();
        const eng::Vector3 low = camera->WorldToScreenPoint(corners[0]);
        const eng::Vector3 high = camera->WorldToScreenPoint(corners[2]);
        int lit = 0;
        // Clamped to the picture: a text that begins at x -5 is read from 0, and one wholly
        // outside it gives a count of 0.
        for (int y = std::max(0, static_cast<int>(low.y)); y < std::min(Height, static_cast<int>(high.y)); ++y) {
            for (int x = std::max(0, static_cast<int>(low.x)); x < std::min(Width, static_cast<int>(high.x)); ++x) {
                const eng::Color32 c = screen.GetPixel(x, y);
                // All three channels must be above 200: (255, 255, 255) counts and (255, 255, 0)
                // does not, which keeps strong colours out of the count.
                lit += c.r > 200 && c.g > 200 && c.b > 200 ? 1 : 0;
            }
        }
        return lit;
    }
};

TEST_F(FreeBattleRoomPicture, TheRoomShowsItsNumberAndTheSeatedSlot) {
    ASSERT_TRUE(server.Running());
    OpenAsHost(Create(LocalPlayerId, R"("battle_type":3)"));
    // One more frame, so that the picture is painted with the answered entry on the screen.
    Step();
    eng::Texture2D screen(Width, Height);
    engine.Extension<eng::SoftwareRenderer>().ReadScreenPixels(screen, {0, 0, Width, Height}, 0, 0);
    std::string error;
    // The picture is saved to the build directory for a look by eye; the checks below work on the
    // pixels read above.
    EXPECT_TRUE(static_cast<Platform::Window::SdlPictureBackend&>(engine.GetRenderBackend())
                    .SaveScreenshot(std::string(ZV_BINARY_DIR) + "/free_battle_room.png", &error))
        << error;
    // More than 40 white pixels show that letters were painted, without fixing their exact shape.
    EXPECT_GT(LetterPixels(screen, *Room()->_numberText), 40) << "room number " << Room()->_numberText->GetText();
    const FreeBattlePlayer& seated = *Room()->_1vs1Players[0];
    const FreeBattlePlayer& free = *Room()->_1vs1Players[1];
    ASSERT_TRUE(seated._playerGO->ActiveSelf());
    EXPECT_GT(LetterPixels(screen, *seated._playerNameText), 40) << seated._playerNameText->GetText();
    // The free slot shows its join button's label where the seated one shows the name.
    ASSERT_FALSE(free._playerGO->ActiveSelf());
    EXPECT_GT(LetterPixels(screen, *free._joinButtonText), 20);
}


// The number pad with the toast of a short number over it, then the real "Room Not Found" dialog
// over the pad: both painted, the toast's letters lit while it holds.
TEST_F(FreeBattleRoomPicture, TheToastOverThePadAndTheRoomNotFoundDialogArePainted) {
    ASSERT_TRUE(server.Running());
    LoadSampleMasterData();
    Modules::BuildCommonDialogTemplate(engine);
    FreeBattleSceneServices::Current().ShowDialog = nullptr;
    auto* controller = Modules::SceneController::Instance();
    FreeBattleInputNumberDialogScene::Popup();
    // This fixture does not derive from the popups one, so it waits and casts here in place of
    // using Open.
    StepUntil([&] { return controller->CurrentPopupObject() != nullptr && !controller->IsBusy(); }, 200);
    auto* pad = dynamic_cast<FreeBattleInputNumberDialogScene*>(controller->CurrentPopupObject());
    ASSERT_NE(pad, nullptr);
    pad->JoinRoomButtonOnClick();  // no number yet: the toast
    for (int i = 0; i < 15; ++i) Step();  // into its hold
    const Modules::PopupMessage* toast = controller->PopupMessageController->CurrentPopupMessage();
    ASSERT_NE(toast, nullptr);
    ASSERT_TRUE(toast->GetGameObject().ActiveSelf());
    eng::Texture2D screen(Width, Height);
    engine.Extension<eng::SoftwareRenderer>().ReadScreenPixels(screen, {0, 0, Width, Height}, 0, 0);
    auto& backend = static_cast<Platform::Window::SdlPictureBackend&>(engine.GetRenderBackend());
    std::string error;
    EXPECT_TRUE(backend.SaveScreenshot(std::string(ZV_BINARY_DIR) + "/toast_over_pad.png", &error)) << error;
    const auto corners = toast->Message->GetGameObject().GetComponent<eng::RectTransform>()->GetWorldCorners();
    // No room is open, so LetterPixels, which takes the room's camera, cannot be used. The same
    // count is made with the camera of the message controller.
    const eng::Camera* camera = controller->PopupMessageController->Camera.Get();
    const eng::Vector3 low = camera->WorldToScreenPoint(corners[0]);
    const eng::Vector3 high = camera->WorldToScreenPoint(corners[2]);
    int lit = 0;
    for (int y = std::max(0, static_cast<int>(low.y)); y < std::min(Height, static_cast<int>(high.y)); ++y) {
        for (int x = std::max(0, static_cast<int>(low.x)); x < std::min(Width, static_cast<int>(high.x)); ++x) {
            const eng::Color32 c = screen.GetPixel(x, y);
            lit += c.r > 200 && c.g > 200 && c.b > 200 ? 1 : 0;
        }
    }
    EXPECT_GT(lit, 40) << toast->Message->GetText();

    const auto room = Create(42, R"("battle_type":3)");
    const std::string unknown = *room.MatchmakeToken == "99999" ? "99998" : "99999";
    // Joining without a number left the pad empty, so these five digits are the whole number.
    for (char digit : unknown) pad->NumberButtonOnClick(digit - '0');
    pad->JoinRoomButtonOnClick();
    // Waits for the dialog by its type, because the pad is itself a popup and is already the
    // current one.
    StepUntil([&] { return dynamic_cast<Modules::CommonDialogTemplate*>(controller->CurrentPopupObject()) != nullptr &&
                           !controller->IsBusy(); },
              200);
    // A template dialog opens without the busy flag: past its opening.
    for (int i = 0; i < 30; ++i) Step();
    // This picture is checked just for being saved; the dialog's title and buttons have a test of
    // their own among the popups.
    EXPECT_TRUE(backend.SaveScreenshot(std::string(ZV_BINARY_DIR) + "/room_not_found.png", &error)) << error;
    Modules::MasterData::Kill();
}

}  // namespace
}  // namespace BattleViewTest
