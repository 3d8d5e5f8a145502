/*
 * Tests how the record manager keeps replays on disk, when it throws them away and how it
 * remembers replay ids. Replays go through real files in a temporary folder, where a list file has
 * a ".created" file beside it with the time of its first record. The start-up check compares that
 * time with the newest master data file, so tests set the manual clock before an add and the
 * modification time after a write. The id lists live in the preferences, which the tests also read
 * and write directly. Two tests fork a child and limit its file size to break a write part-way.
 */
#include "matching/BattleRecordManager.h"

#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "json/JsonMapper.h"
#include "platform/engine/Engine.h"
#include "platform/prefstore/MemoryPrefStore.h"
#include "prefs/PlayerPrefs.h"
#include "support/BattleRecordTexts.h"
#include "support/TempDir.h"
#include "webapi/Utilities.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Modules::PlayerPrefs;
using Modules::Common::DateTime;
using Modules::Common::TimeSpan;
using Modules::Matching::BattleRecordManager;

// Ticks are 100 nanoseconds long and count from the year 1; this is their value at the start of
// 1970, where Unix time begins.
constexpr std::int64_t UnixEpochTicks = 621'355'968'000'000'000;
// The device zone the fixture runs in: file times compare in it, the replay rule shifts by it.
constexpr std::int32_t DeviceZoneMinutes = 540;

// The fixed server code makes the preferences behave the same in each test.
class PrefsHost final : public Modules::PlayerPrefsHost {
public:
    std::string ServerCode() const override { return "production"; }
};

// Reads the bytes unchanged. A file that cannot be opened gives an empty string and no error.
std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the whole content. The stream is closed on return, so a modification time set
// afterwards is not overwritten by a late flush. The parent folder has to exist; the function
// reports no failure.
void WriteFile(const fs::path& file, std::string_view text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
}

// Parses what is on disk without going through the manager, so a test can tell the stored list
// from the one in memory.
std::vector<std::string> ReadList(const fs::path& file) {
    return Zorvane::Json::JsonMapper::ToObject<std::vector<std::string>>(ReadFile(file));
}

// Sets a file's modification time to the UTC time given.
void SetModified(const fs::path& file, DateTime utc) {
    // Whole seconds and the remaining ticks go into separate fields. A remainder of 5 ticks
    // becomes 500 nanoseconds. Access and modification time get the same value.
    const std::int64_t sinceEpoch = utc.Ticks() - UnixEpochTicks;
    timespec times[2];
    times[0].tv_sec = times[1].tv_sec = sinceEpoch / TimeSpan::TicksPerSecond;
    times[0].tv_nsec = times[1].tv_nsec = (sinceEpoch % TimeSpan::TicksPerSecond) * 100;
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0) << std::strerror(errno);
}

// The real time, not the fixture's manual clock: the file system stamps a file's birth time from
// the system's clock.
DateTime NowUtc() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return DateTime::FromTicks(UnixEpochTicks + now.tv_sec * TimeSpan::TicksPerSecond + now.tv_nsec / 100);
}

// Plugs a store, a clock, a zone and a log sink into process-wide places, and unplugs them in the
// destructor. The manager here is a plain member, not a component of an engine.
class BattleRecordManagerTest : public ::testing::Test {
protected:
    BattleRecordManagerTest() {
        PlayerPrefs::Attach(store, clock, host);
        Modules::Utilities::SetDeviceClock(clock);
        // The source answers in seconds: 540 minutes become 32400.
        Modules::Utilities::SetUtcOffsetSource([](DateTime) { return std::int64_t{DeviceZoneMinutes} * 60; });
        Modules::Common::Log::SetSink([this](Modules::Common::LogLevel level, std::string_view line) {
            logs.push_back(std::string(Modules::Common::Log::LevelName(level)) + " " + std::string(line));
        });
        // Neither "cache" nor "Record" exists yet, so the first add has to make both levels. The
        // data folder, in contrast, is made below.
        manager.SetFolderPath((dir.Path() / "cache" / "Record").string());
        manager.SetDataPathPrefix((dir.Path() / "data").string() + "/");
        fs::create_directories(dir.Path() / "data");
    }
    // This body runs before the members are destroyed, so the sink, the clock and the store are
    // unplugged while logs, clock and store still exist.
    ~BattleRecordManagerTest() override {
        Modules::Common::Log::SetSink({});
        Modules::Utilities::SetUtcOffsetSource({});
        Modules::Utilities::SetDeviceClock(Modules::Common::SystemClock::Instance());
        PlayerPrefs::Detach();
    }

    fs::path Folder() { return manager.FolderPath(); }
    fs::path Single() { return manager.SingleFilePath(); }
    fs::path Tag() { return manager.TagFilePath(); }
    fs::path MasterFile(std::string_view name) { return dir.Path() / "data" / std::string(name); }
    // The content plays no part, only the time does. The write has to come first because it sets
    // the modification time to now.
    void WriteMasterFile(std::string_view name, DateTime modifiedUtc) {
        WriteFile(MasterFile(name), "bin");
        SetModified(MasterFile(name), modifiedUtc);
    }
    // Finds a part of a line. Lines start with their level name, so a part that begins with "error
    // " checks the level as well. Lines pile up during a test unless it clears logs.
    bool Logged(std::string_view part) const {
        for (const auto& line : logs) {
            if (line.find(part) != std::string::npos) return true;
        }
        return false;
    }

    TestSupport::TempDir dir{"records"};
    Platform::PrefStore::MemoryPrefStore store;
    Modules::Common::ManualClock clock{DateTime(2020, 1, 1, 12, 0, 0)};
    PrefsHost host;
    BattleRecordManager manager;
    std::vector<std::string> logs;
};

// ---- lists and files

TEST_F(BattleRecordManagerTest, AnAddOnAFreshDeviceMakesTheFolderAndAOneRecordFile) {
    ASSERT_FALSE(fs::exists(Folder()));
    manager.AddSingleRecord("{\"a\":1}");
    EXPECT_TRUE(fs::is_directory(Folder()));
    // The file is a JSON array of strings. A record is stored as text inside a string and not as a
    // nested object, hence the escaped quotes.
    EXPECT_EQ(ReadFile(Single()), "[\"{\\\"a\\\":1}\"]");
    EXPECT_EQ(*manager.SingleBattleRecordList, std::vector<std::string>{"{\"a\":1}"});
    // The add loads the stored list first, and on a fresh device that load finds no file.
    EXPECT_TRUE(Logged("BattleRecord.LoadSingleRecord: no record has been made yet"));
    EXPECT_FALSE(fs::exists(Tag()));
    // The temporary file used for writing must not stay behind.
    EXPECT_FALSE(fs::exists(Single().string() + ".tmp"));
}

TEST_F(BattleRecordManagerTest, TheTwentyFirstAddPushesTheFirstRecordOutOfBothListsAndFiles) {
    for (const bool single : {true, false}) {
        SCOPED_TRACE(single ? "single" : "tag");
        std::vector<std::string> added;
        for (int i = 1; i <= 21; ++i) {
            added.push_back("record " + std::to_string(i));
            single ? manager.AddSingleRecord(added.back()) : manager.AddTagRecord(added.back());
            // Twenty records still fit, so nothing may have been dropped up to here.
            if (i == 20) {
                EXPECT_EQ(ReadList(single ? Single() : Tag()), added);
            }
        }
        // Records 2 to 21, oldest first: the limit pushes out the front and appends at the back.
        const std::vector<std::string> newest(added.begin() + 1, added.end());
        EXPECT_EQ(ReadList(single ? Single() : Tag()), newest);
        EXPECT_EQ(*(single ? manager.SingleBattleRecordList : manager.TagBattleRecordList), newest);
    }
}

TEST_F(BattleRecordManagerTest, AFileThatIsNotAnArrayOfStringsIsLoggedAndReplacedByTheNextAdd) {
    // From text that is no JSON at all to a valid array with something after it. The null, the
    // numbers and the object parse as JSON but are not arrays of strings.
    for (const char* content : {"not json", "null", "[1,2]", "{\"a\":\"b\"}", "[\"a\"] trailing"}) {
        SCOPED_TRACE(content);
        // A new manager has no list in memory, so its add has to read the broken file.
        BattleRecordManager fresh;
        fresh.SetFolderPath(Folder().string());
        fs::create_directories(Folder());
        WriteFile(Single(), content);
        // Without this, the message from the previous content would satisfy the check.
        logs.clear();
        fresh.AddSingleRecord("new");
        EXPECT_TRUE(Logged("error BattleRecord.LoadSingleRecord: reading the JSON failed"));
        EXPECT_EQ(ReadList(Single()), std::vector<std::string>{"new"});
    }
}

TEST_F(BattleRecordManagerTest, AnUnreadableFileLeavesALoadedListAsItWasAndAMissingFileEmptiesIt) {
    manager.AddTagRecord("kept");
    WriteFile(Tag(), "[broken");
    manager.LoadTagRecord();
    // A failed parse must not cost the records in memory, while a missing file, tested next, does
    // mean an empty list.
    EXPECT_EQ(*manager.TagBattleRecordList, std::vector<std::string>{"kept"});
    fs::remove(Tag());
    manager.LoadTagRecord();
    EXPECT_TRUE(manager.TagBattleRecordList->empty());
    EXPECT_TRUE(Logged("BattleRecord.LoadTagRecord: no record has been made yet"));
}

TEST_F(BattleRecordManagerTest, ASaveThatFailsIsLoggedAndTheListKeepsTheRecord) {
    fs::create_directories(Folder().parent_path());
    // A plain file at the folder's path keeps the folder from being made, so the save fails
    // whatever rights the test runs with.
    WriteFile(Folder(), "a file where the folder should be");
    manager.AddSingleRecord("only in memory");
    EXPECT_TRUE(Logged("error BattleRecord.SaveSingleRecord: writing the JSON failed"));
    EXPECT_EQ(*manager.SingleBattleRecordList, std::vector<std::string>{"only in memory"});
}

TEST_F(BattleRecordManagerTest, AWriteThatFailsHalfWayLeavesTheStoredListWhole) {
    // The file size limit makes the second write fail part-way, as a full disk would.
    manager.AddSingleRecord("first");
    const std::string before = ReadFile(Single());
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child starts with a copy of the manager and its loaded list. With SIGXFSZ ignored, a
    // write past the limit returns an error instead of killing the process. Leaving through _exit
    // skips the destructors, so the child does not remove the temporary folder that the parent
    // still needs.
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        // 64 bytes cannot hold the 4096 characters added next.
        const rlimit limit{64, 64};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        manager.AddSingleRecord(std::string(4096, 'x'));
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(ReadFile(Single()), before);
}

// Repeated adds in a child killed at a random point of its writes: the file size limit kills it
// (SIGXFSZ) the moment a write passes a random offset. Whatever is on disk then is the whole list
// as it stood before the killed add, and the creation time is still the first one.
TEST_F(BattleRecordManagerTest, AChildKilledAtRandomPointsOfRepeatedAddsLeavesAWholeListAndTheFirstCreationTime) {
    std::vector<std::string> records;
    for (int i = 0; i < 30; ++i) records.push_back(TestSupport::BattleRecordText(180, i));
    manager.AddSingleRecord(records[0]);
    // Holds the UTC ticks of the first add as decimal text. The clock stands still during this
    // test, and later adds must not touch the file.
    const std::string created = ReadFile(Single().string() + ".created");
    ASSERT_EQ(created, std::to_string(clock.UtcNow().Ticks()));
    // A fixed seed, so a failing round comes up again on the next run.
    std::mt19937 random(48);
    std::size_t next = 1;  // records[next] is the first one the next child adds
    int killed = 0;
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        // Zero to two adds run to the end before the one that is killed, so kills hit lists of
        // different lengths.
        const int finished = std::uniform_int_distribution<int>(0, 2)(random);
        const auto size = static_cast<rlim_t>(fs::file_size(Single()));
        // With a file of 1000 bytes the limit lies between 64 and 936. The add rewrites the whole
        // list, so staying 64 bytes below the present size makes it hit the limit. The file has to
        // hold at least 128 bytes, or the bounds would cross.
        const rlim_t limit = std::uniform_int_distribution<rlim_t>(64, size - 64)(random);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // A new manager, because the parent's copy knows only records[0]: what earlier
            // children added is on disk and not in the parent's memory.
            BattleRecordManager adder;
            adder.SetFolderPath(Folder().string());
            for (int i = 0; i < finished; ++i) adder.AddSingleRecord(records[(next + i) % records.size()]);
            // The default action of SIGXFSZ also dumps core; this keeps forty core files from
            // being written.
            const rlimit noCore{0, 0};
            ::setrlimit(RLIMIT_CORE, &noCore);
            // Set only after the finished adds, which must not be cut short.
            const rlimit fileSize{limit, limit};
            ::setrlimit(RLIMIT_FSIZE, &fileSize);
            adder.AddSingleRecord(records[(next + finished) % records.size()]);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "the last add outgrew no limit";
        ++killed;

        const std::vector<std::string> list = ReadList(Single());
        ASSERT_FALSE(list.empty());
        ASSERT_LE(list.size(), BattleRecordManager::MaxRecords);
        // Counts finished adds only. The record whose add was killed is the first to be added in
        // the next round. The index wraps at 30 records because the rounds can add more than that.
        next += static_cast<std::size_t>(finished);
        // If the first round finishes no add, next is still 1 and the last entry has to be
        // records[0].
        EXPECT_EQ(list.back(), records[(next - 1) % records.size()]);
        EXPECT_EQ(ReadFile(Single().string() + ".created"), created);
    }
    EXPECT_EQ(killed, 40);
    // The creation time is given in device time: 12:00 UTC plus 540 minutes is 21:00.
    EXPECT_EQ(BattleRecordManager::RecordFileCreationTime(Single()), clock.UtcNow().AddMinutes(DeviceZoneMinutes));
}

// ---- creation time and the start-up check

TEST_F(BattleRecordManagerTest, CheckDateComparesTheFirstCreationTimeAfterTheFileWasRewritten) {
    const DateTime first = clock.UtcNow();
    manager.AddSingleRecord("a");
    clock.Advance(TimeSpan::FromSeconds(86400 * 3));
    manager.AddSingleRecord("b");
    manager.AddSingleRecord("c");
    // Three days and two rewrites later the creation time is still that of "a".
    ASSERT_EQ(*BattleRecordManager::RecordFileCreationTime(Single()), first.AddMinutes(DeviceZoneMinutes));
    // The master data changed a day after the first record, before the later ones.
    WriteMasterFile("cards.bin", first.AddSeconds(86400));
    // The first record is from 1 January, the master data from 2 January and the rewrites from 4
    // January. If a rewrite moved the creation time, the list would look newer than the master
    // data and stay.
    manager.CheckDate();
    EXPECT_FALSE(fs::exists(Single()));
    EXPECT_FALSE(fs::exists(Single().string() + ".created"));
}

TEST_F(BattleRecordManagerTest, AListFileWithoutCreationFileUsesItsOwnBirthTimeAndKeepsItThroughRewrites) {
    fs::create_directories(Folder());
    WriteFile(Single(), "[\"old\"]");
    // Taken right after the write, so it is close to the birth time. The cases lie an hour to
    // either side, which leaves room for the small difference.
    const DateTime born = NowUtc();
    struct {
        TimeSpan masterAfterBirth;
        bool deleted;
    } const cases[] = {{TimeSpan::FromSeconds(-3600), false}, {TimeSpan::FromSeconds(3600), true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.deleted);
        // Written straight to the path, without the manager, so no creation file appears and the
        // check has to fall back on the birth time.
        WriteFile(Single(), "[\"old\"]");
        WriteMasterFile("league.bin", born + c.masterAfterBirth);
        manager.CheckDate();
        EXPECT_EQ(!fs::exists(Single()), c.deleted);
    }
    // The first rewrite writes the birth time it replaces beside the list.
    WriteFile(Single(), "[\"old\"]");
    // Read before the add, since the manager's rewrite must carry this value over to the creation
    // file.
    const auto birth = BattleRecordManager::RecordFileCreationTime(Single());
    manager.AddSingleRecord("new");
    EXPECT_EQ(ReadList(Single()), (std::vector<std::string>{"old", "new"}));
    EXPECT_EQ(BattleRecordManager::RecordFileCreationTime(Single()), birth);
}

TEST_F(BattleRecordManagerTest, CheckDateWithoutFolderMakesItAndDeletesNothing) {
    // Master data is present, but without a folder there is nothing to compare it with, so the id
    // list has to survive.
    PlayerPrefs::SetBattleReplayLocalSharedIds("7");
    WriteMasterFile("cards.bin", clock.UtcNow());
    manager.CheckDate();
    EXPECT_TRUE(fs::is_directory(Folder()));
    EXPECT_EQ(PlayerPrefs::BattleReplayLocalSharedIds(), "7");
}

// Only the single file's age counts while it exists; the tag file's only without one.
TEST_F(BattleRecordManagerTest, CheckDateLooksAtTheTagFileOnlyWithoutASingleFile) {
    // The three times are 12:00 for early, 13:00 for the master data and 14:00 for late. A list
    // made at 12:00 is outdated, one made at 14:00 is not.
    const DateTime early = clock.UtcNow();
    const DateTime late = early.AddSeconds(7200);
    const DateTime masterBetween = early.AddSeconds(3600);
    struct Case {
        const char* name;
        std::optional<DateTime> single;
        std::optional<DateTime> tag;
        bool deleted;
    } const cases[] = {
        {"only the tag file older", late, early, false},
        {"the single file older", early, late, true},
        {"a lone old tag file", std::nullopt, early, true},
        {"a lone new tag file", std::nullopt, late, false},
    };
    // In the first case the single file is from 14:00 and the tag file from 12:00. The tag file is
    // older than the master data, yet both stay, because the single file alone is asked. In the
    // second case the single file is the old one and takes the newer tag file with it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BattleRecordManager fresh;
        fresh.SetFolderPath(Folder().string());
        fresh.SetDataPathPrefix((dir.Path() / "data").string() + "/");
        fs::remove_all(Folder());
        if (c.single) {
            // Set before the add, because the first add stamps the creation time from the clock.
            clock.SetUtcNow(*c.single);
            fresh.AddSingleRecord("s");
        }
        if (c.tag) {
            clock.SetUtcNow(*c.tag);
            fresh.AddTagRecord("t");
        }
        // Filled again for each case, as a deletion in the previous one empties them. The three id
        // lists have to go or stay together with the records.
        PlayerPrefs::SetRecommendBattleReplayShowIds("1");
        PlayerPrefs::SetBattleReplayLocalSharedIds("2");
        PlayerPrefs::SetBattleReplayRecommendSharedIds("3");
        WriteMasterFile("player_ranks.bin", masterBetween);
        fresh.CheckDate();
        EXPECT_EQ(!fs::exists(Tag()), c.deleted);
        // Checks the single file only when a deletion is due, since one case that deletes nothing
        // never had one.
        EXPECT_FALSE(fs::exists(Single()) && c.deleted);
        EXPECT_EQ(PlayerPrefs::RecommendBattleReplayShowIds().empty(), c.deleted);
        EXPECT_EQ(PlayerPrefs::BattleReplayLocalSharedIds().empty(), c.deleted);
        EXPECT_EQ(PlayerPrefs::BattleReplayRecommendSharedIds().empty(), c.deleted);
    }
}

TEST_F(BattleRecordManagerTest, CheckDateWithRecordsButNoMasterDataLogsAndDeletesNothing) {
    manager.AddSingleRecord("a");
    // With an empty data folder there is no time to compare with, and the records have to survive
    // that.
    manager.CheckDate();
    EXPECT_TRUE(fs::exists(Single()));
    EXPECT_TRUE(Logged("error BattleRecord.CheckDate: checking for a master data update failed"));
}

TEST_F(BattleRecordManagerTest, TheNewestMasterDataFileDecidesWhetherAReplayCanBeViewed) {
    EXPECT_FALSE(manager.GetLastResourseUpdateDateTime());
    // Without master data even a date far in the future is refused.
    EXPECT_FALSE(manager.CanView(DateTime(2100, 1, 1)));
    const DateTime newest(2024, 5, 1, 10, 0, 0);
    WriteMasterFile("cards.bin", newest.AddSeconds(-60));
    WriteMasterFile("card_level.bin", newest);
    WriteMasterFile("league.bin", newest.AddSeconds(-30));
    // Ten minutes newer than the others. If it counted, the expected time below would be wrong.
    WriteFile(MasterFile("other.bin"), "not one of the four");
    SetModified(MasterFile("other.bin"), newest.AddSeconds(600));
    // 10:00 UTC becomes 19:00 in the device zone.
    const DateTime local = newest.AddMinutes(DeviceZoneMinutes);
    EXPECT_EQ(manager.GetLastResourseUpdateDateTime(), local);
    // Shifted back by the player's zone (minutes) and the server offset (seconds).
    struct {
        std::int32_t zone;
        std::int32_t offset;
        DateTime date;
        bool canView;
    } const cases[] = {
        {0, 0, local.AddSeconds(1), true},
        {0, 0, local, false},
        {DeviceZoneMinutes, 0, newest.AddSeconds(1), true},
        {DeviceZoneMinutes, 0, newest, false},
        {DeviceZoneMinutes, 30, newest.AddSeconds(-29), true},
        {DeviceZoneMinutes, 30, newest.AddSeconds(-30), false},
    };
    // A replay has to be strictly later than the shifted time. With zone 540 and offset 30,
    // 19:00:00 goes back nine hours and 30 seconds to 09:59:30. A date of 09:59:31 can be viewed,
    // 09:59:30 cannot.
    for (const auto& c : cases) {
        PlayerPrefs::SetTimeZone(c.zone);
        PlayerPrefs::SetUserTimeOffset(c.offset);
        EXPECT_EQ(manager.CanView(c.date), c.canView) << c.zone << " " << c.offset << " " << c.date.ToString();
    }
}

TEST_F(BattleRecordManagerTest, DeleteAllRecordForgetsRecordsAndIdListsButKeepsTheFolderAndSharingTime) {
    manager.AddSingleRecord("s");
    manager.AddTagRecord("t");
    manager.AddViewingRecord(1);
    manager.AddSharingLocalRecord(2);
    manager.AddSharingRecommendRecord(3);
    PlayerPrefs::SetBattleReplayLastSharingDateTime("2024-01-01 00:00:00");
    // Stands for a write that was cut off. The folder has to be empty afterwards, so this file
    // must go too.
    WriteFile(Tag().string() + ".tmp", "[\"left by a crash");
    manager.DeleteAllRecord();
    EXPECT_TRUE(fs::is_directory(Folder()));
    EXPECT_TRUE(fs::is_empty(Folder()));
    EXPECT_TRUE(manager.SingleBattleRecordList->empty());
    EXPECT_TRUE(manager.TagBattleRecordList->empty());
    EXPECT_FALSE(manager.IsViewingRecord(1));
    EXPECT_FALSE(manager.IsSharingLocalRecord(2));
    EXPECT_FALSE(manager.IsSharingRecommendRecord(3));
    EXPECT_EQ(PlayerPrefs::RecommendBattleReplayShowIds(), "");
    // Deleting the records must not reset the time of the last sharing.
    EXPECT_EQ(PlayerPrefs::BattleReplayLastSharingDateTime(), "2024-01-01 00:00:00");
}

// ---- id lists

struct IdListCase {
    // Member pointers let one test body run over the three id lists. The functions stored and
    // store reach the preference text directly, past the manager.
    const char* name;
    void (BattleRecordManager::*add)(std::int32_t);
    bool (BattleRecordManager::*has)(std::int32_t);
    std::string (*stored)();
    void (*store)(std::string_view);
};

const IdListCase IdLists[] = {
    {"viewing", &BattleRecordManager::AddViewingRecord, &BattleRecordManager::IsViewingRecord,
     &PlayerPrefs::RecommendBattleReplayShowIds, &PlayerPrefs::SetRecommendBattleReplayShowIds},
    {"shared local", &BattleRecordManager::AddSharingLocalRecord, &BattleRecordManager::IsSharingLocalRecord,
     &PlayerPrefs::BattleReplayLocalSharedIds, &PlayerPrefs::SetBattleReplayLocalSharedIds},
    {"shared recommended", &BattleRecordManager::AddSharingRecommendRecord,
     &BattleRecordManager::IsSharingRecommendRecord, &PlayerPrefs::BattleReplayRecommendSharedIds,
     &PlayerPrefs::SetBattleReplayRecommendSharedIds},
};

TEST_F(BattleRecordManagerTest, IdListsCompareWholePiecesAndAppendEachIdOnce) {
    for (const auto& list : IdLists) {
        SCOPED_TRACE(list.name);
        // An empty text holds no id, not even 0.
        EXPECT_FALSE((manager.*list.has)(0));
        (manager.*list.add)(15);
        EXPECT_EQ(list.stored(), "15");
        (manager.*list.add)(25);
        // The text is "15,25" here. A plain text search would find both 5 and 1 in it.
        EXPECT_FALSE((manager.*list.has)(5));
        EXPECT_FALSE((manager.*list.has)(1));
        (manager.*list.add)(5);
        EXPECT_EQ(list.stored(), "15,25,5");
        (manager.*list.add)(25);
        // Adding 25 again changes neither the text nor the order.
        EXPECT_EQ(list.stored(), "15,25,5");
        EXPECT_TRUE((manager.*list.has)(5) && (manager.*list.has)(15) && (manager.*list.has)(25));
    }
}

TEST_F(BattleRecordManagerTest, IdListTestsFollowTheStoredTextWhenItChangesElsewhere) {
    for (const auto& list : IdLists) {
        SCOPED_TRACE(list.name);
        (manager.*list.add)(7);
        ASSERT_TRUE((manager.*list.has)(7));
        // Replaces the text without telling the manager, so an answer remembered from the 7 above
        // would now be wrong.
        list.store("8,-3,007,+9, 10,11");
        EXPECT_FALSE((manager.*list.has)(7));
        EXPECT_TRUE((manager.*list.has)(8));
        EXPECT_TRUE((manager.*list.has)(-3));
        EXPECT_TRUE((manager.*list.has)(11));
        // Only a piece that is exactly an id's decimal text counts.
        EXPECT_FALSE((manager.*list.has)(9));
        // The piece is " 10" with a leading space and so does not match, while 11 does.
        EXPECT_FALSE((manager.*list.has)(10));
        (manager.*list.add)(7);
        // The piece "007" does not count as 7, so 7 is appended.
        EXPECT_EQ(list.stored(), "8,-3,007,+9, 10,11,7");
        // Another run over another store.
        Platform::PrefStore::MemoryPrefStore other;
        // The other store is empty, so the answer has to change with the store. The fixture's
        // store is attached again before this local one is destroyed at the end of the round.
        PlayerPrefs::Attach(other, clock, host);
        EXPECT_FALSE((manager.*list.has)(7));
        PlayerPrefs::Attach(store, clock, host);
        EXPECT_TRUE((manager.*list.has)(7));
    }
}

// ---- the one instance

TEST_F(BattleRecordManagerTest, TheComponentOnTheRootObjectIsTheInstance) {
    Modules::Common::ManualClock engineClock;
    Platform::Engine::Engine engine{engineClock};
    engine.RegisterScene("Root", [](Platform::Engine::Engine&, Platform::Engine::Scene&) {});
    engine.Boot();
    // The fixture's own manager exists by now, but as a plain object it does not become the
    // instance.
    EXPECT_EQ(BattleRecordManager::Instance(), nullptr);
    auto& component = engine.CreateGameObject("BattleRecordManager").AddComponent<BattleRecordManager>();
    EXPECT_EQ(BattleRecordManager::Instance(), &component);
    engine.Destroy(component.GetGameObject());
    // The instance is checked after one more frame, which gives the engine time to carry out the
    // destruction.
    engine.Step(0.1f);
    EXPECT_EQ(BattleRecordManager::Instance(), nullptr);
}

}  // namespace
