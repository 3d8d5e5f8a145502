/*
 * Chooses a font name by comparing the store's locale code with "ja", and publishes the most
 * recently constructed selector through a file-wide pointer.
 */
#include "localization/FontSelector.h"

#include "localization/LocalizeList.h"

namespace Zorvane::Common {

namespace {
FontSelector* g_instance = nullptr;
}  // namespace

FontSelector::FontSelector(ILocaleStore& locale, std::string genericFont, std::string japaneseFont)
    : _locale(locale), _genericFont(std::move(genericFont)), _japaneseFont(std::move(japaneseFont)) {
    g_instance = this;
}

FontSelector::~FontSelector() {
    // A newer selector may already have taken the pointer; clearing it then would hide one still
    // in use.
    if (g_instance == this) {
        g_instance = nullptr;
    }
}

FontSelector* FontSelector::Instance() { return g_instance; }

const std::string& FontSelector::GetFont() const {
    return _locale.Locale() == Modules::MasterDataDefs::LocalizeList::JapaneseLocale ? _japaneseFont : _genericFont;
}

}  // namespace Zorvane::Common
