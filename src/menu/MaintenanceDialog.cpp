/*
 * Fills the maintenance popup and handles its two buttons. PopupSetup keeps the relogin callback,
 * writes the info text worked out from the window and the current time, and connects the buttons;
 * the relogin button later closes the popup and runs the kept callback.
 */
#include "menu/MaintenanceDialog.h"

#include "frame/menu/MenuServices.h"
#include "frame/DialogContent.h"
#include "menu/MenuDialogServices.h"

namespace Modules::Menu {

std::string MaintenanceInfoText(const std::optional<MaintenanceDef>& maintenance, Common::DateTime now) {
    const Common::TimeSpan limit(MaintenanceDialog::NamedEndLimitHours * Common::TimeSpan::TicksPerHour);
    // The tests run in this order so that the end is read only when there is one. At 10:00 an end
    // at 17:59 is named, while one at 18:00, exactly 8 hours away, is not. An end already past
    // gives a negative span and is named too.
    if (!maintenance || !maintenance->End() || *maintenance->End() - now >= limit) {
        return MenuServices::GetText("Maintenance_MessageNoTime");
    }
    // Hours and minutes only: an end after midnight carries no date.
    const std::string end = MenuDialogServices::Local(*maintenance->End()).ToString("HH:mm");
    return MenuServices::Format("Maintenance_Message", {end});
}

void MaintenanceDialog::PopupSetup(std::optional<MaintenanceDef> maintenance, OnMaintenanceDialogRelogin relogin) {
    _relogin = std::move(relogin);
    if (eng::Text* text = _infoText.Get()) {
        text->SetText(MaintenanceInfoText(maintenance, MenuDialogServices::Now()));
    }
    if (eng::Button* button = _reloginButton.Get()) {
        _reloginClick = button->OnClick().Connect([this] { ReloginButtonOnClick(); });
    }
    if (eng::Button* button = _webButton.Get()) {
        _webClick = button->OnClick().Connect([this] { WebButtonOnClick(); });
    }
}

void MaintenanceDialog::ReloginButtonOnClick() {
    // Copied to a local first, so the call below does not depend on this popup or its member
    // outliving ClosePopup. An empty callback just closes the popup.
    OnMaintenanceDialogRelogin relogin = _relogin;
    ClosePopup();
    if (relogin) {
        relogin();
    }
}

void MaintenanceDialog::WebButtonOnClick() { MenuDialogServices::OpenDirect(MenuServices::GetText("Official_Uri")); }

void MaintenanceDialog::RemapReferences(const eng::ReferenceMap& map) {
    Cloneable::RemapReferences(map);
    map.Remap(_reloginButton);
    map.Remap(_webButton);
    map.Remap(_infoText);
}

void MaintenanceDialog::Register(eng::Engine& engine) {
    engine.RegisterScene(PopupBase::TypeNameToPopupName(TypeName), [](eng::Engine& e, eng::Scene&) {
        DialogBuilder b;
        auto& popup = DialogBuilder::Begin<MaintenanceDialog>(e, "MaintenanceDialog", b);
        b.Label("Title", {640, 60}, {0, 160}, b.Layout().TitleFontSize).SetText(MenuServices::GetText("Dialog_Maintenance"));
        popup._infoText = &b.Label("InfoText", {640, 160}, {0, 30}, b.Layout().TextFontSize);
        eng::Text* label = nullptr;
        popup._webButton = &b.Button("WebButton", {260, 70}, {-150, -150}, &label);
        label->SetText(MenuServices::GetText("Maintenance_OfficialSite"));
        popup._reloginButton = &b.Button("ReloginButton", {260, 70}, {150, -150}, &label);
        label->SetText(MenuServices::GetText("Maintenance_Login"));
    });
}

}  // namespace Modules::Menu
