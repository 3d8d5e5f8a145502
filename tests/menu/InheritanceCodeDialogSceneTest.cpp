// The transfer-code popups opened on their own: the shown code in groups of four, the typed code
// handed on without blanks to the one waiting caller, and the two-button choice.

#include "MenuDialogFixture.h"
#include "menu/InheritanceCodeDialogScene.h"

#include <stdexcept>

namespace MenuDialogTesting {
namespace {

// Checks three popups: one showing a transfer code, one taking a typed code and one offering two
// buttons. The input popup keeps a single waiting caller in static state, and several tests are
// about when that holder is filled and freed. Answers are gathered in vectors, so a missing,
// repeated or wrong answer shows up in one comparison. Callbacks run inside the click, while the
// popup itself is gone after a Settle.
struct Answer {
    bool confirmed;
    std::string code;
    bool operator==(const Answer&) const = default;
};

class InheritanceCodeDialogs : public MenuDialogTest {
protected:
    // The callback keeps a reference, so the vector has to outlive the popup's wait. Each call
    // appends, which is how a second answer would be noticed.
    InheritanceCodeInputDelegate Recorder(std::vector<Answer>& into) {
        return [&into](bool confirmed, const std::string& code) { into.push_back({confirmed, code}); };
    }
    InheritanceCodeInputDialogScene& OpenInput(std::vector<Answer>& answers) {
        // The result is empty when another caller already waits, so an earlier input popup must be
        // answered or closed first.
        EXPECT_TRUE(InheritanceCodeInputDialogScene::Popup(Recorder(answers)));
        Settle();
        auto* popup = InheritanceCodeInputDialogScene::Instance();
        if (popup == nullptr) {
            throw std::runtime_error("the input popup did not open");
        }
        EXPECT_EQ(Top(), popup);
        return *popup;
    }
};

TEST(InheritanceCode, IsShownInGroupsOfFourFromTheLeft) {
    struct Case {
        const char* code;
        const char* shown;
    };
    // A blank goes between groups, not after a full last one: ABCD stays as it is, ABCDE becomes
    // ABCD E, and the empty code stays empty.
    const Case cases[] = {
        {"ABCD1234EFGH", "ABCD 1234 EFGH"},
        {"ABCD1234EF", "ABCD 1234 EF"},
        {"ABCD", "ABCD"},
        {"ABCDE", "ABCD E"},
        {"A", "A"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GroupInheritanceCode(c.code), c.shown) << c.code;
        // Removing the blanks must give back the original, since a user may type the code as it
        // was displayed.
        EXPECT_EQ(RemoveBlanks(c.shown), c.code) << c.code;
    }
}

TEST_F(InheritanceCodeDialogs, TheCodePopupShowsTheLastKeptCodeAndClosesByItsButtonOrTheBackground) {
    InheritanceCodeDialogScene::Popup("ABCD1234EF");
    Settle();
    auto* popup = InheritanceCodeDialogScene::Instance();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->InheritanceCode->GetText(), "ABCD 1234 EF");
    EXPECT_EQ(popup->Title->GetText(), "Dialog_Inheriting");
    EXPECT_EQ(popup->CaptionText->GetText(), "Dialog_Inheriting");
    EXPECT_EQ(popup->ConfirmButtonText->GetText(), "Common_Ok");
    popup->ConfirmButton->Click();
    Settle();
    EXPECT_EQ(Top(), nullptr);

    InheritanceCodeDialogScene::Popup("WXYZ");
    Settle();
    ASSERT_NE(InheritanceCodeDialogScene::Instance(), nullptr);
    EXPECT_EQ(InheritanceCodeDialogScene::Instance()->InheritanceCode->GetText(), "WXYZ");
    InheritanceCodeDialogScene::Instance()->OnClickBackground();
    Settle();
    EXPECT_EQ(Top(), nullptr);
    // Both the raw and the grouped form are searched for, because a log line could hold either.
    EXPECT_FALSE(Logged("ABCD1234EF"));
    EXPECT_FALSE(Logged("ABCD 1234 EF"));
}

TEST_F(InheritanceCodeDialogs, TheTypedCodeGoesToTheCallerWithoutBlanksOnce) {
    std::vector<Answer> answers;
    InheritanceCodeInputDialogScene& popup = OpenInput(answers);
    EXPECT_EQ(popup.Title->GetText(), "Dialog_Inheriting");
    EXPECT_EQ(popup.CaptionText->GetText(), "Inheriting_CodeInput");
    EXPECT_EQ(popup.ConfirmButtonText->GetText(), "Common_Ok");
    EXPECT_EQ(popup.CancelButtonText->GetText(), "Common_Cancel");
    EXPECT_EQ(popup.InheritanceCodeInputField->GetText(), "");

    // Typed as it was shown, in groups, through the keyboard the field opens.
    popup.InheritanceCodeInputField->ActivateInputField();
    ASSERT_TRUE(Keyboard().Visible());
    Keyboard().Type("ABCD 1234 EFGH");
    popup.ConfirmButton->Click();
    // Compared before Settle, so the answer has to arrive within the click, and the holder has to
    // be free by then too, not just once the popup has closed.
    EXPECT_EQ(answers, (std::vector<Answer>{{true, "ABCD1234EFGH"}}));
    EXPECT_FALSE(InheritanceCodeInputDialogScene::IsWaiting());
    Settle();
    EXPECT_EQ(Top(), nullptr);
    EXPECT_FALSE(Keyboard().Visible());  // the field went with its popup
    EXPECT_FALSE(Logged("ABCD1234EFGH"));
    EXPECT_FALSE(Logged("ABCD 1234"));
}

TEST_F(InheritanceCodeDialogs, AnEmptyConfirmAndACancelAnswerAsTheyShould) {
    struct Case {
        const char* typed;
        bool cancel;
        Answer answer;
    };
    // Confirm reports true even for an empty code, and three blanks shrink to that same empty
    // code, so the caller has to handle it. Cancel reports false and drops the typed ABCD.
    const Case cases[] = {
        {"", false, {true, ""}},
        {"   ", false, {true, ""}},
        {"ABCD", true, {false, ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        std::vector<Answer> answers;
        InheritanceCodeInputDialogScene& popup = OpenInput(answers);
        popup.InheritanceCodeInputField->SetText(c.typed);
        (c.cancel ? popup.CancelButton : popup.ConfirmButton)->Click();
        Settle();
        EXPECT_EQ(answers, (std::vector<Answer>{c.answer}));
        EXPECT_EQ(Top(), nullptr);
    }
}

TEST_F(InheritanceCodeDialogs, ASecondInputPopupWhileOneWaitsIsIgnoredAndItsCallbackNeverRuns) {
    std::vector<Answer> first;
    std::vector<Answer> second;
    InheritanceCodeInputDialogScene& popup = OpenInput(first);
    EXPECT_FALSE(InheritanceCodeInputDialogScene::Popup(Recorder(second)));
    Settle();
    EXPECT_EQ(Top(), &popup);
    popup.InheritanceCodeInputField->SetText("WXYZ");
    popup.ConfirmButton->Click();
    Settle();
    EXPECT_EQ(first, (std::vector<Answer>{{true, "WXYZ"}}));
    EXPECT_TRUE(second.empty());
    // Answered, the holder is free again.
    std::vector<Answer> third;
    OpenInput(third).CancelButton->Click();
    Settle();
    EXPECT_EQ(third, (std::vector<Answer>{{false, ""}}));
}

TEST_F(InheritanceCodeDialogs, ACallerMayAskAgainFromInsideItsAnswer) {
    std::vector<Answer> again;
    std::shared_ptr<PopupHandler> reopened;
    // The click runs this callback, which opens the popup again. That works because the holder is
    // emptied before the callback is called; otherwise the inner Popup() would find a caller still
    // waiting and return nothing.
    ASSERT_TRUE(InheritanceCodeInputDialogScene::Popup([&](bool, const std::string&) {
        reopened = InheritanceCodeInputDialogScene::Popup(Recorder(again));
    }));
    Settle();
    InheritanceCodeInputDialogScene::Instance()->ConfirmButton->Click();
    EXPECT_TRUE(reopened);
    Settle();
    // This is the second popup, the first having closed by now; its untouched field confirms as an
    // empty code.
    ASSERT_NE(InheritanceCodeInputDialogScene::Instance(), nullptr);
    InheritanceCodeInputDialogScene::Instance()->ConfirmButton->Click();
    Settle();
    EXPECT_EQ(again, (std::vector<Answer>{{true, ""}}));
}

TEST_F(InheritanceCodeDialogs, AnInputPopupClosedWithEveryOtherLetsAnotherOneOpenLater) {
    // The way back to the title closes every popup at once, with no answer.
    std::vector<Answer> lost;
    OpenInput(lost);
    Controller().CloseAllPopups();
    Settle();
    EXPECT_EQ(Top(), nullptr);
    // No answer is given on this path, so the closing itself must free the holder; were it kept,
    // the OpenInput below would be refused.
    EXPECT_FALSE(InheritanceCodeInputDialogScene::IsWaiting());

    std::vector<Answer> next;
    InheritanceCodeInputDialogScene& popup = OpenInput(next);
    popup.CancelButton->Click();
    Settle();
    EXPECT_EQ(next, (std::vector<Answer>{{false, ""}}));
    // Checked last, so that the second popup's answer is also shown not to reach the earlier
    // caller.
    EXPECT_TRUE(lost.empty());
}

TEST_F(InheritanceCodeDialogs, TheBackKeyCancelsAndATapOnTheBackgroundDoesNothing) {
    std::vector<Answer> answers;
    InheritanceCodeInputDialogScene& popup = OpenInput(answers);
    // Unlike the other two popups, this one stays open on a background tap.
    popup.OnClickBackground();
    Settle();
    EXPECT_EQ(Top(), &popup);
    EXPECT_TRUE(answers.empty());
    eng::PointerDriver(engine, 0.1f).PressBackKey();
    Settle();
    EXPECT_EQ(answers, (std::vector<Answer>{{false, ""}}));
    EXPECT_EQ(Top(), nullptr);
}

TEST_F(InheritanceCodeDialogs, TheCancelButtonShowsAndHidesOnRequest) {
    std::vector<Answer> answers;
    InheritanceCodeInputDialogScene& popup = OpenInput(answers);
    EXPECT_TRUE(popup.CancelButtonVisible());
    popup.SetCancelButtonVisible(false);
    EXPECT_FALSE(popup.CancelButtonVisible());
    popup.SetCancelButtonVisible(true);
    EXPECT_TRUE(popup.CancelButtonVisible());
}

TEST_F(InheritanceCodeDialogs, TheChoiceClosesThenReportsItsButtonAndCloseReportsNothing) {
    struct Case {
        const char* press;
        std::vector<ButtonCode> reported;
    };
    // The two choice buttons report; the close button and the background leave the vector empty
    // and the flag below false.
    const Case cases[] = {
        {"apple", {ButtonCode::FirstButton}},
        {"other", {ButtonCode::SecondButton}},
        {"close", {}},
        {"background", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.press);
        std::vector<ButtonCode> reported;
        bool closingWhenReported = false;
        // The lambda refers to locals of this round, so the Settle at the end of the loop body has
        // to finish the popup before they go out of scope.
        InheritanceCodeConfirmDialogScene::Popup([&](ButtonCode code) {
            reported.push_back(code);
            closingWhenReported = Controller().IsBusy();  // the close animation has begun
        });
        Settle();
        auto* popup = InheritanceCodeConfirmDialogScene::Instance();
        ASSERT_NE(popup, nullptr);
        // Copied into a std::string so that == compares characters; on const char pointers it
        // would compare addresses.
        const std::string press = c.press;
        if (press == "apple") popup->AppleButton->Click();
        if (press == "other") popup->OtherButton->Click();
        if (press == "close") popup->CloseButton->Click();
        if (press == "background") popup->OnClickBackground();
        EXPECT_EQ(reported, c.reported);
        EXPECT_EQ(closingWhenReported, !c.reported.empty());
        Settle();
        EXPECT_EQ(Top(), nullptr);
    }
}

}  // namespace
}  // namespace MenuDialogTesting
