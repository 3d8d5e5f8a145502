/*
 * Replays recorded battles and compares how they end with a manifest, so that a change in the
 * battle's behaviour fails a test. The records are checked from two sides: the committed files are
 * replayed and must reach the listed digest, points and winner, and the scripted battles are
 * played anew and must write the same text. Other tests compare the cards played with the script
 * and feed the manifest reader good and bad lines. The battle tests share one set of battle data.
 */
#include "debug/GoldenRecords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <vector>

#include "schema/BattleRecordValidation.h"

using namespace Modules::Debug;

namespace {

// Starts from ZV_SOURCE_DIR and not from the working directory, so the committed files are read in
// place.
const std::filesystem::path Folder = std::filesystem::path(ZV_SOURCE_DIR) / "tests" / "fixtures" / "records";
// Begins with a semicolon because it follows the record's file name in the failure messages.
constexpr const char* Regenerate = "; if the battle changed on purpose, run scripts/regen-golden-records.sh";

// The data is built on the first call and then shared as const, so the battles do not each load it
// again.
const BattleData& Data() {
    static const BattleData data(ZV_MASTERDATA_SAMPLES);
    return data;
}

}  // namespace

TEST(GoldenRecords, EveryRecordOfTheManifestReplaysToItsExpectedEnd) {
    const auto entries = ReadManifest(Folder / "manifest.txt");
    // An empty manifest would skip the loop and with it every comparison.
    ASSERT_FALSE(entries.empty());
    std::set<std::size_t> playerCounts;
    for (const ManifestEntry& entry : entries) {
        const std::string text = ReadTextFile(Folder / entry.File, Zorvane::JsonSchema::BattleRecordLimits::MaxTextBytes);
        ReplayOptions options;
        // Kept for the failure message below, which dumps the last snapshot so that a mismatch
        // shows the battle's state and not just two digests.
        options.KeepSnapshots = true;
        options.MakeComputer = GoldenComputers();
        const ReplayResult replay = ReplayRecord(text, Data(), options);
        playerCounts.insert(replay.Record.Players.size());

        // gtest evaluates the streamed message only when the check fails. A trace may have no
        // samples, or a last sample without a snapshot, so both are tested before the dereference.
        EXPECT_EQ(DigestText(replay.FinalDigest), DigestText(entry.FinalDigest))
            << entry.File << Regenerate << "\nfinal state:\n"
            << (replay.Trace.Samples.empty() || !replay.Trace.Samples.back().Snapshot
                    ? std::string()
                    : Dump(*replay.Trace.Samples.back().Snapshot));
        EXPECT_EQ(replay.Points[0], entry.Points[0]) << entry.File << Regenerate;
        EXPECT_EQ(replay.Points[1], entry.Points[1]) << entry.File << Regenerate;
        EXPECT_EQ(replay.WinnerTeamId, entry.WinnerTeamId) << entry.File << Regenerate;
        // The record's own account of the battle agrees with its replay.
        EXPECT_EQ(replay.Record.BattlePoints, (std::vector<std::int32_t>{replay.Points[0], replay.Points[1]}))
            << entry.File;
        EXPECT_EQ(replay.Record.WinnerTeamId, replay.WinnerTeamId) << entry.File;
    }
    // Records of both sizes must be present: removing the last four-player battle fails here even
    // if all the others replay well.
    EXPECT_EQ(playerCounts, (std::set<std::size_t>{2, 4}));
}

TEST(GoldenRecords, TheCommittedRecordsAreWhatTheGoldenBattlesWriteToday) {
    const auto entries = ReadManifest(Folder / "manifest.txt");
    // Manifest entries and golden battles are paired by index. The counts must therefore match
    // before the loop, and the order of the manifest's lines must follow that of GoldenBattles.
    ASSERT_EQ(entries.size(), GoldenBattles().size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const GoldenBattle& battle = GoldenBattles()[i];
        ASSERT_EQ(entries[i].File, battle.File);
        const GoldenRun live = PlayGoldenBattle(battle, Data());
        // The text is compared whole, so a change in how a record is written fails here even if
        // the battle runs as before.
        EXPECT_EQ(live.RecordText, ReadTextFile(Folder / battle.File, 1u << 20)) << battle.File << Regenerate;
        EXPECT_EQ(DigestText(live.FinalDigest), DigestText(entries[i].FinalDigest)) << battle.File << Regenerate;
    }
}

TEST(GoldenRecords, TheScriptedHumansPlayTheCardsTheyChoose) {
    for (const GoldenBattle& battle : GoldenBattles()) {
        const GoldenRun live = PlayGoldenBattle(battle, Data());
        // The seats index this vector below, so a wrong size must stop the test first.
        ASSERT_EQ(live.CardsPlayed.size(), static_cast<std::size_t>(battle.Players)) << battle.File;
        std::vector<std::int32_t> chosen(static_cast<std::size_t>(battle.Players), 0);
        std::vector<std::int32_t> late(static_cast<std::size_t>(battle.Players), 0);
        for (const ScriptedCommand& c : battle.Commands) {
            // Turn 17849 still counts as chosen, since 17849 + 150 = 17999; turn 17850 reaches
            // 18000 and counts as late. A seat number outside the battle makes at() throw.
            if (c.What == ScriptedCommand::Kind::UseCard) {
                // A card asked for in the last seconds may run only after the battle's end.
                ++(c.Turn + 150 < 18000 ? chosen : late).at(static_cast<std::size_t>(c.Player));
            }
        }
        for (std::size_t seat = 0; seat < chosen.size(); ++seat) {
            const bool computer = std::find(battle.ComputerSeats.begin(), battle.ComputerSeats.end(), seat) !=
                                  battle.ComputerSeats.end();
            // The bounds are counted from the script's commands, so they are applied only to the
            // seats that no computer plays.
            if (computer) {
                continue;
            }
            // With 10 chosen and 2 late cards, 10 to 12 played ones pass. Fewer means that a card
            // asked for in time was not played, more that one was played without being asked for.
            EXPECT_GE(live.CardsPlayed[seat], chosen[seat]) << battle.File << " seat " << seat;
            EXPECT_LE(live.CardsPlayed[seat], chosen[seat] + late[seat]) << battle.File << " seat " << seat;
        }
    }
}

TEST(GoldenRecords, AMalformedManifestLineNamesItsLine) {
    const auto path = std::filesystem::path(ZV_BINARY_DIR) / "golden_manifest_test.txt";
    // One fault in each text: a missing field, a digest with the letter g, a field too many, and a
    // file name that leads out of the folder.
    for (const char* text : {"a.json 0123456789abcdef 1 2\n", "# ok\na.json 0123456789abcdeg 1 2 0\n",
                             "a.json 0123456789abcdef 1 2 0 extra\n", "../a.json 0123456789abcdef 1 2 0\n"}) {
        {
            // The inner block destroys the stream, which writes and closes the file before
            // ReadManifest opens it.
            std::ofstream out(path);
            out << text;
        }
        try {
            ReadManifest(path);
            // Reached only when the bad line was accepted without an exception.
            ADD_FAILURE() << text;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("golden_manifest_test.txt:"), std::string::npos) << e.what();
        }
    }
    {
        std::ofstream out(path);
        // The comment line, the blank line and the comment after the fields must all be skipped,
        // which leaves one entry. Points may be negative.
        out << "# comment\n\na.json 0123456789abcdef 1 -2 2  # trailing\n";
    }
    const auto entries = ReadManifest(path);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].FinalDigest, 0x0123456789abcdefull);
    EXPECT_EQ(entries[0].Points[1], -2);
    EXPECT_EQ(entries[0].WinnerTeamId, 2);
}
