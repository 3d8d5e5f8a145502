#pragma once
// Headless replays for the program, the tests and the benchmarks: the master data of a data
// folder loaded once, and a function that replays record text to its end on a manual clock,
// returning the result with its digest trace and message digest.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "battle_core/control/BattleManager.h"
#include "battle_core/cards/CardManager.h"
#include "battle_core/control/RecordBattle.h"
#include "debug/DigestTrace.h"
#include "masterdata/CardDefList.h"
#include "masterdata/CardLevelInfoList.h"
#include "masterdata/LeagueInfoList.h"
#include "masterdata/PlayerRankInfoList.h"
#include "schema/BattleRecord.h"

namespace Modules::Debug {

// The tables a battle reads, and the card cache over them. Not movable: the cache refers to the lists.
class BattleData {
public:
    // Fails with the master-data errors of a broken folder.
    explicit BattleData(const std::filesystem::path& dataFolder);
    BattleData(const BattleData&) = delete;
    BattleData& operator=(const BattleData&) = delete;

    // Cards, card rows and leagues filled in; the caller adds what else the battle needs.
    BattleCore::BattleEnvironment Environment() const;

    MasterDataDefs::CardDefList Cards;
    MasterDataDefs::CardLevelInfoList Levels;
    MasterDataDefs::PlayerRankInfoList Ranks;
    MasterDataDefs::LeagueInfoList Leagues;
    // Mutable: it caches definitions as battles ask for them.
    mutable BattleCore::CardManager CardCache;
};

struct ReplayOptions {
    // Turns between two digest samples.
    std::int32_t DigestInterval = 1000;
    // Keep the snapshots in the trace (needed for mismatch dumps; costs memory).
    bool KeepSnapshots = false;
    // Speed rate of the replay clock; the result does not depend on it.
    float Speed = 100.0f;
    // Computers for the record's computer players (ids below 1); may be empty when there are none.
    BattleCore::RecordBattle::ComputerFactory MakeComputer;
    // The name shown for a player whose record has none.
    std::string ComputerName;
};

struct ReplayResult {
    Zorvane::JsonSchema::BattleRecord Record;
    std::int32_t WinnerTeamId = -1;
    std::int32_t Points[2] = {0, 0};
    std::int32_t LastTurn = 0;
    std::int64_t Frames = 0;
    std::uint64_t FinalDigest = 0;
    std::string MessageDigest;
    DigestTrace Trace;
};

// Fails with BattleRecordError for a refused record and std::runtime_error for one that cannot
// be replayed here (see RecordBattle).
ReplayResult ReplayRecord(std::string_view text, const BattleData& data, const ReplayOptions& options);

// Reads a file, at most maxBytes + 1 bytes of it (so that a size check after it still sees an
// oversized file as such); std::ios_base::failure when it cannot be read.
std::string ReadTextFile(const std::filesystem::path& path, std::size_t maxBytes);

}  // namespace Modules::Debug
