#pragma once
// Thin wrapper over the device's local notifications: every reminder looks the same (app icon, white
// bell, no light, sound or vibration).

#include "foundation/DateTime.h"
#include "platform/notifications/INotificationService.h"

#include <cstdint>
#include <string_view>

namespace Modules {

class NotificationUtilities {
public:
    static constexpr std::string_view LargeIconName = "app_icon";

    explicit NotificationUtilities(Platform::Notifications::INotificationService& service) : _service(service) {}

    // The badge number is accepted and not passed on: the platform shows none.
    void RegistNotification(std::int32_t id, Common::TimeSpan delay, std::string_view title,
                            std::string_view message, std::int32_t badgeNumber);
    void CancelNotificationAll();
    // Nothing to enable on this platform.
    void EnableNotification() {}

private:
    Platform::Notifications::INotificationService& _service;
};

}  // namespace Modules
