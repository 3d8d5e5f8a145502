/*
 * Drives a battle turn by turn and checks what its manager does with commands, seeds, pauses and
 * resets. Commands enter through AddCommand or the controller's Request calls, wait in a queue
 * until their turn is due, and then show up as event text recorded by the front end. Time moves
 * only when a test advances a manual clock or runs harness frames, so the expected turn numbers
 * are exact. The later tests reset a battle, let it simulate again up to a given turn, and compare
 * the messages that reach the front end. The controller has to be started before turns run, and a
 * test clears the recorded messages when it wants to count just the ones that follow.
 */
#include "battle_core/control/BattleManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "battle_core/ManagerTestSupport.h"
#include "battle_core/cards/PlayerInfo.h"
#include "battle_core/computers/Computer.h"
#include "battle_core/control/MT19937.h"
#include "battle_interface/BackEndMessages.h"

using namespace ManagerTest;
using Modules::BattleCore::Command::CommandArray;
namespace Msg = Modules::BattleInterface::BackEndMessages;
using Type = BattleCoreConstants::BattleType;

namespace {

// Keeps the original order, so callers can check sequence as well as content. Searching backwards
// from position 0 can match only at the start, so a prefix found later in an event does not count.
std::vector<std::string> Matching(const std::vector<std::string>& events, const std::string& prefix) {
    std::vector<std::string> out;
    std::copy_if(events.begin(), events.end(), std::back_inserter(out),
                 [&](const std::string& e) { return e.rfind(prefix, 0) == 0; });
    return out;
}

// Gives false for an empty list, so a negative check proves something only beside a check that
// messages arrived at all.
bool AnyContains(const std::vector<std::string>& lines, const std::string& part) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

// Records the first value of every turn's batch.
class ProbeComputer final : public Computer {
public:
    // Draws just one number a turn, which is enough to tell which batch of the random stream the
    // turn was given.
    void Update(std::int32_t, IRandomGenerator& random) override { Values.push_back(random.Get(0x7FFFFFFF)); }
    std::vector<std::int32_t> Values;
};

}  // namespace

// A command array holds kind, turn, player, request number and then the payload; kind 2 is a card
// use. Turn 250 therefore runs at 200 and turn 251 at 201, and commands due on the same turn are
// ordered by player first, then by request number.
TEST(BattleManager, CardUsesRunFiftyTurnsEarlyInPlayerThenRequestOrder) {
    Harness h;
    h.Controller.Start();
    h.RunTo(10);
    // Queued out of order on purpose.
    h.Manager->AddCommand({2, 251, 0, 2, 3, 10, 10, 251});
    h.Manager->AddCommand({2, 250, 1, 0, 2, 10, 10, 250});
    h.Manager->AddCommand({2, 250, 0, 1, 2, 10, 10, 250});
    h.Manager->AddCommand({2, 250, 0, 0, 2, 10, 10, 250});
    // Turn 199 is the last one before the earliest command is due, so a use that ran even one turn
    // too soon would show here.
    h.RunTo(199);
    EXPECT_TRUE(Matching(h.Front.Events, "use").empty());
    h.RunTo(202);
    EXPECT_EQ(Matching(h.Front.Events, "use"),
              (std::vector<std::string>{"use p0 r0 @200", "use p0 r1 @200", "use p1 r0 @200", "use p0 r2 @201"}));
    EXPECT_TRUE(h.Manager->ExecutableCommands().empty());
    // Human commands are logged in arrival order.
    ASSERT_EQ(h.Manager->CommandLog().size(), 4u);
    // Index 3 is the request number. The command with request 2 was added first, so it heads the
    // log although it runs last.
    EXPECT_EQ(h.Manager->CommandLog()[0][3], 2);
}

// The last argument picks the delay: false stamps the command 150 turns ahead, true 100 turns
// ahead. Each then runs fifty turns before its stamp, which leaves the net 100 or 50 turns.
TEST(BattleManager, RequestedCardUsesRunOneHundredOrFiftyTurnsLater) {
    Harness h;
    h.Controller.Start();
    h.RunTo(20);
    EXPECT_EQ(h.Controller.RequestUseCard(0, 2, 10, 10, false), 0);  // placement time: turn 170, runs at 120
    EXPECT_EQ(h.Controller.RequestUseCard(1, 1, 10, 10, true), 0);   // none: turn 120, runs at 70
    EXPECT_EQ(Matching(h.Front.Events, "requested"),
              (std::vector<std::string>{"requested p0 card2 10,10 r0", "requested p1 card1 10,10 r0"}));
    h.RunTo(130);
    // The second request comes first here because its shorter delay makes it due earlier; the
    // order of asking does not matter across different turns.
    EXPECT_EQ(Matching(h.Front.Events, "use"), (std::vector<std::string>{"use p1 r0 @70", "use p0 r0 @120"}));
}

// Kind 3 selects a card and kind 4 shows an emotion. Neither has the fifty-turn lead of a card
// use: a live request made at turn 5 runs at 6, and a recorded one runs at the turn stored in it.
TEST(BattleManager, SelectionAndEmotesRunNextTurnOrExactlyAtTheirTurnInReplays) {
    {
        Harness h;
        h.Controller.Start();
        h.RunTo(5);
        EXPECT_EQ(h.Controller.RequestSelectCard(1, 2), 0);
        EXPECT_EQ(h.Controller.RequestShowEmotion(0, 9), 0);
        h.RunTo(6);
        EXPECT_EQ(Matching(h.Front.Events, "select"), std::vector<std::string>{"select p1 r0 pos2 @6"});
        EXPECT_EQ(Matching(h.Front.Events, "emotion"), std::vector<std::string>{"emotion p0 r0 e9 @6"});
    }
    {
        Harness h(Players(2), Type::Record);
        // In a replay the whole record is queued before the start, here again out of turn order.
        h.Manager->AddCommand({3, 40, 0, 0, 1});
        h.Manager->AddCommand({4, 30, 1, 0, 5});
        // Stamped 90, so it runs at 40, inside the 45 turns played below.
        h.Manager->AddCommand({2, 90, 1, 1, 2, 3, 4, 90});
        h.Controller.Start();
        h.RunTo(45);
        EXPECT_EQ(Matching(h.Front.Events, "select"), std::vector<std::string>{"select p0 r0 pos1 @40"});
        EXPECT_EQ(Matching(h.Front.Events, "emotion"), std::vector<std::string>{"emotion p1 r0 e5 @30"});
        // A human's recorded card use is reported as if it had just been requested.
        EXPECT_EQ(Matching(h.Front.Events, "requested"), std::vector<std::string>{"requested p1 card2 3,4 r1"});
        EXPECT_EQ(Matching(h.Front.Events, "use"), std::vector<std::string>{"use p1 r1 @40"});
    }
}

// Turns before the queue's earliest due turn skip it: what arrives meanwhile must still run on its own turn.
TEST(BattleManager, CommandsQueuedWhileOthersWaitRunOnTheirOwnTurn) {
    {
        Harness h;
        h.Controller.Start();
        h.RunTo(10);
        // Due at 950, this leaves a long stretch in which the queue has nothing to run. The two
        // commands added during that wait are due much sooner and must bring the next due turn
        // forward.
        h.Manager->AddCommand({2, 1000, 0, 0, 2, 10, 10, 1000});
        h.RunTo(100);
        h.Manager->AddCommand({2, 200, 1, 0, 2, 10, 10, 200});
        h.RunTo(120);
        EXPECT_EQ(h.Controller.RequestSelectCard(1, 3), 0);
        h.RunTo(960);
        // Requested at turn 120, so due at 121, well before the card use that was queued first.
        EXPECT_EQ(Matching(h.Front.Events, "select"), std::vector<std::string>{"select p1 r0 pos3 @121"});
        EXPECT_EQ(Matching(h.Front.Events, "use"), (std::vector<std::string>{"use p1 r0 @150", "use p0 r0 @950"}));
    }
    {
        Harness h(Players(2), Type::Record);
        h.Manager->AddCommand({2, 1000, 1, 0, 2, 3, 4, 1000});
        h.Controller.Start();
        h.RunTo(30);
        h.Manager->AddCommand({4, 20, 0, 0, 7});  // its turn has passed: it never shows
        h.Manager->AddCommand({4, 60, 1, 1, 8});
        h.RunTo(100);
        EXPECT_EQ(Matching(h.Front.Events, "emotion"), std::vector<std::string>{"emotion p1 r1 e8 @60"});
        // What remains is the card use due at 950 and the emotion for turn 20. A command whose
        // turn has passed is neither run nor removed, while the emotion for turn 60 left the queue
        // when it ran.
        EXPECT_EQ(h.Manager->ExecutableCommands().size(), 2u);
    }
}

TEST(BattleManager, MalformedCommandsAreDropped) {
    Harness h;
    h.Manager->AddCommand({2, 250, 0, 0, 2});          // too short for a card use
    h.Manager->AddCommand({3, 0, 2, 0, 1});            // no player 2 in this battle
    h.Manager->AddCommand({3, 0});                     // no head
    h.Manager->AddCommand({9, 0, 1, 0});               // unknown kind: kept, never executed
    // Of the four, only the unknown kind passes the checks on length and player, since those do
    // not ask whether the kind can be executed.
    EXPECT_EQ(h.Manager->ExecutableCommands().size(), 1u);
    h.Controller.Start();
    h.RunTo(3);
    EXPECT_EQ(h.Manager->ExecutableCommands().size(), 1u);
}

TEST(BattleManager, SeedShuffleAndTenDrawsPerTurn) {
    auto players = Players(2);
    players[0].Player.Id = 7;
    players[1].Player.Id = 9;
    ManagerTest::Lists lists;
    CardManager cards(lists.Cards, lists.Levels, lists.Ranks);
    Modules::Common::ManualClock clock;
    OfflineBattleController controller(clock);
    BattleEnvironment env;
    env.Cards = &cards;
    ProbeComputer probe;
    // The computers are listed by player index: player 0 has none and the probe plays for player
    // 1.
    auto manager = BattleManager::Init(controller, Type::Computer, players, {nullptr, &probe}, env, "", "", 100, nullptr);
    ASSERT_NE(manager, nullptr);
    // The result equals the given seed 100 combined by exclusive or with both player ids: 7 xor 9
    // is 14, and 100 xor 14 is 106.
    EXPECT_EQ(manager->Seed(), 106u);
    EXPECT_EQ(BattleManager::Instance(), manager.get());

    // Each deck shuffled from its own batch of the stream.
    MT19937 reference(106);
    for (std::size_t p = 0; p < 2; ++p) {
        auto deck = players[p].Deck;
        // A forward shuffle: position i swaps with itself or a later position. At i = 0 the draw
        // covers all eight cards; at i = 7 it can only be 0, so the last card stays. The draws
        // must come in this order and with these bounds to give the manager's result.
        for (std::int32_t i = 0; i < 8; ++i) {
            std::swap(deck[static_cast<std::size_t>(i)], deck[static_cast<std::size_t>(i + reference.Get(8 - i))]);
        }
        // Moves to the next batch between decks. Without it the second deck would go on drawing
        // from the first deck's batch and the comparison would fail.
        reference.UpdateTurn();
        ASSERT_EQ(manager->Players()[p].Deck.size(), 8u);
        for (std::size_t i = 0; i < 8; ++i) {
            EXPECT_EQ(manager->Players()[p].Deck[i].CardId, deck[i].CardId) << p << " " << i;
        }
    }

    // After set-up the stream restarts; turn t sees batch t + 1.
    controller.Start();
    for (int i = 0; i < 5; ++i) {
        clock.Advance(Modules::Common::TimeSpan(TurnTicks));
        manager->Update();
    }
    MT19937 stream(106);
    std::vector<std::int32_t> expected;
    for (std::size_t t = 0; t < probe.Values.size(); ++t) {
        // Advancing before the draw skips the batch a new stream starts with, so turn 0 is
        // compared with the second batch.
        stream.UpdateTurn();
        expected.push_back(stream.Get(0x7FFFFFFF));
    }
    // The expected list is built to the length of the recorded one, so two empty lists would
    // compare equal. This check rules that out.
    EXPECT_EQ(probe.Values.size(), 5u);
    EXPECT_EQ(probe.Values, expected);
    EXPECT_EQ(probe.Player, &manager->GetBackEnd()->Player(1));
    // Computer commands are executed but never logged.
    manager->AddCommand({3, 0, 1, 0, 0});
    EXPECT_TRUE(manager->CommandLog().empty());
}

TEST(BattleManager, DecksKeepTheirOrderInReplaysAndBeforeTheFirstTutorialEnds) {
    // Each pass tests one reason alone: the replay runs with the first battle finished, and the
    // computer battle runs with it unfinished.
    for (bool replay : {true, false}) {
        ManagerTest::Lists lists;
        CardManager cards(lists.Cards, lists.Levels, lists.Ranks);
        Modules::Common::ManualClock clock;
        OfflineBattleController controller(clock);
        BattleEnvironment env;
        env.Cards = &cards;
        env.IsFirstBattleFinished = replay;
        const auto players = Players(2);
        auto manager = BattleManager::Init(controller, replay ? Type::Record : Type::Computer, players, {}, env, "",
                                           "", 5, nullptr);
        ASSERT_NE(manager, nullptr);
        for (std::size_t i = 0; i < 8; ++i) {
            EXPECT_EQ(manager->Players()[1].Deck[i].CardId, players[1].Deck[i].CardId);
        }
    }
}

TEST(BattleManager, APlayerWithoutANameShowsTheEnvironmentsComputerName) {
    ManagerTest::Lists lists;
    CardManager cards(lists.Cards, lists.Levels, lists.Ranks);
    Modules::Common::ManualClock clock;
    OfflineBattleController controller(clock);
    BattleEnvironment env;
    env.Cards = &cards;
    env.ComputerName = "CPU";
    auto players = Players(2);
    players[0].Player.Name = "Alice";
    players[1].Player.Name = "";
    // The empty list leaves player 1 without a computer object, so the substituted name comes from
    // the environment alone.
    auto manager = BattleManager::Init(controller, Type::Computer, players, {}, env, "", "", 5, nullptr);
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->GetBackEnd()->Player(0).Name, "Alice");
    EXPECT_EQ(manager->GetBackEnd()->Player(1).Name, "CPU");
    // The record keeps what the player record said.
    EXPECT_EQ(manager->Players()[1].Player.Name, "");
}

// One card is removed, leaving seven. Init then returns null and no instance stays registered, so
// callers have to check the result before using it.
TEST(BattleManager, ADeckOfOtherThanEightCardsFailsInit) {
    auto players = Players(2);
    players[1].Deck.pop_back();
    Harness h(players);
    EXPECT_EQ(h.Manager, nullptr);
    EXPECT_EQ(BattleManager::Instance(), nullptr);
}

TEST(BattleManager, TeamsStageWinnerAndTimeScale) {
    {
        auto players = Players(4);
        Harness h(players);
        h.Manager.reset();
        players[0].Player.Id = 1;
        players[2].Player.Id = 50;
        ManagerTest::Lists& lists = h.Lists;
        BattleEnvironment env;
        env.Cards = &h.Cards;
        env.Leagues = &lists.Leagues;
        // This id belongs to the player at index 2, which is how the manager finds its own player
        // and, from that, its own team.
        env.LocalPlayerId = 50;
        // One point below the limit, the stage still comes from the leagues; at 5000, further
        // down, it is drawn at random instead.
        players[3].Player.RatingPoint = 4999;
        auto manager = BattleManager::Init(h.Controller, Type::Rating, players, {}, env, "", "", 3, nullptr);
        ASSERT_NE(manager, nullptr);
        EXPECT_EQ(manager->MyPlayerIndex(), 2);
        EXPECT_EQ(manager->MyTeamId(), 1);
        EXPECT_EQ(manager->EnemyTeamId(), 0);
        EXPECT_TRUE(manager->IsMirror());
        EXPECT_TRUE(manager->IsTag());
        EXPECT_EQ(manager->StageId(), 4);
        EXPECT_EQ(manager->Winner(), BattleCoreConstants::Winner::None);

        manager.reset();
        players[3].Player.RatingPoint = 5000;
        manager = BattleManager::Init(h.Controller, Type::Rating, players, {}, env, "", "", 3, nullptr);
        // The stage is the first draw of a stream freshly seeded with the battle's own seed. The
        // draw lies between 0 and 9, so adding 1 gives stages 1 to 10.
        MT19937 stream(manager->Seed());
        EXPECT_EQ(manager->StageId(), stream.Get(10) + 1);
        // Debug and None ignore the ratings and give fixed values. Each of these managers is a
        // temporary that is destroyed at the end of its statement.
        EXPECT_EQ(BattleManager::Init(h.Controller, Type::Debug, players, {}, env, "", "", 3, nullptr)->StageId(), -1);
        EXPECT_EQ(BattleManager::Init(h.Controller, Type::None, players, {}, env, "", "", 3, nullptr)->StageId(), 0);
    }
    {
        Harness h;
        EXPECT_EQ(h.Manager->StageId(), 1);
        h.Controller.Start();
        h.Controller.OfflineClock().SetSpeedRate(2.0f);
        EXPECT_EQ(h.Manager->TimeScale(), 2.0f);
        // Recovery reports a time scale of 0 whatever speed the clock was set to.
        h.Manager->ResetBattle(10, nullptr);
        EXPECT_EQ(h.Manager->GetStatus(), BattleManager::Status::Recover);
        EXPECT_EQ(h.Manager->TimeScale(), 0.0f);
        h.Manager->OnExited();
        // Leaving the battle gives the normal rate 1, not the doubled rate set before the reset.
        EXPECT_EQ(h.Manager->TimeScale(), 1.0f);
    }
}

// The pause sources are tracked separately, so the clock runs again only after both have been
// resumed.
TEST(BattleManager, PauseSourcesHoldTheOfflineClock) {
    Harness h;
    h.Controller.Start();
    h.RunTo(3);
    h.Manager->OnApplicationPaused(BattleManager::ApplicationPaused);
    h.Manager->OnApplicationPaused(BattleManager::ApplicationUnfocused);
    EXPECT_EQ(h.Manager->TimeScale(), 0.0f);
    // A hundred turns' worth of time passes in each of the two paused frames. It is discarded
    // rather than caught up: after the resume, two turns of time lead from turn 3 to turn 5.
    h.Frame(100 * TurnTicks);
    h.Manager->OnApplicationResumed(BattleManager::ApplicationPaused);
    EXPECT_EQ(h.Manager->TimeScale(), 0.0f);
    h.Frame(100 * TurnTicks);
    EXPECT_EQ(h.Controller.TurnManager().LastTurn(), 3);
    h.Manager->OnApplicationResumed(BattleManager::ApplicationUnfocused);
    EXPECT_EQ(h.Manager->TimeScale(), 1.0f);
    h.Frame(2 * TurnTicks);
    EXPECT_EQ(h.Controller.TurnManager().LastTurn(), 5);
}

TEST(BattleManager, RecoveryReplaysOnlySurvivingObjectsInSequenceOrder) {
    Harness h;
    h.Controller.Start();
    h.RunTo(20);
    const std::vector<CommandArray> log;
    // The target lies beyond the 20 turns already played, so recovery also has to simulate turns
    // that never ran live.
    h.Manager->ResetBattle(30, &log);
    auto& pools = h.Manager->Pools();
    constexpr std::int32_t gone = 0x7E570001;
    constexpr std::int32_t kept = 0x7E570002;
    // Messages handed over during recovery are held back until it ends. The first unit is
    // destroyed again further down, so both its creation and its destruction should disappear.
    h.Manager->OnBackEndMessage(Msg::CreateUnit::Create(pools, 1, 0, gone, 0, 0, 0, "A", "A", {3, 3}));
    h.Manager->OnBackEndMessage(Msg::CreateUnit::Create(pools, 1, 0, kept, 0, 0, 0, "B", "B", {3, 3}));
    h.Manager->OnBackEndMessage(Msg::BattleFinish::Create(pools, 2, 1));
    h.Manager->OnBackEndMessage(Msg::DestroyUnit::Create(pools, 2, gone));
    h.Manager->OnBackEndMessage(Msg::FieldResetPaint::Create(pools, 3, {}));
    // Removes what the front end received before the reset, so the count of 14 below covers the
    // recovery alone.
    h.Front.Messages.clear();
    h.Frame();
    EXPECT_EQ(h.Manager->GetStatus(), BattleManager::Status::Play);
    EXPECT_EQ(h.Controller.TurnManager().LastTurn(), 30);
    EXPECT_EQ(Matching(h.Front.Events, "reset").size(), 1u);
    EXPECT_EQ(h.Front.Events.back(), "restarted");
    // The six towers of the new simulation, the surviving object, then the finish message.
    // In sequence order: the six towers of the new simulation, the surviving object, the finish
    // message, then what the towers did during the re-run (turn 1: invincibility ends).
    ASSERT_EQ(h.Front.Messages.size(), 14u);
    // Each recorded message begins with its sequence id followed by a space, so the towers must
    // carry ids 0 to 5.
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(h.Front.Messages[i].rfind(std::to_string(i) + " ", 0), 0u) << h.Front.Messages[i];
        EXPECT_NE(h.Front.Messages[i].find("CreateUnit"), std::string::npos);
    }
    EXPECT_NE(h.Front.Messages[6].find("7E570002"), std::string::npos);
    EXPECT_NE(h.Front.Messages[6].find(" B"), std::string::npos);
    EXPECT_NE(h.Front.Messages[7].find("BattleFinish"), std::string::npos);
    for (std::size_t i = 8; i < 14; ++i) {
        EXPECT_NE(h.Front.Messages[i].find("FlagsChanged"), std::string::npos) << h.Front.Messages[i];
    }
    // The conversion reads the leading number and stops at the space, so this compares sequence
    // ids only.
    EXPECT_TRUE(std::is_sorted(h.Front.Messages.begin(), h.Front.Messages.end(), [](const auto& a, const auto& b) {
        return std::stoi(a) < std::stoi(b);
    }));
    EXPECT_FALSE(AnyContains(h.Front.Messages, "7E570001"));
}

// Spell and unit share one id, so a filter that looked at the id alone would drop the living unit
// with the dead spell or mix up their messages.
TEST(BattleManager, ARecoveryKeepsEveryObjectOfASharedSummonIdInSequenceOrder) {
    // A spell stamped at turn T and a unit placed at T + 50 by the same player both take the id
    // of player 0's first hand object born at T.
    constexpr std::int32_t T = 400;
    constexpr std::int32_t Fireball = 1;
    constexpr std::int32_t Knight = 2;
    BattleOptions options;
    options.AllCardUsable = true;
    Harness h(Players(2), Type::Computer, 12345, &options);
    h.Controller.Start();
    h.RunTo(10);
    h.Manager->AddCommand({2, T, 0, 0, Fireball, 80, 19, T});
    // Stamped 450, the unit's command runs at turn 400, which is T. The spell's id comes from its
    // stamp, also 400, although its command runs at 350. That is how the two ids meet.
    h.Manager->AddCommand({2, T + 50, 0, 1, Knight, 20, 19, T + 50});
    constexpr std::int32_t Last = T + 600;
    h.RunTo(Last);
    char hex[16];
    // For T = 400, hexadecimal 190, the text is [01900100]. It takes ten characters and a
    // terminator, so the buffer of 16 is large enough.
    std::snprintf(hex, sizeof hex, "[%08X]", static_cast<unsigned>((T << 16) | 0x100));
    // The messages about that id, without their sequence ids.
    const auto about = [&](const std::vector<std::string>& messages) {
        std::vector<std::string> out;
        for (const std::string& m : messages) {
            if (m.find(hex) != std::string::npos) {
                // The sequence id is cut off because only the content and order of these messages
                // are compared between the live run and the recovery.
                out.push_back(m.substr(m.find(' ') + 1));
            }
        }
        return out;
    };
    const std::vector<std::string> live = about(h.Front.Messages);
    // These three checks confirm that the shared id really occurred and that the spell ended;
    // otherwise the comparison after the reset could pass without testing anything.
    ASSERT_TRUE(AnyContains(live, "CreateSpell")) << hex;
    ASSERT_TRUE(AnyContains(live, "CreateUnit")) << hex;
    ASSERT_TRUE(AnyContains(live, "DestroySpell")) << "the spell is gone, the unit lives on";

    h.Front.Messages.clear();
    h.Manager->ResetBattle(Last, nullptr);
    // A recovery this long may need more than one frame, so the loop waits for the status to
    // change.
    while (h.Manager->GetStatus() == BattleManager::Status::Recover) {
        h.Frame();
    }
    EXPECT_EQ(h.Controller.TurnManager().LastTurn(), Last);
    // No log was passed to the reset, yet both card uses take effect again. The destroyed spell's
    // messages are kept too, because the unit with the same id is still alive.
    EXPECT_EQ(about(h.Front.Messages), live);
    EXPECT_TRUE(std::is_sorted(h.Front.Messages.begin(), h.Front.Messages.end(), [](const auto& a, const auto& b) {
        return std::stoi(a) < std::stoi(b);
    }));
}

TEST(BattleManager, ResetBattleDropsWhatAnEarlierRunBuffered) {
    Harness h;
    // Not started: the set-up's own tower messages are buffered, plus a stale object and finish.
    auto& pools = h.Manager->Pools();
    auto stale = Msg::CreateUnit::Create(pools, 1, 0, 0x7E570003, 0, 0, 0, "Stale", "Stale", {3, 3});
    auto finish = Msg::BattleFinish::Create(pools, 2, 0);
    // The raw pointers are taken before ownership moves to the manager, so the test can look at
    // the same message objects after the reset.
    const auto* staleRaw = stale.get();
    const auto* finishRaw = finish.get();
    h.Manager->OnBackEndMessage(std::move(stale));
    h.Manager->OnBackEndMessage(std::move(finish));

    h.Manager->ResetBattle(0, nullptr);
    // Given back to their pools at once.
    EXPECT_EQ(staleRaw->SeqId(), -1);
    EXPECT_EQ(finishRaw->SeqId(), -1);
    h.Frame();
    EXPECT_EQ(h.Manager->GetStatus(), BattleManager::Status::Play);
    EXPECT_FALSE(AnyContains(h.Front.Messages, "7E570003"));
    EXPECT_FALSE(AnyContains(h.Front.Messages, "BattleFinish"));
    // Six means one creation for each tower of the new simulation. Had the set-up's buffered tower
    // messages survived the reset, they would have been delivered as well.
    EXPECT_EQ(h.Front.Messages.size(), 6u);
}

TEST(BattleManager, StatusHashEveryThousandTurnsReachesTheController) {
    struct HashController final : OfflineBattleController {
        using OfflineBattleController::OfflineBattleController;
        // Stands in for the real request and records which player reported which hash, so the
        // calls can be counted afterwards.
        void RequestSyncChek(std::int32_t p, std::int32_t hash) override { Hashes.emplace_back(p, hash); }
        std::vector<std::pair<std::int32_t, std::int32_t>> Hashes;
    };
    ManagerTest::Lists lists;
    CardManager cards(lists.Cards, lists.Levels, lists.Ranks);
    Modules::Common::ManualClock clock;
    HashController controller(clock);
    BattleEnvironment env;
    env.Cards = &cards;
    env.LocalPlayerId = 101;
    auto manager = BattleManager::Init(controller, Type::Computer, Players(2), {}, env, "", "", 8, nullptr);
    controller.Start();
    clock.Advance(Modules::Common::TimeSpan(TurnTicks));
    manager->Update();
    // All 2500 turns are covered by a single update, so the hashes must be taken at each
    // thousandth turn within the catch-up and not once per update.
    clock.Advance(Modules::Common::TimeSpan(2500 * TurnTicks));
    manager->Update();
    ASSERT_EQ(controller.Hashes.size(), 3u);  // turns 0, 1000, 2000
    for (const auto& [p, hash] : controller.Hashes) {
        EXPECT_EQ(p, 1);
        // All three hashes are compared with the state at the end of the run. This works because
        // no commands are given and the hash stays the same throughout.
        EXPECT_EQ(hash, manager->GetBackEnd()->CreateBattleStatusHash());
    }
    EXPECT_EQ(manager->LastBattleStatusTurn(1), 2000);
}

// The sampler settles most turns from the last one it checked; a reset that runs earlier turns
// again must be seen afresh from turn 0, though the re-run passes the same multiples.
TEST(BattleManager, TheTurnSamplerSeesEveryMultipleAgainAfterAReset) {
    Harness h;
    std::vector<std::int32_t> sampled;
    h.Manager->SetTurnSampler(7, [&](std::int32_t turn) { sampled.push_back(turn); });
    h.Controller.Start();
    h.RunTo(40);
    EXPECT_EQ(sampled, (std::vector<std::int32_t>{0, 7, 14, 21, 28, 35}));

    sampled.clear();
    // Running again up to turn 33 passes 0 to 28 a second time; playing on to 43 then adds 35 and
    // 42.
    h.Manager->ResetBattle(33, nullptr);
    h.RunTo(43);
    EXPECT_EQ(sampled, (std::vector<std::int32_t>{0, 7, 14, 21, 28, 35, 42}));

    // An interval of zero has no multiples, so it is refused with an exception.
    EXPECT_THROW(h.Manager->SetTurnSampler(0, [](std::int32_t) {}), std::invalid_argument);
    sampled.clear();
    // An empty function switches sampling off. With an interval of 1 every further turn would be
    // due, so the sampler must not try to call it.
    h.Manager->SetTurnSampler(1, {});
    h.RunTo(45);
    EXPECT_TRUE(sampled.empty());
}
