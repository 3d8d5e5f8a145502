#pragma once
// The one hub between the places that have something to report and the forwarders that report it.
// Raising calls the subscribers in subscription order; a subscriber that throws ends that raise (the
// later ones are skipped) and the raiser never sees it. Main thread only.

#include "foundation/Event.h"

#include <string_view>

namespace Modules {

class AnalyticsDispatcher {
public:
    AnalyticsDispatcher() = delete;

    using PurchaseEvent = Common::Event<std::string_view, std::string_view, std::string_view, std::string_view>;

    static Common::Event<>& OnAppOpen();
    static Common::Event<>& OnPlayerCreated();
    static Common::Event<>& OnPlayerLogon();
    // (currencyCode, currency, revenue, quantity)
    static PurchaseEvent& OnPurchaseItem();

    static void InvokeOnAppOpen();
    static void InvokeOnPlayerCreated();
    static void InvokeOnPlayerLogon();
    static void InvokeOnPurchaseItem(std::string_view currencyCode, std::string_view currency,
                                     std::string_view revenue, std::string_view quantity);
};

}  // namespace Modules
