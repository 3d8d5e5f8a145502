/*
 * Checks that a stored battle can be replayed from its record. MakeRecord builds a small valid
 * record that the tests vary or spoil; Replay writes it as JSON, builds a battle from that text
 * and attaches a front that logs events. Time moves only through a hand-driven clock, so a test
 * starts the controller, steps frames and then compares the events, the command log and the queue.
 * Seats with an id of 0 or -2 get a computer from the factory, and its card uses are accepted as
 * live requests while those of humans are refused.
 */
#include "battle_core/control/RecordBattleController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "battle_core/computers/Computer.h"
#include "battle_core/cards/PlayerInfo.h"
#include "battle_core/control/RecordBattle.h"
#include "battle_core/ManagerTestSupport.h"
#include "json/JsonMapper.h"

using namespace ManagerTest;
using Zorvane::JsonSchema::BattleRecord;
using Zorvane::JsonSchema::BattleRecordError;

namespace {

// Plays one card at turn 10 through the battle's controller, as a computer does.
class OneCardComputer final : public Computer {
public:
    void Setup(BattleManager& manager, PlayerInfo& player) override {
        // The base class holds the Player that Update reads, so its own setup must run as well.
        Computer::Setup(manager, player);
        ++SetupCount;
    }
    void Update(std::int32_t turn, IRandomGenerator&) override {
        if (turn == 10) {
            // The final true marks the request as a computer's; with false the replay controller
            // answers -1 and queues nothing.
            RequestId = BattleManager::Instance()->Controller().RequestUseCard(Player->PlayerIndex, 2, 70, 20, true);
        }
    }
    // Neither a refusal (-1) nor a request id (0 and up), so a request that was never made stands
    // out.
    std::int32_t RequestId = -100;
    int SetupCount = 0;
};

// Builds a valid record whose commands all belong to player 0, so another seat can be made a
// computer's without spoiling it.
BattleRecord MakeRecord(std::size_t players = 2) {
    BattleRecord record;
    record.Version = "v";
    record.Time = 4242;
    record.BattlePoints = {0, 0};
    record.WinnerTeamId = -1;
    record.Players = Players(players, 1);
    // The card use for turn 200 comes first although the other two have earlier turns, so record
    // order and running order differ.
    record.Commands = {{{2, 200, 0, 0, 3, 20, 18, 200}}, {{3, 120, 0, 1, 2}}, {{4, 130, 0, 2, 7}}};
    return record;
}

// Owns everything one replayed battle needs. A record that is refused makes the constructor throw,
// which the tests for bad records rely on.
struct Replay {
    explicit Replay(const BattleRecord& record, RecordBattle::ComputerFactory factory = {})
        : Text(Zorvane::Json::JsonMapper::ToJson(record)) {
        BattleEnvironment env;
        env.Cards = &Cards;
        env.CardDefs = &Lists.Cards;
        env.Leagues = &Lists.Leagues;
        env.LocalPlayerId = 1;
        Battle = std::make_unique<RecordBattle>(Text, env, Lists.Ranks, Clock, factory);
        // The front is built on the battle's turn manager, so the battle has to exist first; it is
        // attached before any frame runs.
        Front = std::make_unique<RecordingFront>(Battle->Controller().TurnManager());
        Battle->Manager().SetFront(Front.get());
    }
    // The default is one turn's time at rate 1, so a running clock plays one turn a frame.
    void Frame(std::int64_t ticks = TurnTicks) {
        Clock.Advance(Modules::Common::TimeSpan(ticks));
        Battle->Manager().Update();
    }
    // Steps frames until turn last has run. The loop ends only if the clock is running, so start
    // the controller first and do not call this while paused.
    void RunTo(std::int32_t last) {
        while (Battle->Controller().TurnManager().LastTurn() < last) {
            Frame();
        }
    }

    ManagerTest::Lists Lists;
    // Built from Lists, so it must stay declared after it.
    CardManager Cards{Lists.Cards, Lists.Levels, Lists.Ranks};
    Modules::Common::ManualClock Clock;
    std::string Text;
    // The front outlives the battle that calls it.
    std::unique_ptr<RecordingFront> Front;
    std::unique_ptr<RecordBattle> Battle;
};

}  // namespace

TEST(RecordBattleController, SetupQueuesEveryRecordedCommandInRecordOrder) {
    const BattleRecord record = MakeRecord();
    Replay replay(record);
    BattleManager& manager = replay.Battle->Manager();
    EXPECT_EQ(manager.BattleType(), BattleCoreConstants::BattleType::Record);
    ASSERT_EQ(manager.CommandLog().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        // The log keeps the order of the record, with the card use for turn 200 still in front.
        EXPECT_EQ(manager.CommandLog()[i], record.Commands[i].C);
    }
    EXPECT_EQ(manager.ExecutableCommands().size(), 3u);
    // Seeded from the record's time and ids, decks kept in the stored order.
    EXPECT_EQ(manager.Seed(), 4242u ^ 1u ^ 2u);
    EXPECT_EQ(manager.Players()[0].Deck[0].CardId, record.Players[0].Deck[0].CardId);
}

TEST(RecordBattleController, ReplaysHumanCommandsToTheFrontAtTheirTurns) {
    Replay replay(MakeRecord());
    replay.Battle->Controller().Start();
    replay.RunTo(200);
    const std::vector<std::string> expected = {
        "started",
        "select p0 r1 pos2 @120",
        "emotion p0 r2 e7 @130",
        // No live request happened: the replay reports the request, then the use, 50 turns early.
        "requested p0 card3 20,18 r0",
        "use p0 r0 @150",
    };
    // Events follow the turns, not the record: 120, 130, then the card use recorded for 200, which
    // runs at 150.
    EXPECT_EQ(replay.Front->Events, expected);
    EXPECT_TRUE(replay.Battle->Manager().ExecutableCommands().empty());
}

TEST(RecordBattleController, OnlyComputersMayRequestWhileAReplayRuns) {
    BattleRecord record = MakeRecord();
    // An id of 0 makes this a computer's seat, so the factory is asked for it and only for it.
    record.Players[1].Player.Id = 0;
    OneCardComputer* computer = nullptr;
    Replay replay(record, [&](std::size_t index, const BattleManager::BattlePlayer&) {
        EXPECT_EQ(index, 1u);
        auto made = std::make_unique<OneCardComputer>();
        // The battle takes ownership of the computer; the plain pointer is kept just to inspect it
        // and is valid while the replay lives.
        computer = made.get();
        return made;
    });
    ASSERT_NE(computer, nullptr);
    EXPECT_EQ(computer->SetupCount, 1);
    RecordBattleController& controller = replay.Battle->Controller();
    BattleManager& manager = replay.Battle->Manager();

    // A human tap, a selection or an emote changes nothing.
    EXPECT_EQ(controller.RequestUseCard(0, 3, 10, 10, false), -1);
    EXPECT_EQ(controller.RequestSelectCard(0, 1), 0);
    EXPECT_EQ(controller.RequestShowEmotion(0, 1), 0);
    EXPECT_EQ(manager.ExecutableCommands().size(), 3u);
    // The refused requests drew no id, so player 0's counter still stands at 0. This call draws
    // that id itself, but the recorded commands carry their own.
    EXPECT_EQ(manager.CreateRequestID(0), 0);

    controller.Start();
    replay.RunTo(10);
    // The computer's card is queued (for turn 10 + 150) but, as in the live battle, never logged.
    EXPECT_EQ(computer->RequestId, 0);
    EXPECT_EQ(manager.CommandLog().size(), 3u);
    ASSERT_EQ(manager.ExecutableCommands().size(), 4u);
    // The card is stamped 160 and runs 50 turns earlier, at 110. That is before the recorded
    // selection at 120, so its use is the last event when the run stops.
    const std::int32_t runsAt = manager.ExecutableCommands().back()[1] - 50;
    replay.RunTo(runsAt);
    const auto& events = replay.Front->Events;
    EXPECT_NE(std::find(events.begin(), events.end(), "requested p1 card2 70,20 r0"), events.end());
    // A computer's card use is not reported as a request again when it runs.
    EXPECT_EQ(std::count(events.begin(), events.end(), "requested p1 card2 70,20 r0"), 1);
    EXPECT_EQ(events.back(), "use p1 r0 @" + std::to_string(runsAt));
}

TEST(RecordBattleController, SpeedRateAndUserPauseDriveTheReplayClock) {
    Replay replay(MakeRecord());
    RecordBattleController& controller = replay.Battle->Controller();
    controller.Start();
    replay.Frame();  // turn 0
    controller.OfflineClock().SetSpeedRate(4.0f);
    replay.Frame();  // the change clears the time base: no turn
    EXPECT_EQ(controller.TurnManager().LastTurn(), 0);
    replay.Frame();  // 10 ms at rate 4
    EXPECT_EQ(controller.TurnManager().LastTurn(), 4);
    EXPECT_FLOAT_EQ(replay.Battle->Manager().TimeScale(), 4.0f);
    controller.OfflineClock().IsUserPaused = true;
    replay.Frame(10 * TurnTicks);
    replay.Frame(10 * TurnTicks);
    EXPECT_EQ(controller.TurnManager().LastTurn(), 4);
    EXPECT_FLOAT_EQ(replay.Battle->Manager().TimeScale(), 0.0f);
    controller.OfflineClock().IsUserPaused = false;
    replay.Frame();
    // Paused frames keep the time base current, so the first frame after the pause already counts:
    // 10 ms at rate 4 are four turns, from 4 to 8. Unlike a speed change, resuming loses no frame.
    EXPECT_EQ(controller.TurnManager().LastTurn(), 8);
    controller.Exit();
    EXPECT_EQ(replay.Battle->Manager().GetStatus(), BattleManager::Status::Exit);
}

TEST(RecordBattle, RefusesABadRecordBeforeBuildingAnything) {
    struct Case {
        const char* name;
        // Damages one thing in a record that is otherwise valid. The lambdas capture nothing, so
        // they convert to a plain function pointer.
        void (*spoil)(BattleRecord&);
    };
    const Case cases[] = {
        {"unknown card", [](BattleRecord& r) { r.Players[1].Deck[3].CardId = 987654; }},
        {"rank beyond the table", [](BattleRecord& r) { r.Players[0].Player.Rank = 100000; }},
        {"three players", [](BattleRecord& r) { r.Players.pop_back(); r.Players.push_back(r.Players[0]); r.Players.push_back(r.Players[0]); }},
        {"command of another player", [](BattleRecord& r) { r.Commands[0].C[2] = 2; }},
        {"tower card in a command", [](BattleRecord& r) { r.Commands[0].C[4] = 10000; }},
        // The replay would run the computer's card on top of the one its own computer plays.
        {"command of a computer seat", [](BattleRecord& r) { r.Players[0].Player.Id = 0; }},
    };
    for (const Case& c : cases) {
        BattleRecord record = MakeRecord();
        c.spoil(record);
        // Removes a battle left by an earlier test; otherwise the null check below would say
        // nothing about this record.
        BattleManager::Kill();
        // The braces matter: Replay(record) as a statement would declare a variable named record
        // instead of building a replay from it.
        EXPECT_THROW(Replay{record}, BattleRecordError) << c.name;
        EXPECT_EQ(BattleManager::Instance(), nullptr) << c.name;
    }
    ManagerTest::Lists lists;
    // Text that is not valid JSON is reported with the same exception type as a record with bad
    // content.
    EXPECT_THROW(RecordBattle::Read("{\"players\": 3", lists.Cards, lists.Ranks), BattleRecordError);
}

TEST(RecordBattle, AComputerPlayerNeedsAComputer) {
    BattleRecord record = MakeRecord(4);
    record.Players[3].Player.Id = -2;
    // No factory at all and a factory that returns null are both refused, so a computer's seat
    // cannot stay empty.
    EXPECT_THROW(Replay{record}, std::runtime_error);
    EXPECT_THROW(Replay(record, [](std::size_t, const BattleManager::BattlePlayer&) { return nullptr; }),
                 std::runtime_error);
    std::vector<std::size_t> asked;
    Replay replay(record, [&](std::size_t index, const BattleManager::BattlePlayer&) {
        asked.push_back(index);
        return std::make_unique<OneCardComputer>();
    });
    // The factory is asked once, with the seat's index; the three human seats never reach it and
    // keep a null computer.
    EXPECT_EQ(asked, std::vector<std::size_t>{3});
    EXPECT_NE(replay.Battle->Manager().Computers()[3], nullptr);
    EXPECT_EQ(replay.Battle->Manager().Computers()[0], nullptr);
}

TEST(RecordBattle, AStartTimeOfZeroSeedsWithZero) {
    BattleRecord record = MakeRecord();
    record.Time = 0;
    Replay replay(record);
    // Not the clock's "now": the seed is the players' ids alone.
    EXPECT_EQ(replay.Battle->Manager().Seed(), 1u ^ 2u);
    EXPECT_EQ(replay.Battle->Manager().CommonStartTime(), 0);
}
