#pragma once
// An offline battle of the sample decks on the engine's frame loop: "Root" (the frame, the model
// loader and the sound front on the recording backend) and the "Battle" sub-scene, a manual clock
// advanced by 1/60 s a frame, every place played by a random computer, the local seat on team 0
// or team 1 (mirrored).

#include "audio/AudioEvent.h"
#include "audio/AudioServices.h"
#include "battle_core/backend/BackEnd.h"
#include "battle_core/cards/CardDef.h"
#include "battle_core/computers/RandomComputer.h"
#include "battle_core/control/BattleManager.h"
#include "battle_core/control/OfflineBattleController.h"
#include "battle_view/scene/BattleScene.h"
#include "battle_view/scene/BattleSceneContent.h"
#include "battle_view/units/UnitBehaviourBase.h"
#include "debug/MessageDigestFront.h"
#include "debug/ReplayRun.h"
#include "debug/SampleDecks.h"
#include "debug/StateDigest.h"
#include "foundation/Clock.h"
#include "foundation/HashUtilities.h"
#include "frame/FrameServices.h"
#include "frame/RootScene.h"
#include "frame/SceneController.h"
#include "frame/SceneSingleton.h"
#include "platform/audio/RecordingAudioBackend.h"
#include "platform/engine/Engine.h"
#include "unit_models/ModelLoader.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace BattleViewTest {

namespace eng = Platform::Engine;
namespace core = Modules::BattleCore;
using Modules::BattleView::BattleScene;
using Modules::BattleView::UnitBehaviourBase;

inline const Modules::Debug::BattleData& SampleData() {
    static const Modules::Debug::BattleData data(ZV_MASTERDATA_SAMPLES);
    return data;
}

// A card the sample set has no row for: only its id and level are set, the test fills in the rest.
inline core::CardDef RowlessCard(std::int32_t cardId) {
    const Modules::Debug::BattleData& data = SampleData();
    return core::CardDef(data.Cards, data.Levels, data.Ranks, cardId, 1);
}

struct BattleSetupOptions {
    std::uint32_t Seed = 1;
    int Players = 2;
    // The team of the local seat: 1 shows the field mirrored.
    int SeatTeam = 0;
    // Turn clock speed once started: the result does not depend on it, the test's time does.
    float Speed = 20.0f;
    core::BattleCoreConstants::BattleType Type = core::BattleCoreConstants::BattleType::Computer;
    // Another data set than the sample one, and set decks (one a player, level 1) instead of dealt ones.
    const Modules::Debug::BattleData* Data = nullptr;
    std::vector<std::vector<std::int32_t>> Decks{};
    // False leaves the local seat to the test: no computer plays its cards.
    bool LocalComputer = true;
};

inline const Modules::Debug::BattleData& DataOf(const BattleSetupOptions& options) {
    return options.Data != nullptr ? *options.Data : SampleData();
}

// The local player's id: above 0, so it counts as a person to the battle though a computer plays it.
constexpr std::int32_t LocalPlayerId = 31;

inline std::vector<core::BattleManager::BattlePlayer> SamplePlayers(const BattleSetupOptions& options) {
    std::vector<core::BattleManager::BattlePlayer> players(static_cast<std::size_t>(options.Players));
    for (std::size_t i = 0; i < players.size(); ++i) {
        players[i].Player.Id = -static_cast<std::int32_t>(i) - 1;
        players[i].Player.Name = "Computer " + std::to_string(i + 1);
        players[i].Player.Rank = 1;
    }
    // Team 1 holds the odd indices.
    players[static_cast<std::size_t>(options.SeatTeam)].Player.Id = LocalPlayerId;
    Modules::Debug::DealSampleDecks(players, DataOf(options).Cards, options.Seed);
    for (std::size_t i = 0; i < players.size() && i < options.Decks.size(); ++i) {
        players[i].Deck.clear();
        for (const std::int32_t cardId : options.Decks[i]) {
            Zorvane::JsonSchema::CommonPlayerBattlesDefinitionsBattleDeckItems item;
            item.CardId = cardId;
            item.Level = 1;
            players[i].Deck.push_back(item);
        }
    }
    return players;
}

// One battle: its controller, computers and manager, run with or without a screen.
struct OfflineBattle final : Modules::BattleView::BattleHolder {
    explicit OfflineBattle(const Modules::Common::IClock& clock, const BattleSetupOptions& options)
        : Controller(clock) {
        core::BattleEnvironment env = DataOf(options).Environment();
        env.Clock = &clock;
        env.LocalPlayerId = LocalPlayerId;
        env.ComputerName = "Computer";
        std::vector<core::Computer*> places;
        for (int i = 0; i < options.Players; ++i) {
            Computers.push_back(std::make_unique<core::RandomComputer>());
            places.push_back(i == options.SeatTeam && !options.LocalComputer ? nullptr : Computers.back().get());
        }
        Manager = core::BattleManager::Init(Controller, options.Type,
                                            SamplePlayers(options), places, env, "", "", options.Seed, nullptr);
    }
    core::OfflineBattleController Controller;
    std::vector<std::unique_ptr<core::RandomComputer>> Computers;
    std::unique_ptr<core::BattleManager> Manager;
};

struct BattleOutcome {
    std::int32_t Winner = -2;
    std::int32_t LastTurn = -1;
    std::string StateDigest;
    std::string MessageDigest;
    bool operator==(const BattleOutcome&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const BattleOutcome& o) {
    return out << "winner " << o.Winner << " turn " << o.LastTurn << " state " << o.StateDigest << " messages "
               << o.MessageDigest;
}

// One frame at 60 Hz on the manual clock.
constexpr std::int64_t FrameTicks = 166'667;
constexpr float FrameSeconds = 1.0f / 60;
constexpr int FrameCap = 40'000;

// The same battle without a screen, as the headless runner drives it.
inline BattleOutcome HeadlessOutcome(const BattleSetupOptions& options) {
    Modules::Common::ManualClock clock;
    OfflineBattle battle(clock, options);
    Modules::Debug::MessageDigestFront front;
    battle.Manager->SetFront(&front);
    battle.Controller.Start();
    battle.Controller.OfflineClock().SetSpeedRate(options.Speed);
    for (int frame = 0; frame < FrameCap && !battle.Manager->IsFinished(); ++frame) {
        clock.Advance(Modules::Common::TimeSpan(FrameTicks));
        battle.Manager->Update();
    }
    BattleOutcome outcome;
    outcome.Winner = battle.Manager->GetBackEnd()->WinnerTeamId();
    outcome.LastTurn = battle.Manager->GetBackEnd()->CurrentTurn();
    outcome.StateDigest = Modules::Debug::DigestText(Modules::Debug::StateDigest(*battle.Manager->GetBackEnd()));
    outcome.MessageDigest = front.MessageDigest();
    battle.Controller.Exit();
    return outcome;
}

// Digests what reaches the screen and hands every message on to it.
class TeeFront final : public Modules::BattleInterface::IFront {
public:
    explicit TeeFront(BattleScene& screen) : _screen(&screen) {}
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
        if (!message) {
            return;
        }
        std::string line;
        message->AppendText(line);
        _digest.OnBackEndMessageLine(line);
        if (OnMessage) {
            OnMessage();
        }
        _screen->OnBackEndMessage(std::move(message));
    }
    struct LineDigest {
        std::string Lines;
        void OnBackEndMessageLine(const std::string& line) {
            Lines += line;
            Lines += '\n';
        }
    };
    const std::string& Lines() const { return _digest.Lines; }
    // Runs before each message reaches the screen.
    std::function<void()> OnMessage;

private:
    BattleScene* _screen;
    LineDigest _digest;
};

// The screen the frame shows while the battle sets up beside it, as a matching screen would.
class WaitingScene : public eng::Cloneable<WaitingScene, Modules::Scene0Arg<WaitingScene>> {
public:
    static constexpr std::string_view TypeName = "TopScene";
    void SceneSetup() override {}
    void SceneTerminate() override {}
};

// The render backend the next fixture's engine is made with; none paints headless. A picture
// suite sets it in its SetUpTestSuite.
inline std::function<std::unique_ptr<eng::IRenderBackend>()>& FixtureRenderBackend() {
    static std::function<std::unique_ptr<eng::IRenderBackend>()> make;
    return make;
}

class BattleSceneFixture : public ::testing::Test {
protected:
    BattleSceneFixture() {
        engine.GetDevice().SetPlatformName("Linux");
        // Every camera paints each frame: a small screen keeps whole battles quick.
        engine.GetDevice().SetScreenSize(160, 90);
        engine.GetResources().SetStreamingAssetsPath(ZV_STREAMING_ASSETS);
        engine.GetLog().SetSink([this](eng::LogType, std::string_view m) { log.emplace_back(m); });
        Modules::UnitModels::ModelLoader::ResetSrcDirectory();
        engine.RegisterScene("Root", [this](eng::Engine& e, eng::Scene& scene) {
            Modules::BuildRootScene(e, scene);
            loader = &e.CreateGameObject("ModelLoader").AddComponent<Modules::UnitModels::ModelLoader>();
            audio = &e.CreateGameObject("Audio").AddComponent<Modules::AudioEvent>();
        });
        Modules::DefineFrameLayers(engine);
        Modules::BattleView::RegisterBattleScene(engine);
        engine.RegisterScene("Top", [](eng::Engine& e, eng::Scene&) { e.CreateGameObject("TopRoot").AddComponent<WaitingScene>(); });
        Modules::AudioServices services;
        services.Backend = &audioBackend;
        services.Engine = &engine;
        services.CurrentBattle = [this]() -> std::optional<Modules::BattleSoundFacts> {
            if (manager == nullptr || core::BattleManager::Instance() != manager) {
                return std::nullopt;
            }
            Modules::BattleSoundFacts facts;
            facts.IsPlay = manager->IsPlay();
            return facts;
        };
        services.TutorialStatus = [] { return Modules::AudioServices::TutorialFinished; };
        services.PlayerLeague = [] { return std::optional<std::int32_t>(); };
        Modules::AudioServices::Set(std::move(services));
        engine.Boot();
        Frames(3);
    }
    ~BattleSceneFixture() override {
        Modules::UnitModels::ModelLoader::UnloadAllAssetBundles();
        Modules::AudioServices::Set({});
    }

    void Frame() {
        clock.Advance(Modules::Common::TimeSpan(FrameTicks));
        engine.Step(FrameSeconds);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            Frame();
        }
    }

    // Loads the sub-scene, sets the battle up and runs the set-up; onStart starts the battle.
    void LoadAndSetup(const BattleSetupOptions& options, bool start = true) {
        this->options = options;
        BattleScene::Load([this](BattleScene* s) { screen = s; });
        for (int i = 0; i < 10 && screen == nullptr; ++i) {
            Frame();
        }
        ASSERT_NE(screen, nullptr);
        battle = std::make_unique<OfflineBattle>(clock, options);
        ASSERT_TRUE(battle->Manager);
        manager = battle->Manager.get();
        offline = battle.get();
        // The screen ends the battle when it goes, as the loader hands it over.
        screen->AdoptBattle(std::move(battle));
        screen->BattleSetup(
            [this, start] {
                ++startCalls;
                if (start) {
                    screen->BattleStart();
                    offline->Controller.OfflineClock().SetSpeedRate(this->options.Speed);
                }
            },
            [this] {
                ++readyCalls;
                // From here on every message is one a headless run sees too.
                tee = std::make_unique<TeeFront>(*screen);
                manager->SetFront(tee.get());
            });
        for (int i = 0; i < 2000 && startCalls == 0; ++i) {
            Frame();
        }
        ASSERT_EQ(startCalls, 1);
    }

    // Runs the battle to its end, calling check after every frame.
    void RunToFinish(const std::function<void()>& check = {}) {
        for (int i = 0; i < FrameCap && !manager->IsFinished(); ++i) {
            Frame();
            if (check) {
                check();
            }
        }
        ASSERT_TRUE(manager->IsFinished());
    }

    BattleOutcome Outcome() const {
        BattleOutcome outcome;
        outcome.Winner = manager->GetBackEnd()->WinnerTeamId();
        outcome.LastTurn = manager->GetBackEnd()->CurrentTurn();
        outcome.StateDigest = Modules::Debug::DigestText(Modules::Debug::StateDigest(*manager->GetBackEnd()));
        // The hash the headless front takes, over the same lines.
        outcome.MessageDigest = Modules::Common::HashUtilities::CalcMD5(tee->Lines());
        return outcome;
    }

    std::vector<std::string> log;
    Modules::Common::ManualClock clock;
    Platform::Audio::RecordingAudioBackend audioBackend;
    eng::Engine engine{clock, FixtureRenderBackend() ? FixtureRenderBackend()() : nullptr};
    std::unique_ptr<OfflineBattle> battle;
    Modules::UnitModels::ModelLoader* loader = nullptr;
    Modules::AudioEvent* audio = nullptr;
    BattleSetupOptions options;
    std::unique_ptr<TeeFront> tee;
    // The running battle, owned by the screen.
    core::BattleManager* manager = nullptr;
    OfflineBattle* offline = nullptr;
    BattleScene* screen = nullptr;
    int startCalls = 0;
    int readyCalls = 0;
};

}  // namespace BattleViewTest
