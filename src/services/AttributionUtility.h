#pragma once
// The attribution forwarder: the hub's app-open starts the attribution client once per run, and each
// confirmed purchase is tracked as "af_purchase" under the player's id. The keys are build settings and
// never reach a log.

#include "foundation/Event.h"
#include "platform/attribution/IAttributionSdk.h"
#include "platform/device/IDeviceServices.h"
#include "services/PlayerStateView.h"

#include <map>
#include <string>
#include <string_view>

namespace Modules {

struct AttributionSettings {
    std::string AppSdkKey;  // the service's developer key (a secret of the build)
    std::string DevKey;     // the value the start call takes
};

class AttributionUtility {
public:
    AttributionUtility(Platform::Attribution::IAttributionSdk& sdk, const Platform::Device::IDeviceServices& device,
                       const IPlayerStateView& playerState, AttributionSettings settings);

    void Launch();
    // The localized price text (currency) is not sent.
    void Purchase(std::string_view currencyCode, std::string_view currency, std::string_view revenue,
                  std::string_view quantity);

private:
    Platform::Attribution::IAttributionSdk& _sdk;
    const Platform::Device::IDeviceServices& _device;
    const IPlayerStateView& _playerState;
    AttributionSettings _settings;
    std::map<std::string, std::string> _purchaseEvent;
};

// Root-scene component without state of its own: subscribes to the hub when it starts.
class AttributionDispatcher {
public:
    explicit AttributionDispatcher(AttributionUtility& utility) : _utility(utility) {}

    // Subscribes to all four events of the hub; the subscriptions live as long as this object.
    void Start();

private:
    AttributionUtility& _utility;
    Common::Connection _appOpen;
    Common::Connection _playerCreated;
    Common::Connection _playerLogon;
    Common::Connection _purchaseItem;
};

}  // namespace Modules
