#pragma once
// The privacy popup of the menu: links to the credits, the terms of service, the licences and the
// privacy policy (texts of the string table), and a close button.

#include "foundation/Event.h"
#include "frame/PopupBase.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ui/Widgets.h"

#include <string_view>

namespace Modules::Menu {

namespace eng = Platform::Engine;

class PrivacyDialog : public eng::Cloneable<PrivacyDialog, Popup0Arg<PrivacyDialog>> {
public:
    static constexpr std::string_view TypeName = "PrivacyDialog";

    // Scene content.
    eng::ObjectRef<eng::Button> _creditButton;
    eng::ObjectRef<eng::Button> _termsOfServiceButton;
    eng::ObjectRef<eng::Button> _licenseButton;
    eng::ObjectRef<eng::Button> _privacyPolicyButton;
    eng::ObjectRef<eng::Button> _closeButton;

    // Binds the five buttons.
    void PopupSetup() override;
    void PopupTerminate() override {}
    void OnClickBackground() override { ClosePopup(); }

    static void Register(eng::Engine& engine);

    PrivacyDialog() = default;
    PrivacyDialog(const PrivacyDialog& o)
        : Cloneable(o), _creditButton(o._creditButton), _termsOfServiceButton(o._termsOfServiceButton),
          _licenseButton(o._licenseButton), _privacyPolicyButton(o._privacyPolicyButton), _closeButton(o._closeButton) {}

protected:
    void RemapReferences(const eng::ReferenceMap& map) override;

private:
    Common::Connection _clicks[5];
};

}  // namespace Modules::Menu
