/*
 * Works out chest stock, countdown starts, icon shares and the review decision for the home
 * screen. The chest, countdown and icon rules depend on their arguments alone. The review decision
 * also counts in the stored preferences, and the date reader remembers the last bad text it
 * logged.
 */
#include "home/HomeRules.h"

#include "foundation/Log.h"
#include "frame/menu/MenuServices.h"
#include "prefs/PlayerPrefs.h"

#include <cmath>

namespace Modules::Home {

std::int32_t BonusChestRule::Available(std::int32_t stock, Common::DateTime last, Common::DateTime now) {
    const Common::DateTime one = last.AddSeconds(static_cast<double>(SecondsPerChest));
    const Common::DateTime two = last.AddSeconds(static_cast<double>(SecondsPerChest * StockLimit));
    switch (stock) {
        case 1: return now >= one ? 2 : 1;
        // Two periods are tested first, because a time past the second is also past the first.
        case 0: return now >= two ? 2 : (now >= one ? 1 : 0);
        default: return stock;
    }
}

std::int32_t CountdownSeconds(Common::DateTime target, Common::DateTime now) {
    // With 9.2 seconds left, floor gives 9 and the text starts at 10.
    const double seconds = std::floor((target - now).TotalSeconds()) + 1;
    // A counting text holds 32 bits; a moment beyond that is shown at the largest wait.
    return seconds >= 2147483647.0 ? 2147483647 : static_cast<std::int32_t>(seconds);
}

std::vector<std::int32_t> SplitBattlePoints(std::int32_t additionalPoint) {
    std::vector<std::int32_t> icons;
    if (additionalPoint < 1) return icons;
    if (additionalPoint < 5) {
        icons.assign(static_cast<std::size_t>(additionalPoint), 1);
        return icons;
    }
    const std::int32_t count = additionalPoint < 100 ? 5 : (additionalPoint < 1000 ? 10 : 20);
    icons.assign(static_cast<std::size_t>(count), additionalPoint / count);
    // For 57 points there are 5 icons of 11, and the remainder 2 makes the first 13.
    icons.front() += additionalPoint % count;
    return icons;
}

bool StoreReviewIsDue(const BattleView::BattleReward& reward, std::int32_t reviewStatus, std::optional<std::int32_t> chestType,
                      Common::DateTime now) {
    using Status = PlayerPrefs::StoreReviewStatus;
    if (reviewStatus != 1) return false;
    const Status status = PlayerPrefs::StoreReviewStatusValue();
    if (status == Status::Deny) return false;
    if (!reward.ChestSlotNo) return false;
    if (!chestType || *chestType < 6 || *chestType > 8) return false;
    // Later skips the counting below, so the next qualifying chest prompts at once.
    if (status == Status::Later) return true;
    if (status != Status::Request) return false;
    const std::string last = PlayerPrefs::StoreReviewLastRequestedDateTimeString();
    if (!last.empty()) {
        if (const auto requested = Common::DateTime::TryParse(last); requested && (now - *requested).TotalSeconds() > 365.0 * 86400.0) {
            return false;
        }
    }
    // The count is stored as a side effect, so ask once per reward; the second counted chest
    // prompts.
    const std::int32_t count = PlayerPrefs::StoreReviewGetBookCount() + 1;
    PlayerPrefs::SetStoreReviewGetBookCount(count);
    return count == 2;
}

std::optional<Common::DateTime> ServerDateReader::Read(std::string_view text) {
    if (text.empty()) return std::nullopt;
    if (auto date = Common::DateTime::TryParse(text)) return date;
    // Only the latest bad text is kept, so two that alternate are logged at each change.
    if (!_logged || _lastLogged != text) {
        _logged = true;
        _lastLogged = std::string(text);
        Common::Log::Warning("unreadable server date " + _field + ": \"" + _lastLogged + "\", read as empty");
    }
    return std::nullopt;
}

}  // namespace Modules::Home
