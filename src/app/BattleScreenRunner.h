#pragma once
// The battle on the battle screen: the run's battle (the same players, decks and start time as
// RunBattle) shown on the full screen, in a window on the real clock for a person to watch or
// play, or for a number of frames on a virtual clock of 1/60 s, in the window or on the software
// surface. Without --watch a person plays player 0 by dragging the cards of the hand at the foot
// of the screen onto the field; computers play every other seat. Once the battle ends its result
// shows over the field.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>

#include "app/BattleRunner.h"

namespace Platform::Engine {
class Engine;
}

namespace Zorvane::App {

struct BattleScreenOptions {
    BattleRunOptions Battle;
    // In a window; else on the software surface, which needs no display.
    bool Window = false;
    // Computers play every seat, as in RunBattle.
    bool Watch = false;
    // Frames on the virtual clock; 0 in a window: on the real clock until it closes.
    long long Frames = 0;
    std::filesystem::path ScreenshotFile;
    // Tests: runs after every frame with its number (from 1).
    std::function<void(Platform::Engine::Engine&, long long frame)> OnFrame;
};

struct BattleScreenResult {
    // The battle reached its end within the run; Result holds it then.
    bool Finished = false;
    BattleRunResult Result;
    // Card uses player 0 asked for and the battle spent.
    std::int32_t PersonCardsPlayed = 0;
    long long Frames = 0;
};

// Runs the screen. Throws std::runtime_error with one line when no window can be opened (no
// display) or the picture cannot be saved, and the master-data errors of a broken data folder.
BattleScreenResult RunBattleScreen(const BattleScreenOptions& options, const std::filesystem::path& dataFolder);

}  // namespace Zorvane::App
