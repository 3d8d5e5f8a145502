/*
 * Checks how Localization picks a language, loads its table, answers lookups and re-applies the
 * registered widgets and dialogs. Each test builds a TableSetup and then the table, whose
 * constructor already performs one load and, if that succeeds, a walk over the widgets. Tests with
 * recording widgets register them first and assign the current pointer afterwards, so the walk
 * during construction finds no table. Registration handles stay in named locals, because a
 * registration ends together with its handle.
 */
#include "localization/Localization.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/Errors.h"
#include "LocalizationFixture.h"

namespace Zorvane::Common {
namespace {

using Testing::RecordingLocalizer;
using Testing::TableSetup;

// The match is exact and case-sensitive: JA, ja-JP, an unknown code and an empty one all select
// the English column.
TEST(Localization, OnlyTheCodeJaLoadsTheJapaneseTexts) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"ja", "閉じる"}, {"en", "Close"},      {"kr", "Close"}, {"zh-CN", "Close"}, {"zh-TW", "Close"},
        {"unknown", "Close"}, {"", "Close"}, {"JA", "Close"}, {"ja-JP", "Close"},
    };
    for (const auto& [code, expected] : cases) {
        TableSetup setup;
        // Stored before the table is built, because the constructor already loads in the language
        // of the store.
        setup.Locale->SetLocale(code);
        Localization table(setup.Services());
        EXPECT_EQ(table.Get("Common_Close"), expected) << "locale '" << code << "'";
    }
}

TEST(Localization, ReadsFirstRowOfAKeyTheKeyItselfWhenMissingAndEmptyForAnAbsentText) {
    TableSetup setup;
    setup.Locale->SetLocale("ja");
    Localization table(setup.Services());

    EXPECT_EQ(setup.Loads, std::vector<bool>{true});  // the constructor reads with forceLocal
    EXPECT_EQ(table.Get("Title"), "A");
    EXPECT_EQ(table.Get("Common_Ok"), "Common_Ok");
    EXPECT_FALSE(table.QueryExists("Common_Ok"));
    EXPECT_EQ(table.Format("Missing_{0}", {5}), "Missing_5");  // the key itself is the text
    // A row without a Japanese text keeps its key, with no text.
    EXPECT_TRUE(table.QueryExists("NoJapanese"));
    EXPECT_EQ(table.Get("NoJapanese"), "");
    EXPECT_EQ(table.Format("Common_Fraction", {3, 8}), "3／8");
    // The text needs index 1 but gets one value, and the error reaches the caller.
    EXPECT_THROW(table.Format("Common_Fraction", {3}), Modules::Common::FormatError);
    // Missing keys, an absent text and the format error above are not logged.
    EXPECT_TRUE(setup.Log.empty());
}

TEST(Localization, AFailedLoadReadsEveryTextAsEmptyUntilALoadSucceeds) {
    TableSetup setup;
    setup.ReadFails = true;
    Localization table(setup.Services());

    EXPECT_FALSE(table.HasTable());
    // Without a table even an unknown key gives an empty text, where a loaded table would give
    // back the key: "Missing_{0}" formats to nothing here, not to "Missing_1".
    for (const char* key : {"Common_Close", "Common_Ok", "Missing_{0}", ""}) {
        EXPECT_EQ(table.Get(key), "") << key;
        EXPECT_EQ(table.Format(key, {1}), "") << key;
        EXPECT_FALSE(table.QueryExists(key)) << key;
    }
    // The single entry comes from the failed load; the lookups above add none.
    ASSERT_EQ(setup.Log.size(), 1U);
    EXPECT_NE(setup.Log[0].find("Cannot read localize.bin"), std::string::npos) << setup.Log[0];

    setup.ReadFails = false;
    table.Load(false);
    EXPECT_EQ(table.Get("Common_Close"), "Close");

    // A good table is dropped by a later failed load, never kept half-stale.
    setup.ReadFails = true;
    table.Load(false);
    EXPECT_EQ(table.Get("Common_Close"), "");
}

TEST(Localization, SetLanguageWithTheCurrentCodeDoesNothing) {
    TableSetup setup;
    setup.ReadFails = true;
    const Localization* current = nullptr;
    RecordingLocalizer widget(current, "Common_Close", "Home/Canvas/Close");
    auto registration = setup.Localizers->AddLocalizer(widget);
    Localization table(setup.Services());
    current = &table;
    // The reader would succeed from here on, so a reload by SetLanguage would show as a table and
    // as a second entry in Loads.
    setup.ReadFails = false;

    table.SetLanguage("en");

    // Still no table: nothing was read, stored or re-applied.
    EXPECT_EQ(setup.Loads.size(), 1U);
    EXPECT_FALSE(table.HasTable());
    EXPECT_TRUE(widget.Shown.empty());
    EXPECT_EQ(setup.Locale->Locale(), "en");
}

TEST(Localization, SetLanguageWithAnEmptyCodeFailsAndChangesNothing) {
    TableSetup setup;
    Localization table(setup.Services());
    // Caught by hand so that the parameter name can be checked as well as the type.
    try {
        table.SetLanguage("");
        FAIL() << "no error";
    } catch (const ArgumentNullError& e) {
        EXPECT_EQ(e.ParamName(), "newLang");
    }
    EXPECT_EQ(setup.Locale->Locale(), "en");
    EXPECT_EQ(setup.Loads.size(), 1U);
    EXPECT_EQ(table.Get("Common_Close"), "Close");
}

TEST(Localization, SetLanguageStoresTheCodeReloadsAndReappliesWidgetsThenDialogs) {
    TableSetup setup;
    setup.Locale->SetLocale("ja");
    const Localization* current = nullptr;
    std::vector<std::string> order;
    RecordingLocalizer first(current, "Common_Close", "Home/Canvas/Close", &order);
    RecordingLocalizer second(current, "Title", "Home/Canvas/Inactive/Title", &order);
    RecordingLocalizer dialog(current, "Common_Close", "Home/Dialog", &order);
    auto a = setup.Localizers->AddLocalizer(first);
    // Registered between the two widgets on purpose, so the expected order cannot come from
    // registration order alone.
    auto d = setup.Localizers->AddDialog(dialog);  // dialogs come after every widget
    auto b = setup.Localizers->AddLocalizer(second);
    Localization table(setup.Services());
    current = &table;
    // The walk during construction has already added paths; only the one caused by SetLanguage is
    // compared.
    order.clear();

    table.SetLanguage("en");

    EXPECT_EQ(setup.Locale->Locale(), "en");
    // The constructor reads with forceLocal true, a language change with false.
    EXPECT_EQ(setup.Loads, (std::vector<bool>{true, false}));
    EXPECT_EQ(order, (std::vector<std::string>{"Home/Canvas/Close", "Home/Canvas/Inactive/Title", "Home/Dialog"}));
    // The first entry of Shown is the marker for a missing table, so the text after the change is
    // the last one.
    EXPECT_EQ(first.Shown.back(), "Close");
    EXPECT_EQ(second.Shown.back(), "B");
    EXPECT_EQ(dialog.Shown.back(), "Close");
}

TEST(Localization, AFailingWidgetIsLoggedWithItsPathAndTheTableStays) {
    TableSetup setup;
    const Localization* current = nullptr;
    RecordingLocalizer before(current, "Common_Close", "Home/Canvas/Before");
    RecordingLocalizer broken(current, "Common_Close", "Home/Canvas/Broken");
    RecordingLocalizer after(current, "Common_Close", "Home/Canvas/After");
    RecordingLocalizer brokenDialog(current, "Common_Close", "Home/Popup/Dialog");
    RecordingLocalizer dialog(current, "Common_Close", "Home/Popup/Dialog2");
    broken.Throws = true;
    brokenDialog.Throws = true;
    auto r1 = setup.Localizers->AddLocalizer(before);
    auto r2 = setup.Localizers->AddLocalizer(broken);
    auto r3 = setup.Localizers->AddLocalizer(after);
    auto r4 = setup.Localizers->AddDialog(brokenDialog);
    auto r5 = setup.Localizers->AddDialog(dialog);
    Localization table(setup.Services());
    current = &table;
    // Drops what the walk during construction logged, so the counts below start at zero for
    // SetLanguage.
    setup.Log.clear();

    table.SetLanguage("ja");

    EXPECT_TRUE(table.HasTable());
    EXPECT_EQ(table.Get("Common_Close"), "閉じる");
    EXPECT_EQ(before.Shown.back(), "閉じる");
    EXPECT_EQ(after.Shown.back(), "閉じる");
    EXPECT_EQ(dialog.Shown.back(), "閉じる");
    // One entry for the broken widget, then one for the broken dialog. Neither throw stops its
    // walk: After and Dialog2 behind them already show the new text.
    ASSERT_EQ(setup.Log.size(), 2U);
    EXPECT_NE(setup.Log[0].find("@Home/Canvas/Broken"), std::string::npos) << setup.Log[0];
    EXPECT_NE(setup.Log[0].find("widget has no text component"), std::string::npos) << setup.Log[0];
    EXPECT_NE(setup.Log[1].find("@Home/Popup/Dialog"), std::string::npos) << setup.Log[1];

    // Refresh alone re-applies the widgets, not the dialogs, with the same guard.
    const std::size_t dialogRuns = dialog.Shown.size();
    table.Refresh();
    // Three applies: one during construction, one by SetLanguage and one by Refresh.
    EXPECT_EQ(after.Shown.size(), 3U);
    EXPECT_EQ(dialog.Shown.size(), dialogRuns);
    // The log grows from 2 to 3, because the broken widget fails again while the broken dialog is
    // not run.
    EXPECT_EQ(setup.Log.size(), 3U);
}

// A widget that unregisters another widget (its scene unloads) while the walk is on.
class UnloadingLocalizer : public ILocalizer {
public:
    void Localize() override {
        ++Runs;
        // Ends the other registration in the middle of the walk, so the registry must cope with
        // its entries changing while it goes through them.
        Victim.Reset();
    }
    std::string NodePath() const override { return "Scene/Unloader"; }
    LocalizerRegistry::Registration Victim;
    int Runs = 0;
};

TEST(Localization, RegistrationsLeaveTheWalkWhenTheyEnd) {
    TableSetup setup;
    const Localization* current = nullptr;
    UnloadingLocalizer unloader;
    RecordingLocalizer victim(current, "Common_Close", "Other/Victim");
    RecordingLocalizer gone(current, "Common_Close", "Other/Gone");
    auto r1 = setup.Localizers->AddLocalizer(unloader);
    // The victim stands behind the unloader, so it is already unregistered when the walk would
    // reach it.
    unloader.Victim = setup.Localizers->AddLocalizer(victim);
    {
        // The handle dies at the end of this block, which unregisters the widget before the table
        // is built.
        auto r3 = setup.Localizers->AddLocalizer(gone);
    }
    Localization table(setup.Services());
    current = &table;

    EXPECT_EQ(unloader.Runs, 1);
    EXPECT_TRUE(victim.Shown.empty());
    EXPECT_TRUE(gone.Shown.empty());
    // Three were added, one ended with its block and one during the walk, which leaves the
    // unloader.
    EXPECT_EQ(setup.Localizers->LocalizerCount(), 1U);
    EXPECT_FALSE(unloader.Victim.Active());
}

}  // namespace
}  // namespace Zorvane::Common
