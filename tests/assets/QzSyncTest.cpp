#include "assets/QzSync.h"

#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "platform/crypto/Crypto.h"
#include "platform/engine/Engine.h"
#include "support/ResourceServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

using Modules::QzSync;
using Modules::QzSyncFileMap;
using Modules::ResultType;
using TestSupport::ResourceServer;
namespace fs = std::filesystem;
namespace eng = Platform::Engine;

namespace {

class Host : public eng::Cloneable<Host> {};

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// Every file (relative path -> bytes) and every folder ("dir/") under root.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
    std::map<std::string, std::string> out;
    if (!fs::exists(root)) return out;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        const auto rel = fs::relative(e.path(), root).generic_string();
        if (e.is_directory()) {
            out[rel + "/"] = "";
        } else {
            out[rel] = ReadFile(e.path());
        }
    }
    return out;
}

std::string Hex40(char c) { return std::string(40, c); }

// ---- Format

TEST(QzSyncFormat, GitBlobHashesOfKnownContents) {
    struct Case {
        std::string bytes;
        std::string hash;
    };
    const fs::path dir = fs::temp_directory_path() / ("qzsync-hash-" + std::to_string(::getpid()));
    for (const Case& c : {Case{"", "e69de29bb2d1d6434b8b29ae775ad8c2e48c5391"},
                          Case{"hello\n", "ce013625030ba8dba906f756967f9e9ca394464a"},
                          Case{"abc", "f2ba8f84ab5c1bce84a7b441cb1959cfc7093b7f"}}) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(QzSync::BlobHash(c.bytes), c.hash);
        WriteFile(dir / "f", c.bytes);
        EXPECT_EQ(QzSync::calc_hash(dir / "f"), c.hash);
    }
    fs::remove_all(dir);
}

TEST(QzSyncFormat, RowsAreReadAndWrittenInOneFormat) {
    QzSyncFileMap map;
    const std::string text = "b/x.bin\t12\t" + Hex40('a') + "\n\n" + "a b/\xC3\xBC.txt\t +7 \t" + Hex40('b') +
                             "\r\n" + "b/x.bin\t3\t" + Hex40('c') + "\n" + "last\t0\t" + Hex40('d');
    ASSERT_TRUE(QzSync::parse_manifest(text, map));
    std::vector<std::string> rows;
    for (const auto& [path, info] : map) rows.push_back(QzSync::manifest_row(path, info));
    // A duplicate keeps its first place and takes the last row's values; a CR stays in the hash.
    EXPECT_EQ(rows, (std::vector<std::string>{"b/x.bin\t3\t" + Hex40('c') + "\n",
                                              "a b/\xC3\xBC.txt\t7\t" + Hex40('b') + "\r\n",
                                              "last\t0\t" + Hex40('d') + "\n"}));
}

TEST(QzSyncFormat, MalformedRowsStopTheReadAndKeepEarlierRows) {
    const std::string good = "ok.txt\t1\t" + Hex40('a') + "\n";
    for (const std::string& bad : std::vector<std::string>{"two\tfields\n", "four\t1\tx\ty\n", "neg\t-1\tx\n", "neg0\t-0\tx\n",
                                  "big\t4294967296\tx\n", "hexsize\t0x10\tx\n", "nosize\t\tx\n", "../up\t1\tx\n",
                                  "a/../../b\t1\tx\n", "/abs/path\t1\tx\n", "back\\slash\t1\tx\n", "C:/drive\t1\tx\n",
                                  "c:drive\t1\tx\n", "a//b\t1\tx\n", "./a\t1\tx\n", "dir/\t1\tx\n", "\t1\tx\n",
                                  std::string("nul\0x", 5) + "\t1\tx\n"}) {
        SCOPED_TRACE(bad);
        QzSyncFileMap map;
        EXPECT_FALSE(QzSync::parse_manifest(good + bad + "after.txt\t1\tx\n", map));
        EXPECT_EQ(map.size(), 1u);
        EXPECT_TRUE(map.Contains("ok.txt"));
    }
    QzSyncFileMap max;
    EXPECT_TRUE(QzSync::parse_manifest("m\t4294967295\tx\n", max));
    EXPECT_EQ(max.Find("m")->size, 4294967295u);
}

TEST(QzSyncFormat, EachSegmentIsEscapedWholly) {
    EXPECT_EQ(QzSync::EscapePath("odd/hash#tag?q=1&x.txt"), "odd/hash%23tag%3Fq%3D1%26x.txt");
    EXPECT_EQ(QzSync::EscapePath("with space/100%.txt"), "with%20space/100%25.txt");
    EXPECT_EQ(QzSync::EscapePath("\xC3\xBC/a-b_c.d~e"), "%C3%BC/a-b_c.d~e");
    EXPECT_EQ(QzSync::RedactForLog("https://user:secret@host.invalid:8443/root?x=a@b"), "https://host.invalid:8443/root?x=a@b");
    EXPECT_EQ(QzSync::RedactForLog("http://127.0.0.1:80/a@b"), "http://127.0.0.1:80/a@b");
}

// ---- Against the real server

class QzSyncRun : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.Running());
        local = fs::temp_directory_path() /
                ("qzsync-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(local);
        Modules::Common::Log::SetSink([this](Modules::Common::LogLevel, std::string_view line) {
            std::lock_guard lock(logMutex);
            logLines.emplace_back(line);
        });
        engine.RegisterScene("Root", [this](eng::Engine& e, eng::Scene&) {
            host = &e.CreateGameObject("Host").AddComponent<Host>();
        });
        engine.Boot();
    }
    void TearDown() override {
        Modules::Common::Log::SetSink({});
        fs::remove_all(local);
    }

    std::unique_ptr<QzSync> Make(std::string root = {}) {
        return std::make_unique<QzSync>(root.empty() ? server.Root() : root, local.string(), options);
    }

    // Runs the mirror to its end (or maxFrames), one frame at a time; eachFrame runs after every frame.
    ResultType Run(QzSync& sync, bool checkHash, const std::function<void()>& eachFrame = {}, int maxFrames = 100000) {
        host->StartRoutine(sync.perform(checkHash));
        for (int frame = 0; frame < maxFrames && !sync.done(); ++frame) {
            engine.Step(1.0f / 60);
            if (eachFrame) eachFrame();
            if (!sync.done()) client.Wait(2);
        }
        EXPECT_TRUE(sync.done());
        return sync.result();
    }
    ResultType RunNew(bool checkHash = false) {
        auto sync = Make();
        return Run(*sync, checkHash);
    }

    std::map<std::string, std::string> Data() {
        std::map<std::string, std::string> out;
        for (auto& [path, bytes] : Snapshot(local / "data")) {
            if (path.back() != '/') out[path] = bytes;
        }
        return out;
    }
    std::string LocalManifest() { return ReadFile(local / "qzsync.manifest"); }
    std::string Log() {
        std::lock_guard lock(logMutex);
        std::string all;
        for (auto& l : logLines) all += l + "\n";
        return all;
    }
    // The local files match the server's current tree exactly.
    void ExpectMirrored() {
        const auto hashes = server.Hashes();
        const auto data = Data();
        ASSERT_EQ(data.size(), hashes.size());
        for (const auto& [path, hash] : hashes) {
            ASSERT_TRUE(data.count(path)) << path;
            EXPECT_EQ(QzSync::BlobHash(data.at(path)), hash) << path;
        }
    }

    // The local manifest's rows claim the server's current hash of every file.
    void ExpectManifestListsTheServersHashes() {
        QzSyncFileMap rows;
        EXPECT_TRUE(QzSync::parse_manifest(LocalManifest(), rows));
        for (const auto& [path, hash] : server.Hashes()) {
            ASSERT_TRUE(rows.Contains(path)) << path;
            EXPECT_EQ(rows.Find(path)->hash, hash) << path;
        }
    }

    ResourceServer server;
    Modules::Common::ManualClock clock;
    eng::Engine engine{clock};
    Host* host = nullptr;
    Platform::Http::HttpClient client;
    QzSync::Options options{&client, {}, &clock};
    fs::path local;
    std::mutex logMutex;
    std::vector<std::string> logLines;
};

TEST_F(QzSyncRun, MirrorsTheTreeThenASecondRunFetchesNothing) {
    auto sync = Make();
    ASSERT_EQ(Run(*sync, false), ResultType::Success);
    ExpectMirrored();
    EXPECT_EQ(Data().at("odd/hash#tag?q=1&x.txt"), "reserved characters\n");
    EXPECT_EQ(Data().at("empty.bin"), "");

    const auto requests = server.Requests();
    std::multiset<std::string> fetched;
    for (const auto& r : requests) {
        EXPECT_NE(r.url.find("?nocache=" + std::to_string(clock.UtcNow().Ticks())), std::string::npos) << r.url;
        EXPECT_EQ(r.headers.at("cache-control"), "no-cache");
        EXPECT_EQ(r.headers.count("authorization"), 0u);
        if (r.path.rfind("/data/", 0) == 0) fetched.insert(r.path.substr(6));
    }
    EXPECT_EQ(requests.front().path, "/qzsync.manifest");
    std::multiset<std::string> listed;
    for (const auto& [path, hash] : server.Hashes()) listed.insert(path);
    EXPECT_EQ(fetched, listed);  // each once
    std::uint64_t sum = 0;
    for (const auto& [path, bytes] : Data()) sum += bytes.size();
    EXPECT_EQ(sync->total_size(), sum);
    EXPECT_EQ(sync->current_size(), sum);
    EXPECT_NE(Log().find("Sync " + server.Root() + " => " + local.string()), std::string::npos);

    // Folders and the local manifest hold what the server lists, nothing else.
    std::string expectedManifest;
    for (const auto& [path, info] : sync->remote_list()) expectedManifest += QzSync::manifest_row(path, info);
    EXPECT_EQ(LocalManifest(), expectedManifest);

    server.Forget();
    auto again = Make();
    ASSERT_EQ(Run(*again, false), ResultType::Success);
    EXPECT_TRUE(server.DataRequests().empty());
    EXPECT_EQ(again->total_size(), 0u);
    ExpectMirrored();
}

TEST_F(QzSyncRun, AMalformedOrFailedManifestLeavesTheFolderUntouched) {
    ASSERT_EQ(RunNew(), ResultType::Success);
    WriteFile(local / "data" / "stray.txt", "not listed");
    fs::create_directories(local / "data" / "empty-folder");
    const auto before = Snapshot(local);
    const std::string good = "readme.txt\t6\tce013625030ba8dba906f756967f9e9ca394464a\n";
    struct Case {
        std::string manifest;  // empty: the manifest answers HTTP 500
        ResultType result;
    };
    for (const Case& c : {Case{good + "two\tfields\n", ResultType::ErrorManifest},
                          Case{good + "four\t1\tx\ty\n", ResultType::ErrorManifest},
                          Case{good + "neg\t-5\tx\n", ResultType::ErrorManifest},
                          Case{good + "huge\t4294967296\tx\n", ResultType::ErrorManifest},
                          Case{good + "../outside.txt\t1\tx\n", ResultType::ErrorManifest},
                          Case{good + "/etc/outside\t1\tx\n", ResultType::ErrorManifest},
                          Case{good + "sub\\..\\..\\x\t1\tx\n", ResultType::ErrorManifest},
                          Case{good + "C:/x\t1\tx\n", ResultType::ErrorManifest},
                          Case{"", ResultType::ErrorNetwork}}) {
        SCOPED_TRACE(c.manifest);
        server.Forget();
        if (c.manifest.empty()) {
            server.GeneratedManifest();
            server.Fault("qzsync.manifest", "status", 500);
        } else {
            server.Manifest(c.manifest);
        }
        EXPECT_EQ(RunNew(), c.result);
        EXPECT_EQ(Snapshot(local), before);
        EXPECT_TRUE(server.DataRequests().empty());
        EXPECT_FALSE(fs::exists(local.parent_path() / "outside.txt"));
    }
}

// The reason reaches the owner in one line: the row, and the path as a log line may show it.
TEST_F(QzSyncRun, ARefusedManifestSaysWhyInOneLine) {
    const std::string good = "readme.txt\t6\tce013625030ba8dba906f756967f9e9ca394464a\n";
    std::vector<std::string> told;
    options.OnFailure = [&told](const std::string& why) { told.push_back(why); };
    const struct {
        std::string manifest;
        std::string why;
    } cases[] = {
        {good + "../outside.txt\t1\tx\n", R"(row 2 names a path outside the data folder: "../outside.txt")"},
        {"/etc/outside\t1\tx\n", R"(row 1 names a path outside the data folder: "/etc/outside")"},
        {good + "\n" + "a/\x1b[2J\"/../x\t1\tx\n", R"(row 3 names a path outside the data folder: "a/\x1b[2J\x22/../x")"},
        {good + "two\tfields\n", "row 2 is not path, size and hash separated by tabs"},
        {good + "neg\t-5\tx\n", "row 2 has a size that is not a 32-bit count of bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.manifest);
        told.clear();
        server.Manifest(c.manifest);
        auto sync = Make();
        EXPECT_EQ(Run(*sync, false), ResultType::ErrorManifest);
        EXPECT_EQ(sync->failure(), "the resource manifest was refused: " + c.why);
        EXPECT_EQ(told, std::vector<std::string>{sync->failure()});
    }
    // A run that ends well or is cancelled reports nothing.
    told.clear();
    server.GeneratedManifest();
    auto sync = Make();
    EXPECT_EQ(Run(*sync, false), ResultType::Success);
    EXPECT_EQ(sync->failure(), "");
    EXPECT_TRUE(told.empty());
}

TEST_F(QzSyncRun, ADuplicateRowCountsLastAndIsFetchedOnce) {
    const auto hashes = server.Hashes();
    server.Manifest("abc.txt\t9\t" + Hex40('0') + "\nreadme.txt\t6\t" + hashes.at("readme.txt") + "\nabc.txt\t3\t" +
                    hashes.at("abc.txt") + "\n");
    auto sync = Make();
    ASSERT_EQ(Run(*sync, false), ResultType::Success);
    EXPECT_EQ(server.DataRequests(), (std::vector<std::string>{"abc.txt", "readme.txt"}));
    EXPECT_EQ(Data(), (std::map<std::string, std::string>{{"abc.txt", "abc"}, {"readme.txt", "hello\n"}}));
    EXPECT_EQ(sync->total_size(), 9u);
    EXPECT_EQ(LocalManifest(), "abc.txt\t3\t" + hashes.at("abc.txt") + "\nreadme.txt\t6\t" + hashes.at("readme.txt") + "\n");
}

TEST_F(QzSyncRun, CrLfRowsRoundTripThroughTheLocalManifest) {
    server.CrLf(true);
    ASSERT_EQ(RunNew(), ResultType::Success);
    ExpectMirrored();
    const auto manifest = LocalManifest();
    EXPECT_EQ(std::count(manifest.begin(), manifest.end(), '\r'), static_cast<long>(server.Hashes().size()));

    server.Forget();
    ASSERT_EQ(RunNew(false), ResultType::Success);
    EXPECT_TRUE(server.DataRequests().empty());
    EXPECT_EQ(LocalManifest(), manifest);

    // A computed hash never carries the CR, so hash checking fetches everything again.
    server.Forget();
    ASSERT_EQ(RunNew(true), ResultType::Success);
    EXPECT_EQ(server.DataRequests().size(), server.Hashes().size());
    ExpectMirrored();
}

TEST_F(QzSyncRun, AnEmptyManifestEmptiesTheDataFolder) {
    ASSERT_EQ(RunNew(), ResultType::Success);
    const auto manifest = LocalManifest();
    server.Forget();
    server.Manifest("");
    auto sync = Make();
    ASSERT_EQ(Run(*sync, false), ResultType::Success);
    EXPECT_EQ(Snapshot(local / "data"), (std::map<std::string, std::string>{}));
    EXPECT_TRUE(fs::is_directory(local / "data"));
    EXPECT_EQ(LocalManifest(), manifest);
    EXPECT_TRUE(server.DataRequests().empty());
    EXPECT_EQ(sync->total_size(), 0u);
}

TEST_F(QzSyncRun, AlteredContentIsKeptWithoutHashCheckingAndFetchedWithIt) {
    ASSERT_EQ(RunNew(), ResultType::Success);
    WriteFile(local / "data" / "abc.txt", "xyz");
    WriteFile(local / "data" / "master" / "deep" / "other.bin", std::string(700, 'z'));
    server.Forget();
    ASSERT_EQ(RunNew(false), ResultType::Success);
    EXPECT_TRUE(server.DataRequests().empty());
    EXPECT_EQ(Data().at("abc.txt"), "xyz");

    server.Forget();
    ASSERT_EQ(RunNew(true), ResultType::Success);
    EXPECT_EQ(server.DataRequests(), (std::vector<std::string>{"abc.txt", "master/deep/other.bin"}));
    ExpectMirrored();
}

TEST_F(QzSyncRun, AListedFileMissingOrResizedOnDiskIsFetchedAgain) {
    ASSERT_EQ(RunNew(), ResultType::Success);
    fs::remove(local / "data" / "readme.txt");
    WriteFile(local / "data" / "master" / "card.bin", "short");
    server.Forget();
    ASSERT_EQ(RunNew(), ResultType::Success);
    EXPECT_EQ(server.DataRequests(), (std::vector<std::string>{"readme.txt", "master/card.bin"}));
    ExpectMirrored();
}

TEST_F(QzSyncRun, CancelMidDownloadEndsCanceledWithTheFileUnwritten) {
    server.Tree("five");
    server.Fault("f3.txt", "slow");
    const auto hashes = server.Hashes();
    auto sync = Make();
    const std::uint64_t firstTwo = std::string("file number 1\n").size() * 3;
    bool canceled = false;
    const auto result = Run(*sync, false, [&] {
        if (!canceled && sync->current_size() > firstTwo) {
            sync->cancel();
            canceled = true;
        }
    });
    ASSERT_TRUE(canceled);
    EXPECT_EQ(result, ResultType::Canceled);
    EXPECT_EQ(Data(), (std::map<std::string, std::string>{{"f1.txt", "file number 1\n"},
                                                          {"f2.txt", "file number 2\nfile number 2\n"}}));
    EXPECT_EQ(LocalManifest(), "f1.txt\t14\t" + hashes.at("f1.txt") + "\nf2.txt\t28\t" + hashes.at("f2.txt") + "\n");
    EXPECT_EQ(server.DataRequests(), (std::vector<std::string>{"f1.txt", "f2.txt", "f3.txt"}));
}

TEST_F(QzSyncRun, AFailureOnTheThirdOfFiveKeepsTwoAndTheNextRunFetchesTheRest) {
    server.Tree("five");
    server.Fault("f3.txt", "status", 500);
    ASSERT_EQ(RunNew(), ResultType::ErrorNetwork);
    EXPECT_EQ(Data().size(), 2u);
    EXPECT_TRUE(Data().count("f1.txt") && Data().count("f2.txt"));
    const auto hashes = server.Hashes();
    EXPECT_EQ(LocalManifest(), "f1.txt\t14\t" + hashes.at("f1.txt") + "\nf2.txt\t28\t" + hashes.at("f2.txt") + "\n");
    EXPECT_EQ(Snapshot(local / "data").count("f3.txt"), 0u);

    server.ClearFaults();
    server.Forget();
    ASSERT_EQ(RunNew(), ResultType::Success);
    EXPECT_EQ(server.DataRequests(), (std::vector<std::string>{"f3.txt", "f4.txt", "f5.txt"}));
    ExpectMirrored();
}

TEST_F(QzSyncRun, ABadDownloadIsANetworkErrorAndWritesNothing) {
    server.Tree("five");
    const auto hashes = server.Hashes();
    struct Case {
        std::string kind;
        int status;
    };
    for (const Case& c : {Case{"short", 0}, Case{"cut", 0}, Case{"badhash", 0}, Case{"long", 0},
                          Case{"status", 404}, Case{"status", 503}}) {
        SCOPED_TRACE(c.kind + " " + std::to_string(c.status));
        fs::remove_all(local);
        server.ClearFaults();
        server.Fault("f2.txt", c.kind, c.status);
        EXPECT_EQ(RunNew(), ResultType::ErrorNetwork);
        // Only f1 made it; no half file and no partial file lies anywhere.
        EXPECT_EQ(Snapshot(local / "data"), (std::map<std::string, std::string>{{"f1.txt", "file number 1\n"}}));
        EXPECT_EQ(LocalManifest(), "f1.txt\t14\t" + hashes.at("f1.txt") + "\n");
    }
}

TEST_F(QzSyncRun, CurrentSizeIsTheSumOfCompletedFilesAfterEachFile) {
    // One look per frame, so no file can start and end between two samples.
    options.FrameSlice = {};
    auto sync = Make();
    std::vector<std::uint64_t> seen;
    ASSERT_EQ(Run(*sync, false, [&] { seen.push_back(sync->current_size()); }), ResultType::Success);
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_LE(seen.back(), sync->total_size());
    EXPECT_EQ(sync->current_size(), sync->total_size());
    // Samples fall between frames: the exact sum after a file shows only while the next download has
    // received nothing yet, so each file's window (the sum before it .. the sum after it) is what must show.
    std::uint64_t sum = 0;
    for (const auto& [path, info] : sync->download_list()) {
        const std::uint64_t before = sum;
        sum += info.size;
        EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [&](std::uint64_t v) { return v >= before && v <= sum; }))
            << "during " << path;
    }
    EXPECT_EQ(sum, sync->total_size());
}

TEST_F(QzSyncRun, TheBasicCredentialIsSentButNeverLogged) {
    server.Tree("five");
    server.Auth("mirror", "s3cret-pass");
    EXPECT_EQ(RunNew(), ResultType::ErrorNetwork);  // 401 is an error, never a manifest
    EXPECT_TRUE(Data().empty());

    auto sync = Make();
    sync->BasicAuthUserName = "mirror";
    sync->BasicAuthPassword = "s3cret-pass";
    ASSERT_EQ(Run(*sync, false), ResultType::Success);
    ExpectMirrored();
    const std::string basic = "Basic " + Platform::Crypto::Base64Encode(Platform::Crypto::AsBytes("mirror:s3cret-pass"));
    for (const auto& r : server.Requests()) {
        if (r.headers.count("authorization")) {
            EXPECT_EQ(r.headers.at("authorization"), basic);
        }
    }

    // A credential inside the root address is not logged either.
    fs::remove_all(local);
    auto inUri = Make("http://mirror:s3cret-pass@127.0.0.1:" + std::to_string(server.Port()));
    ASSERT_EQ(Run(*inUri, false), ResultType::Success);
    ExpectMirrored();
    const auto log = Log();
    EXPECT_EQ(log.find("s3cret"), std::string::npos) << log;
    EXPECT_EQ(log.find(Platform::Crypto::Base64Encode(Platform::Crypto::AsBytes("mirror:s3cret-pass"))), std::string::npos);
    EXPECT_NE(log.find("Sync http://127.0.0.1:" + std::to_string(server.Port()) + " => "), std::string::npos);
}

TEST_F(QzSyncRun, LongNamesAndNamesLikeATemporaryFileAreMirrored) {
    struct Case {
        std::string what;
        std::vector<std::pair<std::string, std::string>> files;  // put in this order, after the five
    };
    const std::string longest(255, 'n');  // the longest name most file systems take
    for (const Case& c : {Case{"255-byte names", {{longest, "at the limit\n"}, {"deep/" + std::string(244, 'm'), "near it\n"}}},
                          Case{"a name a download could be staged under", {{"x.qzsync-part", "listed first\n"}, {"x", "target\n"}}}}) {
        SCOPED_TRACE(c.what);
        fs::remove_all(local);
        server.Tree("five");
        for (const auto& [path, text] : c.files) server.Put(path, text);
        server.Forget();
        const auto result = RunNew();
        EXPECT_EQ(result, ResultType::Success);
        if (result != ResultType::Success) continue;
        ExpectMirrored();
        EXPECT_EQ(server.DataRequests().size(), server.Hashes().size());
        for (const auto& [path, text] : c.files) EXPECT_EQ(Data()[path], text) << path;
        // The mirror leaves nothing of its own beside the manifest and the data folder.
        for (const auto& entry : fs::directory_iterator(local)) {
            const auto name = entry.path().filename().string();
            EXPECT_TRUE(name == "qzsync.manifest" || name == "data") << name;
        }
        server.Forget();
        ASSERT_EQ(RunNew(), ResultType::Success);
        EXPECT_TRUE(server.DataRequests().empty());
    }
}

TEST_F(QzSyncRun, AFolderTheServerTurnedIntoAFileIsReplacedByIt) {
    server.Tree("five");
    server.Put("foo/bar.txt", "in a folder\n");
    server.Put("foo/deep/baz.txt", "deeper\n");
    ASSERT_EQ(RunNew(), ResultType::Success);
    ASSERT_TRUE(fs::is_directory(local / "data" / "foo"));

    server.Remove("foo/bar.txt");
    server.Remove("foo/deep/baz.txt");
    server.Put("foo", "now a file\n");
    ASSERT_EQ(RunNew(), ResultType::Success);
    ExpectMirrored();
    EXPECT_EQ(Data().at("foo"), "now a file\n");
    server.Forget();
    ASSERT_EQ(RunNew(), ResultType::Success);
    EXPECT_TRUE(server.DataRequests().empty());
}

TEST_F(QzSyncRun, RowsAppendedAfterATornLastRowStillCount) {
    server.Tree("five");
    const auto oldHashes = server.Hashes();
    ASSERT_EQ(RunNew(), ResultType::Success);
    // A cut in the middle of the last row, as a power cut or a full disk during an append leaves it.
    auto manifest = LocalManifest();
    manifest.resize(manifest.size() - 12);
    WriteFile(local / "qzsync.manifest", manifest);
    // Every file changes, keeping its size, so nothing is retained and the old rows stay in front.
    for (int i = 1; i <= 5; ++i) {
        std::string text;
        for (int k = 0; k < i; ++k) text += "FILE NUMBER " + std::to_string(i) + "\n";
        server.Put("f" + std::to_string(i) + ".txt", text);
    }
    ASSERT_EQ(RunNew(), ResultType::Success);
    ExpectMirrored();
    ExpectManifestListsTheServersHashes();
    // Were the old rows to count, a file turned back to its old bytes would be kept with the new ones.
    server.Put("f1.txt", "file number 1\n");
    ASSERT_EQ(server.Hashes().at("f1.txt"), oldHashes.at("f1.txt"));
    ASSERT_EQ(RunNew(), ResultType::Success);
    ExpectMirrored();
}

TEST_F(QzSyncRun, ALinkPlantedAsTheLocalManifestIsReplacedNotWrittenThrough) {
    server.Tree("five");
    const fs::path outside = local.string() + "-outside";
    // Read through the link, the first leaves nothing retained (rows are appended), the second
    // retains every file (the manifest is written anew).
    for (const bool validRows : {false, true}) {
        SCOPED_TRACE(validRows ? "rows of the mirrored files" : "not a manifest");
        fs::remove_all(local);
        fs::remove_all(outside);
        ASSERT_EQ(RunNew(), ResultType::Success);
        const std::string victim = validRows ? LocalManifest() : std::string("not the mirror's\n");
        WriteFile(outside / "victim.txt", victim);
        if (!validRows) fs::remove_all(local / "data");
        fs::remove(local / "qzsync.manifest");
        fs::create_symlink(outside / "victim.txt", local / "qzsync.manifest");

        ASSERT_EQ(RunNew(), ResultType::Success);
        EXPECT_EQ(ReadFile(outside / "victim.txt"), victim);
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(local / "qzsync.manifest")));
        ExpectMirrored();
        ExpectManifestListsTheServersHashes();
    }
    fs::remove_all(outside);
}

TEST_F(QzSyncRun, ADownloadThatReceivesNothingForTheStallTimeEndsWithANetworkError) {
    server.Tree("five");
    server.Fault("f3.txt", "slow");  // half of it, then nothing
    const auto hashes = server.Hashes();
    options.StallTimeout = Modules::Common::TimeSpan::FromSeconds(30);
    auto sync = Make();
    const std::uint64_t firstTwo = 14 + 28;
    std::int64_t stalledFor = 0;  // seconds of clock time since f3's first half came
    const auto result = Run(*sync, false, [&] {
        if (sync->current_size() > firstTwo) {
            clock.Advance(Modules::Common::TimeSpan::FromSeconds(1));
            ++stalledFor;
        }
    }, 400);
    EXPECT_EQ(result, ResultType::ErrorNetwork);
    EXPECT_GE(stalledFor, 30);
    EXPECT_LE(stalledFor, 32);
    EXPECT_EQ(Data(), (std::map<std::string, std::string>{{"f1.txt", "file number 1\n"},
                                                          {"f2.txt", "file number 2\nfile number 2\n"}}));
    EXPECT_EQ(LocalManifest(), "f1.txt\t14\t" + hashes.at("f1.txt") + "\nf2.txt\t28\t" + hashes.at("f2.txt") + "\n");
    EXPECT_EQ(server.DataRequests(), (std::vector<std::string>{"f1.txt", "f2.txt", "f3.txt"}));

    // The same stall on the manifest.
    fs::remove_all(local);
    server.ClearFaults();
    server.Forget();
    server.Fault("qzsync.manifest", "slow");
    auto again = Make();
    int frames = 0;
    EXPECT_EQ(Run(*again, false, [&] {
        clock.Advance(Modules::Common::TimeSpan::FromSeconds(1));
        ++frames;
    }, 400), ResultType::ErrorNetwork);
    EXPECT_GE(frames, 30);
    EXPECT_LE(frames, 34);
    EXPECT_TRUE(server.DataRequests().empty());
}

}  // namespace
