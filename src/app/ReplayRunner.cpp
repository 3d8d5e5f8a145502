#include "app/ReplayRunner.h"

#include "debug/ReplayRun.h"
#include "schema/BattleRecordValidation.h"

namespace Zorvane::App {

ReplayRunResult RunReplay(const std::filesystem::path& recordFile, const std::filesystem::path& dataFolder) {
    const std::string text = Modules::Debug::ReadTextFile(recordFile, JsonSchema::BattleRecordLimits::MaxTextBytes);
    const Modules::Debug::BattleData data(dataFolder);
    // No computer player exists yet: a record with one is refused rather than replayed as another battle.
    const Modules::Debug::ReplayResult replay = Modules::Debug::ReplayRecord(text, data, {});

    ReplayRunResult result;
    result.Players = static_cast<std::int32_t>(replay.Record.Players.size());
    result.Time = replay.Record.Time;
    result.WinnerTeamId = replay.WinnerTeamId;
    result.Points[0] = replay.Points[0];
    result.Points[1] = replay.Points[1];
    result.LastTurn = replay.LastTurn;
    result.MessageDigest = replay.MessageDigest;
    result.StateDigest = Modules::Debug::DigestText(replay.FinalDigest);
    result.RecordedWinnerTeamId = replay.Record.WinnerTeamId;
    result.RecordedPoints[0] = replay.Record.BattlePoints[0];
    result.RecordedPoints[1] = replay.Record.BattlePoints[1];
    return result;
}

}  // namespace Zorvane::App
