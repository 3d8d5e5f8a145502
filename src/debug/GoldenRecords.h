#pragma once
// The golden battles: a few scripted battles (2 and 4 players, human commands at fixed turns)
// whose records live in tests/fixtures/records with their expected final state digest, points
// and winner in a manifest. CI replays every record of the manifest; the records change only
// when the battle itself changes, in a commit that says why, and are rewritten by
// regen_golden_records (scripts/regen-golden-records.sh).
//
// Manifest lines: "FILE FINAL_DIGEST POINTS_TEAM0 POINTS_TEAM1 WINNER"; '#' starts a comment.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "debug/DigestTrace.h"
#include "debug/ReplayRun.h"

namespace Modules::Debug {

struct ScriptedCommand {
    enum class Kind { UseCard, SelectCard, ShowEmotion };
    // Requested right after this turn ran.
    std::int32_t Turn = 0;
    Kind What = Kind::UseCard;
    std::int32_t Player = 0;
    // UseCard: hand slot of the card (the next filled slot when that one waits for its refill),
    // then the cell; SelectCard: hand position; ShowEmotion: emote id.
    std::int32_t Value = 0;
    std::int32_t X = 0;
    std::int32_t Y = 0;
};

struct GoldenBattle {
    std::string File;
    std::int32_t Players = 2;
    // The common start time; with the player ids it seeds the battle and deals the decks.
    std::int32_t Time = 0;
    std::vector<ScriptedCommand> Commands;
    // Seats played by a random computer (record id below 1); the others are scripted humans.
    std::vector<std::size_t> ComputerSeats;
};

// The computers of the golden battles, for replaying their records.
BattleCore::RecordBattle::ComputerFactory GoldenComputers();

const std::vector<GoldenBattle>& GoldenBattles();

struct GoldenRun {
    std::string RecordText;
    std::int32_t WinnerTeamId = -1;
    std::int32_t Points[2] = {0, 0};
    std::uint64_t FinalDigest = 0;
    std::string MessageDigest;
    DigestTrace Trace;
    // Cards the back end spent, per seat.
    std::vector<std::int32_t> CardsPlayed;
};

// Plays the battle live on the offline controller, one turn per frame, and writes its record.
GoldenRun PlayGoldenBattle(const GoldenBattle& battle, const BattleData& data);

struct ManifestEntry {
    std::string File;
    std::uint64_t FinalDigest = 0;
    std::int32_t Points[2] = {0, 0};
    std::int32_t WinnerTeamId = -1;
};

// std::runtime_error naming the line for a malformed line; std::ios_base::failure when unreadable.
std::vector<ManifestEntry> ReadManifest(const std::filesystem::path& path);
std::string ManifestText(const std::vector<ManifestEntry>& entries);

}  // namespace Modules::Debug
