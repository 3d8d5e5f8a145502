// The settings popup's transfer-code flow against the loopback game API peer: no game-service id
// asks to sign in, the choice's second button asks the server for a code and shows it, a code
// refused as handed over says so. The code is shown, never logged.

#include "MenuDialogFixture.h"
#include "menu/InheritanceCodeDialogScene.h"
#include "webapi/ApiLog.h"

namespace MenuDialogTesting {
namespace {

class InheritanceCodeIssuingTest : public MenuDialogTest {
protected:
    CommonDialogTemplate& TopTemplate() {
        auto* dialog = dynamic_cast<CommonDialogTemplate*>(Top());
        if (dialog == nullptr) throw std::runtime_error("no data-driven dialog on top");
        return *dialog;
    }
    void OpenChoice() {
        PlayerPrefs::SetGameServiceUserId(std::string("g-42"));
        InheritanceCodeIssuing::InheritanceCodeOnClick();
        Settle();
        ASSERT_EQ(TopDialog(), "InheritingiosChoice");
    }
};

TEST_F(InheritanceCodeIssuingTest, WithoutAGameServiceIdTheFlowOnlyAsksToSignIn) {
    StartQueue();
    for (const std::optional<std::string>& id : {std::optional<std::string>(), std::optional<std::string>("")}) {
        PlayerPrefs::SetGameServiceUserId(id);
        InheritanceCodeIssuing::InheritanceCodeOnClick();
        Settle();
        EXPECT_EQ(TopDialog(), "InheritingGooglePlaySignIn");
        TopTemplate().OnFirstButton();
        Settle();
        EXPECT_EQ(Top(), nullptr);
    }
    queue->Update();
    EXPECT_EQ(server->Count("/player_transfer_code_create"), 0);
}

TEST_F(InheritanceCodeIssuingTest, TheChoicesFirstButtonExplainsAndItsCloseButtonDoesNothing) {
    StartQueue();
    OpenChoice();
    TopTemplate().OnFirstButton();
    Settle();
    EXPECT_EQ(TopDialog(), "InheritingGooglePlayExplanatory");
    TopTemplate().OnSecondButton();
    Settle();
    EXPECT_EQ(Top(), nullptr);

    OpenChoice();
    TopTemplate().OnCloseButton();
    Settle();
    EXPECT_EQ(Top(), nullptr);
    queue->Update();
    EXPECT_EQ(server->Count("/player_transfer_code_create"), 0);
}

TEST_F(InheritanceCodeIssuingTest, TheSecondButtonShowsTheServersCodeWhichNoLogHolds) {
    StartQueue();
    server->Script("/player_transfer_code_create", R"([{"extra":{"code":"QX7KM2PL9RTW"}}])");
    OpenChoice();
    TopTemplate().OnSecondButton();
    // Sent without the input lock: nothing but the popups' own animations ever holds it.
    std::vector<std::string> locks;
    ASSERT_TRUE(PumpUntil([&] {
        for (const auto& [key, lock] : Controller().InputMask->Debug_GetInputMaskKeys()) {
            if (!key.starts_with("Popup") && key != "InheritanceCodeDialog") locks.push_back(key);
        }
        return InheritanceCodeDialogScene::Instance() != nullptr;
    }));
    EXPECT_TRUE(locks.empty()) << locks.front();
    Settle();
    ASSERT_EQ(Top(), InheritanceCodeDialogScene::Instance());
    EXPECT_EQ(InheritanceCodeDialogScene::Instance()->InheritanceCode->GetText(), "QX7K M2PL 9RTW");
    ASSERT_EQ(RequestsTo("/player_transfer_code_create").size(), 1u);

    // Neither the client's log, the engine's, nor the debug request log's view of the reply holds it.
    EXPECT_FALSE(Logged("QX7KM2PL9RTW"));
    EXPECT_FALSE(Logged("QX7K M2PL 9RTW"));
    EXPECT_EQ(ApiLog::RedactBody(R"({"code":"QX7KM2PL9RTW"})").find("QX7KM2PL9RTW"), std::string::npos);
}

TEST_F(InheritanceCodeIssuingTest, ACodeRefusedAsHandedOverSaysSoAndShowsNoCode) {
    StartQueue();
    server->Script("/player_transfer_code_create", R"([{"status":400,"json":{"reason":"400_5","status":400,"message":"m"}}])");
    OpenChoice();
    TopTemplate().OnSecondButton();
    ASSERT_TRUE(PumpUntil([&] { return TopDialog() == "InheritingHandedOver"; }));
    EXPECT_EQ(InheritanceCodeDialogScene::Instance(), nullptr);
    TopTemplate().OnFirstButton();
    Settle();
    EXPECT_EQ(Top(), nullptr);
}

}  // namespace
}  // namespace MenuDialogTesting
