#pragma once
// One fuzz input through battle-record loading. Any input may be refused with BattleRecordError;
// nothing may crash or escape as another exception, and an accepted record must hold only what the
// checks promise and write a text that loads again to the same text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "json/JsonMapper.h"
#include "schema/BattleRecordValidation.h"

namespace RecordsFuzz {

// A card list like the shipped one: ids 1..60 and the tower cards.
inline bool KnownCard(std::int32_t id) { return (id >= 1 && id <= 60) || id == 10000 || id == 10001; }
inline constexpr std::int32_t MaxRank = 13;

inline void Check(bool ok) {
    if (!ok) std::abort();
}

inline void CheckAccepted(const Zorvane::JsonSchema::BattleRecord& r) {
    using L = Zorvane::JsonSchema::BattleRecordLimits;
    Check(r.Players.size() == 2 || r.Players.size() == 4);
    for (const auto& p : r.Players) {
        Check(p.Deck.size() == 8);
        Check(p.Player.Rank >= 0 && p.Player.Rank <= MaxRank);
        for (const auto& card : p.Deck) Check(KnownCard(card.CardId) && card.CardId < L::KingCardId);
    }
    for (const auto& pack : r.Commands) {
        const auto& c = pack.C;
        Check(c.size() == (c.at(0) == L::UseCardId ? L::UseCardSize : L::SelectCardSize));
        Check(c[2] >= 0 && static_cast<std::size_t>(c[2]) < r.Players.size());
        Check(c[1] >= 0 && c[1] <= L::MaxCommandTurn);
    }
}

inline void RunOne(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Zorvane::JsonSchema::BattleRecord record;
    try {
        record = Zorvane::JsonSchema::ReadBattleRecord(text, KnownCard, MaxRank);
    } catch (const Zorvane::JsonSchema::BattleRecordError&) {
        return;
    }
    CheckAccepted(record);
    const std::string first = Zorvane::Json::JsonMapper::ToJson(record);
    try {
        const auto again = Zorvane::JsonSchema::ReadBattleRecord(first, KnownCard, MaxRank);
        Check(Zorvane::Json::JsonMapper::ToJson(again) == first);
    } catch (const Zorvane::JsonSchema::BattleRecordError&) {
        std::abort();  // what we accepted and wrote must load again
    }
}

}  // namespace RecordsFuzz
