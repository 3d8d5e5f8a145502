// The hand displays of a running battle screen: the four local cards' per-frame gauge work while the
// energy charges (their usable state flipping now and then), and a hand card's drag event while
// the pointer moves off every placeable cell (the card follows and shrinks). Reports calls per
// second and allocations per call after warm-up; the goal is 0.

#include "BattleScreenBench.h"

#include "battle_core/AllocationCounter.h"
#include "battle_core/cards/PlayerInfo.h"
#include "battle_view/hud/HandSetCardHUD.h"
#include "battle_view/hud/HandSetCardHUDContainer.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/RectTransformUtility.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace BattleViewBench;
namespace eng = Platform::Engine;
namespace core = Modules::BattleCore;
using Modules::BattleView::HandSetCardHUD;
using Modules::BattleView::HandSetCardHUDContainer;

// A battle screen set up and playing with the local player in the first seat, its turn clock held
// so the hand stays as the bench sets it.
struct Screen : BattleScreen {
    Screen() : BattleScreen(640, 360) {
        battle = &Open(std::make_unique<ComputerBattle>(clock, 5, 7));
        FrameUntilPlaying(*battle->Manager);
        battle->Controller.OfflineClock().IsUserPaused = true;
        Frame();
    }
    ComputerBattle* battle = nullptr;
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
