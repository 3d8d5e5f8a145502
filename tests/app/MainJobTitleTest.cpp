// The title in the program, online against the loopback game API and resource servers, with no
// account on the device: the start button tapped through the engine's pointer delivery, the
// new-device question, the player's creation or the transfer-code input, and the title's hooks bound
// to the program's sound front, analytics hub, push and tutorial overlay.

#include "ScreenTrail.h"
#include "app/MainJob.h"
#include "assets/AssetsUtility.h"
#include "audio/AudioServices.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "frame/CommonDialog.h"
#include "frame/SceneController.h"
#include "menu/InheritanceCodeDialogScene.h"
#include "platform/audio/RecordingAudioBackend.h"
#include "platform/engine/Engine.h"
#include "platform/engine/input/EventSystem.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/RectTransformUtility.h"
#include "platform/engine/ui/Widgets.h"
#include "prefs/PlayerPrefs.h"
#include "services/AnalyticsDispatcher.h"
#include "support/GameApiServer.h"
#include "support/ResourceServer.h"
#include "title/TopSceneComponent.h"
#include "tutorial/TutorialManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
namespace eng = Platform::Engine;
using namespace Zorvane::App;
using Modules::Title::TopScene;
using Modules::Title::TopSceneComponent;

constexpr const char* kCreated =
    R"([{"meta":{"player_id":77},"extra":{"access_token":"new-secret","player_data":{"player":{"id":77,"name":"Newcomer"}}}}])";

class MainJobTitle : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.Running());
        ASSERT_TRUE(resources.Running());
        const fs::path data = fs::path(ZV_PROGRAM_DATA);
        ASSERT_GT(resources.Tree("dir " + (data / "mirror" / "data").string()), 0);
        server.Defaults(R"({"resource_version_client":"builtin","resource_version":"server-v1"})");
        dir = fs::temp_directory_path() / ("zv_mainjob_title_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        saved = Modules::AssetsUtility::BuiltinDataFolder();
        Modules::AssetsUtility::SetBuiltinDataFolder(data / "masterdata");
        options.DataDir = dir;
        options.ApiServer = server.Url("http") + "/api";
        options.ResourceServer = resources.Root();
    }
    void TearDown() override {
        Modules::AssetsUtility::SetBuiltinDataFolder(saved);
        fs::remove_all(dir);
    }

    // A tap at the centre of the object, at the reference screen's size, once it is the one hit there.
    // The other frames are drawn at the small headless size, which keeps them cheap.
    static bool Tap(eng::Engine& engine, const eng::GameObject& object) {
        if (!object.ActiveInHierarchy()) return false;
        auto& device = engine.GetDevice();
        const int width = device.ScreenWidth();
        const int height = device.ScreenHeight();
        device.SetScreenSize(1334, 750);
        const bool tapped = TapAtCentre(engine, object);
        device.SetScreenSize(width, height);
        return tapped;
    }
    static bool TapAtCentre(eng::Engine& engine, const eng::GameObject& object) {
        const eng::Vector2 centre = eng::ScreenCenterOf(*object.GetComponent<eng::RectTransform>());
        const eng::GameObject* hit = engine.Extension<eng::EventSystem>().Raycast(centre);
        bool onIt = false;
        for (const eng::Transform* t = hit != nullptr ? &hit->GetTransform() : nullptr; t != nullptr; t = t->Parent()) {
            onIt = onIt || &t->GetGameObject() == &object;
        }
        if (!onIt) return false;
        eng::PointerDriver(engine).TapAt(centre);
        return true;
    }
    static TopScene::State TitleState() {
        auto* top = TopSceneComponent::Instance();
        return top != nullptr && top->Logic() != nullptr ? top->Logic()->CurrentState() : TopScene::State::None;
    }
    // The open data-driven dialog's button whose caption is `caption`, or null.
    static eng::GameObject* DialogButton(const std::string& caption) {
        auto* controller = Modules::SceneController::Instance();
        auto* dialog = controller ? dynamic_cast<Modules::CommonDialogTemplate*>(controller->CurrentPopupObject()) : nullptr;
        if (dialog == nullptr) return nullptr;
        const std::pair<eng::Button*, eng::Text*> buttons[] = {{dialog->Button1.Get(), dialog->Button1Text.Get()},
                                                                {dialog->Button2_1.Get(), dialog->Button2_1Text.Get()},
                                                                {dialog->Button2_2.Get(), dialog->Button2_2Text.Get()}};
        for (const auto& [button, text] : buttons) {
            if (button != nullptr && text != nullptr && text->GetText() == caption && button->GetGameObject().ActiveInHierarchy()) {
                return &button->GetGameObject();
            }
        }
        return nullptr;
    }
    std::vector<TestSupport::ServerRecord> RequestsTo(const std::string& path) {
        std::vector<TestSupport::ServerRecord> found;
        for (auto& r : server.Requests()) {
            if (r.path.size() >= path.size() && r.path.compare(r.path.size() - path.size(), path.size(), path) == 0) found.push_back(r);
        }
        return found;
    }

    TestSupport::GameApiServer server;
    TestSupport::ResourceServer resources;
    fs::path dir;
    fs::path saved;
    MainJobOptions options;
    std::ostringstream out;
    std::ostringstream err;
};

// The whole first start of a new player as a person makes it: the title's music, a tap on start,
// "New Game" in the new-device question, the player created on the server, and the first tutorial
// battle the new player is sent to. The title's sound, analytics and push hooks reach the program's.
TEST_F(MainJobTitle, TappingStartWithNoAccountAsksTheNewDeviceQuestionAndCreatesThePlayer) {
    server.Script("/player_create", kCreated);
    int created = 0;
    int logons = 0;
    auto createdConnection = Modules::AnalyticsDispatcher::OnPlayerCreated().Connect([&] { ++created; });
    auto logonConnection = Modules::AnalyticsDispatcher::OnPlayerLogon().Connect([&] { ++logons; });
    std::vector<std::string> logLines;
    Modules::Common::Log::SetSink([&](Modules::Common::LogLevel, std::string_view line) { logLines.emplace_back(line); });

    std::vector<std::string> seen;
    std::vector<std::string> steps;
    std::string description;
    bool bgmHeard = false;
    int stepAtTitle = -1;
    int frames = 0;
    options.EachFrame = [&](eng::Engine& engine, Modules::Common::ManualClock&, bool arrived) {
        if (frames++ == 0) {
            // Push is switched on; a tutorial step left from before the title.
            Modules::PlayerPrefs::SetPushEnable(true);
            Modules::Tutorial::TutorialManager::SetCurrentStatusDetail(5);
            // The desktop has no sound files: the stand-in backend learns the title's music.
            auto* audio = dynamic_cast<Platform::Audio::RecordingAudioBackend*>(Modules::AudioServices::Get().Backend);
            if (audio == nullptr) return false;
            Platform::Audio::AudioItem bgm;
            bgm.Name = "Bgm_Home";
            bgm.SubItems.push_back({nullptr, 1.0f});
            audio->AddItem("UiBgm", bgm);
        }
        if (arrived) return false;
        if (auto* controller = Modules::SceneController::Instance(); controller && controller->CurrentScene()) {
            AppTesting::NoteScreen(seen);
        }
        if (auto* audio = dynamic_cast<Platform::Audio::RecordingAudioBackend*>(Modules::AudioServices::Get().Backend)) {
            for (const auto& sound : audio->Played()) bgmHeard = bgmHeard || sound.Id == "Bgm_Home";
        }
        auto* top = TopSceneComponent::Instance();
        if (top != nullptr && top->DescriptionText != nullptr) description = top->DescriptionText->GetText();
        if (top != nullptr && stepAtTitle < 0) stepAtTitle = Modules::Tutorial::TutorialManager::CurrentStatusDetail();
        const TopScene::State state = TitleState();
        if (state == TopScene::State::WaitForStartButton && bgmHeard && (steps.empty() || steps.back() != "start")) {
            if (Tap(engine, *top->StartButton)) steps.push_back("start");
        } else if (state == TopScene::State::WaitForQueryNewDeviceDialog && (steps.empty() || steps.back() != "new game")) {
            if (eng::GameObject* button = DialogButton("New Game"); button != nullptr && Tap(engine, *button)) steps.push_back("new game");
        }
        return frames < 60 * 40;
    };
    const int code = RunMainJob(options, out, err);
    Modules::Common::Log::SetSink({});
    EXPECT_EQ(code, 0) << out.str() << err.str();
    EXPECT_EQ(steps, (std::vector<std::string>{"start", "new game"}));
    EXPECT_TRUE(bgmHeard);
    // The title's set-up put the tutorial overlay back at its first step.
    EXPECT_EQ(stepAtTitle, 0);
    EXPECT_NE(out.str().find("tutorial: the first battle starts"), std::string::npos) << out.str();

    const auto creates = RequestsTo("/player_create");
    ASSERT_EQ(creates.size(), 1u);
    const std::string& body = creates[0].body;
    EXPECT_NE(body.find(R"("name":"Player Name")"), std::string::npos) << body;
    // The version every request names is the one the title's line shows.
    EXPECT_NE(body.find(R"("app_version":")" + std::string(ApplicationVersion) + "\""), std::string::npos) << body;
    EXPECT_FALSE(ApplicationVersion.empty());
    EXPECT_EQ(description, "ID:77\nVer:" + std::string(ApplicationVersion) + "\n");
    EXPECT_EQ(RequestsTo("/player_login").size(), 0u);

    EXPECT_EQ(created, 1);
    EXPECT_EQ(logons, 1);
    EXPECT_NE(std::find(logLines.begin(), logLines.end(), "push: cloud messages and local notifications enabled"), logLines.end());
    // The token is stored, not shown.
    EXPECT_EQ(out.str().find("new-secret"), std::string::npos);
}

// With a game-service id the server does not know, the new-device question's second button opens
// the transfer-code input; its code, typed as it was shown (in groups), logs in by code.
TEST_F(MainJobTitle, TheNewDeviceQuestionsSecondButtonOpensTheTransferCodeInputWhoseCodeLogsIn) {
    server.Script("/player_login_by_os_id",
                  R"([{"status":404,"json":{"status":404,"message":"no","reason":"404_1"}}])");
    server.Script("/player_login_by_transfer_code",
                  R"([{"status":404,"json":{"status":404,"message":"no","reason":"404_9"}}])");
    std::vector<std::string> steps;
    int frames = 0;
    bool inputOpened = false;
    options.EachFrame = [&](eng::Engine& engine, Modules::Common::ManualClock&, bool arrived) {
        if (frames++ == 0) {
            // The game service signed in with an id of its own.
            Modules::PlayerPrefs::SetGameServiceUserId(std::string("gs-player-1"));
        }
        if (arrived) return false;
        auto* controller = Modules::SceneController::Instance();
        const TopScene::State state = TitleState();
        const auto last = [&] { return steps.empty() ? std::string() : steps.back(); };
        if (state == TopScene::State::WaitForStartButton && last().empty()) {
            if (Tap(engine, *TopSceneComponent::Instance()->StartButton)) steps.push_back("start");
        } else if (state == TopScene::State::WaitForQueryNewDeviceDialog && last() == "start") {
            if (eng::GameObject* button = DialogButton("Use Code"); button != nullptr && Tap(engine, *button)) steps.push_back("use code");
        } else if (state == TopScene::State::WaitForTransferCodeInputDialog && last() == "use code" && controller != nullptr) {
            auto* input = dynamic_cast<Modules::Menu::InheritanceCodeInputDialogScene*>(controller->CurrentPopupObject());
            if (input != nullptr && input->ConfirmButton.Get() != nullptr && input->ConfirmButton->GetGameObject().ActiveInHierarchy()) {
                inputOpened = true;
                input->InheritanceCodeInputField->SetText("ABCD EFGH IJ");
                if (Tap(engine, input->ConfirmButton->GetGameObject())) steps.push_back("confirm");
            }
        } else if (state == TopScene::State::WaitForTransferCodeErrorDialog) {
            // A wrong code goes back to the input after its dialog: enough seen.
            return false;
        }
        return frames < 60 * 40;
    };
    RunMainJob(options, out, err);
    EXPECT_EQ(steps, (std::vector<std::string>{"start", "use code", "confirm"})) << out.str() << err.str();
    EXPECT_TRUE(inputOpened);
    EXPECT_EQ(RequestsTo("/player_login_by_os_id").size(), 1u);
    const auto byCode = RequestsTo("/player_login_by_transfer_code");
    ASSERT_EQ(byCode.size(), 1u);
    const std::string& body = byCode[0].body;
    EXPECT_NE(body.find(R"("code":"ABCDEFGHIJ")"), std::string::npos) << body;
    EXPECT_NE(body.find(R"("app_version":")" + std::string(ApplicationVersion) + "\""), std::string::npos) << body;
    EXPECT_EQ(RequestsTo("/player_create").size(), 0u);
}

}  // namespace
