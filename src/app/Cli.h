#pragma once
// The command line of zorvane: parsing, the usage text and the battle command's output.

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "app/BattleRunner.h"
#include "app/BattleScreenRunner.h"

namespace Zorvane::App {

constexpr int ExitOk = 0;
constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;

std::string UsageText();

// The options of "battle ARGS..." (args without the program and command names); none on a bad
// argument, with the reason in error.
std::optional<BattleRunOptions> ParseBattleArgs(const std::vector<std::string>& args, std::string& error);

// What the battle command hands the screen for options that ask for it (BattleRunOptions::OnScreen).
BattleScreenOptions BattleScreenOptionsFor(const BattleRunOptions& battle);

// The whole program: args without the program name. isTerminal turns on the progress bar, drawn
// on out and paced to the battle clock's real time. Answers the exit code.
int RunMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool isTerminal);

}  // namespace Zorvane::App
