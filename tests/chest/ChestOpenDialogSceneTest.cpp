/*
 * Drives the chest reveal from popup to close with stepped frames and taps, and reads the result
 * from the scene's widgets and from the events the fixture's hooks record. A request reports gem,
 * gold and cards; the first item waits for the fall to end, each tap then brings the next one, and
 * a last tap leads to the summary with its close button. Times are measured from
 * FallAnimeStartTime, not from the start of the test, because loading the popup takes frames of
 * its own.
 */
#include "chest/ChestFixture.h"

namespace ChestTesting {
namespace {

using ItemType = ChestOpenDialogScene::ItemType;

// Adds helpers that bring the reveal to a known moment: just loaded, or with its contents reported
// and the fall over.
class ChestOpenDialogSceneTest : public ChestTest {
protected:
    // Hands the request back through the reference so that the test decides when to report. The
    // checks are EXPECT because gtest's ASSERT macros work only in functions that return void.
    ChestOpenDialogScene& OpenReveal(std::int32_t chestType, std::shared_ptr<ChestOpenDialogScene::Request>& request) {
        request = ChestOpenDialogScene::Popup(chestType);
        EXPECT_NE(request, nullptr);
        Rest();
        EXPECT_NE(ChestOpenDialogScene::Instance(), nullptr);
        return *ChestOpenDialogScene::Instance();
    }
    // Reports the contents and steps past the fall.
    ChestOpenDialogScene& Revealed(std::int32_t gem, std::int32_t gold, std::map<std::int32_t, std::int32_t> cards) {
        auto& reveal = OpenReveal(1, _request);
        _request->SetupAfterChestOpenAPI(gem, gold, &cards);
        // The first item shows one second after the fall began, so 1.05 ends just past that moment
        // and the caller finds the first item, or the empty summary, already on show.
        StepUntil(reveal.FallAnimeStartTime(), 1.05);
        return reveal;
    }
    // Kept as a member because Revealed returns only the scene; the request then lives as long as
    // the test.
    std::shared_ptr<ChestOpenDialogScene::Request> _request;
};

TEST_F(ChestOpenDialogSceneTest, AReportBeforeTheRevealLoadsWaitsForItsSetUp) {
    auto request = ChestOpenDialogScene::Popup(4);
    ASSERT_NE(request, nullptr);
    const std::map<std::int32_t, std::int32_t> cards = {{18, 3}};
    request->SetupAfterChestOpenAPI(5, 120, &cards);
    EXPECT_EQ(ChestOpenDialogScene::Instance(), nullptr);
    Rest();
    auto* reveal = ChestOpenDialogScene::Instance();
    ASSERT_NE(reveal, nullptr);
    EXPECT_EQ(reveal->ChestType(), 4);
    ASSERT_TRUE(reveal->HasContents());
    EXPECT_EQ(reveal->GemCount(), 5);
    EXPECT_EQ(reveal->GoldCount(), 120);
    EXPECT_EQ(reveal->ItemTypeList(), (std::vector<ItemType>{ItemType::Gem, ItemType::Gold, ItemType::Card}));
    // 0.25 is what the fixture's DecreaseBgmVolume hook returns, so the music was lowered once.
    EXPECT_EQ(Count("bgm 0.25"), 1);
}

TEST_F(ChestOpenDialogSceneTest, TheFirstItemShowsOneSecondAfterTheFallBegan) {
    // 0.3 reports during the fall, so the gold has to wait for the full second. 2.0 reports after
    // it, so the gold must be on show when the call returns, with no frame stepped in between.
    for (const double at : {0.3, 2.0}) {
        SCOPED_TRACE(at);
        std::shared_ptr<ChestOpenDialogScene::Request> request;
        auto& reveal = OpenReveal(1, request);
        const double start = reveal.FallAnimeStartTime();
        StepUntil(start, at);
        request->SetupAfterChestOpenAPI(0, 150, nullptr);
        if (at < ChestOpenDialogScene::FallSeconds) {
            StepUntil(start, 0.95);
            EXPECT_EQ(reveal.ShowCount(), 0);
            EXPECT_FALSE(Shows(reveal.GoldAnimationObject));
            StepUntil(start, 1.05);
        }
        EXPECT_EQ(reveal.ShowCount(), 1);
        EXPECT_TRUE(Shows(reveal.GoldAnimationObject));
        reveal.ClosePopup();
        Rest();
        // The recorded events are not cleared between the two passes, so the restored volume is
        // counted once after the first close and twice after the second.
        EXPECT_EQ(Count("bgm 1"), at < 1 ? 1 : 2);
    }
}

TEST_F(ChestOpenDialogSceneTest, GoldAndThreeCardsRevealOneATapThenTheSummary) {
    // Knight at level 2 gains 5 where level 3 asks 4; Goblins are new to the player; Guard came only
    // from this chest and is marked new.
    Own({Card(2, 2, 5), Card(18, 1, 3)});
    // Guard (18) is owned and also on this list, and it is the card whose new icon is expected
    // both in the reveal and in the summary.
    PlayerPrefs::SetNewCardIdList({18});
    auto& reveal = Revealed(0, 150, {{2, 5}, {3, 1}, {18, 3}});
    EXPECT_EQ(reveal.ItemTypeList(), (std::vector<ItemType>{ItemType::Gold, ItemType::Card, ItemType::Card, ItemType::Card}));
    EXPECT_EQ(reveal.GoldQuantityText->GetText(), "Common_Possession(150)");
    // Counts the items still to come: four in all with the gold on show leaves 3, and the three
    // taps below take it to 2, 1 and 0.
    EXPECT_EQ(reveal.ChestItemCountText->GetText(), "3");

    std::vector<std::string> counters;
    Tap(*reveal.NextItemButtonObject);
    counters.push_back(reveal.ChestItemCountText->GetText());
    EXPECT_EQ(reveal.CardLevelText->GetText(), "Common_LevelCount(2)");
    // Copies held against copies the next level asks: 5 of 4 is past full, so the gauge takes the
    // full sprite and its animator runs.
    EXPECT_EQ(reveal.CardSliderText->GetText(), "5/4");
    EXPECT_GE(reveal.CardGaugeValue(), 1.0f);
    EXPECT_EQ(reveal.CardSliderImage->GetSprite(), reveal.CardSliderFullSprite);
    EXPECT_TRUE(reveal.CardSliderAnimator->Enabled());
    EXPECT_FALSE(Shows(reveal.NewIconObject));
    EXPECT_EQ(reveal.CurrentBookOpenCardParticle(), nullptr);

    Tap(*reveal.NextItemButtonObject);
    counters.push_back(reveal.ChestItemCountText->GetText());
    // Not owned: level 1 against the copies of level 2.
    EXPECT_EQ(reveal.CardLevelText->GetText(), "Common_LevelCount(1)");
    EXPECT_EQ(reveal.CardSliderText->GetText(), "1/2");
    EXPECT_FLOAT_EQ(reveal.CardGaugeValue(), 0.5f);
    EXPECT_EQ(reveal.CardSliderImage->GetSprite(), reveal.CardSliderSprite);
    EXPECT_FALSE(reveal.CardSliderAnimator->Enabled());
    EXPECT_EQ(reveal.CurrentBookOpenCardParticle(), nullptr);

    Tap(*reveal.NextItemButtonObject);
    counters.push_back(reveal.ChestItemCountText->GetText());
    EXPECT_TRUE(Shows(reveal.NewIconObject));
    // Only this super rare card of the three brings a particle; the two cards before it left the
    // current particle null.
    EXPECT_EQ(reveal.CurrentBookOpenCardParticle(), reveal.BookOpenCardSuperRareParticle.Get());
    EXPECT_EQ(counters, (std::vector<std::string>{"2", "1", "0"}));
    // A counter of 0 means the last card is on show, not that the reveal is over; one more tap is
    // needed for the summary.
    EXPECT_FALSE(Shows(reveal.CloseButtonObject));

    Tap(*reveal.NextItemButtonObject);
    EXPECT_TRUE(reveal.InSummary());
    EXPECT_TRUE(Shows(reveal.CloseButtonObject));
    EXPECT_FALSE(Shows(reveal.NextItemButtonObject));
    // The summary is still filling in its result items here. The 40 frames of 0.02 s below give it
    // 0.8 s to place all four, in the order they were revealed.
    EXPECT_TRUE(reveal.IsWaiting());
    Frames(40, 0.02f);
    ASSERT_EQ(reveal.ResultItems().size(), 4u);
    EXPECT_FALSE(reveal.IsWaiting());
    EXPECT_TRUE(Shows(reveal.ResultItems()[0]->_goldGo));
    EXPECT_EQ(reveal.ResultItems()[0]->_goldNumText->GetText(), "Common_Possession(150)");
    const auto& knight = *reveal.ResultItems()[1];
    EXPECT_TRUE(Shows(knight._cardGo));
    EXPECT_TRUE(Shows(knight._cardLevelUpIconObject));
    EXPECT_FALSE(Shows(reveal.ResultItems()[2]->_cardLevelUpIconObject));
    EXPECT_TRUE(Shows(reveal.ResultItems()[3]->_cardNewIconObject));

    Tap(*reveal.CloseButtonObject);
    Rest();
    EXPECT_EQ(ChestOpenDialogScene::Instance(), nullptr);
    // This test sets no tutorial state, so closing must not ask for the step that the close after
    // an empty report asks for.
    EXPECT_EQ(Count("step 7"), 0);
}

TEST_F(ChestOpenDialogSceneTest, RarityNamesColoursAndSoundParameters) {
    auto request = ChestOpenDialogScene::Popup(1);
    Rest();
    auto& reveal = *ChestOpenDialogScene::Instance();
    struct Case {
        std::int32_t rarity;
        std::string name;
        std::int32_t parameter;
        eng::Color colour;
    };
    const auto& colours = reveal.RarityNameColors;
    // The table below reads colours[3], so fewer than four colours has to stop the test here.
    ASSERT_GE(colours.size(), 4u);
    // Rarities 1, 4 and 5 read the colour one place below their number, 5 only if a fifth colour
    // is set; 0 and 6 have no name and take the default colour. The sound parameter fits the
    // rarity less one, held within 0 to 3: 0 and 1 give 0, while 4, 5 and 6 give 3.
    const Case cases[] = {{0, "", 0, reveal.DefaultRarityColor},
                          {1, "Card_Reality_Normal({0})", 0, colours[0]},
                          {4, "Card_Reality_UltraRare({0})", 3, colours[3]},
                          {5, "Card_Reality_Collabo({0})", 3, colours.size() >= 5 ? colours[4] : reveal.DefaultRarityColor},
                          {6, "", 3, reveal.DefaultRarityColor}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rarity);
        EXPECT_EQ(ChestOpenDialogScene::GetRealityString(c.rarity), c.name);
        EXPECT_EQ(ChestOpenDialogScene::SoundParameterOf(c.rarity), c.parameter);
        EXPECT_EQ(reveal.RarityColor(c.rarity), c.colour);
    }
}

TEST_F(ChestOpenDialogSceneTest, ARevealedCardOfRarityZeroOrFiveShowsSafely) {
    const auto* cards = MasterData::Instance()->CardDefList().get();
    // The towers carry no rarity; a collaboration card is made from the Imps for the test.
    MasterPatch collab(cards->GetCardByCardId(11), [](JS::Card& c) { c.RarityId = JS::RarityId::Collaboration; });
    // The patched row has to be in place before the contents are reported, and it is put back when
    // collab goes out of scope at the end of the test. Card 11 comes up before 10000 although it
    // is listed second, since the map orders its keys.
    auto& reveal = Revealed(0, 0, {{10000, 1}, {11, 1}});
    ASSERT_EQ(reveal.ItemTypeList().size(), 2u);
    EXPECT_EQ(reveal.CardRarityText->GetText(), "Card_Reality_Collabo({0})");
    EXPECT_EQ(reveal._animationSoundParameter->Param, 3);
    EXPECT_EQ(reveal.CurrentBookOpenCardParticle(), nullptr);
    Tap(*reveal.NextItemButtonObject);
    EXPECT_EQ(reveal.CardRarityText->GetText(), "");
    EXPECT_EQ(reveal.CardRarityText->GetColor(), reveal.DefaultRarityColor);
    EXPECT_EQ(reveal._animationSoundParameter->Param, 0);
}

TEST_F(ChestOpenDialogSceneTest, ACardTheMasterLacksIsLeftOutWithALogLine) {
    auto& reveal = Revealed(0, 0, {{2, 1}, {99999, 2}});
    EXPECT_EQ(reveal.ItemTypeList(), (std::vector<ItemType>{ItemType::Card}));
    // The missing card is not counted either: the one item left is already on show, so nothing is
    // still to come.
    EXPECT_EQ(reveal.ChestItemCountText->GetText(), "0");
    EXPECT_EQ(LogsContaining("card 99999 has no master row"), 1);
    Tap(*reveal.NextItemButtonObject);
    Frames(20, 0.02f);
    EXPECT_EQ(reveal.ResultItems().size(), 1u);
}

TEST_F(ChestOpenDialogSceneTest, AnEmptyReportShowsTheSummaryAndTheTutorialMovesOnAtClose) {
    PlayerPrefs::SetTutorialState(TutorialManager::Value(TutorialManager::Status::FirstBattleFinished));
    auto& reveal = Revealed(0, 0, {});
    // With no gem, gold or card there is nothing to tap through, so the end of the fall leads
    // straight to the summary, which has no items to wait for.
    EXPECT_TRUE(reveal.InSummary());
    EXPECT_TRUE(Shows(reveal.CloseButtonObject));
    EXPECT_FALSE(reveal.IsWaiting());
    Frames(10, 0.02f);
    EXPECT_TRUE(reveal.ResultItems().empty());
    Tap(*reveal.CloseButtonObject);
    Rest();
    EXPECT_EQ(ChestOpenDialogScene::Instance(), nullptr);
    // Closing in the tutorial state set at the top asks the NextStatusDetail hook for step 7,
    // exactly once.
    EXPECT_EQ(Count("step 7"), 1);
}

}  // namespace
}  // namespace ChestTesting
