// The privacy popup opened on its own.

#include "MenuDialogFixture.h"
#include "menu/PrivacyDialog.h"

namespace MenuDialogTesting {
namespace {

// Presses the four link buttons of one open popup, then closes it by its button and, after opening
// it again, by the background.
class PrivacyDialogTest : public MenuDialogTest {};

TEST_F(PrivacyDialogTest, EachLinkButtonOpensItsTextNormalisedAndCloseOrTheBackgroundCloses) {
    PrivacyDialog::Popup();
    Settle();
    PrivacyDialog* popup = PrivacyDialog::Instance();
    ASSERT_NE(popup, nullptr);
    popup->_creditButton->Click();
    popup->_termsOfServiceButton->Click();
    popup->_licenseButton->Click();
    popup->_privacyPolicyButton->Click();
    // One comparison checks order, count and encoding; the fixture returns each key as its own
    // text, so the key appears as the link.
    EXPECT_EQ(opened, (std::vector<std::string>{"encoded Credit_Uri", "encoded TermsOfService_Uri",
                                                "encoded License_Uri", "encoded PrivacyPolicy_Uri"}));
    Settle();
    // Following the links must leave the popup open.
    EXPECT_EQ(Top(), popup);
    popup->_closeButton->Click();
    Settle();
    EXPECT_EQ(Top(), nullptr);

    PrivacyDialog::Popup();
    Settle();
    ASSERT_NE(PrivacyDialog::Instance(), nullptr);
    PrivacyDialog::Instance()->OnClickBackground();
    Settle();
    EXPECT_EQ(Top(), nullptr);
}

}  // namespace
}  // namespace MenuDialogTesting
