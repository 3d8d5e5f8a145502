#pragma once
// Runs one offline battle to its end on the built-in sample data, headless: the battle clock is a
// manual clock stepped one 60 Hz frame at a time, so a run takes as long as the simulation needs
// and two runs with one seed give the same battle.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "battle_core/cards/CardManager.h"
#include "battle_core/control/BattleManager.h"
#include "masterdata/CardDefList.h"
#include "masterdata/CardLevelInfoList.h"
#include "masterdata/LeagueInfoList.h"
#include "masterdata/PlayerRankInfoList.h"

namespace Modules::BattleCore {
class BackEnd;
}  // namespace Modules::BattleCore

namespace Zorvane::App {

// Speed rates a run accepts: at the slowest a whole battle still ends well within the frame cap
// (about 5.4 million frames), at the fastest one turn is still one tick of the clock.
inline constexpr float MinSpeed = 0.002f;
inline constexpr float MaxSpeed = 100'000.0f;
// Frames after which a run gives up: about twice a whole battle at MinSpeed.
inline constexpr std::int32_t MaxFrames = 10'000'000;

struct BattleRunOptions {
    // 2 or 4.
    std::int32_t Players = 2;
    // The common start time of the battle; with the fixed player ids it decides the whole battle.
    std::uint32_t Seed = 1;
    // Speed rate of the battle clock, MinSpeed..MaxSpeed.
    float Speed = 10.0f;
    // Frames after which the run fails instead of reporting a battle that has not ended.
    std::int32_t FrameCap = MaxFrames;
    // Where to write the battle record; empty for none.
    std::filesystem::path RecordFile;
    // ---- The battle screen (BattleScreenRunner.h); RunBattle reads none of these.
    // In a window for a person.
    bool Window = false;
    // Computers play every seat.
    bool Watch = false;
    // Frames of the screen on the virtual clock; 0 for none.
    long long ScreenFrames = 0;
    std::filesystem::path ScreenshotFile;
    // --speed was given (a window's default is the battle's own pace).
    bool SpeedGiven = false;
    bool OnScreen() const { return Window || ScreenFrames > 0 || !ScreenshotFile.empty(); }
};

struct BattleProgress {
    std::int32_t Turn = 0;
    std::int32_t TotalTurns = 0;
    std::int32_t Points[2] = {0, 0};
};

struct BattleRunResult {
    // 0 or 1, 2 for a draw.
    std::int32_t WinnerTeamId = -1;
    std::int32_t Points[2] = {0, 0};
    std::int32_t TowersLeft[2] = {0, 0};
    std::int32_t CardsPlayed[2] = {0, 0};
    std::int32_t LastTurn = 0;
    std::int32_t Frames = 0;
    // MD5 of every message's line, in delivery order.
    std::string MessageDigest;
    // The final full-state digest, 16 hexadecimal digits.
    std::string StateDigest;
    // The status hash of every 1000th turn.
    std::vector<std::int32_t> StatusHashes;
};

// The built-in data folder: the one the program finds beside itself (AssetsUtility's setting).
std::filesystem::path BuiltinDataFolder();

// The name a battle shows for a player whose record has none: the localized computer name from
// the data folder's string table, in English (the program keeps no locale). "" when the table
// cannot be read, as every text of a table that failed to load.
std::string LocalizedComputerName(const std::filesystem::path& dataFolder);

// The lists and card rules a run's battle reads, from one data folder (its master-data errors
// when broken). Lives as long as the battle.
struct BattleRunData {
    explicit BattleRunData(const std::filesystem::path& dataFolder);
    BattleRunData(const BattleRunData&) = delete;
    BattleRunData& operator=(const BattleRunData&) = delete;
    // What the battle reads of the client, on `clock`.
    Modules::BattleCore::BattleEnvironment Environment(const Modules::Common::IClock& clock) const;

    Modules::MasterDataDefs::CardDefList CardList;
    Modules::MasterDataDefs::CardLevelInfoList Levels;
    Modules::MasterDataDefs::PlayerRankInfoList Ranks;
    Modules::MasterDataDefs::LeagueInfoList Leagues;
    mutable Modules::BattleCore::CardManager Cards;
    std::string ComputerName;
};

// The run's players: computer ids and names, decks dealt from the seed.
std::vector<Modules::BattleCore::BattleManager::BattlePlayer> MakeBattlePlayers(
    const BattleRunOptions& options, const Modules::MasterDataDefs::CardDefList& cards);
// The team's king and forts still standing.
std::int32_t TowersLeft(Modules::BattleCore::BackEnd& backEnd, std::int32_t team);

// Runs the battle; onFrame (may be empty) sees the progress after every frame. Fails with
// std::invalid_argument for a player count or speed outside the ranges above, with the master-data
// errors of a broken data folder, with std::runtime_error when the battle has not ended after
// FrameCap frames, and with std::ios_base::failure when the record cannot be written.
BattleRunResult RunBattle(const BattleRunOptions& options, const std::filesystem::path& dataFolder,
                          const std::function<void(const BattleProgress&)>& onFrame);

}  // namespace Zorvane::App
