#pragma once
// A full-state digest of a battle for determinism checks. A snapshot copies the canonical fields
// of the back end (turn, winner, points; each player's energy and hand; every unit's summon id,
// card, team, cell, hit and shield points and action; every spell and item's id and cell; the
// owner of every paint cell) in the back end's own list order, and the digest is FNV-1a 64 over
// those values written one by one as little-endian 32-bit integers with list lengths in front.
// Raw struct bytes never enter it, so padding, pointers and pool addresses cannot make two equal
// battles differ. Two clients, two builds or a battle and its replay agree exactly when their
// snapshots are equal.

#include <cstdint>
#include <string>
#include <vector>

namespace Modules::BattleCore {
class BackEnd;
}

namespace Modules::Debug {

struct UnitSnapshot {
    std::int32_t SummonId = 0;
    std::int32_t CardId = 0;
    std::int32_t TeamId = 0;
    std::int32_t X = 0;
    std::int32_t Y = 0;
    std::int32_t HitPoint = 0;
    std::int32_t ShieldPoint = 0;
    // UnitActionKind as an integer, -1 without an action.
    std::int32_t Action = -1;
    bool operator==(const UnitSnapshot&) const = default;
};

// A spell, bullet, bowl or effect.
struct ObjectSnapshot {
    std::int32_t SummonId = 0;
    std::int32_t X = 0;
    std::int32_t Y = 0;
    bool operator==(const ObjectSnapshot&) const = default;
};

struct PlayerSnapshot {
    std::int32_t Energy = 0;
    std::int32_t MaxEnergy = 0;
    std::int32_t WastedEnergy = 0;
    // Card id per hand slot, 0 for an empty slot; then the next card's.
    std::int32_t Hand[4] = {0, 0, 0, 0};
    std::int32_t NextCard = 0;
    bool operator==(const PlayerSnapshot&) const = default;
};

struct StateSnapshot {
    static constexpr std::int32_t PaintX = 32;
    static constexpr std::int32_t PaintY = 14;

    std::int32_t Turn = 0;
    std::int32_t WinnerTeamId = -1;
    std::int32_t Points[2] = {0, 0};
    std::vector<PlayerSnapshot> Players;
    std::vector<UnitSnapshot> Units;
    std::vector<ObjectSnapshot> Spells;
    std::vector<ObjectSnapshot> Items;
    // Owner team of paint cell (x, y) at x * PaintY + y: -1 none, 0 or 1.
    std::vector<std::int8_t> Paint;

    bool operator==(const StateSnapshot&) const = default;
};

// Copies the canonical state; reads nothing else and changes nothing.
StateSnapshot TakeSnapshot(BattleCore::BackEnd& backEnd);

std::uint64_t Digest(const StateSnapshot& snapshot);
inline std::uint64_t StateDigest(BattleCore::BackEnd& backEnd) { return Digest(TakeSnapshot(backEnd)); }
// 16 lower-case hexadecimal digits.
std::string DigestText(std::uint64_t digest);

// A readable multi-line dump, one fact a line so that two dumps diff well: a head line (turn,
// winner, points), one line per player, unit and object, then the paint grid as rows of '.',
// '0' and '1' (row 0 at the top).
std::string Dump(const StateSnapshot& snapshot);

}  // namespace Modules::Debug
