#pragma once
// The account-transfer code popups. A player moves an account to another device with a code: the
// old device asks the server for one and shows it (InheritanceCodeDialogScene, through
// InheritanceCodeIssuing from the settings popup); the new device's title asks for it
// (InheritanceCodeInputDialogScene) and logs in with it. InheritanceCodeConfirmDialogScene is a
// two-button choice that reports the button.
//
// A code is a secret: it is shown and handed on, never logged.

#include "foundation/Event.h"
#include "frame/PopupBase.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/Widgets.h"
#include "webapi/WebAPIHost.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace Modules::Menu {

namespace eng = Platform::Engine;

// The code cut from the left into groups of four joined by one blank ("ABCD EFGH IJ").
std::string GroupInheritanceCode(std::string_view code);
// The text with every blank (U+0020) removed, as the code was shown in groups.
std::string RemoveBlanks(std::string_view text);

class InheritanceCodeDialogScene
    : public eng::Cloneable<InheritanceCodeDialogScene, Popup0Arg<InheritanceCodeDialogScene>> {
public:
    static constexpr std::string_view TypeName = "InheritanceCodeDialogScene";

    // Scene content.
    eng::ObjectRef<eng::Text> InheritanceCode;
    eng::ObjectRef<eng::Text> Title;
    eng::ObjectRef<eng::Text> CaptionText;
    eng::ObjectRef<eng::Text> ConfirmButtonText;
    eng::ObjectRef<eng::Button> ConfirmButton;

    // Keeps the code (replacing the one kept before) and opens the popup.
    static std::shared_ptr<PopupHandler> Popup(std::string code);
    void PopupSetup() override;
    void PopupTerminate() override {}
    void OnClickConfirmButton() { ClosePopup(); }
    void OnClickBackground() override { ClosePopup(); }

    // Registers the scene "InheritanceCodeDialog".
    static void Register(eng::Engine& engine);

    InheritanceCodeDialogScene() = default;
    InheritanceCodeDialogScene(const InheritanceCodeDialogScene& o)
        : Cloneable(o), InheritanceCode(o.InheritanceCode), Title(o.Title), CaptionText(o.CaptionText),
          ConfirmButtonText(o.ConfirmButtonText), ConfirmButton(o.ConfirmButton) {}

protected:
    void Awake() override;
    void RemapReferences(const eng::ReferenceMap& map) override;

private:
    static inline std::string _code;
    Common::Connection _confirm;
};

// Confirmed (true with the code typed, blanks removed) or cancelled (false with an empty code).
using InheritanceCodeInputDelegate = std::function<void(bool confirmed, const std::string& code)>;

class InheritanceCodeInputDialogScene
    : public eng::Cloneable<InheritanceCodeInputDialogScene, Popup0Arg<InheritanceCodeInputDialogScene>> {
public:
    static constexpr std::string_view TypeName = "InheritanceCodeInputDialogScene";

    // Scene content.
    eng::ObjectRef<eng::InputField> InheritanceCodeInputField;
    eng::ObjectRef<eng::Text> Title;
    eng::ObjectRef<eng::Text> CaptionText;
    eng::ObjectRef<eng::Text> ConfirmButtonText;
    eng::ObjectRef<eng::Text> CancelButtonText;
    eng::ObjectRef<eng::Button> ConfirmButton;
    eng::ObjectRef<eng::Button> CancelButton;

    // Opens the input for this callback; ignored (null) while another callback is waiting.
    static std::shared_ptr<PopupHandler> Popup(InheritanceCodeInputDelegate callback);
    static bool IsWaiting() { return static_cast<bool>(_waiting); }

    bool CancelButtonVisible() const;
    // Shows or hides the cancel button when there is one and its state differs.
    void SetCancelButtonVisible(bool visible);
    void OnClickConfirmButton();
    void OnClickCancelButton();
    // A tap on the background does nothing: the code would be lost.
    void OnClickBackground() override {}

    void PopupSetup() override;
    void PopupTerminate() override;

    static void Register(eng::Engine& engine);

    InheritanceCodeInputDialogScene() = default;
    InheritanceCodeInputDialogScene(const InheritanceCodeInputDialogScene& o)
        : Cloneable(o), InheritanceCodeInputField(o.InheritanceCodeInputField), Title(o.Title),
          CaptionText(o.CaptionText), ConfirmButtonText(o.ConfirmButtonText), CancelButtonText(o.CancelButtonText),
          ConfirmButton(o.ConfirmButton), CancelButton(o.CancelButton) {}

protected:
    void Awake() override;
    void RemapReferences(const eng::ReferenceMap& map) override;

private:
    // Releases the waiting callback and answers it.
    void Answer(bool confirmed, const std::string& code);

    static inline InheritanceCodeInputDelegate _waiting;
    // Counts the callbacks stored, so a popup releases only the one it was opened for.
    static inline std::uint64_t _waitingSerial = 0;
    std::uint64_t _servedSerial = 0;
    Common::Connection _confirm;
    Common::Connection _cancel;
};

class InheritanceCodeConfirmDialogScene
    : public eng::Cloneable<InheritanceCodeConfirmDialogScene,
                            Popup1Arg<InheritanceCodeConfirmDialogScene, std::function<void(ButtonCode)>>> {
public:
    static constexpr std::string_view TypeName = "InheritanceCodeConfirmDialogScene";

    // Scene content.
    eng::ObjectRef<eng::Button> AppleButton;
    eng::ObjectRef<eng::Button> OtherButton;
    eng::ObjectRef<eng::Button> CloseButton;

    void PopupSetup(std::function<void(ButtonCode)> resultAction) override { _resultAction = std::move(resultAction); }
    void PopupTerminate() override {}
    void AppleButtonOnClick() { Report(ButtonCode::FirstButton); }
    void OtherButtonOnClick() { Report(ButtonCode::SecondButton); }
    void CloseButtonOnClick() { ClosePopup(); }
    void OnClickBackground() override { ClosePopup(); }

    static void Register(eng::Engine& engine);

    InheritanceCodeConfirmDialogScene() = default;
    InheritanceCodeConfirmDialogScene(const InheritanceCodeConfirmDialogScene& o)
        : Cloneable(o), AppleButton(o.AppleButton), OtherButton(o.OtherButton), CloseButton(o.CloseButton) {}

protected:
    void Awake() override;
    void RemapReferences(const eng::ReferenceMap& map) override;

private:
    void Report(ButtonCode code);

    std::function<void(ButtonCode)> _resultAction;
    Common::Connection _apple;
    Common::Connection _other;
    Common::Connection _close;
};

// The issuing flow behind the settings popup's transfer-code button.
class InheritanceCodeIssuing {
public:
    // Refused when the account is already bound to a device's game-service id.
    static constexpr const char* HandedOver = "400_5";

    InheritanceCodeIssuing() = delete;
    // Without a game-service user id: "InheritingGooglePlaySignIn". Otherwise the choice
    // "InheritingiosChoice": its first button explains the move through the game service, its
    // second asks the server for a code and shows it ("InheritingHandedOver" when refused as
    // handed over), its close button does nothing.
    static void InheritanceCodeOnClick();
    // "/player_transfer_code_create" and its answer.
    static void SendTransferCodeCreate();
};

}  // namespace Modules::Menu
