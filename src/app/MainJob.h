#pragma once
// The client's main job: the title from start-up to home, headless on a virtual clock (1/60 s a
// frame, no sleeping), printing each screen change and the bar's progress, then home's summary.
//
// With no server named it runs in the local debug mode over the built-in data: the dummy player
// and a file:// mirror of the data the build lays beside the program. With both servers named it
// leaves that mode, takes the account from a file and logs in. Preferences, downloads, replays and
// the bundle copy live under the data folder, never the working directory.

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "battle_core/control/BattleManager.h"

namespace Platform::Engine {
class Engine;
}
namespace Modules::Common {
class ManualClock;
}
namespace Platform::Window {
struct HostLoopFrame;
}

namespace Zorvane::App {

// The program's version: the title's version line and every request's "app_version".
inline constexpr std::string_view ApplicationVersion = ZV_APP_VERSION;

struct MainJobOptions {
    std::filesystem::path DataDir;
    // Virtual seconds the title may take to reach a screen of its own.
    double TimeoutSeconds = 60;
    // Both set: the online path; both empty: the local debug mode.
    std::string ApiServer;
    std::string ResourceServer;
    // "ID:TOKEN", read at start; never taken from the command line.
    std::filesystem::path AccountFile;
    // In a window on the real clock, for a person; the screenshot: the last frame (home) drawn on
    // the software surface (or the window) saved as PNG.
    bool Window = false;
    std::filesystem::path ScreenshotFile;
    // A name of OpenScreens(): from home (or at the title) the job taps its way there, waits for
    // the frame to rest and prints "opened NAME"; the screenshot is then that screen.
    std::string Open;
    // Tests and benchmarks, headless only: called before each frame (the clock may be moved), and
    // past the job's screen until it answers false. False before the screen ends the run with 1.
    std::function<bool(Platform::Engine::Engine&, Modules::Common::ManualClock&, bool arrived)> EachFrame;
    // Benchmarks, in a window only: called after each frame; false ends the run as closing the
    // window does.
    std::function<bool(Platform::Engine::Engine&, const Platform::Window::HostLoopFrame&)> WindowFrame;
};

// The user's data folder: $XDG_DATA_HOME/zorvane, else $HOME/.local/share/zorvane; empty when
// neither variable is set (the caller then needs --data-dir).
std::filesystem::path DefaultDataDir();

// The battle environment of a battle the screens start: the loaded master data's card cache,
// cards and leagues, the player's id, the localized computer name, the versions and the engine's
// clock. Throws when the master data is not loaded.
Modules::BattleCore::BattleEnvironment ClientBattleEnvironment(Platform::Engine::Engine& engine);

// Parses the main job's arguments (none, or options only); none on a bad argument, with the reason.
std::optional<MainJobOptions> ParseMainJobArgs(const std::vector<std::string>& args, std::string& error);

// Runs the job; the exit code (0 at home or another screen the title hands over to, 1 on a fatal
// dialog, a time-out or a failed start, 2 when no window can be opened).
int RunMainJob(const MainJobOptions& options, std::ostream& out, std::ostream& err);

}  // namespace Zorvane::App
