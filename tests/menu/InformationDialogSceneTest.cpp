// The notices popup opened on its own: guild notices of the player first, in list order, then the
// sample master data's notices running now; a notice's link opens only as an http(s) address; an
// invitation answered through the game API peer leaves the list and its row.

#include "MenuDialogFixture.h"
#include "menu/InformationDialogScene.h"
#include "schema/GuildOrganisation.h"

#include <stdexcept>

namespace MenuDialogTesting {
namespace {

// Drives the notices popup through its scene objects: a test fills the Store's Information with
// records built here, opens the popup and reads the visible rows back as strings. Type 1 comes out
// as an invitation and type 2 as an expulsion, while type 9 yields no row. Answering an invitation
// goes through the request queue to a scripted server, so those tests start the queue before
// opening the popup. Rows and stored ids are compared separately, because an answer has to change
// both.
PlayerInformation Item(int id, int type, std::optional<int> guild, std::string guildName, std::optional<int> icon,
                       std::string player) {
    PlayerInformation item;
    item.Id = id;
    item.PlayerId = 42;
    item.Type = type;
    item.FromGuildId = guild;
    item.FromGuildName = std::move(guildName);
    item.FromGuildIcon = icon;
    item.FromPlayerId = 100 + id;
    item.FromPlayerName = std::move(player);
    return item;
}

// Rows, Describe and Invitation read the popup through its static Instance, so a test calls Open
// first; StoredIds also works after Close, since it reads the Store.
class InformationDialog : public MenuDialogTest {
protected:
    // A missing popup throws instead of failing a fatal gtest assertion, because ASSERT_ macros
    // return without a value and so do not compile in a function that returns a reference.
    InformationDialogScene& Open() {
        InformationDialogScene::Popup();
        Settle();
        auto* popup = InformationDialogScene::Instance();
        if (popup == nullptr) throw std::runtime_error("the notices popup did not open");
        return *popup;
    }
    void Close() {
        if (auto* popup = InformationDialogScene::Instance()) popup->CloseButton->Click();
        Settle();
    }
    // The shown rows, top first.
    std::vector<eng::GameObject*> Rows() {
        std::vector<eng::GameObject*> rows;
        // Children come in hierarchy order, which the helpers take as top to bottom; the position
        // check in the first test ties that order to the layout.
        for (eng::Transform* child : InformationDialogScene::Instance()->ContentTransform->GetTransform().Children()) {
            if (child->GetGameObject().ActiveSelf()) rows.push_back(&child->GetGameObject());
        }
        return rows;
    }
    // "Kind: texts" per row, so one comparison shows the whole list.
    std::vector<std::string> Describe() {
        std::vector<std::string> out;
        // The kind of a row is told by the component it carries, tested in this order. A row with
        // none of the three adds no string.
        for (eng::GameObject* row : Rows()) {
            if (auto* r = row->GetComponent<GuildJoinRequestObject>()) {
                const auto& sprite = r->GuildIconImage->GetSprite();
                out.push_back("Invitation: " + r->UserNameText->GetText() + " / " + r->GuildNameText->GetText() + " / " +
                              (sprite ? sprite->name : "no icon"));
            } else if (auto* e = row->GetComponent<GuildExpulsionObject>()) {
                const auto& sprite = e->GuildIconImage->GetSprite();
                out.push_back("Expulsion: " + e->UserNameText->GetText() + " / " + e->GuildNameText->GetText() + " / " +
                              (sprite ? sprite->name : "no icon"));
            } else if (auto* n = row->GetComponent<InformationObject>()) {
                out.push_back("Notice: " + n->TitleText->GetText() + (n->LinkButtonObject->ActiveSelf() ? " (link)" : ""));
            }
        }
        return out;
    }
    // The index counts every shown row, not just invitations, and shifts when a row above is
    // removed. An index past the end throws from at(); a row of another kind throws here.
    GuildJoinRequestObject& Invitation(std::size_t index) {
        auto* row = Rows().at(index)->GetComponent<GuildJoinRequestObject>();
        if (row == nullptr) throw std::runtime_error("no invitation there");
        return *row;
    }
    std::vector<int> StoredIds() {
        std::vector<int> ids;
        for (const auto& i : Store().Information) ids.push_back(i.Id);
        return ids;
    }
};

TEST_F(InformationDialog, GuildNoticesComeFirstInListOrderThenTheNoticesRunningNow) {
    // Item 2 has type 9, which must be left out without a gap in the stacking. Item 4 has an empty
    // guild name and no icon, so it falls back to the Player_GuildUnassigned text.
    Store().Information = {Item(1, 1, 7, "Knights", 3, "Alice"), Item(2, 9, 8, "Other", 1, "Nobody"),
                           Item(3, 2, 9, "Rooks", std::nullopt, "Bob"), Item(4, 1, 10, "", std::nullopt, "Carol")};
    Open();
    EXPECT_EQ(Describe(), (std::vector<std::string>{
                              "Invitation: Alice / Knights / icon3",
                              "Expulsion: Bob / Rooks / no icon",
                              "Invitation: Carol / Player_GuildUnassigned / no icon",
                              "Notice: Maintenance notice",
                              "Notice: Winter season",
                          }));
    // Stacked from the content's top edge, one row height apart.
    const auto rows = Rows();
    // Positions are row centres measured downwards: with a row height of h the first row sits at
    // -0.5h, the second at -1.5h and the fifth at -4.5h.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_FLOAT_EQ(rows[i]->GetComponent<eng::RectTransform>()->AnchoredPosition().y,
                        -InformationDialogScene::RowHeight * (static_cast<float>(i) + 0.5f));
    }
    // The expulsion has no buttons and stays in the list.
    Close();
    EXPECT_EQ(StoredIds(), (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(InformationDialog, PlayerAndGuildNamesShowAsTypedWithoutMarkup) {
    const std::string player = "<color=#FF0000>Mallory</color>";
    const std::string guild = "<b>Red</b> <color=#00FF00AA>Hand</color>";
    Store().Information = {Item(1, 1, 7, guild, 3, player), Item(2, 2, 9, guild, 1, player)};
    Open();
    auto* invitation = Rows().at(0)->GetComponent<GuildJoinRequestObject>();
    auto* expulsion = Rows().at(1)->GetComponent<GuildExpulsionObject>();
    ASSERT_NE(invitation, nullptr);
    ASSERT_NE(expulsion, nullptr);
    // Rich text must be off on each of the four labels; with it on, the tags would be rendered as
    // colour and bold instead of being shown.
    for (eng::Text* text : {invitation->UserNameText.Get(), invitation->GuildNameText.Get(), expulsion->UserNameText.Get(),
                            expulsion->GuildNameText.Get()}) {
        ASSERT_NE(text, nullptr);
        EXPECT_FALSE(text->SupportRichText()) << text->GetGameObject().Name();
    }
    EXPECT_EQ(invitation->UserNameText->GetText(), player);
    EXPECT_EQ(expulsion->GuildNameText->GetText(), guild);
}

TEST_F(InformationDialog, ANoticeStartingNowIsListedAndOneEndingNowIsNot) {
    struct Case {
        Common::DateTime now;
        std::vector<std::string> shown;
    };
    // The end is exclusive: the maintenance notice is listed at 23:59:59 on 20 December and gone
    // one second later, at midnight. The last two cases fall outside the running time of both
    // notices, so the list is empty.
    const Case cases[] = {
        {Common::DateTime(2026, 12, 15, 0, 0, 0), {"Notice: Maintenance notice", "Notice: Winter season"}},
        {Common::DateTime(2026, 12, 20, 23, 59, 59), {"Notice: Maintenance notice", "Notice: Winter season"}},
        {Common::DateTime(2026, 12, 21, 0, 0, 0), {"Notice: Winter season"}},
        {Common::DateTime(2026, 11, 24, 23, 59, 59), {}},
        {Common::DateTime(2026, 12, 31, 23, 59, 59), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.now.ToString());
        clock.SetUtcNow(c.now);
        Open();
        EXPECT_EQ(Describe(), c.shown);
        Close();
        EXPECT_EQ(Top(), nullptr);
    }
}

TEST_F(InformationDialog, ANoticesLinkShowsWhenGivenAndOpensOnlyAsAnHttpOrHttpsAddress) {
    struct Case {
        std::optional<std::string> link;
        bool shown;
        bool opens;
    };
    const Case cases[] = {
        {std::nullopt, false, false},
        {"", false, false},
        {"https://example.com/news?id=$PID$", true, true},
        {"http://example.com/a b", true, true},
        {"HTTPS://Example.com/x", true, true},
        {"javascript:alert(1)", true, false},
        {"file:///etc/passwd", true, false},
        {"market://details?id=x", true, false},
        {"intent://scan/#Intent;scheme=x;end", true, false},
        {"mailto:someone@example.com", true, false},
        {"news/today", true, false},
        {"https:///no-host", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link.value_or("(absent)"));
        opened.clear();
        eng::GameObject& row = engine.CreateGameObject("Row");
        auto& notice = row.AddComponent<InformationObject>();
        notice.TitleText = &engine.CreateGameObject("Title", &row.GetTransform()).AddComponent<eng::Text>();
        notice.MessageText = &engine.CreateGameObject("Message", &row.GetTransform()).AddComponent<eng::Text>();
        notice.LinkButtonObject = &engine.CreateGameObject("Link", &row.GetTransform());
        MasterDataDefs::InformationList::Item item;
        item.Title = "Title";
        item.Description = "Body";
        item.Link = c.link;
        notice.SetUI(item);
        EXPECT_EQ(notice.TitleText->GetText(), "Title");
        EXPECT_EQ(notice.MessageText->GetText(), "Body");
        EXPECT_EQ(notice.LinkButtonObject->ActiveSelf(), c.shown);
        // The handler is called directly, so it runs even where the button is hidden and must
        // itself cope with an absent or empty link.
        notice.LinkButtonOnClick();
        if (c.opens) {
            EXPECT_EQ(opened, (std::vector<std::string>{"encoded " + *c.link}));
        } else {
            // gtest evaluates the streamed message just when the check fails, so front() is not
            // reached on an empty vector.
            EXPECT_TRUE(opened.empty()) << opened.front();
        }
        engine.Destroy(row);
    }
}

TEST_F(InformationDialog, AnAnsweredInvitationLeavesTheListAndItsRowWhateverTheAnswer) {
    StartQueue();
    // This refusal serves the approve; the reject further down goes to another endpoint, which has
    // no script in this test.
    server->Script("/guild_member_join", R"([{"status":403,"json":{"reason":"403_1","status":403,"message":"m"}}])");
    Store().Information = {Item(1, 1, 7, "Knights", 3, "Alice"), Item(2, 2, 9, "Rooks", 1, "Bob"),
                           Item(3, 1, 11, "Bishops", 2, "Carol")};
    Open();
    ASSERT_EQ(Rows().size(), 5u);

    // Approve, refused by the server: the refusal shows, and the invitation still goes.
    Invitation(0).ApproveButton->Click();
    ASSERT_TRUE(PumpUntilAnswered("/guild_member_join"));
    Settle();
    ASSERT_EQ(RequestsTo("/guild_member_join").size(), 1u);
    EXPECT_EQ(Zorvane::Json::JsonMapper::ToObject<JS::GuildMemberJoinRequest>(RequestsTo("/guild_member_join")[0].body).GuildId, 7);
    EXPECT_EQ(rows.count("GuildRejectRequestAgain"), 1u);
    if (TopDialog() == "GuildRejectRequestAgain") {
        dynamic_cast<CommonDialogTemplate*>(Top())->OnFirstButton();
        Settle();
    }
    // With Alice gone, Bob moves to index 0 and Carol to index 1, which is why the reject that
    // follows addresses row 1.
    EXPECT_EQ(StoredIds(), (std::vector<int>{2, 3}));
    EXPECT_EQ(Describe().front(), "Expulsion: Bob / Rooks / icon1");

    // Reject, accepted: the same.
    Invitation(1).RejectButton->Click();
    ASSERT_TRUE(PumpUntilAnswered("/guild_member_invite_refuse"));
    Settle();
    EXPECT_EQ(RequestsTo("/guild_member_invite_refuse").size(), 1u);
    EXPECT_EQ(StoredIds(), (std::vector<int>{2}));
    EXPECT_EQ(Describe(), (std::vector<std::string>{"Expulsion: Bob / Rooks / icon1", "Notice: Maintenance notice",
                                                    "Notice: Winter season"}));
    // The rows below the removed one close up: the maintenance notice is now second, so its centre
    // lies 1.5 row heights down, where Carol's was.
    EXPECT_FLOAT_EQ(Rows()[1]->GetComponent<eng::RectTransform>()->AnchoredPosition().y,
                    -InformationDialogScene::RowHeight * 1.5f);
}

TEST_F(InformationDialog, AnInvitationNamingNoGuildCannotBeApprovedButCanBeRejected) {
    StartQueue();
    Store().Information = {Item(5, 1, std::nullopt, "Ghosts", std::nullopt, "Dave")};
    Open();
    Invitation(0).ApproveButton->Click();
    // The absence of a request cannot be waited for, so the queue gets five rounds in which a
    // wrongly sent one could reach the server before the count is read.
    for (int i = 0; i < 5; ++i) {
        queue->Update();
        Frames(1);
        queue->Client().Wait(5);
    }
    EXPECT_EQ(server->Count("/guild_member_join"), 0);
    // Unlike an approve the server refused, one that is not sent leaves the invitation in place.
    EXPECT_EQ(StoredIds(), (std::vector<int>{5}));
    ASSERT_EQ(Describe().front(), "Invitation: Dave / Ghosts / no icon");

    Invitation(0).RejectButton->Click();
    ASSERT_TRUE(PumpUntilAnswered("/guild_member_invite_refuse"));
    Settle();
    EXPECT_TRUE(StoredIds().empty());
    EXPECT_EQ(Describe(), (std::vector<std::string>{"Notice: Maintenance notice", "Notice: Winter season"}));
}

}  // namespace
}  // namespace MenuDialogTesting
