/*
 * Supplies the pure calculations behind the deck screen, with no scene or stored state, so each
 * result depends on the arguments alone. SortKeyOf reduces a card definition to the values
 * SortLess compares, and SortKeys runs that comparison over a list. The remaining functions turn
 * numbers into rows, heights, section indexes and label text.
 */
#include "collection/DeckRules.h"

#include "battle_core/cards/CardDef.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Modules::Collection {

SortKey SortKeyOf(const BattleCore::CardDef& def) {
    // Positional initialisation: the values must stay in the field order of SortKey.
    return {def.League, static_cast<std::int32_t>(def.RarityId), def.Level, def.Cost, def.CardId};
}

// League and cost sort upwards, rarity and level downwards. The card id comes last, so two
// different cards do not tie within a known kind.
bool SortLess(std::int32_t kind, const SortKey& a, const SortKey& b) {
    switch (static_cast<SortKinds>(kind)) {
        case SortKinds::League:
            if (a.League != b.League) return a.League < b.League;
            if (a.RarityId != b.RarityId) return a.RarityId > b.RarityId;
            if (a.Level != b.Level) return a.Level > b.Level;
            return a.CardId < b.CardId;
        case SortKinds::Rare:
            if (a.RarityId != b.RarityId) return a.RarityId > b.RarityId;
            if (a.Level != b.Level) return a.Level > b.Level;
            return a.CardId < b.CardId;
        case SortKinds::Level:
            if (a.Level != b.Level) return a.Level > b.Level;
            if (a.RarityId != b.RarityId) return a.RarityId > b.RarityId;
            return a.CardId < b.CardId;
        case SortKinds::MagicPower:
            if (a.Cost != b.Cost) return a.Cost < b.Cost;
            if (a.RarityId != b.RarityId) return a.RarityId > b.RarityId;
            if (a.Level != b.Level) return a.Level > b.Level;
            return a.CardId < b.CardId;
    }
    return false;
}

void SortKeys(std::int32_t kind, std::vector<SortKey>& keys) {
    std::stable_sort(keys.begin(), keys.end(), [kind](const SortKey& a, const SortKey& b) { return SortLess(kind, a, b); });
}

std::string SortStringKey(std::int32_t sortId) {
    switch (sortId) {
        case 0: return "Common_League";
        case 1: return "Common_Rare";
        case 2: return "Common_Level";
        case 3: return "Common_MagicPower";
        default: return {};
    }
}

// A stored 2 gives 3, while 3 or a larger value such as 9 wraps to 0.
std::int32_t NextSortKind(std::int32_t stored) { return stored < SortKindCount - 1 ? stored + 1 : 0; }

std::int32_t LockSectionOf(std::int32_t league, std::int32_t playerLeague) { return league > playerLeague ? league : 0; }

// With 4 per row, 8 children give 11 / 4 = 2 rows and 9 give 12 / 4 = 3.
std::int32_t GridRows(std::int32_t children, std::int32_t perRow) {
    perRow = std::max(1, perRow);
    return children <= 0 ? 0 : (children + perRow - 1) / perRow;
}

float ContentHeight(float collectionHeight, float lockedHeight) { return std::max(2000.0f, collectionHeight + lockedHeight + 140); }

float LockSectionHeight(float gridHeight) { return gridHeight + 42 + 10; }

// A sum of 31 over 8 cards is 3.875; times ten and rounded it is 39, so "3.9". A sum of 32 gives
// exactly 4 and prints without a decimal.
std::string AverageCostText(std::int32_t costSum, std::int32_t count) {
    if (count <= 0) return "0";
    const double average = static_cast<double>(static_cast<float>(costSum) / static_cast<float>(count));
    const double rounded = std::round(average * 10) / 10;  // std::round takes halves away from zero
    char text[32];
    if (rounded == std::floor(rounded)) {
        std::snprintf(text, sizeof text, "%.0f", rounded);
    } else {
        std::snprintf(text, sizeof text, "%.1f", rounded);
    }
    return text;
}

}  // namespace Modules::Collection
