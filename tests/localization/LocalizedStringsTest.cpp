/*
 * Checks the named accessors that LocalizedStrings puts over the string table. Plain ones return
 * the text at once; those with placeholders return a FormattableString that looks its key up when
 * Format is called. Return types and the key list are pinned first, then the accessors run over a
 * TableSetup. The last test builds the process-wide instance, which stays in place afterwards and
 * makes SetDefaultServices throw, so no other test in the same process may build it earlier.
 */
#include "localization/LocalizedStrings.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <type_traits>

#include "foundation/Errors.h"
#include "LocalizationFixture.h"

namespace Zorvane::Common {
namespace {

using Testing::RecordingLocalizer;
using Testing::TableSetup;

// Checked at compile time: the number in the type name is the count of values that Format takes,
// so a key whose count changes stops the build here.
static_assert(std::is_same_v<decltype(std::declval<LocalizedStrings>().Common_Close()), std::string>);
static_assert(std::is_same_v<decltype(std::declval<LocalizedStrings>().Common_Seconds()),
                             LocalizedStrings::FormattableString_1>);
static_assert(std::is_same_v<decltype(std::declval<LocalizedStrings>().Common_Fraction()),
                             LocalizedStrings::FormattableString_2>);
static_assert(std::is_same_v<decltype(std::declval<LocalizedStrings>().Guild_BeDonation()),
                             LocalizedStrings::FormattableString_3>);
static_assert(std::is_same_v<decltype(std::declval<LocalizedStrings>().Present_Bug()),
                             LocalizedStrings::FormattableString_4>);
static_assert(std::is_same_v<decltype(std::declval<LocalizedStrings>().SpecialRules_Description()),
                             LocalizedStrings::FormattableString_5>);

TEST(LocalizedStrings, KeyListHasEveryKeyOnceWithItsValueCount) {
    EXPECT_EQ(LocalizationKeys::Count, 771U);
    std::set<std::string_view> keys;
    std::set<std::string_view> names;
    // Indexed by value count, 0 to 5. The expected figures add up to 700 + 48 + 16 + 4 + 2 + 1 =
    // 771, so they account for the whole list.
    int byCount[6] = {};
    for (const auto& key : LocalizationKeys::All) {
        keys.insert(key.Key);
        names.insert(key.Name);
        ++byCount[key.ValueCount];
    }
    // A set drops duplicates, so a size equal to Count means that no key occurs twice; the next
    // line does the same for the names.
    EXPECT_EQ(keys.size(), 771U);
    EXPECT_EQ(names.size(), 771U);
    EXPECT_EQ(byCount[0], 700);
    EXPECT_EQ(byCount[1], 48);
    EXPECT_EQ(byCount[2], 16);
    EXPECT_EQ(byCount[3], 4);
    EXPECT_EQ(byCount[4], 2);
    EXPECT_EQ(byCount[5], 1);
    EXPECT_EQ(LocalizationKeys::All.front().Key, "CardName_MagicTower");
    EXPECT_EQ(LocalizationKeys::All.back().Key, "Push_Pattern05");
}

TEST(LocalizedStrings, KeysWithSpacesAreReadUnderTheirOwnKey) {
    // A C++ name cannot hold a space, so the constant has an underscore where its key keeps the
    // space.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {LocalizationKeys::MasterData_effect_range, "MasterData_effect range"},
        {LocalizationKeys::MasterData_attack_range, "MasterData_attack range"},
        {LocalizationKeys::Item_Google_Play, "Item_Google Play"},
        {LocalizationKeys::Google_Play_Connected, "Google Play_Connected"},
        {LocalizationKeys::Google_Play_Disconnected, "Google Play_Disconnected"},
        {LocalizationKeys::Item_Game_Center, "Item_Game Center"},
        {LocalizationKeys::Game_Center_Connected, "Game Center_Connected"},
        {LocalizationKeys::Game_Center_Disconnected, "Game Center_Disconnected"},
    };
    for (const auto& [constant, key] : cases) {
        EXPECT_EQ(constant, key);
    }
    int withSpace = 0;
    for (const auto& key : LocalizationKeys::All) {
        // The comparison adds 1 for a key with a space and 0 for one without.
        withSpace += key.Key.find(' ') != std::string_view::npos;
    }
    // Equal to the number of pairs above, so a further key with a space fails here until it is
    // listed too.
    EXPECT_EQ(withSpace, 8);

    TableSetup setup;
    LocalizedStrings strings(setup.Services());
    EXPECT_EQ(strings.MasterData_effect_range(), "Effect Radius");  // never the row "MasterData_effect_range"
    EXPECT_EQ(strings.Item_Google_Play(), "Item_Google Play");      // missing row: the key with its space
}

TEST(LocalizedStrings, PlainAccessorsReadTheTableAtEveryCall) {
    TableSetup setup;
    setup.ReadFails = true;
    LocalizedStrings strings(setup.Services());
    EXPECT_EQ(strings.Common_Close(), "");
    const auto seconds = strings.Common_Seconds();  // a value even without a table
    EXPECT_EQ(seconds.key, "Common_Seconds");
    EXPECT_EQ(seconds.Format(30), "");

    setup.ReadFails = false;
    strings.Load(false);
    EXPECT_EQ(strings.Common_Close(), "Close");
    // The object taken before the load now gives "30s", because Format asks the table at each call
    // and holds no text of its own.
    EXPECT_EQ(seconds.Format(30), "30s");
    EXPECT_EQ(strings.Common_Ok(), "Common_Ok");
    EXPECT_EQ(strings.Common_Title(), "Common_Title");
}

TEST(LocalizedStrings, AFormattableTextTakenBeforeALanguageChangeFormatsInTheNewLanguage) {
    TableSetup setup;
    setup.Locale->SetLocale("ja");
    LocalizedStrings strings(setup.Services());
    // Holds the key and a way to its table, not the Japanese text, so it stays usable across
    // SetLanguage.
    const LocalizedStrings::FormattableString_2 fraction = strings.Common_Fraction();
    EXPECT_EQ(fraction.Format(3, 8), "3／8");

    strings.SetLanguage("en");

    EXPECT_EQ(fraction.Format(3, 8), "3/8");
    EXPECT_EQ(fraction.Format("x", 2.5), "x/2.5");
}

TEST(LocalizedStrings, FormattableTextsFillTheirValuesInOrder) {
    TableSetup setup;
    // Replaced before construction, since the constructor reads at once. The Japanese column can
    // stay empty because the store starts at "en".
    setup.Rows = {
        {"SpecialRules_Description", "", "{4}{3}{2}{1}{0}"},
        {"Present_Maintenance", "", "{0}-{1}-{2}-{3}"},
        {"Guild_BeDonation", "", "{0} gave {2} {1}"},
    };
    LocalizedStrings strings(setup.Services());
    // Values go by index, not by position in the text: {4} comes first and takes the fifth value,
    // which gives 54321.
    EXPECT_EQ(strings.SpecialRules_Description().Format(1, 2, 3, 4, 5), "54321");
    EXPECT_EQ(strings.Present_Maintenance().Format("a", "b", "c", "d"), "a-b-c-d");
    EXPECT_EQ(strings.Guild_BeDonation().Format("Ann", "Cat", 3), "Ann gave 3 Cat");
    // A key the table lacks formats as the key itself, whatever the values.
    EXPECT_EQ(strings.Common_Day().Format(2), "Common_Day");
}

TEST(LocalizedStrings, AFormattableTextWithoutATableFailsWithNullReference) {
    // Built without an accessor, it has no table object to ask. That differs from a table that
    // failed to load, which formats to an empty text.
    const LocalizedStrings::FormattableString_1 empty;
    EXPECT_THROW(empty.Format(1), Modules::Common::NullReferenceError);
}

// The only test that builds the process-wide instance.
TEST(LocalizedStrings, InstanceExistsBeforeItsFirstLoadAndIsBuiltOnce) {
    TableSetup setup;
    const Localization* current = nullptr;
    RecordingLocalizer widget(current, "Common_Close", "Root/Canvas/Close");
    // Calls Instance while the first load is still running, which can only return the same object
    // if the instance is recorded before it loads.
    struct ReadsInstance : ILocalizer {
        void Localize() override {
            Seen = &LocalizedStrings::Instance();
            Text = Seen->Common_Close();
        }
        std::string NodePath() const override { return "Root/Canvas/Probe"; }
        const LocalizedStrings* Seen = nullptr;
        std::string Text;
    } probe;
    auto registration = setup.Localizers->AddLocalizer(probe);
    LocalizedStrings::SetDefaultServices(setup.Services());
    // Setting the services builds nothing; the first call of Instance does. If an instance existed
    // already, the checks below would prove nothing.
    ASSERT_FALSE(LocalizedStrings::HasInstance());

    LocalizedStrings& instance = LocalizedStrings::Instance();

    EXPECT_TRUE(LocalizedStrings::HasInstance());
    EXPECT_EQ(probe.Seen, &instance);
    EXPECT_EQ(probe.Text, "Close");  // the table is in place before the widgets are re-applied
    EXPECT_EQ(&LocalizedStrings::Instance(), &instance);
    // A single read, although Instance was called by the probe and again by the test.
    EXPECT_EQ(setup.Loads, std::vector<bool>{true});
    // Once the instance exists, new default services are refused.
    EXPECT_THROW(LocalizedStrings::SetDefaultServices({}), std::logic_error);
}

}  // namespace
}  // namespace Zorvane::Common
