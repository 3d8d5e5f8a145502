/*
 * Holds one process-wide event per kind of report and raises it for whoever has connected. The
 * On... accessors hand out the event for subscribing, and the InvokeOn... methods pass the same
 * event through Raise, which contains subscriber exceptions and logs them under the event's name.
 * Nothing is queued, so a raise before the first subscription is lost.
 */
#include "services/AnalyticsDispatcher.h"

#include "foundation/Log.h"

#include <exception>
#include <string>

namespace Modules {

namespace {

// Text arguments travel as views of the raiser's characters; a subscriber that needs them after
// the call must copy them.
template <class Event, class... Args>
void Raise(Event& event, std::string_view name, Args... args) {
    if (event.Empty()) {
        return;
    }
    try {
        event.Invoke(args...);
    } catch (const std::exception& e) {
        Common::Log::Warning("AnalyticsDispatcher: a subscriber of " + std::string(name) + " failed: " + e.what());
    } catch (...) {
        Common::Log::Warning("AnalyticsDispatcher: a subscriber of " + std::string(name) + " failed");
    }
}

}  // namespace

Common::Event<>& AnalyticsDispatcher::OnAppOpen() {
    // Constructed on first use, so connecting does not depend on the initialization order of other
    // statics.
    static Common::Event<> event;
    return event;
}

Common::Event<>& AnalyticsDispatcher::OnPlayerCreated() {
    static Common::Event<> event;
    return event;
}

Common::Event<>& AnalyticsDispatcher::OnPlayerLogon() {
    static Common::Event<> event;
    return event;
}

AnalyticsDispatcher::PurchaseEvent& AnalyticsDispatcher::OnPurchaseItem() {
    static PurchaseEvent event;
    return event;
}

void AnalyticsDispatcher::InvokeOnAppOpen() { Raise(OnAppOpen(), "OnAppOpen"); }
void AnalyticsDispatcher::InvokeOnPlayerCreated() { Raise(OnPlayerCreated(), "OnPlayerCreated"); }
void AnalyticsDispatcher::InvokeOnPlayerLogon() { Raise(OnPlayerLogon(), "OnPlayerLogon"); }

void AnalyticsDispatcher::InvokeOnPurchaseItem(std::string_view currencyCode, std::string_view currency,
                                               std::string_view revenue, std::string_view quantity) {
    Raise(OnPurchaseItem(), "OnPurchaseItem", currencyCode, currency, revenue, quantity);
}

}  // namespace Modules
