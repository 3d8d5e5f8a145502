#pragma once
// The Linux stand-in: keeps what is pending (a second schedule under a pending id replaces it) and the
// full history of calls for the test to read.

#include "platform/notifications/INotificationService.h"

#include <vector>

namespace Platform::Notifications {

class StandInNotificationService final : public INotificationService {
public:
    std::vector<NotificationParams> pending;
    std::vector<NotificationParams> scheduled;  // every Schedule call, in order
    int cancelAllCount = 0;

    void Schedule(const NotificationParams& params) override {
        std::erase_if(pending, [&](const NotificationParams& p) { return p.Id == params.Id; });
        pending.push_back(params);
        scheduled.push_back(params);
    }
    void CancelAll() override {
        ++cancelAllCount;
        pending.clear();
    }
};

}  // namespace Platform::Notifications
