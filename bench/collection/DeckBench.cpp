// The deck screen's costs with 1,000 owned cards of a generated master-data set (2,000 cards, about
// 1,700 of them shown). Reported, never asserted:
// - the first build of a visit: the longest frame from the screen's opening to its last icon (the
//   goal is under 4 ms: one icon made a frame), the frames it takes and the mean frame;
// - the rebuild after a swap: the swap and the frame that refills the collection (goal under 1 ms)
//   and the engine objects it makes (goal 0);
// - an idle frame of the built screen: time and allocations per frame after warm-up (goal 0);
// - the peer: the idle frame of a plain screen in the same engine.
//
// Runs on a small screen so the flat painter's cost, which grows with the screen, does not hide
// the screen's own.

#include "battle_core/AllocationCounter.h"
#include "collection/CollectionScenes.h"
#include "collection/DeckScene.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "frame/RootScene.h"
#include "frame/SceneSingleton.h"
#include "frame/menu/MenuServices.h"
#include "masterdata/Loader.h"
#include "masterdata/MasterData.h"
#include "platform/prefstore/MemoryPrefStore.h"
#include "playerdata/CardInfo.h"
#include "playerdata/PlayerDataManager.h"
#include "prefs/PlayerPrefs.h"
#include "tutorial/TutorialManager.h"
#include "webapi/Utilities.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>

namespace {

namespace eng = Platform::Engine;
namespace JS = Zorvane::JsonSchema;
using namespace Modules;
using Collection::DeckScene;

constexpr float Delta = 1.0f / 60;
constexpr int OwnedCards = 1000;
const Common::DateTime kNow(2026, 12, 15, 12, 0, 0);

class PlainScene : public eng::Cloneable<PlainScene, Scene0Arg<PlainScene>> {
public:
    static constexpr std::string_view TypeName = "TopScene";
    void SceneSetup() override {}
    void SceneTerminate() override {}
};

double Milliseconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Preferences, the generated master data and a player owning its first 1,000 shown cards, deck 1
// the first eight of them.
class Session {
public:
    Session() {
        engine.GetDevice().SetScreenSize(160, 90);
        Common::Log::SetSink([](Common::LogLevel, std::string_view) {});
        PlayerPrefs::Attach(store, clock, host);
        PlayerPrefs::SetupSystem();
        PlayerPrefs::SetTutorialState(Tutorial::TutorialManager::Value(Tutorial::TutorialManager::Status::TutorialFinished));
        MasterDataServices services;
        services.Files = MasterDataDefs::Loader::FolderSource(ZV_MASTERDATA_LARGE_SET);
        services.LoadLocalize = [] {};
        services.Locale = [] { return std::string("en"); };
        services.Os = [] { return 1; };
        auto data = std::make_unique<MasterData>(std::move(services));
        data->LoadExtra();
        MasterData::SetInstance(std::move(data));
        PlayerDataManager::Init();
        PlayerData& player = *PlayerDataManager::Instance()->PlayerData;
        player.Player.Name = "Alba";
        player.Player.League = 1;
        player.Player.ActiveDeckNo = 1;
        std::vector<JS::PlayerCard> cards;
        for (const JS::Card& card : MasterData::Instance()->CardDefList()->List) {
            if (!card.IsDisplay || static_cast<int>(cards.size()) == OwnedCards) continue;
            JS::PlayerCard c;
            c.Id = 100000 + card.CardId;
            c.CardId = card.CardId;
            c.Level = 1 + card.CardId % 9;
            c.Count = 5;
            // The generated set leaves some buildings without a running time; those are not owned.
            try {
                const CardInfo probe(*MasterData::Instance(), c.CardId, c.Level);
            } catch (const std::exception&) {
                continue;
            }
            cards.push_back(c);
        }
        for (int no = 1; no <= 3; ++no) {
            JS::PlayerDeck deck;
            deck.DeckNo = no;
            for (int i = 0; i < 8; ++i) deck.Cards.push_back({cards[static_cast<std::size_t>(i)].CardId, cards[static_cast<std::size_t>(i)].Level});
            player.Deck.push_back(deck);
        }
        player.ReplaceCards(std::move(cards));
        MenuServices::Current().Text = [](std::string_view key) { return std::string(key); };
        RegisterRootScene(engine);
        engine.RegisterScene("Top", [](eng::Engine& e, eng::Scene&) {
            eng::GameObject& root = e.CreateGameObject("TopRoot");
            root.AddComponent<PlainScene>();
        });
        Collection::RegisterCollectionScenes(engine);
        engine.Boot();
        Steps(5);
    }
    ~Session() {
        MenuServices::Reset();
        PlayerDataManager::Kill();
        MasterData::Kill();
        PlayerPrefs::Detach();
        Common::Log::SetSink(nullptr);
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) engine.Step(Delta);
    }
    void Settle() {
        const auto* c = SceneController::Instance();
        while (c->IsBusy() || c->QueueCount() > 0) engine.Step(Delta);
    }
    // Opens the deck screen and steps until its first build is complete; the longest frame and the
    // frame count from the first frame of the screen on.
    DeckScene& OpenDeck(double* longestMs = nullptr, double* meanMs = nullptr, long long* frames = nullptr) {
        DeckScene::Go();
        while (DeckScene::Instance() == nullptr) engine.Step(Delta);
        double longest = 0, total = 0;
        long long n = 0;
        while (!DeckScene::Instance()->IsSetCardComplete() || SceneController::Instance()->IsBusy()) {
            const auto start = std::chrono::steady_clock::now();
            engine.Step(Delta);
            const double ms = Milliseconds(std::chrono::steady_clock::now() - start);
            longest = std::max(longest, ms);
            total += ms;
            ++n;
        }
        if (longestMs != nullptr) *longestMs = longest;
        if (meanMs != nullptr) *meanMs = n > 0 ? total / static_cast<double>(n) : 0;
        if (frames != nullptr) *frames = n;
        return *DeckScene::Instance();
    }

    Common::ManualClock clock{kNow};
    Platform::PrefStore::MemoryPrefStore store;
    WebApiPrefsHost host;
    eng::Engine engine{clock};
};

void BM_DeckFirstBuild(benchmark::State& state) {
    Session session;
    double longest = 0, mean = 0, worst = 0;
    long long frames = 0;
    std::size_t icons = 0;
    for (auto _ : state) {
        DeckScene& deck = session.OpenDeck(&longest, &mean, &frames);
        worst = std::max(worst, longest);
        icons = deck._CollectionCards().size();
        for (const auto& [section, list] : deck._LockCards()) icons += list.size();
        state.PauseTiming();
        PlainScene::Go();
        session.Settle();
        state.ResumeTiming();
    }
    state.counters["longest_frame_ms"] = worst;
    state.counters["mean_frame_ms"] = mean;
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["icons"] = static_cast<double>(icons);
}
BENCHMARK(BM_DeckFirstBuild)->Iterations(1)->Unit(benchmark::kMillisecond);

// A deck card dropped on another: the swap (rebuild started) and the frame that refills every
// collection icon; the deck row goes on refilling one icon a frame after it.
void BM_DeckRebuildAfterSwap(benchmark::State& state) {
    Session session;
    DeckScene& deck = session.OpenDeck();
    session.Steps(30);
    long long made = 0;
    double longest = 0;
    for (auto _ : state) {
        const std::size_t before = session.engine.LiveObjectCount();
        const auto start = std::chrono::steady_clock::now();
        deck.SelectCard = deck.DeckCardIcons[0];
        deck.SwapDeckAndDeck(*deck.DeckCardIcons[3]);
        session.engine.Step(Delta);
        longest = std::max(longest, Milliseconds(std::chrono::steady_clock::now() - start));
        made += static_cast<long long>(session.engine.LiveObjectCount()) - static_cast<long long>(before);
        state.PauseTiming();
        deck.SelectCard = {};
        session.Steps(10);  // the deck row's refill
        state.ResumeTiming();
    }
    state.counters["longest_ms"] = longest;
    state.counters["objects_made"] = static_cast<double>(made) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DeckRebuildAfterSwap)->Unit(benchmark::kMicrosecond);

void Idle(benchmark::State& state, bool deck) {
    Session session;
    if (deck) {
        session.OpenDeck();
    } else {
        PlainScene::Go();
        session.Settle();
    }
    session.Steps(120);  // warm-up: tweens done, every routine ended
    const long long before = BenchAllocations::Count();
    for (auto _ : state) session.engine.Step(Delta);
    state.counters["allocs_per_frame"] = static_cast<double>(BenchAllocations::Count() - before) / static_cast<double>(state.iterations());
}

void BM_DeckIdleFrame(benchmark::State& state) { Idle(state, true); }
BENCHMARK(BM_DeckIdleFrame)->Unit(benchmark::kMicrosecond);

// The peer: the same frame with a plain screen.
void BM_PlainIdleFramePeer(benchmark::State& state) { Idle(state, false); }
BENCHMARK(BM_PlainIdleFramePeer)->Unit(benchmark::kMicrosecond);

}  // namespace
