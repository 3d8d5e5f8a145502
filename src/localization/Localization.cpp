/*
 * Keeps the table of one language and answers key lookups from it. Load gets rows from the reader,
 * builds a new table under the store's present locale and then has the registry re-apply widgets
 * and dialogs; SetLanguage stores the new code and goes the same way. Lookups share the table
 * pointer, which is null after a failed load, so they test it first.
 */
#include "localization/Localization.h"

#include <exception>
#include <ios>

namespace Zorvane::Common {

using Modules::MasterDataDefs::LocalizeList;
using Modules::MasterDataDefs::LocalizeRow;

LocalizationServices Localization::WithDefaults(LocalizationServices services) {
    if (!services.Locale) {
        services.Locale = std::make_shared<InMemoryLocaleStore>();
    }
    if (!services.Reader) {
        // Throwing sends Load down its ordinary failure path: the message is logged and the table
        // stays null.
        services.Reader = [](bool) -> std::vector<LocalizeRow> {
            throw std::ios_base::failure("Cannot read " + std::string(LocalizeList::FileName));
        };
    }
    if (!services.Localizers) {
        services.Localizers = std::make_shared<LocalizerRegistry>();
    }
    if (!services.Log) {
        services.Log = DefaultLog();
    }
    return services;
}

Localization::Localization(LocalizationServices services) : Localization(std::move(services), DeferLoad{}) {
    Load(true);
}

Localization::Localization(LocalizationServices services, DeferLoad)
    : _services(WithDefaults(std::move(services))) {}

void Localization::Load(bool forceLocal) {
    try {
        const std::vector<LocalizeRow> rows = _services.Reader(forceLocal);
        // Stored before the re-apply steps, so the widgets read the new table.
        _LocalizeList = std::make_unique<LocalizeList>(rows, _services.Locale->Locale());
    } catch (const std::exception& e) {
        // This also drops a table from an earlier load, so after a failed switch texts read as
        // empty instead of staying in the old language.
        _LocalizeList.reset();
        _services.Log("Localization: loading the string table failed: " + std::string(e.what()));
        return;
    } catch (...) {
        _LocalizeList.reset();
        _services.Log("Localization: loading the string table failed: unknown error");
        return;
    }
    // Each widget and dialog is guarded on its own: one failing entry is logged and the table stays.
    _services.Localizers->RefreshLocalizers(_services.Log);
    _services.Localizers->RefreshDialogs(_services.Log);
}

void Localization::SetLanguage(std::string_view newLang) {
    // Compared before the empty check, so an empty code returns quietly when the store itself
    // holds an empty one.
    if (newLang == _services.Locale->Locale()) {
        return;
    }
    if (newLang.empty()) {
        throw ArgumentNullError("newLang");
    }
    // Must come before Load, which reads the code back from the store to pick the language. It is
    // not rolled back if that load fails.
    _services.Locale->SetLocale(std::string(newLang));
    Load(false);
}

std::string Localization::Get(std::string_view key) const {
    if (!_LocalizeList) {
        return {};
    }
    const auto* text = _LocalizeList->Find(key);
    if (text == nullptr) {
        return std::string(key);
    }
    return text->value_or(std::string());
}

std::string Localization::Format(std::string_view key, std::span<const FormatArg> args) const {
    if (!_LocalizeList) {
        return {};
    }
    // A key the table lacks comes back from Get as itself and is then parsed as the format, so
    // braces in such a key count as items.
    return CompositeFormat(Get(key), args);
}

std::string Localization::Format(std::string_view key, std::initializer_list<FormatArg> args) const {
    return Format(key, std::span<const FormatArg>(args.begin(), args.size()));
}

bool Localization::QueryExists(std::string_view key) const {
    return _LocalizeList && _LocalizeList->Find(key) != nullptr;
}

void Localization::Refresh() { _services.Localizers->RefreshLocalizers(_services.Log); }

}  // namespace Zorvane::Common
