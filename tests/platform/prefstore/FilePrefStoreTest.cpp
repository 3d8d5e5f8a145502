#include "platform/prefstore/FilePrefStore.h"

#include "foundation/Log.h"
#include "platform/crypto/Crypto.h"

#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

using namespace Platform::PrefStore;
using Modules::Common::Log;
using Modules::Common::LogLevel;
namespace fs = std::filesystem;

namespace {

class TempDir {
public:
    TempDir() {
        fs::path base = fs::path(ZV_BINARY_DIR) / "tmp";
        fs::create_directories(base);
        std::string pattern = (base / "prefstore-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        _path = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        fs::remove_all(_path, ignored);
    }
    const fs::path& Path() const { return _path; }

private:
    fs::path _path;
};

// Collects log lines for the life of the object.
class LogCapture {
public:
    LogCapture() {
        Log::SetSink([this](LogLevel level, std::string_view message) {
            lines.push_back({level, std::string(message)});
        });
    }
    ~LogCapture() { Log::SetSink(nullptr); }
    struct Line {
        LogLevel level;
        std::string text;
    };
    std::vector<Line> lines;
};

std::vector<std::uint8_t> ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

PrefMap Generation(int g) {
    PrefMap m;
    m["gen"] = g;
    m["payload"] = std::string(static_cast<std::size_t>(g * 37 % 3000), static_cast<char>('a' + g % 26));
    for (int i = 0; i < g % 60; ++i) m["k" + std::to_string(i)] = g * 1000 + i;
    return m;
}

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
    const fs::path file = dir.Path() / "sub" / "prefs.bin";
    const std::string withNul("a\0b", 3);
    {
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
    auto flipByte = [](const fs::path& path, std::size_t fromEnd) {
        auto bytes = ReadAll(path);
        bytes[bytes.size() - fromEnd] ^= 0x01;
        WriteAll(path, bytes);
    };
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
            Fill(store, {}, Generation(1));
            store.Save();
            Fill(store, Generation(1), Generation(2));
            store.Save();
        }
        FilePrefStore probe(file);
        c.damage(file, probe.PreviousFile());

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
    WriteAll(file, {'x'});
    {
        FilePrefStore store(file);  // falls back to generation 1
        ASSERT_EQ(store.Values(), Generation(1));
        Fill(store, Generation(1), Generation(3));
        store.Save();
    }
    WriteAll(file, {'y'});
    FilePrefStore store(file);
    EXPECT_EQ(store.LoadedFrom(), FilePrefStore::Source::Previous);
    EXPECT_EQ(store.Values(), Generation(1));
}

TEST(FilePrefStore, DecodeRejectsLengthsBeyondTheFileEvenWithAValidChecksum) {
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
    longText[good.size() - 64 - 3 - 4] = 200;  // text length
    auto badType = good;
    badType[12] = 9;
    auto badVersion = good;
    badVersion[4] = 2;
    for (auto* bytes : {&moreEntries, &longText, &badType, &badVersion}) {
        EXPECT_EQ(FilePrefStore::Decode(reseal(*bytes)), std::nullopt);
    }
    auto trailing = good;
    trailing.insert(trailing.end() - 64, 0);
    EXPECT_EQ(FilePrefStore::Decode(reseal(trailing)), std::nullopt);
}

// A child process saves generation after generation and is killed at a random moment; whatever the
// moment, the parent must load exactly the last acknowledged generation or the one after it.
TEST(FilePrefStore, KillDuringSavesAlwaysLeavesTheOldOrTheNewState) {
    TempDir dir;
    const fs::path file = dir.Path() / "prefs.bin";
    std::mt19937 random(20240301u);
    constexpr int kIterations = 200;
    constexpr int kSavesPerChild = 40;
    int lastAck = 0;

    for (int iteration = 0; iteration < kIterations; ++iteration) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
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
                if (::write(fds[1], &g, sizeof g) != static_cast<ssize_t>(sizeof g)) ::_exit(2);
            }
            ::_exit(0);
        }
        ::close(fds[1]);

        // Let a few saves through, then spin a random while so the kill lands anywhere in a save.
        int wanted = std::uniform_int_distribution<int>(0, 2)(random);
        for (int i = 0; i < wanted; ++i) {
            int g = 0;
            if (::read(fds[0], &g, sizeof g) != static_cast<ssize_t>(sizeof g)) break;
            lastAck = g;
        }
        volatile unsigned spin = 0;
        const unsigned spins = std::uniform_int_distribution<unsigned>(0, 2'000'000)(random);
        for (unsigned i = 0; i < spins; ++i) spin = spin + 1;
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0));
        for (int g = 0; ::read(fds[0], &g, sizeof g) == static_cast<ssize_t>(sizeof g);) lastAck = g;
        ::close(fds[0]);

        LogCapture log;
        FilePrefStore store(file);
        const int g = store.GetInt("gen", 0);
        SCOPED_TRACE("iteration " + std::to_string(iteration) + ", generation " + std::to_string(g));
        ASSERT_TRUE(g == lastAck || g == lastAck + 1) << "last acknowledged " << lastAck;
        if (g > 0) {
            ASSERT_EQ(store.LoadedFrom(), FilePrefStore::Source::Current);
            ASSERT_EQ(store.Values(), Generation(g));
        }
        ASSERT_TRUE(log.lines.empty());
        lastAck = g;
    }
    EXPECT_GT(lastAck, kIterations / 2);  // the children did make progress
}
