/*
 * Connects the localization table to the preferences through PrefsLocaleStore, so a language
 * choice travels from SetLanguage to the shared locale key and back on the next read. The table
 * gets its row from memory, and a counter of reads shows when it loads again. Each test needs the
 * fixture's attached preferences, because the locale store works on their static state.
 */
#include "prefs/PrefsLocaleStore.h"

#include "PrefsTestSupport.h"
#include "localization/Localization.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Modules;
using PP = Modules::PlayerPrefs;
using Zorvane::Common::Localization;
using Zorvane::Common::LocalizationServices;
using Modules::MasterDataDefs::LocalizeRow;

namespace {

class PrefsLocaleStoreTest : public PrefsTest::PrefsFixture {
protected:
    // A table of one row, read from memory; counts the reads.
    LocalizationServices Services() {
        LocalizationServices services;
        services.Locale = std::make_shared<PrefsLocaleStore>();
        // The lambda counts in the fixture, so a table built from these services must not outlive
        // the test.
        services.Reader = [this](bool) {
            ++reads;
            return std::vector<LocalizeRow>{{"Common_Close", "閉じる", "Close"}};
        };
        services.Log = [](std::string_view) {};
        return services;
    }
    int reads = 0;
};

}  // namespace

TEST_F(PrefsLocaleStoreTest, ALanguageChangeIsStoredUnderTheSharedLocaleKeyAndSavedAtOnce) {
    Localization table(Services());
    EXPECT_EQ(table.Get("Common_Close"), "Close");  // "unknown" on a device of no listed language
    EXPECT_EQ(store.WriteCount(), 0);

    table.SetLanguage("ja");
    EXPECT_EQ(table.Get("Common_Close"), "閉じる");
    EXPECT_EQ(store.Saved().at("UserSettings.Locale"), Platform::PrefStore::PrefValue(std::string("ja")));
    EXPECT_EQ(PP::Locale(), "ja");
    // One read for the first language and one for the change to "ja".
    EXPECT_EQ(reads, 2);

    // The stored code is the current one: no reload. Another server keeps the language.
    table.SetLanguage("ja");
    EXPECT_EQ(reads, 2);
    PP::SetServerVariant("staging");
    EXPECT_EQ(table.LocaleStore().Locale(), "ja");
    // The empty code is refused before anything is stored, so the language stays "ja".
    EXPECT_THROW(table.SetLanguage(""), Zorvane::Common::ArgumentNullError);
    EXPECT_EQ(PP::Locale(), "ja");
}

TEST_F(PrefsLocaleStoreTest, TheFirstReadStoresTheDeviceLanguage) {
    host.language = SystemLanguage::Korean;
    PrefsLocaleStore locale;
    EXPECT_EQ(locale.Locale(), "kr");
    EXPECT_EQ(store.Saved().at("UserSettings.Locale"), Platform::PrefStore::PrefValue(std::string("kr")));
}
