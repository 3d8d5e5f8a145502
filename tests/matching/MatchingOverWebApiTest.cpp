// Matching through the real request queue: the web API calls go over HTTP to the matching peer.

#include "MatchingTestSupport.h"
#include "webapi/WebApiFixture.h"

#include "matching/MatchingBehaviour.h"

namespace WebApiTest {
namespace {

using Modules::Matching::MatchingBehaviour;
using Modules::Matching::MatchingPlayer;
using BattleType = Modules::BattleCore::BattleCoreConstants::BattleType;

// Holds one matching client whose callbacks append their names to events and the matched player
// ids to ids, so a test can check what happened and in which order.
class MatchingOverWebApiTest : public QueueFixture {
protected:
    void SetUp() override {
        QueueFixture::SetUp();
        ASSERT_TRUE(matching.Running());
        // Set before a matching starts, so its web API calls go to the test peer, which serves
        // them under /api.
        Utilities::SetApiServerPath(matching.Url("http") + "/api");
        matching.Switch(R"(defaults {"resource_version_client":"client-v1","response_datetime":")" + kStart.ToString() +
                        R"("})");
        // Default() binds the web API that uses the request queue. The last argument, 42, is the
        // local player, the same id the network reports.
        behaviour = std::make_unique<MatchingBehaviour>(network, BattleType::Rating, 2, 0, clock,
                                                        Modules::Matching::MatchingWebApi::Default(), 42);
        behaviour->OnMatchingFailed = [this] { events.push_back("failed"); };
        behaviour->OnMatchingReady = [this] { events.push_back("ready"); };
        behaviour->OnMatchingSucceed = [this](std::vector<MatchingPlayer> players, std::int64_t) {
            events.push_back("succeed");
            for (const auto& p : players) ids.push_back(p.Player.Id);
        };
    }
    void TearDown() override {
        // The callbacks write to events and ids, which are declared after behaviour and so
        // destroyed before it. Dropping the behaviour here also puts its end before the queue
        // fixture's own tear-down.
        behaviour.reset();
        QueueFixture::TearDown();
    }
    // Drives the room socket and the matching inside the queue's pump. The condition is checked
    // last, after both updates and a wait of up to 1 ms for socket events, so it sees the result
    // of this turn.
    bool Run(const std::function<bool()>& done) {
        return PumpUntil([&] {
            network.Update();
            behaviour->Update();
            network.WaitForEvents(std::chrono::milliseconds(1));
            return done();
        });
    }
    int Count(const std::string& e) const { return static_cast<int>(std::count(events.begin(), events.end(), e)); }

    MatchingTest::MatchingServer matching;
    Zorvane::Common::Network::BattleNetwork network{[] { return 42; }, clock};
    std::unique_ptr<MatchingBehaviour> behaviour;
    std::vector<std::string> events;
    std::vector<std::int32_t> ids;
};

TEST_F(MatchingOverWebApiTest, ALoneClientMatchesOverTheRequestQueueAndItsTimeUpStartsWithAnEmptyPlace) {
    behaviour->Run();
    // The time-up comes after both the room and its login are ready, since it has to be sent over
    // that connection.
    ASSERT_TRUE(Run([&] { return Count("ready") == 1 && network.IsAuthed(); }));
    behaviour->Timeup();
    ASSERT_TRUE(Run([&] { return Count("succeed") == 1; }));
    // 0 stands for the place nobody took.
    EXPECT_EQ(ids, (std::vector<std::int32_t>{42, 0}));
    EXPECT_TRUE(host.Opened.empty());
    EXPECT_EQ(host.TitleReturns, 0);
}

TEST_F(MatchingOverWebApiTest, NotFoundAtCreationFailsTheMatching) {
    matching.Switch("create-not-found on");
    behaviour->Run();
    ASSERT_TRUE(Run([&] { return Count("failed") == 1; }));
    // Comparing the whole list also proves that neither "ready" nor a second "failed" was
    // reported.
    EXPECT_EQ(events, (std::vector<std::string>{"failed"}));
    EXPECT_TRUE(host.Opened.empty());
}

TEST_F(MatchingOverWebApiTest, NoLoginAtCreationFailsTheMatching) {
    Utilities::Session().UpdatePlayerID(-1);
    behaviour->Run();
    ASSERT_TRUE(Run([&] { return Count("failed") == 1; }));
    // With player id -1 the creation fails before a request reaches the peer.
    EXPECT_EQ(matching.Requests("/battle_create").size(), 0u);
}

}  // namespace
}  // namespace WebApiTest
