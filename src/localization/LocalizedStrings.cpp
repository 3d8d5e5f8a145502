/*
 * Owns the shared table and formats the texts of keys that take values. SetDefaultServices has to
 * run before the first Instance() call, which builds the object from those services, publishes it
 * and then loads it.
 */
#include "localization/LocalizedStrings.h"

#include <stdexcept>

#include "foundation/Errors.h"

namespace Zorvane::Common {

namespace {
// A function-local static is built on first use, so it is ready even when another file's static
// initialization asks for it.
std::unique_ptr<LocalizedStrings>& Singleton() {
    static std::unique_ptr<LocalizedStrings> singleton;
    return singleton;
}

LocalizationServices& DefaultServices() {
    static LocalizationServices services;
    return services;
}
}  // namespace

template <int N>
std::string LocalizedStrings::FormattableStringN<N>::FormatValues(std::span<const FormatArg> args) const {
    if (localization == nullptr) {
        throw Modules::Common::NullReferenceError("FormattableString_" + std::to_string(N) + " has no table");
    }
    return CompositeFormat(localization->Get(key), args);
}

// The body of FormatValues is visible only here, so each N declared extern in the header needs its
// line; a missing one fails at link time.
template class LocalizedStrings::FormattableStringN<1>;
template class LocalizedStrings::FormattableStringN<2>;
template class LocalizedStrings::FormattableStringN<3>;
template class LocalizedStrings::FormattableStringN<4>;
template class LocalizedStrings::FormattableStringN<5>;

LocalizedStrings::LocalizedStrings(LocalizationServices services) : Localization(std::move(services)) {}

LocalizedStrings::LocalizedStrings(LocalizationServices services, DeferLoad)
    : Localization(std::move(services), DeferLoad{}) {}

LocalizedStrings& LocalizedStrings::Instance() {
    auto& singleton = Singleton();
    if (!singleton) {
        // Published before the load: widgets re-applied during it call Instance() again.
        // The deferred-load constructor is private, so make_unique cannot reach it.
        singleton.reset(new LocalizedStrings(DefaultServices(), DeferLoad{}));
        // A failed read leaves the instance published without a table, and later calls do not load
        // again.
        singleton->Load(true);
    }
    return *singleton;
}

bool LocalizedStrings::HasInstance() { return Singleton() != nullptr; }

void LocalizedStrings::SetDefaultServices(LocalizationServices services) {
    // The instance copies the services when it is built, so a later change would not reach it.
    if (Singleton()) {
        throw std::logic_error("LocalizedStrings: services are fixed once the instance exists");
    }
    DefaultServices() = std::move(services);
}

}  // namespace Zorvane::Common
