#pragma once
// The settings popup of the menu: six switches stored in the preferences the moment they change
// (music, sound effects, emotes, chest notifications, card-request notifications, video offers),
// information buttons that open their data-driven dialogs, and the buttons for the language, the
// player name and the account-transfer code. It keeps no state: the preferences are the state.

#include "foundation/Event.h"
#include "frame/GenericWidgets.h"
#include "frame/PopupBase.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/Widgets.h"

#include <string_view>

namespace Modules::Menu {

namespace eng = Platform::Engine;

class SettingDialogScene : public eng::Cloneable<SettingDialogScene, Popup0Arg<SettingDialogScene>> {
public:
    static constexpr std::string_view TypeName = "SettingDialogScene";
    static constexpr std::string_view HomeBgm = "Bgm_Home";
    // The tint of the transfer-code button for a player without a game-service id.
    static constexpr eng::Color DisabledTint{0.5f, 0.5f, 0.5f, 1};

    // Scene content.
    eng::ObjectRef<eng::Text> LanguageButtonText;
    eng::ObjectRef<eng::Text> DataLinkageText;
    eng::ObjectRef<eng::Text> DataLinkageButtonText;
    eng::ObjectRef<Common::ToggleBehavior> BGMToggle;
    eng::ObjectRef<Common::ToggleBehavior> SEToggle;
    eng::ObjectRef<Common::ToggleBehavior> EmotionToggle;
    eng::ObjectRef<Common::ToggleBehavior> BookNoticeToggle;
    eng::ObjectRef<Common::ToggleBehavior> RequestNoticeToggle;
    eng::ObjectRef<Common::ToggleBehavior> VideoAddToggle;
    eng::ObjectRef<eng::Image> InheritanceCodeButtonImage;
    eng::ObjectRef<eng::Button> LanguageButton;
    eng::ObjectRef<eng::Button> PlayerNameChangeButton;
    eng::ObjectRef<eng::Button> InheritanceCodeButton;
    eng::ObjectRef<eng::Button> GameServiceConnectButton;
    eng::ObjectRef<eng::Button> DataLinkageInfoButton;
    eng::ObjectRef<eng::Button> EmotionInfoButton;
    eng::ObjectRef<eng::Button> BookNoticeInfoButton;
    eng::ObjectRef<eng::Button> RequestNoticeInfoButton;
    eng::ObjectRef<eng::Button> VideoAddInfoButton;
    eng::ObjectRef<eng::Button> CloseButton;

    void PopupSetup() override { SetUI(); }
    void PopupTerminate() override {}
    // The language label, the transfer-code tint, then each switch set to its stored value.
    void SetUI();

    // Each writes its preference when the switch differs from it. Music and sound effects then
    // register or drop their interface audio by the stored value, also when nothing was written.
    void BGMToggleOnSwitch();
    void SEToggleOnSwitch();
    void EmotionToggleOnSwitch();
    void BookNoticeToggleOnSwitch();
    void RequestNoticeToggleOnSwitch();
    void VideoAddToggleOnSwitch();

    void DataLinkageInfoButtonOnClick();
    void EmotionInfoButtonOnClick();
    void BookNoticeInfoButtonOnClick();
    void RequestNoticeInfoButtonOnClick();
    void VideoAddInfoButtonOnClick();
    void LanguageButtonOnClick();
    void PlayerNameChangeButtonOnClick();
    void InheritanceCodeOnClick();
    void GameServiceConnectButtonOnClick() {}
    void CloseButtonOnClick() { ClosePopup(); }
    void OnClickBackground() override { ClosePopup(); }

    static void Register(eng::Engine& engine);

    SettingDialogScene() = default;
    SettingDialogScene(const SettingDialogScene& o)
        : Cloneable(o), LanguageButtonText(o.LanguageButtonText), DataLinkageText(o.DataLinkageText),
          DataLinkageButtonText(o.DataLinkageButtonText), BGMToggle(o.BGMToggle), SEToggle(o.SEToggle),
          EmotionToggle(o.EmotionToggle), BookNoticeToggle(o.BookNoticeToggle),
          RequestNoticeToggle(o.RequestNoticeToggle), VideoAddToggle(o.VideoAddToggle),
          InheritanceCodeButtonImage(o.InheritanceCodeButtonImage), LanguageButton(o.LanguageButton),
          PlayerNameChangeButton(o.PlayerNameChangeButton), InheritanceCodeButton(o.InheritanceCodeButton),
          GameServiceConnectButton(o.GameServiceConnectButton), DataLinkageInfoButton(o.DataLinkageInfoButton),
          EmotionInfoButton(o.EmotionInfoButton), BookNoticeInfoButton(o.BookNoticeInfoButton),
          RequestNoticeInfoButton(o.RequestNoticeInfoButton), VideoAddInfoButton(o.VideoAddInfoButton),
          CloseButton(o.CloseButton) {}

protected:
    void Awake() override;
    void RemapReferences(const eng::ReferenceMap& map) override;

private:
    Common::Connection _switches[6];
    Common::Connection _clicks[10];
};

}  // namespace Modules::Menu
