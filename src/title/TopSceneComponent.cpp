/*
 * Connects the title screen's state machine to the rest of the client. BindDefaultServices fills
 * one shared set of hooks, each forwarding to a dialog, the device, the assets, the audio or the
 * tutorial. On each visit SceneSetup copies that set, lets BindView wrap the view hooks in the
 * copy, and hands it to a new TopScene. From then on Update and the start button pass time and
 * clicks to the machine, which acts through its hooks. The shared hooks must therefore be filled
 * before the scene is set up.
 */
#include "title/TopSceneComponent.h"

#include "assets/AssetsUtility.h"
#include "audio/AudioEvent.h"
#include "frame/CommonDialog.h"
#include "frame/SceneController.h"
#include "guild/GuildManager.h"
#include "matching/BattleRecordManager.h"
#include "menu/InheritanceCodeDialogScene.h"
#include "menu/MaintenanceDialog.h"
#include "localization/LocalizedStrings.h"
#include "platform/engine/Engine.h"
#include "services/AnalyticsDispatcher.h"
#include "services/DeviceInfo.h"
#include "tutorial/Tutorial.h"
#include "tutorial/TutorialManager.h"

namespace Modules::Title {

// Built on the first call and returned by reference, so what a caller assigns stays for later
// visits.
TitleServices& TopSceneComponent::Services() {
    static TitleServices services;
    return services;
}

void TopSceneComponent::BindDefaultServices(Platform::Engine::Engine& engine, QzSync::Options mirrorOptions) {
    TitleServices& s = Services();
    // The popup is closed before the callback runs, so a callback that opens the next dialog does
    // so after ClosePopup. The result tells whether a popup was created; an empty callback is
    // allowed.
    s.OpenDialog = [](std::string_view name, std::function<void(ButtonCode)> onButton) {
        return Template::Popup(
                   [onButton = std::move(onButton)](PopupBase& dialog, ButtonCode code) {
                       dialog.ClosePopup();
                       if (onButton) onButton(code);
                   },
                   name, {}) != nullptr;
    };
    s.OpenMaintenance = [](const std::optional<MaintenanceDef>& window, std::function<void()> onRelogin) {
        Menu::MaintenanceDialog::Popup(window, std::move(onRelogin));
    };
    s.OpenTransferCodeInput = [](std::function<void(bool confirmed, std::string code)> onDone) {
        Menu::InheritanceCodeInputDialogScene::Popup(
            [onDone = std::move(onDone)](bool confirmed, const std::string& code) { onDone(confirmed, code); });
    };
    s.GoScene = [](std::string_view sceneTypeName) {
        if (SceneController* controller = SceneController::Instance()) controller->ChangeScene(sceneTypeName, nullptr);
    };
    // The hooks keep this pointer in static storage, so the engine must outlive their last call.
    Platform::Engine::Engine* e = &engine;
    s.Device = [e] { return DeviceInfo::Create(e->GetDevice()); };
    s.IsAndroid = [e] { return e->GetDevice().PlatformName() == "Android"; };
    s.ApplicationIdentifier = [e] { return e->GetDevice().AppIdentifier(); };
    s.OpenUrl = [e](const std::string& url) { e->GetDevice().OpenUrl(url); };
    s.LoadDownloadData = [] { return AssetsUtility::LoadDownloadData(); };
    s.LoadPreinstalledData = [] { return AssetsUtility::LoadPreinstalledData(); };
    s.DownloadResourceVersion = [] { return AssetsUtility::DownloadResourceVersion(); };
    s.DefaultName = [] { return Zorvane::Common::LocalizedStrings::Instance().Tutorial_PlayerName(); };
    s.TutorialStatus = [] { return Tutorial::TutorialManager::CurrentStatus(); };
    s.SetTutorialStatus = [](std::int32_t status) { Tutorial::TutorialManager::SetCurrentStatus(status); };
    s.StartFirstBattle = [] { Tutorial::TutorialManager::StartFirstBattle(); };
    s.CheckBattleRecordDate = [] {
        if (auto* records = Matching::BattleRecordManager::Instance()) records->CheckDate();
    };
    s.ConnectGuild = [](std::int32_t guildId, const std::string& url, bool force) {
        if (auto* guild = Guild::GuildManager::Instance()) guild->Connect(guildId, url, force);
    };
    // The sound front of the root, when it has one (volume 1, centred).
    s.PlaySe = [](std::string_view id) {
        if (AudioEvent* audio = AudioEvent::Instance()) audio->OnPlaySe(id, 1, 0);
    };
    s.PlayBgm = [](std::string_view id) {
        if (AudioEvent* audio = AudioEvent::Instance()) audio->OnPlayBgm(id);
    };
    s.OnPlayerCreated = [] { AnalyticsDispatcher::InvokeOnPlayerCreated(); };
    s.OnPlayerLogon = [] { AnalyticsDispatcher::InvokeOnPlayerLogon(); };
    s.TutorialSetup = [] {
        if (auto* tutorial = Tutorial::Tutorial::Instance()) tutorial->Setup();
    };
    TopScene::TitleBackReset = [] { Tutorial::Tutorial::TitleBackReset(); };
    s.StartBundleCopy = [e]() -> std::unique_ptr<IBundleCopyRun> { return std::make_unique<BundleCopyRun>(*e); };
    // The screen is looked up when the download starts, not when the hook is bound, because
    // binding happens before a title screen need exist. Without one there is no run, and the
    // caller gets null.
    s.StartResourceDownload = [mirrorOptions]() -> std::unique_ptr<IResourceDownloadRun> {
        TopSceneComponent* screen = Instance();
        if (!screen) return nullptr;
        return std::make_unique<QzSyncDownloadRun>(*screen, mirrorOptions);
    };
}

void TopSceneComponent::SceneSetup() {
    // A copy is taken because BindView wraps hooks with lambdas that capture this screen. Wrapping
    // the shared set would add a layer per visit and keep pointers to screens already gone.
    TitleServices services = Services();
    BindView(services);
    // _logic is assigned before its own set-up runs, so a SetBar call during that set-up already
    // finds the machine in UpdateStepText.
    _logic = std::make_unique<TopScene>(GetEngine().Clock(), std::move(services));
    _logic->SceneSetup();
}

void TopSceneComponent::SceneTerminate() { _logic->SceneTerminate(); }

void TopSceneComponent::OnStartButton() {
    if (_logic) _logic->OnStartButton();
}

void TopSceneComponent::Update() {
    // Unscaled time keeps the title running at normal pace whatever the engine's time scale is.
    if (_logic) _logic->Update(GetEngine().GetTime().UnscaledDeltaTime());
}

}  // namespace Modules::Title
