// The menu popup: its present, notice and ranking badges, and where each button leads. The
// rankings come from the loopback game API peer.

#include "MenuDialogFixture.h"
#include "menu/InformationDialogScene.h"
#include "menu/MenuDialogScene.h"
#include "menu/PresentDialogScene.h"
#include "menu/PrivacyDialog.h"
#include "menu/SettingDialogScene.h"

#include <stdexcept>

namespace MenuDialogTesting {
namespace {

// Drives the menu through its buttons and compares its badges with the player data, the stored
// preferences, the test clock and the sample master data. Present and Information build the rows
// that the badge rules read, and At writes dates relative to kNow as strings. The present and
// notice rules are checked alone through static calls first, then on an open menu. The ranking
// test starts the request queue before the menu opens and pumps frames until the reply has opened
// its popup.
JS::PlayerPresents Present(int id, int status, std::string end) {
    JS::PlayerPresents present;
    present.Id = id;
    present.Status = status;
    present.EndDatetime = std::move(end);
    return present;
}

// Only the id and the type vary; the tests below expect type 1 to light the notice badge and type
// 2 not to.
PlayerInformation Information(int id, int type) {
    PlayerInformation item;
    item.Id = id;
    item.Type = type;
    item.FromGuildId = 7;
    item.FromGuildName = "Knights";
    item.FromPlayerName = "Alice";
    return item;
}

class MenuDialog : public MenuDialogTest {
protected:
    // Opened and Received are static and outlive a test, so what an earlier one left is cleared
    // here. The hook goes in after the base SetUp, which resets the services.
    void SetUp() override {
        MenuDialogTest::SetUp();
        PresentDialogScene::Opened = 0;
        RankingDialogScene::Received.clear();
        MenuDialogServices::Current().OpenFreeBattleMenu = [this] { ++freeBattleMenus; };
    }
    MenuDialogScene& Open() {
        MenuDialogScene::Popup();
        Settle();
        auto* popup = MenuDialogScene::Instance();
        if (popup == nullptr) throw std::runtime_error("the menu did not open");
        return *popup;
    }
    static std::string At(Common::TimeSpan fromNow) { return (kNow + fromNow).ToString(); }
    static Common::TimeSpan Hours(int h) { return Common::TimeSpan(h * Common::TimeSpan::TicksPerHour); }
    // "hidden" or the shown count.
    std::string PresentBadge(MenuDialogScene& menu) {
        // The badge is the text's parent object and is hidden by deactivating it, so the count is
        // read only while that object is active.
        const eng::GameObject& badge = menu.PresentBadgeText->GetTransform().Parent()->GetGameObject();
        return badge.ActiveSelf() ? menu.PresentBadgeText->GetText() : "hidden";
    }
    int freeBattleMenus = 0;
};

TEST_F(MenuDialog, PresentsCountWhileReceivableAndMoreThanADayFromTheirEnd) {
    struct Case {
        const char* what;
        std::vector<JS::PlayerPresents> presents;
        std::int32_t count;
    };
    // The end must lie strictly more than 24 hours ahead: 24 h counts 0, 25 h counts 1. Only
    // status 1 counts, so two waiting presents and one with status 2 give 2. An end that is empty
    // or cannot be read leaves its present out and must not throw.
    const Case cases[] = {
        {"none", {}, 0},
        {"ending in 20 h", {Present(1, 1, At(Hours(20)))}, 0},
        {"ending in exactly a day", {Present(1, 1, At(Hours(24)))}, 0},
        {"ending in 25 h", {Present(1, 1, At(Hours(25)))}, 1},
        {"two waiting and one received",
         {Present(1, 1, At(Hours(168))), Present(2, 2, At(Hours(168))), Present(3, 1, At(Hours(168)))},
         2},
        {"an end that is no date", {Present(1, 1, "soon"), Present(2, 1, "")}, 0},
        // The first instant of the calendar: a day before it does not exist.
        {"an end at the calendar's start", {Present(1, 1, "0001-01-01 00:00:00"), Present(2, 1, At(Hours(30)))}, 1},
    };
    for (const Case& c : cases) {
        Store().Present = c.presents;
        EXPECT_EQ(MenuDialogScene::CountWaitingPresents(kNow), c.count) << c.what;
    }
}

TEST_F(MenuDialog, ThePresentBadgeShowsTheCountAndFollowsTheBoxWhenTheMenuShowsAgain) {
    Store().Present = {Present(1, 1, At(Hours(48))), Present(2, 1, At(Hours(48)))};
    MenuDialogScene& menu = Open();
    EXPECT_EQ(PresentBadge(menu), "2");

    menu.PresentButton->Click();
    Settle();
    EXPECT_EQ(Top(), PresentDialogScene::Instance());
    EXPECT_EQ(PresentDialogScene::Opened, 1);
    // Both received in the box: the badge goes out once the menu is on top again.
    for (auto& p : Store().Present) p.Status = 2;
    PresentDialogScene::Instance()->CloseButton->Click();
    Settle();
    // The same menu object as before: it stayed open beneath the box and refreshed its badge when
    // it came back on top, without being opened again.
    EXPECT_EQ(Top(), &menu);
    EXPECT_EQ(PresentBadge(menu), "hidden");
}

TEST_F(MenuDialog, TheNoticeBadgeLightsForAWaitingInvitationOrANoticeStartedAfterTheLastCheck) {
    // The sample notices of this locale start on 2026-11-25 and 2026-12-15 (now).
    struct Case {
        const char* what;
        std::vector<PlayerInformation> information;
        std::optional<std::string> lastCheck;  // none: never checked
        Common::DateTime now;
        bool shown;
    };
    // On 1 December the notice of 15 December has not started yet. Its case expects the badge all
    // the same, because that start is later than the check of 10 December.
    const Common::DateTime earlier(2026, 12, 1);
    const Case cases[] = {
        // First, while nothing is stored.
        {"never checked", {}, std::nullopt, kNow, true},
        {"checked after every notice", {}, "2026-12-16 00:00:00", kNow, false},
        {"an invitation waits", {Information(1, 1)}, "2026-12-16 00:00:00", kNow, true},
        {"only an expulsion", {Information(1, 2)}, "2026-12-16 00:00:00", kNow, false},
        {"a notice started since", {}, "2026-12-14 00:00:00", kNow, true},
        {"checked at its start", {}, "2026-12-15 00:00:00", kNow, false},
        {"a future notice after the check", {}, "2026-12-10 00:00:00", earlier, true},
        // A stored check that does not read counts as never checked.
        {"an unreadable check", {}, "yesterday", kNow, true},
    };
    for (const Case& c : cases) {
        Store().Information = c.information;
        // No value leaves the preference as it is and does not clear it, so the never-checked case
        // holds only as long as it runs first.
        if (c.lastCheck) PlayerPrefs::SetInformationLastCheckDateTime(*c.lastCheck);
        clock.SetUtcNow(c.now);
        EXPECT_EQ(MenuDialogScene::HasNewInformation(), c.shown) << c.what;
    }
}

TEST_F(MenuDialog, OpeningTheNoticesStoresTheCheckSoTheBadgeGoesOutUnlessAnInvitationWaits) {
    PlayerPrefs::SetInformationLastCheckDateTime("2026-12-14 00:00:00");
    for (bool invitation : {false, true}) {
        Store().Information.clear();
        if (invitation) Store().Information.push_back(Information(5, 1));
        // The second pass needs the older check back, because opening the notices in the first
        // pass stored kNow.
        PlayerPrefs::SetInformationLastCheckDateTime("2026-12-14 00:00:00");
        MenuDialogScene& menu = Open();
        EXPECT_TRUE(menu.NoticeBadgeObject->ActiveSelf());
        menu.InformationButton->Click();
        Settle();
        EXPECT_EQ(Top(), InformationDialogScene::Instance());
        EXPECT_EQ(PlayerPrefs::InformationLastCheckDateTime(), kNow.ToString());
        InformationDialogScene::Instance()->CloseButton->Click();
        Settle();
        EXPECT_EQ(Top(), &menu);
        // The stored check now equals the newest notice's start, which is therefore not later than
        // the check, and the badge goes out. An invitation keeps it lit whatever the check says.
        EXPECT_EQ(menu.NoticeBadgeObject->ActiveSelf(), invitation);
        menu.CloseButton->Click();
        Settle();
        ASSERT_EQ(Top(), nullptr);
    }
}

TEST_F(MenuDialog, TheRankingBadgeShowsANewSeasonAndTheButtonStoresItAndShowsTheServersLists) {
    StartQueue();
    // Two replies for the same path, used in order by the first and the second press. Only the
    // second carries prev_ranking, so PrevGlobal is unset at first and set later.
    server->Script("/ranking_get", R"([{"extra":{"ranking":{"ranking_schedule_id":2, "global":[{"ranking":1,"player_id":7,"name":"Ann","rating_point":3100}], "local":[{"ranking":4,"player_id":8,"name":"Ben","rating_point":2500}]}}}, {"extra":{"ranking":{"ranking_schedule_id":2,"global":[],"local":[]}, "prev_ranking":{"ranking_schedule_id":1,"global":[{"ranking":1,"player_id":9,"name":"Cy","rating_point":3300}],"local":[]}}}])");
    // The season of the sample data running now is 2; none was seen yet.
    MenuDialogScene& menu = Open();
    EXPECT_TRUE(menu.RankingBadgeObject->ActiveSelf());
    menu.RankingButton->Click();
    // Checked with no frame in between: the press itself hides the badge and stores season 2,
    // before a reply has been pumped in.
    EXPECT_FALSE(menu.RankingBadgeObject->ActiveSelf());
    EXPECT_EQ(PlayerPrefs::RankingScheduleId(), 2);
    ASSERT_TRUE(PumpUntil([] { return !RankingDialogScene::Received.empty() && RankingDialogScene::Instance(); }));
    Settle();
    ASSERT_EQ(RankingDialogScene::Received.size(), 1u);
    const auto& first = RankingDialogScene::Received[0];
    ASSERT_EQ(first.Global.size(), 1u);
    EXPECT_EQ(first.Global[0].Name, "Ann");
    ASSERT_EQ(first.Local.size(), 1u);
    EXPECT_EQ(first.Local[0].Name, "Ben");
    EXPECT_FALSE(first.PrevGlobal.has_value());
    const auto sent = RequestsTo("/ranking_get");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NE(sent[0].body.find("\"type\":1"), std::string::npos) << sent[0].body;
    RankingDialogScene::Instance()->OnClickBackground();
    Settle();
    EXPECT_EQ(Top(), &menu);

    // Seen: the badge stays out and a second press only asks again; the previous season comes along.
    menu.RankingButton->Click();
    // Received still holds the first entry, so the second reply is recognised by the size reaching
    // 2.
    ASSERT_TRUE(PumpUntil([] { return RankingDialogScene::Received.size() == 2 && RankingDialogScene::Instance(); }));
    ASSERT_TRUE(RankingDialogScene::Received[1].PrevGlobal.has_value());
    ASSERT_EQ(RankingDialogScene::Received[1].PrevGlobal->size(), 1u);
    EXPECT_EQ(RankingDialogScene::Received[1].PrevGlobal->at(0).Name, "Cy");
    Settle();
    RankingDialogScene::Instance()->CloseButton->Click();
    Settle();
    menu.CloseButton->Click();
    Settle();
    // A newly opened menu works the badge out again: the stored season 2 equals the running one,
    // so it stays hidden.
    Open();
    EXPECT_FALSE(MenuDialogScene::Instance()->RankingBadgeObject->ActiveSelf());
}

TEST_F(MenuDialog, WithNoSeasonRunningTheRankingBadgeIsHiddenAndTheButtonWritesNothing) {
    // 1 October 2026 lies in no season of the sample data. The clock moves before Open, so the
    // menu already opens on that date.
    clock.SetUtcNow(Common::DateTime(2026, 10, 1));
    MenuDialogScene& menu = Open();
    EXPECT_FALSE(menu.RankingBadgeObject->ActiveSelf());
    // Counting starts here, so that writes made while the menu opened are not blamed on the press.
    store.ResetCounts();
    // Not logged in: no reply, so no ranking popup either.
    menu.RankingButton->Click();
    Settle();
    EXPECT_EQ(store.WriteCount(), 0);
    EXPECT_EQ(Top(), &menu);
    EXPECT_TRUE(RankingDialogScene::Received.empty());
}

TEST_F(MenuDialog, EachButtonLeadsToItsPopupOrPageAndCloseOrTheBackgroundCloses) {
    MenuDialogScene& menu = Open();
    struct Case {
        eng::Button* button;
        std::function<PopupBase*()> popup;
    };
    // The popups are looked up through functions, since their instances do not exist until the
    // button has been pressed.
    const Case popups[] = {
        {menu.SettingButton.Get(), [] { return SettingDialogScene::Instance(); }},
        {menu.PresentButton.Get(), [] { return PresentDialogScene::Instance(); }},
        {menu.PrivacyButton.Get(), [] { return PrivacyDialog::Instance(); }},
    };
    for (const Case& c : popups) {
        c.button->Click();
        Settle();
        ASSERT_NE(c.popup(), nullptr);
        EXPECT_EQ(Top(), c.popup());
        c.popup()->OnClickBackground();
        Settle();
        EXPECT_EQ(Top(), &menu);
    }
    menu.FreeBattleButton->Click();
    EXPECT_EQ(freeBattleMenus, 1);
    menu.HelpButton->Click();
    menu.InquiryButton->Click();
    // The fixture returns each key as its own text, so the key appears as the link; "encoded"
    // shows that both buttons asked for encoding.
    EXPECT_EQ(opened, (std::vector<std::string>{"encoded Help_Uri", "encoded Inquiry_Uri"}));

    menu.CloseButton->Click();
    Settle();
    EXPECT_EQ(Top(), nullptr);
    Open().OnClickBackground();
    Settle();
    EXPECT_EQ(Top(), nullptr);
}

TEST_F(MenuDialog, APopupOfAnAreaNotYetBuiltOpensNothingAndLeavesTheMenuUsable) {
    MenuDialogServices::Current().OpenFreeBattleMenu = nullptr;
    MenuDialogScene& menu = Open();
    menu.FreeBattleButton->Click();
    Settle();
    // With the hook empty the press must leave no busy flag behind, and the next button must still
    // open its popup.
    EXPECT_FALSE(Controller().IsBusy());
    EXPECT_EQ(Top(), &menu);
    menu.SettingButton->Click();
    Settle();
    EXPECT_EQ(Top(), SettingDialogScene::Instance());
}

}  // namespace
}  // namespace MenuDialogTesting
