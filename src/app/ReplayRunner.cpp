/*
 * Replays a stored battle over the master data of a folder and puts the replayed result and the
 * record's own into one flat struct, ready for AgreesWithRecord to compare.
 */
#include "app/ReplayRunner.h"

#include "app/BattleRunner.h"
#include "battle_core/computers/RandomComputer.h"
#include "debug/ReplayRun.h"
#include "schema/BattleRecordValidation.h"

namespace Zorvane::App {

ReplayRunResult RunReplay(const std::filesystem::path& recordFile, const std::filesystem::path& dataFolder) {
    // Read before the master data is loaded, so an unreadable record fails first.
    const std::string text = Modules::Debug::ReadTextFile(recordFile, JsonSchema::BattleRecordLimits::MaxTextBytes);
    const Modules::Debug::BattleData data(dataFolder);
    // `zorvane battle` seats random computers (ids below 1); they decide again from the battle's
    // random stream, so the same computers replay the same battle.
    Modules::Debug::ReplayOptions options;
    // The seat and the player are ignored: each computer asked for is a new RandomComputer.
    options.MakeComputer = [](std::size_t, const Modules::BattleCore::BattleManager::BattlePlayer&)
        -> std::unique_ptr<Modules::BattleCore::Computer> {
        return std::make_unique<Modules::BattleCore::RandomComputer>();
    };
    options.ComputerName = LocalizedComputerName(dataFolder);
    const Modules::Debug::ReplayResult replay = Modules::Debug::ReplayRecord(text, data, options);

    ReplayRunResult result;
    result.Players = static_cast<std::int32_t>(replay.Record.Players.size());
    // Taken from the record, not measured by the replay, so it says nothing about whether the two
    // agree.
    result.Time = replay.Record.Time;
    result.WinnerTeamId = replay.WinnerTeamId;
    result.Points[0] = replay.Points[0];
    result.Points[1] = replay.Points[1];
    result.LastTurn = replay.LastTurn;
    result.MessageDigest = replay.MessageDigest;
    // The replay's final state is digested here; the message digest above is passed on as it came.
    result.StateDigest = Modules::Debug::DigestText(replay.FinalDigest);
    result.RecordedWinnerTeamId = replay.Record.WinnerTeamId;
    result.RecordedPoints[0] = replay.Record.BattlePoints[0];
    result.RecordedPoints[1] = replay.Record.BattlePoints[1];
    return result;
}

}  // namespace Zorvane::App
