// The language popup: the current language's button marked and not pressable, and a confirmed
// change that stores the language, closes every popup and restarts at the title.

#include "MenuDialogFixture.h"
#include "menu/LanguageDialogScene.h"
#include "menu/SettingDialogScene.h"

#include <stdexcept>

namespace MenuDialogTesting {
namespace {

// The tests press the popup's own buttons and read the outcome from the stored locale, the
// recorded SetLanguage calls and the popup stack. The fixture's hook both records and stores each
// locale, in place of the real language change. Open and Confirmation hand out the two dialogs and
// throw when one is missing, since a fatal gtest assertion needs a function returning void.
bool Same(eng::Color a, eng::Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

class LanguageDialog : public MenuDialogTest {
protected:
    void SetUp() override {
        MenuDialogTest::SetUp();
        // Set after the base SetUp, which resets these services and would drop the hook.
        MenuDialogServices::Current().SetLanguage = [this](std::string_view locale) {
            languages.emplace_back(locale);
            PlayerPrefs::SetLocale(locale);
        };
    }
    LanguageDialogScene& Open() {
        LanguageDialogScene::Popup();
        Settle();
        auto* popup = LanguageDialogScene::Instance();
        if (popup == nullptr) throw std::runtime_error("the language popup did not open");
        return *popup;
    }
    CommonDialogTemplate& Confirmation() {
        if (TopDialog() != "ConfirmLanguageChange") throw std::runtime_error("no confirmation on top");
        // TopDialog names only a CommonDialogTemplate, so once the name matches this cast cannot
        // give null.
        return *dynamic_cast<CommonDialogTemplate*>(Top());
    }
    std::vector<std::string> languages;
};

TEST_F(LanguageDialog, OnlyTheStoredLanguagesButtonIsMarkedAndCannotBePressed) {
    struct Case {
        const char* locale;
        bool jpMarked;
        bool enMarked;
    };
    const Case cases[] = {{"ja", true, false}, {"en", false, true}, {"unknown", false, false}};
    for (const Case& c : cases) {
        PlayerPrefs::SetLocale(c.locale);
        LanguageDialogScene& popup = Open();
        const struct {
            eng::Button* button;
            eng::Image* image;
            eng::Text* text;
            eng::Graphic* shadow;
            bool marked;
        } buttons[] = {{popup.JpButton.Get(), popup.JpButtonImage.Get(), popup.JpText.Get(), popup.JpShadow.Get(), c.jpMarked},
                       {popup.EnButton.Get(), popup.EnButtonImage.Get(), popup.EnText.Get(), popup.EnShadow.Get(), c.enMarked}};
        // Both sides are booleans, so the unmarked button is checked too: for "ja" the English one
        // must be pressable, without the active sprite, white text or ShadowColor.
        for (const auto& b : buttons) {
            EXPECT_EQ(b.button->Interactable(), !b.marked) << c.locale;
            EXPECT_EQ(b.image->GetSprite() == popup.ActiveButtonSprite, b.marked) << c.locale;
            EXPECT_EQ(Same(b.text->GetColor(), {1, 1, 1, 1}), b.marked) << c.locale;
            EXPECT_EQ(Same(b.shadow->GetColor(), LanguageDialogScene::ShadowColor), b.marked) << c.locale;
        }
        popup.CloseButton->Click();
        Settle();
        ASSERT_EQ(Top(), nullptr);
    }
}

TEST_F(LanguageDialog, TheConfirmationsFirstButtonOrCloseLeavesTheLanguageAsItWas) {
    PlayerPrefs::SetLocale("ja");
    LanguageDialogScene& popup = Open();
    popup.EnButton->Click();
    Settle();
    Confirmation().OnFirstButton();
    Settle();
    EXPECT_EQ(Top(), &popup);
    popup.EnButton->Click();
    Settle();
    Confirmation().OnCloseButton();
    Settle();
    EXPECT_EQ(Top(), &popup);
    // Stricter than the locale check alone, which a call storing "ja" again would pass.
    EXPECT_TRUE(languages.empty());
    EXPECT_EQ(PlayerPrefs::Locale(), "ja");
}

TEST_F(LanguageDialog, AConfirmedChangeStoresTheLanguageClosesEveryPopupAndRestartsAtTheTitle) {
    PlayerPrefs::SetLocale("unknown");
    // A second popup lies under the language popup, so closing just the top one would fail the
    // test.
    SettingDialogScene::Popup();
    Settle();
    LanguageDialogScene& popup = Open();
    // Both title scenes are named "Top", so only the handler's identity shows a restart; holding
    // the old one keeps its address from being reused.
    const std::shared_ptr<SceneHandler> title = Controller().CurrentScene();
    ASSERT_EQ(title->Name, "Top");
    popup.JpButton->Click();
    Settle();
    Confirmation().OnSecondButton();
    // Waits at most 100 frames for another scene handler, so a restart that does not come ends in
    // the assertion below and not in a hang.
    for (int i = 0; i < 100 && Controller().CurrentScene() == title; ++i) Frames(1);
    Settle();
    EXPECT_EQ(languages, (std::vector<std::string>{"ja"}));
    EXPECT_EQ(PlayerPrefs::Locale(), "ja");
    EXPECT_TRUE(Controller().PopupStack().empty());
    ASSERT_NE(Controller().CurrentScene(), title);
    EXPECT_EQ(Controller().CurrentScene()->Name, "Top");
}

}  // namespace
}  // namespace MenuDialogTesting
