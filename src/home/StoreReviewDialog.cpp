/*
 * Builds a popup with five buttons and turns a click into a result code for the caller's callback.
 * Register files the scene under the popup's name, with a builder that creates the widgets and
 * fills in the button references. PopupSetup then stores the callback and subscribes to those
 * buttons, and a click runs through Answer.
 */
#include "home/StoreReviewDialog.h"

#include "frame/menu/MenuServices.h"
#include "frame/DialogContent.h"

namespace Modules::Home {

// The copy constructor takes over the source's button references unchanged, so all five go through
// the map here. A new button field needs a line in both places.
void StoreReviewDialog::RemapReferences(const eng::ReferenceMap& map) {
    Cloneable::RemapReferences(map);
    map.Remap(_reviewButton);
    map.Remap(_denyButton);
    map.Remap(_contactButton);
    map.Remap(_laterButton);
    map.Remap(_closeButton);
}

void StoreReviewDialog::PopupSetup(OnStoreReviewDialogResultDelegate onResult) {
    _onResult = std::move(onResult);
    const std::pair<eng::Button*, StoreReviewDialogResultCode> buttons[] = {
        {_reviewButton.Get(), StoreReviewDialogResultCode::Review},
        {_denyButton.Get(), StoreReviewDialogResultCode::Deny},
        {_contactButton.Get(), StoreReviewDialogResultCode::Contact},
        {_laterButton.Get(), StoreReviewDialogResultCode::Later},
        {_closeButton.Get(), StoreReviewDialogResultCode::Deny},
    };
    int i = 0;
    for (const auto& [button, code] : buttons) {
        // The init-capture copies the code into the closure, since the binding refers to a row of
        // a local array that is gone when the click comes.
        if (button != nullptr) _clicks[i] = button->OnClick().Connect([this, code = code] { Answer(code); });
        // The index advances past a null button too, so a slot of _clicks stays tied to its table
        // row; the table may not outgrow the five slots.
        ++i;
    }
}

void StoreReviewDialog::Answer(StoreReviewDialogResultCode code) {
    // The callback may outlive the dialog's subscriptions: keep it before closing.
    const OnStoreReviewDialogResultDelegate onResult = _onResult;
    ClosePopup();
    if (onResult) onResult(code);
}

void StoreReviewDialog::Register(eng::Engine& engine) {
    engine.RegisterScene(PopupBase::TypeNameToPopupName(TypeName), [](eng::Engine& e, eng::Scene&) {
        DialogBuilder b;
        auto& popup = DialogBuilder::Begin<StoreReviewDialog>(e, "StoreReviewDialog", b);
        b.Label("Title", {640, 60}, {0, 160}, b.Layout().TitleFontSize).SetText(MenuServices::GetText("Dialog_Revue"));
        eng::Text* label = nullptr;
        popup._reviewButton = &b.Button("ReviewButton", {300, 60}, {-160, 20}, &label);
        label->SetText(MenuServices::GetText("Revue_Review"));
        popup._laterButton = &b.Button("LaterButton", {300, 60}, {160, 20}, &label);
        label->SetText(MenuServices::GetText("Revue_Later"));
        popup._contactButton = &b.Button("ContactButton", {300, 60}, {-160, -80}, &label);
        label->SetText(MenuServices::GetText("Revue_NotInquiry"));
        popup._denyButton = &b.Button("DenyButton", {300, 60}, {160, -80}, &label);
        label->SetText(MenuServices::GetText("Revue_NotReview"));
        popup._closeButton = &b.CloseButton("CloseButton", {60, 60}, {320, 180});
    });
}

}  // namespace Modules::Home
