/*
 * Builds the privacy popup and turns its four link buttons into opened pages. Each link button
 * carries a string table key rather than an address: on a click the key's text is looked up and
 * passed to MenuDialogServices::Open for normalising. Register creates the widgets and fills the
 * button references, which PopupSetup needs before it can connect the clicks.
 */
#include "menu/PrivacyDialog.h"

#include "frame/menu/MenuServices.h"
#include "frame/DialogContent.h"
#include "menu/MenuDialogServices.h"

namespace Modules::Menu {

namespace {

// The link of a key's text, placeholders filled and normalised.
void OpenLinkOf(std::string_view key) { MenuDialogServices::Open(MenuServices::GetText(key), true); }

}  // namespace

void PrivacyDialog::PopupSetup() {
    struct Binding {
        eng::ObjectRef<eng::Button>* button;
        std::string_view key;  // empty: the close button
    };
    // The position in this table is also the slot in _clicks, which holds five connections; a
    // sixth row needs a larger array.
    const Binding bindings[] = {{&_creditButton, "Credit_Uri"},
                                {&_termsOfServiceButton, "TermsOfService_Uri"},
                                {&_licenseButton, "License_Uri"},
                                {&_privacyPolicyButton, "PrivacyPolicy_Uri"},
                                {&_closeButton, {}}};
    for (std::size_t i = 0; i < std::size(bindings); ++i) {
        eng::Button* button = bindings[i].button->Get();
        // A missing button leaves its slot unconnected and the other buttons still work.
        if (button == nullptr) {
            continue;
        }
        // Copied out because the handler outlives the table, which ends with this method. The view
        // stays valid since it points at a string literal.
        const std::string_view key = bindings[i].key;
        _clicks[i] = button->OnClick().Connect([this, key] {
            // The close button's row has an empty key, so one handler serves both kinds of button.
            if (key.empty()) {
                ClosePopup();
            } else {
                // The text is looked up at the click, so it comes from the string table as it
                // stands then and not as it stood at set-up.
                OpenLinkOf(key);
            }
        });
    }
}

void PrivacyDialog::RemapReferences(const eng::ReferenceMap& map) {
    Cloneable::RemapReferences(map);
    map.Remap(_creditButton);
    map.Remap(_termsOfServiceButton);
    map.Remap(_licenseButton);
    map.Remap(_privacyPolicyButton);
    // Every button reference copied by the copy constructor is remapped here; one left out would
    // still point into the source popup.
    map.Remap(_closeButton);
}

void PrivacyDialog::Register(eng::Engine& engine) {
    engine.RegisterScene(PopupBase::TypeNameToPopupName(TypeName), [](eng::Engine& e, eng::Scene&) {
        DialogBuilder b;
        auto& popup = DialogBuilder::Begin<PrivacyDialog>(e, "PrivacyDialog", b);
        b.Label("Title", {560, 60}, {0, 160}, b.Layout().TitleFontSize).SetText(MenuServices::GetText("Item_Privacy"));
        eng::Text* label = nullptr;
        struct Row {
            eng::ObjectRef<eng::Button>* button;
            const char* name;
            const char* key;
            float y;
        };
        // Rows are 80 apart and 64 high, which leaves a gap of 16 between neighbours.
        const Row rows[] = {{&popup._creditButton, "CreditButton", "Item_Credit", 80},
                            {&popup._termsOfServiceButton, "TermsOfServiceButton", "Item_TermsOfService", 0},
                            {&popup._licenseButton, "LicenseButton", "Item_License", -80},
                            {&popup._privacyPolicyButton, "PrivacyPolicyButton", "Item_PrivacyPolicy", -160}};
        for (const Row& row : rows) {
            *row.button = &b.Button(row.name, {420, 64}, {0, row.y}, &label);
            // label was set by the Button call just above, so the caption has to be filled before
            // the next row replaces it.
            label->SetText(MenuServices::GetText(row.key));
        }
        popup._closeButton = &b.CloseButton("CloseButton", {60, 60}, {310, 175}, &label);
        label->SetText("X");
    });
}

}  // namespace Modules::Menu
