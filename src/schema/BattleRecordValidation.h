#pragma once
// The border check of battle records. A record arrives from outside (a replay file, a server
// reply, a shared replay) and drives a whole battle, so it is refused with a BattleRecordError
// naming the first fault before any battle is built from it. The checks keep every value inside
// what the battle itself can produce: 2 or 4 players with decks of 8 known cards, ranks the rank
// table covers, and commands of the three kinds a battle logs, each of its exact length, stamped
// for a human player of the battle (a computer's commands are never recorded) and a turn the
// battle can reach, within a count a battle can hold.
// Values that no path of the battle indexes with (names, versions, ids, levels, emote ids) pass.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string_view>

#include "battle_interface/BattleInterfaceConstants.h"
#include "schema/BattleRecord.h"

namespace Zorvane::JsonSchema {

class BattleRecordError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// True for a card id the loaded card list holds.
using CardIdPredicate = std::function<bool(std::int32_t cardId)>;

struct BattleRecordLimits {
    BattleRecordLimits() = delete;

    static constexpr std::int32_t DeckSize = 8;
    static constexpr std::int32_t HandSize = 4;
    // Tower cards: the battle creates them itself; a deck never holds them.
    static constexpr std::int32_t KingCardId = 10000;
    static constexpr std::int32_t FortCardId = 10001;
    // The last turn of a battle, the longest wait of a card command (150 turns), and up to 10 s of
    // delay the battle room may add to a card command before it echoes it.
    static constexpr std::int32_t MaxCommandTurn = Modules::BattleInterface::BattleInterfaceConstants::TurnPerBattle + 150 + 1000;
    // One command every 10 turns (100 ms) for a whole battle: beyond any tap rate.
    static constexpr std::int32_t MaxCommandsPerPlayer = Modules::BattleInterface::BattleInterfaceConstants::TurnPerBattle / 10;
    // Far above the largest record the limits above allow (about 350 KB).
    static constexpr std::size_t MaxTextBytes = 1u << 20;

    // Cells a card command can name: the centres of the paint cells, where a spell lands (one cell
    // beyond the playable field on every side); a unit lands inside the field. The card's kind
    // is not known here, so a unit beyond the field passes and the battle drops it itself.
    static constexpr std::int32_t MinDropX = -1;
    static constexpr std::int32_t MaxDropX = 3 * (Modules::BattleInterface::BattleInterfaceConstants::PaintCellCountX + 1) - 1;
    static constexpr std::int32_t MinDropY = -1;
    static constexpr std::int32_t MaxDropY = 3 * (Modules::BattleInterface::BattleInterfaceConstants::PaintCellCountY + 1) - 1;

    // Command ids and lengths of the kinds a battle logs.
    static constexpr std::int32_t UseCardId = 2;
    static constexpr std::int32_t SelectCardId = 3;
    static constexpr std::int32_t ShowEmotionId = 4;
    static constexpr std::size_t UseCardSize = 8;
    static constexpr std::size_t SelectCardSize = 5;
    static constexpr std::size_t ShowEmotionSize = 5;
};

// Throws BattleRecordError on the first fault. `isKnownCard` answers from the loaded card list;
// `maxRank` is the highest rank of the loaded rank table.
void ValidateBattleRecord(const BattleRecord& record, const CardIdPredicate& isKnownCard, std::int32_t maxRank);

// Reads a record from outside text and validates it; unreadable text (malformed JSON, a value of
// the wrong kind, a text over MaxTextBytes) is a BattleRecordError as well.
BattleRecord ReadBattleRecord(std::string_view text, const CardIdPredicate& isKnownCard, std::int32_t maxRank);

}  // namespace Zorvane::JsonSchema
