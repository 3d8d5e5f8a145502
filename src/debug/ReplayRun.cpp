/*
 * Replays a battle record without a display: a manual clock moves on one frame at a time until the
 * battle ends, and the outcome is then read from the back end, the front and the recorder.
 * BattleData loads the tables once and lends them to each replay through an environment of plain
 * pointers, so it must outlive the battles that use it. ReadTextFile is a separate helper that
 * reads files up to a size limit.
 */
#include "debug/ReplayRun.h"

#include <fstream>
#include <ios>
#include <algorithm>

#include "battle_core/backend/BackEnd.h"
#include "debug/MessageDigestFront.h"
#include "foundation/Clock.h"

namespace Modules::Debug {

namespace {

// One engine frame at 60 Hz.
constexpr std::int64_t FrameTicks = 166'667;
// Ends a replay that somehow never finishes: far beyond a battle at the slowest sane rate.
constexpr std::int64_t MaxFrames = 10'000'000;

}  // namespace

// Members are initialised in the order of their declaration, so CardCache must stay declared after
// the lists it refers to.
BattleData::BattleData(const std::filesystem::path& dataFolder)
    : Cards(MasterDataDefs::CardDefList::Load(dataFolder)),
      Levels(MasterDataDefs::CardLevelInfoList::Load(dataFolder)),
      Ranks(MasterDataDefs::PlayerRankInfoList::Load(dataFolder)),
      Leagues(MasterDataDefs::LeagueInfoList::Load(dataFolder)),
      CardCache(Cards, Levels, Ranks) {}

BattleCore::BattleEnvironment BattleData::Environment() const {
    BattleCore::BattleEnvironment env;
    env.Cards = &CardCache;
    env.CardDefs = &Cards;
    env.Leagues = &Leagues;
    return env;
}

ReplayResult ReplayRecord(std::string_view text, const BattleData& data, const ReplayOptions& options) {
    Common::ManualClock clock;
    BattleCore::BattleEnvironment env = data.Environment();
    env.Clock = &clock;
    env.ComputerName = options.ComputerName;
    // Before the battle: the front must outlive the manager that calls it.
    MessageDigestFront front;
    BattleCore::RecordBattle battle(text, env, data.Ranks, clock, options.MakeComputer);
    BattleCore::BattleManager& manager = battle.Manager();
    manager.SetFront(&front);
    // The front and the recorder are attached before Start, so they miss nothing from the first
    // turn on.
    DigestRecorder recorder(manager, options.DigestInterval, options.KeepSnapshots);

    ReplayResult result;
    battle.Controller().Start();
    // Starting resets the tick length; the rate applies from here on.
    battle.Controller().OfflineClock().SetSpeedRate(options.Speed);
    // Reaching the frame limit throws nothing: the result then describes the battle as it stood,
    // with Frames equal to MaxFrames.
    while (!manager.IsFinished() && result.Frames < MaxFrames) {
        clock.Advance(Common::TimeSpan(FrameTicks));
        manager.Update();
        ++result.Frames;
    }
    battle.Controller().Exit();

    BattleCore::BackEnd& backEnd = *manager.GetBackEnd();
    result.Record = battle.Record();
    result.WinnerTeamId = backEnd.WinnerTeamId();
    result.Points[0] = backEnd.GetBattlePoint(0);
    result.Points[1] = backEnd.GetBattlePoint(1);
    result.LastTurn = backEnd.CurrentTurn();
    result.FinalDigest = StateDigest(backEnd);
    result.MessageDigest = front.MessageDigest();
    result.Trace = recorder.Trace();
    return result;
}

std::string ReadTextFile(const std::filesystem::path& path, std::size_t maxBytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::ios_base::failure("cannot read " + path.string());
    }
    std::string text;
    char buffer[64 * 1024];
    while (text.size() <= maxBytes && in) {
        // With maxBytes 100 and a 150-byte file, this asks for 101 bytes, and the loop then ends
        // because 101 exceeds 100. maxBytes must be below the largest size_t, or the sum wraps to
        // 0.
        in.read(buffer, static_cast<std::streamsize>(std::min(sizeof buffer, maxBytes + 1 - text.size())));
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
    }
    // A short last read sets the end and fail flags, which is normal here; only bad means a real
    // read error.
    if (in.bad()) {
        throw std::ios_base::failure("cannot read " + path.string());
    }
    return text;
}

}  // namespace Modules::Debug
