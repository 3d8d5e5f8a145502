#pragma once
// The language popup of the settings: the current language's button is marked and cannot be
// pressed; the other asks for confirmation, then stores the new locale, closes every popup and
// restarts at the title screen, which starts up again in that language.

#include "foundation/Event.h"
#include "frame/PopupBase.h"
#include "platform/engine/Engine.h"
#include "platform/engine/render/Texture.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/Widgets.h"

#include <memory>
#include <string>
#include <string_view>

namespace Modules::Menu {

namespace eng = Platform::Engine;

class LanguageDialogScene : public eng::Cloneable<LanguageDialogScene, Popup0Arg<LanguageDialogScene>> {
public:
    static constexpr std::string_view TypeName = "LanguageDialogScene";

    // Scene content: per language its button, the button's image, its label and the label's shadow.
    eng::ObjectRef<eng::Button> JpButton;
    eng::ObjectRef<eng::Image> JpButtonImage;
    eng::ObjectRef<eng::Text> JpText;
    eng::ObjectRef<eng::Graphic> JpShadow;
    eng::ObjectRef<eng::Button> EnButton;
    eng::ObjectRef<eng::Image> EnButtonImage;
    eng::ObjectRef<eng::Text> EnText;
    eng::ObjectRef<eng::Graphic> EnShadow;
    eng::ObjectRef<eng::Button> CloseButton;
    std::shared_ptr<eng::Sprite> ActiveButtonSprite;
    std::shared_ptr<eng::Sprite> NormalButtonSprite;

    // The label shadow of the current language's button.
    static constexpr eng::Color ShadowColor{0.168f, 0.184f, 0.2f, 0.5f};

    void PopupSetup() override { SetUI(); }
    void PopupTerminate() override {}
    // Marks the button of the stored locale ("ja" or "en"); any other locale marks none.
    void SetUI();
    // Asks "ConfirmLanguageChange"; its second button changes to `locale` and restarts at the title.
    void LanguageButtonOnClick(const std::string& locale);
    void CloseButtonOnClick() { ClosePopup(); }
    void OnClickBackground() override { ClosePopup(); }

    static void Register(eng::Engine& engine);

    LanguageDialogScene() = default;
    LanguageDialogScene(const LanguageDialogScene& o)
        : Cloneable(o), JpButton(o.JpButton), JpButtonImage(o.JpButtonImage), JpText(o.JpText), JpShadow(o.JpShadow),
          EnButton(o.EnButton), EnButtonImage(o.EnButtonImage), EnText(o.EnText), EnShadow(o.EnShadow),
          CloseButton(o.CloseButton), ActiveButtonSprite(o.ActiveButtonSprite), NormalButtonSprite(o.NormalButtonSprite) {}

protected:
    void Awake() override;
    void RemapReferences(const eng::ReferenceMap& map) override;

private:
    Common::Connection _jp;
    Common::Connection _en;
    Common::Connection _close;
};

}  // namespace Modules::Menu
