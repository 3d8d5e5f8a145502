/*
 * Sets up sample battles and runs them under an engine that is stepped by hand. A battle deals its
 * decks from the shared sample data and takes the screen's clock, so time passes for it only as
 * frames advance that clock. The screen registers its scenes, boots, then loads the battle
 * sub-scene and hands the battle over. Callers open a battle first and step frames until it plays
 * before they measure.
 */
#include "BattleScreenBench.h"

#include "battle_view/scene/BattleSceneContent.h"
#include "debug/SampleDecks.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/render/Camera.h"
#include "platform/window/SdlPictureBackend.h"
#include "unit_models/ModelLoader.h"

namespace BattleViewBench {

namespace eng = Platform::Engine;
namespace core = Modules::BattleCore;

namespace {

std::vector<core::BattleManager::BattlePlayer> SamplePlayers(std::uint32_t seed, std::optional<std::int32_t> localPlayerId) {
    std::vector<core::BattleManager::BattlePlayer> players(2);
    for (std::size_t i = 0; i < players.size(); ++i) {
        // With a local id of 7 the ids are 7 and -2; without one they are -1 and -2, so a
        // generated id is always negative.
        players[i].Player.Id = i == 0 && localPlayerId ? *localPlayerId : -static_cast<std::int32_t>(i) - 1;
        players[i].Player.Rank = 1;
    }
    Modules::Debug::DealSampleDecks(players, Data().Cards, seed);
    return players;
}

}  // namespace

const Modules::Debug::BattleData& Data() {
    // A function-local static is built on the first call, so the cost of reading the samples falls
    // there and later calls share the one object.
    static const Modules::Debug::BattleData data(ZV_MASTERDATA_SAMPLES);
    return data;
}

ComputerBattle::ComputerBattle(const Modules::Common::IClock& clock, std::uint32_t seed,
                               std::optional<std::int32_t> localPlayerId)
    : Controller(clock) {
    core::BattleEnvironment env = Data().Environment();
    // The environment keeps the address, so the clock has to outlive the battle.
    env.Clock = &clock;
    if (localPlayerId) {
        env.LocalPlayerId = *localPlayerId;
    }
    std::vector<core::Computer*> places;
    for (int i = 0; i < 2; ++i) {
        Computers.push_back(std::make_unique<core::RandomComputer>());
        // The manager gets plain pointers while Computers owns the objects; each lives on the
        // heap, so growing the vector does not move it.
        places.push_back(Computers.back().get());
    }
    Manager = core::BattleManager::Init(Controller, core::BattleCoreConstants::BattleType::Computer,
                                        SamplePlayers(seed, localPlayerId), places, env, "", "", seed, nullptr);
}

CrowdBattle::CrowdBattle(const Modules::Common::IClock& clock) : Controller(clock) {
    core::BattleEnvironment env = Data().Environment();
    env.Clock = &clock;
    const core::BattleOptions options = BattleTest::CrowdOptions(true);
    Manager = core::BattleManager::Init(Controller, core::BattleCoreConstants::BattleType::Computer,
                                        SamplePlayers(5, std::nullopt), {nullptr, nullptr}, env, "", "", 5, &options);
}

std::unique_ptr<eng::IRenderBackend> ProgramPainter() { return std::make_unique<Platform::Window::SdlPictureBackend>(); }

BattleScreen::BattleScreen(int width, int height, std::unique_ptr<eng::IRenderBackend> backend)
    : engine(clock, std::move(backend)) {
    engine.GetDevice().SetPlatformName("Linux");
    // Both sizes must be positive: 640 x 0 also leaves the device's size alone.
    if (width > 0 && height > 0) {
        engine.GetDevice().SetScreenSize(width, height);
    }
    engine.GetResources().SetStreamingAssetsPath(ZV_STREAMING_ASSETS);
    engine.RegisterScene("Root", [](eng::Engine& e, eng::Scene&) {
        e.CreateGameObject("ModelLoader").AddComponent<Modules::UnitModels::ModelLoader>();
    });
    Modules::BattleView::RegisterBattleScene(engine);
    engine.Boot();
}

void BattleScreen::OpenBattle(std::unique_ptr<Modules::BattleView::BattleHolder> battle) {
    engine.LoadAdditiveAsync("Battle");
    // The load is asynchronous, so a frame is stepped before the scene's instance is looked up.
    Frame();
    screen = Modules::BattleView::BattleScene::InstanceNoWarn();
    screen->AdoptBattle(std::move(battle));
}

void BattleScreen::FrameUntilPlaying(const core::BattleManager& manager) {
    // The limit is 600 / 60 = 10 s of battle time; the loop then returns without reporting whether
    // play began.
    for (int i = 0; i < 600 && !manager.IsPlay(); ++i) {
        Frame();
    }
}

void BattleScreen::Frame() {
    // The clock moves first, so that the step already sees the new frame's time.
    clock.Advance(Modules::Common::TimeSpan(FrameTicks));
    engine.Step(1.0f / 60);
}

void BattleScreen::CamerasOff() {
    // A copy: switching a camera off leaves the registry.
    const std::vector<eng::Camera*> cameras = engine.Extension<eng::CameraRegistry>().ByDepth();
    for (eng::Camera* camera : cameras) {
        camera->SetEnabled(false);
    }
}

CrowdScreen::CrowdScreen(int width, int height, std::unique_ptr<eng::IRenderBackend> backend)
    : BattleScreen(width, height, std::move(backend)) {
    // The base class is complete by now, so its clock can be lent to the battle; crowd only points
    // at what the screen owns.
    crowd = &Open(std::make_unique<CrowdBattle>(clock));
    FrameUntilPlaying(*crowd->Manager);
}

}  // namespace BattleViewBench
