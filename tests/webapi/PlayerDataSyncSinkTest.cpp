// The queue's sync-section sink over the real player-state store: sections of checked replies reach
// the store before the caller's callback, requests carry the store's versions, and the session reset
// empties the store's sections.

#include "webapi/PlayerDataSyncSink.h"

#include "WrapperFixture.h"

#include <gtest/gtest.h>

using namespace WebApiTest;

namespace {

class PlayerDataSyncSinkTest : public WrapperFixture {};

// An owned string, so that it compares directly with the version fields, which are strings or
// optional strings.
const std::string kPlaceholder(PlayerData::PlaceholderVersion);

}  // namespace

TEST_F(PlayerDataSyncSinkTest, AMissionOnlyReplyChangesOnlyMissionsBeforeTheCallbackAndStoresThem) {
    // Works on a copy and writes it back. The marker "p-held" differs from the placeholder, so an
    // untouched present version can be told from one that was reset.
    auto held = Data().DataHash();
    held.Present = "p-held";
    Data().SetDataHash(held);
    int missionEvents = 0;
    auto connection = Data().OnMissionListChanged.Connect([&] { ++missionEvents; });
    // Just the mission section is sent: a new version and two empty missions.
    server.Script("/player_name_set", R"([{"meta":{"sync_data":{"mission":{"version":"m2","data":[{},{}]}}}}])");

    std::size_t missionsAtCallback = 0;
    int callbacks = 0;
    Send<PlayerNameSetAPI>(Name("n"), [&](RequestState, const HttpResponse*, JS::EmptyResponse*,
                                          const std::optional<std::string>&) {
        ++callbacks;
        // The size is taken inside the callback, because a look after the pump could not tell
        // whether the store was updated before or after it.
        missionsAtCallback = Data().PlayerMission.size();
        return ResponseBehaviour::Success;
    });
    ASSERT_TRUE(PumpUntilIdle());
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(missionsAtCallback, 2u) << "the store had the sections before the callback ran";
    EXPECT_EQ(missionEvents, 1);
    const auto& hash = Data().DataHash();
    EXPECT_EQ(hash.Mission, "m2");
    EXPECT_EQ(hash.Present, "p-held");
    // The last three versions are optional and are dereferenced here, so the store's hash has to
    // hold a value for them even when no section has come in.
    for (const auto& other : {hash.Information, hash.CardShop, hash.PackShop, *hash.SpecialCardShop,
                              *hash.RankingReward, *hash.ChatEngine}) {
        EXPECT_EQ(other, kPlaceholder);
    }
    // The saved text starts with the version and a comma; "m2," is exactly the three characters
    // compared.
    EXPECT_EQ(PlayerPrefs::SyncDataMission().substr(0, 3), "m2,");
    EXPECT_TRUE(PlayerPrefs::SyncDataPresent().empty());
    // The request carried the versions the store held when it left.
    const auto sent = BodyOf<JS::PlayerNameSetRequest>(RequestsTo("/player_name_set").at(0));
    // The request still names the placeholder for missions although the store now holds "m2",
    // because that version came with the answer to this very request.
    EXPECT_EQ(sent.Meta.DataHash.Present, "p-held");
    EXPECT_EQ(sent.Meta.DataHash.Mission, kPlaceholder);
}

TEST_F(PlayerDataSyncSinkTest, WithoutAStoreRequestsAskForEverySectionAndRepliesAreStillAnswered) {
    // From here on there is no store behind Data(), so the checks below look at the host, the sent
    // request and the saved preferences instead.
    PlayerDataManager::Kill();
    server.Script("/player_name_set", R"([{"meta":{"sync_data":{"mission":{"version":"m2","data":[]}}}}])");
    int callbacks = 0;
    Send<PlayerNameSetAPI>(Name("n"), [&](RequestState, const HttpResponse*, JS::EmptyResponse* data,
                                          const std::optional<std::string>&) {
        // Counts a callback only if it was given parsed data, so 1 means that the reply was read
        // as well as delivered.
        callbacks += data != nullptr;
        return ResponseBehaviour::Success;
    });
    ASSERT_TRUE(PumpUntilIdle());
    EXPECT_EQ(callbacks, 1);
    EXPECT_TRUE(host.Opened.empty());
    const auto sent = BodyOf<JS::PlayerNameSetRequest>(RequestsTo("/player_name_set").at(0));
    EXPECT_EQ(sent.Meta.DataHash.Present, kPlaceholder);
    EXPECT_EQ(sent.Meta.DataHash.ChatEngine, kPlaceholder);
    // The reply's mission section is dropped with no store to take it, and nothing is saved.
    EXPECT_TRUE(PlayerPrefs::SyncDataMission().empty());
}

TEST_F(PlayerDataSyncSinkTest, TheSessionResetEmptiesTheStoresSections) {
    // Session and store are joined by this handler, so it has to be set before the session is
    // reset.
    Utilities::SetResetSyncDataHandler(&PlayerDataSyncSink::ResetSyncData);
    JS::SyncData sync;
    // One present and a version, so that both the list and its version have something to lose.
    sync.Present = JS::SyncDataPresent{"p3", {JS::PlayerPresents{}}};
    storeSink.UpdateSyncData(sync);
    ASSERT_EQ(Data().DataHash().Present, "p3");
    ASSERT_EQ(Data().Present.size(), 1u);

    Utilities::Session().ResetSession();
    EXPECT_EQ(Data().DataHash().Present, kPlaceholder);
    EXPECT_TRUE(Data().Present.empty());
    // The sink reports the placeholder again, so the next request would ask for the presents
    // afresh.
    EXPECT_EQ(storeSink.CurrentDataHash().Present, kPlaceholder);
}
