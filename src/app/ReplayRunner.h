#pragma once
// Replays a stored battle record headless on the built-in sample data and reports its result
// beside what the record itself says of the battle.

#include <cstdint>
#include <filesystem>
#include <string>

namespace Zorvane::App {

struct ReplayRunResult {
    std::int32_t Players = 0;
    std::int32_t Time = 0;
    std::int32_t WinnerTeamId = -1;
    std::int32_t Points[2] = {0, 0};
    std::int32_t LastTurn = 0;
    std::string MessageDigest;
    // The final full-state digest, 16 hexadecimal digits.
    std::string StateDigest;
    // What the record says.
    std::int32_t RecordedWinnerTeamId = -1;
    std::int32_t RecordedPoints[2] = {0, 0};

    bool AgreesWithRecord() const {
        return WinnerTeamId == RecordedWinnerTeamId && Points[0] == RecordedPoints[0] &&
               Points[1] == RecordedPoints[1];
    }
};

// Fails with std::ios_base::failure for an unreadable file, BattleRecordError for a refused
// record, std::runtime_error for one that cannot be replayed here (computer players) and the
// master-data errors of a broken data folder.
ReplayRunResult RunReplay(const std::filesystem::path& recordFile, const std::filesystem::path& dataFolder);

}  // namespace Zorvane::App
