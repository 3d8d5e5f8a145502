/*
 * Opens dialogs the way a player would and checks which one Top() returns afterwards. Settle()
 * runs after each open, click or confirm, and only then is Top() read. A null Top() means that
 * every dialog has closed. The name entry tests count calls of the tutorial callback, and the last
 * test walks through three dialogs opened from buttons on the home scene.
 */
#include "home/HomeFixture.h"

namespace HomeTesting {
namespace {

using Progress::NameEntryDialogScene;

class ProgressDialogs : public HomeTest {};

TEST_F(ProgressDialogs, ConfirmingTheNameEntryTellsTheTutorialAndCloses) {
    int finished = 0;
    TutorialManager::OnNameEntryFinished = [&] { ++finished; };
    // The state is stored before Popup(), so the dialog opens in its tutorial form. The next test
    // stores none and finds an empty name instead of the preset one.
    PlayerPrefs::SetTutorialState(TutorialManager::Value(TutorialManager::Status::SecondBattleFinished));
    NameEntryDialogScene::Popup();
    Settle();
    auto* entry = dynamic_cast<NameEntryDialogScene*>(Top());
    ASSERT_NE(entry, nullptr);
    // While the tutorial runs the name is preset, there is no close button and the background is inert.
    EXPECT_EQ(entry->Name, "Tutorial_PlayerName({0})");
    EXPECT_FALSE(entry->_closeButton->GetGameObject().ActiveSelf());
    entry->OnClickBackground();
    Settle();
    // Stops the test if the background tap closed the dialog, because entry is used again below.
    ASSERT_EQ(Top(), entry);
    entry->Name = "Alba";
    entry->Confirm();
    Settle();
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(Top(), nullptr);
}

TEST_F(ProgressDialogs, AnEmptyNameIsNotConfirmed) {
    int finished = 0;
    TutorialManager::OnNameEntryFinished = [&] { ++finished; };
    NameEntryDialogScene::Popup();
    Settle();
    auto* entry = dynamic_cast<NameEntryDialogScene*>(Top());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->Name, "");
    entry->Confirm();
    Settle();
    EXPECT_EQ(finished, 0);
    // Comparing with the same pointer shows that this very dialog stayed open, not that another
    // one replaced it.
    EXPECT_EQ(Top(), entry);
}

TEST_F(ProgressDialogs, TheLeastPopupsKeepTheirArgumentsAndCloseOnTheirButton) {
    HomeScene& home = OpenHome();
    home.PlayerDetailButton->Click();
    Settle();
    auto* profile = dynamic_cast<Progress::PlayerDetailDialogScene*>(Top());
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile->Args.PlayerData.Player.Name, "Alba");
    EXPECT_TRUE(profile->Args.ShowGuildButton);
    EXPECT_FALSE(profile->Args.GuildMember);
    profile->_closeButton->Click();
    Settle();
    home.MissionButton->Click();
    Settle();
    EXPECT_NE(dynamic_cast<Progress::MissionDialogScene*>(Top()), nullptr);
    // Opening the list has two lasting effects: the first visit is stored as 1, and the mission
    // description on the home scene is hidden.
    EXPECT_EQ(PlayerPrefs::FirstTimeMissionList(), 1);
    EXPECT_FALSE(home.MissionDescription->ActiveSelf());
    dynamic_cast<Progress::MissionDialogScene*>(Top())->_closeButton->Click();
    Settle();
    home.LeagueDetailButton->Click();
    Settle();
    auto* league = dynamic_cast<Progress::LeagueDetailsDialogScene*>(Top());
    ASSERT_NE(league, nullptr);
    EXPECT_FALSE(league->IsLeagueUp);
    league->_closeButton->Click();
    Settle();
    EXPECT_EQ(Top(), nullptr);
}

}  // namespace
}  // namespace HomeTesting
