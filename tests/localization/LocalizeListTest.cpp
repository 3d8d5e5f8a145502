/*
 * Checks that LocalizeList, built from rows and a locale, keeps the first row of a key, skips rows
 * without one, and takes the Japanese text for ja and the English one for the other locales tried.
 */
#include "localization/LocalizeList.h"

#include <gtest/gtest.h>

#include <ios>
#include <vector>

namespace Modules::MasterDataDefs {
namespace {

TEST(LocalizeList, KeepsTheFirstRowOfAKeyInTheLanguageOfTheLocale) {
    const std::vector<LocalizeRow> rows = {
        {"Title", "A", "B"},
        {"Title", "C", "D"},
        {std::nullopt, "E", "F"},
        {"", "empty key", "empty key"},
    };
    const std::pair<const char*, const char*> cases[] = {{"ja", "A"}, {"en", "B"}, {"fr", "B"}};
    for (const auto& [locale, expected] : cases) {
        const LocalizeList list(rows, locale);
        EXPECT_EQ(list.GetString("Title"), std::optional<std::string>(expected)) << locale;
        EXPECT_EQ(list.Count(), 2U) << locale;  // the keyless row is skipped, the empty key is a key
    }
    const LocalizeList list(rows, "en");
    // For an unknown key GetString throws, while Find answers with a null pointer.
    EXPECT_THROW(list.GetString("Missing"), std::ios_base::failure);
    EXPECT_EQ(list.Find("Missing"), nullptr);
}

}  // namespace
}  // namespace Modules::MasterDataDefs
