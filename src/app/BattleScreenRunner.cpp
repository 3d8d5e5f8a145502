#include "app/BattleScreenRunner.h"

#include <cmath>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "audio/AudioEvent.h"
#include "audio/AudioServices.h"
#include "battle_core/backend/BackEnd.h"
#include "battle_core/cards/CardDef.h"
#include "battle_core/cards/PlayerInfo.h"
#include "battle_core/computers/RandomComputer.h"
#include "battle_core/control/OfflineBattleController.h"
#include "battle_view/BattleResultHUD.h"
#include "battle_view/BattleScene.h"
#include "battle_view/BattleSceneContent.h"
#include "battle_view/PositionConverter.h"
#include "debug/StateDigest.h"
#include "foundation/HashUtilities.h"
#include "frame/RootScene.h"
#include "localization/LocalizedStrings.h"
#include "masterdata/LocalizeFile.h"
#include "frame/SceneController.h"
#include "frame/SceneSingleton.h"
#include "platform/audio/RecordingAudioBackend.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/input/EventSystem.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/window/HostLoop.h"
#include "unit_models/ModelLoader.h"

namespace Zorvane::App {

namespace eng = Platform::Engine;
namespace core = Modules::BattleCore;
using Modules::BattleView::BattleScene;

namespace {

// The person's seat: player 0, with an id above 0 so that the record keeps its commands.
constexpr std::int32_t PersonId = 1;
// Hand slots along the foot of the screen, as fractions of it: the first slot's left edge, the
// step between slots, a slot's size.
constexpr float HandLeft = 0.32f;
constexpr float HandStep = 0.095f;
constexpr float HandWidth = 0.085f;
constexpr float HandBottom = 0.02f;
constexpr float HandHeight = 0.2f;
// Over the field, under the result.
constexpr int HandSortingOrder = 20;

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

eng::Color CardColour(std::int32_t cardId) {
    // A steady colour per card, so that a person tells the cards apart at a glance.
    const float hue = static_cast<float>((cardId * 47) % 360) / 360.0f;
    const auto channel = [hue](float shift) {
        const float v = std::fabs(std::fmod(hue + shift, 1.0f) * 6 - 3) - 1;
        return 0.35f + 0.45f * std::clamp(v, 0.0f, 1.0f);
    };
    return {channel(0), channel(2.0f / 3), channel(1.0f / 3), 1};
}

class PersonHand;

// One hand card: dragged onto the field, it asks the battle to use the card where it is dropped.
class HandSlot : public eng::Cloneable<HandSlot>,
                 public eng::IBeginDragHandler,
                 public eng::IDragHandler,
                 public eng::IEndDragHandler {
public:
    HandSlot() = default;
    HandSlot(const HandSlot& o) : Cloneable(o), eng::IBeginDragHandler(), eng::IDragHandler(), eng::IEndDragHandler() {}
    PersonHand* Hand = nullptr;
    int Slot = 0;
    void OnBeginDrag(eng::PointerEventData& data) override;
    void OnDrag(eng::PointerEventData& data) override;
    void OnEndDrag(eng::PointerEventData& data) override;
};

// The person's hand: four cards and the energy, refreshed from the back end every frame.
class PersonHand : public eng::Cloneable<PersonHand> {
public:
    PersonHand() = default;
    PersonHand(const PersonHand& o) : Cloneable(o) {}
    core::BattleManager* Manager = nullptr;
    std::vector<eng::RectTransform*> Cards;
    std::vector<eng::Image*> Faces;
    std::vector<eng::Text*> Names;
    eng::Text* EnergyText = nullptr;
    int Dragging = -1;
    bool Playable = true;

    const core::CardDef* CardAt(int slot) const {
        if (Manager == nullptr || Manager->GetBackEnd() == nullptr) return nullptr;
        core::BackEnd& backEnd = *Manager->GetBackEnd();
        const auto index = static_cast<std::size_t>(Manager->MyPlayerIndex());
        if (index >= backEnd.PlayerCount()) return nullptr;
        return backEnd.Player(index).Hand.Cards[static_cast<std::size_t>(slot)];
    }

    // The field cell under a screen point, when the point lies on the ground.
    std::optional<Modules::BattleInterface::FieldPosition> CellAt(eng::Vector2 screenPoint) const {
        BattleScene* screen = BattleScene::Instance();
        if (screen == nullptr || screen->battleFieldCamera == nullptr || screen->GetPositionConverter() == nullptr) {
            return std::nullopt;
        }
        const auto& converter = *screen->GetPositionConverter();
        const eng::Ray ray = screen->battleFieldCamera->ScreenPointToRay(screenPoint);
        using Modules::BattleView::PositionConverter;
        const float ground = converter.ToWorldPosition({PositionConverter::HalfGridX, PositionConverter::HalfGridY}, {0, 0}).y;
        if (std::fabs(ray.direction.y) < 1e-6f) return std::nullopt;
        const float t = (ground - ray.origin.y) / ray.direction.y;
        if (t < 0) return std::nullopt;
        return converter.DisplayPositionToFieldCellPosition(ray.origin + ray.direction * t);
    }

    void Drop(int slot, eng::Vector2 screenPoint) {
        const core::CardDef* card = CardAt(slot);
        const auto cell = CellAt(screenPoint);
        if (!Playable || card == nullptr || !cell || Manager == nullptr || !Manager->IsPlay()) return;
        Manager->Controller().RequestUseCard(Manager->MyPlayerIndex(), card->CardId, cell->X, cell->Y, false);
    }

protected:
    void Update() override {
        if (Manager == nullptr || Manager->GetBackEnd() == nullptr) return;
        core::BackEnd& backEnd = *Manager->GetBackEnd();
        const auto index = static_cast<std::size_t>(Manager->MyPlayerIndex());
        if (index >= backEnd.PlayerCount()) return;
        const core::PlayerInfo& me = backEnd.Player(index);
        if (EnergyText != nullptr) EnergyText->SetText(std::to_string(me.Energy.CurrentEnergy));
        for (std::size_t i = 0; i < Faces.size(); ++i) {
            const core::CardDef* card = me.Hand.Cards[i];
            Faces[i]->GetGameObject().SetActive(card != nullptr);
            if (card == nullptr) continue;
            eng::Color colour = CardColour(card->CardId);
            // A card the energy does not cover yet is dimmed.
            if (card->Cost > me.Energy.CurrentEnergy) colour = {colour.r * 0.5f, colour.g * 0.5f, colour.b * 0.5f, 1};
            Faces[i]->SetColor(colour);
            std::string name(card->DevCardNameText());
            if (name.empty()) name = card->DevUnitName.empty() ? "Card " + std::to_string(card->CardId) : card->DevUnitName;
            Names[i]->SetText(name + "\n" + std::to_string(card->Cost));
        }
    }
};

void HandSlot::OnBeginDrag(eng::PointerEventData&) {
    if (Hand != nullptr) Hand->Dragging = Slot;
}

void HandSlot::OnDrag(eng::PointerEventData& data) {
    if (Hand == nullptr || !Hand->Playable) return;
    // The card follows the pointer from where the drag began.
    if (auto* rect = GetGameObject().GetComponent<eng::RectTransform>()) {
        rect->SetAnchoredPosition(data.position - data.pressPosition);
    }
}

void HandSlot::OnEndDrag(eng::PointerEventData& data) {
    if (auto* rect = GetGameObject().GetComponent<eng::RectTransform>()) rect->SetAnchoredPosition({0, 0});
    if (Hand == nullptr) return;
    Hand->Dragging = -1;
    Hand->Drop(Slot, data.position);
}

PersonHand& BuildPersonHand(eng::Engine& engine, core::BattleManager& manager) {
    eng::GameObject& root = engine.CreateGameObject("PersonHand");
    root.AddComponent<eng::RectTransform>();
    root.AddComponent<eng::Canvas>().SetSortingOrder(HandSortingOrder);
    auto& hand = root.AddComponent<PersonHand>();
    hand.Manager = &manager;
    const auto box = [&](const char* name, eng::Transform& parent, float x0, float y0, float x1, float y1) -> eng::GameObject& {
        eng::GameObject& object = engine.CreateGameObject(name, &parent);
        auto& rect = object.AddComponent<eng::RectTransform>();
        rect.SetAnchors({x0, y0}, {x1, y1});
        rect.SetSizeDelta({0, 0});
        return object;
    };
    eng::GameObject& energy = box("Energy", root.GetTransform(), HandLeft - 0.09f, HandBottom, HandLeft - 0.01f, HandBottom + HandHeight);
    auto& energyBack = energy.AddComponent<eng::Image>();
    energyBack.SetColor({0.75f, 0.2f, 0.8f, 0.9f});
    energyBack.SetRaycastTarget(false);
    eng::GameObject& energyLabel = box("Value", energy.GetTransform(), 0, 0, 1, 1);
    hand.EnergyText = &energyLabel.AddComponent<eng::Text>();
    hand.EnergyText->SetFontSize(36);
    hand.EnergyText->SetAlignment(eng::TextAnchor::MiddleCenter);
    for (int i = 0; i < core::Hand::SlotCount; ++i) {
        float x0 = 0, y0 = 0;
        BattleScreenGeometry::HandSlotCentre(1, 1, i, x0, y0);
        x0 -= HandWidth / 2;
        y0 -= HandHeight / 2;
        eng::GameObject& card = box("Card", root.GetTransform(), x0, y0, x0 + HandWidth, y0 + HandHeight);
        auto& face = card.AddComponent<eng::Image>();
        auto& slot = card.AddComponent<HandSlot>();
        slot.Hand = &hand;
        slot.Slot = i;
        eng::GameObject& label = box("Name", card.GetTransform(), 0.05f, 0.05f, 0.95f, 0.95f);
        auto& name = label.AddComponent<eng::Text>();
        name.SetFontSize(16);
        name.SetAlignment(eng::TextAnchor::MiddleCenter);
        name.SetRaycastTarget(false);
        hand.Cards.push_back(card.GetComponent<eng::RectTransform>());
        hand.Faces.push_back(&face);
        hand.Names.push_back(&name);
    }
    return hand;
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
        engine.Boot();
    }

    ~ScreenJob() {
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
                // Player 0's hand shows in both modes; only a person's drags play from it.
                BuildPersonHand(*_engine, *_manager).Playable = !_options.Watch;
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
};

}  // namespace

void BattleScreenGeometry::HandSlotCentre(int screenWidth, int screenHeight, int slot, float& x, float& y) {
    x = (HandLeft + HandStep * static_cast<float>(slot) + HandWidth / 2) * static_cast<float>(screenWidth);
    y = (HandBottom + HandHeight / 2) * static_cast<float>(screenHeight);
}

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
    struct ResetTexts {
        ~ResetTexts() { Modules::BattleView::BattleResultServices::Reset(); }
    } resetTexts;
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
