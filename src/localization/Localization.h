#pragma once
// The string table: turns a text key into the text of the current language.
//
// The table holds one language at a time, fixed when it is loaded from the locale code the locale
// store gives at that moment ("ja" selects Japanese, every other code English). A load replaces
// the whole table, then re-applies every registered widget and template dialog so they read the
// new texts. A failed load leaves no table: every text then reads as the empty string until a
// later load succeeds. A widget or dialog that fails while being re-applied is logged with its
// node path and does not cost the table. Main thread only; nothing runs in the background.

#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "localization/CompositeFormat.h"
#include "localization/LocalizeList.h"
#include "localization/LocalizerRegistry.h"

namespace Zorvane::Common {

// A required argument was null or empty; ParamName names it.
class ArgumentNullError : public std::invalid_argument {
public:
    explicit ArgumentNullError(std::string paramName)
        : std::invalid_argument("Value cannot be null. (Parameter '" + paramName + "')"),
          _paramName(std::move(paramName)) {}
    const std::string& ParamName() const { return _paramName; }

private:
    std::string _paramName;
};

// Where the locale code lives (the stored preferences in the client).
class ILocaleStore {
public:
    virtual ~ILocaleStore() = default;
    virtual std::string Locale() = 0;
    virtual void SetLocale(const std::string& code) = 0;
};

// A locale store kept in memory; the default until the preferences are plugged in.
class InMemoryLocaleStore : public ILocaleStore {
public:
    explicit InMemoryLocaleStore(std::string code = "unknown") : _code(std::move(code)) {}
    std::string Locale() override { return _code; }
    void SetLocale(const std::string& code) override { _code = code; }

private:
    std::string _code;
};

// Reads the rows of "localize.bin"; forceLocal chooses the copy of the file. Throws on any
// failure to read or parse.
using LocalizeRowReader = std::function<std::vector<Modules::MasterDataDefs::LocalizeRow>(bool forceLocal)>;

// What the table talks to. Empty members take defaults: an in-memory locale store holding
// "unknown", a reader that fails (no data folder known), a fresh registry, and the standard error
// stream as log.
struct LocalizationServices {
    std::shared_ptr<ILocaleStore> Locale;
    LocalizeRowReader Reader;
    std::shared_ptr<LocalizerRegistry> Localizers;
    LogSink Log;
};

class Localization {
public:
    // Loads the table with forceLocal true.
    explicit Localization(LocalizationServices services = {});
    virtual ~Localization() = default;
    Localization(const Localization&) = delete;
    Localization& operator=(const Localization&) = delete;

    // Loads the table in the current locale and re-applies all widgets and dialogs. Never throws:
    // a failed read leaves no table and is logged.
    void Load(bool forceLocal);

    // Stores newLang as the locale and loads the table again; does nothing when newLang is the
    // current code. Throws ArgumentNullError("newLang") for an empty code.
    void SetLanguage(std::string_view newLang);

    // The text of the key: "" while no table is loaded, the key itself when the table lacks it,
    // "" for a row without a text in this language.
    std::string Get(std::string_view key) const;

    // The text of the key with the values filled in ("" while no table is loaded). Throws
    // Modules::Common::FormatError when the text is malformed or names a missing value.
    std::string Format(std::string_view key, std::span<const FormatArg> args) const;
    std::string Format(std::string_view key, std::initializer_list<FormatArg> args) const;

    // Whether the loaded table holds the key (false while no table is loaded).
    bool QueryExists(std::string_view key) const;

    // Re-applies every registered widget; each failure is logged with its path.
    void Refresh();

    bool HasTable() const { return _LocalizeList != nullptr; }
    LocalizerRegistry& Localizers() { return *_services.Localizers; }
    ILocaleStore& LocaleStore() { return *_services.Locale; }

protected:
    struct DeferLoad {};
    // Sets up without loading; the caller runs the first Load.
    Localization(LocalizationServices services, DeferLoad);

private:
    static LocalizationServices WithDefaults(LocalizationServices services);

    LocalizationServices _services;
    std::unique_ptr<Modules::MasterDataDefs::LocalizeList> _LocalizeList;
};

}  // namespace Zorvane::Common
