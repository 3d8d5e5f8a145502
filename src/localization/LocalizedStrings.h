#pragma once
// The single string table of the client, with one accessor per text key.
//
// The accessors are generated from the key list (text_keys.tsv) at build time. A plain accessor
// reads its text at every call; an accessor of a key whose text takes values gives a small
// FormattableString_N that holds only the table and the key, so a value taken before a language
// change formats in the new language.
//
// Instance() publishes the object before its first load: widgets re-applied during that load
// read Instance() and get this same object, never a second one.

#include <memory>
#include <string>
#include <string_view>

#include "localization/LocalizationKeys.h"
#include "localization/Localization.h"

namespace Zorvane::Common {

class LocalizedStrings : public Localization {
public:
    // A key with N values and the table to read it from. The key must outlive the value (the
    // accessors pass the key constants). Made with no table, Format throws NullReferenceError.
    template <int N>
    class FormattableStringN {
    public:
        FormattableStringN() = default;
        FormattableStringN(const Localization* localization, std::string_view key)
            : localization(localization), key(key) {}

        template <class... Values>
            requires(sizeof...(Values) == N)
        std::string Format(const Values&... values) const {
            const FormatArg args[] = {FormatArg(values)...};
            return FormatValues(args);
        }

        const Localization* localization = nullptr;
        std::string_view key;

    private:
        std::string FormatValues(std::span<const FormatArg> args) const;
    };

    using FormattableString_1 = FormattableStringN<1>;
    using FormattableString_2 = FormattableStringN<2>;
    using FormattableString_3 = FormattableStringN<3>;
    using FormattableString_4 = FormattableStringN<4>;
    using FormattableString_5 = FormattableStringN<5>;

    // Loads the table with forceLocal true.
    explicit LocalizedStrings(LocalizationServices services = {});

    // The single instance, built and loaded on the first call with the services given to
    // SetDefaultServices (or the defaults); later calls return the same object.
    static LocalizedStrings& Instance();
    static bool HasInstance();
    // The services the instance is built with; only before the first Instance() call.
    static void SetDefaultServices(LocalizationServices services);

#include "localization/LocalizedStringsAccessors.inc"

private:
    LocalizedStrings(LocalizationServices services, DeferLoad);
};

extern template class LocalizedStrings::FormattableStringN<1>;
extern template class LocalizedStrings::FormattableStringN<2>;
extern template class LocalizedStrings::FormattableStringN<3>;
extern template class LocalizedStrings::FormattableStringN<4>;
extern template class LocalizedStrings::FormattableStringN<5>;

}  // namespace Zorvane::Common
