/*
 * Brings up the store review prompt by opening home with a battle reward, then checks what the
 * answers save and when the prompt returns. OpenPrompt prepares the store and the saved chest
 * count and hands back the top dialog, whose buttons the tests click. Results are read from
 * PlayerPrefs, the recorded events and Top(); since the saved values outlive a visit, the case
 * loop resets them and goes back to the title between passes.
 */
#include "home/HomeFixture.h"

namespace HomeTesting {
namespace {

using Status = PlayerPrefs::StoreReviewStatus;

class StoreReview : public HomeTest {
protected:
    // Home after a battle that put a Moon chest into slot 1, one qualifying chest counted before.
    StoreReviewDialog* OpenPrompt() {
        Store().SetReviewStatus(1);
        Store().ChestSlots = {Slot(1, 106, {}, 6)};
        PlayerPrefs::SetStoreReviewGetBookCount(1);
        BattleReward reward;
        reward.ChestId = 106;
        reward.ChestSlotNo = 1;
        OpenHome(reward);
        Settle();
        // Gives null when nothing is open or another dialog is on top, so callers assert before
        // they click.
        return dynamic_cast<StoreReviewDialog*>(Top());
    }
};

TEST_F(StoreReview, EachAnswerClosesThePromptAndStoresWhatItMeans) {
    struct Case {
        const char* button;
        Status status;
        std::int32_t count;
        bool stamped;
        std::vector<std::string> events;
    };
    // The count starts at 1 and the reward's chest raises it to 2. Only the review answer sets it
    // back to 0; the other answers leave it at 2.
    const Case cases[] = {
        {"review", Status::Request, 0, true, {"store review"}},
        {"later", Status::Later, 2, false, {}},
        {"deny", Status::Deny, 2, false, {}},
        {"contact", Status::Deny, 2, false, {"url encoded Inquiry_Uri({0})"}},
        {"close", Status::Deny, 2, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // Without this reset a pass would start from the previous answer, for example Deny,
        // instead of Request.
        PlayerPrefs::SetStoreReviewStatusValue(Status::Request);
        PlayerPrefs::SetStoreReviewLastRequestedDateTimeString("");
        events.clear();
        StoreReviewDialog* prompt = OpenPrompt();
        ASSERT_NE(prompt, nullptr);
        const std::map<std::string, eng::Button*> buttons = {
            {"review", prompt->_reviewButton.Get()}, {"later", prompt->_laterButton.Get()}, {"deny", prompt->_denyButton.Get()},
            {"contact", prompt->_contactButton.Get()}, {"close", prompt->_closeButton.Get()}};
        // at() throws for a name that is not in the map, so a mistyped row fails here.
        buttons.at(c.button)->Click();
        Settle();
        EXPECT_EQ(Top(), nullptr);
        EXPECT_EQ(PlayerPrefs::StoreReviewStatusValue(), c.status);
        EXPECT_EQ(PlayerPrefs::StoreReviewGetBookCount(), c.count);
        EXPECT_EQ(PlayerPrefs::StoreReviewLastRequestedDateTimeString(), c.stamped ? PlayerPrefs::UtcDateTimeString() : "");
        EXPECT_EQ(events, c.events);
        TitleScreen::Go();
        Settle();
    }
}

TEST_F(StoreReview, AfterReviewTheCountRestartsAndTheSecondChestPromptsAgain) {
    StoreReviewDialog* prompt = OpenPrompt();
    ASSERT_NE(prompt, nullptr);
    prompt->_reviewButton->Click();
    Settle();
    BattleReward reward;
    reward.ChestId = 107;
    reward.ChestSlotNo = 1;
    // Review left the count at 0, so this chest makes it 1 and nothing opens. The second call
    // makes it 2, the count at which the prompt opened before.
    HomeScene::Instance()->SetupStoreReviewIfNeeded(reward);
    Settle();
    EXPECT_EQ(Top(), nullptr);
    HomeScene::Instance()->SetupStoreReviewIfNeeded(reward);
    Settle();
    EXPECT_NE(dynamic_cast<StoreReviewDialog*>(Top()), nullptr);
}

}  // namespace
}  // namespace HomeTesting
