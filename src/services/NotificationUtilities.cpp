/*
 * Builds a request with one fixed look for each reminder and hands it to the notification service,
 * so callers vary only the id, delay and texts.
 */
#include "services/NotificationUtilities.h"

namespace Modules {

void NotificationUtilities::RegistNotification(std::int32_t id, Common::TimeSpan delay, std::string_view title,
                                               std::string_view message, std::int32_t /*badgeNumber*/) {
    Platform::Notifications::NotificationParams params;
    params.Id = id;
    params.Delay = delay;
    params.Title = title;
    params.Message = message;
    // The ticker repeats the message, so callers supply no separate text for it.
    params.Ticker = message;
    params.LargeIcon = LargeIconName;
    params.Icon = Platform::Notifications::SmallIcon::Bell;
    params.SmallIconColor = 0xFFFFFFFFu;
    params.Light = params.Sound = params.Vibrate = false;
    _service.Schedule(params);
}

void NotificationUtilities::CancelNotificationAll() { _service.CancelAll(); }

}  // namespace Modules
