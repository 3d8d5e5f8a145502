#pragma once
// The deck screen's rules that need no scene: the four collection orders, the sort button's
// labels and cycle, the locked section a card goes to, the scrollable content's height and the
// average-cost text. The screen (DeckScene) applies them to its icons.

#include <cstdint>
#include <string>
#include <vector>

namespace Modules::BattleCore {
class CardDef;
}

namespace Modules::Collection {

// DeckScene.SortKinds, stored as an int in "UserSettings.CardSort".
enum class SortKinds : std::int32_t { League = 0, Rare = 1, Level = 2, MagicPower = 3 };
inline constexpr std::int32_t SortKindCount = 4;

// The keys a sort reads from a card's battle definition at its owned level.
struct SortKey {
    float League = 0;
    std::int32_t RarityId = 0;
    std::int32_t Level = 0;
    std::int32_t Cost = 0;
    std::int32_t CardId = 0;
};
SortKey SortKeyOf(const BattleCore::CardDef& def);

// Strict weak order of `kind`; a kind outside the four orders nothing (a stable sort keeps the order).
bool SortLess(std::int32_t kind, const SortKey& a, const SortKey& b);
// Stable sort of `keys` by `kind`.
void SortKeys(std::int32_t kind, std::vector<SortKey>& keys);

// The text key of a sort kind's label; empty outside the four.
std::string SortStringKey(std::int32_t sortId);
// The kind after `stored` on the sort button: stored + 1 below 4, else 0.
std::int32_t NextSortKind(std::int32_t stored);

// The locked section of a card of `league` for a player of `playerLeague`: the card's league when
// above the player's, else 0 (leagues reached already).
std::int32_t LockSectionOf(std::int32_t league, std::int32_t playerLeague);

// Rows of a grid of `children` cells, `perRow` to a row (at least one per row), rounded up.
std::int32_t GridRows(std::int32_t children, std::int32_t perRow);
// The scroll content's height: collection c, locked sections s, the 140 between, at least 2000.
float ContentHeight(float collectionHeight, float lockedHeight);
// What each shown locked section adds: its grid, its 42-high title and a 10 gap.
float LockSectionHeight(float gridHeight);

// The deck's average cost, rounded to one decimal with halves away from zero, in the plain
// number format ("3.5", "4", "3.9"); "0" for no cards.
std::string AverageCostText(std::int32_t costSum, std::int32_t count);

}  // namespace Modules::Collection
