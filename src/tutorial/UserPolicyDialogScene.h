#pragma once
// The terms-of-service popup the overlay opens on the home screen at 32768: the terms' title and
// caption, a button to the terms page, agree (closes, then the tutorial's agreement hook) and
// disagree (explains in the data-driven dialog "UserPolicyDisagree", whose every button only closes
// it, and returns here). Closing without agreeing leaves the tutorial where it was.

#include "foundation/Event.h"
#include "frame/PopupBase.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/Widgets.h"

#include <string_view>

namespace Modules::Tutorial {

namespace eng = Platform::Engine;

class UserPolicyDialogScene : public eng::Cloneable<UserPolicyDialogScene, Popup0Arg<UserPolicyDialogScene>> {
public:
    static constexpr std::string_view TypeName = "UserPolicyDialogScene";
    static constexpr std::string_view DisagreeDialogName = "UserPolicyDisagree";

    // Scene content.
    eng::ObjectRef<eng::Text> Title;
    eng::ObjectRef<eng::Text> Caption;
    eng::ObjectRef<eng::Text> UserPolicyButtonText;
    eng::ObjectRef<eng::Text> AgreeButtonText;
    eng::ObjectRef<eng::Text> DisagreeButtonText;
    eng::ObjectRef<eng::Button> UserPolicyButton;
    eng::ObjectRef<eng::Button> AgreeButton;
    eng::ObjectRef<eng::Button> DisagreeButton;
    eng::ObjectRef<eng::Button> CloseButton;

    // Fills the five texts and binds the four buttons.
    void PopupSetup() override;
    void PopupTerminate() override {}

    void OnClick_OpenUserPolicyPage();
    void OnClick_AgreeButton();
    void OnClick_DisagreeButton();
    void CloseButtonOnClick();

    // "UserPolicyDialog", built in code.
    static void Register(eng::Engine& engine);

    UserPolicyDialogScene() = default;
    UserPolicyDialogScene(const UserPolicyDialogScene& o)
        : Cloneable(o), Title(o.Title), Caption(o.Caption), UserPolicyButtonText(o.UserPolicyButtonText),
          AgreeButtonText(o.AgreeButtonText), DisagreeButtonText(o.DisagreeButtonText),
          UserPolicyButton(o.UserPolicyButton), AgreeButton(o.AgreeButton), DisagreeButton(o.DisagreeButton),
          CloseButton(o.CloseButton) {}

protected:
    void RemapReferences(const eng::ReferenceMap& map) override;

private:
    Common::Connection _clicks[4];
};

// The tutorial's screens and popups (the prologue and the terms popup), registered with an engine
// so the frame can load them by name.
void RegisterTutorialScenes(eng::Engine& engine);

}  // namespace Modules::Tutorial
