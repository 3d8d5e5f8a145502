/*
 * Builds a footer by hand from bare objects, texts and animators, then checks what it shows as
 * badges, scenes and taps change. Badges are reached on two paths: pushed through the static
 * SetBadge, or worked out by the footer from the player state and the saved preferences. The menu
 * animator and the selected scene name carry the highlight, and the highlighted screen in turn
 * affects the shop and guild chat badges.
 */
#include "MenuFixture.h"

namespace MenuTesting {
namespace {

using Target = Modules::BadgeTarget;

class FooterTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        eng::GameObject& root = Make("Footer");
        footer = &root.AddComponent<Footer>();
        footer->Animator = &MakeAnimator("Bar", &root);
        footer->MenuAnimator = &MakeAnimator("Menu", &root);
        footer->ShopBadge = &Make("ShopBadge", &root);
        footer->DeckBadge = &Make("DeckBadge", &root);
        footer->DeckBadgeText = &MakeText("DeckBadgeText", footer->DeckBadge.Get());
        footer->DeckNewBadge = &Make("DeckNewBadge", &root);
        footer->GuildChatBadge = &Make("ChatBadge", &root);
        footer->GuildChatBadgeText = &MakeText("ChatBadgeText", footer->GuildChatBadge.Get());
        footer->GuildRequestBadge = &Make("RequestBadge", &root);
        footer->GuildBattleBadge = &Make("BattleBadge", &root);
        // All badges start hidden, so one seen later was switched on by the footer.
        for (auto* badge : {footer->ShopBadge.Get(), footer->DeckBadge.Get(), footer->DeckNewBadge.Get(),
                            footer->GuildChatBadge.Get(), footer->GuildRequestBadge.Get(),
                            footer->GuildBattleBadge.Get()}) {
            badge->SetActive(false);
        }
        // Today's card shop was seen, so the shop badge stays out of the way unless a case wants it.
        Modules::PlayerPrefs::SetCardShopLastDate(Modules::PlayerPrefs::LocalDateString());
        Step60(1);
    }
    // Changes a copy of the player record and hands it to UpdatePlayer. The default argument and
    // an empty optional both end as an empty request time, which stands for a player who never
    // asked for cards.
    void JoinGuild(std::optional<std::string> lastRequest = std::string()) {
        auto player = State().Player;
        player.GuildId = 7;
        player.LastGuildCardRequestDatetime = lastRequest.value_or("");
        State().UpdatePlayer(player);
    }
    bool Shown(const eng::ObjectRef<eng::GameObject>& badge) const { return badge->ActiveSelf(); }
    std::vector<bool> GuildBadges() const {
        // In order of precedence: battle, request, chat.
        return {Shown(footer->GuildBattleBadge), Shown(footer->GuildRequestBadge), Shown(footer->GuildChatBadge)};
    }
    void GoHome() {
        FrameTesting::HomeScene::Go(0);
        RunUntilIdle();
        ASSERT_EQ(Controller().CurrentScene()->Name, "Home");
    }
    // Cards at level 1 with the copies and gold for level 2.
    void OwnLevelableCards(int first, int count) {
        std::vector<Zorvane::JsonSchema::PlayerCard> cards;
        for (int i = 0; i < count; ++i) {
            Zorvane::JsonSchema::PlayerCard card;
            // Record ids count from 1 while the card ids run on from the first, so 2001 and 100
            // give cards 2001 to 2100.
            card.Id = i + 1;
            card.CardId = first + i;
            card.Level = 1;
            card.Count = 5;
            cards.push_back(card);
        }
        State().ReplaceCards(std::move(cards));
        SetPlayer(1, 0, 1000, 0);
    }

    Footer* footer = nullptr;
};

TEST_F(FooterTest, DeckCountsAreCappedThroughSetBadgeButNotWhenCounted) {
    Footer::SetBadge(Target::Deck, true, 100);
    EXPECT_TRUE(Shown(footer->DeckBadge));
    EXPECT_EQ(footer->DeckBadgeText->GetText(), "99+");
    Footer::SetBadge(Target::Deck, true, 99);
    EXPECT_EQ(footer->DeckBadgeText->GetText(), "99");

    // The player state is taken down before the master data is loaded anew and set up after it;
    // the hundred cards go in last, into the new state.
    Modules::PlayerDataManager::Kill();
    LoadMaster(true);
    Modules::PlayerDataManager::Init();
    OwnLevelableCards(2001, 100);
    // UpdateDeckBadge writes its count as it is, so the same 100 that SetBadge shortens to 99+
    // appears in full.
    footer->UpdateDeckBadge();
    EXPECT_TRUE(Shown(footer->DeckBadge));
    EXPECT_EQ(footer->DeckBadgeText->GetText(), "100");
}

TEST_F(FooterTest, TheDeckBadgeCountsCardsReadyToLevelUp) {
    OwnLevelableCards(2, 1);  // a normal card: 2 copies and 5 gold for level 2
    footer->UpdateDeckBadge();
    EXPECT_EQ(footer->DeckBadgeText->GetText(), "1");
    // 4 gold is one short of the 5 the level costs, so no card counts, and the text is cleared
    // along with the badge.
    SetPlayer(1, 0, 4, 0);  // too poor
    footer->UpdateDeckBadge();
    EXPECT_FALSE(Shown(footer->DeckBadge));
    EXPECT_EQ(footer->DeckBadgeText->GetText(), "");

    // New cards not yet seen take the deck badge's place.
    SetPlayer(1, 0, 1000, 0);
    // Card 2 is affordable again and would give a count of 1, so the hidden deck badge below is
    // due to the new card alone.
    Modules::PlayerPrefs::SetNewCardIdList({2});
    footer->UpdateDeckBadge();
    EXPECT_TRUE(Shown(footer->DeckNewBadge));
    EXPECT_FALSE(Shown(footer->DeckBadge));
    Footer::SetBadge(Target::DeckNew, false, 0);
    EXPECT_FALSE(Shown(footer->DeckNewBadge));
}

TEST_F(FooterTest, TheGuildBadgeShowsBattleThenRequestThenChat) {
    JoinGuild("2019-12-31 23:00:00");  // a request an hour ago: none possible yet
    // For chat the number decides, not the flag: false with 150 messages still lights the badge.
    Footer::SetBadge(Target::GuildChat, false, 150);
    EXPECT_EQ(GuildBadges(), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(footer->GuildChatBadgeText->GetText(), "99+");
    Footer::SetBadge(Target::GuildRequest, true, 0);
    EXPECT_EQ(GuildBadges(), (std::vector<bool>{false, true, false}));
    Footer::SetBadge(Target::GuildBattle, true, 0);
    EXPECT_EQ(GuildBadges(), (std::vector<bool>{true, false, false}));
    // The battle and request flags are dropped again, and chat returns without a new call, so a
    // covered badge keeps its state. The stored number stays 150, and only the text is capped.
    Footer::SetBadge(Target::GuildBattle, false, 0);
    Footer::SetBadge(Target::GuildRequest, false, 0);
    EXPECT_EQ(GuildBadges(), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(footer->GuildMessageNum, 150);
}

TEST_F(FooterTest, APlayerOutsideAnyGuildSeesNoGuildBadge) {
    Footer::SetBadge(Target::GuildChat, false, 3);
    Footer::SetBadge(Target::GuildRequest, true, 0);
    Footer::SetBadge(Target::GuildBattle, true, 0);
    footer->CheckGuildRequestBadge();
    EXPECT_EQ(GuildBadges(), (std::vector<bool>{false, false, false}));
}

TEST_F(FooterTest, TheRequestCheckRunsEveryTenSecondsFromThePlayerState) {
    JoinGuild();  // never made a card request
    EXPECT_FALSE(Shown(footer->GuildRequestBadge));
    // 9 s is still inside the ten-second interval and 2 s more make 11 s, so the frame after that
    // runs the check. An empty request time means a request is possible at once.
    clock.Advance(Modules::Common::TimeSpan::FromSeconds(9));
    Step60(1);
    EXPECT_FALSE(Shown(footer->GuildRequestBadge));
    clock.Advance(Modules::Common::TimeSpan::FromSeconds(2));
    Step60(1);
    EXPECT_TRUE(Shown(footer->GuildRequestBadge));

    // A request made now waits the donation constants' 28800 s.
    JoinGuild(Modules::PlayerPrefs::UtcDateTimeString());
    footer->CheckGuildRequestBadge();
    EXPECT_FALSE(Shown(footer->GuildRequestBadge));
    clock.Advance(Modules::Common::TimeSpan::FromSeconds(28801));
    footer->CheckGuildRequestBadge();
    EXPECT_TRUE(Shown(footer->GuildRequestBadge));

    // A time the server wrote in another form shows no badge instead of failing each check.
    JoinGuild("not a time");
    footer->CheckGuildRequestBadge();
    EXPECT_FALSE(Shown(footer->GuildRequestBadge));
}

TEST_F(FooterTest, ScreenLoadsHighlightTheirButtonAndOtherScenesLeaveIt) {
    GoHome();
    EXPECT_EQ(Footer::SelectedSceneName, "Home");
    EXPECT_EQ(StateOf(footer->MenuAnimator), Hash("Home"));
    // Bare isn't one of the footer's screens, so its load must leave both the name and the
    // highlight at Home.
    engine.LoadAdditiveAsync("Bare");
    Step60(2);
    EXPECT_EQ(Footer::SelectedSceneName, "Home");
    EXPECT_EQ(StateOf(footer->MenuAnimator), Hash("Home"));
}

TEST_F(FooterTest, TappingTheScreenOnViewOnlyReHighlightsIt) {
    GoHome();
    footer->OnOpenHomeScene();
    EXPECT_TRUE(sounds.empty());
    EXPECT_FALSE(footer->IsFooterButtonClick());
    // Adds the waiting scene changes to the one that may be running; zero means the tap asked for
    // none.
    EXPECT_EQ(Controller().QueueCount() + (Controller().IsBusy() ? 1u : 0u), 0u);

    footer->OnOpenDeckScene();
    EXPECT_EQ(sounds, std::vector<std::string>{"Se_UICommon_Button3"});
    // Name and highlight change in the tap itself, before the deck scene has loaded. The deck
    // button's animator state is called Character, so state names can't be taken from scene names.
    EXPECT_EQ(Footer::SelectedSceneName, "Deck");
    EXPECT_EQ(StateOf(footer->MenuAnimator), Hash("Character"));
    RunUntilIdle();
    EXPECT_EQ(Controller().CurrentScene()->Name, "Deck");
    EXPECT_FALSE(footer->IsFooterButtonClick());
}

TEST_F(FooterTest, TheShopBadgeHidesWhileTheShopIsHighlightedAndTheFooterVisitClearsIt) {
    Modules::PlayerPrefs::SetCardShopLastDate("2019-01-01");
    GoHome();
    EXPECT_TRUE(Shown(footer->ShopBadge));  // a new day's offers
    footer->OnOpenShopScene();
    EXPECT_FALSE(Shown(footer->ShopBadge));
    EXPECT_EQ(opened, std::vector<std::string>{"Shop 0"});
    // Even a direct request to show the badge gives way while the shop is highlighted.
    Footer::SetBadge(Target::Shop, true, 0);
    EXPECT_FALSE(Shown(footer->ShopBadge));
}

TEST_F(FooterTest, HomeAndReplayBadgesDoNotExist) {
    JoinGuild();
    footer->CheckGuildRequestBadge();
    // With no earlier request the check has lit the request badge, so the comparison also catches
    // a badge wrongly turned off.
    const auto before = GuildBadges();
    Footer::SetBadge(Target::Home, true, 5);
    Footer::SetBadge(Target::BattleRecord, true, 5);
    EXPECT_EQ(GuildBadges(), before);
    EXPECT_FALSE(Shown(footer->ShopBadge));
    EXPECT_FALSE(Shown(footer->DeckBadge));
}

TEST_F(FooterTest, TheGuildButtonClearsTheUnreadCount) {
    JoinGuild("2019-12-31 23:00:00");
    Footer::SetBadge(Target::GuildChat, false, 4);
    std::vector<std::string> guilds;
    MenuServices::Current().OpenGuild = [&] { guilds.emplace_back("Guild"); };
    footer->OnOpenGuildScene();
    EXPECT_EQ(footer->GuildMessageNum, 0);
    EXPECT_FALSE(Shown(footer->GuildChatBadge));
    EXPECT_EQ(guilds.size(), 1u);
    // While the guild screen is highlighted, chat events reset the count.
    Footer::SetBadge(Target::GuildChat, false, 4);
    EXPECT_EQ(footer->GuildMessageNum, 0);
}

TEST_F(FooterTest, HideDimsTheMenuAndShowRestoresTheLastButton) {
    Modules::BindHeaderFooter();
    GoHome();
    EXPECT_TRUE(Footer::Visible());
    Footer::Hide();
    EXPECT_EQ(StateOf(footer->MenuAnimator), Hash("DeactiveAll"));
    EXPECT_EQ(StateOf(footer->Animator), Hash("Hide"));
    // DeactiveAll isn't remembered as the last animation; that's how Show can find its way back to
    // the Home button.
    EXPECT_EQ(Footer::LastAnimationID(), Hash("Home"));
    Footer::Show();
    EXPECT_EQ(StateOf(footer->Animator), Hash("Show"));
    EXPECT_EQ(StateOf(footer->MenuAnimator), Hash("Home"));
}

TEST_F(FooterTest, ThePlayerStateReachesTheBadgesThroughTheBoundHost) {
    Modules::BindHeaderFooter();
    // Goes through the host interface that the player state calls, which BindHeaderFooter ties to
    // the footer.
    Modules::PlayerDataManager::Services().Host->SetBadge(Target::Deck, true, 3);
    EXPECT_EQ(footer->DeckBadgeText->GetText(), "3");
    Modules::PlayerPrefs::SetCardShopLastDate("2019-01-01");
    Modules::PlayerDataManager::Services().Host->UpdateShopBadge();
    EXPECT_TRUE(Shown(footer->ShopBadge));
}

}  // namespace
}  // namespace MenuTesting
