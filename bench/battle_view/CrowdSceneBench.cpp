// A crowded battle on the battle screen. The crowd is the turn benchmark's (energy refilled each
// turn, every card usable, invincible units, no time limit), filled to the wanted number of live
// units through the running battle.
// - Frames with about 100 live unit views against the same battle without a screen in the same
//   run: ns per frame (the benchmark's time), views and allocations per frame. Arg 0 switches
//   every camera off; arg 1 draws them through the program's own painter at its picture size.
// - Routing with 50 and 200 views: messages of mixed kinds, made from the battle's pools, handed
//   to OnBackEndMessage and drained by the views in the next frame, with the battle's clock held:
//   messages per second (items_per_second) and allocations per message.

#include "BattleScreenBench.h"

#include "battle_core/AllocationCounter.h"
#include "battle_interface/BackEndMessages.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace BattleViewBench;
namespace msg = Modules::BattleInterface::BackEndMessages;
using Modules::BattleInterface::BackEndMessagePtr;

constexpr std::size_t CrowdUnits = 100;

void BM_CrowdFrameWithScreen(benchmark::State& state) {
    const bool drawn = state.range(0) == 1;
    CrowdScreen scene(drawn ? ProgramWidth : 0, drawn ? ProgramHeight : 0, drawn ? ProgramPainter() : nullptr);
    scene.crowd->Fill(CrowdUnits, [&] { scene.Frame(); });
    if (!drawn) {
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
    HeadlessBattle<CrowdBattle> headless;
    CrowdBattle& battle = headless.battle;
    auto frame = [&] { headless.Frame(); };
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
