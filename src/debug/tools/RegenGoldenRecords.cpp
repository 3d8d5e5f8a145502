// regen_golden_records DATA_FOLDER OUT_FOLDER: plays every golden battle live, replays the record
// it wrote, refuses to write anything when the replay departs from the live battle, and otherwise
// writes the records and the manifest with their final digests, points and winners.

#include <exception>
#include <fstream>
#include <iostream>
#include <vector>

#include "debug/GoldenRecords.h"

// Exit codes: 0 when all files are written, 1 for a departing replay, a failed write or an
// exception, 2 for a wrong argument count.
int main(int argc, char** argv) {
    using namespace Modules::Debug;
    if (argc != 3) {
        std::cerr << "usage: regen_golden_records DATA_FOLDER OUT_FOLDER\n";
        return 2;
    }
    try {
        const BattleData data(argv[1]);
        const std::filesystem::path out = argv[2];
        std::vector<ManifestEntry> entries;
        // File texts wait in memory until the last battle has passed, so a mismatch in any of them
        // returns before the output folder is touched.
        std::vector<std::pair<std::string, std::string>> files;
        for (const GoldenBattle& battle : GoldenBattles()) {
            const GoldenRun live = PlayGoldenBattle(battle, data);
            ReplayOptions options;
            options.KeepSnapshots = true;
            options.MakeComputer = GoldenComputers();
            const ReplayResult replay = ReplayRecord(live.RecordText, data, options);
            // The traces are compared first because a mismatch there can be printed in detail; the
            // check after it covers the end values.
            if (const auto mismatch = FirstMismatch(live.Trace, replay.Trace)) {
                std::cerr << battle.File << ": the replay departs from the live battle\n" << mismatch->ToString();
                return 1;
            }
            if (replay.FinalDigest != live.FinalDigest || replay.MessageDigest != live.MessageDigest ||
                replay.WinnerTeamId != live.WinnerTeamId) {
                std::cerr << battle.File << ": the replay ends differently from the live battle\n";
                return 1;
            }
            ManifestEntry e;
            e.File = battle.File;
            e.FinalDigest = replay.FinalDigest;
            e.Points[0] = replay.Points[0];
            e.Points[1] = replay.Points[1];
            e.WinnerTeamId = replay.WinnerTeamId;
            entries.push_back(e);
            files.emplace_back(battle.File, live.RecordText);
        }
        // Added last, so the manifest is written after the records it lists.
        files.emplace_back("manifest.txt", ManifestText(entries));
        // Makes missing parent folders too, and accepts a folder that already exists.
        std::filesystem::create_directories(out);
        for (const auto& [name, text] : files) {
            // Binary mode keeps line ends as they are in the text, so the files are the same bytes
            // on each platform.
            std::ofstream file(out / name, std::ios::binary | std::ios::trunc);
            file << text;
            // Closing flushes the buffer, so an error that shows only then, such as a full disk,
            // is caught by the test below.
            file.close();
            if (!file) {
                std::cerr << "regen_golden_records: cannot write " << (out / name).string() << "\n";
                return 1;
            }
            std::cout << "wrote " << (out / name).string() << "\n";
        }
    } catch (const std::exception& e) {
        std::cerr << "regen_golden_records: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
