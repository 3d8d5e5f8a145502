/*
 * Turns the program's arguments into one run and that run's outcome into text and an exit code.
 * RunMain chooses by the first argument between the client, a replay and a battle, and the parsed
 * options decide whether the battle goes to the screen or runs headless behind an optional
 * progress bar. Parsing reports a bad argument through an empty optional and an error string,
 * which RunMain prints with the usage text before answering ExitUsage. Exceptions from the battle
 * and replay runs are caught here and become one line on err and a nonzero exit code.
 */
#include "app/Cli.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <exception>
#include <ostream>
#include <random>
#include <thread>

#include "app/BattleScreenRunner.h"
#include "app/MainJob.h"
#include "app/OpenScreens.h"
#include "app/ReplayRunner.h"

namespace Zorvane::App {

namespace {

// Frames of the progress bar between two redraws, and its width in characters.
constexpr int RedrawFrames = 6;
// Also the upper bound of the filled part: the empty part is BarWidth minus the filled one and
// must not go below zero.
constexpr int BarWidth = 40;
// Real time of one battle-clock frame when the bar is shown (60 Hz).
constexpr auto FrameTime = std::chrono::microseconds(16'667);

// The whole text has to be the number: from_chars skips no leading blanks, takes no plus sign, and
// reports a value too large for T as an error. So "12x" fails because ptr stops before end, and
// "-1" fails for an unsigned T. On false, value may still have been written (12 for "12x"), so
// callers use it only on true.
template <class T>
bool ParseNumber(const std::string& text, T& value) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && !text.empty();
}

bool ParseFloat(const std::string& text, float& value) {
    // from_chars for float is missing from some standard libraries of g++ 12 targets; strtof
    // with a full-consumption check does the same here.
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    // strtof gives infinity for a number too large for a float and also reads the words "inf" and
    // "nan"; the isfinite test turns all of these down. The decimal point it accepts follows the C
    // locale.
    value = std::strtof(text.c_str(), &end);
    return end == text.c_str() + text.size() && std::isfinite(value);
}

// Both live results and the winner stated in a record pass through here; any value but 0, 1 and 2
// reads as "none".
const char* WinnerText(std::int32_t winner) {
    switch (winner) {
        case 0:
            return "team 0";
        case 1:
            return "team 1";
        case 2:
            return "draw";
        default:
            return "none";
    }
}

}  // namespace

// Built at each call because the screen names come from OpenScreenNames(). The ranges and defaults
// are written out by hand, so a change to MinSpeed, MaxSpeed or a default has to be repeated here.
// The battle's length follows from the speed: at the default of 10 it is 180 / 10 = 18 s.
std::string UsageText() {
    return "usage: zorvane [--data-dir DIR] [--timeout S] [--window] [--screenshot FILE] [--open NAME]\n"
           "       zorvane --api-server URL --resource-server URL [--account-file FILE] [--data-dir DIR] [--timeout S]\n"
           "       zorvane battle [--players 2|4] [--seed N] [--speed R] [--record FILE]\n"
           "       zorvane battle --window [--players 2|4] [--seed N] [--speed R] [--watch]\n"
           "       zorvane battle [--window] [--watch] --frames N --screenshot FILE\n"
           "       zorvane replay FILE\n"
           "  with no command: the client from its title to home, headless on a virtual clock; with no\n"
           "  server it runs in the local debug mode on the built-in data and the dummy player.\n"
           "  --data-dir DIR  preferences, downloads and replays (default $XDG_DATA_HOME/zorvane or\n"
           "                  ~/.local/share/zorvane)\n"
           "  --timeout S     virtual seconds to reach home (default 60); exit code 1 past them\n"
           "  --window        in a window on the real clock; --screenshot FILE saves home as PNG\n"
           "  --account-file FILE  holds ID:TOKEN of the account to log in with\n"
           "  --open NAME     from home, taps its way to the screen NAME, waits until it rests and\n"
           "                  prints \"opened NAME\"; --screenshot then saves that screen, --window\n"
           "                  stays there. NAME: " + OpenScreenNames() + "\n"
           "  battle: runs an offline battle between computer players on the built-in sample data.\n"
           "  --players 2|4   players in the battle (default 2)\n"
           "  --seed N        0..4294967295: the battle's start time; one seed gives one battle\n"
           "                  (default: the current time)\n"
           "  --speed R       speed rate of the battle clock, 0.002..100000 (default 10); on a terminal\n"
           "                  the battle takes 180 s / R\n"
           "  --record FILE   write the battle record (JSON) to FILE\n"
           "  --window        the battle screen in a window on the real clock (speed 1 unless given):\n"
           "                  drag the cards of your hand onto your side of the field; computers play\n"
           "                  the other seats\n"
           "  --watch         computers play every seat, as in the headless battle\n"
           "  --frames N      runs the battle screen N frames of 1/60 s on a virtual clock, without\n"
           "                  sleeping (in the window with --window, else on the software surface)\n"
           "  --screenshot FILE  saves the last frame as PNG\n"
           "  replay: replays the battle record FILE headless and prints its result and digests\n"
           "  beside the result the record states; exit code 1 when they differ.\n";
}

// Walks the arguments once, checking each value as it is met, then checks the combinations once
// all are known. The first fault ends the parse with its reason in error. An option given twice
// keeps its last value.
std::optional<BattleRunOptions> ParseBattleArgs(const std::vector<std::string>& args, std::string& error) {
    BattleRunOptions options;
    // Set before the loop so that a --seed overwrites it; without one, each parse draws its own
    // seed.
    options.Seed = static_cast<std::uint32_t>(std::random_device{}());
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& name = args[i];
        // These two take no value, so they are dealt with before the check for a following
        // argument and may stand last on the line.
        if (name == "--window" || name == "--watch") {
            (name == "--window" ? options.Window : options.Watch) = true;
            continue;
        }
        // Unknown names are turned down before a value is looked for, so a mistyped last option is
        // reported as unknown and not as lacking a value. A new option has to be added to this
        // list as well as to the chain below.
        if (name != "--players" && name != "--seed" && name != "--speed" && name != "--record" && name != "--frames" &&
            name != "--screenshot") {
            error = "unknown argument '" + name + "'";
            return std::nullopt;
        }
        if (i + 1 >= args.size()) {
            error = name + " needs a value";
            return std::nullopt;
        }
        // Steps i past the value, so the loop goes on at the next option name.
        const std::string& value = args[++i];
        if (name == "--players") {
            std::int32_t players = 0;
            if (!ParseNumber(value, players) || (players != 2 && players != 4)) {
                error = "--players must be 2 or 4";
                return std::nullopt;
            }
            options.Players = players;
        } else if (name == "--seed") {
            std::uint32_t seed = 0;
            if (!ParseNumber(value, seed)) {
                error = "--seed must be a whole number from 0 to 4294967295";
                return std::nullopt;
            }
            options.Seed = seed;
        } else if (name == "--speed") {
            float speed = 0;
            // Slower rates would not end the battle within the run's frame cap; faster ones would
            // give a turn shorter than one tick of the clock.
            if (!ParseFloat(value, speed) || !(speed >= MinSpeed && speed <= MaxSpeed)) {
                error = "--speed must be a number from 0.002 to 100000";
                return std::nullopt;
            }
            options.Speed = speed;
            // Tells an explicit "--speed 10" from the default of 10: BattleScreenOptionsFor puts
            // the speed at 1 only when none was given.
            options.SpeedGiven = true;
        } else if (name == "--frames") {
            long long frames = 0;
            // Zero is refused because ScreenFrames == 0 stands for --frames not given.
            if (!ParseNumber(value, frames) || frames < 1 || frames > MaxFrames) {
                error = "--frames must be a whole number from 1 to " + std::to_string(MaxFrames);
                return std::nullopt;
            }
            options.ScreenFrames = frames;
        } else if (name == "--screenshot") {
            if (value.empty()) {
                error = "--screenshot needs a file name";
                return std::nullopt;
            }
            options.ScreenshotFile = value;
        } else {
            // Only --record gets here, since the name list above let no other option through.
            if (value.empty()) {
                error = "--record needs a file name";
                return std::nullopt;
            }
            options.RecordFile = value;
        }
    }
    // The combinations are checked after the loop so that the order of options does not matter:
    // "--watch --window" is as good as "--window --watch".
    if (options.Watch && !options.OnScreen()) {
        error = "--watch goes with --window or --frames";
        return std::nullopt;
    }
    if (!options.ScreenshotFile.empty() && !options.Window && options.ScreenFrames == 0) {
        error = "--screenshot needs --window or --frames";
        return std::nullopt;
    }
    if (options.OnScreen() && !options.RecordFile.empty()) {
        error = "--record is for the battle without its screen";
        return std::nullopt;
    }
    return options;
}

namespace {

// Shared by the headless battle and the battle screen, so both report a finished battle in the
// same form.
void PrintResult(const BattleRunOptions& options, const BattleRunResult& result, std::ostream& out) {
    out << "battle: " << options.Players << " players, seed " << options.Seed << ", " << result.LastTurn << " turns\n"
        << "winner: " << WinnerText(result.WinnerTeamId) << "\n"
        << "points: team 0 " << result.Points[0] << ", team 1 " << result.Points[1] << "\n"
        << "towers left: team 0 " << result.TowersLeft[0] << ", team 1 " << result.TowersLeft[1] << "\n"
        << "cards played: team 0 " << result.CardsPlayed[0] << ", team 1 " << result.CardsPlayed[1] << "\n"
        << "message digest: " << result.MessageDigest << "\n"
        << "state digest: " << result.StateDigest << "\n";
}

}  // namespace

BattleScreenOptions BattleScreenOptionsFor(const BattleRunOptions& battle) {
    BattleScreenOptions options;
    options.Battle = battle;
    // The screen shows the battle at its own pace unless told otherwise, on the real clock and on
    // the virtual one alike: with the headless run's default of 10 a frame of 1/60 s would show a
    // sixth of a second of battle.
    if (!battle.SpeedGiven) options.Battle.Speed = 1;
    // The screen has its own fields for these settings, so they are copied out of the battle
    // options. Frames stays 0 without --frames, which in a window means running until it closes.
    options.Window = battle.Window;
    options.Watch = battle.Watch;
    options.Frames = battle.ScreenFrames;
    options.ScreenshotFile = battle.ScreenshotFile;
    return options;
}

namespace {

int RunBattleScreenCommand(const BattleRunOptions& battle, std::ostream& out, std::ostream& err) {
    const BattleScreenOptions options = BattleScreenOptionsFor(battle);
    BattleScreenResult result;
    try {
        result = RunBattleScreen(options, BuiltinDataFolder());
    } catch (const std::exception& e) {
        if (battle.Window) {
            // No display, or a window the system would not open.
            err << "zorvane: cannot open a window for the battle: " << e.what() << "\n";
            return ExitUsage;
        }
        err << "zorvane: the battle failed: " << e.what() << "\n";
        return ExitFailure;
    }
    // Result is filled only for a battle that reached its end, so this returns before anything of
    // it is printed. Stopping early, as with a small --frames, still counts as success.
    if (!result.Finished) {
        out << "battle: stopped before its end\n";
        return ExitOk;
    }
    // Takes options.Battle, the copy the run was given, and not the battle parameter, whose speed
    // may differ.
    PrintResult(options.Battle, result.Result, out);
    if (!options.ScreenshotFile.empty()) out << "screenshot: " << options.ScreenshotFile.string() << "\n";
    return ExitOk;
}

int RunReplayCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // args still holds the command name, so exactly two entries are expected. rfind with position
    // 0 looks only at the start of the text, which makes it a prefix test: an option in place of
    // the file is refused.
    if (args.size() != 2 || args[1].empty() || args[1].rfind("--", 0) == 0) {
        err << "zorvane: replay needs exactly one record file\n" << UsageText();
        return ExitUsage;
    }
    ReplayRunResult result;
    try {
        result = RunReplay(args[1], BuiltinDataFolder());
    } catch (const std::exception& e) {
        err << "zorvane: the replay failed: " << e.what() << "\n";
        return ExitFailure;
    }
    out << "replay: " << args[1] << ", " << result.Players << " players, time " << result.Time << ", "
        << result.LastTurn << " turns\n"
        << "winner: " << WinnerText(result.WinnerTeamId) << "\n"
        << "points: team 0 " << result.Points[0] << ", team 1 " << result.Points[1] << "\n"
        << "message digest: " << result.MessageDigest << "\n"
        << "state digest: " << result.StateDigest << "\n"
        << "recorded: winner " << WinnerText(result.RecordedWinnerTeamId) << ", points team 0 "
        << result.RecordedPoints[0] << ", team 1 " << result.RecordedPoints[1] << " ("
        << (result.AgreesWithRecord() ? "agrees" : "differs") << ")\n";
    // Checked after printing, so that on a mismatch both the replayed and the recorded result are
    // already on out to compare.
    if (!result.AgreesWithRecord()) {
        err << "zorvane: the replay does not reach the result the record states\n";
        return ExitFailure;
    }
    return ExitOk;
}

}  // namespace

int RunMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool isTerminal) {
    // Asking for help anywhere on the line answers it, whatever else the line holds.
    const bool help = std::any_of(args.begin(), args.end(), [](const std::string& a) { return a == "--help" || a == "-h"; });
    if (help || (!args.empty() && args[0] == "help")) {
        out << UsageText();
        return ExitOk;
    }
    if (!args.empty() && args[0] == "replay") {
        return RunReplayCommand(args, out, err);
    }
    // The emptiness test comes first because args[0] does not exist on an empty line. With no
    // command name to strip, the arguments go to the client's parser whole.
    if (args.empty() || args[0].rfind("--", 0) == 0) {
        std::string error;
        const auto options = ParseMainJobArgs(args, error);
        if (!options) {
            err << "zorvane: " << error << "\n" << UsageText();
            return ExitUsage;
        }
        return RunMainJob(*options, out, err);
    }
    if (args[0] != "battle") {
        err << "zorvane: unknown command '" << args[0] << "'\n" << UsageText();
        return ExitUsage;
    }
    std::string error;
    // Drops the command name; args is not empty here, as the branch above has returned for that
    // case.
    const auto options = ParseBattleArgs(std::vector<std::string>(args.begin() + 1, args.end()), error);
    if (!options) {
        err << "zorvane: " << error << "\n" << UsageText();
        return ExitUsage;
    }

    if (options->OnScreen()) {
        return RunBattleScreenCommand(*options, out, err);
    }

    // Stays empty off a terminal, so the battle then runs without the sleeps that pace the bar.
    std::function<void(const BattleProgress&)> onFrame;
    int frame = 0;
    // The deadline moves on by a fixed step from this start, so time spent on a frame shortens the
    // next sleep instead of adding up as drift.
    auto next = std::chrono::steady_clock::now();
    if (isTerminal) {
        // Holds next, frame and out by reference, so it must not be called after this function
        // returns.
        onFrame = [&](const BattleProgress& p) {
            next += FrameTime;
            std::this_thread::sleep_until(next);
            // Every sixth frame draws, about ten times a second (6 x 16.667 ms = 100 ms). A frame
            // at the last turn draws regardless, so the bar does not stop short of full.
            if (++frame % RedrawFrames != 0 && p.Turn < p.TotalTurns) {
                return;
            }
            // Multiplies before dividing to keep the integer share: turn 45 of 180 gives 45 * 40 /
            // 180 = 10 marks. The zero test prevents a division by zero, and the cap keeps
            // BarWidth - filled from going negative, which would become a huge length as size_t.
            const int filled = p.TotalTurns > 0 ? std::min(BarWidth, p.Turn * BarWidth / p.TotalTurns) : 0;
            // The carriage return redraws over the same line, the trailing blanks cover leftovers
            // of a longer text, and the flush is needed because no newline is written.
            out << "\r[" << std::string(static_cast<std::size_t>(filled), '#')
                << std::string(static_cast<std::size_t>(BarWidth - filled), '.') << "] turn " << p.Turn << "/"
                << p.TotalTurns << "  points " << p.Points[0] << " : " << p.Points[1] << "   " << std::flush;
        };
    }

    BattleRunResult result;
    try {
        result = RunBattle(*options, BuiltinDataFolder(), onFrame);
    } catch (const std::exception& e) {
        // Ends the bar's line, so that the error message does not run on behind it.
        if (isTerminal) {
            out << "\n";
        }
        err << "zorvane: the battle failed: " << e.what() << "\n";
        return ExitFailure;
    }
    if (isTerminal) {
        out << "\n";
    }
    PrintResult(*options, result, out);
    if (!options->RecordFile.empty()) {
        out << "record: " << options->RecordFile.string() << "\n";
    }
    return ExitOk;
}

}  // namespace Zorvane::App
