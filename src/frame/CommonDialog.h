#pragma once
// The data-driven dialogs. Every message box is a copy of one prototype, the template dialog,
// filled from a row of the master-data dialog table named by a fixed key (or from a ready
// CommonDialogArg). The copy opens as the popup "CommonDialogArg": the controller knows it by that
// name, runs its set-up at once (no scene is loaded) and never queues it behind another template.
// Texts follow the player's locale ("ja": the Japanese columns, anything else English); a text
// whose placeholders do not fit the values is shown unchanged. A pressed button goes to the
// caller's callback, which closes the dialog itself; without a callback the dialog closes.

#include "foundation/Event.h"
#include "frame/ComponentSingleton.h"
#include "frame/PopupBase.h"
#include "localization/LocalizerRegistry.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/Widgets.h"
#include "schema/Dialog.h"
#include "webapi/WebAPIHost.h"

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Modules {

using ResultDelegate = std::function<void(PopupBase& dialog, ButtonCode code)>;

struct CommonDialogArg {
    std::string TitleText;
    std::string MainText;
    std::string FirstButtonText;
    std::string SecondButtonText;
    bool IsTwoButton = false;
    bool EnableCloseButton = false;
    bool IsError = false;
    bool IsErrorLayer = false;
};

// What the dialogs read from other subsystems; each unbound member takes the client's own source
// (the master data's dialog table, PlayerPrefs.Locale, the string table and its registry).
struct CommonDialogServices {
    std::function<const Zorvane::JsonSchema::Dialog*(std::string_view name)> FindDialog;
    std::function<std::string()> Locale;
    std::function<std::string(std::string_view key)> Text;
    std::function<Zorvane::Common::LocalizerRegistry*()> Registry;

    static CommonDialogServices& Current();
};

// `text` with "{0}", "{1}"... filled from `values`; unchanged when it is not a valid format for
// them; an absent text stays absent.
std::optional<std::string> SafeFormat(const std::optional<std::string>& text, std::span<const std::string> values);

class CommonDialogTemplate : public Platform::Engine::Cloneable<CommonDialogTemplate, PopupBase>,
                             public Zorvane::Common::ILocalizer {
public:
    static constexpr std::string_view TypeName = "CommonDialogArg";
    // Drawn on an error title: a light red, legible on the dialog's dark window (about 5.9 : 1).
    static constexpr Platform::Engine::Color ErrorTitleColor{1, 0.45f, 0.45f, 1};

    // Template content.
    Platform::Engine::ObjectRef<Platform::Engine::ScrollRect> ScrollRect;
    Platform::Engine::ObjectRef<Platform::Engine::Text> TitleText;
    Platform::Engine::ObjectRef<Platform::Engine::Text> MainText;
    Platform::Engine::ObjectRef<Platform::Engine::Text> Button1Text;
    Platform::Engine::ObjectRef<Platform::Engine::Text> Button2_1Text;
    Platform::Engine::ObjectRef<Platform::Engine::Text> Button2_2Text;
    Platform::Engine::ObjectRef<Platform::Engine::Button> Button1;
    Platform::Engine::ObjectRef<Platform::Engine::Button> Button2_1;
    Platform::Engine::ObjectRef<Platform::Engine::Button> Button2_2;
    Platform::Engine::ObjectRef<Platform::Engine::Button> CloseButton;

    CommonDialogTemplate() = default;
    CommonDialogTemplate(const CommonDialogTemplate& other);

    std::string_view PopupTypeName() const override { return TypeName; }
    void SetupAsCopy(ResultDelegate r, const Zorvane::JsonSchema::Dialog& dialog, std::vector<std::string> args);
    void SetupAsCopy(ResultDelegate r, CommonDialogArg arg);

    void OnFirstButton();
    void OnSecondButton();
    void OnCloseButton();
    void OnClickBackground() override;

    // Rebuilds every open record-built dialog in the current language.
    static void Refresh();
    void RefreshInternal();

    void Unload() override;
    std::vector<Platform::Engine::GameObject*> GetSceneObjects() const override { return {&GetGameObject()}; }
    void PopupSetupDirect() override {}
    void PopupTerminate() override {}
    // "Dialog(" + the shown title + ")".
    std::string ToString() const;

    const std::optional<CommonDialogArg>& Arguments() const { return _Arguments; }

    // ILocalizer: the string table's refresh after a load.
    void Localize() override { RefreshInternal(); }
    std::string NodePath() const override;

protected:
    void Awake() override;
    void OnDestroy() override;
    void RemapReferences(const Platform::Engine::ReferenceMap& map) override;

private:
    void SetupUI();
    void Report(ButtonCode code);
    void BindButtons();

    std::optional<Zorvane::JsonSchema::Dialog> _Dialog;
    std::vector<std::string> _Args;
    std::optional<CommonDialogArg> _Arguments;
    ResultDelegate _ResultDelegate;
    std::vector<Modules::Common::Connection> _connections;
    Zorvane::Common::LocalizerRegistry::Registration _registration;
};

// Holds the prototype; every dialog is a copy of it under this object.
class Template : public Platform::Engine::Cloneable<Template, ComponentSingleton<Template>> {
public:
    Platform::Engine::ObjectRef<Modules::CommonDialogTemplate> CommonDialogTemplate;

    Template() = default;
    Template(const Template& other) : Cloneable(other), CommonDialogTemplate(other.CommonDialogTemplate) {}

    // Null when the dialog table has no such name (nothing opens, nothing is reported).
    static std::shared_ptr<PopupHandler> Popup(ResultDelegate r, std::string_view dialogName, std::vector<std::string> args);
    static std::shared_ptr<PopupHandler> Popup(ResultDelegate r, const Zorvane::JsonSchema::Dialog& dialog,
                                               std::vector<std::string> args);
    static std::shared_ptr<PopupHandler> Popup(ResultDelegate r, CommonDialogArg arg);
    static bool HasTemplate(std::string_view name) { return name == CommonDialogTemplate::TypeName; }

protected:
    void RemapReferences(const Platform::Engine::ReferenceMap& map) override { map.Remap(CommonDialogTemplate); }

private:
    static std::shared_ptr<PopupHandler> PopupInternal(std::function<void(Modules::CommonDialogTemplate&)> setup);
};

// The openers, one per dialog key; each returns the request or null.
#define ZV_COMMON_DIALOG_NAMES(X)                                                                                     \
    X(NetworkErrorQueryRetry) X(ResourceVersionGoToTop) X(FatalErrorGoToTop) X(MaintenanceGoToTop)                    \
    X(MaintenanceWarning) X(GameCenterSignInError) X(GooglePlaySignInError) X(UserPolicyDisagree) X(QueryDebug)       \
    X(NewDevice) X(AppVersionUp) X(PushNotification) X(CommonBackKey) X(BattleError) X(BattleRetire)                  \
    X(BattleBookMaximumPossession) X(BattleMaximumPossession) X(BattleMatchingRoomNotFound)                           \
    X(BattleMatchingRoomBreakup) X(BattleMatchingRoomFull) X(BattleMatchingError) X(CommonTimeOut)                    \
    X(ComBattleConfirm) X(BattleRecordFirstTime) X(MissingMagicOpal) X(MissingGold) X(MoviePlaybackFirstTime)         \
    X(MoviePlayback) X(MoviePlaybackShop) X(ShopDescriptionOfBook) X(ShopFirstTime) X(ShopRestoreProcessing)          \
    X(ShopReceiptValidationFailed) X(ShopErrorGoToTop1) X(ShopErrorGoToTop2) X(ShopPurchaseAll) X(AgeAuthentication)  \
    X(PlayerExplanationOfOrb) X(ConfirmLanguageChange) X(EmotionDescription) X(BookNoticeDescription)                 \
    X(CharacterNoticeDescription) X(MoviePlaybackDescription) X(MissionDescription9) X(Inheriting)                    \
    X(InheritingGameCenterSignIn) X(InheritingGooglePlaySignIn) X(InheritingGameCenterExplanatory)                    \
    X(InheritingGooglePlayExplanatory) X(InheritingiosChoice) X(InheritingCodeExpirationExplanatory)                  \
    X(InheritingCodeError) X(InheritingLoad) X(InheritingLoadResult) X(InheritingGameCenterWarning)                   \
    X(InheritingGooglePlayWarning) X(InheritingGameCenterWarningSecond) X(InheritingGooglePlayWarningSecond)          \
    X(InheritingHandedOver) X(GuildJoinAuthorityRejection) X(GuildJoinAuthorityApproval) X(GuildApplication)          \
    X(GuildInvitationUpperLimit) X(GuildMultipleInvitations) X(GuildHanging) X(GuildDisappearance)                    \
    X(GuildJoinRequestInvalid) X(GuildRequestedMoreThanOnce) X(GuildRequestLimit) X(GuildRejectRequestAgain)          \
    X(GuildMemberPromotion) X(GuildMembershipDemotion) X(GuildLeaveMember) X(GuildExileMembers)                       \
    X(GuildMemberCharacterRequest)

class CommonDialog {
public:
#define ZV_COMMON_DIALOG_OPENER(name)                                                           \
    static std::shared_ptr<PopupHandler> name(ResultDelegate res, std::vector<std::string> args = {}) { \
        return Template::Popup(std::move(res), #name, std::move(args));                          \
    }
    ZV_COMMON_DIALOG_NAMES(ZV_COMMON_DIALOG_OPENER)
#undef ZV_COMMON_DIALOG_OPENER

    // Every opener's key, in the order above.
    static std::span<const std::string_view> Names();
};

// The request queue's view of the frame: its dialogs, input locks and the way back to the title.
class FrameWebAPIHost : public WebAPIHost {
public:
    // Closes the dialog, then reports the button.
    bool OpenDialog(std::string_view name, std::function<void(ButtonCode)> onButton) override;
    void GoTitle() override;
    void BlockInput(std::string_view key, std::int64_t animationStartTicks) override;
    void UnblockInput(std::string_view key) override;
};

}  // namespace Modules
