#pragma once
// The menu popup behind the home screen's menu button: the way into the settings, the present box,
// free battles, the notices, the help and inquiry pages, the privacy popup and the rankings, with
// three badges. The present and notice badges are decided at set-up and again each time the menu
// shows (it finished opening, or a popup above it closed); the ranking badge at set-up and by the
// ranking button only.

#include "foundation/DateTime.h"
#include "foundation/Event.h"
#include "frame/PopupBase.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/Widgets.h"

#include <cstdint>
#include <string_view>

namespace Modules::Menu {

namespace eng = Platform::Engine;

class MenuDialogScene : public eng::Cloneable<MenuDialogScene, Popup0Arg<MenuDialogScene>> {
public:
    static constexpr std::string_view TypeName = "MenuDialogScene";
    // A present stops counting for the badge this long before its stated end.
    static constexpr Common::TimeSpan PresentBadgeMargin{Common::TimeSpan::TicksPerDay};
    static constexpr std::int32_t PresentWaiting = 1;
    static constexpr std::int32_t GuildInvitation = 1;
    static constexpr std::int32_t RankingTypeGlobal = 1;

    // Scene content. The present badge is the label's parent; the other two badges are optional.
    eng::ObjectRef<eng::Text> PresentBadgeText;
    eng::ObjectRef<eng::GameObject> NoticeBadgeObject;
    eng::ObjectRef<eng::GameObject> RankingBadgeObject;
    eng::ObjectRef<eng::Button> SettingButton;
    eng::ObjectRef<eng::Button> PresentButton;
    eng::ObjectRef<eng::Button> FreeBattleButton;
    eng::ObjectRef<eng::Button> InformationButton;
    eng::ObjectRef<eng::Button> HelpButton;
    eng::ObjectRef<eng::Button> PrivacyButton;
    eng::ObjectRef<eng::Button> InquiryButton;
    eng::ObjectRef<eng::Button> RankingButton;
    eng::ObjectRef<eng::Button> CloseButton;

    void PopupSetup() override;
    void PopupTerminate() override;
    void SetUI();

    // The presents with status 1 whose end, less the margin, lies after now; an end that does not
    // read as a date leaves the present out.
    static std::int32_t CountWaitingPresents(Common::DateTime now);
    // A guild invitation waits, or a notice started after the last check of the notices.
    static bool HasNewInformation();

    void ShowPresentBadge();
    void ShowInformationBadge();
    void ShowRankingBadge();
    void SetNoticeBadgeVisible(bool visible);

    void SettingButtonOnClick();
    void PresentButtonOnClick();
    void FreeBattleButtonOnClick();
    // Opens the notices, then stores now as their last check.
    void InformationButtonOnClick();
    void HelpButtonOnClick();
    void PrivacyButtonOnClick();
    void InquiryButtonOnClick();
    // A showing badge stores the current season as seen and goes out; then the rankings are asked
    // for and, on a reply, shown.
    void RankingButtonOnClick();
    void CloseButtonOnClick() { ClosePopup(); }
    void OnClickBackground() override { ClosePopup(); }

    static void Register(eng::Engine& engine);

    MenuDialogScene() = default;
    MenuDialogScene(const MenuDialogScene& o)
        : Cloneable(o), PresentBadgeText(o.PresentBadgeText), NoticeBadgeObject(o.NoticeBadgeObject),
          RankingBadgeObject(o.RankingBadgeObject), SettingButton(o.SettingButton), PresentButton(o.PresentButton),
          FreeBattleButton(o.FreeBattleButton), InformationButton(o.InformationButton), HelpButton(o.HelpButton),
          PrivacyButton(o.PrivacyButton), InquiryButton(o.InquiryButton), RankingButton(o.RankingButton),
          CloseButton(o.CloseButton) {}

protected:
    void Awake() override;
    void RemapReferences(const eng::ReferenceMap& map) override;

private:
    Common::Connection _onShow;
    Common::Connection _clicks[9];
};

}  // namespace Modules::Menu
