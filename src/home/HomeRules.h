#pragma once
// The home screen's rules that need no scene: the chest wait text, the bonus chest's count, the
// counting texts' start values, the split of battle points into flying icons, the store review
// decision, and the reading of the server's date texts.
//
// A server date that does not parse reads as an empty one (the chests show nothing, a slot shows
// locked, as the player actions read it) and is logged once per field and text, so a bad value the
// refreshers see every second does not flood the log.

#include "battle_view/scene/BattleReward.h"
#include "chest/ChestServices.h"
#include "foundation/DateTime.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Modules::Home {

// "Common_Hour" with the whole hours, then "Common_Minute" with the rest when at least a minute is
// left; "Common_Minute" alone below an hour; "Common_Seconds" below a minute.
using Chest::ChestWaitTimeText;

// One bonus chest accrues every 14,400 s after the last opening, at most two are held.
struct BonusChestRule {
    static constexpr std::int64_t SecondsPerChest = 14'400;
    static constexpr std::int32_t StockLimit = 2;
    // Chests available: stock 1 gives 2 after one period, else 1; stock 0 gives 2 after two
    // periods, 1 after one, else 0; any other stock is the stock.
    static std::int32_t Available(std::int32_t stock, Common::DateTime last, Common::DateTime now);
};

// The gauge of the battle-point chest fills up to this many points.
inline constexpr std::int32_t BattlePointLimit = 2000;

// What a counting text starts at for a moment ahead: the whole seconds left plus one, so it shows
// 0 only once the moment has come.
std::int32_t CountdownSeconds(Common::DateTime target, Common::DateTime now);

// The points each flying icon carries: below 5 points one icon per point, else 5 icons below 100,
// 10 below 1000 and 20 from 1000 up, each the integer share, the first also the remainder. Nothing
// for fewer than 1 point.
std::vector<std::int32_t> SplitBattlePoints(std::int32_t additionalPoint);

// Counts a chest the battle put into a slot towards the review prompt and answers whether to show
// it now; reads and writes the review preferences. Only Moon (6), Stardust (7) and Sun (8) chests
// count, and only while the server asks for reviews (reviewStatus 1).
bool StoreReviewIsDue(const BattleView::BattleReward& reward, std::int32_t reviewStatus, std::optional<std::int32_t> chestType,
                      Common::DateTime now);

// Reads one server date field; see the file comment.
class ServerDateReader {
public:
    explicit ServerDateReader(std::string field) : _field(std::move(field)) {}
    // Nothing for an empty or unreadable text.
    std::optional<Common::DateTime> Read(std::string_view text);

private:
    std::string _field;
    std::string _lastLogged;
    bool _logged = false;
};

}  // namespace Modules::Home
