/*
 * Tests the deck screen at two levels: the plain rules for sorting, labels, locked sections,
 * height and cost, and the running scene driven by a simulated pointer. A scene test fills the
 * shared Store through Own, opens the screen with Open, drags or taps icons, lets frames pass,
 * then compares the ids in the store and on the visible icons. Own has to come before Open,
 * because the screen builds its icons from the store. The save tests also start a request queue
 * and move a manual clock until a request reaches the test server.
 */
#include "HomeFixture.h"
#include "collection/DeckDragObjects.h"
#include "collection/DeckRules.h"
#include "collection/DeckScene.h"
#include "battle_core/cards/CardDef.h"
#include "menu/PresentDialogScene.h"
#include "platform/engine/ui/RectTransformUtility.h"
#include "schema/PlayerDeckAndCard.h"
#include "json/JsonMapper.h"
#include "masterdata/schema/cards_generated.h"

#include <algorithm>
#include <set>

namespace {

using namespace HomeTesting;
using Modules::Collection::DeckScene;
using Modules::Collection::SortKey;
namespace Col = Modules::Collection;

// ---- rules ----

TEST(DeckRules, SortOrdersFollowTheirKeysAndTieOnTheCardId) {
    // League, rarity, level, cost, card id.
    const std::vector<SortKey> cards = {
        {1, 1, 9, 3, 40}, {1, 4, 8, 5, 30}, {1, 3, 8, 2, 20}, {2, 5, 1, 4, 10}, {1, 3, 8, 2, 5},
    };
    // Cards 20 and 5 are equal in every key but the id, and 20 comes first in the input, so 5
    // before 20 in the expected orders comes from the tie on the id and not from a stable sort.
    // League runs upwards, rarity and level downwards: league 1 has the rarities 4, 3, 3, 1, hence
    // 30, 5, 20, 40, and card 10 of league 2 closes the list.
    const struct {
        Col::SortKinds kind;
        std::vector<std::int32_t> order;
    } cases[] = {
        {Col::SortKinds::League, {30, 5, 20, 40, 10}},      // equal league, rarity, level: by card id
        {Col::SortKinds::Rare, {10, 30, 5, 20, 40}},        // collaboration, then ultra rare, then super rare
        {Col::SortKinds::Level, {40, 30, 5, 20, 10}},       // a level 9 normal before a level 8 ultra rare
        {Col::SortKinds::MagicPower, {5, 20, 40, 10, 30}},  // cheapest first
    };
    for (const auto& c : cases) {
        auto keys = cards;
        Col::SortKeys(static_cast<std::int32_t>(c.kind), keys);
        std::vector<std::int32_t> ids;
        for (const auto& k : keys) ids.push_back(k.CardId);
        EXPECT_EQ(ids, c.order) << static_cast<int>(c.kind);
    }
    auto keys = cards;
    Col::SortKeys(7, keys);  // no such kind: the order stays
    // Cards 40 and 5 open and close the input. The four real orders put 5 ahead of 20, so a 5 at
    // the end shows that nothing was sorted.
    EXPECT_EQ(keys.front().CardId, 40);
    EXPECT_EQ(keys.back().CardId, 5);
}

TEST(DeckRules, LabelsCycleSectionsHeightsAndCost) {
    EXPECT_EQ(Col::SortStringKey(0), "Common_League");
    EXPECT_EQ(Col::SortStringKey(3), "Common_MagicPower");
    EXPECT_EQ(Col::SortStringKey(4), "");
    std::int32_t kind = 0;
    // Four steps lead from 0 through 1, 2 and 3 back to 0. The step from 9, which is no kind, also
    // gives 0, so an odd stored value finds its way back into the cycle.
    for (int i = 0; i < 4; ++i) kind = Col::NextSortKind(kind);
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(Col::NextSortKind(9), 0);
    // The first argument is the card's league, the second the player's. A league up to the
    // player's own goes to section 0, a higher one to the section of its own number.
    EXPECT_EQ(Col::LockSectionOf(3, 3), 0);
    EXPECT_EQ(Col::LockSectionOf(1, 3), 0);
    EXPECT_EQ(Col::LockSectionOf(7, 3), 7);
    // With 0 as the second argument the height is the first plus 140, but at least 2000: 160 gives
    // 300 and is raised to 2000, while 1920 gives 2060.
    EXPECT_EQ(Col::ContentHeight(160, 0), 2000);
    EXPECT_EQ(Col::ContentHeight(1920, 0), 2060);
    // Total cost over card count, to one decimal: 28 / 8 is 3.5, and 32 / 8 drops the zero and
    // reads 4. A count of 0 gives "0" instead of a division by zero.
    EXPECT_EQ(Col::AverageCostText(28, 8), "3.5");
    EXPECT_EQ(Col::AverageCostText(32, 8), "4");
    EXPECT_EQ(Col::AverageCostText(31, 8), "3.9");  // 3.875 rounds up
    EXPECT_EQ(Col::AverageCostText(0, 0), "0");
}

// ---- the screen ----

// The sample data's displayable cards: 1, 6, 8, 9 (league 1), 10, 11, 48 (league 2), 18, 19
// (league 3), 2, 3, 5, 7, 13 (no league); the highest league is 4.
class DeckSceneTest : public HomeTest {
protected:
    DeckSceneTest() {
        screenWidth = 1334;
        screenHeight = 750;
    }
    void SetUp() override {
        HomeTest::SetUp();
        Col::DeckServices::Reset();
        // The hook leaves a line in events, which the first-deck-change test counts, and sets the
        // tutorial status itself. It captures this fixture, so TearDown resets the services before
        // the fixture is destroyed.
        Col::DeckServices::Current().NextStatusDetail = [this](std::int32_t step) {
            events.push_back("step " + std::to_string(step));
            TutorialManager::SetCurrentStatusDetail(step);
        };
        Menu::CardDetailDialogScene::Register(engine);
    }
    void TearDown() override {
        Col::DeckServices::Reset();
        // LockSectionCount refers to a value that outlives the scene, and one test sets it to 3.
        // Without this line that limit would carry over into later tests.
        DeckScene::LockSectionCount() = 0;
        HomeTest::TearDown();
    }
    // Owns `owned` at level 3 (10 copies); deck 1 holds `deck`, decks 2 and 3 the same.
    void Own(const std::vector<std::int32_t>& owned, const std::vector<std::int32_t>& deck) {
        std::vector<JS::PlayerCard> cards;
        // Record ids count up from 500 in the order of owned, whatever the card ids are; the save
        // tests expect these ids in the request body.
        int id = 500;
        for (std::int32_t cardId : owned) {
            JS::PlayerCard c;
            c.Id = id++;
            c.CardId = cardId;
            c.Level = 3;
            c.Count = 10;
            cards.push_back(c);
        }
        Store().ReplaceCards(std::move(cards));
        Store().Deck.clear();
        for (int no = 1; no <= 3; ++no) {
            JS::PlayerDeck d;
            d.DeckNo = no;
            // The entries are written without a look at owned, so a test can name a card the
            // player lacks. DeckNo counts from 1 and the vector from 0, which is why DeckIds reads
            // Deck[0] for the active deck 1.
            for (std::int32_t cardId : deck) d.Cards.push_back({cardId, 3});
            Store().Deck.push_back(d);
        }
        Store().Player.ActiveDeckNo = 1;
    }
    DeckScene& Open() {
        DeckScene::Go();
        // Steps until the scene exists and its controller is idle, for at most 100 frames or 2
        // seconds of engine time. Icons may still be filling in then, hence the further 60 frames.
        for (int i = 0; i < 100 && (DeckScene::Instance() == nullptr || Controller().IsBusy()); ++i) Frames(1, 0.02f);
        EXPECT_NE(DeckScene::Instance(), nullptr);
        Frames(60, 0.02f);  // every routine has filled its icons
        return *DeckScene::Instance();
    }
    std::vector<std::int32_t> DeckIds() {
        std::vector<std::int32_t> ids;
        for (const auto& c : Store().Deck[0].Cards) ids.push_back(c.CardId);
        return ids;
    }
    // Lists card ids in icon order and leaves out empty references and inactive icons, so the
    // result can be shorter than the icon list.
    std::vector<std::int32_t> Shown(const std::vector<eng::ObjectRef<Common::CardIcon>>& icons) const {
        std::vector<std::int32_t> ids;
        for (const auto& icon : icons) {
            if (icon.Get() != nullptr && icon->GetGameObject().ActiveSelf()) ids.push_back(icon->CardId());
        }
        return ids;
    }
    static eng::Vector2 Centre(const Common::CardIcon& icon) { return eng::ScreenCenterOf(*icon.GetComponent<eng::RectTransform>()); }
    // Callers look the icon up again for each use, since a swap can change which icon shows a
    // card. A missing card is recorded as a failure and the first icon returned, because the
    // ASSERT macros need a function that returns void.
    Common::CardIcon& CollectionIcon(DeckScene& deck, std::int32_t cardId) {
        for (const auto& icon : deck._CollectionCards()) {
            if (icon.Get() != nullptr && icon->CardId() == cardId) return *icon;
        }
        ADD_FAILURE() << "no collection icon of card " << cardId;
        return *deck._CollectionCards().front();
    }
    static std::string TextOf(const eng::ObjectRef<eng::Text>& t) { return t.Get() != nullptr ? t->GetText() : std::string("<none>"); }

    eng::PointerDriver pointer{engine, 0.02f};
};

TEST_F(DeckSceneTest, TheDeckRowTheOtherOwnedCardsAndTheLockedSectionsByLeague) {
    Own({1, 2, 3, 5, 6, 7, 8, 9, 10, 11}, {1, 2, 3, 5, 6, 7, 8, 9});
    Store().Player.League = 2;
    DeckScene& deck = Open();
    EXPECT_EQ(Shown(deck.DeckCardIcons), (std::vector<std::int32_t>{1, 2, 3, 5, 6, 7, 8, 9}));
    EXPECT_EQ(Shown(deck._CollectionCards()), (std::vector<std::int32_t>{10, 11}));
    // Cards of the player's league and below wait in section 0; 18, 19 and 16 wait for league 3;
    // 13 has no league.
    ASSERT_EQ(deck._LockCards().size(), 2u);
    EXPECT_EQ(Shown(deck._LockCards().at(0)), (std::vector<std::int32_t>{29, 36, 25, 39, 15, 26, 38, 20, 43, 14, 48, 49, 30001, 51}));
    EXPECT_EQ(Shown(deck._LockCards().at(3)), (std::vector<std::int32_t>{18, 19, 16}));
    EXPECT_EQ(TextOf(deck.lockListTitleTexts[0]), "CardDeck_Lock({0})");
    EXPECT_EQ(TextOf(deck.lockListTitleTexts[3]), "CardDeck_Available(3)");
    // The total of 28 is the 10 owned cards, 14 in section 0, 3 in section 3 and card 13, which
    // counts although no section shows it.
    EXPECT_EQ(TextOf(deck.collectionCountText), "10/28");
    EXPECT_TRUE(deck.IsSetCardComplete());
}

TEST_F(DeckSceneTest, OwningEveryCardGivesNoLockedSectionAndTheLeastHeight) {
    Own({1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 13, 14, 15, 16, 18, 19, 20, 25, 26, 29, 36, 38, 39, 43, 48, 49, 51, 30001},
        {1, 2, 3, 5, 6, 7, 8, 9});
    DeckScene& deck = Open();
    EXPECT_TRUE(deck._LockCards().empty());
    EXPECT_TRUE(deck.IsSetCardComplete());
    EXPECT_EQ(deck.ContentHeightForTest(), 2000);  // the rows of 160 and the 140 below are less
    for (const auto& root : deck.lockSectionRoots) EXPECT_FALSE(root->ActiveSelf());
}

TEST_F(DeckSceneTest, ADeckCardNotOwnedLeavesItsSlotEmptyWithALogLine) {
    // Slot 2 names card 13, which is not among the owned cards. That slot is hidden and the gap
    // stays: card 5 does not move up into it.
    Own({1, 2, 3, 5, 6, 7, 8, 9}, {1, 2, 13, 5, 6, 7, 8, 9});
    DeckScene& deck = Open();
    EXPECT_FALSE(deck.DeckCardIcons[2]->GetGameObject().ActiveSelf());
    EXPECT_EQ(Shown(deck.DeckCardIcons), (std::vector<std::int32_t>{1, 2, 5, 6, 7, 8, 9}));
    EXPECT_EQ(LogsContaining("deck card 13 is not owned"), 1);
}

TEST_F(DeckSceneTest, ALeagueBeyondTheSectionsIsSkippedWithALogLine) {
    // The count has to be set before Open builds the sections. With 3 the highest section number
    // is 2, so for a player of league 1 the league 3 cards have no place, while those of league 2
    // still land in section 2 and the build runs to its end.
    DeckScene::LockSectionCount() = 3;  // sections 0, 1 and 2
    Own({1, 2, 3, 5, 6, 7, 8, 9}, {1, 2, 3, 5, 6, 7, 8, 9});
    Store().Player.League = 1;
    DeckScene& deck = Open();
    EXPECT_EQ(LogsContaining("has no locked section"), 3);  // cards 18, 19 and 16 of league 3
    ASSERT_EQ(deck._LockCards().size(), 2u);
    EXPECT_EQ(Shown(deck._LockCards().at(2)), (std::vector<std::int32_t>{10, 11, 48, 49, 30001, 51}));
    EXPECT_TRUE(deck.IsSetCardComplete());
}

TEST_F(DeckSceneTest, ACollectionCardLiftsOnlyPastTenUnitsSidewaysAndScrollsUpOrDown) {
    Own({1, 2, 3, 5, 6, 7, 8, 9, 10, 11}, {1, 2, 3, 5, 6, 7, 8, 9});
    DeckScene& deck = Open();
    const eng::Vector2 at = Centre(CollectionIcon(deck, 10));
    pointer.Press(at);
    // The sideways limit is measured from where the drag began, 12 right of the press, not from
    // the press itself: 22 - 12 is exactly 10 and not enough, 22.5 - 12 is 10.5 and lifts the
    // card.
    pointer.Move({at.x + 12, at.y});  // the drag begins here
    pointer.Move({at.x + 22, at.y});  // 10 sideways from there
    EXPECT_EQ(deck.State, DeckScene::DragState::Begin);
    pointer.Move({at.x + 22.5f, at.y + 1});
    EXPECT_EQ(deck.State, DeckScene::DragState::Drag);
    EXPECT_EQ(deck.ObjectType, DeckScene::DragObjectType::Collection);
    EXPECT_TRUE(deck.MoveCardIcon->GetGameObject().ActiveSelf());
    pointer.Release({at.x + 22.5f, at.y + 1});
    EXPECT_EQ(deck.State, DeckScene::DragState::None);
    EXPECT_FALSE(deck.MoveCardIcon->GetGameObject().ActiveSelf());

    // Here the first movement past the limit is vertical, 30 - 12 = 18, so the scroll view takes
    // the gesture and the later 40 sideways cannot turn it into a lift. Otherwise a scroll that
    // drifts would pull a card out of the list.
    pointer.Press(at);
    pointer.Move({at.x, at.y + 12});
    pointer.Move({at.x, at.y + 30});
    pointer.Move({at.x + 40, at.y + 30});  // sideways now, but the gesture scrolls
    EXPECT_EQ(deck.State, DeckScene::DragState::Begin);
    EXPECT_NE(deck.ObjectType, DeckScene::DragObjectType::Collection);
    EXPECT_TRUE(deck.cardScrollView->Dragging());
    pointer.Release({at.x + 40, at.y + 30});
    EXPECT_EQ(deck.State, DeckScene::DragState::None);
    EXPECT_EQ(DeckIds(), (std::vector<std::int32_t>{1, 2, 3, 5, 6, 7, 8, 9}));
}

TEST_F(DeckSceneTest, DropsSwapCardsAndAReleaseOverNothingChangesNothing) {
    Own({1, 2, 3, 5, 6, 7, 8, 9, 10, 11}, {1, 2, 3, 5, 6, 7, 8, 9});
    DeckScene& deck = Open();
    // Deck onto deck: the two change places.
    pointer.DragOnto(deck.DeckCardIcons[0]->GetGameObject(), deck.DeckCardIcons[3]->GetGameObject());
    // Twenty frames, 0.4 seconds, let the swap finish before the ids are read and the next drag
    // starts. Slots 0 and 3 held 1 and 5 and now hold 5 and 1.
    Frames(20, 0.02f);
    EXPECT_EQ(DeckIds(), (std::vector<std::int32_t>{5, 2, 3, 1, 6, 7, 8, 9}));
    // Collection onto deck: the collection card takes the deck card's place.
    pointer.DragOnto(CollectionIcon(deck, 10).GetGameObject(), deck.DeckCardIcons[1]->GetGameObject());
    Frames(20, 0.02f);
    EXPECT_EQ(DeckIds(), (std::vector<std::int32_t>{5, 10, 3, 1, 6, 7, 8, 9}));
    EXPECT_EQ(Shown(deck._CollectionCards()), (std::vector<std::int32_t>{2, 11}));
    // Deck onto collection: the same from the other side.
    pointer.DragOnto(deck.DeckCardIcons[2]->GetGameObject(), CollectionIcon(deck, 11).GetGameObject());
    Frames(20, 0.02f);
    EXPECT_EQ(DeckIds(), (std::vector<std::int32_t>{5, 10, 11, 1, 6, 7, 8, 9}));
    // Collection onto collection and onto empty space: nothing.
    pointer.DragOnto(CollectionIcon(deck, 2).GetGameObject(), CollectionIcon(deck, 3).GetGameObject());
    const eng::Vector2 from = Centre(*deck.DeckCardIcons[0]);
    // The drag ends over no card, 400 away vertically. Afterwards the icon's content has to be
    // visible again, and eight distinct ids show that no swap lost or doubled a card.
    pointer.DragAlong({from, {from.x + 30, from.y}, {from.x + 60, from.y - 400}});
    Frames(20, 0.02f);
    EXPECT_EQ(DeckIds(), (std::vector<std::int32_t>{5, 10, 11, 1, 6, 7, 8, 9}));
    EXPECT_TRUE(deck.DeckCardIcons[0]->ContentObject->ActiveSelf());
    const auto ids = DeckIds();
    EXPECT_EQ(std::set<std::int32_t>(ids.begin(), ids.end()).size(), 8u);
    EXPECT_EQ(deck.State, DeckScene::DragState::None);
}

TEST_F(DeckSceneTest, AtTheFirstDeckChangeASwapMovesTheTutorialOnOnce) {
    PlayerPrefs::SetTutorialState(TutorialManager::Value(TutorialManager::Status::ChestOpenFinished));
    Own({1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 18}, {1, 2, 3, 5, 6, 7, 8, 9});
    DeckScene& deck = Open();
    EXPECT_FALSE(deck.cardScrollView->IsActiveAndEnabled());
    pointer.DragOnto(CollectionIcon(deck, 18).GetGameObject(), deck.DeckCardIcons[0]->GetGameObject());
    Frames(20, 0.02f);
    pointer.DragOnto(CollectionIcon(deck, 10).GetGameObject(), deck.DeckCardIcons[1]->GetGameObject());
    Frames(20, 0.02f);
    EXPECT_EQ(DeckIds()[0], 18);
    EXPECT_EQ(DeckIds()[1], 10);
    // Both swaps went through, but the hook from SetUp ran for step 1 just once: the second is an
    // ordinary swap.
    EXPECT_EQ(Count("step 1"), 1);
}

TEST_F(DeckSceneTest, TheSortButtonCyclesFourKindsButNotDuringTheFirstBuild) {
    Own({1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 18, 19}, {1, 2, 3, 5, 6, 7, 8, 9});
    PlayerPrefs::SetCardSort(0);
    // Go stands in for Open here, since Open waits for the finished build and this test needs the
    // screen in the middle of it.
    DeckScene::Go();
    // The first frame in which the first build has made an icon.
    for (int i = 0; i < 100 && (DeckScene::Instance() == nullptr || DeckScene::Instance()->_CollectionCards().empty()); ++i) {
        Frames(1, 0.02f);
    }
    DeckScene& deck = *DeckScene::Instance();
    ASSERT_FALSE(deck.IsSetCardComplete());
    // The handler is called directly, so no frame passes after the check above in which the build
    // could finish.
    deck.SortButtonOnClick();
    EXPECT_EQ(PlayerPrefs::CardSort(), 0);
    Frames(60, 0.02f);
    ASSERT_TRUE(deck.IsSetCardComplete());
    std::vector<std::string> labels;
    for (int i = 0; i < 4; ++i) {
        pointer.TapObject(deck.sortButton->GetGameObject());
        labels.push_back(TextOf(deck.sortButtonText));
    }
    // From 0 the taps pass through kinds 1, 2 and 3 and return to 0, so the saved kind ends where
    // it began. The fifth tap below selects kind 1.
    EXPECT_EQ(labels, (std::vector<std::string>{"Common_Rare({0})", "Common_Level({0})", "Common_MagicPower({0})", "Common_League({0})"}));
    EXPECT_EQ(PlayerPrefs::CardSort(), 0);
    // In rarity order the super-rare cards 18 and 19 come first.
    pointer.TapObject(deck.sortButton->GetGameObject());
    Frames(20, 0.02f);
    EXPECT_EQ(Shown(deck._CollectionCards()), (std::vector<std::int32_t>{18, 19, 10, 11}));
}

TEST_F(DeckSceneTest, ALevelUpRebuildsAndTheFooterOpensTheScreenThroughItsLauncher) {
    Own({1, 2, 3, 5, 6, 7, 8, 9, 10, 11}, {1, 2, 3, 5, 6, 7, 8, 9});
    ASSERT_TRUE(MenuServices::Current().OpenDeck);
    MenuServices::Deck();
    Settle();
    EXPECT_EQ(CurrentSceneType(), "DeckScene");
    Frames(60, 0.02f);
    DeckScene& deck = *DeckScene::Instance();
    // This is a copy, so the new level reaches the store through UpdateCard. InvokeOnCardLevelUp
    // is a separate step, and the open screen must show level 4 after it without being opened
    // again.
    auto card = Store().Cards()[0];  // card 1
    card.Level = 4;
    Store().UpdateCard(card);
    Store().InvokeOnCardLevelUp();
    Frames(20, 0.02f);
    ASSERT_TRUE(deck.DeckCardIcons[0]->StoredCardInfo());
    EXPECT_EQ(deck.DeckCardIcons[0]->StoredCardInfo()->Level, 4);
}

TEST_F(DeckSceneTest, TheDetailButtonOfASelectedCardOpensTheDetailWithItsRow) {
    Own({1, 2, 3, 5, 6, 7, 8, 9, 10, 11}, {1, 2, 3, 5, 6, 7, 8, 9});
    DeckScene& deck = Open();
    pointer.TapObject(CollectionIcon(deck, 11).CardButton->GetGameObject());
    ASSERT_TRUE(CollectionIcon(deck, 11).DetailButton->GetGameObject().ActiveSelf());
    pointer.TapObject(CollectionIcon(deck, 11).DetailButton->GetGameObject());
    Settle();
    const auto* arg = Menu::CardDetailDialogScene::Instance();
    ASSERT_NE(arg, nullptr);
    EXPECT_TRUE(arg->IsUpgradeEnable);
    // The dialog gets the collection row, cards 10 and 11, as its list, and ShowListNo is the
    // position of the tapped card in it.
    ASSERT_EQ(arg->CardInfos.size(), 2u);
    EXPECT_EQ(arg->CardInfos[static_cast<std::size_t>(arg->ShowListNo)].CardId, 11);
}


// ---- against the game API peer ----

// The deck numbers and owned-record ids of every save the peer received, in order.
std::vector<std::vector<std::int32_t>> SavedDecks(TestSupport::GameApiServer& server, std::int32_t* activeDeckNo = nullptr) {
    std::vector<std::vector<std::int32_t>> saves;
    for (const auto& r : server.Requests()) {
        if (r.path != "/player_deck_set") continue;
        const auto body = Zorvane::Json::JsonMapper::ToObject<JS::PlayerDeckSetRequest>(r.body);
        // Overwritten for each save, so the caller ends up with the number from the last one. A
        // save without decks still adds an empty list below, which keeps the number of lists equal
        // to the number of saves.
        if (activeDeckNo != nullptr) *activeDeckNo = body.ActiveDeckNo;
        std::vector<std::int32_t> first;
        if (!body.Deck.empty()) {
            for (const auto& c : body.Deck[0].Cards) first.push_back(c.Id);
        }
        saves.push_back(first);
    }
    return saves;
}

TEST_F(DeckSceneTest, QuickSwapsLeaveAsOneSaveOfTheLastDeck) {
    StartQueue();
    // Owned records 500.. in this order: card 1 is record 500, card 10 record 508.
    Own({1, 2, 3, 5, 6, 7, 8, 9, 10, 11}, {1, 2, 3, 5, 6, 7, 8, 9});
    DeckScene& deck = Open();
    pointer.DragOnto(deck.DeckCardIcons[0]->GetGameObject(), deck.DeckCardIcons[3]->GetGameObject());
    Frames(20, 0.02f);
    pointer.DragOnto(CollectionIcon(deck, 10).GetGameObject(), deck.DeckCardIcons[1]->GetGameObject());
    Frames(20, 0.02f);
    ASSERT_EQ(DeckIds(), (std::vector<std::int32_t>{5, 10, 3, 1, 6, 7, 8, 9}));
    // The saves wait in the queue, the later replacing the earlier.
    clock.Advance(Common::TimeSpan::FromSeconds(10));
    // The loop gives the queue twenty chances to send and waits on the client each time, so a
    // count of 0 means that 10 seconds were not enough. The next 21 bring the total to 31, after
    // which one request goes out.
    for (int i = 0; i < 20; ++i) {
        queue->Update();
        Frames(1, 0.02f);
        queue->Client().Wait(5);
    }
    EXPECT_EQ(server->Count("/player_deck_set"), 0);
    clock.Advance(Common::TimeSpan::FromSeconds(21));
    ASSERT_TRUE(PumpUntil([&] { return server->Count("/player_deck_set") == 1 && queue->QueueForDebug().empty() && !queue->SendingMessageForDebug(); }));
    std::int32_t active = 0;
    // By position in owned, card 5 is record 503, card 10 is 508, card 3 is 502 and card 1 is 500:
    // the deck after both swaps, in slot order.
    EXPECT_EQ(SavedDecks(*server, &active), (std::vector<std::vector<std::int32_t>>{{503, 508, 502, 500, 504, 505, 506, 507}}));
    EXPECT_EQ(active, 1);
}

TEST_F(DeckSceneTest, ARefusedSaveKeepsTheLocalDeckAndOpensTheDialogBackToTheTitle) {
    StartQueue();
    // The answer is scripted before the swap, so it is waiting when the save goes out. The 31
    // seconds below are the same total that released the save in the test above.
    server->Script("/player_deck_set", R"([{"status":500,"json":{"status":500,"reason":"500_1","message":"refused"}}])");
    Own({1, 2, 3, 5, 6, 7, 8, 9, 10, 11}, {1, 2, 3, 5, 6, 7, 8, 9});
    DeckScene& deck = Open();
    pointer.DragOnto(deck.DeckCardIcons[0]->GetGameObject(), deck.DeckCardIcons[3]->GetGameObject());
    Frames(20, 0.02f);
    clock.Advance(Common::TimeSpan::FromSeconds(31));
    ASSERT_TRUE(PumpUntil([&] { return server->Count("/player_deck_set") == 1 && TopDialog() == "FatalErrorGoToTop"; }));
    Frames(5);
    // No rollback: the edit stays until the next login brings the server's deck.
    EXPECT_EQ(DeckIds(), (std::vector<std::int32_t>{5, 2, 3, 1, 6, 7, 8, 9}));
    EXPECT_EQ(TopDialog(), "FatalErrorGoToTop");
}


// ---- a generated card set ----

// The sample data with cards.bin replaced: cards 1 .. displayed shown, league 1, then one card more
// that is never shown.
std::vector<std::uint8_t> GeneratedCards(std::int32_t displayed) {
    namespace fb = Zorvane::FlatBuffers;
    flatbuffers::FlatBufferBuilder fbb;
    std::vector<flatbuffers::Offset<fb::CardData>> rows;
    for (std::int32_t id = 1; id <= displayed + 1; ++id) {
        // FlatBuffers does not allow a string to be created while a table is being built, so the
        // name comes before the CardDataBuilder. Both name fields share its offset.
        const auto name = fbb.CreateString("Gen" + std::to_string(id));
        fb::CardDataBuilder b(fbb);
        b.add_card_id(id);
        b.add_cost(1 + id % 9);
        b.add_rarity_id(static_cast<fb::RarityId>(1 + id % 4));
        b.add_hit_point(100);
        b.add_damage(10);
        b.add_sortie_count(1);
        b.add_league(1);
        b.add_is_display(id <= displayed);
        b.add_dev_unit_name(name);
        b.add_dev_card_name(name);
        rows.push_back(b.Finish());
    }
    const auto list = fbb.CreateVector(rows);
    fb::CardListBuilder root(fbb);
    root.add_list(list);
    fbb.Finish(root.Finish(), "Card");
    // The buffer belongs to the local builder, so its bytes are copied into the returned vector.
    return {fbb.GetBufferPointer(), fbb.GetBufferPointer() + fbb.GetSize()};
}

TEST_F(DeckSceneTest, EightInTheDeckAndTwelveMoreOwnedReadTwentyOfForty) {
    MasterDataServices services;
    // Answers cards.bin from memory and passes other names on to the sample folder, so just the
    // card list differs from the sample data.
    services.Files = [cards = GeneratedCards(40), samples = Modules::MasterDataDefs::Loader::FolderSource(ZV_MASTERDATA_SAMPLES)](
                         std::string_view name) -> std::optional<std::vector<std::uint8_t>> {
        if (name == "cards.bin") return cards;
        return samples(name);
    };
    services.LoadLocalize = [] {};
    services.Locale = [] { return std::string("en"); };
    services.Os = [] { return 1; };
    auto data = std::make_unique<MasterData>(std::move(services));
    data->LoadExtra();
    MasterData::SetInstance(std::move(data));
    // Card 41 is owned but never shown: it counts on neither side.
    std::vector<std::int32_t> owned;
    for (std::int32_t id = 1; id <= 20; ++id) owned.push_back(id);
    owned.push_back(41);
    Own(owned, {1, 2, 3, 4, 5, 6, 7, 8});
    DeckScene& deck = Open();
    // Of the 21 owned cards 20 are displayable, and 8 of those sit in the deck, which leaves 12
    // for the collection.
    EXPECT_EQ(TextOf(deck.collectionCountText), "20/40");
    EXPECT_EQ(Shown(deck._CollectionCards()).size(), 12u);
    ASSERT_EQ(deck._LockCards().size(), 1u);
    EXPECT_EQ(Shown(deck._LockCards().at(0)).size(), 20u);  // 21 .. 40, of the player's league
}

}  // namespace
