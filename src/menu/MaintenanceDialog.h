#pragma once
// The maintenance popup the title opens when the server reports maintenance: when it ends (only
// when that is less than 8 hours away, in the device's local time), a link to the official site and
// a button to log in again. It stays until that button is pressed.

#include "foundation/DateTime.h"
#include "foundation/Event.h"
#include "frame/PopupBase.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/Widgets.h"
#include "webapi/MaintenanceDef.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace Modules::Menu {

namespace eng = Platform::Engine;

using OnMaintenanceDialogRelogin = std::function<void()>;

// The info text of a maintenance window at `now`: "Maintenance_Message" with the local end time when
// the end is less than 8 hours away (or past), else "Maintenance_MessageNoTime".
std::string MaintenanceInfoText(const std::optional<MaintenanceDef>& maintenance, Common::DateTime now);

class MaintenanceDialog
    : public eng::Cloneable<MaintenanceDialog,
                            Popup2Arg<MaintenanceDialog, std::optional<MaintenanceDef>, OnMaintenanceDialogRelogin>> {
public:
    static constexpr std::string_view TypeName = "MaintenanceDialog";
    // An end this far away or more is not named: the player is told to come back later instead.
    static constexpr std::int64_t NamedEndLimitHours = 8;

    // Scene content.
    eng::ObjectRef<eng::Button> _reloginButton;
    eng::ObjectRef<eng::Button> _webButton;
    eng::ObjectRef<eng::Text> _infoText;

    void PopupSetup(std::optional<MaintenanceDef> maintenance, OnMaintenanceDialogRelogin relogin) override;
    void PopupTerminate() override {}
    // Closes, then calls the relogin callback.
    void ReloginButtonOnClick();
    // Opens the text of "Official_Uri" as it is.
    void WebButtonOnClick();
    // A tap on the background does nothing.
    void OnClickBackground() override {}

    static void Register(eng::Engine& engine);

    MaintenanceDialog() = default;
    MaintenanceDialog(const MaintenanceDialog& o)
        : Cloneable(o), _reloginButton(o._reloginButton), _webButton(o._webButton), _infoText(o._infoText) {}

protected:
    void RemapReferences(const eng::ReferenceMap& map) override;

private:
    OnMaintenanceDialogRelogin _relogin;
    Common::Connection _reloginClick;
    Common::Connection _webClick;
};

}  // namespace Modules::Menu
