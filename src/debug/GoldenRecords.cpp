/*
 * Plays a fixed set of scripted battles on a manual clock and turns each into a record text plus
 * the values a replay can be checked against. PlayGoldenBattle seats the players, runs the battle
 * frame by frame and issues each scripted command after the turn it names. ManifestText writes the
 * expected results as text lines, and ReadManifest parses them back. The date, version string and
 * start time are fixed or come from the script, so a run takes none of them from the real clock.
 */
#include "debug/GoldenRecords.h"

#include <algorithm>
#include <charconv>
#include <sstream>
#include <stdexcept>

#include "battle_core/backend/BackEnd.h"
#include "battle_core/cards/CardDef.h"
#include "battle_core/cards/Hand.h"
#include "battle_core/cards/PlayerInfo.h"
#include "battle_core/control/OfflineBattleController.h"
#include "battle_core/computers/RandomComputer.h"
#include "debug/MessageDigestFront.h"
#include "debug/SampleDecks.h"
#include "foundation/Clock.h"
#include "json/JsonMapper.h"

namespace Modules::Debug {

using namespace Modules::BattleCore;

namespace {

using K = ScriptedCommand::Kind;

// One frame of this length runs exactly one turn at rate 1.
constexpr std::int64_t TurnTicks = 100'000;
// Written into "comments": a record's text must not depend on when it was made.
const Common::DateTime RecordDate(2024, 1, 1);

// Ids follow from the seat, which keeps them distinct within a battle: a human in seat 0 gets 1, a
// computer in seat 1 gets -2.
std::vector<BattleManager::BattlePlayer> MakePlayers(const GoldenBattle& battle, const MasterDataDefs::CardDefList& cards) {
    std::vector<BattleManager::BattlePlayer> players(static_cast<std::size_t>(battle.Players));
    for (std::size_t i = 0; i < players.size(); ++i) {
        auto& player = players[i];
        const bool computer = std::find(battle.ComputerSeats.begin(), battle.ComputerSeats.end(), i) !=
                              battle.ComputerSeats.end();
        // Computers take ids below 1, so a replay seats computers for them again.
        player.Player.Id = computer ? -static_cast<std::int32_t>(i) - 1 : static_cast<std::int32_t>(i) + 1;
        player.Player.Name = "Player " + std::to_string(i + 1);
        player.Player.Rank = 1;
    }
    // The deal gets the script's own Time, even where PlayGoldenBattle hands the manager another
    // start time for 0.
    DealSampleDecks(players, cards, static_cast<std::uint32_t>(battle.Time));
    return players;
}

void Issue(const ScriptedCommand& c, OfflineBattleController& controller, BattleManager& manager) {
    switch (c.What) {
        case K::UseCard: {
            // A human plays what the hand shows: the slot, or the next filled one while it refills.
            const Hand& hand = manager.GetBackEnd()->Player(static_cast<std::size_t>(c.Player)).Hand;
            // Tries the slots as a ring that starts at Value: with four slots, Value 3 would try
            // 3, 0, 1, 2. If all are empty, no request is made and the command has no effect.
            // Value must not be negative, because a negative remainder would become a huge index
            // in the cast.
            for (std::int32_t k = 0; k < Hand::SlotCount; ++k) {
                const CardDef* card = hand.Cards.at(static_cast<std::size_t>((c.Value + k) % Hand::SlotCount));
                if (card != nullptr) {
                    controller.RequestUseCard(c.Player, card->CardId, c.X, c.Y, false);
                    // Leaves the slot loop only; the break after the loop leaves the switch.
                    break;
                }
            }
            break;
        }
        case K::SelectCard:
            controller.RequestSelectCard(c.Player, c.Value);
            break;
        case K::ShowEmotion:
            controller.RequestShowEmotion(c.Player, c.Value);
            break;
    }
}

std::vector<GoldenBattle> MakeGoldenBattles() {
    // A scripted human against a random computer.
    GoldenBattle two;
    two.File = "human-vs-computer-2p.json";
    two.Players = 2;
    two.Time = 20240601;
    two.ComputerSeats = {1};
    // The fields are turn, kind, seat, value, x and y: the second entry plays hand slot 0 of seat
    // 0 at cell (20, 18) once turn 300 has run.
    two.Commands = {
        {250, K::SelectCard, 0, 0, 0, 0},   {300, K::UseCard, 0, 0, 20, 18},  {4000, K::ShowEmotion, 0, 2, 0, 0},
        {5000, K::UseCard, 0, 1, 30, 30}, {17950, K::UseCard, 0, 1, 10, 5},
    };
    // Two scripted humans on opposite teams, each with a computer partner.
    GoldenBattle four;
    four.File = "humans-with-computers-4p.json";
    four.Players = 4;
    four.Time = 777;
    four.ComputerSeats = {1, 3};
    four.Commands = {
        {100, K::UseCard, 0, 2, 15, 10}, {100, K::UseCard, 2, 0, 75, 28}, {2500, K::SelectCard, 2, 1, 0, 0},
        {2600, K::UseCard, 2, 0, 75, 19}, {9000, K::ShowEmotion, 0, 1, 0, 0}, {12000, K::UseCard, 0, 3, 30, 2},
    };
    // A start time of 0 must replay with seed 0, not with the clock's "now".
    GoldenBattle quiet;
    quiet.File = "towers-2p-time0.json";
    // With no commands and no computer seats, both players get human ids and the script requests
    // nothing for either.
    quiet.Players = 2;
    quiet.Time = 0;
    return {two, four, quiet};
}

std::uint64_t ParseHex(const std::string& text, bool& ok) {
    std::uint64_t value = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    // All of the text must be consumed and be exactly 16 digits, so "ff" is refused although it
    // parses, while "00000000000000ff" gives 255. Sixteen digits always fit in 64 bits. The value
    // counts only when ok is true.
    ok = ec == std::errc() && ptr == text.data() + text.size() && text.size() == 16;
    return value;
}

}  // namespace

BattleCore::RecordBattle::ComputerFactory GoldenComputers() {
    return [](std::size_t, const BattleManager::BattlePlayer&) -> std::unique_ptr<Computer> {
        // The seat and player are ignored: each call makes a new computer of the same type that
        // PlayGoldenBattle seats.
        return std::make_unique<RandomComputer>();
    };
}

const std::vector<GoldenBattle>& GoldenBattles() {
    // Built once, on the first call, so the returned reference stays valid for the callers.
    static const std::vector<GoldenBattle> battles = MakeGoldenBattles();
    return battles;
}

GoldenRun PlayGoldenBattle(const GoldenBattle& battle, const BattleData& data) {
    Common::ManualClock clock(RecordDate);
    OfflineBattleController controller(clock);
    BattleEnvironment env = data.Environment();
    env.Clock = &clock;
    env.ApplicationVersion = "zorvane";
    // Time 0 would mean "now" to the manager: the same low 32 bits, a non-zero value.
    const std::int64_t startTime = battle.Time == 0 ? (std::int64_t{1} << 32) : battle.Time;
    // Before the manager: the front and the computers must outlive it.
    MessageDigestFront front;
    std::vector<std::unique_ptr<RandomComputer>> computers;
    // This vector holds plain pointers by seat, null for a human, while the one above owns the
    // computers. Growing the owner moves only its unique_ptrs, so pointers already stored here
    // stay valid.
    std::vector<Computer*> seats(static_cast<std::size_t>(battle.Players), nullptr);
    for (std::size_t seat : battle.ComputerSeats) {
        computers.push_back(std::make_unique<RandomComputer>());
        seats.at(seat) = computers.back().get();
    }
    auto manager = BattleManager::Init(controller, BattleCoreConstants::BattleType::Computer,
                                       MakePlayers(battle, data.Cards), seats, env, "", "", startTime, nullptr);
    if (!manager) {
        throw std::runtime_error("golden battle " + battle.File + " could not be set up");
    }
    manager->SetFront(&front);
    // The interval matches the default of ReplayOptions, so this trace and a default replay's
    // sample the same turns. FirstMismatch also reports samples whose turns differ.
    DigestRecorder recorder(*manager, 1000, false);
    std::vector<std::int32_t> played(static_cast<std::size_t>(battle.Players), 0);
    const auto playedConnection = manager->GetBackEnd()->OnUseHand.Connect(
        [&played](std::int32_t playerIndex, std::int32_t, std::int32_t, std::int32_t) {
            // Counts what the back end reports as used, not what was requested, so a request that
            // leads to no use is not counted.
            ++played.at(static_cast<std::size_t>(playerIndex));
        });
    controller.Start();
    while (!manager->IsFinished()) {
        clock.Advance(Common::TimeSpan(TurnTicks));
        manager->Update();
        const std::int32_t turn = controller.TurnManager().LastTurn();
        for (const ScriptedCommand& c : battle.Commands) {
            // Equality is enough because a frame runs exactly one turn; if a frame ran two,
            // commands for the first would be missed. The whole list is scanned each frame, so it
            // needs no sorting, and commands of one turn go out in list order. Commands for turns
            // the battle never reaches are not issued.
            if (c.Turn == turn) {
                Issue(c, controller, *manager);
            }
        }
    }
    controller.Exit();

    BackEnd& backEnd = *manager->GetBackEnd();
    GoldenRun run;
    run.RecordText = Zorvane::Json::JsonMapper::ToJson(manager->CreateBattleRecord(RecordDate));
    run.WinnerTeamId = backEnd.WinnerTeamId();
    run.Points[0] = backEnd.GetBattlePoint(0);
    run.Points[1] = backEnd.GetBattlePoint(1);
    run.FinalDigest = StateDigest(backEnd);
    // This closes the front's digest, and a later message would throw, so it is taken only after
    // the loop and Exit.
    run.MessageDigest = front.MessageDigest();
    run.Trace = recorder.Trace();
    run.CardsPlayed = played;
    return run;
}

std::vector<ManifestEntry> ReadManifest(const std::filesystem::path& path) {
    std::istringstream in(ReadTextFile(path, 1u << 20));
    std::vector<ManifestEntry> entries;
    std::string line;
    // Blank and comment lines are counted too, so the number in an error matches the line in the
    // file.
    for (int number = 1; std::getline(in, line); ++number) {
        if (const auto hash = line.find('#'); hash != std::string::npos) {
            line.erase(hash);
        }
        std::istringstream fields(line);
        ManifestEntry e;
        std::string digest;
        std::string extra;
        // No first field means the line was blank or only a comment.
        if (!(fields >> e.File)) {
            continue;
        }
        // The last read has to fail, so a sixth field is an error. "a.json 00000000000000ff 3 1 0"
        // gives digest 255, points 3 and 1, and winner 0.
        bool ok = static_cast<bool>(fields >> digest >> e.Points[0] >> e.Points[1] >> e.WinnerTeamId) && !(fields >> extra);
        if (ok) {
            e.FinalDigest = ParseHex(digest, ok);
        }
        if (!ok || e.File.find('/') != std::string::npos || e.File.find('\\') != std::string::npos) {
            throw std::runtime_error(path.string() + ":" + std::to_string(number) +
                                     ": expected FILE DIGEST POINTS0 POINTS1 WINNER (a plain file name)");
        }
        entries.push_back(std::move(e));
    }
    return entries;
}

std::string ManifestText(const std::vector<ManifestEntry>& entries) {
    std::string out =
        "# Golden battle records: FILE FINAL_DIGEST POINTS_TEAM0 POINTS_TEAM1 WINNER\n"
        "# Written by regen_golden_records (scripts/regen-golden-records.sh); see README.md.\n";
    // Entries keep their order, and the fields must stay in the order ReadManifest reads them; it
    // drops the two heading lines because they start with '#'.
    for (const ManifestEntry& e : entries) {
        out += e.File + " " + DigestText(e.FinalDigest) + " " + std::to_string(e.Points[0]) + " " +
               std::to_string(e.Points[1]) + " " + std::to_string(e.WinnerTeamId) + "\n";
    }
    return out;
}

}  // namespace Modules::Debug
