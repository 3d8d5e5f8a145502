#pragma once
// The device's local notifications as the client uses them: schedule one after a delay, cancel all of
// the application's pending ones. Main thread only.

#include "foundation/DateTime.h"

#include <cstdint>
#include <string>

namespace Platform::Notifications {

enum class SmallIcon { Bell = 0 };

struct NotificationParams {
    std::int32_t Id = 0;
    Modules::Common::TimeSpan Delay;
    std::string Title;
    std::string Message;
    std::string Ticker;
    std::string LargeIcon;  // an application resource name
    SmallIcon Icon = SmallIcon::Bell;
    std::uint32_t SmallIconColor = 0xFFFFFFFFu;  // ARGB
    bool Light = false;
    bool Sound = false;
    bool Vibrate = false;
};

class INotificationService {
public:
    virtual ~INotificationService() = default;
    virtual void Schedule(const NotificationParams& params) = 0;
    virtual void CancelAll() = 0;
};

}  // namespace Platform::Notifications
