/*
 * Checks a file-backed store of integer and text preferences by saving known content, disturbing
 * the files or the system calls, and opening the store again. Generation(n) makes content that can
 * be recognised by its number, Fill moves a store from one generation to the next, and LoadedFrom
 * tells which file the values came from. A save turns the current file into the previous one, so
 * two saves give a test both. A living store locks its file, so the tests close one store, often
 * by an inner scope, before they open the next. LogCapture and FaultyCalls are hooked in before
 * the store whose start they observe.
 */
#include "platform/prefstore/FilePrefStore.h"

#include "foundation/Log.h"
#include "platform/crypto/Crypto.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <random>

using namespace Platform::PrefStore;
using Modules::Common::Log;
using Modules::Common::LogLevel;
namespace fs = std::filesystem;

namespace {

// Scratch folders under the build tree.
class TempDir : public TestSupport::TempDir {
public:
    TempDir() : TestSupport::TempDir("prefstore", fs::path(ZV_BINARY_DIR) / "tmp") {}
};

// Collects log lines for the life of the object.
class LogCapture {
public:
    // The sink keeps a pointer to this object, so one capture should be alive at a time; a second
    // would take over the sink and its end would clear it.
    LogCapture() {
        Log::SetSink([this](LogLevel level, std::string_view message) {
            lines.push_back({level, std::string(message)});
        });
    }
    // The destructor body runs before lines is destroyed, so no message can reach a dead vector.
    ~LogCapture() { Log::SetSink(nullptr); }
    struct Line {
        LogLevel level;
        std::string text;
    };
    std::vector<Line> lines;
};

// A file that is missing or cannot be opened gives an empty vector, not an error. Comparing with
// non-empty bytes read earlier therefore also proves that the file still exists.
std::vector<std::uint8_t> ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes directly over the file, past the store's own save steps, which is how the tests plant
// damage.
void WriteAll(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Content follows from g alone, so a reader can rebuild what a file should hold. Generation(1) is
// gen 1, a payload of 37 times 'b' and k0 = 1000; Generation(2) has 74 times 'c', k0 = 2000 and k1
// = 2001. Length, letter and key count all change between neighbours, so a mixture of two
// generations equals neither.
PrefMap Generation(int g) {
    PrefMap m;
    m["gen"] = g;
    m["payload"] = std::string(static_cast<std::size_t>(g * 37 % 3000), static_cast<char>('a' + g % 26));
    for (int i = 0; i < g % 60; ++i) m["k" + std::to_string(i)] = g * 1000 + i;
    return m;
}

// The old map must match what the store holds, since only keys named there can be deleted. Going
// from Generation(59) to Generation(60) removes k0 to k58, because 60 % 60 leaves no k entries;
// without the first loop they would survive.
void Fill(IPrefStore& store, const PrefMap& old, const PrefMap& next) {
    for (const auto& [key, value] : old) {
        if (!next.contains(key)) store.DeleteKey(key);
    }
    for (const auto& [key, value] : next) {
        if (const auto* n = std::get_if<std::int32_t>(&value)) {
            store.SetInt(key, *n);
        } else {
            store.SetString(key, std::get<std::string>(value));
        }
    }
}

}  // namespace

TEST(FilePrefStore, SavedValuesSurviveAReloadAndUnsavedOnesDoNot) {
    TempDir dir;
    // The test never creates the "sub" folder, so the store has to.
    const fs::path file = dir.Path() / "sub" / "prefs.bin";
    const std::string withNul("a\0b", 3);
    {
        // The scope ends this store before the file is opened again. It also shows that
        // destruction does not save: "unsaved" is set after the last Save and must be lost.
        FilePrefStore store(file);
        EXPECT_EQ(store.LoadedFrom(), FilePrefStore::Source::Defaults);
        store.SetInt("min", INT_MIN);
        store.SetInt("max", INT_MAX);
        store.SetString("empty", "");
        store.SetString("nul", withNul);
        store.SetString("utf8", "日本語");
        store.SetString("type", "text");
        store.SetInt("type", 4);  // a write replaces the value whatever its type
        store.SetInt("gone", 1);
        store.DeleteKey("gone");
        store.Save();
        store.SetInt("unsaved", 9);
    }
    FilePrefStore store(file);
    EXPECT_EQ(store.LoadedFrom(), FilePrefStore::Source::Current);
    EXPECT_EQ(store.GetInt("min", 0), INT_MIN);
    EXPECT_EQ(store.GetInt("max", 0), INT_MAX);
    EXPECT_TRUE(store.HasKey("empty"));
    // An empty text is a stored value and must not be answered with the default.
    EXPECT_EQ(store.GetString("empty", "d"), "");
    EXPECT_EQ(store.GetString("nul", ""), withNul);
    EXPECT_EQ(store.GetString("utf8", ""), "日本語");
    EXPECT_EQ(store.GetInt("type", 0), 4);
    EXPECT_EQ(store.GetString("type", "d"), "d");  // an integer is not read as a text
    EXPECT_EQ(store.GetInt("utf8", 7), 7);          // nor a text as an integer
    EXPECT_FALSE(store.HasKey("gone"));
    EXPECT_FALSE(store.HasKey("unsaved"));
    EXPECT_FALSE(fs::exists(store.TemporaryFile()));
}

TEST(FilePrefStore, DamagedFilesFallBackToThePreviousGenerationThenToDefaults) {
    using Damage = std::function<void(const fs::path& current, const fs::path& previous)>;
    // fromEnd counts from 1 for the last byte. The checksum fills the last 64 bytes, so 70 lands
    // in the content before it and 1 in the checksum itself.
    auto flipByte = [](const fs::path& path, std::size_t fromEnd) {
        auto bytes = ReadAll(path);
        bytes[bytes.size() - fromEnd] ^= 0x01;
        WriteAll(path, bytes);
    };
    // Halving the file cuts off the checksum, as a write that stopped midway would.
    auto truncate = [](const fs::path& path) {
        auto bytes = ReadAll(path);
        bytes.resize(bytes.size() / 2);
        WriteAll(path, bytes);
    };
    struct Case {
        const char* name;
        Damage damage;
        FilePrefStore::Source expected;
        LogLevel level;
    };
    const Case cases[] = {
        {"payload bit flipped", [&](auto& c, auto&) { flipByte(c, 70); }, FilePrefStore::Source::Previous,
         LogLevel::Warning},
        {"checksum bit flipped", [&](auto& c, auto&) { flipByte(c, 1); }, FilePrefStore::Source::Previous,
         LogLevel::Warning},
        {"torn write", [&](auto& c, auto&) { truncate(c); }, FilePrefStore::Source::Previous, LogLevel::Warning},
        {"current missing", [](auto& c, auto&) { fs::remove(c); }, FilePrefStore::Source::Previous,
         LogLevel::Warning},
        {"foreign file", [](auto& c, auto&) { WriteAll(c, {'h', 'e', 'l', 'l', 'o'}); },
         FilePrefStore::Source::Previous, LogLevel::Warning},
        {"both damaged",
         [&](auto& c, auto& p) {
             flipByte(c, 70);
             truncate(p);
         },
         FilePrefStore::Source::Defaults, LogLevel::Error},
        {"current damaged, previous missing",
         [&](auto& c, auto& p) {
             flipByte(c, 70);
             fs::remove(p);
         },
         FilePrefStore::Source::Defaults, LogLevel::Error},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path file = dir.Path() / "prefs.bin";
        {
            FilePrefStore store(file);
            // After both saves the current file holds generation 2 and the previous one generation
            // 1, which is why a fallback is expected to give Generation(1).
            Fill(store, {}, Generation(1));
            store.Save();
            Fill(store, Generation(1), Generation(2));
            store.Save();
        }
        fs::path previous;
        {
            FilePrefStore probe(file);  // one store at a time holds the file
            previous = probe.PreviousFile();
        }
        c.damage(file, previous);

        // Capturing starts after the files are set up and damaged, so the single line expected
        // below comes from this load.
        LogCapture log;
        FilePrefStore store(file);
        EXPECT_EQ(store.LoadedFrom(), c.expected);
        EXPECT_EQ(store.Values(), c.expected == FilePrefStore::Source::Previous ? Generation(1) : PrefMap{});
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0].level, c.level);
        EXPECT_NE(log.lines[0].text.find(file.string()), std::string::npos);
    }
}

TEST(FilePrefStore, ADamagedFileNeverBecomesThePreviousGeneration) {
    TempDir dir;
    const fs::path file = dir.Path() / "prefs.bin";
    {
        FilePrefStore store(file);
        Fill(store, {}, Generation(1));
        store.Save();
        Fill(store, Generation(1), Generation(2));
        store.Save();
    }
    // Now the current file is garbage and the previous one still holds generation 1.
    WriteAll(file, {'x'});
    {
        FilePrefStore store(file);  // falls back to generation 1
        ASSERT_EQ(store.Values(), Generation(1));
        Fill(store, Generation(1), Generation(3));
        // This save must not rotate the garbage: current becomes generation 3 while previous stays
        // at generation 1. Had 'x' moved into the previous file, the last load below would find
        // nothing but defaults.
        store.Save();
    }
    WriteAll(file, {'y'});
    FilePrefStore store(file);
    EXPECT_EQ(store.LoadedFrom(), FilePrefStore::Source::Previous);
    EXPECT_EQ(store.Values(), Generation(1));
}

TEST(FilePrefStore, DecodeRejectsLengthsBeyondTheFileEvenWithAValidChecksum) {
    // Replaces the last 64 bytes with a fresh checksum over the rest. Without this Decode could
    // reject each altered file for its checksum alone, and its checks of the fields would go
    // untested.
    auto reseal = [](std::vector<std::uint8_t> bytes) {
        bytes.resize(bytes.size() - 64);
        auto sum = Platform::Crypto::Blake2b512(bytes);
        bytes.insert(bytes.end(), sum.begin(), sum.end());
        return bytes;
    };
    PrefMap content{{"a", std::string("xyz")}};
    auto good = FilePrefStore::Encode(content);
    ASSERT_EQ(FilePrefStore::Decode(good), content);

    auto moreEntries = good;
    moreEntries[8] = 2;  // entry count
    auto longText = good;
    // Counting back from the end: 64 bytes of checksum, 3 of "xyz", 4 of length. The altered
    // length claims far more text than the 3 bytes left.
    longText[good.size() - 64 - 3 - 4] = 200;  // text length
    auto badType = good;
    badType[12] = 9;
    auto badVersion = good;
    badVersion[4] = 2;
    for (auto* bytes : {&moreEntries, &longText, &badType, &badVersion}) {
        EXPECT_EQ(FilePrefStore::Decode(reseal(*bytes)), std::nullopt);
    }
    auto trailing = good;
    // The extra byte goes in front of the checksum, because reseal drops the last 64 bytes. Every
    // entry is still readable, so only a check that nothing is left over can refuse this file.
    trailing.insert(trailing.end() - 64, 0);
    EXPECT_EQ(FilePrefStore::Decode(reseal(trailing)), std::nullopt);
}

// A child process saves generation after generation and is killed at a random moment; whatever the
// moment, the parent must load exactly the last acknowledged generation or the one after it.
TEST(FilePrefStore, KillDuringSavesAlwaysLeavesTheOldOrTheNewState) {
    TempDir dir;
    const fs::path file = dir.Path() / "prefs.bin";
    // The fixed seed repeats the same choices in each run, though the exact moment of a kill still
    // depends on scheduling.
    std::mt19937 random(20240301u);
    constexpr int kIterations = 200;
    constexpr int kSavesPerChild = 40;
    int lastAck = 0;

    for (int iteration = 0; iteration < kIterations; ++iteration) {
        // The child reports each finished save through this pipe, so the parent knows what was
        // promised even after the kill.
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // Both exits in this branch use _exit, which runs no destructors, so the child does not
        // tear down its copies of the parent's objects, such as the TempDir.
        if (child == 0) {
            ::close(fds[0]);
            FilePrefStore store(file);
            int g = store.GetInt("gen", 0);
            PrefMap old = store.Values();
            for (int i = 0; i < kSavesPerChild; ++i) {
                PrefMap next = Generation(++g);
                Fill(store, old, next);
                store.Save();
                old = std::move(next);
                // The number is sent only after Save returns, so an acknowledged generation must
                // be on disk. A kill between the two leaves a saved but unreported generation,
                // hence the allowance of one below.
                if (::write(fds[1], &g, sizeof g) != static_cast<ssize_t>(sizeof g)) ::_exit(2);
            }
            ::_exit(0);
        }
        ::close(fds[1]);

        // Let a few saves through, then spin a random while so the kill lands anywhere in a save.
        int wanted = std::uniform_int_distribution<int>(0, 2)(random);
        for (int i = 0; i < wanted; ++i) {
            int g = 0;
            // A short read means the child has already ended and closed its side.
            if (::read(fds[0], &g, sizeof g) != static_cast<ssize_t>(sizeof g)) break;
            lastAck = g;
        }
        // Being volatile keeps the compiler from removing a loop that has no other effect.
        volatile unsigned spin = 0;
        const unsigned spins = std::uniform_int_distribution<unsigned>(0, 2'000'000)(random);
        for (unsigned i = 0; i < spins; ++i) spin = spin + 1;
        ::kill(child, SIGKILL);
        int status = 0;
        // Waiting makes sure the child is gone, and with it its hold on the file, before the
        // parent opens a store.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // The child may also finish its 40 saves before the kill arrives; exit code 2 would mean
        // that a report failed.
        ASSERT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0));
        // Picks up reports that were still in the pipe. The loop ends because the parent has
        // closed its own write end; otherwise the last read would wait forever.
        for (int g = 0; ::read(fds[0], &g, sizeof g) == static_cast<ssize_t>(sizeof g);) lastAck = g;
        ::close(fds[0]);

        LogCapture log;
        FilePrefStore store(file);
        const int g = store.GetInt("gen", 0);
        SCOPED_TRACE("iteration " + std::to_string(iteration) + ", generation " + std::to_string(g));
        // If 41 was the last report, the file may hold 41, or 42 when the kill came after the save
        // but before its report. Anything else is a lost or invented state.
        ASSERT_TRUE(g == lastAck || g == lastAck + 1) << "last acknowledged " << lastAck;
        // Generation 0 means that no save has completed yet. The store is then empty, which
        // differs from Generation(0), as that has two keys.
        if (g > 0) {
            ASSERT_EQ(store.LoadedFrom(), FilePrefStore::Source::Current);
            ASSERT_EQ(store.Values(), Generation(g));
        }
        // An interrupted save must not even look like damage, so the load has nothing to log.
        ASSERT_TRUE(log.lines.empty());
        // The next child continues from what was found, not from what was reported. Kept at 41
        // with 42 on disk, the next round could rightly reach 43 and fail the check.
        lastAck = g;
    }
    EXPECT_GT(lastAck, kIterations / 2);  // the children did make progress
}

namespace {

// Counts matches that do not overlap, and word must not be empty or the search would never
// advance. The tests use it to see a reason exactly once: ios_base::failure adds the text of its
// error code, so a message that already contained it would say it twice.
int Occurrences(std::string_view text, std::string_view word) {
    int count = 0;
    for (auto at = text.find(word); at != std::string_view::npos; at = text.find(word, at + word.size())) ++count;
    return count;
}

// Saves generation 1, then generation 2, so both the current and the previous file exist.
void SaveTwoGenerations(const fs::path& file) {
    FilePrefStore store(file);
    Fill(store, {}, Generation(1));
    store.Save();
    Fill(store, Generation(1), Generation(2));
    store.Save();
}

// System calls that fail for one path while `failing` is set.
struct FaultyCalls {
    std::string path;
    bool failing = true;
    int openError = 0;  // errno of open, 0 for none
    int readError = 0;  // errno of read, 0 for none

    FilePrefStore::FileCalls Calls() {
        FilePrefStore::FileCalls calls = FilePrefStore::FileCalls::System();
        // Read is given a descriptor and no path, so Open notes the descriptors of the watched
        // path in a list that both functions share.
        auto fds = std::make_shared<std::vector<int>>();
        calls.Open = [this, fds](const char* p, int flags, mode_t mode) {
            if (failing && openError != 0 && path == p) {
                // Callers read the cause from errno, as with the real call, so it is set before -1
                // is returned.
                errno = openError;
                return -1;
            }
            const int fd = ::open(p, flags, mode);
            if (path == p) fds->push_back(fd);
            return fd;
        };
        calls.Read = [this, fds](int fd, void* buffer, std::size_t size) -> ssize_t {
            // With only readError set, Open succeeds and records the descriptor, and the failure
            // shows at the first read. That covers a file that opens but cannot be read.
            if (failing && readError != 0 && std::find(fds->begin(), fds->end(), fd) != fds->end()) {
                errno = readError;
                return -1;
            }
            return ::read(fd, buffer, size);
        };
        return calls;
    }
};

}  // namespace

TEST(FilePrefStore, AnUnreadableGenerationLoadsNothingInItsPlaceAndSavesWaitUntilItReads) {
    struct Case {
        const char* name;
        bool onPrevious;  // the current file is missing and the previous one cannot be read
        int openError;
        int readError;
        const char* reason;
    };
    const Case cases[] = {
        {"current: permission denied", false, EACCES, 0, "Permission denied"},
        {"current: I/O error while reading", false, 0, EIO, "Input/output error"},
        {"previous: permission denied", true, EACCES, 0, "Permission denied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path file = dir.Path() / "prefs.bin";
        SaveTwoGenerations(file);
        fs::path unreadable = file;
        PrefMap expected = Generation(2);
        if (c.onPrevious) {
            fs::remove(file);
            // With the current file gone, the store turns to the previous one, so that is the file
            // whose calls must fail.
            unreadable += ".prev";
            expected = Generation(1);
        }
        const auto before = ReadAll(unreadable);

        FaultyCalls faults{unreadable.string(), true, c.openError, c.readError};
        LogCapture log;
        FilePrefStore store(file, faults.Calls());
        // Unreadable is kept apart from Defaults: the values may still be there, so the store must
        // not act as if there were none.
        EXPECT_EQ(store.LoadedFrom(), FilePrefStore::Source::Unreadable);
        EXPECT_TRUE(store.Values().empty());
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0].level, LogLevel::Error);
        EXPECT_NE(log.lines[0].text.find(unreadable.string()), std::string::npos);
        EXPECT_EQ(Occurrences(log.lines[0].text, c.reason), 1) << log.lines[0].text;

        // One overwrite, one new key and one deletion. The store cannot see "payload" yet, so it
        // has to remember the deletion until the file can be read.
        store.SetInt("gen", 99);
        store.SetString("added", "new");
        store.DeleteKey("payload");
        // The second attempt shows that a refused save does not clear the way for the next one.
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                store.Save();
                ADD_FAILURE() << "a save over an unreadable file went through";
            } catch (const std::ios_base::failure& e) {
                EXPECT_EQ(Occurrences(e.what(), c.reason), 1) << e.what();
            }
        }
        EXPECT_EQ(log.lines.size(), 1u);  // said once; the refused saves tell the caller
        EXPECT_EQ(ReadAll(unreadable), before);
        EXPECT_FALSE(fs::exists(store.TemporaryFile()));

        // Readable again: the file's values come back with this run's changes laid over them.
        faults.failing = false;
        // Save first has to read the file it could not read before. For the current file that
        // gives Generation(2) with gen 99, "added" set and "payload" gone, while k0 = 2000 and k1
        // = 2001, never touched here, come back.
        store.Save();
        expected["gen"] = 99;
        expected["added"] = std::string("new");
        expected.erase("payload");
        EXPECT_EQ(store.Values(), expected);
    }
    // And what was saved is what the next start reads.
    TempDir dir;
    const fs::path file = dir.Path() / "prefs.bin";
    SaveTwoGenerations(file);
    FaultyCalls faults{file.string(), true, EACCES, 0};
    {
        FilePrefStore store(file, faults.Calls());
        store.SetInt("gen", 7);
        faults.failing = false;
        store.Save();
    }
    FilePrefStore store(file);
    EXPECT_EQ(store.LoadedFrom(), FilePrefStore::Source::Current);
    PrefMap expected = Generation(2);
    expected["gen"] = 7;
    EXPECT_EQ(store.Values(), expected);
}

TEST(FilePrefStore, DamagedFilesAreKeptAsideInsteadOfOverwritten) {
    TempDir dir;
    const fs::path file = dir.Path() / "prefs.bin";
    SaveTwoGenerations(file);
    const std::vector<std::uint8_t> damagedCurrent = {'x', 'y'};
    const std::vector<std::uint8_t> damagedPrevious = {'z'};
    fs::path damaged1;
    fs::path damaged2;
    {
        WriteAll(file, damagedCurrent);
        FilePrefStore store(file);
        ASSERT_EQ(store.LoadedFrom(), FilePrefStore::Source::Previous);
        Fill(store, Generation(1), Generation(3));
        store.Save();
        // The paths are kept for the next block, which checks that later damage does not disturb
        // the first file set aside.
        damaged1 = store.DamagedFile(1);
        damaged2 = store.DamagedFile(2);
        EXPECT_EQ(ReadAll(damaged1), damagedCurrent);
        EXPECT_FALSE(fs::exists(damaged2));
    }
    {
        // Both generations damaged: each is kept under the next free number.
        WriteAll(file, damagedPrevious);
        // Number 1 is taken by the first block, so the two damaged files must land on 2 and 3.
        WriteAll(fs::path(file.string() + ".prev"), damagedPrevious);
        FilePrefStore store(file);
        ASSERT_EQ(store.LoadedFrom(), FilePrefStore::Source::Defaults);
        Fill(store, {}, Generation(4));
        store.Save();
        // With both damaged files already moved away, a second save has only good ones to rotate,
        // so number 4 stays unused.
        store.Save();  // the next save rotates the generations over nothing damaged
        EXPECT_EQ(ReadAll(damaged1), damagedCurrent);
        EXPECT_EQ(ReadAll(damaged2), damagedPrevious);
        EXPECT_EQ(ReadAll(store.DamagedFile(3)), damagedPrevious);
        EXPECT_FALSE(fs::exists(store.DamagedFile(4)));
    }
    FilePrefStore store(file);
    EXPECT_EQ(store.LoadedFrom(), FilePrefStore::Source::Current);
    EXPECT_EQ(store.Values(), Generation(4));
}

TEST(FilePrefStore, ASaveOverTheSizeLimitIsRefusedAndKeepsTheLastGoodFile) {
    // The samples cover an empty map, an empty key with an empty text, a negative number and, with
    // Generation(59), the largest count of k entries. EncodedSize has to match the real length for
    // each.
    const PrefMap samples[] = {{}, Generation(5), {{"", std::string()}, {"n", -1}}, Generation(59)};
    for (const PrefMap& sample : samples) {
        EXPECT_EQ(FilePrefStore::EncodedSize(sample), FilePrefStore::Encode(sample).size());
    }

    TempDir dir;
    const fs::path file = dir.Path() / "prefs.bin";
    FilePrefStore store(file);
    Fill(store, {}, Generation(1));
    store.Save();
    const auto before = ReadAll(file);

    // The text alone is as long as the whole file may be, so its key and the checksum surely push
    // it over the limit.
    store.SetString("big", std::string(FilePrefStore::MaxFileSize, 'x'));
    try {
        store.Save();
        ADD_FAILURE() << "an oversized save went through";
    } catch (const std::ios_base::failure& e) {
        EXPECT_EQ(e.code(), std::errc::file_too_large);
        EXPECT_EQ(Occurrences(e.what(), "File too large"), 1) << e.what();
    }
    EXPECT_EQ(ReadAll(file), before);
    EXPECT_FALSE(fs::exists(store.TemporaryFile()));

    // The refused save leaves the store usable: once the large value is gone, the next save goes
    // through with the other changes.
    store.DeleteKey("big");
    store.SetInt("after", 1);
    store.Save();
    PrefMap expected = Generation(1);
    expected["after"] = 1;
    // The file is decoded directly because this store is still open and a second one would be
    // refused.
    EXPECT_EQ(FilePrefStore::Decode(ReadAll(file)), expected);
}

TEST(FilePrefStore, SomethingOtherThanARegularFileInItsPlaceIsRefused) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        const char* reason;
    };
    // Opening a FIFO for reading normally waits for a writer, so the store must notice what it is
    // without hanging there.
    const Case cases[] = {
        {"FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "Not a regular file"},
        {"folder", [](const fs::path& p) { fs::create_directory(p); }, "Is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path file = dir.Path() / "prefs.bin";
        c.make(file);
        try {
            FilePrefStore store(file);
            ADD_FAILURE() << "the store took a " << c.name;
        } catch (const std::ios_base::failure& e) {
            EXPECT_EQ(Occurrences(e.what(), c.reason), 1) << e.what();
            EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos);
        }
        // Refusing must not remove or replace what was found.
        EXPECT_TRUE(fs::exists(file));
        EXPECT_FALSE(fs::is_regular_file(file));
        // The refused store let go of its lock.
        fs::remove_all(file);
        // A lock left behind by the failed constructor would make this one throw. The braces
        // matter: with parentheses the statement would declare a variable named file.
        EXPECT_NO_THROW(FilePrefStore{file});
    }
}

TEST(FilePrefStore, ASecondStoreOnTheSameFileFailsWhileTheFirstLives) {
    TempDir dir;
    const fs::path file = dir.Path() / "prefs.bin";
    {
        FilePrefStore first(file);
        first.SetInt("owner", 1);
        try {
            // The refusal must also work inside one process, which classic fcntl record locks
            // would not give, as they never conflict with their own process.
            FilePrefStore second(file);
            ADD_FAILURE() << "two stores share one file";
        } catch (const std::ios_base::failure& e) {
            EXPECT_EQ(e.code(), make_error_code(PrefStoreErrc::InUse));
            EXPECT_EQ(Occurrences(e.what(), "In use by another store"), 1) << e.what();
        }
        // Another process is kept out as well.
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            try {
                // The child inherits the first store's memory but opens the file anew. It exits
                // with 0 only if that is refused, and _exit leaves its copy of the first store
                // undestroyed.
                FilePrefStore other(file);
            } catch (const std::ios_base::failure&) {
                ::_exit(0);
            }
            ::_exit(1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        // The two refused attempts must not have broken the first store's hold or its ability to
        // save.
        first.Save();
    }
    FilePrefStore next(file);
    EXPECT_EQ(next.GetInt("owner", 0), 1);
}

TEST(FilePrefStore, AWriteThatTakesNothingFailsTheSave) {
    TempDir dir;
    const fs::path file = dir.Path() / "prefs.bin";
    SaveTwoGenerations(file);
    const auto before = ReadAll(file);
    FilePrefStore::FileCalls calls = FilePrefStore::FileCalls::System();
    int writes = 0;
    // Returning 0 reports no progress without an error. A loop that simply retried the remainder
    // would never end, so the store has to give up, and the count of 1 below shows that it does so
    // at once.
    calls.Write = [&writes](int, const void*, std::size_t) -> ssize_t {
        ++writes;
        return 0;
    };
    FilePrefStore store(file, calls);
    store.SetInt("gen", 3);
    try {
        store.Save();
        ADD_FAILURE() << "a save that wrote nothing went through";
    } catch (const std::ios_base::failure& e) {
        // A write of 0 bytes sets no errno, so the store has to supply this code itself.
        EXPECT_EQ(e.code(), std::errc::io_error);
        EXPECT_EQ(Occurrences(e.what(), "Input/output error"), 1) << e.what();
    }
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(ReadAll(file), before);
    EXPECT_FALSE(fs::exists(store.TemporaryFile()));
}
