/*
 * Builds and wires two minimal popups, the present box and the rankings, from a shared pair of
 * templates. Register stores a builder under the popup's scene name, the builder lays out the
 * window, and Awake connects the close button to ClosePopup. The templates need nothing from the
 * popup type but a CloseButton reference and ClosePopup.
 */
#include "menu/PresentDialogScene.h"

#include "frame/menu/MenuServices.h"
#include "frame/DialogContent.h"

namespace Modules::Menu {

namespace {

// A window with its title and the close button.
template <class P>
void Build(eng::Engine& e, const std::string& name, std::string_view titleKey) {
    DialogBuilder b;
    auto& popup = DialogBuilder::Begin<P>(e, name, b);
    b.Label("Title", {560, 60}, {0, 160}, b.Layout().TitleFontSize).SetText(MenuServices::GetText(titleKey));
    eng::Text* label = nullptr;
    // The call also points label at the button's caption, which the next line fills.
    popup.CloseButton = &b.CloseButton("CloseButton", {60, 60}, {310, 175}, &label);
    label->SetText("X");
}

template <class P>
void BindClose(P& popup, Common::Connection& connection) {
    if (eng::Button* button = popup.CloseButton.Get()) {
        // The handler holds the popup by reference, so the connection is kept in a member of that
        // same popup.
        connection = button->OnClick().Connect([&popup] { popup.ClosePopup(); });
    }
}

}  // namespace

void PresentDialogScene::Awake() {
    Cloneable::Awake();
    BindClose(*this, _close);
}

void PresentDialogScene::RemapReferences(const eng::ReferenceMap& map) {
    Cloneable::RemapReferences(map);
    // The copy constructor copies the source's reference; without this line a clone would bind its
    // handler to the source's button.
    map.Remap(CloseButton);
}

void PresentDialogScene::Register(eng::Engine& engine) {
    engine.RegisterScene(PopupBase::TypeNameToPopupName(TypeName),
                         [](eng::Engine& e, eng::Scene&) { Build<PresentDialogScene>(e, "PresentDialog", "Dialog_Present"); });
}

void RankingDialogScene::Awake() {
    Cloneable::Awake();
    BindClose(*this, _close);
}

void RankingDialogScene::RemapReferences(const eng::ReferenceMap& map) {
    Cloneable::RemapReferences(map);
    map.Remap(CloseButton);
}

void RankingDialogScene::Register(eng::Engine& engine) {
    engine.RegisterScene(PopupBase::TypeNameToPopupName(TypeName),
                         [](eng::Engine& e, eng::Scene&) { Build<RankingDialogScene>(e, "RankingDialog", "Dialog_Ranking"); });
}

}  // namespace Modules::Menu
