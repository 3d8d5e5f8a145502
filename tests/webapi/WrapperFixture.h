#pragma once
// The endpoint wrappers against the loopback game API peer: the queue fixture with a real player-state
// store behind the queue's sync-section sink, over the small master-data set of the store's tests.

#include "WebApiFixture.h"
#include "playerdata/PlayerDataTestSupport.h"
#include "webapi/PlayerDataSyncSink.h"

#include <string>
#include <vector>

namespace WebApiTest {

class WrapperFixture : public QueueFixture {
protected:
    void SetUp() override {
        QueueFixture::SetUp();
        master.Install();
        PlayerDataManager::SetServices({&guild, nullptr});
        PlayerDataManager::Init();
        PlayerPrefs::SetPlayerID(42);
        queue.reset();
        queue = std::make_unique<HttpUtilities>(clock, host, &storeSink, Config());
        host.KnownDialogs.insert("ShopReceiptValidationFailed");
    }
    void TearDown() override {
        QueueFixture::TearDown();
        PlayerDataManager::Kill();
        PlayerDataManager::SetServices({});
        MasterData::Kill();
    }

    PlayerData& Data() { return *PlayerDataManager::Instance()->PlayerData; }

    static JS::PlayerCard Card(int id, int cardId, int level, int count) {
        JS::PlayerCard card;
        card.Id = id;
        card.CardId = cardId;
        card.Level = level;
        card.Count = count;
        return card;
    }

    // Until nothing is queued, nothing is in flight and no transfer runs.
    bool PumpUntilIdle() {
        return PumpUntil([&] {
            return queue->QueueForDebug().empty() && queue->SendingMessageForDebug() == nullptr &&
                   queue->Client().InFlight() == 0;
        });
    }
    std::vector<TestSupport::ServerRecord> RequestsTo(const std::string& path) {
        std::vector<TestSupport::ServerRecord> out;
        for (auto& r : server.Requests()) {
            if (r.path == path) out.push_back(std::move(r));
        }
        return out;
    }
    template <class T>
    static T BodyOf(const TestSupport::ServerRecord& record) {
        return Zorvane::Json::JsonMapper::ToObject<T>(record.body);
    }

    PlayerDataTesting::MasterSet master;
    PlayerDataTesting::FakeGuild guild;
    PlayerDataSyncSink storeSink;
};

}  // namespace WebApiTest
