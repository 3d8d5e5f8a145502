/*
 * Steps the home screen's frame to check that the chest popups come up, take their data and close,
 * with the reveal's contents reported through a request either before the popup exists or after
 * its set-up.
 */
#include "home/HomeFixture.h"

namespace HomeTesting {
namespace {

using Chest::ChestDialog;
using Chest::ChestOpenDialogScene;

class ChestDialogs : public HomeTest {};

TEST_F(ChestDialogs, AnOpeningReportedBeforeTheRevealLoadsWaitsForItsSetUp) {
    auto request = ChestOpenDialogScene::Popup(4);
    ASSERT_NE(request, nullptr);
    const std::map<std::int32_t, std::int32_t> cards = {{18, 3}};
    request->SetupAfterChestOpenAPI(5, 120, &cards);
    EXPECT_EQ(ChestOpenDialogScene::Instance(), nullptr);
    Settle();
    auto* reveal = ChestOpenDialogScene::Instance();
    ASSERT_NE(reveal, nullptr);
    EXPECT_EQ(reveal->ChestType, 4);
    ASSERT_TRUE(reveal->Result);
    EXPECT_EQ(reveal->Result->Gem, 5);
    EXPECT_EQ(reveal->Result->Gold, 120);
    EXPECT_EQ(reveal->Result->Cards, cards);
}

TEST_F(ChestDialogs, AnOpeningReportedAfterTheSetUpIsHandedOverAtOnceAndARefusalShowsNothing) {
    auto request = ChestOpenDialogScene::Popup(9);
    Settle();
    auto* reveal = ChestOpenDialogScene::Instance();
    ASSERT_NE(reveal, nullptr);
    EXPECT_FALSE(reveal->Result);
    // A null card map is a valid report: Result is set within this call, with an empty card map,
    // so no frames are stepped before the checks.
    request->SetupAfterChestOpenAPI(0, 0, nullptr);
    ASSERT_TRUE(reveal->Result);
    EXPECT_TRUE(reveal->Result->Cards.empty());
    reveal->_closeButton->Click();
    Settle();
    EXPECT_EQ(ChestOpenDialogScene::Instance(), nullptr);
}

TEST_F(ChestDialogs, TheChestDialogKeepsItsArgumentsAndCloses) {
    int gemPurchases = 0;
    // The callback holds gemPurchases by reference, so the counter has to outlive the dialog,
    // which is closed before the test ends.
    ChestDialog::Popup(std::nullopt, Slot(3), [&] { ++gemPurchases; });
    Settle();
    auto* dialog = dynamic_cast<ChestDialog*>(Top());
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->ChestSlot);
    EXPECT_EQ(dialog->ChestSlot->SlotNo, 3);
    dialog->OnGemPurchase();
    EXPECT_EQ(gemPurchases, 1);
    dialog->_closeButton->Click();
    Settle();
    EXPECT_EQ(Top(), nullptr);
}

}  // namespace
}  // namespace HomeTesting
