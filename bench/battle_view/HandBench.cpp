// The hand displays of a running battle screen: the four local cards' per-frame gauge work while the
// energy charges (their usable state flipping now and then), and a hand card's drag event while
// the pointer moves off every placeable cell (the card follows and shrinks). Reports calls per
// second and allocations per call after warm-up; the goal is 0.

#include "battle_core/AllocationCounter.h"
#include "battle_core/cards/PlayerInfo.h"
#include "battle_core/computers/RandomComputer.h"
#include "battle_core/control/BattleManager.h"
#include "battle_core/control/OfflineBattleController.h"
#include "battle_view/BattleScene.h"
#include "battle_view/BattleSceneContent.h"
#include "battle_view/HandSetCardHUD.h"
#include "battle_view/HandSetCardHUDContainer.h"
#include "debug/ReplayRun.h"
#include "debug/SampleDecks.h"
#include "foundation/Clock.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/RectTransformUtility.h"
#include "unit_models/ModelLoader.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

namespace eng = Platform::Engine;
namespace core = Modules::BattleCore;
using Modules::BattleView::BattleScene;
using Modules::BattleView::HandSetCardHUD;
using Modules::BattleView::HandSetCardHUDContainer;

constexpr std::int64_t FrameTicks = 166'667;

const Modules::Debug::BattleData& Data() {
    static const Modules::Debug::BattleData data(ZV_MASTERDATA_SAMPLES);
    return data;
}

struct Battle final : Modules::BattleView::BattleHolder {
    explicit Battle(const Modules::Common::IClock& clock) : Controller(clock) {
        core::BattleEnvironment env = Data().Environment();
        env.Clock = &clock;
        env.LocalPlayerId = 7;
        std::vector<core::BattleManager::BattlePlayer> players(2);
        for (std::size_t i = 0; i < players.size(); ++i) {
            players[i].Player.Id = i == 0 ? 7 : -2;
            players[i].Player.Rank = 1;
        }
        Modules::Debug::DealSampleDecks(players, Data().Cards, 5);
        std::vector<core::Computer*> places;
        for (int i = 0; i < 2; ++i) {
            Computers.push_back(std::make_unique<core::RandomComputer>());
            places.push_back(Computers.back().get());
        }
        Manager = core::BattleManager::Init(Controller, core::BattleCoreConstants::BattleType::Computer, std::move(players),
                                            places, env, "", "", 5, nullptr);
    }
    core::OfflineBattleController Controller;
    std::vector<std::unique_ptr<core::RandomComputer>> Computers;
    std::unique_ptr<core::BattleManager> Manager;
};

// A battle screen set up and playing, its turn clock held so the hand stays as the bench sets it.
struct Screen {
    Screen() {
        engine.GetDevice().SetPlatformName("Linux");
        engine.GetDevice().SetScreenSize(640, 360);
        engine.GetResources().SetStreamingAssetsPath(ZV_STREAMING_ASSETS);
        engine.RegisterScene("Root", [](eng::Engine& e, eng::Scene&) {
            e.CreateGameObject("ModelLoader").AddComponent<Modules::UnitModels::ModelLoader>();
        });
        Modules::BattleView::RegisterBattleScene(engine);
        engine.Boot();
        auto owned = std::make_unique<Battle>(clock);
        battle = owned.get();
        engine.LoadAdditiveAsync("Battle");
        Frame();
        screen = BattleScene::InstanceNoWarn();
        screen->AdoptBattle(std::move(owned));
        for (int i = 0; i < 600 && !battle->Manager->IsPlay(); ++i) {
            Frame();
        }
        battle->Controller.OfflineClock().IsUserPaused = true;
        Frame();
    }
    void Frame() {
        clock.Advance(Modules::Common::TimeSpan(FrameTicks));
        engine.Step(1.0f / 60);
    }
    Modules::Common::ManualClock clock;
    eng::Engine engine{clock};
    Battle* battle = nullptr;
    BattleScene* screen = nullptr;
};

void BM_HandDisplaysFrame(benchmark::State& state) {
    Screen s;
    HandSetCardHUDContainer* container = HandSetCardHUDContainer::Instance();
    core::PlayerInfo* me = s.battle->Manager->MyBackEndPlayer();
    if (container == nullptr || me == nullptr) {
        state.SkipWithError("no hand");
        return;
    }
    std::int32_t step = 0;
    auto frame = [&] {
        // Energy climbs 0..10 and starts again: each card greys and turns usable once a round.
        me->Energy.CurrentEnergy = (step++ / 6) % 11;
        for (const auto& ref : container->handSetCardHUDs) {
            ref->UpdateProgress();
        }
    };
    for (int i = 0; i < 200; ++i) {
        frame();
    }
    const long long before = BenchAllocations::Count();
    for (auto _ : state) {
        frame();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["allocs_per_frame"] =
        static_cast<double>(BenchAllocations::Count() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_HandDisplaysFrame);

// Stands in for the placement input: every position is off the field.
class OffFieldInput final : public Modules::BattleView::IHandCardDragInput {
public:
    struct Off final : Gesture {
        void SetPosition(eng::PointerEventData&) override {}
        bool IsOnValidPosition() const override { return false; }
        void CompleteInput(eng::PointerEventData&) override {}
    };
    bool IsFieldInputPending() const override { return false; }
    Gesture* StartInput(eng::PointerEventData&) override { return &gesture; }
    Off gesture;
};

void BM_HandCardDragEvent(benchmark::State& state) {
    Screen s;
    HandSetCardHUDContainer* container = HandSetCardHUDContainer::Instance();
    if (container == nullptr || container->handSetCardHUDs.empty()) {
        state.SkipWithError("no hand");
        return;
    }
    HandSetCardHUD& card = *container->handSetCardHUDs[0].Get();
    card.cardUseInputHandler = std::make_shared<OffFieldInput>();
    const eng::Vector2 home = eng::ScreenCenterOf(*card.GetGameObject().GetComponent<eng::RectTransform>());
    eng::PointerEventData data;
    data.position = home;
    card.OnPointerDown(data);
    std::int32_t step = 0;
    auto move = [&] {
        data.position = {home.x + static_cast<float>(step % 7), home.y + static_cast<float>(step % 150)};
        ++step;
        card.OnDrag(data);
    };
    for (int i = 0; i < 200; ++i) {
        move();
    }
    const long long before = BenchAllocations::Count();
    for (auto _ : state) {
        move();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["allocs_per_event"] =
        static_cast<double>(BenchAllocations::Count() - before) / static_cast<double>(state.iterations());
    card.OnEndDrag(data);
}
BENCHMARK(BM_HandCardDragEvent);

}  // namespace
