// The replay list: its local tabs from the store, the checks its records pass, the items' texts and
// replays, the recommended tab's league fetches, the name panel and the footer's launcher.

#include "BattleRecordFixture.h"

namespace BattleRecordTesting {
namespace {

// Walks a slash-separated path of child names down from the item and returns the Text at its end.
// For "Player0/UserNameText" the first turn takes characters 0 to 7 and moves start to 8; the
// second finds no slash, so end is clamped to the length 20, and start becomes 21, which ends the
// loop. The result is null when a name is missing or the last object has no Text.
const eng::Text* Child(const eng::GameObject& item, std::string_view path) {
    const eng::Transform* t = &item.GetTransform();
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string_view name = path.substr(start, end - start);
        const eng::Transform* next = nullptr;
        for (std::size_t i = 0; i < t->ChildCount(); ++i) {
            // The search does not stop at a match, so the last of several children with the same
            // name is taken.
            if (t->GetChild(i).GetGameObject().Name() == name) next = &t->GetChild(i);
        }
        if (next == nullptr) return nullptr;
        t = next;
        start = end + 1;
    }
    return t->GetGameObject().GetComponent<eng::Text>();
}

std::string TextOf(const eng::GameObject& item, std::string_view path) {
    const eng::Text* text = Child(item, path);
    return text != nullptr ? text->GetText() : std::string("<none>");
}

// One record is tried against several tabs, which separates the checks on the record itself from
// the check that its player count suits the tab. The recommended tab takes two-player records,
// like the single tab.
TEST_F(BattleRecordTest, ListRecordsReadOnlyWhenTheyPassTheChecksAndHoldTheirTabsPlayers) {
    JS::BattleRecord unknownCard = MakeRecord(2, 3, "c");
    // One bad card in an otherwise good record must be enough to refuse it.
    unknownCard.Players[1].Deck[7].CardId = 999999;
    JS::BattleRecord threePoints = MakeRecord(2, 4, "c");
    threePoints.BattlePoints.push_back(5);
    const struct {
        const char* name;
        std::string text;
        RecordType tab;
        bool read;
    } cases[] = {
        {"two players, own tab", Text(MakeRecord(2, 1, "c")), RecordType::Single, true},
        {"two players, recommended tab", Text(MakeRecord(2, 1, "c")), RecordType::RecommendSingle, true},
        {"four players, four-player tab", Text(MakeRecord(4, 1, "c")), RecordType::Tag, true},
        {"four players, two-player tab", Text(MakeRecord(4, 1, "c")), RecordType::Single, false},
        {"four players, recommended tab", Text(MakeRecord(4, 1, "c")), RecordType::RecommendSingle, false},
        {"two players, four-player tab", Text(MakeRecord(2, 1, "c")), RecordType::Tag, false},
        {"unknown card", Text(unknownCard), RecordType::Single, false},
        {"three point entries", Text(threePoints), RecordType::Single, false},
        {"not a record", "{\"players\":7}", RecordType::Single, false},
        {"not JSON", "[", RecordType::Single, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A refused text comes back as an empty optional, for broken JSON as well as for a record
        // that fails a check.
        EXPECT_EQ(ReadListRecord(c.text, c.tab).has_value(), c.read);
    }
}

// The list is filled gradually, so this test watches the item count frame by frame before it looks
// at the order.
TEST_F(BattleRecordTest, TwentyStoredRecordsMakeTwentyItemsOverTwentyFramesNewestFirst) {
    for (int i = 0; i < 20; ++i) {
        // Stored oldest first; the times are out of order on purpose.
        AddSingle(MakeRecord(2, 100 + i, "2026-12-1" + std::to_string(i % 10) + " 10:00:" + std::to_string(10 + i)));
    }
    BattleRecordScene::Go(RecordType::Single);
    // The screen change takes some frames, and the bound keeps a screen that does not come from
    // hanging the test.
    for (int i = 0; i < 100 && BattleRecordScene::Instance() == nullptr; ++i) Frames(1);
    BattleRecordScene* screen = BattleRecordScene::Instance();
    ASSERT_NE(screen, nullptr);
    while (Controller().IsBusy()) Frames(1);
    const std::size_t first = screen->SingleObjects().size();
    EXPECT_GE(first, 1u);
    // The counts are unsigned, so a list that shrank between two frames would wrap to a huge
    // difference and fail the check below as well.
    std::vector<std::size_t> counts;
    // At least one item exists by now, so at most 19 are left to come and 25 frames are enough at
    // one item a frame.
    for (int i = 0; i < 25; ++i) {
        Frames(1);
        counts.push_back(screen->SingleObjects().size());
    }
    ASSERT_EQ(screen->SingleObjects().size(), 20u);
    // One more item per frame.
    for (std::size_t i = 1; i < counts.size(); ++i) EXPECT_LE(counts[i] - counts[i - 1], 1u);
    const auto items = screen->SingleObjects();
    for (std::size_t i = 1; i < items.size(); ++i) {
        // The times have a fixed width, so comparing them as text gives the order in time.
        EXPECT_GE(items[i - 1]->Shown().Comments, items[i]->Shown().Comments);
    }
}

// Four entries are stored and one is good. The others fail for different reasons: an unknown card,
// four players in the two-player list, and text that is not JSON.
TEST_F(BattleRecordTest, RefusedRecordsGiveNoItemAndAnEmptyTabShowsTheNotice) {
    JS::BattleRecord unknownCard = MakeRecord(2, 2, "2026-12-01 00:00:02");
    unknownCard.Players[0].Deck[0].CardId = 999999;
    AddSingle(MakeRecord(2, 1, "2026-12-01 00:00:01"));
    AddSingle(unknownCard);
    AddSingle(MakeRecord(4, 3, "2026-12-01 00:00:03"));
    // The broken text is pushed into the list directly, as AddSingle takes a record, and then
    // saved so that the store holds it.
    records->SingleBattleRecordList->push_back("not json");
    records->SaveSingleRecord();
    BattleRecordScene& screen = Open(RecordType::Single);
    Frames(5);
    ASSERT_EQ(screen.SingleObjects().size(), 1u);
    EXPECT_EQ(screen.SingleObjects()[0]->Shown().PlayerBattleId, 1);
    // The notice depends on the items that were made, not on refused entries, so one good record
    // keeps it hidden.
    EXPECT_FALSE(screen.NoticeTextObject->ActiveSelf());

    // Tab 1 is the four-player tab, for which nothing was stored.
    screen.OnSwitchTab(1);
    Frames(2);
    EXPECT_TRUE(screen.TagObjects().empty());
    EXPECT_TRUE(screen.NoticeTextObject->ActiveSelf());
}

// The flip belongs to the display: names, points and winner change sides together, while the
// replay must still get the record as it was stored.
TEST_F(BattleRecordTest, AnOwnReplayWithTheLocalPlayerSecondShowsFlippedAndReplaysInStoredOrder) {
    JS::BattleRecord stored = MakeRecord(2, 7, "2026-12-01 00:00:00", {900, kLocalPlayer});
    stored.Players[0].Player.Name = "Other";
    stored.Players[1].Player.Name = "Me";
    stored.BattlePoints = {1500, 800};
    // Team 0 is the other player here, so after the flip the winner must read 1.
    stored.WinnerTeamId = 0;
    AddSingle(stored);
    BattleRecordScene& screen = Open(RecordType::Single);
    Frames(2);
    ASSERT_EQ(screen.SingleObjects().size(), 1u);
    BattleRecordSingleObject& item = *screen.SingleObjects()[0];
    // Run three times on the same item, so a redraw that flipped an already flipped record back
    // would be caught. It holds the item by reference and relies on the object outliving the tab
    // switches.
    const auto check = [&] {
        EXPECT_TRUE(item.IsSwapped());
        EXPECT_EQ(TextOf(item.GetGameObject(), "Player0/UserNameText"), "Me");
        EXPECT_EQ(TextOf(item.GetGameObject(), "Player1/UserNameText"), "Other");
        EXPECT_EQ(TextOf(item.GetGameObject(), "Player0/BattlePointText"), "800");
        EXPECT_EQ(TextOf(item.GetGameObject(), "Player1/BattlePointText"), "1500");
        EXPECT_EQ(item.Shown().WinnerTeamId, 1);
        // Emptied on each run, so the count of one below belongs to the press that follows.
        replays.clear();
        item.ShowButtonOnClick();
        ASSERT_EQ(replays.size(), 1u);
        // Compared as text with the record from before the flip, so a replay built from the
        // swapped copy would fail.
        EXPECT_EQ(replays[0].Text, Text(stored));
        EXPECT_EQ(replays[0].Back, BattleRecordServices::LoadScene::BattleRecordSingle);
    };
    check();
    // A refresh and a tab switch redraw the same record the same way.
    screen.BattleRecordStatusChanged();
    check();
    screen.OnSwitchTab(1);
    screen.OnSwitchTab(0);
    Frames(2);
    ASSERT_EQ(screen.SingleObjects().size(), 1u);
    check();
}

// A rating gain carries a plus sign and zero carries none. Winner 2 means that neither side shows
// a win, and the last row shows that a winner outside 0 to 2 counts as a win for the second side.
TEST_F(BattleRecordTest, ResultTextsAndColoursFollowTheRatingChangeAndTheWinner) {
    const struct {
        std::int32_t rating;
        std::int32_t winner;
        const char* ratingText;
        bool firstWin, secondWin;
        eng::Color first, second, ratingColor;
    } cases[] = {
        {12, 0, "+12", true, false, ResultColors::White, ResultColors::Blue, ResultColors::Blue},
        {0, 2, "0", false, false, ResultColors::Grey, ResultColors::Grey, ResultColors::Grey},
        {-7, 1, "-7", false, true, ResultColors::Red, ResultColors::White, ResultColors::Red},
        {-3, 5, "-3", false, true, ResultColors::Red, ResultColors::White, ResultColors::Red},
    };
    eng::GameObject& holder = engine.CreateGameObject("Items");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ratingText);
        JS::BattleRecord record = MakeRecord(2, 1, "c", {kLocalPlayer});
        record.RatingPoint = c.rating;
        record.WinnerTeamId = c.winner;
        auto& item = engine.CreateGameObject("Item", &holder.GetTransform()).AddComponent<BattleRecordSingleObject>();
        // Build comes before SetUI, which then fills in the texts that the test looks up by path.
        item.Build();
        item.SetUI(record);
        const eng::GameObject& go = item.GetGameObject();
        EXPECT_EQ(TextOf(go, "UpRatingPointText"), c.ratingText);
        EXPECT_EQ(Child(go, "UpRatingPointText")->GetColor(), c.ratingColor);
        EXPECT_EQ(Child(go, "Player0/BattlePointText")->GetColor(), c.first);
        EXPECT_EQ(Child(go, "Player1/BattlePointText")->GetColor(), c.second);
        EXPECT_EQ(item.playerRecord[0].WinTextObject->ActiveSelf(), c.firstWin);
        EXPECT_EQ(item.playerRecord[1].WinTextObject->ActiveSelf(), c.secondWin);
        // Winner 2 picks sprite 2, winner 0 picks sprite 0, and the rest pick sprite 1; winner 5
        // in the last row thus gives sprite 1.
        const std::size_t background = c.winner == 2 ? 2 : c.winner == 0 ? 0 : 1;
        EXPECT_EQ(item.BattlePointBackground->GetSprite(), item.BattlePointBackgroundSprites[background]);
    }
}

// The names contain markup on purpose: the text must stay as typed and rich text must be off, or a
// player could style the list through a name. The second player has no id in the call and stands
// for a computer.
TEST_F(BattleRecordTest, PlayerBlocksShowNamesLiterallyComputersByTheirTextAndGuildsOrTheirAbsence) {
    JS::BattleRecord record = MakeRecord(2, 1, "c", {kLocalPlayer});
    record.Players[0].Player.Name = "<color=red>Me</color>";
    record.Players[0].Player.Ranking = 17;
    record.Players[0].Guild = JS::CommonPlayerBattlesDefinitionsBattlePlayerGuild{"<b>Clan</b>", 3};
    eng::GameObject& go = engine.CreateGameObject("Item");
    auto& item = go.AddComponent<BattleRecordSingleObject>();
    item.Build();
    item.SetUI(record);
    EXPECT_EQ(TextOf(go, "Player0/UserNameText"), "<color=red>Me</color>");
    EXPECT_FALSE(Child(go, "Player0/UserNameText")->SupportRichText());
    EXPECT_EQ(TextOf(go, "Player0/GuildNameText"), "<b>Clan</b>");
    EXPECT_FALSE(Child(go, "Player0/GuildNameText")->SupportRichText());
    EXPECT_EQ(TextOf(go, "Player0/RankingText"), "#17");
    EXPECT_EQ(TextOf(go, "Player0/RatingPointText"), "2000");
    EXPECT_EQ(TextOf(go, "Player0/CardLevel0"), "Lv3");
    // Fixed texts appear as their localization keys here, which is what the expectations compare.
    EXPECT_EQ(TextOf(go, "Player1/UserNameText"), "Battle_ComputerName");
    EXPECT_EQ(TextOf(go, "Player1/GuildNameText"), "Player_GuildUnassigned");
    EXPECT_EQ(TextOf(go, "Player1/RankingText"), "");
}

// The four ids mix people and computers: positive ids belong to people, while 0 and -4 are both
// treated as computers.
TEST_F(BattleRecordTest, CardButtonsOpenTheirPlayersDeckAndNameTapsOpenThePanelForPeopleOnly) {
    AddTag(MakeRecord(4, 9, "c", {kLocalPlayer, 0, 77, -4}));
    BattleRecordScene& screen = Open(RecordType::Tag);
    Frames(2);
    ASSERT_EQ(screen.TagObjects().size(), 1u);
    BattleRecordTagObject& item = *screen.TagObjects()[0];
    // The arguments are the player's place and the card's place in the deck. The popup receives
    // the whole deck of eight with card 5 as the one to show first.
    item.PlayerCardDetailButtonOnClick(2, 5);
    ASSERT_EQ(cardDetails.size(), 1u);
    EXPECT_EQ(cardDetails[0].First, 5);
    ASSERT_EQ(cardDetails[0].Cards.size(), 8u);
    EXPECT_EQ(cardDetails[0].Cards[1].CardId, 48);
    EXPECT_EQ(cardDetails[0].Cards[1].Level, 3);

    item.PlayerDetailObjectOpenButtonOnClick(1);  // a computer (id 0)
    item.PlayerDetailObjectOpenButtonOnClick(3);  // a computer (id -4)
    // The id is an optional that stays empty while no panel is open, so presses on computers leave
    // no trace.
    EXPECT_FALSE(screen.PlayerDetailPlayerId());
    item.PlayerDetailObjectOpenButtonOnClick(2);
    EXPECT_EQ(screen.PlayerDetailPlayerId(), 77);
    EXPECT_TRUE(screen.PlayerDetailObject->ActiveSelf());
    EXPECT_EQ(screen.PlayerDetailPlayerNameText->GetText(), "P77");
    // The same name again closes the panel; a tab change closes it too.
    item.PlayerDetailObjectOpenButtonOnClick(2);
    EXPECT_FALSE(screen.PlayerDetailObject->ActiveSelf());
    item.PlayerDetailObjectOpenButtonOnClick(2);
    // The profile button passes on the panel's player and closes the panel, which is why the id is
    // empty again afterwards.
    screen.PlayerDetailButtonOnClick();
    EXPECT_EQ(profiles, std::vector<std::int32_t>{77});
    EXPECT_FALSE(screen.PlayerDetailPlayerId());

    replays.clear();
    item.ShowButtonOnClick();
    ASSERT_EQ(replays.size(), 1u);
    EXPECT_EQ(replays[0].Back, BattleRecordServices::LoadScene::BattleRecordTag);
}

TEST_F(BattleRecordTest, TheFootersReplayButtonOpensTheTabItsLauncherAsksFor) {
    // The launcher has to be bound before the menu service is called, since the binding is what
    // ties the footer's request to this screen.
    BindBattleRecordLauncher();
    MenuServices::BattleRecord(RecordType::Tag);
    Settle();
    ASSERT_NE(BattleRecordScene::Instance(), nullptr);
    EXPECT_EQ(BattleRecordScene::Instance()->CurrentId(), 1);
    // The second request comes while the list is already shown and must still lead to the tab it
    // asks for.
    MenuServices::BattleRecord(RecordType::RecommendSingle);
    Settle();
    EXPECT_EQ(BattleRecordScene::Instance()->CurrentId(), 2);
}

// Leagues run from 1 to the highest in the master data, and the buttons wrap at both ends. The
// stored choice may lie outside that range and is brought back into it when the screen is set up.
TEST_F(BattleRecordTest, LeagueButtonsWrapAndAStoredLeagueAboveTheHighestIsClampedAtSetUp) {
    MasterData* data = MasterData::Instance();
    const auto highest = static_cast<std::int32_t>(data->LeagueInfoList()->GetMaxLeague());
    // With a single league the wrap from highest to 1 could not be told from standing still.
    ASSERT_GE(highest, 2);
    PlayerPrefs::SetRecommendBattleReplayLeague(highest + 5);
    BattleRecordScene& screen = Open(RecordType::Single);
    EXPECT_EQ(screen.SelectLeague(), highest);
    screen.NextLeagueButtonOnClick();
    EXPECT_EQ(screen.SelectLeague(), 1);
    // The button stores the new league at once, so the next visit starts from it.
    EXPECT_EQ(PlayerPrefs::RecommendBattleReplayLeague(), 1);
    screen.PrevLeagueButtonOnClick();
    EXPECT_EQ(screen.SelectLeague(), highest);
    PlayerPrefs::SetRecommendBattleReplayLeague(0);
    // Opening the screen again makes it read the stored league anew; 0 is below the range and
    // becomes 1.
    BattleRecordScene& again = Open(RecordType::Tag);
    EXPECT_EQ(again.SelectLeague(), 1);
}

}  // namespace
}  // namespace BattleRecordTesting

namespace BattleRecordTesting {
namespace {

TEST_F(BattleRecordTest, TheShownTabsButtonPlaysItsOnStateTheOthersTheirOffAndTheNamePanelComesIn) {
    AddSingle(MakeRecord(2, 3, "a", {kLocalPlayer, 77}));
    BattleRecordScene& screen = Open(RecordType::Single);
    Frames(2);
    // Reads the state by its hash on layer 0, so it is compared with StringToHash of the expected
    // name. Each tab has its own state names, hence the different suffixes.
    const auto state = [&](std::size_t tab) {
        return screen.TabAnimators[tab]->GetCurrentAnimatorStateInfo(0).shortNameHash;
    };
    screen.OnSwitchTab(2);
    // The animator needs a frame to enter the state that the tab switch asked for.
    Frames(1);
    EXPECT_EQ(state(0), eng::Animator::StringToHash("TabButtonOFF"));
    EXPECT_EQ(state(1), eng::Animator::StringToHash("TabButtonOFF_Tag"));
    EXPECT_EQ(state(2), eng::Animator::StringToHash("TabButtonON_Recommend"));
    screen.OnSwitchTab(0);
    Frames(1);
    EXPECT_EQ(state(0), eng::Animator::StringToHash("TabButtonON"));
    EXPECT_EQ(state(2), eng::Animator::StringToHash("TabButtonOFF_Recommend"));
    ASSERT_EQ(screen.SingleObjects().size(), 1u);
    // Player 1 has id 77, a person; a computer's name would not open the panel and there would be
    // no animation to see.
    screen.SingleObjects()[0]->PlayerDetailObjectOpenButtonOnClick(1);
    Frames(1);
    EXPECT_EQ(screen.PlayerDetailOpenAnimator->GetCurrentAnimatorStateInfo(0).shortNameHash,
              eng::Animator::StringToHash("descriptionIn"));
}

}  // namespace
}  // namespace BattleRecordTesting
