#pragma once
// Forwards the hub's app-open, player-created and player-logon events to the analytics client's
// predefined events, and registers for cloud messages. App open is logged at most once per run; after
// the first event that fails to log, nothing more is sent in this run. Failures are logged, never
// raised.
//
// Threads: the hub's events arrive on the main thread; the dependency fix completes on a worker
// thread, which only stores the status and subscribes the messaging handlers; the messaging handlers
// may run on the client's thread and only log (the sender and the size of a message, never its
// payload or the registration token). The handler must outlive the client's use of it.

#include "foundation/Event.h"
#include "platform/analytics/IAnalyticsSdk.h"

#include <atomic>
#include <string>
#include <string_view>

namespace Modules {

class CloudAnalyticsHandler {
public:
    using DependencyStatus = Platform::Analytics::DependencyStatus;

    explicit CloudAnalyticsHandler(Platform::Analytics::IAnalyticsSdk& sdk) : _sdk(sdk) {}

    // Engine call when first enabled: resets the run's flags and subscribes to the hub (later calls do
    // nothing).
    void OnEnable();
    // Called once by the title during its set-up.
    void EnableCloudMessage();
    void InitCloudMessage();

    void OnTokenReceived(const std::string& token);
    void OnMessageReceived(const Platform::Analytics::CloudMessage& message);

    void OnAppOpen();
    void OnPlayerCreated();
    void OnPlayerLogon();
    void TutorialBegin();
    void TutorialComplete();
    void AnalyticsLogEvent(std::string_view key);
    void SendEvent(std::string_view key, std::string_view param, double value);

    DependencyStatus dependencyStatus() const { return _dependencyStatus.load(); }

private:
    Platform::Analytics::IAnalyticsSdk& _sdk;
    bool _started = false;
    bool _appOpenSent = false;
    bool _analyticsError = false;
    std::atomic<DependencyStatus> _dependencyStatus{DependencyStatus::UnavailableOther};
    Common::Connection _playerCreated;
    Common::Connection _playerLogon;
    Common::Connection _appOpen;
};

}  // namespace Modules
