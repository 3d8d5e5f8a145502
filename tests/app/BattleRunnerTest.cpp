/*
 * Plays whole battles in process through RunBattle and drives the command line through RunMain,
 * then judges them mostly by comparison: one run of a seed against another, the record file
 * against the returned result, a replay's printed lines against the battle's. RunMain gets string
 * streams for its output and errors, so the Cli tests can check text and exit code without
 * starting a program. Record files go under ZV_BINARY_DIR and stay there after the tests, so a
 * test that reads one back must first make sure it is fresh.
 */
#include "app/BattleRunner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "app/Cli.h"
#include "json/JsonMapper.h"
#include "schema/BattleRecord.h"

using namespace Zorvane::App;

namespace {

// Sets only players, seed and speed and leaves the other options at their defaults, so two calls
// differ in nothing but the arguments.
BattleRunResult RunOnce(std::int32_t players, std::uint32_t seed, float speed = 10.0f) {
    BattleRunOptions options;
    options.Players = players;
    options.Seed = seed;
    options.Speed = speed;
    return RunBattle(options, BuiltinDataFolder(), {});
}

}  // namespace

TEST(BattleRunner, OneSeedGivesOneBattleForTwoAndFourPlayers) {
    for (std::int32_t players : {2, 4}) {
        const BattleRunResult a = RunOnce(players, 424242);
        // The second battle runs in the same process right after the first, so state left behind
        // by the first that changes the play shows up here as a mismatch.
        const BattleRunResult b = RunOnce(players, 424242);
        EXPECT_EQ(a.MessageDigest, b.MessageDigest) << players;
        EXPECT_EQ(a.StatusHashes, b.StatusHashes) << players;
        EXPECT_EQ(a.WinnerTeamId, b.WinnerTeamId) << players;
        EXPECT_EQ(a.CardsPlayed[0], b.CardsPlayed[0]) << players;
        EXPECT_EQ(a.CardsPlayed[1], b.CardsPlayed[1]) << players;
        // The computers really play on both sides: a card about every 100 to 300 turns each.
        EXPECT_GT(a.CardsPlayed[0], 10) << players;
        EXPECT_GT(a.CardsPlayed[1], 10) << players;
        // Decided, with a status hash for turns 0, 1000, ... up to the last turn.
        EXPECT_NE(a.WinnerTeamId, -1);
        // The division drops the remainder and the 1 counts turn 0: a last turn of 18000 needs 19
        // hashes, one of 17999 needs 18.
        EXPECT_EQ(a.StatusHashes.size(), static_cast<std::size_t>(a.LastTurn / 1000 + 1));
        EXPECT_EQ(a.MessageDigest.size(), 32u);
    }
}

TEST(BattleRunner, TheComputerNameComesFromTheDataFoldersStringTable) {
    EXPECT_EQ(LocalizedComputerName(BuiltinDataFolder()), "Computer");
    // A folder without a string table: every text reads as empty.
    EXPECT_EQ(LocalizedComputerName(std::filesystem::path(ZV_BINARY_DIR) / "no-such-folder"), "");
}

TEST(BattleRunner, TheSpeedRateChangesFramesNotTheBattle) {
    const BattleRunResult slow = RunOnce(2, 99, 1.0f);
    const BattleRunResult fast = RunOnce(2, 99, 25.0f);
    EXPECT_EQ(slow.MessageDigest, fast.MessageDigest);
    EXPECT_EQ(slow.StatusHashes, fast.StatusHashes);
    // The speeds differ by a factor of 25; asking for more than 20 leaves slack for frames that do
    // not shrink with the speed. If the fast run takes 100 frames, the slow one must take over
    // 2000.
    EXPECT_GT(slow.Frames, fast.Frames * 20);
}

TEST(BattleRunner, WritesTheBattleRecord) {
    const auto path = std::filesystem::path(ZV_BINARY_DIR) / "battle_runner_record.json";
    // Without this, a run that wrote nothing could pass on the file of an earlier one. Removing a
    // file that is not there is no error.
    std::filesystem::remove(path);
    BattleRunOptions options;
    options.Players = 4;
    options.Seed = 5;
    options.RecordFile = path;
    const BattleRunResult result = RunBattle(options, BuiltinDataFolder(), {});
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    const auto record = Zorvane::Json::JsonMapper::ToObject<Zorvane::JsonSchema::BattleRecord>(text.str());
    // The record's Time carries the seed, not a clock reading.
    EXPECT_EQ(record.Time, 5);
    EXPECT_EQ(record.WinnerTeamId, result.WinnerTeamId);
    EXPECT_EQ(record.BattlePoints, (std::vector<std::int32_t>{result.Points[0], result.Points[1]}));
    // This has to stop the test on failure, because the next line indexes the fourth player.
    ASSERT_EQ(record.Players.size(), 4u);
    EXPECT_EQ(record.Players[3].Deck.size(), 8u);
    // Computer places, to be played again by computers in a replay.
    for (const auto& player : record.Players) {
        EXPECT_LT(player.Player.Id, 1);
    }
    EXPECT_TRUE(record.Commands.empty());

    // Opening a file for writing does not create its parent folder, so the path alone makes this
    // otherwise unchanged run fail.
    options.RecordFile = std::filesystem::path(ZV_BINARY_DIR) / "no-such-folder" / "record.json";
    EXPECT_THROW(RunBattle(options, BuiltinDataFolder(), {}), std::ios_base::failure);
}

TEST(BattleRunner, ABattleThatDoesNotEndIsAFailureNotAResult) {
    BattleRunOptions options;
    options.Seed = 3;
    // The low cap forces the failure whatever the seed does, and it stays set for the runs below.
    options.FrameCap = 100;
    EXPECT_THROW(RunBattle(options, BuiltinDataFolder(), {}), std::runtime_error);
    for (float speed : {0.001f, 1e-30f, 0.0f, 100'001.0f}) {
        options.Speed = speed;
        // std::invalid_argument is a logic_error, not a runtime_error, so a battle that started
        // and then hit the frame cap could not pass for a speed refused up front.
        EXPECT_THROW(RunBattle(options, BuiltinDataFolder(), {}), std::invalid_argument) << speed;
    }
    // The slowest accepted rate: its first frames run, nothing fails up front.
    options.Speed = MinSpeed;
    EXPECT_THROW(RunBattle(options, BuiltinDataFolder(), {}), std::runtime_error);
}

TEST(Cli, BadArgumentsGiveTheUsageAndExitCodeTwo) {
    // Each entry is a command line without the program name. Among the seeds, 4294967296 is 2^32,
    // one more than 32 unsigned bits hold, and 12x begins like a number, so parsing must reach the
    // end of the text. The speed nan compares false with any bound, so a check for too low or too
    // high alone would let it through.
    const std::vector<std::vector<std::string>> bad = {
        {"fight"},
        {"--data-dir"},
        {"--timeout", "0"},
        {"--timeout", "soon"},
        {"--window-size", "2"},
        {"--api-server", "https://api.test"},
        {"--account-file", "acct"},
        // file:// is the built-in mirror's alone, never named from outside.
        {"--api-server", "file:///tmp", "--resource-server", "file:///tmp"},
        {"battle", "--players"},
        {"battle", "--players", "3"},
        {"battle", "--players", "two"},
        {"battle", "--seed", "-1"},
        {"battle", "--seed", "4294967296"},
        {"battle", "--seed", "12x"},
        {"battle", "--speed", "0"},
        {"battle", "--speed", "-2"},
        {"battle", "--speed", "nan"},
        {"battle", "--speed", "200000"},
        // Too slow to end within the frame cap, and one whose turn would outgrow the clock.
        {"battle", "--speed", "0.001"},
        {"battle", "--speed", "1e-30"},
        {"battle", "--record", ""},
        {"battle", "--verbose"},
    };
    for (const auto& args : bad) {
        // Fresh streams for each line, or the usage printed for an earlier one would satisfy the
        // search below.
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(RunMain(args, out, err, false), ExitUsage) << (args.empty() ? "" : args.back());
        EXPECT_NE(err.str().find("usage: zorvane"), std::string::npos);
        EXPECT_TRUE(out.str().empty());
    }
}

TEST(Cli, AskedForHelpAnywhereOnTheLineItPrintsTheUsageAndSucceeds) {
    const std::vector<std::vector<std::string>> asks = {
        {"--help"},
        {"-h"},
        {"help"},
        // After other options, even ones that would run something or be refused.
        {"--data-dir", "/nonexistent/x", "--help"},
        {"--window", "-h"},
        {"--timeout", "nan", "--help"},
        {"battle", "--seed", "1", "--help"},
        {"battle", "--players", "3", "-h"},
        {"replay", "--help"},
    };
    for (const auto& ask : asks) {
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(RunMain(ask, out, err, false), ExitOk) << ask.back() << " after " << ask.size() - 1;
        // Searching backwards from position 0 can match only at the very start, so nothing may
        // come before the usage. Here it goes to the output, while bad arguments send it to the
        // errors.
        EXPECT_EQ(out.str().rfind("usage: zorvane", 0), 0u) << ask.front();
        EXPECT_TRUE(err.str().empty()) << ask.front() << ": " << err.str();
    }
}

TEST(Cli, PrintsTheResult) {
    std::ostringstream out;
    std::ostringstream err;
    ASSERT_EQ(RunMain({"battle", "--players", "4", "--seed", "17", "--speed", "0.5"}, out, err, false), ExitOk)
        << err.str();
    const std::string text = out.str();
    // Apart from the player count and seed passed in above, only labels are looked for, so a
    // change in how battles turn out does not break this test.
    for (const char* part : {"battle: 4 players, seed 17", "winner: ", "points: team 0 ", "towers left: team 0 ",
                             "cards played: team 0 ", "message digest: ", "state digest: "}) {
        EXPECT_NE(text.find(part), std::string::npos) << part;
    }
    // No progress bar off a terminal.
    EXPECT_EQ(text.find('\r'), std::string::npos);
}

namespace {

// Returns the whole line that starts with the key, without its line break. The leading line break
// in the search keeps a key from matching in mid-line, and also means the very first line of the
// text is never found.
std::string Line(const std::string& text, const std::string& key) {
    const auto at = text.find("\n" + key + ": ");
    if (at == std::string::npos) {
        return "(no " + key + ")";
    }
    // In "battle: x\nwinner: 0\n" the match is at 9 and the next break at 19, so 9 characters from
    // 10 on give "winner: 0". On a last line without a break the length comes out huge and substr
    // cuts it at the end of the text.
    return text.substr(at + 1, text.find('\n', at + 1) - at - 1);
}

// Truncating matters because the bad records below share one path: a shorter text must not keep
// the tail of the one before. The stream closes on return, so the file is complete before a replay
// opens it.
void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

}  // namespace

TEST(Cli, AReplayOfTheWrittenRecordAgreesWithTheBattle) {
    for (const char* players : {"2", "4"}) {
        const auto path = std::filesystem::path(ZV_BINARY_DIR) / (std::string("cli_replay_") + players + ".json");
        std::ostringstream battleOut;
        std::ostringstream err;
        ASSERT_EQ(RunMain({"battle", "--players", players, "--seed", "31337", "--record", path.string()}, battleOut, err,
                          false),
                  ExitOk)
            << err.str();
        std::ostringstream replayOut;
        ASSERT_EQ(RunMain({"replay", path.string()}, replayOut, err, false), ExitOk) << err.str();
        for (const char* key : {"winner", "points", "message digest", "state digest"}) {
            EXPECT_EQ(Line(replayOut.str(), key), Line(battleOut.str(), key)) << key;
        }
        // The replay's own verdict against the recorded result, beside the line-by-line comparison
        // made above.
        EXPECT_NE(replayOut.str().find("(agrees)"), std::string::npos) << replayOut.str();
    }
}

TEST(Cli, AReplayRefusesWhatItCannotReplayFaithfully) {
    const auto dir = std::filesystem::path(ZV_BINARY_DIR);
    const auto good = dir / "cli_replay_good.json";
    std::ostringstream ignored;
    std::ostringstream err;
    ASSERT_EQ(RunMain({"battle", "--seed", "8", "--record", good.string()}, ignored, err, false), ExitOk);
    std::ifstream in(good);
    std::stringstream text;
    text << in.rdbuf();
    const std::string record = text.str();
    // Edits a copy at the first match only. If the record does not contain the text, find gives
    // npos and string::replace throws, so a renamed key fails the test instead of leaving the
    // record unedited.
    const auto replace = [&record](const std::string& from, const std::string& to) {
        std::string r = record;
        r.replace(r.find(from), from.size(), to);
        return r;
    };
    // A winner the battle did not reach: the recorded one moved on by one (-1..2 stay valid).
    const std::string winnerKey = "\"winner_team_id\":";
    const std::size_t winnerAt = record.find(winnerKey) + winnerKey.size();
    const int recordedWinner = std::stoi(record.substr(winnerAt));
    std::string editedWinner = record;
    // Recorded winners -1, 0, 1 and 2 become 1, 2, 0 and 1, never the same value. The replaced
    // length is that of the number as printed, two characters for -1, which relies on the record
    // having no space after the colon.
    editedWinner.replace(winnerAt, std::to_string(recordedWinner).size(), std::to_string((recordedWinner + 2) % 3));
    struct Case {
        const char* name;
        std::string text;
        const char* message;
    };
    // The unknown card stays well-formed JSON: "card_id":12 would become "card_id":7777,"x":12,
    // with the old value moved to a spare key, so the refusal is not about syntax.
    const Case cases[] = {
        {"malformed", record.substr(0, record.size() / 2), "Battle record refused"},
        {"unknown card", replace("\"card_id\":", "\"card_id\":7777,\"x\":"), "Battle record refused"},
        {"edited result", editedWinner, "does not reach the result"},
    };
    for (const Case& c : cases) {
        const auto path = dir / "cli_replay_bad.json";
        WriteFile(path, c.text);
        std::ostringstream out;
        std::ostringstream errors;
        EXPECT_EQ(RunMain({"replay", path.string()}, out, errors, false), ExitFailure) << c.name;
        EXPECT_NE(errors.str().find(c.message), std::string::npos) << c.name << ": " << errors.str();
    }
    std::ostringstream out;
    std::ostringstream errors;
    EXPECT_EQ(RunMain({"replay", (dir / "no-such-record.json").string()}, out, errors, false), ExitFailure);
    // These lines are wrong in themselves, so they give the usage code, while a well-formed line
    // naming a file that does not exist gives the failure code above.
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"replay"}, {"replay", "a", "b"}, {"replay", ""}, {"replay", "--speed"}}) {
        EXPECT_EQ(RunMain(args, out, errors, false), ExitUsage) << args.size();
    }
}
