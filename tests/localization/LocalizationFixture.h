#pragma once
// A string table over in-memory rows, with a recording log and counters of every load.

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "localization/Localization.h"

namespace Zorvane::Common::Testing {

using Modules::MasterDataDefs::LocalizeRow;

// A widget or dialog that records what it read from the table each time it is re-applied.
class RecordingLocalizer : public ILocalizer {
public:
    // The table is a reference to the test's pointer, so a widget can be registered before the
    // table exists and sees it once the pointer is assigned.
    RecordingLocalizer(const Localization*& table, std::string key, std::string path,
                       std::vector<std::string>* order = nullptr)
        : _table(table), _key(std::move(key)), _path(std::move(path)), _order(order) {}

    void Localize() override {
        if (_order) {
            _order->push_back(_path);
        }
        // The path is already in the order list here, but Shown stays as it was when the widget
        // throws.
        if (Throws) {
            throw std::runtime_error("widget has no text component");
        }
        Shown.push_back(_table ? _table->Get(_key) : std::string("<no table>"));
    }
    std::string NodePath() const override { return _path; }

    bool Throws = false;
    std::vector<std::string> Shown;

private:
    const Localization*& _table;
    std::string _key;
    std::string _path;
    std::vector<std::string>* _order;
};

struct TableSetup {
    std::vector<LocalizeRow> Rows = {
        {"Common_Close", "閉じる", "Close"},
        {"Common_Seconds", "{0}秒", "{0}s"},
        {"Common_Fraction", "{0}／{1}", "{0}/{1}"},
        {"MasterData_effect range", "効果範囲", "Effect Radius"},
        {"MasterData_effect_range", "wrong row", "wrong row"},
        {"Title", "A", "B"},
        {"Title", "C", "D"},
        {std::nullopt, "no key", "no key"},
        {"NoJapanese", std::nullopt, "English only"},
    };
    std::shared_ptr<InMemoryLocaleStore> Locale = std::make_shared<InMemoryLocaleStore>("en");
    std::shared_ptr<LocalizerRegistry> Localizers = std::make_shared<LocalizerRegistry>();
    std::vector<std::string> Log;
    std::vector<bool> Loads;  // forceLocal of every read, in order
    bool ReadFails = false;

    LocalizationServices Services() {
        LocalizationServices services;
        services.Locale = Locale;
        services.Localizers = Localizers;
        services.Reader = [this](bool forceLocal) {
            // Recorded before the possible throw, so a failed read counts as a load too.
            Loads.push_back(forceLocal);
            if (ReadFails) {
                throw std::ios_base::failure("Cannot read localize.bin");
            }
            return Rows;
        };
        services.Log = [this](std::string_view message) { Log.emplace_back(message); };
        return services;
    }
};

}  // namespace Zorvane::Common::Testing
