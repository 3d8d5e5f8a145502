// The settings popup: its switches against the stored preferences and the interface audio, its
// information dialogs, and the buttons leading to the language, the name entry and the transfer
// code.

#include "MenuDialogFixture.h"
#include "frame/GenericWidgets.h"
#include "menu/LanguageDialogScene.h"
#include "menu/SettingDialogScene.h"

#include <stdexcept>

namespace MenuDialogTesting {
namespace {

// Records the volumes the preferences set on the audio categories.
class VolumeHost : public WebApiPrefsHost {
public:
    // The cast drops the fraction to give short texts such as "UiBgm=0", so a volume of 0.5 would
    // also be recorded as 0.
    void SetAudioCategoryVolume(std::string_view category, float volume) override {
        volumes.push_back(std::string(category) + "=" + std::to_string(static_cast<int>(volume)));
    }
    std::vector<std::string> volumes;
};

// Attaches the preferences to a host that records volumes, and lets the frame's audio hooks write
// into one shared list, so the order across different hooks is checked as well. A test opens the
// popup, clears both records, taps a switch and compares.
class SettingDialog : public MenuDialogTest {
protected:
    void SetUp() override {
        MenuDialogTest::SetUp();
        // Detached and attached again with the same store and clock; only the host changes, so
        // volume changes now reach volumeHost.
        PlayerPrefs::Detach();
        PlayerPrefs::Attach(store, clock, volumeHost);
        auto& frame = FrameServices::Current();
        frame.SetupUiBgm = [this] { audio.push_back("setup UiBgm"); };
        frame.SetupCommonUiSe = [this] { audio.push_back("setup UiSe"); };
        frame.UnloadAudioClip = [this](const std::string& c) { audio.push_back("unload " + c); };
        frame.PlayBgm = [this](const std::string& id) { audio.push_back("play " + id); };
        frame.StopAllAudio = [this] { audio.push_back("stop all"); };
        MenuDialogServices::Current().OpenNameEntry = [this] { ++nameEntries; };
    }
    SettingDialogScene& Open() {
        SettingDialogScene::Popup();
        Settle();
        auto* popup = SettingDialogScene::Instance();
        if (popup == nullptr) throw std::runtime_error("the settings did not open");
        return *popup;
    }
    // Flips the switch as a tap does.
    static void Tap(const eng::ObjectRef<Common::ToggleBehavior>& toggle) {
        auto* widget = toggle->GetGameObject().GetComponent<eng::Toggle>();
        // Changing the widget's own state raises its change event, and that is what reaches the
        // popup's handler.
        widget->SetIsOn(!widget->IsOn());
    }
    // Called after Open, so that nothing recorded while the popup opened counts towards the tap.
    void Clear() {
        audio.clear();
        volumeHost.volumes.clear();
    }

    VolumeHost volumeHost;
    std::vector<std::string> audio;
    int nameEntries = 0;
};

TEST_F(SettingDialog, MusicOffStopsEverythingAndDropsTheInterfaceMusicAndOnPlaysTheHomeMusic) {
    SettingDialogScene& popup = Open();
    // Tap only flips, so the first tap means "off" only if the switch starts on.
    ASSERT_TRUE(popup.BGMToggle->IsOn());
    Clear();
    Tap(popup.BGMToggle);
    EXPECT_FALSE(PlayerPrefs::SettingBGM());
    EXPECT_EQ(volumeHost.volumes, (std::vector<std::string>{"UiBgm=0", "BattleBgm=0"}));
    // The order counts: playback stops before UiBgm is unloaded, and further down UiBgm is set up
    // before Bgm_Home is played.
    EXPECT_EQ(audio, (std::vector<std::string>{"stop all", "unload UiBgm"}));
    Clear();
    Tap(popup.BGMToggle);
    EXPECT_TRUE(PlayerPrefs::SettingBGM());
    EXPECT_EQ(volumeHost.volumes, (std::vector<std::string>{"UiBgm=1", "BattleBgm=1"}));
    EXPECT_EQ(audio, (std::vector<std::string>{"setup UiBgm", "play Bgm_Home"}));
}

TEST_F(SettingDialog, SoundEffectsOffMuteAndDropTheInterfaceSoundsAndOnRegisterThemAgain) {
    SettingDialogScene& popup = Open();
    Clear();
    Tap(popup.SEToggle);
    EXPECT_FALSE(PlayerPrefs::SettingSE());
    EXPECT_EQ(volumeHost.volumes, (std::vector<std::string>{"UiSe=0", "BattleSe=0"}));
    // Unlike the music switch, this one must not stop all audio; it just unloads the interface
    // sounds.
    EXPECT_EQ(audio, (std::vector<std::string>{"unload UiSe"}));
    Clear();
    Tap(popup.SEToggle);
    EXPECT_TRUE(PlayerPrefs::SettingSE());
    EXPECT_EQ(volumeHost.volumes, (std::vector<std::string>{"UiSe=1", "BattleSe=1"}));
    EXPECT_EQ(audio, (std::vector<std::string>{"setup UiSe"}));
}

TEST_F(SettingDialog, EachSwitchOpensAtItsStoredValueAndStoresItsChangeOnly) {
    // Ties a switch, by pointer to member, to the getter and setter of its preference. One loop
    // can then run them all, and a switch wired to another's preference fails.
    struct Switch {
        const char* what;
        eng::ObjectRef<Common::ToggleBehavior> SettingDialogScene::*toggle;
        bool (*get)();
        void (*set)(bool);
    };
    const Switch switches[] = {
        {"music", &SettingDialogScene::BGMToggle, &PlayerPrefs::SettingBGM, &PlayerPrefs::SetSettingBGM},
        {"effects", &SettingDialogScene::SEToggle, &PlayerPrefs::SettingSE, &PlayerPrefs::SetSettingSE},
        {"emotes", &SettingDialogScene::EmotionToggle, &PlayerPrefs::SettingEmotion, &PlayerPrefs::SetSettingEmotion},
        {"chests", &SettingDialogScene::BookNoticeToggle, &PlayerPrefs::SettingBookNotice,
         &PlayerPrefs::SetSettingBookNotice},
        {"requests", &SettingDialogScene::RequestNoticeToggle, &PlayerPrefs::SettingRequestNotice,
         &PlayerPrefs::SetSettingRequestNotice},
        {"videos", &SettingDialogScene::VideoAddToggle, &PlayerPrefs::SettingVideoAdd, &PlayerPrefs::SetSettingVideoAdd},
    };
    // Every other switch stored off, so each opens at its own value.
    for (std::size_t i = 0; i < std::size(switches); ++i) switches[i].set(i % 2 == 0);
    // Opened only after the values are stored, because the switches take their positions from
    // them.
    SettingDialogScene& popup = Open();
    for (std::size_t i = 0; i < std::size(switches); ++i) {
        const Switch& s = switches[i];
        const bool stored = i % 2 == 0;
        EXPECT_EQ((popup.*s.toggle)->IsOn(), stored) << s.what;
        store.ResetCounts();
        Tap(popup.*s.toggle);
        EXPECT_EQ(s.get(), !stored) << s.what;
        // One tap, one write: a tap that also stored a neighbouring preference would count 2.
        EXPECT_EQ(store.WriteCount(), 1) << s.what;
        // The second tap tests the other direction: a switch stored on goes off and on again, one
        // stored off goes on and off again.
        Tap(popup.*s.toggle);
        EXPECT_EQ(s.get(), stored) << s.what;
    }
}

TEST_F(SettingDialog, ASwitchEventReportingTheStoredValueWritesNothingYetRunsTheAudioBranch) {
    PlayerPrefs::SetSettingSE(false);
    SettingDialogScene& popup = Open();
    Clear();
    store.ResetCounts();
    // The handlers are called directly, with no flip before. Music is on and effects are off, so
    // one takes the "on" branch, setting up and playing, and the other the "off" branch,
    // unloading.
    popup.BGMToggleOnSwitch();
    popup.SEToggleOnSwitch();
    popup.EmotionToggleOnSwitch();
    popup.VideoAddToggleOnSwitch();
    EXPECT_EQ(store.WriteCount(), 0);
    // Volumes follow a changed preference, while the audio hooks below run even without a change.
    EXPECT_TRUE(volumeHost.volumes.empty());
    EXPECT_EQ(audio, (std::vector<std::string>{"setup UiBgm", "play Bgm_Home", "unload UiSe"}));
}

TEST_F(SettingDialog, TheLanguageLabelAndTheTransferButtonFollowTheGameServiceId) {
    // No id, an empty id and a real one: the first two must both grey the transfer button.
    for (const std::optional<std::string>& id : {std::optional<std::string>(), std::optional<std::string>(""),
                                                 std::optional<std::string>("g-42")}) {
        // Stored before Open, so that each pass shows a popup opened with its own id.
        PlayerPrefs::SetGameServiceUserId(id);
        SettingDialogScene& popup = Open();
        EXPECT_EQ(popup.LanguageButtonText->GetText(), "Language_LanguageSetting");
        const eng::Color tint = popup.InheritanceCodeButtonImage->GetColor();
        // Alpha is left out; only red, green and blue decide whether the button is grey.
        const bool grey = tint.r == SettingDialogScene::DisabledTint.r && tint.g == SettingDialogScene::DisabledTint.g &&
                          tint.b == SettingDialogScene::DisabledTint.b;
        EXPECT_EQ(grey, !id || id->empty()) << id.value_or("(none)");
        popup.CloseButton->Click();
        Settle();
        ASSERT_EQ(Top(), nullptr);
    }
}

TEST_F(SettingDialog, InformationButtonsOpenTheirDialogsWhichAnyButtonCloses) {
    SettingDialogScene& popup = Open();
    struct Case {
        eng::Button* button;
        const char* dialog;
    };
    const Case cases[] = {{popup.DataLinkageInfoButton.Get(), "Inheriting"},
                          {popup.EmotionInfoButton.Get(), "EmotionDescription"},
                          {popup.BookNoticeInfoButton.Get(), "BookNoticeDescription"},
                          {popup.RequestNoticeInfoButton.Get(), "CharacterNoticeDescription"},
                          {popup.VideoAddInfoButton.Get(), "MoviePlaybackDescription"}};
    int press = 0;
    for (const Case& c : cases) {
        c.button->Click();
        Settle();
        // Fatal, because the cast below relies on a data-driven dialog being on top.
        ASSERT_EQ(TopDialog(), c.dialog);
        auto* dialog = dynamic_cast<CommonDialogTemplate*>(Top());
        // Rotates through the ways to close: over the five dialogs this gives first, second,
        // close, first, second.
        switch (press++ % 3) {
            case 0: dialog->OnFirstButton(); break;
            case 1: dialog->OnSecondButton(); break;
            default: dialog->OnCloseButton(); break;
        }
        Settle();
        EXPECT_EQ(Top(), &popup) << c.dialog;
    }
}

TEST_F(SettingDialog, TheButtonsLeadToTheLanguageTheNameEntryAndTheTransferCode) {
    SettingDialogScene& popup = Open();
    popup.LanguageButton->Click();
    Settle();
    ASSERT_NE(LanguageDialogScene::Instance(), nullptr);
    EXPECT_EQ(Top(), LanguageDialogScene::Instance());
    LanguageDialogScene::Instance()->CloseButton->Click();
    Settle();
    EXPECT_EQ(Top(), &popup);

    popup.PlayerNameChangeButton->Click();
    // The hook runs within the click, so no frames are needed before the check.
    EXPECT_EQ(nameEntries, 1);
    popup.GameServiceConnectButton->Click();
    Settle();
    // The connect button must leave the settings on top, with no popup over them.
    EXPECT_EQ(Top(), &popup);

    // Without a game-service id the transfer flow asks to sign in first.
    PlayerPrefs::SetGameServiceUserId(std::string());
    popup.InheritanceCodeButton->Click();
    Settle();
    EXPECT_EQ(TopDialog(), "InheritingGooglePlaySignIn");
    // The sign-in question must be gone first, so that closing the settings leaves the stack
    // empty.
    dynamic_cast<CommonDialogTemplate*>(Top())->OnFirstButton();
    Settle();
    popup.OnClickBackground();
    Settle();
    EXPECT_EQ(Top(), nullptr);
}

}  // namespace
}  // namespace MenuDialogTesting
