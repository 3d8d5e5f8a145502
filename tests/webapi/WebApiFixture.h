#pragma once
// A request queue against the loopback game API peer, with a manual device clock, recording stand-ins
// for the dialogs, input locks, title and player-state store, and a logged-on session.

#include "platform/prefstore/MemoryPrefStore.h"
#include "prefs/PlayerPrefs.h"
#include "schema/GuildCardPresent.h"
#include "schema/PlayerAccount.h"
#include "schema/PlayerDeckAndCard.h"
#include "support/GameApiServer.h"
#include "webapi/EndpointCatalogue.h"
#include "webapi/HttpUtilities.h"
#include "webapi/Utilities.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace WebApiTest {

using namespace Modules;
namespace JS = Zorvane::JsonSchema;
using Platform::Http::HttpResponse;
using Platform::Http::RequestState;

class RecordingHost : public WebAPIHost {
public:
    struct Dialog {
        std::string Name;
        std::function<void(ButtonCode)> OnButton;
    };

    std::set<std::string> KnownDialogs{"NetworkErrorQueryRetry", "FatalErrorGoToTop", "ResourceVersionGoToTop",
                                       "MaintenanceGoToTop", "MaintenanceWarning"};
    std::vector<Dialog> Open;
    std::vector<std::string> Opened;  // every dialog ever opened, in order
    int TitleReturns = 0;
    std::map<std::string, int> Locks;
    std::vector<std::int64_t> AnimationStarts;
    std::vector<ApiLogEntry> Logs;

    bool OpenDialog(std::string_view name, std::function<void(ButtonCode)> onButton) override {
        if (!KnownDialogs.count(std::string(name))) return false;
        Open.push_back({std::string(name), std::move(onButton)});
        Opened.emplace_back(name);
        return true;
    }
    void GoTitle() override { ++TitleReturns; }
    void BlockInput(std::string_view key, std::int64_t animationStartTicks) override {
        ++Locks[std::string(key)];
        AnimationStarts.push_back(animationStartTicks);
    }
    void UnblockInput(std::string_view key) override {
        if (--Locks[std::string(key)] == 0) Locks.erase(std::string(key));
    }
    void AddAPILog(const ApiLogEntry& entry) override { Logs.push_back(entry); }

    // Presses a button of the newest open dialog, which closes it.
    void Press(ButtonCode button) {
        ASSERT_FALSE(Open.empty());
        auto dialog = std::move(Open.back());
        Open.pop_back();
        dialog.OnButton(button);
    }
    int LockCount() const {
        int n = 0;
        for (const auto& [key, count] : Locks) n += count;
        return n;
    }
};

class RecordingSyncSink : public ISyncDataSink {
public:
    JS::DataHash Hash;
    std::vector<JS::SyncData> Stored;
    JS::DataHash CurrentDataHash() const override { return Hash; }
    void UpdateSyncData(const JS::SyncData& syncData) override { Stored.push_back(syncData); }
};

inline const Modules::Common::DateTime kStart(2020, 1, 1, 12, 0, 0);

class QueueFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Utilities::ResetState();
        Utilities::SetMaintenance(std::nullopt);
        PlayerPrefs::Attach(store, clock, prefsHost);
        PlayerPrefs::SetupSystem();
        Utilities::SetDeviceClock(clock);
        Utilities::SetApplicationVersion("1.4.2");
        ASSERT_TRUE(server.Running());
        Utilities::SetApiServerPath(server.Url("http") + "/api");
        auto& session = Utilities::Session();
        session.UpdateAuthorization("token-of-player-42");
        session.UpdatePlayerID(42);
        session.UpdateLastSerialNo(7);
        session.SetServerResourceVersion("server-v1");
        session.SetClientResourceVersion("client-v1");
        // The peer's clock agrees with the device's unless a test says otherwise.
        server.Defaults(R"({"resource_version_client":"client-v1","response_datetime":")" + kStart.ToString() + R"("})");
        sink.Hash.Present = "p-version";
        MakeQueue();
    }
    void TearDown() override {
        // Whatever a test did, the peer verified the signature of every request it received.
        for (const auto& record : server.Requests()) EXPECT_TRUE(record.signatureOk) << record.path << " " << record.body;
        queue.reset();
        Utilities::SetMaintenance(std::nullopt);
        PlayerPrefs::Detach();
        Utilities::ResetState();
    }

    virtual HttpUtilitiesConfig Config() {
        HttpUtilitiesConfig config;
        config.SigningKey = TestSupport::kTestSigningKey;
        return config;
    }
    void MakeQueue() {
        queue.reset();
        queue = std::make_unique<HttpUtilities>(clock, host, &sink, Config());
    }

    // Runs frames until done() holds, waiting on the sockets in between; gives up after a generous bound.
    bool PumpUntil(const std::function<bool()>& done) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < giveUp) {
            queue->Update();
            if (done()) return true;
            queue->Client().Wait(10);
        }
        return false;
    }
    // Until the queue is idle: nothing in flight with the transfer still running.
    bool PumpUntilAnswered() {
        return PumpUntil([&] { return queue->Client().InFlight() == 0; });
    }
    // A few frames with nothing expected to change (nothing is due, or a peer holds the answer).
    void Frames(int n = 20) {
        for (int i = 0; i < n; ++i) {
            queue->Update();
            queue->Client().Wait(2);
        }
    }
    void Advance(double seconds) { clock.Advance(Modules::Common::TimeSpan::FromSeconds(seconds)); }

    template <class API>
    static std::shared_ptr<API> Send(typename API::Request_t request, typename API::OnFinishedDelegate onFinished = nullptr,
                                     bool checkCommonError = true,
                                     std::optional<std::vector<std::string>> ignore = std::nullopt) {
        return API::SendDirect(std::move(request), nullptr, std::move(onFinished), checkCommonError, false,
                               std::move(ignore), true, 0.3f);
    }
    static JS::PlayerNameSetRequest Name(std::string name) {
        JS::PlayerNameSetRequest r;
        r.Name = std::move(name);
        return r;
    }

    Platform::PrefStore::MemoryPrefStore store;
    Modules::Common::ManualClock clock{kStart};
    WebApiPrefsHost prefsHost;
    TestSupport::GameApiServer server;
    RecordingHost host;
    RecordingSyncSink sink;
    std::unique_ptr<HttpUtilities> queue;
};

}  // namespace WebApiTest
