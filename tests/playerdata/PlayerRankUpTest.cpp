// The local player rank-up rule over cumulative experience.

#include "playerdata/PlayerRankUp.h"

#include <gtest/gtest.h>

#include "PlayerDataTestSupport.h"

using namespace Modules;
using namespace Modules::PlayerDataDefs;

namespace {

class PlayerRankUpTest : public PlayerDataTesting::PlayerDataFixture {};

}  // namespace

// A request holds the rank, the total so far and the gain; a response holds the new rank and new
// total. 90 + 250 = 340 passes both 100 and 300, so one call goes from rank 1 to 3, and 90 + 10 =
// 100 shows that meeting a total exactly is enough.
TEST_F(PlayerRankUpTest, OneGainMayPassSeveralRanksAndTheTotalStaysCumulative) {
    struct Case {
        const char* name;
        PlayerRankUpRequest request;
        PlayerRankUpResponse response;
    };
    // Ranks 2 and 3 are reached at 100 and 300 in all.
    const Case cases[] = {
        {"two ranks at once", {1, 90, 250}, {3, 340}},
        {"not enough", {1, 90, 5}, {1, 95}},
        {"exactly the next total", {1, 90, 10}, {2, 100}},
        {"at the top rank", {3, 300, 1000}, {3, 1300}},
        {"a rank without a row", {7, 0, 50}, {7, 50}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PlayerRankUp::Do(c.request), c.response);
    }
}

TEST_F(PlayerRankUpTest, TheLastRowKeepsItsRank) {
    master.ranks.clear();
    for (int rank = 1; rank <= 40; ++rank) master.ranks.push_back({rank, rank * 100});
    master.Install();
    // No row 41 exists, so the rank stays at 40 while the total still grows: 4000 + 1,000,000.
    EXPECT_EQ(PlayerRankUp::Do({40, 4000, 1'000'000}), (PlayerRankUpResponse{40, 1'004'000}));
    EXPECT_EQ(PlayerRankUp::GetNext(39), 4000);
    EXPECT_EQ(PlayerRankUp::GetNext(40), 0);
}

TEST_F(PlayerRankUpTest, TheNextRanksTotalIsZeroWithoutItsRowOrMasterData) {
    EXPECT_EQ(PlayerRankUp::GetNext(1), 100);
    EXPECT_EQ(PlayerRankUp::GetNext(3), 0);
    Data().Player.Rank = 2;
    EXPECT_EQ(Data().GetNextExp(), 300);
    // Without master data no rank can be reached, but the gain is kept: 0 + 500 at rank 1.
    MasterData::Kill();
    EXPECT_EQ(PlayerRankUp::GetNext(1), 0);
    EXPECT_EQ(PlayerRankUp::Do({1, 0, 500}), (PlayerRankUpResponse{1, 500}));
}
