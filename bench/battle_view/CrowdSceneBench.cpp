// A crowded battle on the battle screen. The crowd is the turn benchmark's (energy refilled each
// turn, every card usable, invincible units, no time limit), filled to the wanted number of live
// units through the running battle.
// - Frames with about 100 live unit views against the same battle without a screen in the same
//   run: ns per frame (the benchmark's time), views and allocations per frame. Arg 1 keeps the
//   cameras on, so the engine's picture fills count too.
// - Routing with 50 and 200 views: messages of mixed kinds, made from the battle's pools, handed
//   to OnBackEndMessage and drained by the views in the next frame, with the battle's clock held:
//   messages per second (items_per_second) and allocations per message.

#include "battle_core/AllocationCounter.h"
#include "battle_core/BattleTestSupport.h"
#include "battle_core/backend/BackEnd.h"
#include "battle_core/control/BattleManager.h"
#include "battle_core/control/OfflineBattleController.h"
#include "battle_interface/BackEndMessages.h"
#include "battle_view/BattleScene.h"
#include "battle_view/BattleSceneContent.h"
#include "debug/ReplayRun.h"
#include "debug/SampleDecks.h"
#include "foundation/Clock.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/render/Camera.h"
#include "unit_models/ModelLoader.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

namespace eng = Platform::Engine;
namespace core = Modules::BattleCore;
namespace msg = Modules::BattleInterface::BackEndMessages;
using Modules::BattleInterface::BackEndMessagePtr;
using Modules::BattleView::BattleScene;

constexpr std::int64_t FrameTicks = 166'667;
// Turns the crowd walks and fights after its last card before it is measured (at 1/60 s a frame
// of 10-ms turns): the turn benchmark's settling.
constexpr int SettleFrames = 180;
// The crowd fills quickly: each pair of cards lands 50 turns after it is played.
constexpr float FillSpeed = 30;

const Modules::Debug::BattleData& Data() {
    static const Modules::Debug::BattleData data(ZV_MASTERDATA_SAMPLES);
    return data;
}

struct CrowdBattle final : Modules::BattleView::BattleHolder {
    explicit CrowdBattle(const Modules::Common::IClock& clock) : Controller(clock) {
        core::BattleEnvironment env = Data().Environment();
        env.Clock = &clock;
        std::vector<core::BattleManager::BattlePlayer> players(2);
        for (std::size_t i = 0; i < players.size(); ++i) {
            players[i].Player.Id = -static_cast<std::int32_t>(i) - 1;
            players[i].Player.Rank = 1;
        }
        Modules::Debug::DealSampleDecks(players, Data().Cards, 5);
        const core::BattleOptions options = BattleTest::CrowdOptions(true);
        Manager = core::BattleManager::Init(Controller, core::BattleCoreConstants::BattleType::Computer, std::move(players),
                                            {nullptr, nullptr}, env, "", "", 5, &options);
    }
    // Plays crowd cards, stepping frames, until the field holds liveUnits, then lets it settle.
    template <class Frame>
    void Fill(std::size_t liveUnits, Frame&& frame) {
        core::BackEnd& backEnd = *Manager->GetBackEnd();
        Controller.OfflineClock().SetSpeedRate(FillSpeed);
        while (backEnd.UnitList().size() < liveUnits) {
            const std::size_t before = backEnd.UnitList().size();
            for (std::int32_t player = 0; player < 2; ++player) {
                BattleTest::PlayCrowdCard(backEnd, backEnd.CurrentTurn(), player, _request++);
            }
            for (int i = 0; i < 60 && backEnd.UnitList().size() == before; ++i) {
                frame();
            }
        }
        Controller.OfflineClock().SetSpeedRate(1);
        for (int i = 0; i < SettleFrames; ++i) {
            frame();
        }
    }
    core::OfflineBattleController Controller;
    std::unique_ptr<core::BattleManager> Manager;

private:
    std::int32_t _request = 0;
};

// The battle sub-scene over a crowd, set up and started the way it starts on its own.
struct CrowdScreen {
    CrowdScreen() {
        engine.GetDevice().SetPlatformName("Linux");
        engine.GetResources().SetStreamingAssetsPath(ZV_STREAMING_ASSETS);
        engine.RegisterScene("Root", [](eng::Engine& e, eng::Scene&) {
            e.CreateGameObject("ModelLoader").AddComponent<Modules::UnitModels::ModelLoader>();
        });
        Modules::BattleView::RegisterBattleScene(engine);
        engine.Boot();
        auto battle = std::make_unique<CrowdBattle>(clock);
        crowd = battle.get();
        engine.LoadAdditiveAsync("Battle");
        Frame();
        screen = BattleScene::InstanceNoWarn();
        screen->AdoptBattle(std::move(battle));
        for (int i = 0; i < 600 && !crowd->Manager->IsPlay(); ++i) {
            Frame();
        }
    }
    void Frame() {
        clock.Advance(Modules::Common::TimeSpan(FrameTicks));
        engine.Step(1.0f / 60);
    }
    // The screen's own work alone: the cameras' fills are the engine's.
    void CamerasOff() {
        for (eng::Camera* camera : {screen->battleFieldCamera, screen->movingCanvasCamera}) {
            camera->SetEnabled(false);
        }
        if (eng::GameObject* blur = engine.Find("BattleScene/BlurCamera")) {
            blur->SetActive(false);
        }
    }

    Modules::Common::ManualClock clock;
    eng::Engine engine{clock};
    CrowdBattle* crowd = nullptr;
    BattleScene* screen = nullptr;
};

constexpr std::size_t CrowdUnits = 100;

void BM_CrowdFrameWithScreen(benchmark::State& state) {
    CrowdScreen scene;
    scene.crowd->Fill(CrowdUnits, [&] { scene.Frame(); });
    if (state.range(0) == 0) {
        scene.CamerasOff();
    }
    long long views = 0;
    const long long before = BenchAllocations::Count();
    for (auto _ : state) {
        scene.Frame();
        views += static_cast<long long>(scene.screen->UnitViewCount());
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["views_per_frame"] = static_cast<double>(views) / frames;
    state.counters["allocs_per_frame"] = static_cast<double>(BenchAllocations::Count() - before) / frames;
    state.counters["turn"] = scene.crowd->Manager->GetBackEnd()->CurrentTurn();
}
BENCHMARK(BM_CrowdFrameWithScreen)->Arg(0)->Arg(1)->Iterations(2000)->Unit(benchmark::kMicrosecond);

void BM_CrowdFrameHeadless(benchmark::State& state) {
    Modules::Common::ManualClock clock;
    CrowdBattle battle(clock);
    Modules::BattleInterface::NullFront front;
    battle.Manager->SetFront(&front);
    battle.Controller.Start();
    auto frame = [&] {
        clock.Advance(Modules::Common::TimeSpan(FrameTicks));
        battle.Manager->Update();
    };
    battle.Fill(CrowdUnits, frame);
    long long units = 0;
    const long long before = BenchAllocations::Count();
    for (auto _ : state) {
        frame();
        units += static_cast<long long>(battle.Manager->GetBackEnd()->UnitList().size());
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["units_per_frame"] = static_cast<double>(units) / frames;
    state.counters["allocs_per_frame"] = static_cast<double>(BenchAllocations::Count() - before) / frames;
    state.counters["turn"] = battle.Manager->GetBackEnd()->CurrentTurn();
}
BENCHMARK(BM_CrowdFrameHeadless)->Iterations(2000)->Unit(benchmark::kMicrosecond);

// Messages a frame, spread over the views: about what a busy crowd sends.
constexpr int MessagesPerFrame = 256;

void BM_SceneRouting(benchmark::State& state) {
    CrowdScreen scene;
    scene.crowd->Fill(static_cast<std::size_t>(state.range(0)), [&] { scene.Frame(); });
    scene.CamerasOff();
    std::vector<std::int32_t> ids;
    scene.screen->ForEachUnitView([&](std::int32_t id, Modules::BattleView::UnitBehaviourBase&) { ids.push_back(id); });
    auto& pools = scene.crowd->Manager->Pools();
    const std::int32_t turn = scene.crowd->Manager->GetBackEnd()->CurrentTurn();
    // Unit kinds that keep a view alive, a message for an id without a view, and kinds the
    // screen uses at once.
    auto make = [&](int i) -> BackEndMessagePtr {
        const std::int32_t id = ids[static_cast<std::size_t>(i) % ids.size()];
        switch (i % 12) {
        case 0: return BackEndMessagePtr(msg::Moving::Create(pools, turn, id, 30, {20, 10}, {21, 10}, false, false, false).release());
        case 1: return BackEndMessagePtr(msg::Stay::Create(pools, turn, id).release());
        case 2: return BackEndMessagePtr(msg::AttackStart::Create(pools, turn, id, ids[0], 1, {21, 10}).release());
        case 3: return BackEndMessagePtr(msg::AttackStay::Create(pools, turn, id, ids[0]).release());
        case 4: return BackEndMessagePtr(msg::Attacked::Create(pools, turn, id, ids[0]).release());
        case 5: return BackEndMessagePtr(msg::AttackFinished::Create(pools, turn, id, true).release());
        case 6: return BackEndMessagePtr(msg::Damaged::Create(pools, turn, id, ids[0]).release());
        case 7: return BackEndMessagePtr(msg::GeneratingCardLeft::Create(pools, turn, id).release());
        case 8: return BackEndMessagePtr(msg::Moving::Create(pools, turn, 999999, 30, {20, 10}, {21, 10}, false, false, false).release());
        case 9: return BackEndMessagePtr(msg::FieldResetPaint::Create(pools, turn, {3, 4}).release());
        case 10: return BackEndMessagePtr(msg::BattleRemainingSec::Create(pools, turn, 20).release());
        default: return BackEndMessagePtr(msg::InvokeSpell::Create(pools, turn, 999998).release());
        }
    };
    // The battle's clock stands still: the frame is the views working off their queues.
    auto drain = [&] { scene.engine.Step(1.0f / 60); };
    for (int warm = 0; warm < 20; ++warm) {
        for (int i = 0; i < MessagesPerFrame; ++i) {
            scene.screen->OnBackEndMessage(make(i));
        }
        drain();
    }
    long long messages = 0;
    const long long before = BenchAllocations::Count();
    for (auto _ : state) {
        for (int i = 0; i < MessagesPerFrame; ++i) {
            scene.screen->OnBackEndMessage(make(i));
        }
        drain();
        messages += MessagesPerFrame;
    }
    state.SetItemsProcessed(messages);
    state.counters["views"] = static_cast<double>(ids.size());
    state.counters["allocs_per_message"] = static_cast<double>(BenchAllocations::Count() - before) / static_cast<double>(messages);
}
BENCHMARK(BM_SceneRouting)->Arg(50)->Arg(200)->MinTime(1.0)->Unit(benchmark::kMicrosecond);

}  // namespace
