/*
 * Forwards app opens and purchases from the analytics hub to the attribution SDK.
 * AttributionDispatcher::Start connects the handlers, and AttributionUtility makes the SDK calls.
 * Start has to run before the app-open event is raised, as the hub does not replay it and Launch
 * would not be called.
 */
#include "services/AttributionUtility.h"

#include "services/AnalyticsDispatcher.h"

#include <utility>

namespace Modules {

AttributionUtility::AttributionUtility(Platform::Attribution::IAttributionSdk& sdk,
                                       const Platform::Device::IDeviceServices& device,
                                       const IPlayerStateView& playerState, AttributionSettings settings)
    : _sdk(sdk), _device(device), _playerState(playerState), _settings(std::move(settings)) {}

void AttributionUtility::Launch() {
    // The key and app id are set before Start so that the SDK starts configured.
    _sdk.SetDeveloperKey(_settings.AppSdkKey);
    _sdk.SetAppId(_device.AppIdentifier());
    _sdk.Start(_settings.DevKey);
}

void AttributionUtility::Purchase(std::string_view currencyCode, std::string_view /*currency*/,
                                  std::string_view revenue, std::string_view quantity) {
    // Read at each purchase, so the report carries the player id of that moment.
    const std::string customerUserId = std::to_string(_playerState.Player().Id);
    _sdk.SetCurrencyCode(currencyCode);
    _sdk.SetCustomerUserId(customerUserId);
    // Emplace does not overwrite an existing map key; without the clear, a second purchase would
    // repeat the first one's values.
    _purchaseEvent.clear();
    _purchaseEvent.emplace("af_currency", currencyCode);
    _purchaseEvent.emplace("af_revenue", revenue);
    _purchaseEvent.emplace("af_quantity", quantity);
    _sdk.TrackEvent("af_purchase", _purchaseEvent);
}

void AttributionDispatcher::Start() {
    // The handlers capture this, so the object must stay alive and in place while they are
    // connected.
    _appOpen = AnalyticsDispatcher::OnAppOpen().Connect([this] { _utility.Launch(); });
    _playerCreated = AnalyticsDispatcher::OnPlayerCreated().Connect([] {});
    _playerLogon = AnalyticsDispatcher::OnPlayerLogon().Connect([] {});
    _purchaseItem = AnalyticsDispatcher::OnPurchaseItem().Connect(
        [this](std::string_view currencyCode, std::string_view currency, std::string_view revenue,
               std::string_view quantity) { _utility.Purchase(currencyCode, currency, revenue, quantity); });
}

}  // namespace Modules
