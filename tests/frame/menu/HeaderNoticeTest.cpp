/*
 * Checks how a HeaderNotice plays donation messages one at a time. SetUp wires it to a text and a
 * strip animator, the tests hand it cards through AddNotice, and running frames past the end of
 * the one-second "Push" state brings up the next message or, with none left, switches the strip
 * off.
 */
#include "MenuFixture.h"

namespace MenuTesting {
namespace {

class HeaderNoticeTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        eng::GameObject& root = Make("HeaderNotice");
        notice = &root.AddComponent<HeaderNotice>();
        notice->MessageText = &MakeText("Message", &root);
        notice->NoticeAnimator = &MakeAnimator("Strip", &root);
        // Off at the start, so a strip found active in a test was switched on by AddNotice.
        notice->NoticeAnimator->GetGameObject().SetActive(false);
        Step60(1);
    }
    static HeaderNotice::CardPresent Present(const std::string& donor, int count) {
        HeaderNotice::CardPresent present;
        present.PresenterPlayerName = donor;
        present.Count = count;
        return present;
    }
    std::string Message() const { return notice->MessageText->GetText(); }

    HeaderNotice* notice = nullptr;
};

TEST_F(HeaderNoticeTest, DonationsOfOneListShowOneAfterAnotherTheLastFirst) {
    // Card 2 is the sample "Knight"; the sample table has no name text for it, so its key shows.
    notice->AddNotice(2, {Present("Ann", 1), Present("Bob", 2), Present("Cy", 3)});
    EXPECT_TRUE(notice->IsPlaying());
    EXPECT_TRUE(notice->NoticeAnimator->GetGameObject().ActiveSelf());
    EXPECT_EQ(Message(), "Cy donated Knight x3.");
    EXPECT_EQ(StateOf(notice->NoticeAnimator), Hash("Push"));

    Frames(5, 0.1f);  // the one-second "Push" is not over yet
    EXPECT_EQ(Message(), "Cy donated Knight x3.");
    Frames(7, 0.1f);
    EXPECT_EQ(Message(), "Bob donated Knight x2.");
    // 12 frames of 0.1 s make 1.2 s, longer than one Push and shorter than two, so this wait moves
    // on by exactly one message.
    Frames(12, 0.1f);
    EXPECT_EQ(Message(), "Ann donated Knight x1.");
    Frames(12, 0.1f);
    EXPECT_FALSE(notice->IsPlaying());
    EXPECT_FALSE(notice->NoticeAnimator->GetGameObject().ActiveSelf());
    EXPECT_EQ(notice->PendingCount(), 0u);
}

TEST_F(HeaderNoticeTest, ANoticeArrivingWhilePlayingWaitsItsTurn) {
    notice->AddNotice(2, {Present("Ann", 1)});
    Frames(3, 0.1f);
    notice->AddNotice(5, {Present("Bob", 4)});
    EXPECT_EQ(Message(), "Ann donated Knight x1.");
    // Ann's notice is already playing and has left the queue, so the count covers Bob alone.
    EXPECT_EQ(notice->PendingCount(), 1u);
    Frames(10, 0.1f);
    EXPECT_EQ(Message(), "Bob donated Archers x4.");
}

}  // namespace
}  // namespace MenuTesting
