/*
 * Checks the left header half: rank, experience inside the rank, gauge, and the tokens that count
 * a gain up. For a gain, a test sets the player's final state first and then calls
 * SetupCountUpAnimation with the new total and the gain. The display goes back by the gain and
 * catches up as tokens arrive, so the rank on screen can lag behind the player's.
 */
#include "MenuFixture.h"

namespace MenuTesting {
namespace {

using Modules::Common::CountUpAnimation;

// Sample ranks: rank 2 starts at 20, rank 3 at 70, rank 4 at 150, rank 13 (the top) at 14300.
class HeaderLeftTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        eng::GameObject& root = Make("HeaderLeft");
        header = &root.AddComponent<HeaderLeft>();
        header->RankText = &MakeText("Rank", &root);
        header->ExpText = &MakeText("Exp", &root);
        header->ExpSlider = &Make("Gauge", &root).AddComponent<eng::Slider>();
        header->Animator = &MakeAnimator("Bar", &root);
        header->ExpAnimator = &MakeAnimator("Bump", &root);
        header->DescriptionBackground = &Make("Catcher", &root);
        header->RankDescriptionObject = &Make("RankDetail", &root);
        header->RankDescriptionAnimator = &MakeAnimator("RankDetailAnim", header->RankDescriptionObject.Get());
        header->DescriptionBackground->SetActive(false);
        header->RankDescriptionObject->SetActive(false);
        header->Header = &Make("Tokens", &root);
        // The template hangs under the gauge target and not under Tokens, so the count of flying
        // tokens below leaves it out.
        header->HomingExp = &TokenTemplate("ExpToken", Make("Gauge target", &root));
    }
    std::string Rank() const { return header->RankText->GetText(); }
    std::string Exp() const { return header->ExpText->GetText(); }
    float Gauge() const { return header->ExpSlider->Value(); }
    std::size_t Tokens() const { return header->Header->GetComponentsInChildren<CountUpAnimation>(true).size(); }
    // Steps a frame at a time until `done`, at most `limit` frames.
    template <class F>
    void StepUntil(F done, int limit = 200) {
        // Tests the condition before each step and gives up quietly at the limit, so the
        // expectations after the call have to tell whether it was met.
        for (int i = 0; i < limit && !done(); ++i) {
            Step60(1);
        }
    }

    HeaderLeft* header = nullptr;
};

TEST_F(HeaderLeftTest, ShowsTheExperienceInsideTheRank) {
    SetPlayer(3, 110, 0, 0);
    Step60(1);
    EXPECT_EQ(Rank(), "3");
    // 110 - 70 = 40 into rank 3, which is 150 - 70 = 80 wide; 40 / 80 gives the gauge 0.5.
    EXPECT_EQ(Exp(), "40/80");
    EXPECT_FLOAT_EQ(Gauge(), 0.5f);
    EXPECT_FALSE(header->IsRankUpLimit);
}

TEST_F(HeaderLeftTest, TheRankNumberStepsUpOnTheFirstArrivalAtTheThresholdAndTheRankUpOpensOnce) {
    SetPlayer(2, 60, 0, 0);
    Step60(1);
    HeaderLeft::Show();
    SetPlayer(3, 80, 0, 0);  // gained 20, crossing 70
    // The display returns to 80 - 20 = 60, which is 40 into rank 2's 50. Of the 20 points, seven
    // tokens get 2 each with 6 left over, and the first takes those too: 8 + 6 * 2 = 20.
    header->SetupCountUpAnimation(80, 20);
    EXPECT_EQ(Tokens(), 7u);  // 8, then six of 2
    EXPECT_TRUE(header->IsRankUp);
    EXPECT_EQ(Rank(), "2");
    EXPECT_EQ(Exp(), "40/50");

    // AnimationExpNum counts the tokens still to arrive: at 6 the first has brought 60 + 8 = 68,
    // at 5 the second makes 70.
    StepUntil([&] { return header->AnimationExpNum == 6; });
    EXPECT_EQ(Rank(), "2");  // 68
    EXPECT_EQ(Exp(), "48/50");
    EXPECT_TRUE(opened.empty());

    StepUntil([&] { return header->AnimationExpNum == 5; });
    EXPECT_EQ(Rank(), "3");  // 70: the new rank with an empty gauge
    EXPECT_EQ(Exp(), "0/80");
    EXPECT_FLOAT_EQ(Gauge(), 0.0f);
    EXPECT_EQ(opened, std::vector<std::string>{"PlayerRankUp"});

    StepUntil([&] { return header->AnimationExpNum == 0; });
    EXPECT_EQ(Exp(), "10/80");
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_EQ(Count(sounds, "Se_UIExp_AcqSered"), 7u);
    EXPECT_EQ(StateOf(header->ExpAnimator), Hash("HeaderLeftGet"));
}

TEST_F(HeaderLeftTest, ADisplayAtTheThresholdShowsTheRankBelowFull) {
    SetPlayer(3, 80, 0, 0);
    Step60(1);
    header->SetupCountUpAnimation(80, 10);  // 70 shown, 10 flying
    // 70 is both the end of rank 2 and the start of rank 3. Before a token lands it shows as the
    // full rank below; an arrival at 70, as in the test above, shows rank 3 empty.
    EXPECT_EQ(Rank(), "2");
    EXPECT_EQ(Exp(), "50/50");
    EXPECT_FLOAT_EQ(Gauge(), 1.0f);
    EXPECT_FALSE(header->IsRankUp);  // the player stood at 70, in rank 3, before the gain
}

TEST_F(HeaderLeftTest, AtTheTopRankTheTextIsMaxAndNoTokensFly) {
    SetPlayer(13, 15000, 0, 0);
    Step60(1);
    EXPECT_EQ(Exp(), "MAX");
    EXPECT_FLOAT_EQ(Gauge(), 1.0f);
    EXPECT_TRUE(header->IsRankUpLimit);
    header->SetupCountUpAnimation(15100, 100);
    EXPECT_EQ(Tokens(), 0u);
    EXPECT_EQ(header->AnimationExpNum, 0);
}

TEST_F(HeaderLeftTest, AtRankOneThereIsNoRankBelowToShow) {
    SetPlayer(1, 10, 0, 0);
    Step60(1);
    header->SetupCountUpAnimation(10, 10);
    // 10 - 10 = 0 is also the start of a rank, but rank 1 has none below, so it shows empty and
    // not full.
    EXPECT_EQ(Rank(), "1");
    EXPECT_EQ(Exp(), "0/20");
    EXPECT_FLOAT_EQ(Gauge(), 0.0f);
    EXPECT_FALSE(header->IsRankUp);
    StepUntil([&] { return header->AnimationExpNum == 0; });
    EXPECT_EQ(Exp(), "10/20");
    EXPECT_TRUE(opened.empty());
}

TEST_F(HeaderLeftTest, TheRankExplanationOpensAndCloses) {
    Step60(1);
    header->DescriptionOnClick(static_cast<int>(HeaderLeft::HeaderElements::Rank));
    // Catcher and explanation go on and off together; both are checked right after the call, with
    // no frame between.
    EXPECT_TRUE(header->DescriptionBackground->ActiveSelf());
    EXPECT_TRUE(header->RankDescriptionObject->ActiveSelf());
    EXPECT_EQ(StateOf(header->RankDescriptionAnimator), Hash("descriptionIn"));
    header->DeactiveDescription();
    EXPECT_FALSE(header->DescriptionBackground->ActiveSelf());
    EXPECT_FALSE(header->RankDescriptionObject->ActiveSelf());
}

TEST_F(HeaderLeftTest, TheFrameControllerShowsTheHalfPerScreen) {
    Modules::BindHeaderFooter();
    Step60(1);
    EXPECT_FALSE(HeaderLeft::Visible());  // the title has no header
    FrameTesting::HomeScene::Go(0);
    RunUntilIdle();
    EXPECT_TRUE(HeaderLeft::Visible());
    EXPECT_EQ(StateOf(header->Animator), Hash("Show"));
}

}  // namespace
}  // namespace MenuTesting
