/*
 * Copies the state of a running battle into plain values, then hashes or prints that copy.
 * TakeSnapshot is the one step that touches the back end; Digest and Dump work from the snapshot
 * alone, so a digest and a dump of the same snapshot describe the same moment. The order in which
 * values enter the hash is part of the result: adding, dropping or moving a field changes the
 * digest of every battle, including those recorded earlier.
 */
#include "debug/StateDigest.h"

#include <cstdio>

#include "battle_core/backend/BackEnd.h"
#include "battle_core/cards/CardDef.h"
#include "battle_core/units/FixedUnitState.h"
#include "battle_core/cards/PlayerInfo.h"
#include "battle_core/items/SpellState.h"
#include "battle_core/units/UnitStateBase.h"

namespace Modules::Debug {

using namespace Modules::BattleCore;

namespace {

// What the snapshot reads of the back end's objects, in one place so that a change of the
// field, paint or object types is adapted here alone.
std::int32_t PaintOwner(BackEnd& backEnd, std::int32_t x, std::int32_t y) {
    // A coordinate without a cell gives the same -1 as the snapshot uses for unowned paint.
    const BattleCore::PaintCell* cell = backEnd.GetPaintCells().Find(x, y);
    return cell != nullptr ? cell->OwnerTeamId() : -1;
}

void ReadCell(ObjectState& object, std::int32_t& x, std::int32_t& y) {
    // A listed object always owns its core; a stale one reads as the invalid cell.
    if (object.Core() == nullptr) {
        x = BattleInterface::FieldPosition::Invalid.X;
        y = BattleInterface::FieldPosition::Invalid.Y;
        return;
    }
    const auto p = object.Position();
    x = p.X;
    y = p.Y;
}

std::int32_t CardIdOf(ObjectState& object) {
    // 0 stands for a missing definition, the same value the snapshot uses for an empty hand slot.
    const CardDef* def = object.CardDef();
    return def != nullptr ? def->CardId : 0;
}

std::int32_t TeamOf(ObjectState& object) {
    CardStateCore* core = object.Core();
    // -1 rather than 0, because 0 is a real team.
    return core != nullptr ? core->TeamId : -1;
}

std::int32_t CardIdOf(const CardDef* def) { return def != nullptr ? def->CardId : 0; }

ObjectSnapshot ObjectOf(ObjectState& object) {
    ObjectSnapshot s;
    s.SummonId = object.SummonId();
    ReadCell(object, s.X, s.Y);
    return s;
}

// Turns the action number of a snapshot into text for Dump. The table is indexed by the enum's
// integer value, so its order must follow the enum; the digest takes the number, and a changed
// name here leaves it alone.
const char* ActionName(std::int32_t kind) {
    static constexpr const char* Names[] = {
        "AttackableStay", "Attacked", "AttackStart", "AttackFinished", "Died",     "FixedStay",
        "JumpEnd",        "Jumping",  "JumpingEntry", "JumpStart",     "KnockBack", "MovableStay",
        "Moved",          "Moving",   "Pushed",       "Stunned"};
    if (kind < 0) {
        return "none";
    }
    // Negative kinds have returned by now, so the cast cannot wrap. The table has 16 names: 15
    // gives "Stunned", 16 gives "?".
    return static_cast<std::size_t>(kind) < std::size(Names) ? Names[kind] : "?";
}

// Running FNV-1a hash over 32-bit values. Each Add depends on the hash left by the one before, so
// the same values in another order give another result.
class Fnv64 {
public:
    void Add(std::int32_t value) {
        const auto u = static_cast<std::uint32_t>(value);
        if (u < 0x100u) {
            // The three zero bytes leave the xor steps unchanged, and products modulo 2^64
            // regroup: one multiplication by Prime^4 gives the same hash. Most values (paint
            // owners, small counts) take this path.
            _hash = (_hash ^ u) * Prime4;
            return;
        }
        // Byte by byte, lowest first; written out, as the unowned paint cells (-1) take it.
        _hash = (_hash ^ (u & 0xFFu)) * Prime;
        _hash = (_hash ^ ((u >> 8) & 0xFFu)) * Prime;
        _hash = (_hash ^ ((u >> 16) & 0xFFu)) * Prime;
        _hash = (_hash ^ (u >> 24)) * Prime;
    }
    // Narrowed to 32 bits so that builds with a different size_t width hash the same bytes.
    void AddSize(std::size_t size) { Add(static_cast<std::int32_t>(size)); }
    std::uint64_t Value() const { return _hash; }

private:
    static constexpr std::uint64_t Prime = 0x100000001B3ull;
    // The product wraps modulo 2^64, which is well defined for unsigned integers and is the
    // arithmetic the hash itself uses.
    static constexpr std::uint64_t Prime4 = Prime * Prime * Prime * Prime;

    std::uint64_t _hash = 0xCBF29CE484222325ull;
};

void Append(std::string& out, const char* format, auto... values) {
    char line[160];
    // snprintf returns the length the full text would have had, not what it stored. For a
    // 200-character line n is 200 but the buffer holds 159 characters and the terminator, hence
    // the min below; a negative n reports an error and appends nothing.
    const int n = std::snprintf(line, sizeof line, format, values...);
    if (n > 0) {
        out.append(line, static_cast<std::size_t>(std::min<int>(n, static_cast<int>(sizeof line) - 1)));
    }
}

}  // namespace

StateSnapshot TakeSnapshot(BackEnd& backEnd) {
    StateSnapshot s;
    s.Turn = backEnd.CurrentTurn();
    s.WinnerTeamId = backEnd.WinnerTeamId();
    s.Points[0] = backEnd.GetBattlePoint(0);
    s.Points[1] = backEnd.GetBattlePoint(1);
    // One allocation per list: a trace takes a snapshot every interval.
    s.Players.reserve(backEnd.PlayerCount());
    s.Units.reserve(backEnd.UnitList().size());
    s.Spells.reserve(backEnd.SpellList().size());
    s.Items.reserve(backEnd.BulletList().size() + backEnd.BowlList().size() + backEnd.EffectList().size());
    for (std::size_t i = 0; i < backEnd.PlayerCount(); ++i) {
        PlayerInfo& player = backEnd.Player(i);
        PlayerSnapshot p;
        p.Energy = player.Energy.CurrentEnergy;
        p.MaxEnergy = player.Energy.MaxEnergy;
        p.WastedEnergy = player.Energy.WastedEnergy;
        for (std::size_t slot = 0; slot < 4; ++slot) {
            p.Hand[slot] = CardIdOf(player.Hand.Cards[slot]);
        }
        p.NextCard = CardIdOf(player.Hand.NextCard);
        s.Players.push_back(p);
    }
    // Units keep the back end's list order and are not sorted, so two battles with the same units
    // in a different order count as different.
    for (UnitStateBase* unit : backEnd.UnitList()) {
        UnitSnapshot u;
        u.SummonId = unit->SummonId();
        u.CardId = CardIdOf(*unit);
        u.TeamId = TeamOf(*unit);
        ReadCell(*unit, u.X, u.Y);
        u.HitPoint = unit->HitPoint;
        u.ShieldPoint = unit->ShieldPoint;
        // The action is a pointer that may be null; -1 keeps "no action" apart from kind 0.
        u.Action = unit->CurrentAction() != nullptr ? static_cast<std::int32_t>(unit->CurrentAction()->Kind()) : -1;
        s.Units.push_back(u);
    }
    for (SpellState* spell : backEnd.SpellList()) {
        s.Spells.push_back(ObjectOf(*spell));
    }
    // Bullets, bowls and effects are joined into one list in this order, which the digest depends
    // on.
    for (const auto* list : {&backEnd.BulletList(), &backEnd.BowlList(), &backEnd.EffectList()}) {
        for (ItemStateBase* item : *list) {
            s.Items.push_back(ObjectOf(*item));
        }
    }
    s.Paint.reserve(static_cast<std::size_t>(StateSnapshot::PaintX * StateSnapshot::PaintY));
    // x is the outer loop so that cell (x, y) lands at x * PaintY + y: (2, 3) is element 2 * 14 +
    // 3 = 31. Dump reads the list by the same formula.
    for (std::int32_t x = 0; x < StateSnapshot::PaintX; ++x) {
        for (std::int32_t y = 0; y < StateSnapshot::PaintY; ++y) {
            s.Paint.push_back(static_cast<std::int8_t>(PaintOwner(backEnd, x, y)));
        }
    }
    return s;
}

std::uint64_t Digest(const StateSnapshot& s) {
    Fnv64 h;
    h.Add(s.Turn);
    h.Add(s.WinnerTeamId);
    h.Add(s.Points[0]);
    h.Add(s.Points[1]);
    // Lengths go in before the elements to mark where a list ends. Without them, one spell and no
    // items would hash like no spells and one item with the same id and cell.
    h.AddSize(s.Players.size());
    for (const PlayerSnapshot& p : s.Players) {
        h.Add(p.Energy);
        h.Add(p.MaxEnergy);
        h.Add(p.WastedEnergy);
        for (std::int32_t card : p.Hand) {
            h.Add(card);
        }
        h.Add(p.NextCard);
    }
    h.AddSize(s.Units.size());
    for (const UnitSnapshot& u : s.Units) {
        // The braces fix the order of the fields; it must stay the same for digests to remain
        // comparable.
        for (std::int32_t v : {u.SummonId, u.CardId, u.TeamId, u.X, u.Y, u.HitPoint, u.ShieldPoint, u.Action}) {
            h.Add(v);
        }
    }
    for (const auto* list : {&s.Spells, &s.Items}) {
        h.AddSize(list->size());
        for (const ObjectSnapshot& o : *list) {
            h.Add(o.SummonId);
            h.Add(o.X);
            h.Add(o.Y);
        }
    }
    h.AddSize(s.Paint.size());
    for (std::int8_t owner : s.Paint) {
        // The signed 8-bit owner widens with its sign, so -1 enters as four FF bytes.
        h.Add(owner);
    }
    return h.Value();
}

std::string DigestText(std::uint64_t digest) {
    // 16 digits and the terminator.
    char text[17];
    // The cast matches the ll length in the format, since uint64_t is plain unsigned long on some
    // platforms.
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(digest));
    return text;
}

std::string Dump(const StateSnapshot& s) {
    std::string out;
    Append(out, "turn %d, winner %d, points %d : %d\n", s.Turn, s.WinnerTeamId, s.Points[0], s.Points[1]);
    for (std::size_t i = 0; i < s.Players.size(); ++i) {
        const PlayerSnapshot& p = s.Players[i];
        Append(out, "player %zu: energy %d/%d, wasted %d, hand %d %d %d %d, next %d\n", i, p.Energy, p.MaxEnergy,
               p.WastedEnergy, p.Hand[0], p.Hand[1], p.Hand[2], p.Hand[3], p.NextCard);
    }
    for (const UnitSnapshot& u : s.Units) {
        // Summon ids print as unsigned hexadecimal, so a negative id shows its bit pattern instead
        // of a minus sign.
        Append(out, "unit %08x: card %d, team %d, cell (%d, %d), hp %d, shield %d, %s\n",
               static_cast<unsigned>(u.SummonId), u.CardId, u.TeamId, u.X, u.Y, u.HitPoint, u.ShieldPoint,
               ActionName(u.Action));
    }
    for (const ObjectSnapshot& o : s.Spells) {
        Append(out, "spell %08x: cell (%d, %d)\n", static_cast<unsigned>(o.SummonId), o.X, o.Y);
    }
    for (const ObjectSnapshot& o : s.Items) {
        Append(out, "item %08x: cell (%d, %d)\n", static_cast<unsigned>(o.SummonId), o.X, o.Y);
    }
    out += "paint:\n";
    // The loops are the other way round from TakeSnapshot because a text row runs along x; only
    // the index formula ties the two together.
    for (std::int32_t y = 0; y < StateSnapshot::PaintY; ++y) {
        out += "  ";
        for (std::int32_t x = 0; x < StateSnapshot::PaintX; ++x) {
            const std::size_t at = static_cast<std::size_t>(x * StateSnapshot::PaintY + y);
            // A default-made snapshot has no paint at all; the bounds check prints it as a full
            // grid of dots.
            const std::int8_t owner = at < s.Paint.size() ? s.Paint[at] : -1;
            out += owner == 0 ? '0' : owner == 1 ? '1' : '.';
        }
        out += '\n';
    }
    return out;
}

}  // namespace Modules::Debug
