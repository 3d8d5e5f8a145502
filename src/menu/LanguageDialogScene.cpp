/*
 * Builds the language popup and runs the switch to another language. Register lays out the two
 * language buttons in their plain look, SetUI reads the stored locale and marks the matching
 * button, and a press on the other goes through a confirmation. Once confirmed, the new locale is
 * passed on first, then the popups are closed and the title scene is opened, so no text is updated
 * in place here.
 */
#include "menu/LanguageDialogScene.h"

#include "frame/CommonDialog.h"
#include "frame/SceneController.h"
#include "frame/menu/MenuServices.h"
#include "frame/DialogContent.h"
#include "menu/MenuDialogServices.h"
#include "prefs/PlayerPrefs.h"

namespace Modules::Menu {

namespace {

// Turns the plain button made by Register into the marked one. Nothing here turns a button back,
// so the popup has to start from the plain look. A missing part is skipped and the rest is still
// marked.
void MarkCurrent(eng::Button* button, eng::Image* image, eng::Text* text, eng::Graphic* shadow,
                 const std::shared_ptr<eng::Sprite>& sprite) {
    if (button != nullptr) button->SetInteractable(false);
    if (image != nullptr) image->SetSprite(sprite);
    if (text != nullptr) text->SetColor({1, 1, 1, 1});
    if (shadow != nullptr) shadow->SetColor(LanguageDialogScene::ShadowColor);
}

}  // namespace

void LanguageDialogScene::Awake() {
    Cloneable::Awake();
    if (eng::Button* button = JpButton.Get()) {
        _jp = button->OnClick().Connect([this] { LanguageButtonOnClick(std::string(PlayerPrefs::LocaleJapanese)); });
    }
    if (eng::Button* button = EnButton.Get()) {
        _en = button->OnClick().Connect([this] { LanguageButtonOnClick(std::string(PlayerPrefs::LocaleEnglish)); });
    }
    if (eng::Button* button = CloseButton.Get()) {
        _close = button->OnClick().Connect([this] { CloseButtonOnClick(); });
    }
}

void LanguageDialogScene::SetUI() {
    const std::string locale = PlayerPrefs::Locale();
    if (locale == PlayerPrefs::LocaleJapanese) {
        MarkCurrent(JpButton.Get(), JpButtonImage.Get(), JpText.Get(), JpShadow.Get(), ActiveButtonSprite);
    } else if (locale == PlayerPrefs::LocaleEnglish) {
        MarkCurrent(EnButton.Get(), EnButtonImage.Get(), EnText.Get(), EnShadow.Get(), ActiveButtonSprite);
    }
}

void LanguageDialogScene::LanguageButtonOnClick(const std::string& locale) {
    // The locale is captured by value because the parameter refers to a temporary string made in
    // the click handler, which is gone once that handler returns. This popup is not captured, so
    // the answer does not depend on it still being there.
    CommonDialog::ConfirmLanguageChange([locale](PopupBase& dialog, ButtonCode code) {
        // The confirmation closes whichever button was pressed; the code is looked at afterwards.
        dialog.ClosePopup();
        if (code != ButtonCode::SecondButton) {
            return;
        }
        // Must come before the scene change, so that the title starts with the new locale.
        MenuDialogServices::Language(locale);
        // The title is above this area: it is reached by its class name, as the request queue does.
        if (SceneController* controller = SceneController::Instance()) {
            controller->CloseAllPopups();
            controller->ChangeScene(SceneController::TitleSceneTypeName, nullptr);
        }
    });
}

// The copy constructor copies the references as they are, still aimed at the source's objects;
// this moves them to the copy's own. A new reference field has to be added in both places. The
// sprites are shared between copies and need no remapping.
void LanguageDialogScene::RemapReferences(const eng::ReferenceMap& map) {
    Cloneable::RemapReferences(map);
    map.Remap(JpButton);
    map.Remap(JpButtonImage);
    map.Remap(JpText);
    map.Remap(JpShadow);
    map.Remap(EnButton);
    map.Remap(EnButtonImage);
    map.Remap(EnText);
    map.Remap(EnShadow);
    map.Remap(CloseButton);
}

void LanguageDialogScene::Register(eng::Engine& engine) {
    engine.RegisterScene(PopupBase::TypeNameToPopupName(TypeName), [](eng::Engine& e, eng::Scene&) {
        DialogBuilder b;
        auto& popup = DialogBuilder::Begin<LanguageDialogScene>(e, "LanguageDialog", b);
        b.Label("Title", {560, 50}, {0, 160}, b.Layout().TitleFontSize).SetText(MenuServices::GetText("Language_Setting"));
        eng::Text* label = nullptr;
        popup.CloseButton = &b.CloseButton("CloseButton", {60, 60}, {310, 175}, &label);
        label->SetText("X");
        popup.NormalButtonSprite = std::make_shared<eng::Sprite>();
        popup.NormalButtonSprite->name = "LanguageButtonNormal";
        popup.ActiveButtonSprite = std::make_shared<eng::Sprite>();
        popup.ActiveButtonSprite->name = "LanguageButtonActive";

        // The shadow is a copy of the label drawn just behind it.
        auto language = [&](const char* name, const char* key, float y, eng::ObjectRef<eng::Button>& button,
                            eng::ObjectRef<eng::Image>& image, eng::ObjectRef<eng::Text>& text,
                            eng::ObjectRef<eng::Graphic>& shadow) {
            // The call points the shared label variable at this button's own text, replacing the
            // one left by the button made before it. The lines below that use label rely on this.
            eng::Button& made = b.Button(std::string(name) + "Button", {360, 72}, {0, y}, &label);
            button = &made;
            image = made.GetGameObject().GetComponent<eng::Image>();
            image->SetSprite(popup.NormalButtonSprite);
            eng::Text& behind = b.Label(std::string(name) + "Shadow", {360, 72}, {2, -2}, b.Layout().TextFontSize,
                                        &made.GetGameObject());
            behind.SetText(MenuServices::GetText(key));
            // Alpha 0 keeps the shadow unseen until MarkCurrent gives it ShadowColor.
            behind.SetColor({0, 0, 0, 0});
            behind.GetTransform().SetSiblingIndex(0);
            shadow = &behind;
            label->SetText(MenuServices::GetText(key));
            label->SetColor({0.8f, 0.8f, 0.8f, 1});
            text = label;
        };
        language("Jp", "Language_Japanese", 50, popup.JpButton, popup.JpButtonImage, popup.JpText, popup.JpShadow);
        language("En", "Language_English", -50, popup.EnButton, popup.EnButtonImage, popup.EnText, popup.EnShadow);
    });
}

}  // namespace Modules::Menu
