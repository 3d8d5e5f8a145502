/*
 * Runs the asset bundle copier against real folders in the temp directory and checks what ends up
 * on disk, how progress moves and which error texts come out. The main fixture gives each test its
 * own root holding a package, a persistent and a cache folder, and points the engine's paths at
 * them. A test writes a package, starts a copy and then steps the engine frame by frame, because
 * the copy advances only while the engine is stepped. The result is read from the shared
 * initialization record and from the helper's counters, which keep counting across copies in one
 * engine, so tests compare differences. Name checks, platform folder names and the bundle wrapper
 * are tested without the fixture.
 */
#include "assets/StreamingAssetsAssetBundleHelper.h"

#include "assets/AssetBundleUtilities.h"
#include "assets/AssetBundleWrapper.h"
#include "foundation/Clock.h"
#include "platform/crypto/Crypto.h"
#include "platform/engine/Engine.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace eng = Platform::Engine;
using Modules::StreamingAssetsAssetBundleHelper;
using Helper = StreamingAssetsAssetBundleHelper;

// A path that cannot be opened gives an empty vector, not an error.
std::vector<std::uint8_t> ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Creates the missing parent folders first and replaces earlier content. create_directories throws
// when a parent exists as a regular file, so tests that put a file in place of a folder must first
// remove what stands there.
void WriteAll(const fs::path& p, const std::vector<std::uint8_t>& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A package folder built like the build's packer does: bundles, the manifest bundle, the names file.
void WritePackage(const fs::path& folder, const std::vector<std::pair<std::string, std::string>>& bundles,
                  const std::string& manifestText = {}) {
    // Starting from an empty folder keeps bundles of an earlier package from staying behind when a
    // test writes a second one.
    fs::remove_all(folder);
    std::vector<std::pair<std::string, eng::Hash128>> hashes;
    std::string names;
    for (const auto& [name, content] : bundles) {
        eng::AssetBundleWriter w;
        w.AddText("content", content);
        const auto bytes = w.Bytes();
        WriteAll(folder / name, bytes);
        // The hash is taken over the written bundle bytes, so changing one bundle's text changes
        // its manifest entry. The tests for equal and changed manifests depend on this.
        hashes.emplace_back(name, Platform::Crypto::Md5(bytes));
        names += name + "\n";
    }
    eng::AssetBundleWriter manifest;
    // An empty manifestText means the manifest is generated from the hashes. A given text goes in
    // unchanged, which lets a test list names that do not match the bundles on disk.
    const std::string text = manifestText.empty() ? eng::AssetBundleManifest::ToText(hashes) : manifestText;
    manifest.Add("manifest", "AssetBundleManifest", std::vector<std::uint8_t>(text.begin(), text.end()));
    WriteAll(folder / "Android", manifest.Bytes());
    WriteAll(folder / "assetbundlenames.txt", std::vector<std::uint8_t>(names.begin(), names.end()));
}

// The index is appended to both parts: for n = 2 and the default content this gives units/unit0
// with "v10" and units/unit1 with "v11". The result is the same on each call, so packages written
// from equal arguments carry equal texts.
std::vector<std::pair<std::string, std::string>> NumberedBundles(int n, const std::string& content = "v1") {
    std::vector<std::pair<std::string, std::string>> out;
    for (int i = 0; i < n; ++i) out.emplace_back("units/unit" + std::to_string(i), content + std::to_string(i));
    return out;
}

class BundleCopy : public ::testing::Test {
public:
    void SetUp() override {
        static std::atomic<int> counter{0};
        // The process id separates test processes running at the same time, and the counter
        // separates tests within one process.
        root = fs::temp_directory_path() /
               ("zv_bundles_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        fs::remove_all(root);
        fs::create_directories(root);
        // The scene is registered before Boot, and the three resource paths are set before a test
        // makes its first call to the helper.
        engine.RegisterScene("Root", [](eng::Engine&, eng::Scene&) {});
        engine.Boot();
        auto& r = engine.GetResources();
        r.SetStreamingAssetsPath(root / "package");
        r.SetPersistentDataPath(root / "persistent");
        r.SetTemporaryCachePath(root / "cache");
    }
    void TearDown() override { fs::remove_all(root); }

    // These three paths restate the folder layout the helper is expected to use. If the helper's
    // folder names change, they must change too, or the file checks look in the wrong place.
    fs::path Package() const { return root / "package" / "AssetBundles"; }
    fs::path Local() const { return root / "persistent" / "AssetBundles"; }
    fs::path Staging() const { return root / "cache" / "AssetBundles"; }

    // What one copy looked like from outside, sampled after each engine step. Changes that happen
    // within a single frame show up as one.
    struct Run {
        std::shared_ptr<Helper::Initialization> record;
        std::vector<float> progress;  // each distinct value, in order
        std::size_t maxStartsPerFrame = 0;
        std::size_t maxInProgress = 0;
        int frames = 0;
    };
    // Drives a copy to its end and records it. The 500-frame limit keeps a copy that never
    // finishes from hanging the test; the run then comes back with IsDone still false, which is
    // why some tests assert IsDone before reading the rest.
    Run Copy(bool forceCopyAll = false) {
        Run run;
        run.record = Helper::Initialize(engine, forceCopyAll);
        // Taken before the first step, so the list is never empty and back() below is valid. It
        // also captures the starting value of 0.1 that the tests expect.
        run.progress.push_back(run.record->Progress);
        auto& helper = Helper::Instance(engine);
        while (!run.record->IsDone && run.frames < 500) {
            // StartedCount only serves as a running total here, so the starts of one frame are the
            // difference around the step.
            const std::size_t before = helper.StartedCount();
            engine.Step(1.0f / 60);
            ++run.frames;
            run.maxStartsPerFrame = std::max(run.maxStartsPerFrame, helper.StartedCount() - before);
            run.maxInProgress = std::max(run.maxInProgress, helper.InProgressCount());
            if (run.record->Progress != run.progress.back()) run.progress.push_back(run.record->Progress);
        }
        return run;
    }

    fs::path root;
    // Must stay declared before engine: members are initialized in declaration order, and engine
    // is constructed from this clock.
    Modules::Common::ManualClock clock;
    eng::Engine engine{clock};
};

TEST_F(BundleCopy, FirstRunCopiesEveryBundleAndTheNamesFileThenEqualManifestsCopyNothing) {
    WritePackage(Package(), NumberedBundles(3));
    auto first = Copy();
    ASSERT_TRUE(first.record->IsDone);
    // The text after << is evaluated only when the check fails, and then Error holds a value, so
    // dereferencing it here is valid.
    EXPECT_FALSE(first.record->Error) << *first.record->Error;
    EXPECT_FLOAT_EQ(first.record->Progress, 1.0f);
    for (const char* name : {"Android", "assetbundlenames.txt", "units/unit0", "units/unit1", "units/unit2"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ReadAll(Local() / name), ReadAll(Package() / name));
    }
    EXPECT_FALSE(fs::exists(Staging())) << "the staging folder became the local one";

    // A marker file shows that nothing is copied or moved on an equal manifest.
    WriteAll(Local() / "marker", {1});
    const auto startedBefore = Helper::Instance(engine).StartedCount();
    auto second = Copy();
    EXPECT_TRUE(second.record->IsDone);
    EXPECT_FALSE(second.record->Error);
    // An equal manifest goes from the starting 0.1 straight to 1 with no job steps in between.
    EXPECT_EQ(second.progress, (std::vector<float>{0.1f, 1.0f}));
    EXPECT_TRUE(fs::exists(Local() / "marker"));
    EXPECT_EQ(Helper::Instance(engine).StartedCount(), startedBefore);
}

TEST_F(BundleCopy, OneChangedHashCopiesAllAndSwapsTheWholeFolder) {
    WritePackage(Package(), NumberedBundles(3));
    ASSERT_FALSE(Copy().record->Error);
    WriteAll(Local() / "marker", {1});
    auto bundles = NumberedBundles(3);
    // Only units/unit1 gets new content. The copy still fetches the two unchanged bundles again,
    // as the count of starts below shows.
    bundles[1].second = "changed";
    WritePackage(Package(), bundles);
    const auto startedBefore = Helper::Instance(engine).StartedCount();
    auto run = Copy();
    ASSERT_FALSE(run.record->Error) << *run.record->Error;
    EXPECT_EQ(Helper::Instance(engine).StartedCount() - startedBefore, 4u) << "3 bundles and the names file";
    EXPECT_FALSE(fs::exists(Local() / "marker")) << "the old folder is replaced as a whole";
    EXPECT_EQ(ReadAll(Local() / "units/unit1"), ReadAll(Package() / "units/unit1"));
    // The .old and .new folders exist only during the swap, so neither may remain after a
    // successful copy.
    EXPECT_FALSE(fs::exists(root / "persistent" / "AssetBundles.old"));
    EXPECT_FALSE(fs::exists(root / "persistent" / "AssetBundles.new"));

    // forceCopyAll copies again although the manifests are equal.
    WriteAll(Local() / "marker", {1});
    auto forced = Copy(true);
    ASSERT_FALSE(forced.record->Error);
    EXPECT_FALSE(fs::exists(Local() / "marker"));
}

TEST_F(BundleCopy, TwelveBundlesMakeThirteenJobsWithEvenProgressStepsOneStartPerFrameAtMostFiveRunning) {
    WritePackage(Package(), NumberedBundles(12));
    auto run = Copy();
    ASSERT_FALSE(run.record->Error) << *run.record->Error;
    EXPECT_EQ(Helper::Instance(engine).StartedCount(), 13u);
    // Sampled once per frame: 0.1, then one step of 0.8/13 per saved job; the last step and the end
    // (1) fall in the same frame.
    ASSERT_EQ(run.progress.size(), 14u);
    // Twelve bundles and the names file make 13 jobs, each worth 0.8 / 13, about 0.0615. The loop
    // checks 0.1 and the values after jobs 1 to 12, ending near 0.838. The 13th step would reach
    // 0.9, but that frame already shows 1, so the list has 13 + 1 = 14 values.
    float expected = 0.1f;
    for (std::size_t i = 0; i < 13; ++i) {
        EXPECT_NEAR(run.progress[i], expected, 1e-5) << i;
        expected += 0.8f / 13.0f;
    }
    EXPECT_NEAR(expected, 0.9f, 1e-5);
    EXPECT_FLOAT_EQ(run.progress.back(), 1.0f);
    EXPECT_LE(run.maxStartsPerFrame, 1u);
    EXPECT_LE(run.maxInProgress, Helper::MaxParallelDownloads);
    // With at most one start per frame, 13 jobs need at least 13 frames.
    EXPECT_GE(run.frames, 13);
}

TEST_F(BundleCopy, StaleStagingFilesNeverMoveIntoPlace) {
    WritePackage(Package(), NumberedBundles(2));
    // Puts a file into the staging folder that the manifest does not list. The staging folder
    // later becomes the local one, so anything left in it would be carried along.
    WriteAll(Staging() / "units/stale", {9});
    ASSERT_FALSE(Copy().record->Error);
    EXPECT_FALSE(fs::exists(Local() / "units/stale"));
}

TEST_F(BundleCopy, AnInterruptedSwapLeavesTheOldSetWhichTheNextRunPutsBack) {
    WritePackage(Package(), NumberedBundles(2));
    ASSERT_FALSE(Copy().record->Error);
    // A crash between setting the old folder aside and renaming the new one in.
    fs::rename(Local(), root / "persistent" / "AssetBundles.old");
    // The .new folder is left empty on purpose: the run must restore the set in .old and drop this
    // one, not take it as the finished copy.
    fs::create_directories(root / "persistent" / "AssetBundles.new");
    auto run = Copy();
    ASSERT_FALSE(run.record->Error);
    EXPECT_EQ(run.progress, (std::vector<float>{0.1f, 1.0f})) << "the old set was current: nothing copied";
    EXPECT_TRUE(fs::exists(Local() / "units/unit1"));
    EXPECT_FALSE(fs::exists(root / "persistent" / "AssetBundles.new"));
}

TEST_F(BundleCopy, FailuresGiveTheirExactTextsAndLeaveTheLocalFolderAlone) {
    // One failure: arrange spoils the freshly written package or cache just before the copy, and
    // expected is evaluated after it. The first characters of the expected text choose the
    // comparison: " on " means the error must end with it, "/" means only the bundle's name is
    // looked for, and anything else must match exactly.
    struct Case {
        const char* name;
        std::function<void(BundleCopy&)> arrange;
        std::function<std::string(BundleCopy&)> expected;
    };
    const std::vector<Case> cases = {
        {"manifest request failed", [](BundleCopy& t) { fs::remove(t.Package() / "Android"); },
         [](BundleCopy& t) { return " on file://" + (t.Package() / "Android").string(); }},
        {"manifest unreadable", [](BundleCopy& t) { WriteAll(t.Package() / "Android", {1, 2, 3}); },
         [](BundleCopy&) { return std::string("Failed to load manifest file."); }},
        {"manifest names a path out of the folder",
         [](BundleCopy& t) {
             // The manifest is well formed, a name, a tab and a hash, but the name climbs out of
             // the folder. It is expected to be refused as a whole with the same text as an
             // unreadable manifest.
             WritePackage(t.Package(), NumberedBundles(1), "../escape\t00000000000000000000000000000000\n");
         },
         [](BundleCopy&) { return std::string("Failed to load manifest file."); }},
        {"a bundle request failed", [](BundleCopy& t) { fs::remove(t.Package() / "units/unit1"); },
         [](BundleCopy& t) { return (t.Package() / "units/unit1").string(); }},
        {"staging not writable",
         [](BundleCopy& t) {
             // Ensures the parent exists, then turns the cache path into a regular file, so no
             // staging folder can be created below it.
             fs::create_directories(t.root / "cache");
             fs::remove_all(t.root / "cache");
             WriteAll(t.root / "cache", {1});
         },
         [](BundleCopy&) { return std::string("File I/O Error on Save assets"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the same state. The cache may be a regular file after an earlier
        // case, and remove_all handles both a file and a folder.
        fs::remove_all(root / "cache");
        fs::remove_all(root / "persistent");
        // The marker stands for an existing local set. It has no manifest beside it, so the helper
        // cannot treat the local folder as current and has to attempt the copy.
        WriteAll(Local() / "marker", {1});
        WritePackage(Package(), NumberedBundles(3));
        c.arrange(*this);
        auto run = Copy();
        ASSERT_TRUE(run.record->IsDone);
        ASSERT_TRUE(run.record->Error);
        const std::string expected = c.expected(*this);
        if (expected.starts_with(" on ")) {
            // The request's own text, then " on " and the manifest URL.
            EXPECT_TRUE(run.record->Error->ends_with(expected)) << *run.record->Error;
            EXPECT_GT(run.record->Error->size(), expected.size());
        } else if (expected.starts_with("/")) {
            EXPECT_NE(run.record->Error->find("unit1"), std::string::npos) << *run.record->Error;
        } else {
            EXPECT_EQ(*run.record->Error, expected);
        }
        EXPECT_TRUE(fs::exists(Local() / "marker")) << "the local folder is unchanged";
        // Where "../escape" would land if it were joined to the local folder:
        // persistent/AssetBundles/../escape is persistent/escape.
        EXPECT_FALSE(fs::exists(root / "persistent" / "escape"));
        fs::remove_all(root / "cache");
    }
}

TEST_F(BundleCopy, ABundleThatCannotBeSavedGivesItsText) {
    WritePackage(Package(), NumberedBundles(2));
    auto record = Helper::Initialize(engine, false);
    engine.Step(1.0f / 60);  // the manifest arrives and is saved; the jobs are queued
    ASSERT_FALSE(record->IsDone);
    // The folder has to go before a regular file can take its name. Doing this after the first
    // step matters: the staging folder already exists and the manifest is saved, so the failure
    // comes from saving a bundle.
    fs::remove_all(Staging() / "units");
    WriteAll(Staging() / "units", {1});  // no folder for the bundles to go to
    for (int i = 0; i < 50 && !record->IsDone; ++i) engine.Step(1.0f / 60);
    ASSERT_TRUE(record->Error);
    EXPECT_EQ(*record->Error, "File I/O Error on Save assets");
    EXPECT_FALSE(fs::exists(Local()));
}

TEST_F(BundleCopy, AFailedMoveGivesItsText) {
    WritePackage(Package(), NumberedBundles(1));
    // The cache is still writable, so downloading and saving succeed and only the final move
    // fails. That separates this text from the one for saving.
    WriteAll(root / "persistent", {1});  // the local folder's parent is a file
    auto run = Copy();
    ASSERT_TRUE(run.record->Error);
    EXPECT_EQ(*run.record->Error, "File I/O Error on Move assets");
}

TEST_F(BundleCopy, OffAndroidTheCopySucceedsAtOnceAndBundlesAreReadInPlace) {
    engine.GetDevice().SetPlatformName("iPhone");
    WritePackage(Package(), NumberedBundles(1));
    // No engine step follows: off Android the record must already be complete when Initialize
    // returns.
    auto record = Helper::Initialize(engine, false);
    EXPECT_TRUE(record->IsDone);
    EXPECT_FALSE(record->Error);
    EXPECT_FLOAT_EQ(record->Progress, 1.0f);
    EXPECT_EQ(Helper::GetLocalAssetBundleDir(engine), (root / "package").string() + "/AssetBundles");
    EXPECT_FALSE(fs::exists(Local()));
    EXPECT_EQ(Helper::Instance(engine).StartedCount(), 0u);
}

// A loopback listener that never accepts: requests to it stay in flight.
class SilentListener {
public:
    SilentListener() {
        // Port 0 lets the system pick a free port, and getsockname reads it back for Url. The
        // kernel completes connections waiting in the listen backlog without accept being called,
        // so clients connect but never get a reply.
        _fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        ::bind(_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(_fd, 64);
        socklen_t len = sizeof addr;
        ::getsockname(_fd, reinterpret_cast<sockaddr*>(&addr), &len);
        _port = ntohs(addr.sin_port);
    }
    ~SilentListener() { ::close(_fd); }
    std::string Url(int i) const { return "http://127.0.0.1:" + std::to_string(_port) + "/b" + std::to_string(i); }

private:
    int _fd = -1;
    int _port = 0;
};

TEST_F(BundleCopy, TheQueueStartsOneJobPerFrameAndRunsAtMostFive) {
    SilentListener listener;
    auto& helper = Helper::Instance(engine);
    std::vector<std::shared_ptr<Helper::DownloadJob>> jobs;
    for (int i = 0; i < 8; ++i) {
        jobs.push_back(std::make_shared<Helper::DownloadJob>(listener.Url(i)));
        helper.Enqueue(jobs.back());
    }
    std::vector<std::size_t> running;
    for (int frame = 0; frame < 8; ++frame) {
        engine.Step(1.0f / 60);
        running.push_back(helper.InProgressCount());
    }
    // One start per frame gives 1 to 5 in the first five frames. After that the limit holds the
    // other three jobs in the queue, since no request finishes.
    EXPECT_EQ(running, (std::vector<std::size_t>{1, 2, 3, 4, 5, 5, 5, 5}));
    EXPECT_TRUE(jobs[0]->KeepWaiting());
    EXPECT_FALSE(jobs[5]->Request()) << "not started yet";
    // A disposed job leaves the in-progress list and frees its place.
    jobs[0]->Dispose();
    // A second Dispose must have no further effect.
    jobs[0]->Dispose();
    EXPECT_FALSE(jobs[0]->KeepWaiting());
    engine.Step(1.0f / 60);  // the start comes before the clean-up in a frame
    // At the moment for starting, the list still held five, so nothing started; the clean-up then
    // removed job 0. The next frame sees four, starts job 5 and is back at five, leaving jobs 6
    // and 7 queued.
    EXPECT_EQ(helper.InProgressCount(), 4u);
    EXPECT_FALSE(jobs[5]->Request());
    engine.Step(1.0f / 60);
    EXPECT_EQ(helper.InProgressCount(), 5u);
    EXPECT_TRUE(jobs[5]->Request());
    EXPECT_EQ(helper.QueuedCount(), 2u);
    // This disposes running and queued jobs alike, and a single step must empty both lists.
    for (auto& j : jobs) j->Dispose();
    engine.Step(1.0f / 60);
    EXPECT_EQ(helper.InProgressCount(), 0u);
    EXPECT_EQ(helper.QueuedCount(), 0u);
}

TEST(AssetBundleNames, OnlyNamesThatStayInTheFolderAreUsed) {
    for (const char* good : {"units/cat", "audios/se_uibook", "Android", "a.b-c_d"}) {
        EXPECT_TRUE(Helper::IsSafeBundleName(good)) << good;
    }
    // Besides absolute paths, dot segments and empty segments, this covers characters with a
    // meaning in URLs: ? and # begin the query and the fragment, and %2e decodes to a dot, so
    // "%2e%2e/x" would become "../x".
    for (const char* bad : {"", "/abs", "../x", "a/../b", "a/./b", "a//b", "a/", "a\\b", "%2e%2e/x", "a?b", "a#b", "a b"}) {
        EXPECT_FALSE(Helper::IsSafeBundleName(bad)) << bad;
    }
}

TEST(AssetBundleUtilities, PlatformFolderNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"Android", "Android"}, {"iPhone", "iOS"}, {"macOS", "OSX"}, {"Windows", "Windows"}, {"WebGL", "WebGL"}};
    for (const auto& [platform, folder] : cases) {
        EXPECT_EQ(Modules::AssetBundleUtilities::GetPlatformNameForAssetBundles(platform), folder);
    }
    // A platform without a mapping gives no value, not a default folder.
    EXPECT_FALSE(Modules::AssetBundleUtilities::GetPlatformNameForAssetBundles("Linux"));
}

TEST(AssetBundleWrapper, MissingFileIsNullUnloadActsOnceAndLoadsNothingAfter) {
    EXPECT_FALSE(Modules::AssetBundleWrapper::LoadFromFile("/nonexistent/zv/bundle", "tag"));
    const fs::path shipped = fs::path(ZV_STREAMING_ASSETS) / "AssetBundles";
    auto wrapper = Modules::AssetBundleWrapper::LoadFromFile(shipped / "units/_dependencies", "units/_dependencies");
    ASSERT_TRUE(wrapper);
    EXPECT_EQ(wrapper->AssetBundleTag(), "units/_dependencies");
    auto model = wrapper->LoadAsset<eng::TextAsset>("README");
    ASSERT_TRUE(model);
    EXPECT_EQ(model->Text, "shared unit content");
    wrapper->Unload(true);
    // The second call passes the other flag on purpose: the count stays at 1 and the flag of the
    // first call is kept.
    wrapper->Unload(false);
    EXPECT_EQ(wrapper->Bundle().UnloadCount(), 1);
    EXPECT_TRUE(wrapper->Bundle().UnloadedLoadedObjects());
    EXPECT_FALSE(wrapper->LoadAsset<eng::TextAsset>("README"));
}

TEST_F(BundleCopy, TheShippedBundlesCopyAndOpen) {
    // fs::copy creates the target folder itself but not its missing parents.
    fs::create_directories(Package().parent_path());
    fs::copy(fs::path(ZV_STREAMING_ASSETS) / "AssetBundles", Package(), fs::copy_options::recursive);
    auto run = Copy();
    ASSERT_FALSE(run.record->Error) << *run.record->Error;
    auto manifest = Helper::LoadManifest(engine, false);
    ASSERT_TRUE(manifest);
    // Every bundle of the model table: the spell units, the beam tower, the bowl roller, the
    // hedgehog, the flying squirrel and the charging, jumping and rushing units among them.
    EXPECT_EQ(manifest->GetAllAssetBundles().size(), 49u);
    // Opening each listed bundle through its local path checks both that the manifest names match
    // the copied files and that those files can be read as bundles.
    for (const auto& name : manifest->GetAllAssetBundles()) {
        const auto path = Helper::GetLocalAssetBundlePath(engine, name);
        ASSERT_TRUE(path);
        EXPECT_TRUE(Modules::AssetBundleWrapper::LoadFromFile(*path, name)) << name;
    }
    EXPECT_FALSE(Helper::GetLocalAssetBundlePath(engine, "../x"));
}

}  // namespace
