/*
 * Exercises the gold and gem counters of a HeaderRight with its show and hide flags, detail panel
 * and buttons. A typical test sets the player state, runs a frame so the header picks it up, and
 * then starts a token flight; the shown number lags the state by what is still in the air and
 * catches up as tokens land. Show, Hide and Visible are static and work even without an instance,
 * while taps end in hooks the fixture records.
 */
#include "MenuFixture.h"

namespace MenuTesting {
namespace {

using Modules::Common::CountUpAnimation;

class HeaderRightTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        eng::GameObject& root = Make("HeaderRight");
        header = &root.AddComponent<HeaderRight>();
        header->GoldText = &MakeText("Gold", &root);
        header->GemText = &MakeText("Gem", &root);
        header->Animator = &MakeAnimator("Bar", &root);
        header->GoldAnimator = &MakeAnimator("GoldBump", &root);
        header->OpalAnimator = &MakeAnimator("GemBump", &root);
        header->CanvasGroup = &root.AddComponent<eng::CanvasGroup>();
        header->DescriptionBackground = &Make("Catcher", &root);
        header->GemDescriptionObject = &Make("GemDetail", &root);
        header->GemDescriptionText = &MakeText("GemDetailText", &root);
        header->GemDescriptionSpinner = &Make("Spinner", &root);
        header->GoldDescriptionObject = &Make("GoldDetail", &root);
        for (auto* o : {header->DescriptionBackground.Get(), header->GemDescriptionObject.Get(),
                        header->GemDescriptionSpinner.Get(), header->GoldDescriptionObject.Get()}) {
            o->SetActive(false);
        }
        // Launched tokens become children of this object, which is how Tokens() finds them; the
        // separate counter object is where they fly to.
        header->Header = &Make("Tokens", &root);
        eng::GameObject& counter = Make("Counter", &root);
        header->HomingCoin = &TokenTemplate("Coin", counter);
        header->HomingGem = &TokenTemplate("Opal", counter);
    }
    std::string GoldShown() const { return header->GoldText->GetText(); }
    std::string GemShown() const { return header->GemText->GetText(); }
    std::vector<CountUpAnimation*> Tokens() const {
        return header->Header->GetComponentsInChildren<CountUpAnimation>(true);
    }

    HeaderRight* header = nullptr;
};

TEST_F(HeaderRightTest, StartsHiddenAtTheEndOfHideAndShowsTheTotals) {
    SetPlayer(1, 0, 300, 40);
    Step60(1);
    EXPECT_EQ(StateOf(header->Animator), Hash("Hide"));
    // A normalized time of 1 or more means the Hide clip has reached its end, so the header begins
    // out of sight instead of sliding away.
    EXPECT_GE(header->Animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 1.0f);
    EXPECT_EQ(GoldShown(), "300");
    EXPECT_EQ(GemShown(), "40");
    EXPECT_TRUE(header->InputEnabled());

    HeaderRight::Show();
    EXPECT_EQ(StateOf(header->Animator), Hash("Show"));
    SetPlayer(1, 0, 450, 40);  // a status change reaches the shown half
    EXPECT_EQ(GoldShown(), "450");
}

// 9999999 is the largest number shown as it is; one more, 10000000, already gives the capped text
// with a plus.
TEST_F(HeaderRightTest, CountersAboveTheLimitShowTheExcessText) {
    const std::pair<int, std::string> cases[] = {{9999999, "9999999"}, {10000000, "9999999+"}};
    Step60(1);
    HeaderRight::Show();
    for (const auto& [value, text] : cases) {
        SetPlayer(1, 0, value, value);
        EXPECT_EQ(GoldShown(), text);
        EXPECT_EQ(GemShown(), text);
    }
}

// A gain of 5 becomes 5 tokens worth 1 each, with start delays of 0, 3, 6, 9 and 12 sixtieths. The
// text stays at 105 - 5 = 100 while none has landed.
TEST_F(HeaderRightTest, FiveGoldLaunchesFiveTokensThreeSixtiethsApart) {
    SetPlayer(1, 0, 100, 0);
    Step60(1);
    HeaderRight::Show();
    SetPlayer(1, 0, 105, 0);
    header->SetupCountUpAnimation(105, 5);
    const auto tokens = Tokens();
    ASSERT_EQ(tokens.size(), 5u);
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        EXPECT_EQ(tokens[i]->Point, 1);
        EXPECT_EQ(tokens[i]->StartDelayTime, static_cast<int>(3 * i));
    }
    EXPECT_EQ(header->AnimationGoldNum, 5);
    EXPECT_EQ(GoldShown(), "100");
}

// 25 gold go out on 7 tokens: 25 / 7 gives 3 with 4 left over, and the first token takes the rest,
// 3 + 4 = 7, so six tokens of 3 make up the other 18.
TEST_F(HeaderRightTest, ArrivalsCountTheGainUpWithASoundEach) {
    SetPlayer(1, 0, 100, 0);
    Step60(1);
    HeaderRight::Show();
    SetPlayer(1, 0, 125, 0);
    header->SetupCountUpAnimation(125, 25);
    ASSERT_EQ(Tokens().size(), 7u);
    EXPECT_EQ(Tokens().front()->Point, 7);
    EXPECT_EQ(GoldShown(), "100");
    Step60(90);
    EXPECT_EQ(GoldShown(), "125");
    EXPECT_EQ(Count(sounds, "Se_UIGold_AcqSered0"), 7u);
    EXPECT_EQ(StateOf(header->GoldAnimator), Hash("HeaderRightGet"));
    EXPECT_EQ(header->AnimationGoldNum, 0);
    EXPECT_EQ(header->AdditiveAllGold, 0);
    Step60(10);
    EXPECT_TRUE(Tokens().empty());
}

// 1000 gems use 14 tokens where 25 gold used 7, so the token count grows far more slowly than the
// gain. The sound still plays once per token.
TEST_F(HeaderRightTest, GemsCountUpWithTheirOwnSoundAndBump) {
    SetPlayer(1, 0, 0, 10);
    Step60(1);
    HeaderRight::Show();
    SetPlayer(1, 0, 0, 1010);
    header->SetupCountUpGemAnimation(1010, 1000);
    EXPECT_EQ(Tokens().size(), 14u);
    Step60(120);
    EXPECT_EQ(GemShown(), "1010");
    EXPECT_EQ(Count(sounds, "Se_UIMagicOpal_AcqSered0"), 14u);
    EXPECT_EQ(StateOf(header->OpalAnimator), Hash("HeaderRightGet"));
}

// These clones have no CountUpAnimation to deliver points later, so their shares must be credited
// at launch; otherwise the text would hang at 100 and the in-flight totals would not return to 0.
TEST_F(HeaderRightTest, ATemplateWithoutTheCountUpShowsItsShareAtOnce) {
    eng::GameObject& counter = Make("Counter2");
    header->HomingCoin = &TokenTemplate("Plain", counter, false);
    SetPlayer(1, 0, 105, 0);
    Step60(1);
    header->SetupCountUpAnimation(105, 5);
    EXPECT_EQ(GoldShown(), "105");
    EXPECT_EQ(header->AnimationGoldNum, 0);
    EXPECT_EQ(header->AdditiveAllGold, 0);
    Step60(1);
    // One transform is allowed because the search from Header can return Header's own.
    EXPECT_TRUE(header->Header->GetComponentsInChildren<eng::Transform>(true).size() <= 1);
}

// The launch first shows 105 - 5 = 100. The landing tokens would lift that to 105, but the state
// holds 100, so the number is held there and no sound plays.
TEST_F(HeaderRightTest, AnArrivalAheadOfTheStateIsCutBackSilently) {
    SetPlayer(1, 0, 100, 0);
    Step60(1);
    header->SetupCountUpAnimation(105, 5);  // the state never got the five
    EXPECT_EQ(GoldShown(), "100");
    Step60(60);
    EXPECT_EQ(GoldShown(), "100");
    EXPECT_TRUE(sounds.empty());
}

// Hide during a flight sets IsDelayHide and leaves the header visible, so the coins still have a
// counter to land on; the last arrival then carries out the hide.
TEST_F(HeaderRightTest, AHideWhileCoinsFlyWaitsForTheLastCoin) {
    SetPlayer(1, 0, 100, 0);
    Step60(1);
    HeaderRight::Show();
    SetPlayer(1, 0, 103, 0);
    header->SetupCountUpAnimation(103, 3);
    HeaderRight::Hide();
    EXPECT_TRUE(HeaderRight::Visible());
    EXPECT_TRUE(HeaderRight::IsDelayHide);
    Step60(90);
    EXPECT_FALSE(HeaderRight::Visible());
    EXPECT_FALSE(HeaderRight::IsDelayHide);
    EXPECT_EQ(StateOf(header->Animator), Hash("Hide"));

    // A second hide while coins fly hides at once.
    HeaderRight::Show();
    SetPlayer(1, 0, 106, 0);
    header->SetupCountUpAnimation(106, 3);
    HeaderRight::Hide();
    HeaderRight::Hide();
    EXPECT_FALSE(HeaderRight::Visible());
}

// Without the cancel, the last of the three coins would still carry out the earlier hide and close
// a header that was just asked to open.
TEST_F(HeaderRightTest, AShowCancelsAHideStillWaitingForCoins) {
    SetPlayer(1, 0, 100, 0);
    Step60(1);
    HeaderRight::Show();
    SetPlayer(1, 0, 103, 0);
    header->SetupCountUpAnimation(103, 3);
    HeaderRight::Hide();
    HeaderRight::Show();
    Step60(90);
    EXPECT_TRUE(HeaderRight::Visible());
    EXPECT_EQ(StateOf(header->Animator), Hash("Show"));
}

TEST_F(HeaderRightTest, WithoutAnInstanceOnlyTheFlagsChange) {
    engine.Destroy(header->GetGameObject());
    Step60(1);
    ASSERT_EQ(HeaderRight::Instance(), nullptr);
    EXPECT_TRUE(HeaderRight::CheckAnimationFinish());
    HeaderRight::Show();
    EXPECT_TRUE(HeaderRight::Visible());
    HeaderRight::Hide();
    EXPECT_FALSE(HeaderRight::Visible());
}

// The reward counts as pending while its version "v2" differs from the recorded "v1": 500 - 50 =
// 450 gold and 80 - 10 = 70 gems. Once "v2" is recorded, UpdatePlayerInfo shows the full totals;
// the test calls it itself after writing the preference.
TEST_F(HeaderRightTest, APendingLeagueRewardIsLeftOutUntilItsVersionIsRecorded) {
    auto hash = State().DataHash();
    hash.RankingReward = "v2";
    State().SetDataHash(hash);
    Modules::PlayerData::RankingRewardEntry reward;
    reward.Ranking = 3;
    reward.RewardGold = 50;
    reward.RewardGem = 10;
    State().RankingReward = reward;
    Modules::PlayerPrefs::SetTopLeagueResultLastReceivedVersion("v1");
    SetPlayer(1, 0, 500, 80);
    Step60(1);
    EXPECT_EQ(GoldShown(), "450");
    EXPECT_EQ(GemShown(), "70");

    Modules::PlayerPrefs::SetTopLeagueResultLastReceivedVersion("v2");
    header->UpdatePlayerInfo();
    EXPECT_EQ(GoldShown(), "500");
    EXPECT_EQ(GemShown(), "80");
}

// The figures must add up: 30 paid + 90 free = 120. A local SetGem changes the total without
// saying which part was spent, so the open panel blanks the figures, shows the spinner and asks
// for a refresh.
TEST_F(HeaderRightTest, GemDetailShowsTheSplitOrWaitsForARefresh) {
    SetPlayer(1, 0, 0, 120);  // a player record from the server: the split is current
    auto player = State().Player;
    player.PaidGemAndroidJp = 30;
    player.FreeGem = 90;
    State().UpdatePlayer(player);
    Step60(1);
    HeaderRight::Show();
    header->DescriptionOnClick(static_cast<int>(HeaderRight::HeaderElements::Gem));
    EXPECT_TRUE(header->DescriptionBackground->ActiveSelf());
    EXPECT_TRUE(header->GemDescriptionObject->ActiveSelf());
    EXPECT_FALSE(header->GemDescriptionSpinner->ActiveSelf());
    EXPECT_EQ(header->GemDescriptionText->GetText(), "Paid: 30 / Free: 90 / Total: 120");
    EXPECT_EQ(currencyRefreshes, 0);

    State().SetGem(100);  // a local spend: the split is unknown until refreshed
    EXPECT_TRUE(header->GemDescriptionSpinner->ActiveSelf());
    EXPECT_EQ(header->GemDescriptionText->GetText(), "Paid:  / Free:  / Total: ");
    EXPECT_GE(currencyRefreshes, 1);

    header->DeactiveDescription();
    EXPECT_FALSE(header->GemDescriptionObject->ActiveSelf());
    EXPECT_FALSE(header->DescriptionBackground->ActiveSelf());
}

// Two guards are checked: the canvas group takes no input, and the click handlers do nothing even
// when called directly.
TEST_F(HeaderRightTest, DisabledInputIgnoresTapsAndBlocksTheCanvasGroup) {
    Step60(1);
    header->SetInputEnabled(false);
    EXPECT_FALSE(header->CanvasGroup->BlocksRaycasts());
    EXPECT_FALSE(header->CanvasGroup->Interactable());
    header->DescriptionOnClick(static_cast<int>(HeaderRight::HeaderElements::Gold));
    header->GoldButtonOnClick();
    EXPECT_FALSE(header->DescriptionBackground->ActiveSelf());
    EXPECT_TRUE(opened.empty());
    header->SetInputEnabled(true);
    EXPECT_TRUE(header->CanvasGroup->BlocksRaycasts());
    header->GemButtonOnClick();
    EXPECT_EQ(opened, std::vector<std::string>{"Shop 4"});
}

TEST_F(HeaderRightTest, OnTheShopTheButtonsScrollInsteadOfOpening) {
    std::vector<int> scrolls;
    // The hook is a coroutine that records its element and finishes at once. It holds a reference
    // to the local list, so it may run only while this test body is active.
    MenuServices::Current().ShopScroll = [&](Modules::ShopElements e) -> eng::Routine {
        scrolls.push_back(static_cast<int>(e));
        co_return;
    };
    Step60(1);
    FrameTesting::ShopScene::Go(FrameTesting::ShopElements::Card, "");
    RunUntilIdle();
    ASSERT_EQ(Controller().CurrentScene()->Name, "Shop");
    header->GoldButtonOnClick();
    header->GemButtonOnClick();
    // Gold asks for element 5 and gems for 4, in the order of the taps.
    EXPECT_EQ(scrolls, (std::vector<int>{5, 4}));
    EXPECT_TRUE(opened.empty());
}

}  // namespace
}  // namespace MenuTesting
