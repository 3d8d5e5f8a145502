// The recommended tab against the game API peer (its league fetches, hidden results, views) and
// sharing: the share check on the items, the popup's message rules and the share calls.

#include "BattleRecordFixture.h"

#include "foundation/TextLength.h"
#include "frame/GenericWidgets.h"
#include "frame/PopupBase.h"
#include "schema/ReplayRecords.h"

namespace BattleRecordTesting {
namespace {

// The JSON of a server replay list of these records, ids from 501.
std::string ReplayList(const std::vector<JS::BattleRecord>& logs) {
    // Each log goes in as JSON text inside the JSON list, so it is escaped twice over and has to
    // be parsed a second time by the reader. Ids follow the position: the first log gets 501, the
    // second 502, even when the list later refuses one of them.
    std::vector<JS::CommonBattleReplayDefinitionsBattleReplay> list;
    for (std::size_t i = 0; i < logs.size(); ++i) {
        JS::CommonBattleReplayDefinitionsBattleReplay replay;
        replay.BattleReplayId = 501 + static_cast<std::int32_t>(i);
        replay.ViewsCount = 3;
        replay.BattleLog = Text(logs[i]);
        list.push_back(std::move(replay));
    }
    return Zorvane::Json::JsonMapper::ToJson(list);
}

// Adds the running request queue and the scripted league answers to the record fixture. The
// sharing tests build on it too, as their calls go through the same queue.
class RecommendTest : public BattleRecordTest {
protected:
    void SetUp() override {
        BattleRecordTest::SetUp();
        StartQueue();
        // The league is a stored preference, so it is set here to give each test the same starting
        // point.
        PlayerPrefs::SetRecommendBattleReplayLeague(1);
    }
    void Script(const std::vector<JS::BattleRecord>& logs) { server->Replays(ReplayList(logs)); }
    // Frames of `seconds` in steps of 0.1 s with the queue running.
    void Run(double seconds) {
        // The small tolerance absorbs rounding. Ten additions of 0.1 give slightly less than 1.0,
        // so Run(1.0) would take an eleventh step without it and shift the timing checks.
        for (double t = 0; t < seconds - 1e-9; t += 0.1) {
            // Each step updates the queue before the frame and then gives the client a moment to
            // work, so answers can arrive between steps.
            queue->Update();
            engine.Step(0.1f);
            queue->Client().Wait(5);
        }
    }
    int Requests() { return server->Count("/recommend_battle_replay_get"); }
    // Lists the leagues in the order they were asked for. A request without a league shows up as
    // -1, which no expected list contains.
    std::vector<std::int32_t> RequestedLeagues() {
        std::vector<std::int32_t> out;
        for (const auto& r : server->Requests()) {
            if (r.path != "/recommend_battle_replay_get") continue;
            const auto body = Zorvane::Json::JsonMapper::ToObject<JS::RecommendBattleReplayGetRequest>(r.body);
            out.push_back(body.League.value_or(-1));
        }
        return out;
    }
};

// A league is asked for after it has stayed selected for half a second. The test leaves one early,
// lets the next run its course, then goes back and forth to tell a new fetch from a remembered
// answer.
TEST_F(RecommendTest, ALeagueLeftWithinHalfASecondIsNeverAskedForAndARevisitedOneNotAgain) {
    Script({MakeRecord(2, 1, "c", {700, 701})});
    BattleRecordScene::Go(RecordType::RecommendSingle);
    // Short frames: the wait starts when the screen is set up, during the screen change.
    for (int i = 0; i < 500 && (BattleRecordScene::Instance() == nullptr || BattleRecordScene::Instance()->CurrentId() != 2); ++i) {
        Frames(1, 0.01f);
    }
    ASSERT_NE(BattleRecordScene::Instance(), nullptr);
    BattleRecordScene& screen = *BattleRecordScene::Instance();
    EXPECT_TRUE(screen.SpinnerObject->ActiveSelf());
    // Thirty frames of 0.01 s make 0.3 s, still inside the wait of league 1.
    Frames(30, 0.01f);
    screen.NextLeagueButtonOnClick();  // league 1 left before its wait ended
    // Another 0.3 s brings the total past half a second since the screen opened, but not since the
    // change of league. A request here would mean that the first wait had not been dropped or that
    // the second had ended too soon.
    Run(0.3);
    EXPECT_EQ(Requests(), 0);
    ASSERT_TRUE(PumpUntilAnswered("/recommend_battle_replay_get"));
    Run(0.2);
    EXPECT_EQ(RequestedLeagues(), std::vector<std::int32_t>{2});
    EXPECT_FALSE(screen.IsRecommendGetCalled(1));
    ASSERT_EQ(screen.RecommendSingleObjects().size(), 1u);
    EXPECT_FALSE(screen.SpinnerObject->ActiveSelf());

    // Back to league 1 (asked now), then to league 2 again: shown from the visit's answers.
    server->Script("/recommend_battle_replay_get", R"([{"extra":{"data":[]}}])");
    // League 1 was left before it was asked for, so this visit does send a request, and its empty
    // answer brings up the notice.
    screen.PrevLeagueButtonOnClick();
    // The count covers the whole test: the answer for league 2 was the first.
    ASSERT_TRUE(PumpUntilAnswered("/recommend_battle_replay_get", 2));
    Run(0.2);
    EXPECT_TRUE(screen.NoticeTextObject->ActiveSelf());
    // The item of league 2 is hidden and not destroyed, which lets it come back later without a
    // fetch.
    EXPECT_FALSE(screen.RecommendSingleObjects()[0]->GetGameObject().ActiveSelf());
    screen.NextLeagueButtonOnClick();
    // Checked before any frame runs: a league already answered must show its items at once,
    // without a spinner.
    EXPECT_FALSE(screen.SpinnerObject->ActiveSelf());
    // Twice the half-second wait, so a repeated request for league 2 would have been sent by now
    // and would appear in the list.
    Run(1.0);
    EXPECT_EQ(RequestedLeagues(), (std::vector<std::int32_t>{2, 1}));
    EXPECT_TRUE(screen.RecommendSingleObjects()[0]->GetGameObject().ActiveSelf());
    EXPECT_FALSE(screen.NoticeTextObject->ActiveSelf());
}

// The points, the win mark and the background would each give the result away, so all three are
// checked before and after watching.
TEST_F(RecommendTest, ARecommendedReplayHidesItsResultUntilWatchedAndReportsOneView) {
    JS::BattleRecord won = MakeRecord(2, 1, "c", {700, 701});
    // The second side wins, so the win mark to look for is the one in block 1.
    won.WinnerTeamId = 1;
    Script({won, MakeRecord(4, 2, "c", {1, 2, 3, 4})});
    BattleRecordScene& screen = Open(RecordType::RecommendSingle);
    ASSERT_TRUE(PumpUntilAnswered("/recommend_battle_replay_get"));
    Run(0.2);
    // The four-player log gives no item.
    ASSERT_EQ(screen.RecommendSingleObjects().size(), 1u);
    BattleRecordRecommendSingleObject& item = *screen.RecommendSingleObjects()[0];
    const auto point = [&](std::size_t side) { return item.playerRecord[side].BattlePointText->GetText(); };
    EXPECT_EQ(point(0), "???");
    EXPECT_EQ(point(1), "???");
    EXPECT_FALSE(item.playerRecord[1].WinTextObject->ActiveSelf());
    // Sprite 2 is the one that own replays show when neither side wins, so it gives no hint of the
    // winner.
    EXPECT_EQ(item.BattlePointBackground->GetSprite(), item.BattlePointBackgroundSprites[2]);
    EXPECT_EQ(item.ViewCountText->GetText(), "3 views");

    item.ShowButtonOnClick();
    // The second press plays the replay again but must not report a second view.
    item.ShowButtonOnClick();
    ASSERT_EQ(replays.size(), 2u);
    EXPECT_EQ(replays[0].Back, BattleRecordServices::LoadScene::BattleRecordRecommendSingle);
    EXPECT_TRUE(records->IsViewingRecord(501));
    ASSERT_TRUE(PumpUntilAnswered("/battle_replay_view"));
    EXPECT_EQ(server->Count("/battle_replay_view"), 1);

    // Watching marks the replay in the store; this call makes the existing item draw itself again
    // from that mark and reveal the result.
    screen.BattleRecordStatusChanged();
    EXPECT_EQ(point(0), "1200");
    EXPECT_EQ(point(1), "900");
    EXPECT_TRUE(item.playerRecord[1].WinTextObject->ActiveSelf());
}

// ---- sharing --------------------------------------------------------------------------------------

class ShareTest : public RecommendTest {
protected:
    // Stores one own replay and returns its item on a freshly opened screen. The test must have no
    // other two-player replay stored, since exactly one item is expected. The check is an EXPECT
    // because ASSERT cannot be used in a function that returns a value.
    BattleRecordSingleObject& OwnItem(std::int32_t battleId = 31) {
        AddSingle(MakeRecord(2, battleId, "c", {kLocalPlayer}));
        BattleRecordScene& screen = Open(RecordType::Single);
        Frames(2);
        EXPECT_EQ(screen.SingleObjects().size(), 1u);
        return *screen.SingleObjects()[0];
    }
    // The popup opens over some frames, so they are run before the instance is read. The result is
    // null when no popup came.
    BattleRecordShareDialogScene* Dialog() {
        Settle();
        return BattleRecordShareDialogScene::Instance();
    }
    // Asks for the handler's own enabled state. A button that is off in this sense can still take
    // a press, which the guild test below makes use of.
    static bool Enabled(const eng::ObjectRef<eng::GameObject>& button) {
        return Common::ButtonHandler::GetCustomEnable(*button);
    }
};

// The emoji cases settle which unit is counted. Sixty-four of them are 64 characters and 256 bytes
// but 128 UTF-16 units: counting bytes would refuse them, and counting characters would let one
// more letter pass.
TEST_F(ShareTest, TheMessageRulesCountUtf16UnitsAndNameTheirErrors) {
    const std::string sixtyFour(64, 'a');
    const std::string grin = "\xF0\x9F\x98\x80";  // two code units
    std::string units128;
    for (int i = 0; i < 64; ++i) units128 += grin;
    const struct {
        const char* name;
        std::string message;
        std::string error;
    } cases[] = {
        {"128 units", sixtyFour + sixtyFour, ""},
        {"64 pairs", units128, ""},
        {"129 units", sixtyFour + sixtyFour + "b", "max 128"},
        {"64 pairs and one", units128 + "b", "max 128"},
        {"blanks", "  \t\xE3\x80\x80 ", "Record_RecommendedMessageError01"},
        {"empty", "", "Record_RecommendedMessageError02"},
        {"markup", "<b>gg</b>", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty error means that the message may be sent. Blank and empty messages are both
        // refused, each with its own text.
        EXPECT_EQ(BattleRecordShareDialogScene::MessageError(c.message), c.error);
    }
}

TEST_F(ShareTest, TheKeyboardsTextDrivesTheCounterAndTheButton) {
    BattleRecordSingleObject& item = OwnItem();
    item.ShareButtonOnClick();
    BattleRecordShareDialogScene* dialog = Dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->BattleId(), 31);
    EXPECT_TRUE(dialog->IsLocal());
    EXPECT_EQ(dialog->Message(), "Record_RecommendedMessage");
    // The default message appears as its localization key, which has 25 characters.
    EXPECT_EQ(dialog->InputLengthText->GetText(), "25/128");
    EXPECT_TRUE(Enabled(dialog->ShareButton));

    auto& keyboard = engine.Extension<eng::TouchScreenKeyboard>();
    // The length and the content are judged apart: 129 characters colour the counter and switch
    // the button off, while three blanks switch the button off and leave the counter's colour
    // alone.
    const struct {
        std::string text;
        bool enabled;
        eng::Color counter;
    } steps[] = {
        {std::string(129, 'x'), false, BattleRecordShareDialogScene::CounterOverColor},
        {std::string(128, 'x'), true, BattleRecordShareDialogScene::CounterColor},
        {"   ", false, BattleRecordShareDialogScene::CounterColor},
        {"<color=red>hi</color>", true, BattleRecordShareDialogScene::CounterColor},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.text);
        // A cancelled keyboard leaves the message.
        const std::string kept = dialog->Message();
        dialog->ShareMessageInputButtonOnClick();
        Frames(1);
        ASSERT_TRUE(keyboard.Visible());
        EXPECT_EQ(keyboard.Text(), kept);
        // Opening the keyboard again with another text stands in for typing.
        keyboard.Open(s.text);
        keyboard.Cancel();
        // The popup notices the end of the input in a later frame, so the message is checked after
        // two.
        Frames(2);
        EXPECT_EQ(dialog->Message(), kept);

        dialog->ShareMessageInputButtonOnClick();
        Frames(1);
        keyboard.Open(s.text);
        keyboard.Done();
        Frames(2);
        // An overlong text is kept as the message and not cut; it is the button that stops it from
        // being sent.
        EXPECT_EQ(dialog->Message(), s.text);
        // The size in bytes equals the UTF-16 length here because the texts are plain ASCII.
        EXPECT_EQ(dialog->InputLengthText->GetText(), std::to_string(s.text.size()) + "/128");
        EXPECT_EQ(dialog->InputLengthText->GetColor(), s.counter);
        EXPECT_EQ(Enabled(dialog->ShareButton), s.enabled);
        EXPECT_FALSE(dialog->MessageText->SupportRichText());
    }
}

// Follows one share from the press to the server's answer, then tries a second replay at chosen
// times after it.
TEST_F(ShareTest, ASuccessfulShareClosesWithABlueToastDisablesTheButtonAndHoldsTheNextFortySeconds) {
    BattleRecordSingleObject& item = OwnItem();
    EXPECT_TRUE(Enabled(item.ShareButton));
    item.ShareButtonOnClick();
    ASSERT_NE(Dialog(), nullptr);
    Dialog()->ShareButtonOnClick();
    ASSERT_TRUE(PumpUntilAnswered("/battle_replay_local_share"));
    Settle();
    EXPECT_EQ(BattleRecordShareDialogScene::Instance(), nullptr);
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0].Message, "Record_ToastSingle");
    EXPECT_EQ(toasts[0].Color, eng::Color(0, 0, 1, 1));
    EXPECT_TRUE(records->IsSharingLocalRecord(31));
    EXPECT_FALSE(Enabled(item.ShareButton));
    // The share must be the latest request the server received, as its body is taken from the end
    // of the list.
    const auto body = Zorvane::Json::JsonMapper::ToObject<JS::BattleReplayLocalShareRequest>(
        server->Requests().back().body);
    EXPECT_EQ(body.PlayerBattleId, 31);
    EXPECT_EQ(body.ShareMessage, "Record_RecommendedMessage");

    // Another replay: held for the seconds left, whole seconds, then the popup opens.
    AddSingle(MakeRecord(2, 32, "d", {kLocalPlayer}));
    BattleRecordScene& screen = Open(RecordType::Single);
    Frames(3);
    BattleRecordSingleObject* other = nullptr;
    // Looked up by battle id, since the list is sorted and the position of the new replay is not
    // fixed by the order of storing.
    for (auto* i : screen.SingleObjects()) {
        if (i->Shown().PlayerBattleId == 32) other = i;
    }
    ASSERT_NE(other, nullptr);
    const struct {
        double after;
        const char* toast;
    } waits[] = {{0.5, "wait 39"}, {39.2, "wait 0"}};
    const Common::DateTime shared = PlayerPrefs::UtcDateTime();
    for (const auto& w : waits) {
        SCOPED_TRACE(w.toast);
        // Each time is set from the same starting point, so the waits do not add up.
        clock.SetUtcNow(shared.AddSeconds(w.after));
        toasts.clear();
        other->ShareButtonOnClick();
        ASSERT_EQ(toasts.size(), 1u);
        EXPECT_EQ(toasts[0].Message, w.toast);
        EXPECT_EQ(toasts[0].Color, eng::Color(1, 1, 1, 1));
    }
    // Exactly forty seconds is the first moment that is allowed again, and the popup opens in
    // place of a toast.
    clock.SetUtcNow(shared.AddSeconds(40));
    other->ShareButtonOnClick();
    ASSERT_NE(Dialog(), nullptr);
    EXPECT_EQ(BattleRecordShareDialogScene::Instance()->BattleId(), 32);
}

// A replay shared before and a share that went through end in the same mark on the item, but a
// refusal must not start a new waiting period.
TEST_F(ShareTest, ASecondShareTheServerRefusesMarksTheReplayAndKeepsTheSpacing) {
    server->RefuseRepeatedShares();
    server->Replays(ReplayList({MakeRecord(2, 1, "c", {700, 701})}));
    BattleRecordScene& screen = Open(RecordType::RecommendSingle);
    ASSERT_TRUE(PumpUntilAnswered("/recommend_battle_replay_get"));
    Run(0.2);
    ASSERT_EQ(screen.RecommendSingleObjects().size(), 1u);
    BattleRecordRecommendSingleObject& item = *screen.RecommendSingleObjects()[0];
    // The count is the total of share calls answered so far, so the second share passes 2. Toasts
    // are cleared first to make sure that the one found belongs to this share.
    const auto share = [&](int count) {
        toasts.clear();
        item.ShareButtonOnClick();
        ASSERT_NE(Dialog(), nullptr);
        EXPECT_FALSE(BattleRecordShareDialogScene::Instance()->IsLocal());
        BattleRecordShareDialogScene::Instance()->ShareButtonOnClick();
        ASSERT_TRUE(PumpUntilAnswered("/battle_replay_recommend_share", count));
        Settle();
        EXPECT_EQ(BattleRecordShareDialogScene::Instance(), nullptr);
        ASSERT_EQ(toasts.size(), 1u);
    };
    share(1);
    EXPECT_EQ(toasts[0].Message, "Record_ToastSingle");
    const std::string first = PlayerPrefs::BattleReplayLastSharingDateTime();

    // Forgotten on this device (the store's reset keeps the last share's time), shared again later:
    // the server refuses it as shared before.
    records->DeleteAllRecord();
    screen.BattleRecordStatusChanged();
    EXPECT_TRUE(Enabled(item.ShareButton));
    // One second more than the forty that a share holds back the next, as the time of the first
    // share is still stored.
    clock.Advance(Common::TimeSpan::FromSeconds(41));
    share(2);
    EXPECT_EQ(toasts[0].Message, "Record_ToastAlreadySingle");
    EXPECT_EQ(toasts[0].Color, eng::Color(1, 0, 0, 1));
    // The refusal tells the device what it had forgotten, so the replay is marked as shared and
    // its button goes off.
    EXPECT_TRUE(records->IsSharingRecommendRecord(501));
    EXPECT_FALSE(Enabled(item.ShareButton));
    // The stored time still belongs to the first share, although the second came 41 seconds later.
    EXPECT_EQ(PlayerPrefs::BattleReplayLastSharingDateTime(), first);
}

// In both cases the popup closes without a call to the server, so the replay must stay free to be
// shared later.
TEST_F(ShareTest, AShareRefusedBeforeSendingLeavesTheReplayUnsharedAndItsButtonOn) {
    const struct {
        const char* name;
        std::int32_t battleId;
        bool loggedOn;
    } cases[] = {{"logged out", 31, false}, {"no battle id", 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        toasts.clear();
        BattleRecordSingleObject& item = OwnItem(c.battleId);
        // The session changes after the item has been made, so that the list is still built for
        // the local player. The id -1 stands for being logged out.
        Utilities::Session().UpdatePlayerID(c.loggedOn ? kLocalPlayer : -1);
        item.ShareButtonOnClick();
        ASSERT_NE(Dialog(), nullptr);
        BattleRecordShareDialogScene::Instance()->ShareButtonOnClick();
        Settle();
        // Gives the queue time to send a request, so that the count of zero below means something.
        Run(0.5);
        EXPECT_EQ(BattleRecordShareDialogScene::Instance(), nullptr);
        EXPECT_FALSE(records->IsSharingLocalRecord(c.battleId));
        BattleRecordScene::Instance()->BattleRecordStatusChanged();
        EXPECT_TRUE(Enabled(item.ShareButton));
        EXPECT_EQ(server->Count("/battle_replay_local_share"), 0);
        // Both lines prepare the next round: the player is logged on again, and the store is
        // emptied because OwnItem expects a single item.
        Utilities::Session().UpdatePlayerID(kLocalPlayer);
        records->DeleteAllRecord();
    }
}

TEST_F(ShareTest, OutsideAGuildEveryShareButtonIsOffAndItsFirstPressSaysSo) {
    std::vector<std::string> shown;
    // The message for a switched-off button comes through the widget services and not through the
    // toasts, so it is collected separately.
    Common::WidgetServices::Current().ShowWhiteMessage = [&](const std::string& m) { shown.push_back(m); };
    Common::WidgetServices::Current().LocalizedText = [](const std::string& key) { return key; };
    // The guild is removed before the screen opens, so the item is built with its share button
    // already off.
    Store().Player.GuildId.reset();
    BattleRecordSingleObject& item = OwnItem();
    EXPECT_FALSE(Enabled(item.ShareButton));
    // Pressed through the button component and not by calling the item's handler, so the press
    // passes the enabled check that produces the message.
    item.ShareButton->GetComponent<eng::Button>()->Click();
    Settle();
    // The callback refers to a local of this test, so both services are cleared before the checks
    // and before that local goes away.
    Common::WidgetServices::Current().ShowWhiteMessage = nullptr;
    Common::WidgetServices::Current().LocalizedText = nullptr;
    EXPECT_EQ(BattleRecordShareDialogScene::Instance(), nullptr);
    EXPECT_EQ(shown, std::vector<std::string>{"Record_ToastGuildNotParticipating"});
    EXPECT_TRUE(toasts.empty());
}

}  // namespace
}  // namespace BattleRecordTesting
