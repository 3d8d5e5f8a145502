#pragma once
// Which font fits the current language: the Japanese font for the locale "ja", the generic font
// for every other code. The locale is read at every call. One selector lives in the loaded scenes;
// Instance() answers it while it exists (null otherwise).

#include <string>

#include "localization/Localization.h"

namespace Zorvane::Common {

class FontSelector {
public:
    // locale must outlive the selector. The fonts are the engine's names of the two assets.
    FontSelector(ILocaleStore& locale, std::string genericFont, std::string japaneseFont);
    ~FontSelector();
    FontSelector(const FontSelector&) = delete;
    FontSelector& operator=(const FontSelector&) = delete;

    static FontSelector* Instance();

    const std::string& GenericFont() const { return _genericFont; }
    const std::string& JapaneseFont() const { return _japaneseFont; }
    const std::string& GetFont() const;

private:
    ILocaleStore& _locale;
    std::string _genericFont;
    std::string _japaneseFont;
};

}  // namespace Zorvane::Common
