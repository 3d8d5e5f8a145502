/*
 * Refuses a battle record whose values fall outside the limits, by throwing at the first fault and
 * never altering the record. Text passes a size limit, then the JSON mapper, then the same checks
 * a ready-made record gets. The players must be checked before the commands, because each command
 * is judged against the player list and counted in a tally sized from it.
 */
#include "schema/BattleRecordValidation.h"

#include <string>
#include <vector>

#include "json/JsonException.h"
#include "json/JsonMapper.h"

namespace Zorvane::JsonSchema {

namespace {

using L = BattleRecordLimits;

// Never returns, so the code after a failed check can rely on that check having held.
[[noreturn]] void Refuse(const std::string& reason) { throw BattleRecordError("Battle record refused: " + reason); }

// Takes 64 bits so that 32-bit fields and cast container sizes share one formatter.
std::string N(std::int64_t v) { return std::to_string(v); }

// Both ends are included.
bool InRange(std::int64_t v, std::int64_t lo, std::int64_t hi) { return v >= lo && v <= hi; }

bool IsTowerCard(std::int32_t cardId) { return cardId == L::KingCardId || cardId == L::FortCardId; }

void CheckCard(std::int32_t cardId, const CardIdPredicate& isKnownCard, const std::string& where) {
    // Tested before the predicate, so a tower card is refused even when the loaded card list holds
    // it.
    if (IsTowerCard(cardId)) Refuse(where + ": card " + N(cardId) + " is a tower card");
    if (!isKnownCard(cardId)) Refuse(where + ": unknown card id " + N(cardId));
}

void CheckPlayers(const BattleRecord& record, const CardIdPredicate& isKnownCard, std::int32_t maxRank) {
    const size_t count = record.Players.size();
    // Three players are refused too; later code relies on the count being 2 or 4.
    if (count != 2 && count != 4) Refuse("a battle has 2 or 4 players, the record has " + N(static_cast<std::int64_t>(count)));
    for (size_t i = 0; i < count; ++i) {
        const auto& player = record.Players[i];
        const std::string where = "player " + N(static_cast<std::int64_t>(i));
        if (!InRange(player.Player.Rank, 0, maxRank))
            Refuse(where + ": rank " + N(player.Player.Rank) + " is outside 0.." + N(maxRank));
        if (player.Deck.size() != static_cast<size_t>(L::DeckSize))
            Refuse(where + ": a deck holds " + N(L::DeckSize) + " cards, this one " +
                   N(static_cast<std::int64_t>(player.Deck.size())));
        for (const auto& card : player.Deck) CheckCard(card.CardId, isKnownCard, where + " deck");
    }
}

// Each check makes the next read possible: an entry exists before the id is read, and the length
// is right before the rest is. With two human players, a first command {3, 0, 1, 0, 2} passes: id
// 3 takes 5 entries, turn 0 is allowed, index 1 lies in 0..1, request id 0 is not negative and
// hand position 2 lies in 0..3.
void CheckCommand(const std::vector<std::int32_t>& c, size_t index, const BattleRecord& record,
                  const CardIdPredicate& isKnownCard, std::vector<std::int32_t>& perPlayer) {
    const auto playerCount = static_cast<std::int32_t>(record.Players.size());
    const std::string where = "command " + N(static_cast<std::int64_t>(index));
    if (c.empty()) Refuse(where + " is empty");
    size_t size = 0;
    switch (c[0]) {
        case L::UseCardId: size = L::UseCardSize; break;
        case L::SelectCardId: size = L::SelectCardSize; break;
        case L::ShowEmotionId: size = L::ShowEmotionSize; break;
        default: Refuse(where + ": id " + N(c[0]) + " is not a card, selection or emote command");
    }
    // An exact match, so extra entries are refused as well; from here c[1] to c[4] exist for every
    // kind, and c[5] to c[7] for a card command.
    if (c.size() != size)
        Refuse(where + ": id " + N(c[0]) + " takes " + N(static_cast<std::int64_t>(size)) + " entries, not " +
               N(static_cast<std::int64_t>(c.size())));
    if (!InRange(c[1], 0, L::MaxCommandTurn)) Refuse(where + ": turn " + N(c[1]) + " is outside 0.." + N(L::MaxCommandTurn));
    // Must precede the two uses of c[2] as an index below, into the players and into the tally.
    if (!InRange(c[2], 0, playerCount - 1))
        Refuse(where + ": player index " + N(c[2]) + " is outside 0.." + N(playerCount - 1));
    // A computer's commands are executed but never logged: a replay makes them again itself, so
    // one in a record would run twice and turn the battle.
    if (const std::int32_t id = record.Players[static_cast<size_t>(c[2])].Player.Id; id < 1)
        Refuse(where + ": player " + N(c[2]) + " is a computer (id " + N(id) + "), whose commands are never recorded");
    if (c[3] < 0) Refuse(where + ": negative request id " + N(c[3]));
    // Incremented before comparing, so a player may reach the limit exactly. The total checked by
    // the caller would still let one player use up another's share; this tally does not.
    if (++perPlayer[static_cast<size_t>(c[2])] > L::MaxCommandsPerPlayer)
        Refuse("player " + N(c[2]) + " has more than " + N(L::MaxCommandsPerPlayer) + " commands");
    switch (c[0]) {
        case L::UseCardId:
            CheckCard(c[4], isKnownCard, where);
            if (!InRange(c[5], L::MinDropX, L::MaxDropX) || !InRange(c[6], L::MinDropY, L::MaxDropY))
                Refuse(where + ": cell (" + N(c[5]) + ", " + N(c[6]) + ") is off the field");
            if (!InRange(c[7], 0, L::MaxCommandTurn))
                Refuse(where + ": requested turn " + N(c[7]) + " is outside 0.." + N(L::MaxCommandTurn));
            break;
        case L::SelectCardId:
            if (!InRange(c[4], 0, L::HandSize - 1)) Refuse(where + ": hand position " + N(c[4]) + " is outside 0.." + N(L::HandSize - 1));
            break;
        default: break;  // an emote id only selects a bubble
    }
}

}  // namespace

void ValidateBattleRecord(const BattleRecord& record, const CardIdPredicate& isKnownCard, std::int32_t maxRank) {
    // An empty predicate is the caller's mistake, not a fault of the record, hence a different
    // exception type.
    if (!isKnownCard) throw std::invalid_argument("ValidateBattleRecord needs a card predicate");
    CheckPlayers(record, isKnownCard, maxRank);
    if (record.BattlePoints.size() != 2)
        Refuse("battle points hold one entry per team, not " + N(static_cast<std::int64_t>(record.BattlePoints.size())));
    // Both -1 and 2 pass, besides the team numbers 0 and 1.
    if (!InRange(record.WinnerTeamId, -1, 2)) Refuse("winner team " + N(record.WinnerTeamId) + " is outside -1..2");

    const auto playerCount = static_cast<std::int32_t>(record.Players.size());
    // Checked before the walk so that a huge list is refused at once.
    if (record.Commands.size() > static_cast<size_t>(playerCount) * L::MaxCommandsPerPlayer)
        Refuse(N(static_cast<std::int64_t>(record.Commands.size())) + " commands are more than a battle holds");
    // One tally per player, carried across the whole walk and indexed by the command's player
    // index.
    std::vector<std::int32_t> perPlayer(static_cast<size_t>(playerCount), 0);
    for (size_t i = 0; i < record.Commands.size(); ++i)
        CheckCommand(record.Commands[i].C, i, record, isKnownCard, perPlayer);
}

BattleRecord ReadBattleRecord(std::string_view text, const CardIdPredicate& isKnownCard, std::int32_t maxRank) {
    // Measured before parsing, so an oversized text never reaches the mapper; exactly MaxTextBytes
    // passes.
    if (text.size() > L::MaxTextBytes)
        Refuse("a text of " + N(static_cast<std::int64_t>(text.size())) + " bytes is larger than any battle's record");
    BattleRecord record;
    // Only the mapper's own exception is turned into a BattleRecordError; others pass through
    // unchanged.
    try {
        record = Json::JsonMapper::ToObject<BattleRecord>(text);
    } catch (const Json::JsonException& e) {
        Refuse(std::string("unreadable text: ") + e.what());
    }
    ValidateBattleRecord(record, isKnownCard, maxRank);
    return record;
}

}  // namespace Zorvane::JsonSchema
