// The least present and ranking popups: each keeps what it was opened with and closes.

#include "MenuDialogFixture.h"
#include "menu/PresentDialogScene.h"

namespace MenuDialogTesting {
namespace {

// Opens the present and the ranking popup twice each, closing once by the button and once by the
// background. Both keep static records, a count of openings and a list of received arguments.
// SetUp clears them, so the totals at the end do not depend on the tests that ran before.
class LeastDialogs : public MenuDialogTest {
protected:
    void SetUp() override {
        MenuDialogTest::SetUp();
        PresentDialogScene::Opened = 0;
        RankingDialogScene::Received.clear();
    }
};

TEST_F(LeastDialogs, EachKeepsItsArgumentsAndClosesOnItsButtonOrTheBackground) {
    JS::RankingList ann;
    ann.Name = "Ann";
    ann.RatingPoint = 3100;

    // Functions and not pointers, as each pass opens its popup anew and looks up the instance
    // then.
    struct Case {
        std::function<void()> open;
        std::function<PopupBase*()> popup;
        std::function<eng::Button*()> close;
    };
    const Case cases[] = {
        {[] { PresentDialogScene::Popup(); }, [] { return PresentDialogScene::Instance(); },
         [] { return PresentDialogScene::Instance()->CloseButton.Get(); }},
        {[&] { RankingDialogScene::Popup({ann}, {}, std::nullopt); }, [] { return RankingDialogScene::Instance(); },
         [] { return RankingDialogScene::Instance()->CloseButton.Get(); }},
    };
    for (const Case& c : cases) {
        for (bool background : {false, true}) {
            c.open();
            Settle();
            ASSERT_NE(c.popup(), nullptr);
            EXPECT_EQ(Top(), c.popup());
            if (background) {
                c.popup()->OnClickBackground();
            } else {
                c.close()->Click();
            }
            Settle();
            EXPECT_EQ(Top(), nullptr);
        }
    }
    // One opening closed by the button and one by the background make two.
    EXPECT_EQ(PresentDialogScene::Opened, 2);
    ASSERT_EQ(RankingDialogScene::Received.size(), 2u);
    ASSERT_EQ(RankingDialogScene::Received[0].Global.size(), 1u);
    EXPECT_EQ(RankingDialogScene::Received[0].Global[0].Name, "Ann");
    EXPECT_TRUE(RankingDialogScene::Received[0].Local.empty());
    // A previous season that was not given must stay unset and not turn into an empty list, so the
    // popup can tell the two apart.
    EXPECT_FALSE(RankingDialogScene::Received[0].PrevGlobal.has_value());
}

}  // namespace
}  // namespace MenuDialogTesting
