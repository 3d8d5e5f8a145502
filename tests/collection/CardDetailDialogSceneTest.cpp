// The card detail and level-up dialogs on the sample master data and the stand-in models, inside
// the home fixture's frame, with frames stepped and pointer input through the engine.

#include "HomeFixture.h"
#include "collection/CardDetailDialogScene.h"
#include "collection/CardLevelUpDialogScene.h"
#include "collection/CardScenes.h"
#include "matching/BattleRecordServices.h"
#include "platform/engine/ui/RectTransformUtility.h"
#include "unit_models/ModelLoader.h"

namespace {

using namespace HomeTesting;
namespace Col = Modules::Collection;
using Col::CardDetailDialogScene;
using Col::CardLevelUpDialogScene;

// Gives the dialogs a model loader and a landscape screen, and lets a test choose the owned cards
// and open the detail on them. The usual order is Own, then Records, then Open, since Records
// reads the store that Own fills.
class CardDetailDialogTest : public HomeTest {
protected:
    // Set in the constructor because gtest runs it before SetUp, so the base class's SetUp already
    // sees this size.
    CardDetailDialogTest() {
        screenWidth = 1334;
        screenHeight = 750;
    }
    void SetUp() override {
        HomeTest::SetUp();
        // The platform name and the assets path are set before the loader's source directory is
        // reset and the loader is created, so that neither step runs with the old values.
        engine.GetDevice().SetPlatformName("Linux");
        engine.GetResources().SetStreamingAssetsPath(ZV_STREAMING_ASSETS);
        Modules::UnitModels::ModelLoader::ResetSrcDirectory();
        engine.CreateGameObject("ModelLoader").AddComponent<Modules::UnitModels::ModelLoader>();
        // The choice between the model view and the detailed view is a stored preference; clearing
        // it makes each test start with the models on show.
        PlayerPrefs::SetCardDetailType(false);
    }
    void TearDown() override {
        // The bundles are unloaded while the home frame still stands, before the base class takes
        // it down.
        Modules::UnitModels::ModelLoader::UnloadAllAssetBundles();
        HomeTest::TearDown();
    }
    // Owns `cards` at `level` with `count` copies each.
    void Own(const std::vector<std::int32_t>& cards, std::int32_t count, std::int32_t level = 3) {
        std::vector<JS::PlayerCard> owned;
        // Player card ids start at 700, well apart from the card ids, so a mix-up of Id and CardId
        // would not pass unnoticed.
        int id = 700;
        for (std::int32_t cardId : cards) {
            JS::PlayerCard c;
            c.Id = id++;
            c.CardId = cardId;
            c.Level = level;
            c.Count = count;
            owned.push_back(c);
        }
        Store().ReplaceCards(std::move(owned));
    }
    // Takes level, copies and copies needed from the store. A card that is not owned becomes level
    // 1 with 0 copies and 0 to the next level.
    std::vector<Common::CardRecord> Records(const std::vector<std::int32_t>& cards) {
        std::vector<Common::CardRecord> records;
        for (std::int32_t cardId : cards) {
            const CardInfo* info = Store().GetCardByCardId(cardId);
            records.push_back({cardId, info != nullptr ? info->Def->Level : 1, info != nullptr ? info->Count() : 0, info != nullptr ? info->NumberToNextLevel : 0});
        }
        return records;
    }
    // `first` is a position in `cards`, not a card id: with {2, 5, 9} and 2 the dialog opens on
    // card 9. After Settle, ten more frames of 0.05 s give the open dialog half a second before
    // the test acts on it.
    CardDetailDialogScene& Open(std::vector<Common::CardRecord> cards, std::int32_t first, bool upgrade) {
        CardDetailDialogScene::Popup({std::move(cards), first, upgrade});
        Settle();
        Frames(10, 0.05f);
        EXPECT_NE(CardDetailDialogScene::Instance(), nullptr);
        return *CardDetailDialogScene::Instance();
    }
    // Returns -1 when no card is shown, so a comparison fails instead of reading through a null
    // pointer.
    std::int32_t Shown(const CardDetailDialogScene& d) const { return d.ShownCard() != nullptr ? d.ShownCard()->CardId : -1; }
    static eng::Vector2 Centre(const eng::GameObject& o) { return eng::ScreenCenterOf(*o.GetComponent<eng::RectTransform>()); }
    eng::PointerDriver pointer{engine, 0.02f};
};

TEST_F(CardDetailDialogTest, NextAndPreviousWrapAndAPressDuringAChangeIsIgnored) {
    Own({2, 5, 9}, 4);
    auto& d = Open(Records({2, 5, 9}), 2, true);
    EXPECT_EQ(Shown(d), 9);
    d.NextButtonOnClick();
    d.NextButtonOnClick();  // during the change: ignored
    EXPECT_TRUE(d.IsAnimation());
    // One second is enough for the change to end. Had the second press been counted or queued, the
    // dialog would show 5 here and not 2.
    Frames(20, 0.05f);
    EXPECT_FALSE(d.IsAnimation());
    EXPECT_EQ(Shown(d), 2);  // after the last, the first, once
    d.PreviousButtonOnClick();
    Frames(20, 0.05f);
    EXPECT_EQ(Shown(d), 9);  // before the first, the last
    // A list of one card shows the same card again.
    d.ClosePopup();
    Settle();
    auto& one = Open(Records({5}), 0, true);
    // With a single card the step wraps from position 0 back to 0, so the change runs and ends on
    // the same card.
    one.NextButtonOnClick();
    Frames(20, 0.05f);
    EXPECT_EQ(Shown(one), 5);
}

TEST_F(CardDetailDialogTest, OpeningANewMarkedCardClearsItsMarkButSteppingDoesNot) {
    Own({2, 5}, 4);
    PlayerPrefs::SetNewCardIdList({2, 5});
    auto& d = Open(Records({2, 5}), 0, true);
    // Opening on card 2 removes 2 from the stored list. Card 5 keeps its mark even after the step
    // below shows it, because the mark is cleared by opening, not by showing.
    EXPECT_EQ(PlayerPrefs::NewCardIdList(), std::vector<std::int32_t>{5});
    d.NextButtonOnClick();
    Frames(20, 0.05f);
    EXPECT_EQ(Shown(d), 5);
    EXPECT_EQ(PlayerPrefs::NewCardIdList(), std::vector<std::int32_t>{5});
}

TEST_F(CardDetailDialogTest, WithNoArgumentItShowsTheFirstOwnedCardWithUpgrade) {
    Own({9, 2}, 4);
    // An empty argument falls back to all owned cards with upgrading allowed. Card 9 comes first
    // because Own lists it first; the list is not sorted by id.
    CardDetailDialogScene::Popup({});
    Settle();
    auto* d = CardDetailDialogScene::Instance();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(Shown(*d), 9);
    EXPECT_TRUE(d->IsUpgradeEnable);
    EXPECT_EQ(d->CardInfos.size(), 2u);
}

TEST_F(CardDetailDialogTest, TheRowsOfTheDetailedViewAndTheUpgradeBlock) {
    Own({9, 48}, 4);
    Store().SetGold(100000);
    auto& d = Open(Records({9, 48}), 0, true);
    // Giant at level 3 with 4 of its copies: too few, so no differences and the button disabled.
    EXPECT_FALSE(d.Upgrade().CanLevelUp);
    EXPECT_NE(d.Upgrade().DisabledMessage.find("Card_CharacterShortage"), std::string::npos);
    EXPECT_EQ(d.DetailHPText->GetText().find("<color"), std::string::npos);
    // With enough copies the hit points show their rise in orange.
    d.ClosePopup();
    Settle();
    Own({9, 48}, 400);
    Store().SetGold(100000);
    auto& up = Open(Records({9, 48}), 0, true);
    ASSERT_TRUE(up.Upgrade().CanLevelUp);
    ASSERT_NE(up.Figures().Next, nullptr);
    const auto rise = up.Figures().Next->HitPoint - up.Figures().Def->HitPoint;
    // The rise is worked out from the two master rows, so the expected text follows the sample
    // data. It must be at least 1, because a value without a gain is written alone, with no
    // coloured part to check.
    ASSERT_GE(rise, 1);
    EXPECT_EQ(up.DetailHPText->GetText(), std::to_string(up.Figures().Def->HitPoint) + " <color=#FF7E00>+" + std::to_string(rise) + "</color>");
    // Card 48 reads as an area attack and has no running-time row.
    up.NextButtonOnClick();
    Frames(20, 0.05f);
    EXPECT_EQ(Shown(up), 48);
    EXPECT_EQ(up.DetailAttackTypeText->GetText(), "MasterData_Range({0})");
    for (const auto& row : up.DetailParameters) {
        // Rows that are switched off are passed over, as their text is not on screen.
        if (row->GetGameObject().ActiveSelf()) {
            EXPECT_NE(row->ParameterNameText->GetText(), "MasterData_running_time({0})");
        }
    }
}

TEST_F(CardDetailDialogTest, TapsCycleTheMotionsAndADragTurnsAndTilts) {
    Own({2}, 4);
    auto& d = Open(Records({2}), 0, false);
    ASSERT_EQ(d.Models().size(), 1u);
    ASSERT_NE(d.Models()[0].Get(), nullptr);
    EXPECT_EQ(d.GetMotionName(1), "Moving");
    eng::GameObject& area = d.SwipeRotate->GetGameObject();
    // The animator reports its current state as a hash, not a name, so the expected motion names
    // are hashed with StringToHash before they are compared.
    const auto playing = [&] {
        const auto* animator = d.Models()[0]->GetComponent<Modules::UnitModels::UnitAnimator>()->CachedAnimator();
        return animator->GetCurrentAnimatorStateInfo(0).shortNameHash;
    };
    // The first tap leaves the idle motion for motion 1. The fourth is back at Idling and the
    // fifth proves that the cycle starts over.
    const char* expected[] = {"Moving", "Attacking", "Die", "Idling", "Moving"};
    for (const char* motion : expected) {
        pointer.TapObject(area);
        // The animator needs a frame to enter the motion the tap asked for.
        Frames(1, 0.02f);
        EXPECT_EQ(playing(), eng::Animator::StringToHash(motion)) << motion;
    }
    // A drag down and to the right: the turn lowers its yaw, the tilt stays within 0..30.
    const float yaw = d.SwipeRotate->State.Yaw;
    const eng::Vector2 c = Centre(area);
    // The path goes 40 to the right and 400 down, y falling towards the bottom of the screen. The
    // checks cover the direction of the turn and the bounds of the tilt, not exact angles.
    pointer.DragAlong({c, {c.x + 20, c.y}, {c.x + 40, c.y - 100}, {c.x + 40, c.y - 400}});
    EXPECT_LT(d.SwipeRotate->State.Yaw, yaw);
    EXPECT_GE(d.SwipeRotate->State.MoveY, 0);
    EXPECT_LE(d.SwipeRotate->State.MoveY, 30);
    EXPECT_GT(d.SwipeRotate->State.MoveY, 0);
    // In the detailed view the models hide and a tap changes nothing.
    d.DetailToggle->SetIsOn(true);
    EXPECT_FALSE(d.Models()[0]->ActiveSelf());
    const auto motionNo = d.MotionNo;
    d.SwitchMotionButtonOnClicked();
    EXPECT_TRUE(PlayerPrefs::CardDetailType());
    d.DetailToggle->SetIsOn(false);
    EXPECT_TRUE(d.Models()[0]->ActiveSelf());
    // Models that come back from the detailed view start at Idling, whatever motion they were in
    // when they were hidden.
    EXPECT_EQ(playing(), eng::Animator::StringToHash("Idling"));
    EXPECT_LE(d.MotionNo, motionNo + 1);
}

TEST_F(CardDetailDialogTest, UpgradingOpensTheLevelUpWhichFillsTheChangedRowsAndMovesTheTutorial) {
    Own({18, 2}, 400, 6);  // a super rare card's first level
    Store().SetGold(100000);
    // In this tutorial state the upgrade moves the status detail to 4, and closing the level-up
    // moves it on to 5.
    PlayerPrefs::SetTutorialState(TutorialManager::Value(TutorialManager::Status::DeckChangeFinished));
    auto& d = Open(Records({18, 2}), 0, true);
    ASSERT_TRUE(d.Upgrade().CanLevelUp);
    pointer.TapObject(*d.UpgradeButton);
    Settle();
    Frames(10, 0.05f);
    EXPECT_EQ(Store().GetCardByCardId(18)->Def->Level, 7);
    EXPECT_EQ(TutorialManager::CurrentStatusDetail(), 4);
    auto* levelUp = CardLevelUpDialogScene::Instance();
    ASSERT_NE(levelUp, nullptr);
    // The level-up has taken the place of the detail, so `d` must not be used from here on.
    EXPECT_EQ(CardDetailDialogScene::Instance(), nullptr);
    EXPECT_EQ(levelUp->CardId(), 18);
    // Level 6 to 7 raises the Guard's hit points, shield, damage and tower damage: four rows in the
    // table's order, hit points first (the sample cards all deal their damage to towers too).
    ASSERT_EQ(levelUp->FilledRows(), 4u);
    const char* titles[] = {"MasterData_hit_point({0})", "MasterData_shield_hit_point({0})", "MasterData_damage({0})",
                            "MasterData_tower_damage({0})"};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(levelUp->ParameterObjects[i]->TitleText->GetText(), titles[i]);
        // A row is shown or hidden through its parent object, so that is where its visibility is
        // read.
        EXPECT_TRUE(levelUp->ParameterObjects[i]->GetTransform().Parent()->GetGameObject().ActiveSelf());
    }
    // The old value carries the rise in brackets, in the form 120(+12) followed by an arrow; the
    // new value stands in a text of its own.
    EXPECT_NE(levelUp->ParameterObjects[0]->BeforeStatusText->GetText().find("(+"), std::string::npos);
    EXPECT_EQ(levelUp->LimitTime, 5);
    EXPECT_EQ(levelUp->LevelAfterText->GetText(), "Common_Level({0})7");
    EXPECT_FALSE(levelUp->Models().empty());
    pointer.TapObject(levelUp->CloseButton->GetGameObject());
    Settle();
    EXPECT_EQ(TutorialManager::CurrentStatusDetail(), 5);
    EXPECT_EQ(CardLevelUpDialogScene::Instance(), nullptr);
}

TEST_F(CardDetailDialogTest, WithoutTheGoldTheUpgradeToastsAndChangesNothing) {
    Own({2}, 400);
    Store().SetGold(0);
    auto& d = Open(Records({2}), 0, true);
    // Missing gold does not clear CanLevelUp, which still holds with enough copies. It only turns
    // the price red, and the press is then refused.
    ASSERT_TRUE(d.Upgrade().CanLevelUp);
    EXPECT_TRUE(d.Upgrade().PriceRed);
    d.UpgradeButtonOnClick();
    Settle();
    // 3 is the level Own gives by default, so the refused press left the card as it was, and the
    // same detail dialog stays open.
    EXPECT_EQ(Store().GetCardByCardId(2)->Def->Level, 3);
    EXPECT_EQ(CardDetailDialogScene::Instance(), &d);
    EXPECT_EQ(CardLevelUpDialogScene::Instance(), nullptr);
}

TEST_F(CardDetailDialogTest, AReplayItemsCardOpensTheDetailWithoutUpgrade) {
    Col::BindReplayListCardDetail();
    // Each record starts with its card id and the last argument is a position, so 1 picks the
    // second record, card 5.
    Matching::BattleRecordServices::Current().OpenCardDetail({{2, 5, 0, 0}, {5, 7, 0, 0}}, 1);
    Settle();
    auto* d = CardDetailDialogScene::Instance();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(Shown(*d), 5);
    EXPECT_FALSE(d->IsUpgradeEnable);
    EXPECT_FALSE(d->UpgradeButton->ActiveSelf());
    // The hook sits in services shared between tests, so it is taken out again before the next
    // test runs.
    Col::UnbindReplayListCardDetail();
}

}  // namespace
