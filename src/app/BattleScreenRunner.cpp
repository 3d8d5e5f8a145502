#include "app/BattleScreenRunner.h"

#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "audio/AudioEvent.h"
#include "audio/AudioServices.h"
#include "battle_core/backend/BackEnd.h"
#include "battle_core/cards/PlayerInfo.h"
#include "battle_core/computers/RandomComputer.h"
#include "battle_core/control/OfflineBattleController.h"
#include "battle_view/scene/BattleHudServices.h"
#include "battle_view/finish/BattleResultHUD.h"
#include "battle_view/scene/BattleScene.h"
#include "battle_view/scene/BattleSceneContent.h"
#include "battle_view/scene/BattleSceneServices.h"
#include "battle_view/input/CardUseInputArea.h"
#include "battle_view/hud/HandsPanel.h"
#include "debug/StateDigest.h"
#include "foundation/HashUtilities.h"
#include "frame/RootScene.h"
#include "frame/menu/MenuServices.h"
#include "localization/LocalizedStrings.h"
#include "masterdata/LocalizeFile.h"
#include "frame/SceneController.h"
#include "frame/SceneSingleton.h"
#include "platform/audio/RecordingAudioBackend.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/window/HostLoop.h"
#include "unit_models/ModelLoader.h"

namespace Zorvane::App {

namespace eng = Platform::Engine;
namespace core = Modules::BattleCore;
using Modules::BattleView::BattleScene;

namespace {

// The person's seat: player 0, with an id above 0 so that the record keeps its commands.
constexpr std::int32_t PersonId = 1;
// Keeps the battle alive until the screen goes: its controller, computers and manager.
struct ScreenBattle final : Modules::BattleView::BattleHolder {
    explicit ScreenBattle(const Modules::Common::IClock& clock) : Controller(clock) {}
    ~ScreenBattle() override { Manager.reset(); }
    core::OfflineBattleController Controller;
    std::vector<std::unique_ptr<core::RandomComputer>> Computers;
    std::unique_ptr<core::BattleManager> Manager;
};

// Every message's line, as the headless runner digests them, handed on to the screen.
class LineFront final : public Modules::BattleInterface::IFront {
public:
    explicit LineFront(BattleScene& screen) : _screen(&screen) {}
    void OnStarted() override { _screen->OnStarted(); }
    void OnReStarted() override { _screen->OnReStarted(); }
    void OnLeft() override { _screen->OnLeft(); }
    void OnError() override { _screen->OnError(); }
    void OnReset() override { _screen->OnReset(); }
    void OnUseCardRequested(std::int32_t p, std::int32_t c, std::int32_t x, std::int32_t y, std::int32_t r) override {
        _screen->OnUseCardRequested(p, c, x, y, r);
    }
    void OnUseCard(std::int32_t p, std::int32_t r) override { _screen->OnUseCard(p, r); }
    void OnSelectCard(std::int32_t r, std::int32_t p, std::int32_t h) override { _screen->OnSelectCard(r, p, h); }
    void OnShowEmotion(std::int32_t r, std::int32_t p, std::int32_t e) override { _screen->OnShowEmotion(r, p, e); }
    void OnBackEndMessage(Modules::BattleInterface::BackEndMessagePtr message) override {
        if (!message) return;
        message->AppendText(_lines);
        _lines += '\n';
        _screen->OnBackEndMessage(std::move(message));
    }
    const std::string& Lines() const { return _lines; }

private:
    BattleScene* _screen;
    std::string _lines;
};

// The frame's first screen while the battle sets up beside it.
class WaitingScene : public eng::Cloneable<WaitingScene, Modules::Scene0Arg<WaitingScene>> {
public:
    static constexpr std::string_view TypeName = "TopScene";
    void SceneSetup() override {}
    void SceneTerminate() override {}
};

// A watched battle: the hand shows player 0's cards, but neither its cards nor the field take a
// touch, so that nobody plays a computer's seat.
void IgnoreTouches(BattleScene& screen) {
    const auto ignore = [](eng::GameObject& object) {
        auto* group = object.GetComponent<eng::CanvasGroup>();
        if (group == nullptr) group = &object.AddComponent<eng::CanvasGroup>();
        group->SetBlocksRaycasts(false);
    };
    if (Modules::BattleView::HandsPanel* hand = screen.ChosenHandsPanel()) ignore(hand->GetGameObject());
    for (auto* area : screen.GetGameObject().GetComponentsInChildren<Modules::BattleView::CardUseInputArea>(true)) {
        ignore(area->GetGameObject());
    }
}

// The run inside the engine: loads the battle screen, hands it the battle, starts it, and once it
// has ended shows its result and keeps what the headless runner reports.
class ScreenJob {
public:
    ScreenJob(const BattleScreenOptions& options, const BattleRunData& data, std::filesystem::path dataFolder,
              BattleScreenResult& result)
        : _options(options), _data(data), _dataFolder(std::move(dataFolder)), _result(result) {}

    void Setup(eng::Engine& engine) {
        _engine = &engine;
        // Errors only: the stand-in models' unreceived events would bury the result lines.
        engine.GetLog().SetSink([](eng::LogType type, std::string_view message) {
            if (type == eng::LogType::Error) std::cerr << "[error] " << message << "\n";
        });
        // Bundles come from the streaming-assets folder on the desktop.
        engine.GetDevice().SetPlatformName("Linux");
        // The streaming assets lie beside the built-in data, as the build lays them out.
        engine.GetResources().SetStreamingAssetsPath(_dataFolder.parent_path() / "streaming");
        Modules::UnitModels::ModelLoader::ResetSrcDirectory();
        engine.RegisterScene("Root", [this](eng::Engine& e, eng::Scene& scene) {
            Modules::BuildRootScene(e, scene);
            e.CreateGameObject("ModelLoader").AddComponent<Modules::UnitModels::ModelLoader>();
            e.CreateGameObject("Audio").AddComponent<Modules::AudioEvent>();
            auto& driver = e.CreateGameObject("BattleCommand").AddComponent<Driver>();
            driver.Job = this;
        });
        Modules::DefineFrameLayers(engine);
        Modules::BattleView::RegisterBattleScene(engine);
        engine.RegisterScene("Top", [](eng::Engine& e, eng::Scene&) { e.CreateGameObject("TopRoot").AddComponent<WaitingScene>(); });
        Modules::AudioServices services;
        services.Backend = &_audio;
        services.Engine = &engine;
        services.CurrentBattle = [this]() -> std::optional<Modules::BattleSoundFacts> {
            if (_manager == nullptr || core::BattleManager::Instance() != _manager) return std::nullopt;
            Modules::BattleSoundFacts facts;
            facts.IsPlay = _manager->IsPlay();
            return facts;
        };
        services.TutorialStatus = [] { return Modules::AudioServices::TutorialFinished; };
        services.PlayerLeague = [] { return std::optional<std::int32_t>(); };
        Modules::AudioServices::Set(std::move(services));
        // The command has no home, guild or replay list to leave for: leaving the battle (Next on
        // its result, or a retire) ends the command as closing the window does.
        auto& leave = Modules::BattleView::BattleSceneServices::Current();
        _formerLeave = {leave.OpenHome, leave.OpenGuild, leave.OpenBattleRecord};
        leave.OpenHome = [&engine](std::optional<Modules::BattleView::BattleReward>) { engine.GetDevice().Quit(); };
        leave.OpenGuild = leave.OpenHome;
        leave.OpenBattleRecord = [&engine](Modules::RecordType) { engine.GetDevice().Quit(); };
        engine.Boot();
    }

    ~ScreenJob() {
        auto& leave = Modules::BattleView::BattleSceneServices::Current();
        leave.OpenHome = std::move(_formerLeave.Home);
        leave.OpenGuild = std::move(_formerLeave.Guild);
        leave.OpenBattleRecord = std::move(_formerLeave.Record);
        Modules::AudioServices::Set({});
        Modules::UnitModels::ModelLoader::UnloadAllAssetBundles();
    }

    void Frame() {
        ++_result.Frames;
        // The battle screen loads beside the frame's first screen, once that one is shown.
        Modules::SceneController* frame = Modules::SceneController::Instance();
        if (!_loadAsked && frame != nullptr && frame->CurrentScene() != nullptr) {
            _loadAsked = true;
            BattleScene::Load([this](BattleScene* s) { _screen = s; });
        }
        // The screen's first run comes the frame after it arrives; the battle is handed over after it.
        if (_screen != nullptr && !_adopted && _screenSeen++ > 0) Adopt();
        if (_manager != nullptr && _manager->IsFinished() && !_result.Finished) Finish();
        if (_options.OnFrame) _options.OnFrame(*_engine, _result.Frames);
    }

private:
    class Driver : public eng::Cloneable<Driver> {
    public:
        Driver() = default;
        Driver(const Driver& o) : Cloneable(o), Job(o.Job) {}
        ScreenJob* Job = nullptr;

    protected:
        void LateUpdate() override {
            if (Job != nullptr) Job->Frame();
        }
    };

    void Adopt() {
        _adopted = true;
        auto battle = std::make_unique<ScreenBattle>(_engine->Clock());
        core::BattleEnvironment env = _data.Environment(_engine->Clock());
        auto players = MakeBattlePlayers(_options.Battle, _data.CardList);
        std::vector<core::Computer*> places;
        for (std::int32_t i = 0; i < _options.Battle.Players; ++i) {
            if (i == 0 && !_options.Watch) {
                places.push_back(nullptr);
                continue;
            }
            battle->Computers.push_back(std::make_unique<core::RandomComputer>());
            places.push_back(battle->Computers.back().get());
        }
        if (!_options.Watch) {
            players[0].Player.Id = PersonId;
            players[0].Player.Name = "You";
            env.LocalPlayerId = PersonId;
        }
        battle->Manager = core::BattleManager::Init(battle->Controller, core::BattleCoreConstants::BattleType::Computer,
                                                    std::move(players), places, env, "", "", _options.Battle.Seed, nullptr);
        if (!battle->Manager) throw std::runtime_error("the battle could not be set up");
        _manager = battle->Manager.get();
        _controller = &battle->Controller;
        _controller->OfflineClock().SetSpeedRate(_options.Battle.Speed);
        _screen->AdoptBattle(std::move(battle));
        _screen->BattleSetup(
            [this] {
                _screen->BattleStart();
                // Starting resets the tick length; the rate applies from here on.
                _controller->OfflineClock().SetSpeedRate(_options.Battle.Speed);
            },
            [this] {
                _front = std::make_unique<LineFront>(*_screen);
                _manager->SetFront(_front.get());
                core::BackEnd& backEnd = *_manager->GetBackEnd();
                _played = backEnd.OnUseHand.Connect([this, &backEnd](std::int32_t playerIndex, std::int32_t, std::int32_t,
                                                                    std::int32_t) {
                    ++_result.Result.CardsPlayed[backEnd.Player(static_cast<std::size_t>(playerIndex)).TeamId == 1 ? 1 : 0];
                    if (playerIndex == 0 && !_options.Watch) ++_result.PersonCardsPlayed;
                });
                // Player 0's hand shows in both modes; only a person's touches play from it.
                if (_options.Watch) IgnoreTouches(*_screen);
            });
    }

    void Finish() {
        _result.Finished = true;
        core::BackEnd& backEnd = *_manager->GetBackEnd();
        BattleRunResult& r = _result.Result;
        r.WinnerTeamId = backEnd.WinnerTeamId();
        r.LastTurn = backEnd.CurrentTurn();
        r.Frames = static_cast<std::int32_t>(_result.Frames);
        for (std::int32_t team = 0; team < 2; ++team) {
            r.Points[team] = backEnd.GetBattlePoint(team);
            r.TowersLeft[team] = TowersLeft(backEnd, team);
        }
        r.MessageDigest = Modules::Common::HashUtilities::CalcMD5(_front ? _front->Lines() : std::string());
        r.StateDigest = Modules::Debug::DigestText(Modules::Debug::StateDigest(backEnd));
        _played.Disconnect();
    }

    struct LeaveHooks {
        std::function<void(std::optional<Modules::BattleView::BattleReward>)> Home, Guild;
        std::function<void(Modules::RecordType)> Record;
    };

    const BattleScreenOptions& _options;
    const BattleRunData& _data;
    const std::filesystem::path _dataFolder;
    BattleScreenResult& _result;
    eng::Engine* _engine = nullptr;
    Platform::Audio::RecordingAudioBackend _audio;
    bool _loadAsked = false;
    bool _adopted = false;
    int _screenSeen = 0;
    BattleScene* _screen = nullptr;
    core::BattleManager* _manager = nullptr;
    core::OfflineBattleController* _controller = nullptr;
    std::unique_ptr<LineFront> _front;
    Modules::Common::Connection _played;
    LeaveHooks _formerLeave;
};

}  // namespace

BattleScreenResult RunBattleScreen(const BattleScreenOptions& options, const std::filesystem::path& dataFolder) {
    if (options.Battle.Players != 2 && options.Battle.Players != 4) throw std::invalid_argument("a battle has 2 or 4 players");
    if (!(options.Battle.Speed >= MinSpeed && options.Battle.Speed <= MaxSpeed)) {
        throw std::invalid_argument("the speed rate must lie in 0.002..100000");
    }
    const BattleRunData data(dataFolder);
    // The result's texts from the data folder's string table, in English as the computer's name.
    Zorvane::Common::LocalizationServices texts;
    texts.Reader = [dataFolder](bool) { return Modules::MasterDataDefs::LocalizeFile::Load(dataFolder); };
    const Zorvane::Common::LocalizedStrings strings(std::move(texts));
    auto& resultTexts = Modules::BattleView::BattleResultServices::Current();
    resultTexts.Text = [&strings](const std::string& key) { return strings.Get(key); };
    resultTexts.Format = [&strings](const std::string& key, const std::string& value) {
        try {
            return strings.Format(key, {Zorvane::Common::FormatArg(value)});
        } catch (const std::exception&) {
            return key;
        }
    };
    // The screen's other texts (the start banner's arena) from the same table: the program's own
    // table is never loaded for a battle of the command.
    auto& menuTexts = Modules::MenuServices::Current();
    auto formerText = menuTexts.Text;
    menuTexts.Text = [&strings](std::string_view key) { return strings.Get(std::string(key)); };
    // The status displays' (the players' guilds, the refusal toasts) as well.
    auto& hudTexts = Modules::BattleView::BattleHudServices::Current();
    auto formerHudText = hudTexts.Text;
    hudTexts.Text = [&strings](std::string_view key) { return strings.Get(std::string(key)); };
    struct ResetTexts {
        std::function<std::string(std::string_view)> former;
        std::function<std::string(std::string_view)> formerHud;
        ~ResetTexts() {
            Modules::BattleView::BattleResultServices::Reset();
            Modules::MenuServices::Current().Text = std::move(former);
            Modules::BattleView::BattleHudServices::Current().Text = std::move(formerHud);
        }
    } resetTexts{std::move(formerText), std::move(formerHudText)};
    BattleScreenResult result;
    Platform::Window::HostLoopOptions loop;
    loop.window = options.Window;
    loop.virtualClock = options.Frames > 0;
    loop.frames = options.Frames;
    loop.screenshotPath = options.ScreenshotFile.string();
    std::unique_ptr<ScreenJob> job;
    std::string failure;
    const auto ran = Platform::Window::RunHostLoop(loop, [&](eng::Engine& engine) {
        job = std::make_unique<ScreenJob>(options, data, dataFolder, result);
        job->Setup(engine);
    });
    job.reset();
    if (!ran.ok) throw std::runtime_error(ran.error);
    return result;
}

}  // namespace Zorvane::App
