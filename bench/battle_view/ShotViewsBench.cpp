// One frame of the shot views of a crowded battle: 200 bullets and 10 beams in flight between the
// sample towers, each stepped as its frame call does (target read, arc or aim, one position and
// one rotation write). Reports ns per view (the benchmark's items) and allocations per frame after
// warm-up; the goal is 0. The 20 bombs of such a frame are the sample bomber's, lobbed between the
// same towers.

#include "BattleScreenBench.h"

#include "battle_core/AllocationCounter.h"
#include "battle_interface/BackEndMessages.h"
#include "battle_view/items/BombBehaviour.h"
#include "battle_view/items/BulletBehaviour.h"
#include "battle_view/items/LazerBehaviour.h"
#include "battle_view/units/UnitBehaviourBase.h"
#include "battle_view/units/UnitFactory.h"
#include "unit_models/ModelLoader.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace BattleViewBench;
namespace eng = Platform::Engine;
namespace core = Modules::BattleCore;
namespace msg = Modules::BattleInterface::BackEndMessages;
using Modules::BattleView::BattleScene;
using Modules::BattleView::BombBehaviour;
using Modules::BattleView::BulletBehaviour;
using Modules::BattleView::LazerBehaviour;
using Modules::BattleView::UnitBehaviourBase;

// The sizes must stay within the id blocks used below: bullets count up from 50,000, bombs from
// 55,000 and beams from 60,000, so up to 5,000 bullets and 5,000 bombs fit without two items
// sharing an id.
constexpr int Bullets = 200;
constexpr int Bombs = 20;
constexpr int Beams = 10;
// Flights and charges far longer than the run, so every view stays in flight.
constexpr std::int32_t LongFlightTurns = 10'000'000;
// Beams are created with zero turns, so their charge cannot be stretched as the flights are. A
// tiny step does it instead: 1,000,000 steps advance a beam by about one second.
constexpr float BeamStep = 1e-6f;

void BM_ShotViewsFrame(benchmark::State& state) {
    BattleScreen s(16, 9);
    // A borrowed pointer, used below for the pools that the item messages are created from.
    core::BattleManager* manager = s.Open(std::make_unique<ComputerBattle>(s.clock, 5)).Manager.get();
    eng::Engine& engine = s.engine;
    auto frame = [&] { s.Frame(); };
    BattleScene* screen = s.screen;
    // The cap ends the wait if the set-up never completes.
    for (int i = 0; i < 5000 && !screen->IsSetup(); ++i) {
        frame();
    }
    // Running, so the towers' attack timings are known; from here on only the views step.
    screen->BattleStart();
    for (int i = 0; i < 60; ++i) {
        frame();
    }
    UnitBehaviourBase* shooter = nullptr;
    UnitBehaviourBase* target = nullptr;
    screen->ForEachUnitView([&](std::int32_t, UnitBehaviourBase& view) {
        // The slot is a reference to one of the two pointers, so filling it sets shooter (team 0)
        // or target (another team). The first view found on a side is kept and later ones are
        // ignored.
        UnitBehaviourBase*& slot = view.TeamId() == 0 ? shooter : target;
        if (slot == nullptr) {
            slot = &view;
        }
    });
    if (shooter == nullptr || target == nullptr) {
        state.SkipWithError("no towers");
        return;
    }
    Modules::BattleView::UnitFactory& factory = *screen->unitFactory;
    std::vector<BulletBehaviour*> bullets;
    for (int i = 0; i < Bullets; ++i) {
        auto message = msg::CreateItem::Create(manager->Pools(), 0, 50'000 + i, 0, 0, shooter->SummonId(), target->SummonId(),
                                               {1, 1}, {5, 5}, "Bullet", shooter->UnitName(), 0, LongFlightTurns);
        // A null or differently typed result is left out here and caught by the size check before
        // timing.
        if (auto* view = dynamic_cast<BulletBehaviour*>(factory.CreateItem(*message))) {
            bullets.push_back(view);
        }
    }
    std::vector<BombBehaviour*> bombs;
    for (int i = 0; i < Bombs; ++i) {
        // Bombs use the same "Bullet" item kind as the bullets; only the unit name differs, and
        // the cast confirms that a bomb view came back.
        auto message = msg::CreateItem::Create(manager->Pools(), 0, 55'000 + i, 0, 0, shooter->SummonId(), target->SummonId(),
                                               {1, 1}, {5, 5}, "Bullet", "Bomber", 0, LongFlightTurns);
        if (auto* view = dynamic_cast<BombBehaviour*>(factory.CreateItem(*message))) {
            bombs.push_back(view);
        }
    }
    const auto settings = Modules::UnitModels::ModelLoader::GetUnitVisualSettings(shooter->UnitName());
    std::vector<LazerBehaviour*> beams;
    for (int i = 0; i < Beams; ++i) {
        // Beams bypass the factory's CreateItem: the component is added by hand and set up in
        // three calls, the last tying it to the shooter and the message.
        auto& view = engine.CreateGameObject("Beam", &factory.itemObjectParent->GetTransform()).AddComponent<LazerBehaviour>();
        view.SetupCopyable(settings, false);
        view.SetupInstance(false);
        auto message = msg::CreateItem::Create(manager->Pools(), 0, 60'000 + i, 0, 0, shooter->SummonId(), target->SummonId(),
                                               {1, 1}, {5, 5}, "Lazer", shooter->UnitName(), 0, 0);
        if (view.SetupItemState(shooter, message.get(), false)) {
            beams.push_back(&view);
        }
        if (i == 0) {
            // Compare this with iterations times BeamStep: a charge of 0.5 s lasts about 500,000
            // steps.
            state.counters["beam_charge_s"] = view.Duration();
        }
    }
    // A smaller crowd would give figures that look better than they are, so a missing view stops
    // the run.
    if (bullets.size() != static_cast<std::size_t>(Bullets) || beams.size() != static_cast<std::size_t>(Beams) ||
        bombs.size() != static_cast<std::size_t>(Bombs)) {
        state.SkipWithError("views missing");
        return;
    }
    // Steps the views directly, without the engine's frame, so neither the battle nor the painter
    // enters the timing.
    auto step = [&] {
        for (BulletBehaviour* b : bullets) {
            b->Step(1.0f / 60);
        }
        for (LazerBehaviour* l : beams) {
            l->Step(BeamStep);
        }
        for (BombBehaviour* b : bombs) {
            b->Step(1.0f / 60);
        }
    };
    for (int warm = 0; warm < 30; ++warm) {
        step();
    }
    // Read after the warm-up, so allocations made by the set-up and the first 30 steps are not
    // counted.
    const long long before = BenchAllocations::Count();
    for (auto _ : state) {
        step();
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(BenchAllocations::Count() - before) / static_cast<double>(state.iterations());
    // 200 + 10 + 20 = 230 views per iteration.
    const std::int64_t views = static_cast<std::int64_t>(bullets.size() + beams.size() + bombs.size());
    state.SetItemsProcessed(state.iterations() * views);
    // The rate is views per second, and inverting it gives seconds per view: a 23 microsecond
    // frame over 230 views shows as 100 ns.
    state.counters["ns_per_view"] = benchmark::Counter(static_cast<double>(state.iterations() * views),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // Counts the views that have not hit by the end. 230 means the whole crowd was in flight
    // throughout; a lower figure means some frames timed finished views.
    int inFlight = 0;
    for (BulletBehaviour* b : bullets) {
        inFlight += b->IsHit() ? 0 : 1;
    }
    for (LazerBehaviour* l : beams) {
        inFlight += l->IsHit() ? 0 : 1;
    }
    for (BombBehaviour* b : bombs) {
        inFlight += b->IsHit() ? 0 : 1;
    }
    state.counters["in_flight"] = inFlight;
}
// The library picks the iteration count and may call the function several times, repeating the
// whole set-up outside the timed loop.
BENCHMARK(BM_ShotViewsFrame);

}  // namespace
