#pragma once
// The set-up the battle screen's benchmarks share: the sample battle data, a two-player battle of
// random computers or of a crowd, the battle sub-scene opened over such a battle the way it starts
// on its own, and the same battle run without a screen. Every frame is 1/60 s on a manual clock.

#include "battle_core/BattleTestSupport.h"
#include "battle_core/backend/BackEnd.h"
#include "battle_core/computers/RandomComputer.h"
#include "battle_core/control/BattleManager.h"
#include "battle_core/control/OfflineBattleController.h"
#include "battle_interface/IFront.h"
#include "battle_view/scene/BattleScene.h"
#include "debug/ReplayRun.h"
#include "foundation/Clock.h"
#include "platform/engine/Engine.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace BattleViewBench {

// One frame of 1/60 s in the clock's ticks.
constexpr std::int64_t FrameTicks = 166'667;

// The sample master data, read once per run.
const Modules::Debug::BattleData& Data();

// Two random computers on the sample decks of seed. With localPlayerId the first seat is the local
// player's; else the seats are -1 and -2.
struct ComputerBattle final : Modules::BattleView::BattleHolder {
    explicit ComputerBattle(const Modules::Common::IClock& clock, std::uint32_t seed = 5,
                            std::optional<std::int32_t> localPlayerId = std::nullopt);
    Modules::BattleCore::OfflineBattleController Controller;
    std::vector<std::unique_ptr<Modules::BattleCore::RandomComputer>> Computers;
    std::unique_ptr<Modules::BattleCore::BattleManager> Manager;
};

// The turn benchmark's crowd: energy refilled each turn, every card usable, invincible units, no
// time limit, and no computers: the bench plays the cards.
struct CrowdBattle final : Modules::BattleView::BattleHolder {
    explicit CrowdBattle(const Modules::Common::IClock& clock);

    // Plays crowd cards, stepping frames, until the field holds liveUnits, then lets it settle.
    template <class Frame>
    void Fill(std::size_t liveUnits, Frame&& frame) {
        Modules::BattleCore::BackEnd& backEnd = *Manager->GetBackEnd();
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

    Modules::BattleCore::OfflineBattleController Controller;
    std::unique_ptr<Modules::BattleCore::BattleManager> Manager;

private:
    // Turns the crowd walks and fights after its last card before it is measured (at 1/60 s a
    // frame of 10-ms turns): the turn benchmark's settling.
    static constexpr int SettleFrames = 180;
    // The crowd fills quickly: each pair of cards lands 50 turns after it is played.
    static constexpr float FillSpeed = 30;
    std::int32_t _request = 0;
};

// An engine booted with the model loader in its root and the battle sub-scene registered, bundles
// from the streaming assets. A screen size of 0 x 0 keeps the device's own.
struct BattleScreen {
    // With `backend`, the cameras draw through its painter.
    explicit BattleScreen(int width = 0, int height = 0, std::unique_ptr<Platform::Engine::IRenderBackend> backend = nullptr);

    // Loads the sub-scene beside the root and hands it the battle, which it sets up and starts
    // itself; answers the battle, which the screen keeps.
    template <class B>
    B& Open(std::unique_ptr<B> battle) {
        B& kept = *battle;
        OpenBattle(std::move(battle));
        return kept;
    }
    // Frames until the battle plays, 600 at the most.
    void FrameUntilPlaying(const Modules::BattleCore::BattleManager& manager);
    void Frame();
    // The screen's own work alone: every camera off, their fills are the engine's.
    void CamerasOff();

    Modules::Common::ManualClock clock;
    Platform::Engine::Engine engine;
    Modules::BattleView::BattleScene* screen = nullptr;

private:
    void OpenBattle(std::unique_ptr<Modules::BattleView::BattleHolder> battle);
};

// The battle screen over a crowd, playing.
struct CrowdScreen : BattleScreen {
    explicit CrowdScreen(int width = 0, int height = 0, std::unique_ptr<Platform::Engine::IRenderBackend> backend = nullptr);
    CrowdBattle* crowd = nullptr;
};

// The painter the program draws its windows and screenshots with, on SDL's software renderer.
std::unique_ptr<Platform::Engine::IRenderBackend> ProgramPainter();
// The size the program's pictures are drawn at.
constexpr int ProgramWidth = 1334;
constexpr int ProgramHeight = 750;

// The same battle without a screen: a front that ignores every message, the controller started.
template <class B>
struct HeadlessBattle {
    template <class... Args>
    explicit HeadlessBattle(Args&&... args) : battle(clock, std::forward<Args>(args)...) {
        battle.Manager->SetFront(&front);
        battle.Controller.Start();
    }
    void Frame() {
        clock.Advance(Modules::Common::TimeSpan(FrameTicks));
        battle.Manager->Update();
    }

    Modules::Common::ManualClock clock;
    Modules::BattleInterface::NullFront front;
    B battle;
};

}  // namespace BattleViewBench
