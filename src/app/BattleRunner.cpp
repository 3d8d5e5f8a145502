#include "assets/AssetsUtility.h"
#include "app/BattleRunner.h"

#include <fstream>
#include <ios>
#include <memory>
#include <stdexcept>
#include <string>

#include "battle_core/backend/BackEnd.h"
#include "battle_core/control/BattleManager.h"
#include "battle_core/cards/CardManager.h"
#include "battle_core/units/FortStateBase.h"
#include "battle_core/control/OfflineBattleController.h"
#include "battle_core/control/TurnClock.h"
#include "battle_core/cards/PlayerInfo.h"
#include "battle_core/computers/RandomComputer.h"
#include "battle_core/units/UnitStateBase.h"
#include "debug/SampleDecks.h"
#include "debug/StateDigest.h"
#include "foundation/HashUtilities.h"
#include "json/JsonMapper.h"
#include "localization/LocalizedStrings.h"
#include "masterdata/CardDefList.h"
#include "masterdata/CardLevelInfoList.h"
#include "masterdata/LeagueInfoList.h"
#include "masterdata/LocalizeFile.h"
#include "masterdata/PlayerRankInfoList.h"
#include "schema/Card.h"

namespace Zorvane::App {

using namespace Modules::BattleCore;
using Modules::Common::TimeSpan;

namespace {

// One engine frame at 60 Hz.
constexpr std::int64_t FrameTicks = 166'667;
// The frames a whole battle takes at the slowest rate: its turns at that turn length, and a few
// frames of start-up.
constexpr double SlowestBattleFrames =
    (BackEnd::BattleTurn + 1) * (static_cast<double>(TurnClock::TicksPerTurn) / MinSpeed) / FrameTicks + 3;
static_assert(SlowestBattleFrames * 1.5 < MaxFrames, "the slowest rate must finish well within the frame cap");

class ResultFront final : public Modules::BattleInterface::NullFront {
public:
    void OnBackEndMessage(Modules::BattleInterface::BackEndMessagePtr message) override {
        // Straight into the one buffer: no string per message.
        message->AppendText(_lines);
        _lines += '\n';
    }
    const std::string& Lines() const { return _lines; }

private:
    std::string _lines;
};

// Hands the status hash on to the result as the battle reports it.
class RunController final : public OfflineBattleController {
public:
    RunController(const Modules::Common::IClock& clock, std::vector<std::int32_t>& hashes)
        : OfflineBattleController(clock), _hashes(&hashes) {}
    void RequestSyncChek(std::int32_t, std::int32_t hash) override { _hashes->push_back(hash); }

private:
    std::vector<std::int32_t>* _hashes;
};

}  // namespace

std::filesystem::path BuiltinDataFolder() { return Modules::AssetsUtility::BuiltinDataFolder(); }

std::vector<BattleManager::BattlePlayer> MakeBattlePlayers(const BattleRunOptions& options,
                                                           const Modules::MasterDataDefs::CardDefList& cards) {
    std::vector<BattleManager::BattlePlayer> players(static_cast<std::size_t>(options.Players));
    for (std::size_t i = 0; i < players.size(); ++i) {
        auto& player = players[i];
        // Ids below 1 mark computer players: their commands are not recorded, and a replay of
        // the record puts a random computer in their place to make them again.
        player.Player.Id = -static_cast<std::int32_t>(i) - 1;
        player.Player.Name = "Computer " + std::to_string(i + 1);
        player.Player.Rank = 1;
    }
    // Decks come from the seed too, so one seed names one whole battle.
    Modules::Debug::DealSampleDecks(players, cards, options.Seed);
    return players;
}

std::int32_t TowersLeft(BackEnd& backEnd, std::int32_t team) {
    const FieldBase& base = backEnd.GetField().GetFieldBaseOfTeam(team);
    std::int32_t count = base.KingState != nullptr && base.KingState->IsAlive() ? 1 : 0;
    for (const FortState* fort : base.FortState) {
        count += fort != nullptr && fort->IsAlive() ? 1 : 0;
    }
    return count;
}

BattleRunData::BattleRunData(const std::filesystem::path& dataFolder)
    : CardList(Modules::MasterDataDefs::CardDefList::Load(dataFolder)),
      Levels(Modules::MasterDataDefs::CardLevelInfoList::Load(dataFolder)),
      Ranks(Modules::MasterDataDefs::PlayerRankInfoList::Load(dataFolder)),
      Leagues(Modules::MasterDataDefs::LeagueInfoList::Load(dataFolder)), Cards(CardList, Levels, Ranks),
      ComputerName(LocalizedComputerName(dataFolder)) {}

BattleEnvironment BattleRunData::Environment(const Modules::Common::IClock& clock) const {
    BattleEnvironment env;
    env.Cards = &Cards;
    env.CardDefs = &CardList;
    env.Leagues = &Leagues;
    env.Clock = &clock;
    env.ApplicationVersion = "zorvane";
    env.ComputerName = ComputerName;
    return env;
}

std::string LocalizedComputerName(const std::filesystem::path& dataFolder) {
    Zorvane::Common::LocalizationServices services;
    services.Reader = [dataFolder](bool) { return Modules::MasterDataDefs::LocalizeFile::Load(dataFolder); };
    const Zorvane::Common::LocalizedStrings strings(std::move(services));
    return strings.Battle_ComputerName();
}

BattleRunResult RunBattle(const BattleRunOptions& options, const std::filesystem::path& dataFolder,
                          const std::function<void(const BattleProgress&)>& onFrame) {
    if (options.Players != 2 && options.Players != 4) {
        throw std::invalid_argument("a battle has 2 or 4 players");
    }
    if (!(options.Speed >= MinSpeed && options.Speed <= MaxSpeed)) {
        throw std::invalid_argument("the speed rate must lie in 0.002..100000");
    }
    const BattleRunData data(dataFolder);

    BattleRunResult result;
    Modules::Common::ManualClock clock;
    RunController controller(clock, result.StatusHashes);
    controller.OfflineClock().SetSpeedRate(options.Speed);  // fails before anything runs

    BattleEnvironment env = data.Environment(clock);
    // Every place is a random computer; the stream decides all of them.
    std::vector<std::unique_ptr<RandomComputer>> computers;
    std::vector<Computer*> places;
    for (std::int32_t i = 0; i < options.Players; ++i) {
        computers.push_back(std::make_unique<RandomComputer>());
        places.push_back(computers.back().get());
    }
    auto manager = BattleManager::Init(controller, BattleCoreConstants::BattleType::Computer,
                                       MakeBattlePlayers(options, data.CardList), places, env, "", "", options.Seed, nullptr);
    if (!manager) {
        throw std::runtime_error("the battle could not be set up");
    }
    ResultFront front;
    manager->SetFront(&front);
    // A card counts as played when the back end spends it, not when it is requested: a request
    // the back end refuses (the card left the hand, not enough energy) plays nothing.
    BackEnd& played = *manager->GetBackEnd();
    const auto playedConnection = played.OnUseHand.Connect(
        [&](std::int32_t playerIndex, std::int32_t, std::int32_t, std::int32_t) {
            ++result.CardsPlayed[played.Player(static_cast<std::size_t>(playerIndex)).TeamId == 1 ? 1 : 0];
        });
    controller.Start();
    // Starting resets the tick length; the rate applies from here on.
    controller.OfflineClock().SetSpeedRate(options.Speed);

    BackEnd* backEnd = manager->GetBackEnd();
    BattleProgress progress;
    progress.TotalTurns = BackEnd::BattleTurn;
    while (!manager->IsFinished() && result.Frames < options.FrameCap) {
        clock.Advance(TimeSpan(FrameTicks));
        manager->Update();
        ++result.Frames;
        if (onFrame) {
            progress.Turn = backEnd->CurrentTurn();
            progress.Points[0] = backEnd->GetBattlePoint(0);
            progress.Points[1] = backEnd->GetBattlePoint(1);
            onFrame(progress);
        }
    }
    const bool finished = manager->IsFinished();
    controller.Exit();
    if (!finished) {
        // A battle cut short has no result to report.
        throw std::runtime_error("the battle did not end within " + std::to_string(options.FrameCap) + " frames (turn " +
                                 std::to_string(backEnd->CurrentTurn()) + ")");
    }

    result.WinnerTeamId = backEnd->WinnerTeamId();
    result.LastTurn = backEnd->CurrentTurn();
    for (std::int32_t team = 0; team < 2; ++team) {
        result.Points[team] = backEnd->GetBattlePoint(team);
        result.TowersLeft[team] = TowersLeft(*backEnd, team);
    }
    result.MessageDigest = Modules::Common::HashUtilities::CalcMD5(front.Lines());
    result.StateDigest = Modules::Debug::DigestText(Modules::Debug::StateDigest(*backEnd));

    if (!options.RecordFile.empty()) {
        std::ofstream out(options.RecordFile, std::ios::binary | std::ios::trunc);
        out << Zorvane::Json::JsonMapper::ToJson(manager->CreateBattleRecord(clock.UtcNow()));
        out.close();
        if (!out) {
            throw std::ios_base::failure("cannot write the battle record to " + options.RecordFile.string());
        }
    }
    return result;
}

}  // namespace Zorvane::App
