// The overlay over stand-in screens: the whole run from the prologue to the end, and the cases
// where it resumes, falls back or keeps its screen.

#include "TutorialFixture.h"

#include "tutorial/TutorialTriggerHandlers.h"

namespace TutorialTesting {
namespace {

std::vector<std::string> Messages(std::initializer_list<int> numbers) {
    std::vector<std::string> out;
    for (int n : numbers) out.push_back("Tutorial_Message" + std::to_string(n));
    return out;
}

TEST_F(TutorialTest, TheTutorialRunsFromTheProloguesStartToItsEnd) {
    // The prologue: three taps, then the last part's end sets 4096 and starts the first battle.
    Enter(Status::NotStartTutorial);
    EXPECT_FALSE(Overlay().ImageIsValid());
    Go<PrologueScene>();
    EXPECT_EQ(Overlay().CurrentMainSceneName, "Prologue");
    // Showing the finger loaded the three pictures.
    EXPECT_TRUE(Overlay().ImageIsValid());
    ASSERT_NE(Overlay().TutorialFingerImage->GetSprite(), nullptr);
    EXPECT_EQ(Overlay().TutorialFingerImage->GetSprite()->name, "tutorial_finger");
    EXPECT_EQ(Overlay().TutorialCharacterImage->GetSprite()->name, "tutorial_character");
    EXPECT_TRUE(Overlay().PrologueAnimationObj->ActiveSelf());
    EXPECT_TRUE(FingerPlays("Prolog"));
    EXPECT_TRUE(NextShown());
    EXPECT_FALSE(GuideShown());
    Next();
    EXPECT_EQ(Step(), 1);
    EXPECT_TRUE(Overlay().PrologueAnimator->GetCurrentAnimatorStateInfo(0).IsName("Prolog2"));
    Next();
    EXPECT_TRUE(Overlay().PrologueAnimator->GetCurrentAnimatorStateInfo(0).IsName("Prolog4"));
    Next();
    EXPECT_TRUE(Overlay().PrologueAnimator->GetCurrentAnimatorStateInfo(0).IsName("Prolog5"));
    EXPECT_FALSE(FingerShown());
    EXPECT_FALSE(NextShown());
    EXPECT_TRUE(launched.empty());
    Frames(35);
    EXPECT_EQ(StatusValue(), 4096);
    ASSERT_EQ(launched, (std::vector<std::int32_t>{TutorialManager::ComBattleTypeTutorial1}));

    // The first battle: texts and voices, the card use, 82 points, the pauses.
    StartBattle();
    Go<BattleMainStandIn>();
    EXPECT_EQ(Overlay().CurrentMainSceneName, "BattleMain");
    EXPECT_EQ(Voices(), std::vector<std::string>{"Se_Battle_Voice0"});
    Read(Messages({1, 2}));
    Read(Messages({3}));
    EXPECT_EQ(Step(), 2);
    EXPECT_TRUE(FingerPlays("UseCard"));
    EXPECT_FALSE(GuideShown());
    TutorialManager::InvokeOnUseCardRequested();
    EXPECT_EQ(Step(), 3);
    EXPECT_FALSE(FingerShown());
    TutorialManager::InvokeOnPlayerPointUpdate(81);
    EXPECT_EQ(Step(), 3);
    TutorialManager::InvokeOnPlayerPointUpdate(82);
    EXPECT_EQ(Step(), 4);
    EXPECT_TRUE(battle->IsUserPaused());
    Read(Messages({4}));
    Read(Messages({5}));
    EXPECT_TRUE(Focused());
    EXPECT_NEAR(FocusAt().x, 187 - 667, 1e-3);
    EXPECT_NEAR(FocusAt().y, 475 - 375, 1e-3);
    Read(Messages({6}));
    EXPECT_TRUE(Focused());  // the hand of cards
    EXPECT_NEAR(FocusAt().x, 0, 1.0f);
    Read(Messages({7, 8}));
    EXPECT_EQ(Step(), 8);
    EXPECT_FALSE(battle->IsUserPaused());
    EXPECT_FALSE(GuideShown());
    EXPECT_EQ(Voices(), (std::vector<std::string>{"Se_Battle_Voice0", "Se_Battle_Voice1", "Se_Battle_Voice2",
                                                  "Se_Battle_Voice3", "Se_Battle_Voice4", "Se_Battle_Voice5"}));
    TutorialManager::InvokeOnBattleWin();
    EXPECT_EQ(StatusValue(), 8192);
    battle.reset();

    // The first chest on home: slot 1 focused, the dialog's and the slot's steps, then the footer.
    SetSlot1(3, "");
    Go<HomeStandIn>();
    EXPECT_EQ(StatusValue(), 8193);
    Read(Messages({10, 11}));
    EXPECT_EQ(Step(), 1);
    EXPECT_TRUE(Focused());
    EXPECT_TRUE(FingerPlays("Book01"));
    book1->ApplyLayout();
    const auto slotCentre = (book1->GetWorldCorners()[0] + book1->GetWorldCorners()[2]) * 0.5f;
    EXPECT_NEAR(FocusAt().x, slotCentre.x - 80, 1.0f);
    TutorialOverlay::NextStatusDetail(2);  // the locked chest tapped
    EXPECT_TRUE(FingerPlays("Book02"));
    TutorialOverlay::NextStatusDetail(3);  // the chest dialog's start-unlock button
    SetSlot1(3, InSeconds(600));
    Read(Messages({12, 13, 14, 15}));
    EXPECT_EQ(Step(), 4);
    EXPECT_FALSE(FingerShown());
    EXPECT_TRUE(InputBlocked());  // while the chest unlocks
    TutorialOverlay::NextStatusDetail(5);  // the slot shows the chest ready
    EXPECT_TRUE(FingerPlays("Book01"));
    TutorialOverlay::NextStatusDetail(6);  // the open button
    SetSlot1(std::nullopt, "");
    EXPECT_FALSE(FingerShown());
    TutorialOverlay::NextStatusDetail(7);  // the reveal closed
    Read(Messages({16, 17}));
    EXPECT_EQ(StatusValue(), 20480);
    EXPECT_EQ(Step(), 0);

    // The deck change: swap, texts, then card 18 selected, its detail, the level-up, home.
    SetFirstDeck({18, 1, 2, 3, 4, 5, 6, 7});
    Go<DeckStandIn>();
    EXPECT_TRUE(FingerPlays("Change01"));
    TutorialOverlay::NextStatusDetail(1);  // a card swapped
    Read(Messages({18, 19}));
    EXPECT_EQ(StatusValue(), 20482);
    Read(Messages({20, 21}));
    EXPECT_TRUE(FingerPlays("Level01"));
    TutorialOverlay::NextStatusDetail(2);
    EXPECT_TRUE(FingerPlays("Level01"));
    TutorialOverlay::NextStatusDetail(3);
    EXPECT_TRUE(FingerPlays("Level03"));
    CardDetailStandIn::Popup();
    Settle();
    EXPECT_EQ(Overlay().CurrentMainSceneName, "Deck");
    TutorialOverlay::NextStatusDetail(4);
    TutorialOverlay::NextStatusDetail(5);
    Controller().CloseAllPopups();
    Read(Messages({22}));
    EXPECT_EQ(StatusValue(), 20481);

    // The second battle from the home screen's battle button: start hook, 82 points, the win.
    Go<HomeStandIn>();
    EXPECT_TRUE(FingerPlays("BattleStart"));
    EXPECT_NEAR(FocusAt().x, 0, 1e-3);
    EXPECT_NEAR(FocusAt().y, 220 - 375, 1e-3);
    TutorialManager::StartSecondBattle();
    EXPECT_EQ(launched.back(), TutorialManager::ComBattleTypeTutorial2);
    StartBattle();
    audioBackend.ClearPlayed();
    Go<BattleMainStandIn>();
    EXPECT_FALSE(GuideShown());
    TutorialManager::InvokeOnBattleStartAnimeFinished();
    EXPECT_EQ(Step(), 1);
    EXPECT_TRUE(battle->IsUserPaused());
    Read(Messages({23}));
    EXPECT_NEAR(FocusAt().x, 1237 - 667, 1e-3);
    Read(Messages({24}));
    EXPECT_TRUE(Focused());  // the points display
    EXPECT_NEAR(FocusAt().x, 0, 1.0f);
    Read(Messages({25, 26}));
    EXPECT_EQ(Step(), 4);
    EXPECT_FALSE(battle->IsUserPaused());
    TutorialManager::InvokeOnPlayerPointUpdate(90);
    EXPECT_EQ(Step(), 5);
    EXPECT_TRUE(battle->IsUserPaused());
    Read(Messages({27}));
    EXPECT_NEAR(FocusAt().x, 1107 - 667, 1e-3);
    Read(Messages({28}));
    Read(Messages({29}));
    EXPECT_EQ(Step(), 8);
    EXPECT_FALSE(battle->IsUserPaused());
    EXPECT_EQ(Voices().size(), 6u);
    TutorialManager::InvokeOnBattleWin();
    EXPECT_EQ(StatusValue(), 28672);
    battle.reset();

    // Name entry on home, then the terms: disagree explains and returns, agree closes.
    Go<HomeStandIn>();
    EXPECT_EQ(StatusValue(), 28673);
    EXPECT_EQ(nameEntryOpened, 1);
    Settle();
    EXPECT_EQ(Overlay().CurrentMainSceneName, "Home");
    ASSERT_NE(NameEntryStandIn::Instance(), nullptr);
    NameEntryStandIn::Instance()->ClosePopup();
    TutorialManager::InvokeOnNameEntryFinished();
    EXPECT_EQ(StatusValue(), 32768);
    Settle();
    ASSERT_NE(UserPolicyDialogScene::Instance(), nullptr);
    UserPolicyDialogScene& terms = *UserPolicyDialogScene::Instance();
    EXPECT_EQ(terms.Title->GetText(), "TermsOfService_Title");
    terms.DisagreeButton->Click();
    Settle();
    EXPECT_EQ(TopDialog(), "UserPolicyDisagree");
    static_cast<CommonDialogTemplate*>(Top())->OnSecondButton();
    Settle();
    EXPECT_EQ(Top(), &terms);
    EXPECT_EQ(StatusValue(), 32768);
    terms.AgreeButton->Click();
    EXPECT_EQ(StatusValue(), 65536);
    Read(Messages({30, 31}));
    Settle();
    EXPECT_EQ(Top(), nullptr);
    EXPECT_FALSE(GuideShown());
    EXPECT_FALSE(FingerShown());
    EXPECT_TRUE(TutorialManager::IsTutorialFinished());
}

TEST_F(TutorialTest, ARestartAt8193ResumesAtTheUnlockWaitOrAtTheReadyChest) {
    struct Case {
        double releaseIn;
        std::int32_t step;
        bool fingerShown;
    };
    for (const Case c : {Case{600, 4, false}, Case{-1, 5, true}}) {
        SCOPED_TRACE(c.releaseIn);
        Enter(Status::FirstBattleFinished);
        SetSlot1(3, InSeconds(c.releaseIn));
        Go<DeckStandIn>();
        Go<HomeStandIn>();
        EXPECT_EQ(Step(), c.step);
        EXPECT_EQ(FingerShown(), c.fingerShown);
        EXPECT_FALSE(GuideShown());
    }
    // Once the unlock time passes, the slot's ready face moves the wait on.
    SetSlot1(3, InSeconds(600));
    Enter(Status::FirstBattleFinished);
    Go<DeckStandIn>();
    EXPECT_EQ(Step(), 4);
    TutorialOverlay::NextStatusDetail(5);
    EXPECT_NEAR(FocusAt().x, 1063 - 667, 1e-3);
}

TEST_F(TutorialTest, At20480AChestStillInSlotOneFallsBackTo8193) {
    struct Case {
        std::string release;
        std::int32_t step;
    };
    for (const Case& c : {Case{"", 0}, Case{InSeconds(600), 4}}) {
        Enter(Status::ChestOpenFinished);
        SetSlot1(3, c.release);
        Go<DeckStandIn>();
        EXPECT_EQ(StatusValue(), 8193);
        EXPECT_EQ(Step(), c.step);
    }
}

TEST_F(TutorialTest, At20482TheFirstDeckAndCard18DecideWhereToGoOn) {
    // Without card 18 in the first deck: back to the swap.
    Enter(Status::DeckChangeFinished);
    SetFirstDeck({1, 2, 3, 4, 5, 6, 7, 8});
    Go<DeckStandIn>();
    EXPECT_EQ(StatusValue(), 20480);
    EXPECT_TRUE(FingerPlays("Change01"));

    // Card 18 already above level 1: straight on to the second battle.
    Card18AtLevel(2);
    SetFirstDeck({18, 2, 3, 4, 5, 6, 7, 8});
    Enter(Status::DeckChangeFinished);
    Go<HomeStandIn>();
    Go<DeckStandIn>();
    EXPECT_EQ(StatusValue(), 20481);
    EXPECT_FALSE(GuideShown());
}

TEST_F(TutorialTest, ADialogOverTheDeckKeepsTheDeckAsTheMainScreen) {
    SetFirstDeck({18, 2, 3, 4, 5, 6, 7, 8});
    Enter(Status::DeckChangeFinished, 3);
    Go<DeckStandIn>();
    Enter(Status::DeckChangeFinished, 3);
    CardDetailStandIn::Popup();
    Settle();
    EXPECT_EQ(Overlay().CurrentMainSceneName, "Deck");
    // Re-evaluated on the deck: step 3's frame and finger, not the footer's deck tab.
    EXPECT_TRUE(FingerPlays("Level03"));
    EXPECT_NEAR(FocusAt().x, 269 - 667, 1e-3);
}

TEST_F(TutorialTest, QueuedTextsReplaceTheQueueAndTheLastTextsNextAdvancesOneStep) {
    StartBattle();
    Enter(Status::PrologueFinished);
    Go<BattleMainStandIn>();
    EXPECT_EQ(Shown(), "Tutorial_Message1");
    // The shared toasts keep quiet while the guide talks.
    PopupMessageController& toasts = *Controller().PopupMessageController;
    toasts.Popup("over the guide", {1, 1, 1, 1});
    EXPECT_EQ(toasts.CurrentPopupMessage(), nullptr);
    // A new evaluation while the guide shows: the old queue goes, the new one starts.
    Enter(Status::PrologueFinished, 7);
    Overlay().ChangeState();
    EXPECT_EQ(Shown(), "Tutorial_Message7");
    EXPECT_EQ(Overlay().TalkText.size(), 1u);
    Next();
    EXPECT_EQ(Shown(), "Tutorial_Message8");
    EXPECT_EQ(Step(), 7);
    Next();
    EXPECT_EQ(Step(), 8);
    EXPECT_FALSE(GuideShown());
    toasts.Popup("after the guide", {1, 1, 1, 1});
    EXPECT_NE(toasts.CurrentPopupMessage(), nullptr);
    Next();  // hidden buttons are not pressed by players; a stray press still moves only one step
    EXPECT_EQ(Step(), 9);
}

TEST_F(TutorialTest, AFocusWhoseTargetIsMissingShowsNoFrame) {
    // No footer in these stand-ins: the deck tab cannot be found.
    Enter(Status::ChestOpenFinished);
    SetSlot1(std::nullopt, "");
    Go<HomeStandIn>();
    EXPECT_EQ(StatusValue(), 20480);
    EXPECT_FALSE(Focused());
    // A shown frame is taken down rather than left on a stale control.
    Focus().ShowFocusScreen(100, 100, 50, 50);
    Overlay().ChangeState();
    EXPECT_FALSE(Focused());
    // Without the home screen's slot, step 1 of the chest focuses nothing either.
    book1 = nullptr;
    TutorialServices::Current().HomeBook1Rect = {};
    SetSlot1(3, "");
    Enter(Status::FirstBattleFinished, 1);
    Overlay().ChangeState();
    EXPECT_FALSE(Focused());
    EXPECT_TRUE(FingerPlays("Book01"));
}

TEST_F(TutorialTest, TheTitleResetsTheOverlayAndItsEndEmptiesTheHooks) {
    Enter(Status::NotStartTutorial);
    Go<PrologueScene>();
    EXPECT_TRUE(NextShown());
    Go<TopStandIn>();
    EXPECT_FALSE(NextShown());
    EXPECT_FALSE(FingerShown());
    EXPECT_FALSE(Overlay().PrologueAnimationObj->ActiveSelf());

    Enter(Status::PrologueFinished, 2);
    engine.Destroy(*overlayObject);
    Frames(1);
    EXPECT_EQ(TutorialOverlay::Instance(), nullptr);
    TutorialManager::InvokeOnUseCardRequested();
    EXPECT_EQ(Step(), 2);
    TutorialOverlay::TitleBackReset();  // nothing to reset
}

TEST_F(TutorialTest, ThePolicyPagesButtonOpensTheTermsAddressEncodedAndCloseLeavesTheStatus) {
    Enter(Status::NameEntryFinished);
    Go<HomeStandIn>();
    Settle();
    ASSERT_NE(UserPolicyDialogScene::Instance(), nullptr);
    EXPECT_EQ(Step(), 1);
    UserPolicyDialogScene& terms = *UserPolicyDialogScene::Instance();
    terms.UserPolicyButton->Click();
    EXPECT_EQ(opened, std::vector<std::string>{"TermsOfService_Uri encoded"});
    terms.CloseButton->Click();
    Settle();
    EXPECT_EQ(Top(), nullptr);
    EXPECT_EQ(StatusValue(), 32768);
    // The same start does not open it again until the step is back at 0.
    Go<DeckStandIn>();
    Go<HomeStandIn>();
    Settle();
    EXPECT_EQ(Top(), nullptr);
}

TEST_F(TutorialTest, DisagreeingExplainsAndAnyOfItsButtonsReturnsToTheTermsWhereAgreeingGives36864) {
    SetFirstDeck({18, 2, 3, 4, 5, 6, 7, 8});
    Enter(Status::NameEntryFinished, 1);
    Go<DeckStandIn>();
    UserPolicyDialogScene::Popup();
    Settle();
    ASSERT_NE(UserPolicyDialogScene::Instance(), nullptr);
    UserPolicyDialogScene& terms = *UserPolicyDialogScene::Instance();
    EXPECT_EQ(terms.AgreeButtonText->GetText(), "TermsOfService_Agree");
    EXPECT_EQ(terms.DisagreeButtonText->GetText(), "TermsOfService_Disagree");
    EXPECT_EQ(terms.UserPolicyButtonText->GetText(), "TermsOfService_PageOpen");
    EXPECT_EQ(terms.Caption->GetText(), "TermsOfService_Caption");
    const std::pair<const char*, void (CommonDialogTemplate::*)()> buttons[] = {
        {"first", &CommonDialogTemplate::OnFirstButton},
        {"second", &CommonDialogTemplate::OnSecondButton},
        {"close", &CommonDialogTemplate::OnCloseButton}};
    for (const auto& [name, press] : buttons) {
        SCOPED_TRACE(name);
        terms.DisagreeButton->Click();
        Settle();
        ASSERT_EQ(TopDialog(), "UserPolicyDisagree");
        (static_cast<CommonDialogTemplate*>(Top())->*press)();
        Settle();
        EXPECT_EQ(Top(), &terms);
        EXPECT_EQ(StatusValue(), 32768);
    }
    terms.AgreeButton->Click();
    Settle();
    EXPECT_EQ(Top(), nullptr);
    // Away from home the closing texts wait for the home screen.
    EXPECT_EQ(StatusValue(), 36864);
    EXPECT_FALSE(GuideShown());
    Go<HomeStandIn>();
    EXPECT_EQ(StatusValue(), 65536);
    Read(Messages({30, 31}));
    EXPECT_FALSE(GuideShown());
}

}  // namespace
}  // namespace TutorialTesting
