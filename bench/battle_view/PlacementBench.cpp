// The placement input on a crowded battle screen (the crowd benchmark's battle: every card usable,
// invincible units, energy refilled).
// - One pointer event of a drag: arg 0 maps the screen point to a placeable cell alone
//   (ScreenPosToCardUsePosition, with FindNearestPlacementPosition on the field the crowd has
//   half painted), arg 1 is the whole event (mapping, then the ghosts, marker and overlay moved,
//   shown or hidden): events per second (items_per_second) and allocations per event.
// - Placement highlighting over 200 unit views: the screen's ghost and special updates once each,
//   per frame: ns per frame and allocations per frame.
// - Frames of the screen with 100 units while a card is dragged (one pointer event a frame),
//   against the same battle without a screen in the same run: ns and allocations per frame.

#include "BattleScreenBench.h"

#include "battle_core/AllocationCounter.h"
#include "battle_core/cards/CardDef.h"
#include "battle_core/cards/PlayerInfo.h"
#include "battle_view/input/CardUseInputHandler.h"
#include "battle_view/input/EffectRangeMarker.h"
#include "platform/engine/GameObject.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace BattleViewBench;
namespace eng = Platform::Engine;
namespace core = Modules::BattleCore;
using Modules::BattleInterface::FieldPosition;
using Modules::BattleView::CardUseInputHandler;
using Modules::BattleView::ICardUseHand;

class BenchHand : public eng::Cloneable<BenchHand>, public ICardUseHand {
public:
    const core::CardDef* SelectedCardDef() const override { return Selected; }
    bool IsHandDragPending() const override { return false; }
    const core::CardDef* Selected = nullptr;
};

// The crowd of units, filled and settled, the cameras off, a unit card selected in a stand-in hand.
struct PlacementScreen : CrowdScreen {
    explicit PlacementScreen(std::size_t units) {
        crowd->Fill(units, [this] { Frame(); });
        CamerasOff();
        handler = screen->cardUseInputHandler;
        hand = &engine.CreateGameObject("BenchHand").AddComponent<BenchHand>();
        handler->SetHand(hand);
        // A unit card of the local deck, so the drag shows ghosts and a marker.
        core::PlayerInfo& player = crowd->Manager->GetBackEnd()->Player(static_cast<std::size_t>(crowd->Manager->MyPlayerIndex()));
        for (const auto& [id, card] : player.DeckCards) {
            if (card != nullptr && card->Type == Zorvane::JsonSchema::CardType::UnitGround && hand->Selected == nullptr) {
                hand->Selected = card;
            }
        }
        // Points over the whole screen, on and off the placeable cells.
        const float w = static_cast<float>(engine.GetDevice().ScreenWidth());
        const float h = static_cast<float>(engine.GetDevice().ScreenHeight());
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                points.push_back({w * (static_cast<float>(x) + 0.5f) / 8, h * (static_cast<float>(y) + 0.5f) / 8});
            }
        }
    }

    CardUseInputHandler* handler = nullptr;
    BenchHand* hand = nullptr;
    std::vector<eng::Vector2> points;
};

void BM_PlacementPointerEvent(benchmark::State& state) {
    PlacementScreen scene(100);
    CardUseInputHandler::PendingInput* input = scene.handler->StartInput(scene.points.front());
    if (input == nullptr) {
        state.SkipWithError("no gesture");
        return;
    }
    const core::CardDef& card = *input->CardDef;
    // Warm-up: every point once.
    for (const eng::Vector2 p : scene.points) {
        input->SetPosition(p);
    }
    std::size_t i = 0;
    std::int64_t valid = 0;
    const long long before = BenchAllocations::Count();
    for (auto _ : state) {
        const eng::Vector2 p = scene.points[i++ % scene.points.size()];
        if (state.range(0) == 0) {
            FieldPosition cell;
            valid += input->ScreenPosToCardUsePosition(p, card, cell) ? 1 : 0;
            benchmark::DoNotOptimize(cell);
        } else {
            input->SetPosition(p);
            valid += input->IsOnValidPosition ? 1 : 0;
        }
    }
    const double events = static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations());
    state.counters["allocs_per_event"] = static_cast<double>(BenchAllocations::Count() - before) / events;
    state.counters["valid_share"] = static_cast<double>(valid) / events;
}
BENCHMARK(BM_PlacementPointerEvent)->Arg(0)->Arg(1)->MinTime(0.5);

void BM_PlacementHighlighting(benchmark::State& state) {
    PlacementScreen scene(200);
    CardUseInputHandler::PendingInput* input = scene.handler->StartInput(scene.points[27]);
    if (input == nullptr) {
        state.SkipWithError("no gesture");
        return;
    }
    // A spell's range beside the ghosts: both highlight passes every frame.
    const core::CardDef* spell = nullptr;
    core::PlayerInfo& player = scene.crowd->Manager->GetBackEnd()->Player(0);
    for (const auto& [id, card] : player.DeckCards) {
        if (card != nullptr && card->Type == Zorvane::JsonSchema::CardType::Spell) {
            spell = card;
        }
    }
    Modules::BattleView::SpecialRange& range =
        scene.engine.Instantiate(*scene.handler->specialRangeTemplate, &scene.handler->ghostParent->GetTransform());
    range.GetGameObject().SetActive(true);
    range.Setup(spell != nullptr ? *spell : *input->CardDef, {46, 19});
    std::int32_t x = 0;
    for (int i = 0; i < 64; ++i) {
        scene.screen->OnGhostUpdate(true, input->CardDef, {1 + (x++ % 90), 10});
        scene.screen->OnSpecialUpdate(true, range);
    }
    const long long before = BenchAllocations::Count();
    for (auto _ : state) {
        const FieldPosition cell{1 + (x++ % 90), 10};
        scene.screen->OnGhostUpdate(true, input->CardDef, cell);
        range.SetPosition(cell);
        scene.screen->OnSpecialUpdate(true, range);
    }
    state.counters["views"] = static_cast<double>(scene.screen->UnitViewCount());
    state.counters["allocs_per_frame"] = static_cast<double>(BenchAllocations::Count() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PlacementHighlighting)->MinTime(0.5)->Unit(benchmark::kMicrosecond);

void BM_PlacementDragFrameWithScreen(benchmark::State& state) {
    PlacementScreen scene(100);
    CardUseInputHandler::PendingInput* input = scene.handler->StartInput(scene.points.front());
    if (input == nullptr) {
        state.SkipWithError("no gesture");
        return;
    }
    std::size_t i = 0;
    for (int warm = 0; warm < 120; ++warm) {
        input->SetPosition(scene.points[i++ % scene.points.size()]);
        scene.Frame();
    }
    const long long before = BenchAllocations::Count();
    for (auto _ : state) {
        input->SetPosition(scene.points[i++ % scene.points.size()]);
        scene.Frame();
    }
    state.counters["views"] = static_cast<double>(scene.screen->UnitViewCount());
    state.counters["allocs_per_frame"] = static_cast<double>(BenchAllocations::Count() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PlacementDragFrameWithScreen)->Iterations(1500)->Unit(benchmark::kMicrosecond);

void BM_PlacementDragFrameHeadless(benchmark::State& state) {
    HeadlessBattle<CrowdBattle> headless;
    auto frame = [&] { headless.Frame(); };
    headless.battle.Fill(100, frame);
    for (int warm = 0; warm < 120; ++warm) {
        frame();
    }
    const long long before = BenchAllocations::Count();
    for (auto _ : state) {
        frame();
    }
    state.counters["allocs_per_frame"] = static_cast<double>(BenchAllocations::Count() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PlacementDragFrameHeadless)->Iterations(1500)->Unit(benchmark::kMicrosecond);

}  // namespace
