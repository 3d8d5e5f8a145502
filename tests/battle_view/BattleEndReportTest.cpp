// The end of reporting battles against the loopback game API peer.

#include "frame/FrameServices.h"
#include "BattleFinishFixture.h"

#include "foundation/HashUtilities.h"
#include "frame/CommonDialog.h"
#include "json/JsonMapper.h"
#include "masterdata/Loader.h"
#include "masterdata/MasterData.h"
#include "schema/BattleMatching.h"
#include "schema/BattleRecord.h"
#include "support/FrameTestHelpers.h"
#include "support/GameApiServer.h"
#include "webapi/HttpUtilities.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace BattleViewTest {
namespace {

namespace JS = Zorvane::JsonSchema;
using BattleType = core::BattleCoreConstants::BattleType;
using Zorvane::Json::JsonMapper;

// The rating test asserts that the sample master data holds this chest before it relies on it.
constexpr std::int32_t KnownChest = 102;
// An id the sample master data lacks, so that a reply naming it must lose its chest.
constexpr std::int32_t UnknownChest = 987654;

// The answer's members beyond the envelope, as the peer adds them.
std::string Answer(const std::string& slotNo, std::int32_t chestId) {
    // slotNo is spliced in as raw JSON, so a caller passes "2" for a number or "null" for no slot.
    // Slot 2 holds chest 102 and is the one marked as a video chest, so Answer("2", KnownChest)
    // describes a consistent win. The two kinds of battle point differ, 30 and 70, so a test can
    // tell which one was taken.
    return R"([{"extra":{"player":{"id":42,"name":"Me","league":3},)"
           R"("chest_slots":[{"slot_no":1,"chest_id":101,"is_video":false},{"slot_no":2,"chest_id":102,"is_video":true},)"
           R"({"slot_no":3,"chest_id":null,"is_video":false},{"slot_no":4,"chest_id":null,"is_video":false}],)"
           R"("slot_no":)" + slotNo + R"(,"chest_id":)" + std::to_string(chestId) +
           R"(,"gold":40,"bonus_gold":5,"battle_point":30,"guild_battle_point":70,"rating_point":15,)"
           R"("player_battle_id":777,"today_remaining_battle_reward_count":3}}])";
}

class BattleEndReport : public BattleFinishFlow {
protected:
    // The base constructor has already reset the scene services, so the hooks set here stay for
    // the test. The server must exist before the queue, which is logged on against it as player
    // 42.
    BattleEndReport() {
        LoadSampleMasterData();
        server = std::make_unique<TestSupport::GameApiServer>();
        queue = TestSupport::StartLoggedOnQueue(*server, clock, webHost, 42, clock.UtcNow());
        auto& hooks = BattleSceneServices::Current();
        hooks.AddSingleRecord = [this](const std::string& text) { singles.push_back(text); };
        hooks.AddTagRecord = [this](const std::string& text) { tags.push_back(text); };
    }
    ~BattleEndReport() override {
        // The screen's end flushes the queue; the queue goes before the screen does.
        Modules::FrameServices::Current().FlushRequests = nullptr;
        // The queue ends while the server and webHost it was started with are still alive.
        queue.reset();
        Modules::MasterData::Kill();
        Modules::Utilities::ResetState();
    }
    // Frames with the queue until done() holds; a generous bound on the wall clock.
    bool PumpUntil(const std::function<bool()>& done) {
        // The limit is real time because the answer crosses a real loopback connection, however
        // many engine frames are run. Each pass updates the queue, runs a frame and only then asks
        // done(), so a condition met by that frame ends the loop at once. On a timeout the caller
        // gets false and has to check it.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < giveUp) {
            queue->Update();
            Frame();
            if (done()) return true;
            queue->Client().Wait(10);
        }
        return false;
    }
    // Runs one battle of the type to its reported result; the request the peer received.
    JS::BattleEndRequest Play(BattleType type, int players, const std::string& reply) {
        // The reply is scripted before the battle starts, so it is ready whenever the request
        // arrives. The result must be fresh on entry: a test that plays twice resets it, or the
        // check for zero setups below would count the earlier battle.
        server->Script("/battle_end", reply);
        BattleSetupOptions setup;
        setup.Type = type;
        setup.Players = players;
        Load(setup);
        RunToFinish();
        EXPECT_EQ(result.Setups, 0) << "a reporting battle's result waits for the answer";
        EXPECT_TRUE(PumpUntil([&] { return result.Setups > 0; }));
        const auto requests = server->Requests();
        // The first matching request is parsed for the caller, and its raw text stays in body for
        // checks on key names.
        for (const auto& request : requests) {
            if (request.path == "/battle_end") {
                body = request.body;
                return JsonMapper::ToObject<JS::BattleEndRequest>(request.body);
            }
        }
        // Without a request the test is marked as failed and the caller goes on with a default
        // request.
        ADD_FAILURE() << "no /battle_end";
        return {};
    }

    // Declared before the queue, so it is destroyed after it, as members go in reverse order.
    Modules::FrameWebAPIHost webHost;
    std::unique_ptr<TestSupport::GameApiServer> server;
    std::unique_ptr<Modules::HttpUtilities> queue;
    std::vector<std::string> singles;
    std::vector<std::string> tags;
    std::string body;
};

TEST_F(BattleEndReport, ARatingBattleReportsItsRecordAndTheAnswerReachesTheResultAndTheStore) {
    ASSERT_TRUE(server->Running());
    ASSERT_NE(Modules::MasterData::Instance()->ChestList()->GetByChestId(KnownChest), nullptr);
    const JS::BattleEndRequest sent = Play(BattleType::Rating, 2, Answer("2", KnownChest));
    // The keys are looked up in the raw text because a parsed request gives an absent member its
    // default, which would look the same as a member sent with that value.
    for (const char* key : {"\"meta\"", "\"kpi_log\"", "\"room_id\"", "\"end_datetime\"", "\"battle_log\"",
                            "\"battle_hash\"", "\"status\"", "\"battle_point\"", "\"recommend_point\""}) {
        EXPECT_NE(body.find(key), std::string::npos) << key;
    }
    // These stop the test on failure, since the lines after them dereference the same members.
    ASSERT_TRUE(sent.Meta.KpiLog);
    ASSERT_TRUE(sent.Meta.KpiLog->Load);
    EXPECT_EQ(sent.Meta.KpiLog->Load->TotalLoadTimeMilliSec >= 0, true);
    ASSERT_TRUE(sent.Meta.KpiLog->Network) << "an offline battle sends the network part at its defaults";
    EXPECT_EQ(sent.Meta.KpiLog->Network->UseCardDelayMilliSecMean, 0);
    // The hash covers the log text exactly as sent, so it is taken from the string and not from a
    // parsed and rewritten record.
    EXPECT_EQ(sent.BattleHash, Modules::Common::HashUtilities::CalcMD5(sent.BattleLog));
    EXPECT_EQ(sent.EndDatetime.size(), 19u);
    EXPECT_EQ(sent.Status, static_cast<std::int32_t>(manager->Winner()));
    EXPECT_EQ(sent.BattlePoint, manager->GetBackEnd()->GetBattlePoint(manager->MyTeamId()));
    EXPECT_EQ(sent.RecommendPoint, 100) << "computers waste nothing that counts, and this is index 0";

    ASSERT_TRUE(result.Reward);
    // A rating battle takes battle_point, 30, and leaves guild_battle_point, 70, alone. The video
    // flag comes from the entry for slot 2 in the answer's own slot list.
    EXPECT_EQ(result.Reward->BattlePoint, 30);
    EXPECT_EQ(result.Reward->RatingPoint, 15);
    EXPECT_EQ(result.Reward->ChestId, KnownChest);
    EXPECT_EQ(result.Reward->ChestSlotNo, 2);
    EXPECT_TRUE(result.Reward->IsVideoChest);
    EXPECT_EQ(result.Reward->Gold, 40);
    Modules::PlayerData& store = *Modules::PlayerDataManager::Instance()->PlayerData;
    EXPECT_EQ(store.TodayRemainingBattleRewardCount(), 3);
    EXPECT_EQ(store.ChestSlots.size(), 4u);
    EXPECT_EQ(Modules::AudioManagerDataContainer::Instance().ChestId, KnownChest);

    // The stored record learnt its battle id and rating after the hash was taken.
    ASSERT_EQ(singles.size(), 1u);
    EXPECT_TRUE(tags.empty());
    const auto stored = JsonMapper::ToObject<JS::BattleRecord>(singles[0]);
    EXPECT_EQ(stored.PlayerBattleId, 777);
    EXPECT_EQ(stored.RatingPoint, 15);
    // The log that was sent still has zeros here, which is what keeps its hash valid while the
    // stored copy carries 777 and 15.
    const auto reported = JsonMapper::ToObject<JS::BattleRecord>(sent.BattleLog);
    EXPECT_EQ(reported.PlayerBattleId, 0);
    EXPECT_EQ(reported.RatingPoint, 0);
}

TEST_F(BattleEndReport, AFourPlayerGuildBattleTakesGuildPointsAndStoresATagRecordAtRatingZero) {
    ASSERT_TRUE(server->Running());
    // A null slot with chest 0 is how the answer says that no chest was won.
    Play(BattleType::Guild, 4, Answer("null", 0));
    ASSERT_TRUE(result.Reward);
    EXPECT_EQ(result.Reward->BattlePoint, 70);
    EXPECT_FALSE(result.Reward->ChestSlotNo);
    ASSERT_EQ(tags.size(), 1u);
    EXPECT_TRUE(singles.empty());
    // The answer gives a rating of 15, yet the stored tag record keeps 0.
    EXPECT_EQ(JsonMapper::ToObject<JS::BattleRecord>(tags[0]).RatingPoint, 0);
}

TEST_F(BattleEndReport, ASlotPastTheListOrAChestTheMasterDataLacksShowsNoChest) {
    ASSERT_TRUE(server->Running());
    // Slot 9 lies past the four slots of the answer, while slot 2 exists but is paired with a
    // chest the master data lacks. Either fault drops chest, slot and video flag together.
    for (const auto& [slot, chest] : {std::pair<std::string, std::int32_t>{"9", KnownChest}, {"2", UnknownChest}}) {
        SCOPED_TRACE(slot + " " + std::to_string(chest));
        // The second pass needs a new battle: the old scene is unloaded, two frames let that take
        // effect, and the screen pointer, start count and result are cleared before Play runs
        // again.
        if (screen != nullptr) {
            engine.UnloadAsync("Battle");
            Frames(2);
            screen = nullptr;
            startCalls = 0;
            result = FakeResult{};
        }
        Play(BattleType::Free, 2, Answer(slot, chest));
        ASSERT_TRUE(result.Reward);
        EXPECT_EQ(result.Reward->ChestId, 0);
        EXPECT_FALSE(result.Reward->ChestSlotNo);
        EXPECT_FALSE(result.Reward->IsVideoChest);
        EXPECT_EQ(result.Reward->Gold, 40) << "the rest of the reward stays";
    }
}

// The demo's game API answers "/battle_end" with the envelope alone, and a reply may name only some of
// the player's members: home after the battle shows what the reply gives over what the store held,
// never an empty name, rating 0 and the first league.
TEST_F(BattleEndReport, AReplyLeavingOutPlayerMembersOrSlotsKeepsTheStoredOnes) {
    ASSERT_TRUE(server->Running());
    // The rating_point here is the battle's gain and sits beside the player, not inside it. The
    // first case therefore expects a stored rating of 1000, not 1015.
    const std::string reward = R"("slot_no":null,"chest_id":0,"gold":40,"rating_point":15)";
    // Each row gives the reply and what the store must hold afterwards, starting from rating 1000,
    // league 3 and chest 101 in the first slot. With "some members" the reply gives 1015 and 4, so
    // those two change while name, rank and slots stay.
    const struct {
        const char* name;
        std::string reply;
        std::int32_t rating;
        std::int32_t league;
        std::int32_t firstSlotChest;
    } cases[] = {
        {"no player, no slots", R"([{"extra":{)" + reward + "}}]", 1000, 3, 101},
        {"player null", R"([{"extra":{"player":null,"chest_slots":null,)" + reward + "}}]", 1000, 3, 101},
        {"some members", R"([{"extra":{"player":{"rating_point":1015,"league":4},)" + reward + "}}]", 1015, 4, 101},
        {"whole record and slots",
         R"([{"extra":{"player":{"id":42,"name":"Stored","rank":5,"rating_point":990,"league":2},)"
         R"("chest_slots":[{"slot_no":1,"chest_id":102},{"slot_no":2,"chest_id":null}],)" + reward + "}}]",
         990, 2, 102},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (screen != nullptr) {
            engine.UnloadAsync("Battle");
            Frames(2);
            screen = nullptr;
            startCalls = 0;
            result = FakeResult{};
        }
        // A new store for each case keeps one reply's values from passing as the next case's
        // stored ones.
        Modules::PlayerDataManager::Kill();
        Modules::PlayerDataManager::Init();
        JS::PlayerData before;
        before.Player.Id = 42;
        before.Player.Name = "Stored";
        before.Player.Rank = 5;
        before.Player.RatingPoint = 1000;
        before.Player.League = 3;
        before.ChestSlots.resize(4);
        for (int slot = 0; slot < 4; ++slot) before.ChestSlots[slot].SlotNo = slot + 1;
        before.ChestSlots[0].ChestId = 101;
        Modules::PlayerDataManager::Instance()->PlayerData->Update(before);

        Play(BattleType::Rating, 2, c.reply);
        ASSERT_TRUE(result.Reward);
        EXPECT_EQ(result.Reward->Gold, 40);
        const Modules::PlayerData& store = *Modules::PlayerDataManager::Instance()->PlayerData;
        // These three hold in every case: the whole record repeats the stored id, name and rank,
        // and the other replies leave them out.
        EXPECT_EQ(store.Player.Id, 42);
        EXPECT_EQ(store.Player.Name, "Stored");
        EXPECT_EQ(store.Player.Rank, 5);
        EXPECT_EQ(store.Player.RatingPoint, c.rating);
        EXPECT_EQ(store.Player.League, c.league);
        ASSERT_FALSE(store.ChestSlots.empty());
        EXPECT_EQ(store.ChestSlots[0].ChestId, c.firstSlotChest);
    }
}

}  // namespace
}  // namespace BattleViewTest
