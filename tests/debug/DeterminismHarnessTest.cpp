/*
 * Checks that a battle passes through the same states when it gets the same inputs, by playing it
 * in more than one way and comparing digests. LiveBattle advances a manual clock by one turn per
 * frame, the manager simulates the turn, and a DigestRecorder adds samples at its interval;
 * FirstMismatch then finds the first turn where two traces disagree. A live battle is set against
 * a replay of its record, a straight run against one that was reset, and a clean run against a
 * spoiled one. The last two tests try the comparison and the digest themselves.
 */
#include "debug/DigestTrace.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "battle_core/backend/BackEnd.h"
#include "battle_core/computers/Computer.h"
#include "battle_core/control/OfflineBattleController.h"
#include "battle_core/cards/PlayerInfo.h"
#include "battle_core/units/UnitStateBase.h"
#include "debug/MessageDigestFront.h"
#include "debug/ReplayRun.h"
#include "json/JsonMapper.h"

using namespace Modules::BattleCore;
using namespace Modules::Debug;

namespace {

constexpr std::int64_t TurnTicks = 100'000;

const BattleData& Data() {
    static const BattleData data(ZV_MASTERDATA_SAMPLES);
    return data;
}

// A computer that decides from the shared random stream alone, as every computer must: now and
// then it plays one of its deck's cards somewhere on its own half.
class StreamComputer final : public Computer {
public:
    void Update(std::int32_t turn, IRandomGenerator& random) override {
        // The || stops before turn 100, so no number is drawn until then; afterwards there is one
        // draw a turn, and more when it gives 0. A replay matches as long as the draws come in the
        // same number and order, so an added or removed Get changes what follows.
        if (turn < 100 || random.Get(400) != 0) {
            return;
        }
        const auto& deck = Player->BattlePlayer.Deck;
        const std::int32_t card = deck[static_cast<std::size_t>(random.Get(8))].CardId;
        // Get(8) above picks an index into an eight-card deck, so Get(n) stays below n: the
        // position lies in 49 to 88 and 1 to 36.
        BattleManager::Instance()->Controller().RequestUseCard(Player->PlayerIndex, card, 49 + random.Get(40),
                                                               1 + random.Get(36), true);
    }
};

// Counts card uses per player, on top of the message digest.
class CountingFront final : public MessageDigestFront {
public:
    void OnUseCard(std::int32_t playerIndex, std::int32_t) override { ++Uses[playerIndex]; }
    std::map<std::int32_t, int> Uses;
};

std::vector<BattleManager::BattlePlayer> HumanAndComputer() {
    std::vector<BattleManager::BattlePlayer> players(2);
    const std::int32_t decks[2][8] = {{2, 3, 5, 6, 9, 10, 11, 13}, {1, 7, 8, 18, 19, 48, 2, 3}};
    for (std::size_t i = 0; i < 2; ++i) {
        // The computer's id below 1 is what makes the replay give it a computer again.
        players[i].Player.Id = i == 0 ? 31 : 0;
        players[i].Player.Rank = 1;
        for (std::int32_t id : decks[i]) {
            Zorvane::JsonSchema::CommonPlayerBattlesDefinitionsBattleDeckItems item;
            item.CardId = id;
            item.Level = 1;
            players[i].Deck.push_back(item);
        }
    }
    return players;
}

// One live offline battle: a human (player 0) playing a card every 700 turns against a
// StreamComputer, one turn per frame, sampled every `interval` turns.
struct LiveBattle {
    // Every LiveBattle is built from the same constants, so two with the same interval differ just
    // by what a test does to them. The front and the recorder are attached before Start, so that
    // they follow the battle from its beginning. LocalPlayerId 31 is the id of player 0, and the
    // computer goes to index 1.
    explicit LiveBattle(std::int32_t interval = 1000) : Controller(Clock) {
        BattleEnvironment env = Data().Environment();
        env.Clock = &Clock;
        env.LocalPlayerId = 31;
        Manager = BattleManager::Init(Controller, BattleCoreConstants::BattleType::Computer, HumanAndComputer(),
                                      {nullptr, &Opponent}, env, "v1", "r1", 987654321, nullptr);
        Manager->SetFront(&Front);
        Recorder = std::make_unique<DigestRecorder>(*Manager, interval);
        Controller.Start();
    }
    // One frame of one turn; the human acts after every 700th turn.
    void Frame() {
        Clock.Advance(Modules::Common::TimeSpan(TurnTicks));
        Manager->Update();
        const std::int32_t turn = Controller.TurnManager().LastTurn();
        // LastHumanTurn keeps the human from acting twice when two frames end on the same turn. At
        // turn 700 the card is deck[1], played at 10 + 700 % 30 = 20 and 5 + 700 % 25 = 5.
        if (turn > 0 && turn % 700 == 0 && turn != LastHumanTurn) {
            LastHumanTurn = turn;
            const auto& deck = Manager->Players()[0].Deck;
            Controller.RequestUseCard(0, deck[static_cast<std::size_t>(turn / 700 % 8)].CardId, 10 + turn % 30, 5 + turn % 25,
                                      false);
        }
    }
    void RunTo(std::int32_t last) {
        while (!Manager->IsFinished() && Controller.TurnManager().LastTurn() < last) {
            Frame();
        }
    }
    void RunToEnd() { RunTo(1 << 30); }
    BackEnd& Back() { return *Manager->GetBackEnd(); }

    // The order of these members matters: Clock must exist before Controller, which is constructed
    // from it, and destruction runs backwards, so Recorder and Manager go before the objects they
    // were given.
    Modules::Common::ManualClock Clock;
    OfflineBattleController Controller;
    StreamComputer Opponent;
    CountingFront Front;
    std::unique_ptr<BattleManager> Manager;
    std::unique_ptr<DigestRecorder> Recorder;
    std::int32_t LastHumanTurn = -1;
};

}  // namespace

TEST(DeterminismHarness, AHumanAgainstComputerBattleReplaysFromItsRecord) {
    LiveBattle live;
    live.RunToEnd();
    ASSERT_NE(live.Back().WinnerTeamId(), -1);
    const auto record = live.Manager->CreateBattleRecord(Modules::Common::DateTime(2024, 5, 1));
    // Only the human's commands are in the record; the computer played too.
    ASSERT_FALSE(record.Commands.empty());
    for (const auto& pack : record.Commands) {
        EXPECT_EQ(pack.C[2], 0);
    }
    ASSERT_GT(live.Front.Uses[1], 0);

    std::map<std::int32_t, int> replayUses;
    ReplayOptions options;
    options.KeepSnapshots = true;
    // The record holds no computer commands, so the replay needs the same kind of computer, which
    // draws the same numbers from the replayed random stream and plays the same cards.
    options.MakeComputer = [](std::size_t, const BattleManager::BattlePlayer&) {
        return std::make_unique<StreamComputer>();
    };
    // The record goes through its JSON text, so a value lost in writing or reading that matters to
    // the battle would show up below.
    const ReplayResult replay = ReplayRecord(Zorvane::Json::JsonMapper::ToJson(record), Data(), options);

    EXPECT_EQ(replay.WinnerTeamId, live.Back().WinnerTeamId());
    EXPECT_EQ(replay.Points[0], live.Back().GetBattlePoint(0));
    EXPECT_EQ(replay.Points[1], live.Back().GetBattlePoint(1));
    EXPECT_EQ(replay.LastTurn, live.Back().CurrentTurn());
    EXPECT_EQ(replay.MessageDigest, live.Front.MessageDigest());
    EXPECT_EQ(replay.Trace.Digests(), live.Recorder->Trace().Digests());
    EXPECT_EQ(replay.FinalDigest, StateDigest(live.Back()));
    // Turns 0, 1000, ..., 18000.
    EXPECT_EQ(replay.Trace.Samples.size(), 19u);
    const auto mismatch = FirstMismatch(live.Recorder->Trace(), replay.Trace);
    // gtest evaluates the streamed part on failure alone, so the optional is not dereferenced when
    // the traces agree.
    EXPECT_FALSE(mismatch) << mismatch->ToString();
}

TEST(DeterminismHarness, ResetAtTurn5000ResimulatesInFramesOfAThousandTurns) {
    LiveBattle straight;
    straight.RunToEnd();

    LiveBattle reset;
    reset.RunTo(5000);
    // A copy, so that the log handed to ResetBattle does not depend on the manager's own, which
    // may change as the turns run again.
    const std::vector<Command::CommandArray> log = reset.Manager->CommandLog();
    ASSERT_FALSE(log.empty());
    reset.Manager->ResetBattle(5000, &log);
    EXPECT_EQ(reset.Manager->GetStatus(), BattleManager::Status::Recover);
    // The catch-up ignores real time: 1000 turns a frame, then the last one.
    for (std::int32_t last : {999, 1999, 2999, 3999, 4999}) {
        // The clock moves by a single turn, yet the first frame runs up to turn 999 and the fifth
        // up to 4999. The status stays Recover until turn 5000 itself has run, in the sixth frame.
        reset.Clock.Advance(Modules::Common::TimeSpan(TurnTicks));
        reset.Manager->Update();
        EXPECT_EQ(reset.Controller.TurnManager().LastTurn(), last);
        EXPECT_EQ(reset.Manager->GetStatus(), BattleManager::Status::Recover);
    }
    reset.Clock.Advance(Modules::Common::TimeSpan(TurnTicks));
    reset.Manager->Update();
    EXPECT_EQ(reset.Controller.TurnManager().LastTurn(), 5000);
    EXPECT_EQ(reset.Manager->GetStatus(), BattleManager::Status::Play);
    reset.RunToEnd();

    EXPECT_EQ(StateDigest(reset.Back()), StateDigest(straight.Back()));
    EXPECT_EQ(TakeSnapshot(reset.Back()), TakeSnapshot(straight.Back()));
    EXPECT_EQ(reset.Back().WinnerTeamId(), straight.Back().WinnerTeamId());
    // The re-simulated turns replaced the first run's samples: one trace, as if never reset.
    const auto mismatch = FirstMismatch(straight.Recorder->Trace(), reset.Recorder->Trace());
    EXPECT_FALSE(mismatch) << mismatch->ToString();
}

// The sampler settles a turn from the last one it checked; a reset that runs earlier turns again
// must start it over, here at a turn that is no multiple of the interval.
TEST(DeterminismHarness, AnOddIntervalSamplesTheSameTurnsAcrossAReset) {
    constexpr std::int32_t Interval = 7;
    LiveBattle straight(Interval);
    straight.RunTo(6000);

    LiveBattle reset(Interval);
    // 5003 is 7 * 714 + 5, so the reset falls between the sampled turns 4998 and 5005.
    reset.RunTo(5003);
    const std::vector<Command::CommandArray> log = reset.Manager->CommandLog();
    reset.Manager->ResetBattle(5003, &log);
    reset.RunTo(6000);

    ASSERT_EQ(reset.Recorder->Trace().Samples.size(), straight.Recorder->Trace().Samples.size());
    for (const DigestSample& sample : reset.Recorder->Trace().Samples) {
        EXPECT_EQ(sample.Turn % Interval, 0) << sample.Turn;
    }
    EXPECT_EQ(reset.Recorder->Trace().Digests(), straight.Recorder->Trace().Digests());
}

TEST(DeterminismHarness, ReportsADeliberateMismatchAtTheFirstSampleAfterIt) {
    struct Case {
        const char* name;
        std::int32_t interval;
        void (*spoil)(BackEnd&);
        std::int32_t expectedTurn;
        const char* expectedLine;
    };
    const Case cases[] = {
        {"hit points", 10, [](BackEnd& b) { b.UnitList()[0]->HitPoint -= 7; }, 3460, "unit "},
        {"paint", 1000, [](BackEnd& b) { b.GetPaintCells().Cell(15, 6).SetOwnerTeamId(1); }, 4000, "turn 4000, winner -1, points "},
        {"energy", 1, [](BackEnd& b) { b.Player(1).Energy.WastedEnergy += 1; }, 3457, "player 1:"},
    };
    for (const Case& c : cases) {
        LiveBattle reference(c.interval);
        reference.RunTo(5000);
        LiveBattle spoiled(c.interval);
        spoiled.RunTo(3456);
        // The change is made after turn 3456, so the first sample to show it is at the next
        // multiple of the interval: 3460 for 10, 4000 for 1000 and 3457 for 1.
        c.spoil(spoiled.Back());
        spoiled.RunTo(5000);

        const auto mismatch = FirstMismatch(reference.Recorder->Trace(), spoiled.Recorder->Trace());
        ASSERT_TRUE(mismatch) << c.name;
        EXPECT_EQ(mismatch->Turn, c.expectedTurn) << c.name;
        // Both digests are present because both traces have a sample for this turn. The report
        // must name the turn and the first differing line; for the repainted cell that is the line
        // with turn, winner and points.
        ASSERT_TRUE(mismatch->ExpectedDigest && mismatch->ActualDigest) << c.name;
        EXPECT_NE(*mismatch->ExpectedDigest, *mismatch->ActualDigest) << c.name;
        const std::string report = mismatch->ToString();
        EXPECT_NE(report.find("state mismatch at turn " + std::to_string(c.expectedTurn)), std::string::npos) << report;
        EXPECT_NE(report.find("first difference in line"), std::string::npos) << report;
        EXPECT_NE(report.find(std::string("  expected: ") + c.expectedLine), std::string::npos) << report;
        EXPECT_NE(mismatch->ExpectedDump, mismatch->ActualDump) << c.name;
        EXPECT_NE(mismatch->ExpectedDump.find("turn " + std::to_string(c.expectedTurn)), std::string::npos);
    }
}

TEST(DeterminismHarness, TracesOfDifferentLengthOrTurnsDisagreeAtTheEarlierTurn) {
    const auto trace = [](std::vector<std::pair<std::int32_t, std::uint64_t>> samples) {
        DigestTrace t;
        for (const auto& [turn, digest] : samples) {
            // The third field stays empty, so ToString is also tried on samples that carry nothing
            // but a turn and a digest.
            t.Samples.push_back({turn, digest, std::nullopt});
        }
        return t;
    };
    struct Case {
        DigestTrace expected;
        DigestTrace actual;
        std::optional<std::int32_t> turn;
    };
    // The result is the earliest turn at which the traces differ, be it by digest, by a missing
    // sample or by the turn sampled. For 1000 against 700 it is 700, the lower of the two; equal
    // or empty traces give nothing.
    const Case cases[] = {
        {trace({{0, 1}, {1000, 2}}), trace({{0, 1}, {1000, 2}}), std::nullopt},
        {trace({{0, 1}, {1000, 2}, {1500, 3}}), trace({{0, 1}, {1000, 2}}), 1500},  // actual ended early
        {trace({{0, 1}}), trace({{0, 1}, {1000, 2}}), 1000},                      // actual ran on
        {trace({{0, 1}, {1000, 2}}), trace({{0, 1}, {700, 2}}), 700},             // decided at another turn
        {trace({{0, 1}, {1000, 2}}), trace({{0, 9}, {1000, 2}}), 0},
        {trace({}), trace({}), std::nullopt},
    };
    for (const Case& c : cases) {
        const auto m = FirstMismatch(c.expected, c.actual);
        ASSERT_EQ(m.has_value(), c.turn.has_value());
        if (m) {
            EXPECT_EQ(m->Turn, *c.turn);
            EXPECT_NE(m->ToString().find("state mismatch at turn " + std::to_string(*c.turn)), std::string::npos);
        }
    }
}

TEST(DeterminismHarness, TheDigestCoversEveryCanonicalField) {
    LiveBattle battle;
    battle.RunTo(300);
    const StateSnapshot base = TakeSnapshot(battle.Back());
    ASSERT_FALSE(base.Units.empty());
    ASSERT_EQ(base.Paint.size(), 32u * 14u);
    const std::uint64_t digest = Digest(base);
    // Two snapshots of an untouched battle must give one digest; otherwise the inequalities below
    // would prove nothing.
    EXPECT_EQ(Digest(TakeSnapshot(battle.Back())), digest);
    EXPECT_EQ(DigestText(digest).size(), 16u);
    // Each entry is applied to a fresh copy of base. The list reaches Units[5], so the battle at
    // turn 300 must hold at least six units. The paint entry writes 0 over 1 and 1 over other
    // values, so the cell does change.
    const std::vector<void (*)(StateSnapshot&)> changes = {
        [](StateSnapshot& s) { ++s.Turn; },
        [](StateSnapshot& s) { s.WinnerTeamId = 1; },
        [](StateSnapshot& s) { ++s.Points[1]; },
        [](StateSnapshot& s) { ++s.Players[0].Energy; },
        [](StateSnapshot& s) { ++s.Players[1].MaxEnergy; },
        [](StateSnapshot& s) { s.Players[0].Hand[3] = 99; },
        [](StateSnapshot& s) { s.Players[1].NextCard = 99; },
        [](StateSnapshot& s) { ++s.Units[0].SummonId; },
        [](StateSnapshot& s) { ++s.Units[1].CardId; },
        [](StateSnapshot& s) { ++s.Units[2].X; },
        [](StateSnapshot& s) { ++s.Units[2].Y; },
        [](StateSnapshot& s) { --s.Units[3].HitPoint; },
        [](StateSnapshot& s) { ++s.Units[4].ShieldPoint; },
        [](StateSnapshot& s) { s.Units[5].Action = 4; },
        [](StateSnapshot& s) { s.Units[5].TeamId = 1 - s.Units[5].TeamId; },
        [](StateSnapshot& s) { s.Spells.push_back({1, 2, 3}); },
        [](StateSnapshot& s) { s.Items.push_back({1, 2, 3}); },
        [](StateSnapshot& s) { s.Paint[100] = static_cast<std::int8_t>(s.Paint[100] == 1 ? 0 : 1); },
        [](StateSnapshot& s) { std::swap(s.Units[0], s.Units[1]); },  // list order is part of the state
    };
    for (std::size_t i = 0; i < changes.size(); ++i) {
        StateSnapshot changed = base;
        changes[i](changed);
        EXPECT_NE(Digest(changed), digest) << "change " << i;
    }
}
