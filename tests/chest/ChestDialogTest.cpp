/*
 * Drives the chest dialog through its buttons and checks what it shows, what it costs and where it
 * leads: a started unlock, the gem shop, a rewarded video or the reveal scene. Each test writes
 * slots and gems into the store, opens the dialog on one slot, taps, and lets the screen settle
 * before looking at the topmost popup. Sounds, input locks and shop calls are checked by counting
 * recorded event strings. Most tests run without a server; the last one starts the request queue
 * and scripts a reply.
 */
#include "chest/ChestFixture.h"

#include "platform/ads/DesktopRewardedAdsSdk.h"
#include "services/RewardedAdsInitializer.h"

namespace ChestTesting {
namespace {

class ChestDialogTest : public ChestTest {
protected:
    // Opens the dialog for the player's slot `slotNo` and lets it come up.
    ChestDialog& Open(std::int32_t slotNo) {
        // The slot is copied out of the store, so a test must fill ChestSlots before calling this.
        // A number that matches no slot leaves the optional empty.
        std::optional<JS::ChestSlot> slot;
        for (const auto& s : Store().ChestSlots) {
            if (s.SlotNo == slotNo) slot = s;
        }
        ChestDialog::Popup(std::nullopt, slot, nullptr);
        Rest();
        auto* dialog = dynamic_cast<ChestDialog*>(Top());
        EXPECT_NE(dialog, nullptr);
        return *dialog;
    }
    CommonDialogTemplate* TopTemplate() { return dynamic_cast<CommonDialogTemplate*>(Top()); }
    static std::string Price(const ChestDialog& d) { return d.OpenChestButtonValueText->text->GetText(); }
    // Affordability is read from the price label's colour, which equals its own LackColor when the
    // player has too few gems.
    static bool Lacking(const ChestDialog& d) {
        return d.OpenChestButtonValueText->text->GetColor() == d.OpenChestButtonValueText->LackColor();
    }
};

TEST_F(ChestDialogTest, WithNothingUnlockingOnlyTheStartButtonShowsItsWait) {
    // Slot 1 holds a chest with no release time, so it is not unlocking yet, and slot 2 is empty.
    // With no other unlock running, the dialog offers the start button and hides the gem price.
    Store().ChestSlots = {Slot(1, 102, {}, 2), Slot(2, std::nullopt)};
    ChestDialog& dialog = Open(1);
    EXPECT_TRUE(Shows(dialog.StartUnlockButtonObject));
    EXPECT_FALSE(Shows(dialog.OpenChestButtonObject));
    EXPECT_FALSE(Shows(dialog.OpenChestButtonNoticeTextObject));
    EXPECT_EQ(dialog.StartUnlockButtonValueText->GetText(), "Common_Hour(3)");
    EXPECT_EQ(dialog.ChestNameText->GetText(), "ChestName_ChestType2({0})");
    EXPECT_EQ(dialog.GoldQuantityText->GetText(), "40~60");
    EXPECT_EQ(dialog.TotalCardQuantityText->GetText(), "Common_Possession(8)");
    // Opening starts the waiting sound and turns the music down to 0.25; closing the dialog must
    // undo both, which the counts at the end check.
    EXPECT_EQ(Count("se Se_UIBook_WaitLoop1"), 1);
    EXPECT_EQ(Count("bgm 0.25"), 1);

    Tap(*dialog.StartUnlockButtonObject);
    Rest();
    EXPECT_EQ(Top(), nullptr);
    // The release time is guessed locally until the server's slots arrive.
    EXPECT_EQ(Store().ChestSlots[0].ReleaseDatetime, kNow.AddSeconds(10800).ToString());
    EXPECT_EQ(Count("stop 77"), 1);
    EXPECT_EQ(Count("bgm 1"), 1);
}

TEST_F(ChestDialogTest, WhileAnotherUnlocksTheFullPriceShowsWithTheNoticeByAffordability) {
    // 18 gems are exactly enough and 17 are one short, so the pair pins the comparison at its
    // boundary.
    for (const std::int32_t gems : {18, 17}) {
        SCOPED_TRACE(gems);
        Store().SetGem(gems);
        Store().ChestSlots = {Slot(1, 102, {}, 2), Slot(2, 101, kNow.AddSeconds(100).ToString())};
        ChestDialog& dialog = Open(1);
        EXPECT_FALSE(Shows(dialog.StartUnlockButtonObject));
        EXPECT_TRUE(Shows(dialog.OpenChestButtonObject));
        EXPECT_TRUE(Shows(dialog.OpenChestButtonNoticeTextObject));
        EXPECT_EQ(Price(dialog), "18");  // ceil(10800 / 600)
        EXPECT_EQ(Lacking(dialog), gems < 18);
        // The dialog is closed before the next round so that Open finds a fresh one on top, built
        // with the other gem count.
        dialog.CloseButtonOnClick();
        Rest();
    }
}

TEST_F(ChestDialogTest, TheUnlockingSlotsPriceFallsEach600SecondsAndTheDialogClosesAtItsEnd) {
    // Few pixels: the countdown below runs one tick a frame.
    engine.GetDevice().SetScreenSize(320, 180);
    Store().SetGem(10);
    Store().ChestSlots = {Slot(1, 102, kNow.AddSeconds(1300).ToString(), 2)};
    ChestDialog& dialog = Open(1);
    EXPECT_FALSE(Shows(dialog.OpenChestButtonNoticeTextObject));
    // The countdown starts one above the 1300 seconds left, and 1301 / 600 rounds up to 3 gems.
    EXPECT_EQ(dialog.OpenChestButtonValueText->Value(), 1301);
    EXPECT_EQ(Price(dialog), "3");
    // One tick a frame takes 1301 down to exactly 1200, where the price has already dropped to 2.
    // A further 600 ticks leave 600 seconds and a price of 1, with the dialog still open.
    Frames(101, 1.0f);
    EXPECT_EQ(dialog.OpenChestButtonValueText->Value(), 1200);
    EXPECT_EQ(Price(dialog), "2");
    Frames(600, 1.0f);
    EXPECT_EQ(Price(dialog), "1");
    EXPECT_EQ(Top(), &dialog);
    // One frame more than the 600 seconds left carries the countdown past zero, and the dialog
    // closes without a tap.
    Frames(601, 1.0f);
    Rest();
    EXPECT_EQ(Top(), nullptr);
}

TEST_F(ChestDialogTest, AChestWithoutWaitOpensFreeWhileAnotherUnlocks) {
    Store().SetGem(0);
    // Slot 2 is unlocking, yet this chest costs nothing because its price comes from its own wait.
    // Zero gems cover a price of zero, so the label must not take the lacking colour.
    Store().ChestSlots = {Slot(1, 190, {}, 9), Slot(2, 101, kNow.AddSeconds(100).ToString())};
    ChestDialog& dialog = Open(1);
    EXPECT_EQ(Price(dialog), "0");
    EXPECT_FALSE(Lacking(dialog));
    // Its fixed card (two Knights, normal) makes the only rarity row.
    EXPECT_EQ(dialog.ShownRarityRows(), 1);
    EXPECT_EQ(dialog.CardQuantityTexts[0]->GetText(), "Common_Possession(2)");
    Tap(*dialog.OpenChestButtonObject);
    Rest();
    auto* reveal = ChestOpenDialogScene::Instance();
    ASSERT_NE(reveal, nullptr);
    EXPECT_EQ(Top(), reveal);
    EXPECT_EQ(reveal->ChestType(), 9);
    EXPECT_TRUE(TopDialog().empty());
    // No server here: the action answers with nothing, which the reveal shows as an empty summary.
    EXPECT_TRUE(reveal->HasContents());
}

TEST_F(ChestDialogTest, TheInfoPanelSitsBelowTheShownRarityRows) {
    const auto* chests = MasterData::Instance()->ChestList().get();
    {
        Store().ChestSlots = {Slot(1, 103, {}, 3)};
        ChestDialog& dialog = Open(1);
        EXPECT_EQ(dialog.ShownRarityRows(), 3);
        // Three rows put the panel at 4 and no rows at 100, a difference of 32 for each row shown.
        EXPECT_FLOAT_EQ(dialog.InfoParameterObject->GetTransform().LocalPosition().y, 4);
        EXPECT_FALSE(Shows(dialog.CloseInfoObject));
        Tap(dialog.InfoButton->GetGameObject());
        EXPECT_TRUE(dialog.InfoParameterObject->GetGameObject().ActiveSelf());
        EXPECT_EQ(dialog.InfoParameterObject->ProbabilityTexts[0]->GetText(), "0.35%");
        EXPECT_EQ(dialog.InfoParameterObject->ProbabilityTexts[2]->GetText(), "0.02%");
        Tap(*dialog.CloseInfoObject);
        EXPECT_FALSE(dialog.InfoParameterObject->GetGameObject().ActiveSelf());
        dialog.CloseButtonOnClick();
        Rest();
    }
    // The sample chests all hold normal cards; one without is made for the test.
    MasterPatch none(chests->GetByChestId(101), [](JS::Chests& c) { c.NormalCount = 0; });
    // With the normal count patched to zero this chest has no rarity row left, which gives the
    // panel its highest position.
    Store().ChestSlots = {Slot(1, 101)};
    ChestDialog& dialog = Open(1);
    EXPECT_EQ(dialog.ShownRarityRows(), 0);
    EXPECT_FLOAT_EQ(dialog.InfoParameterObject->GetTransform().LocalPosition().y, 100);
}

TEST_F(ChestDialogTest, OneGemShortAsksForTheShopWhoseSecondButtonOpensItsGems) {
    // One gem below the 18 that the full three-hour wait costs, so the tap on the open button
    // leads to the shop question instead of the reveal.
    Store().SetGem(17);
    Store().ChestSlots = {Slot(1, 102, {}, 2), Slot(2, 101, kNow.AddSeconds(100).ToString())};
    ChestDialog& dialog = Open(1);
    Tap(*dialog.OpenChestButtonObject);
    Rest();
    ASSERT_EQ(TopDialog(), "MissingMagicOpal");
    // The first button keeps the chest dialog.
    TopTemplate()->OnFirstButton();
    Rest();
    EXPECT_EQ(Top(), &dialog);
    Tap(*dialog.OpenChestButtonObject);
    Rest();
    ASSERT_EQ(TopDialog(), "MissingMagicOpal");
    TopTemplate()->OnSecondButton();
    Rest();
    // Going to the shop also closes the chest dialog beneath, and no reveal may have been created
    // on the way.
    EXPECT_EQ(Count("shop 4"), 1);
    EXPECT_EQ(Top(), nullptr);
    EXPECT_EQ(ChestOpenDialogScene::Instance(), nullptr);
}

// The desktop's ads client answers every load with a failure, which still opens the chest.
class ChestVideo : public ChestDialogTest {
protected:
    // Writes input locks into the fixture's event list so that a test can check each lock is
    // released. The audio callbacks record nothing, so the "resume audio" event counted below does
    // not come from here.
    struct Host final : RewardedAdsHost {
        std::vector<std::string>& events;
        explicit Host(std::vector<std::string>& e) : events(e) {}
        void BlockInputWithAnimation(std::string_view key, std::int64_t) override { events.push_back("lock " + std::string(key)); }
        void UnblockInput(std::string_view key) override { events.push_back("unlock " + std::string(key)); }
        void OnPauseAudio() override {}
        void OnResumeAudio() override {}
    };
    // The client's callbacks are handed to the engine to run later, so a test has to advance
    // frames before the failure arrives. The initializer is declared last because it is built from
    // the client and the host.
    Platform::Ads::DesktopRewardedAdsSdk sdk{[this](std::function<void()> f) { engine.After(0, nullptr, std::move(f)); }};
    Host host{events};
    RewardedAdsInitializer ads{sdk, host, {}};
};

TEST_F(ChestVideo, AFailedLoadStillOpensTheChestAndTheFirstUseExplainsOnce) {
    ads.OnEnable();
    PlayerPrefs::SetSettingVideoAdd(true);
    JS::ChestSlot slot = Slot(1, 102, {}, 2);
    slot.IsVideo = true;
    Store().ChestSlots = {slot};
    ChestDialog& dialog = Open(1);
    ASSERT_TRUE(Shows(dialog.VideoGO));
    Tap(*dialog.VideoGO);
    Rest();
    ASSERT_EQ(TopDialog(), "MoviePlaybackFirstTime");
    // The flag is already set while the explanation is still showing, before any button is
    // pressed.
    EXPECT_EQ(PlayerPrefs::FirstTimeVideoAdd(), 1);
    TopTemplate()->OnFirstButton();
    Rest();
    ASSERT_EQ(TopDialog(), "MoviePlayback");
    TopTemplate()->OnSecondButton();
    Rest();
    // Gives the postponed load failure frames in which to arrive and open the reveal.
    Frames(3, 0.02f);
    Rest();
    EXPECT_EQ(Count("lock " + std::string(RewardedAdsInitializer::AdsLoadingString)), 1);
    EXPECT_EQ(Count("unlock " + std::string(RewardedAdsInitializer::AdsLoadingString)), 1);
    EXPECT_EQ(Count("resume audio"), 1);
    // The pending callback must be cleared after the failure, or a later answer could run it
    // again.
    EXPECT_FALSE(ads.Callback);
    auto* reveal = ChestOpenDialogScene::Instance();
    ASSERT_NE(reveal, nullptr);
    EXPECT_EQ(Top(), reveal);
    EXPECT_EQ(reveal->ChestType(), 2);

    // A second use goes straight to the confirmation.
    reveal->ClosePopup();
    Rest();
    ChestDialog& again = Open(1);
    Tap(*again.VideoGO);
    Rest();
    EXPECT_EQ(TopDialog(), "MoviePlayback");
}

// Against the game-API peer: starting to unlock tells the server, and opening for gems reveals
// what "/treasure_open" gave.
TEST_F(ChestDialogTest, TheServerHearsTheUnlockAndTheGemOpeningRevealsItsReply) {
    StartQueue();
    Store().ChestSlots = {Slot(1, 102, {}, 2), Slot(2, std::nullopt)};
    ChestDialog& dialog = Open(1);
    Tap(*dialog.StartUnlockButtonObject);
    ASSERT_TRUE(PumpUntil([&] { return server->Count("/battle_chest_unlock_start") == 1; }));
    // The newest request is the unlock just counted. It identifies the slot by 9001, not by its
    // slot number 1.
    const auto unlock = server->Requests().back();
    EXPECT_NE(unlock.body.find("\"slot_id\":9001"), std::string::npos) << unlock.body;
    EXPECT_NE(unlock.body.find("\"chest_id\":102"), std::string::npos) << unlock.body;

    // The same slot is now part way through its wait: 1300 seconds left cost 3 of the 10 gems.
    Store().SetGem(10);
    Store().SetGold(1000);
    Store().ChestSlots = {Slot(1, 102, kNow.AddSeconds(1300).ToString(), 2)};
    server->Script("/treasure_open", R"([{"extra":{"chest":{"gold":150,"gem":0,"experience":4,"cards":[]},)"
                                     R"("player":{"id":42,"name":"Alba","league":1,"free_gold":1150,"free_gem":7},)"
                                     R"("chest_slots":[{"slot_no":1,"chest_id":null,"release_datetime":""}],)"
                                     R"("cards":[{"id":1,"card_id":2,"level":1,"count":2},{"id":2,"card_id":3,"level":1,"count":1},)"
                                     R"({"id":3,"card_id":5,"level":1,"count":3}]}}])");
    ChestDialog& gems = Open(1);
    Tap(*gems.OpenChestButtonObject);
    // Waits for the contents as well as the scene, since the scene can exist before the reply has
    // reached it.
    ASSERT_TRUE(PumpUntil([&] {
        auto* reveal = ChestOpenDialogScene::Instance();
        return reveal != nullptr && reveal->HasContents();
    }));
    const auto open = server->Requests().back();
    EXPECT_NE(open.body.find("\"use_gem\":3"), std::string::npos) << open.body;
    auto* reveal = ChestOpenDialogScene::Instance();
    using ItemType = ChestOpenDialogScene::ItemType;
    // The chest's zero gems make no item and its own card list is empty; the three Card items
    // match the three entries in the reply's outer "cards" list.
    EXPECT_EQ(reveal->ItemTypeList(), (std::vector<ItemType>{ItemType::Gold, ItemType::Card, ItemType::Card, ItemType::Card}));
    // The reveal shows the chest's 150 gold, not the player's new balance of 1150. The 7 gems left
    // agree with both the reply and 10 - 3.
    EXPECT_EQ(reveal->GoldCount(), 150);
    EXPECT_EQ(Store().Gem(), 7);
}

}  // namespace
}  // namespace ChestTesting
