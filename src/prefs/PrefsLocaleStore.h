#pragma once
// The string table's locale store over the preferences: the code lives under the shared key
// "UserSettings.Locale", so every server variant and every later run reads the same language.

#include "localization/Localization.h"
#include "prefs/PlayerPrefs.h"

#include <string>

namespace Modules {

// Needs the preferences attached for every call; an effective change is saved at once (and a store
// that refuses the save lets its failure through to the language change).
class PrefsLocaleStore final : public Zorvane::Common::ILocaleStore {
public:
    std::string Locale() override { return PlayerPrefs::Locale(); }
    void SetLocale(const std::string& code) override { PlayerPrefs::SetLocale(code); }
};

}  // namespace Modules
