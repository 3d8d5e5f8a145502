/*
 * Runs a TopScene frame by frame with a real request queue talking to a local server process.
 * SetUp points the static Utilities, PlayerPrefs and PlayerDataManager state at the fixture's
 * members, and TearDown takes it down again before those members die. A test sets its stored
 * account, flags and scripted replies, calls MakeTitle, then advances with Frame or RunUntil. The
 * title's calls out land in the fixture's vectors, and the test answers them with Press, a kept
 * callback or a change to a FakeRun.
 */
#pragma once
// The title's state machine against the loopback game API peer, with a manual clock, scripted stand-ins
// for its background steps, and recording hooks for dialogs, popups, scene changes and the tutorial.

#include "foundation/Log.h"
#include "platform/prefstore/MemoryPrefStore.h"
#include "playerdata/PlayerDataManager.h"
#include "prefs/PlayerPrefs.h"
#include "support/GameApiServer.h"
#include "title/TopScene.h"
#include "webapi/HttpUtilities.h"
#include "webapi/Utilities.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace TitleTest {

using namespace Modules;
using Modules::Title::TopScene;
using State = Modules::Title::TopScene::State;
namespace JS = Zorvane::JsonSchema;

// A background run the test ends by hand.
struct FakeRun {
    bool Done = false;
    bool Cancelled = false;
    bool Failed = false;
    float Progress = 0;
    // Success is the default, so setting Done alone ends a download well; a test of a failing one
    // sets Result before Done.
    Modules::ResultType Result = Modules::ResultType::Success;
    std::uint64_t Total = 0;
    std::uint64_t Current = 0;
};

// The title owns this object while the fixture keeps the same FakeRun in copies, so the test can
// change the run under the title and still read it after the title has dropped its side.
class FakeCopy final : public Title::IBundleCopyRun {
public:
    explicit FakeCopy(std::shared_ptr<FakeRun> run) : _run(std::move(run)) {}
    bool IsDone() const override { return _run->Done; }
    float Progress() const override { return _run->Progress; }
    bool Failed() const override { return _run->Failed; }

private:
    std::shared_ptr<FakeRun> _run;
};

class FakeDownload final : public Title::IResourceDownloadRun {
public:
    explicit FakeDownload(std::shared_ptr<FakeRun> run) : _run(std::move(run)) {}
    // Only records the request. Done stays as it was, so the test decides when a cancelled
    // download ends.
    void Cancel() override { _run->Cancelled = true; }
    bool Done() const override { return _run->Done; }
    Modules::ResultType Result() const override { return _run->Result; }
    std::uint64_t TotalSize() const override { return _run->Total; }
    std::uint64_t CurrentSize() const override { return _run->Current; }

private:
    std::shared_ptr<FakeRun> _run;
};

class NullHost : public WebAPIHost {};

// Both the manual clock and the peer's default response_datetime start here, so device and server
// time agree at first.
inline const Modules::Common::DateTime kStart(2020, 1, 1, 12, 0, 0);

class TitleFixture : public ::testing::Test {
protected:
    struct Dialog {
        std::string Name;
        std::function<void(ButtonCode)> OnButton;
    };

    void SetUp() override {
        // Utilities is static and may carry values from an earlier test, so it is cleared before
        // anything is set.
        Utilities::ResetState();
        Utilities::SetMaintenance(std::nullopt);
        PlayerPrefs::Attach(store, clock, prefsHost);
        PlayerPrefs::SetupSystem();
        Utilities::SetDeviceClock(clock);
        Utilities::SetApplicationVersion("1.4.2");
        // Without a running peer the port is 0 and the Url below would be useless, so the set-up
        // stops here.
        ASSERT_TRUE(server.Running());
        Utilities::SetApiServerPath(server.Url("http") + "/api");
        server.Defaults(R"({"resource_version_client":"client-v1","resource_version":"server-v1","response_datetime":")" +
                        kStart.ToString() + R"("})");
        PlayerDataManager::Init();
        HttpUtilitiesConfig config;
        // GameApiServer passes the same key to the peer as --key, so both ends sign and check with
        // one key.
        config.SigningKey = TestSupport::kTestSigningKey;
        queue = std::make_unique<HttpUtilities>(clock, host, nullptr, config);
        // Lines are stored under logMutex, which Log() takes too, so a line may come from another
        // thread while the test reads.
        Modules::Common::Log::SetSink([this](Modules::Common::LogLevel, std::string_view line) {
            std::lock_guard lock(logMutex);
            logLines.emplace_back(line);
        });
    }
    void TearDown() override {
        // The sink captures this, so it is removed before the fixture's parts start to go.
        Modules::Common::Log::SetSink({});
        // The title goes first, while the queue, the player data and the prefs it was running with
        // are still there.
        title.reset();
        queue.reset();
        PlayerDataManager::Kill();
        Utilities::SetMaintenance(std::nullopt);
        PlayerPrefs::Detach();
        Utilities::ResetState();
    }

    // The callbacks capture this and read the fixture's fields when called, so a test may change
    // loadOk or tutorialStatus after MakeTitle and the title sees the new value.
    Title::TitleServices Services() {
        Title::TitleServices s;
        s.OpenDialog = [this](std::string_view name, std::function<void(ButtonCode)> onButton) {
            // dialogs holds the ones still waiting for a button, which Press removes; opened keeps
            // the full history of names.
            dialogs.push_back({std::string(name), std::move(onButton)});
            opened.emplace_back(name);
            return true;
        };
        // This one is not put in dialogs, so Press cannot answer it; a test calls
        // maintenanceRelogin instead.
        s.OpenMaintenance = [this](const std::optional<MaintenanceDef>&, std::function<void()> relogin) {
            opened.emplace_back("MaintenanceDialog");
            maintenanceRelogin = std::move(relogin);
        };
        s.OpenTransferCodeInput = [this](std::function<void(bool, std::string)> onDone) {
            opened.emplace_back("TransferCodeInput");
            codeInput = std::move(onDone);
        };
        // Effects and music share one list, so a test can check their order relative to each
        // other.
        s.PlaySe = [this](std::string_view id) { sounds.emplace_back(id); };
        s.PlayBgm = [this](std::string_view id) { sounds.emplace_back(id); };
        s.GoScene = [this](std::string_view name) { scenes.emplace_back(name); };
        s.TutorialStatus = [this] { return tutorialStatus; };
        s.SetTutorialStatus = [this](std::int32_t v) { tutorialStatus = v; };
        s.StartFirstBattle = [this] { scenes.emplace_back("FirstBattle"); };
        s.CheckBattleRecordDate = [this] { ++checkDates; };
        s.ConnectGuild = [this](std::int32_t id, const std::string& url, bool force) {
            // Id 7 with url U gives "7 U", or "7 U force" when forced.
            guildConnects.push_back(std::to_string(id) + " " + url + (force ? " force" : ""));
        };
        s.Device = [] {
            JS::DeviceInfo d;
            d.DeviceName = "bench-7";
            d.DeviceModel = "Model-X";
            d.OperatingSystem = "Linux";
            return d;
        };
        s.ExternalAuth = [] {
            JS::CommonPlayerDefinitionsExternalAuth a;
            a.GooglePlay.OsId = PlayerPrefs::GameServiceUserId().value_or("");
            return a;
        };
        s.LoadDownloadData = [this] { return loadOk; };
        s.LoadPreinstalledData = [this] { ++preinstalledLoads; return true; };
        s.DownloadResourceVersion = [this] { return downloadedVersion; };
        s.DefaultName = [] { return std::string("Newcomer"); };
        s.StartBundleCopy = [this]() -> std::unique_ptr<Title::IBundleCopyRun> {
            copies.push_back(std::make_shared<FakeRun>());
            // The flags are read once, when the run starts; changing them later affects later
            // runs, while a started one is changed through copies.
            copies.back()->Done = copiesFinishAtOnce;
            copies.back()->Failed = copiesFail;
            return std::make_unique<FakeCopy>(copies.back());
        };
        s.StartResourceDownload = [this]() -> std::unique_ptr<Title::IResourceDownloadRun> {
            downloads.push_back(std::make_shared<FakeRun>());
            downloads.back()->Done = downloadsFinishAtOnce;
            return std::make_unique<FakeDownload>(downloads.back());
        };
        return s;
    }

    void MakeTitle() {
        title = std::make_unique<TopScene>(clock, Services());
        title->SceneSetup();
    }
    // One frame of the title and the queue, 1/60 s of the manual clock.
    void Frame() {
        // Time moves first so queue and title see the same instant, and the queue runs before the
        // title so that a reply it delivers can be acted on in the same frame.
        clock.Advance(Modules::Common::TimeSpan::FromSeconds(1.0 / 60));
        queue->Update();
        title->Update(1.0f / 60);
    }
    // Frames until done() holds, waiting on the sockets in between.
    bool RunUntil(const std::function<bool()>& done, int maxFrames = 3000) {
        // Two limits apply: 3000 frames are 50 s of manual time, and 20 s of real time stop a run
        // whose peer does not answer.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (int i = 0; i < maxFrames && std::chrono::steady_clock::now() < giveUp; ++i) {
            Frame();
            // Tested after the frame, so at least one frame runs even if the condition already
            // held.
            if (done()) return true;
            // With nothing in flight the wait is 0, so manual time passes as fast as the frames
            // can run.
            queue->Client().Wait(queue->Client().InFlight() ? 5 : 0);
        }
        return false;
    }
    bool RunUntilState(State s) { return RunUntil([&] { return title->CurrentState() == s; }); }

    void StoredAccount(std::int32_t id = 42, const std::string& token = "stored-token-42") {
        PlayerPrefs::SetPlayerID(id);
        PlayerPrefs::SetLoginToken(token);
    }
    // A login reply body ("extra") for player `id` with token `token` and more members.
    static std::string LoginReply(std::int32_t id, const std::string& token, const std::string& more = "",
                                  const std::string& meta = "") {
        // `more` is added inside "extra" and `meta` inside "meta", both as bare JSON members
        // without a leading comma. The result is one reply; Script takes an array, so callers put
        // brackets around it.
        return R"({"meta":{"player_id":)" + std::to_string(id) + (meta.empty() ? "" : "," + meta) +
               R"(},"extra":{"access_token":")" + token + R"(","player_data":{"player":{"id":)" + std::to_string(id) +
               R"(,"name":"Tester"}})" + (more.empty() ? "" : "," + more) + "}}";
    }
    static std::string Error(int status, const std::string& reason, const std::string& more = "") {
        // The status is written twice, beside the reply's "json" and inside it; `more` adds
        // members to the inner object.
        return R"({"status":)" + std::to_string(status) + R"(,"json":{"status":)" + std::to_string(status) +
               R"(,"message":"no","reason":")" + reason + "\"" + (more.empty() ? "" : "," + more) + "}}";
    }
    void Press(ButtonCode code) {
        ASSERT_FALSE(dialogs.empty());
        // Taken off the list before its callback runs, because the callback may open another
        // dialog, which appends to dialogs and could move its elements.
        auto d = std::move(dialogs.back());
        dialogs.pop_back();
        d.OnButton(code);
    }
    std::string Log() {
        std::lock_guard lock(logMutex);
        std::string all;
        for (auto& l : logLines) all += l + "\n";
        return all;
    }

    // Members are destroyed in reverse order, so the store, clock, server and host declared here
    // outlast the queue and title that use them.
    Platform::PrefStore::MemoryPrefStore store;
    Modules::Common::ManualClock clock{kStart};
    WebApiPrefsHost prefsHost;
    TestSupport::GameApiServer server;
    NullHost host;
    std::unique_ptr<HttpUtilities> queue;
    std::unique_ptr<TopScene> title;

    std::vector<Dialog> dialogs;
    std::vector<std::string> opened;
    std::function<void()> maintenanceRelogin;
    std::function<void(bool, std::string)> codeInput;
    std::vector<std::string> scenes;
    std::vector<std::string> sounds;
    std::vector<std::string> guildConnects;
    std::int32_t tutorialStatus = 65536;
    int checkDates = 0;
    int preinstalledLoads = 0;
    bool loadOk = true;
    // Equal to the resource_version_client in SetUp's default replies, so the two agree unless a
    // test changes one.
    std::optional<std::string> downloadedVersion = "client-v1";
    bool copiesFinishAtOnce = true;
    bool copiesFail = false;
    bool downloadsFinishAtOnce = true;
    // One entry per start, in order, so index 0 is the first run and the size tells how many were
    // started.
    std::vector<std::shared_ptr<FakeRun>> copies;
    std::vector<std::shared_ptr<FakeRun>> downloads;

    std::mutex logMutex;
    std::vector<std::string> logLines;
};

}  // namespace TitleTest
