#pragma once
// What the preferences need from the rest of the client and the engine. Every member but the server code
// has a do-nothing default, so a host overrides only what exists where it runs (tests override what they
// observe). The server code has no default here: the web API layer owns it (WebApiPrefsHost).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Modules {

// The fixed levels of free battles, from the front end's design constants; the values are their defaults.
struct FreeBattleLevels {
    std::int32_t FreeBattlePlayerLevel = 14;
    std::int32_t FreeBattleNormalUnitLevel = 14;
    std::int32_t FreeBattleRareUnitLevel = 11;
    std::int32_t FreeBattleSuperRareUnitLevel = 6;
    std::int32_t FreeBattleUltraRareUnitLevel = 4;
};

// The device's system language, as far as the locale choice cares.
enum class SystemLanguage { Unknown, Other, Japanese, English, Korean, ChineseSimplified, ChineseTraditional };

class PlayerPrefsHost {
public:
    virtual ~PlayerPrefsHost() = default;

    // The web API layer's current server code (copied into the key prefix at set-up).
    virtual std::string ServerCode() const = 0;
    virtual SystemLanguage DeviceLanguage() const { return SystemLanguage::Unknown; }
    virtual std::int32_t ScreenWidth() const { return 0; }
    virtual std::int32_t ScreenHeight() const { return 0; }

    // Look the overlay object up and keep it; true when it exists.
    virtual bool FindDebugOverlay() { return false; }
    virtual void ShowDebugOverlay(bool /*visible*/) {}
    virtual bool FindNetworkOverlay() { return false; }
    virtual void ShowNetworkOverlay(bool /*visible*/) {}

    virtual void SetTargetFrameRate(std::int32_t /*fps*/) {}
    virtual void SetAudioCategoryVolume(std::string_view /*category*/, float /*volume*/) {}
    // The request queue's debug send delay.
    virtual void SetApiDelay(double /*seconds*/) {}
    // The time manager's time-changed notice.
    virtual void OnTimeChanged() {}
    // The local replay store's removal of every local battle record.
    virtual void DeleteAllBattleRecords() {}
    // The league of the current player record, when there is a record with a league.
    virtual std::optional<std::int32_t> PlayerLeague() const { return std::nullopt; }
    // The front end's design constants, as far as debug battle options use them.
    virtual FreeBattleLevels FrontEndFreeBattleLevels() const { return {}; }
};

}  // namespace Modules
