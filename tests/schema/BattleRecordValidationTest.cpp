/*
 * Checks which battle records are accepted and which are refused, and with what message.
 * ValidRecord() builds a record that passes, each test changes one thing in it, and RefusalOf()
 * turns the outcome into a string that is empty on acceptance. The last test goes through
 * ReadBattleRecord() instead, which takes text and reports parse failures as the same
 * BattleRecordError. The caller supplies the card lookup and the highest rank, so the limits for
 * those come from this file.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "json/JsonMapper.h"
#include "schema/BattleRecordValidation.h"

namespace {

using Zorvane::Json::JsonMapper;
namespace S = Zorvane::JsonSchema;
using S::BattleRecordError;

// The card list of these tests: 1..60, 1003 and the two tower cards.
bool KnownCard(int32_t id) { return (id >= 1 && id <= 60) || id == 1003 || id == 10000 || id == 10001; }
// The limit is inclusive: ValidRecord() uses rank 13 and passes, while a case below expects 14 to
// be refused.
constexpr int32_t MaxRank = 13;

// Only 2 or 4 players make a valid record. The ids start at 100 because commands of a player whose
// id is 0 or negative are refused.
S::BattleRecord ValidRecord(int players = 2) {
    S::BattleRecord r;
    r.Version = "1.0.0";
    r.Time = 42;
    r.BattlePoints = {10, 20};
    r.WinnerTeamId = 1;
    for (int p = 0; p < players; ++p) {
        S::CommonPlayerBattlesDefinitionsBattlePlayer player;
        player.Player.Id = 100 + p;
        player.Player.Rank = 13;
        // Player p gets the cards 8p+1 to 8p+8, so four players use 1 to 32 and stay within the
        // cards KnownCard accepts.
        for (int i = 0; i < 8; ++i) player.Deck.push_back({1 + 8 * p + i, 99});  // levels are not checked
        r.Players.push_back(player);
    }
    // The entries are command id, turn, player index and request id. Id 2 goes on with card, cell
    // x, cell y and requested turn, while id 3 goes on with a hand position. The second command
    // sits on the last allowed turn, 19150, and belongs to the last player. Card 1003 is in no
    // deck and the emote value -7 is odd, yet both pass, so neither is checked. The cases below
    // address these commands by index, so their order matters.
    r.Commands = {{{2, 150, 0, 0, 1003, 1, 1, 150}},      {{2, 19150, players - 1, 0, 5, 90, 36, 19150}},
                  {{3, 300, 0, 1, 3}},                    {{4, 18000, 1, 0, -7}},
                  {{2, 1400, 1, 1, 12, 45, 20, 1250}}};  // a card the room delayed
    return r;
}

// An empty string means the record was accepted. Only BattleRecordError is caught, so an exception
// of another type escapes and fails the test.
std::string RefusalOf(const S::BattleRecord& r) {
    try {
        S::ValidateBattleRecord(r, KnownCard, MaxRank);
    } catch (const BattleRecordError& e) {
        return e.what();
    }
    return {};
}

TEST(BattleRecordValidation, AcceptsWhatABattleRecords) {
    EXPECT_EQ(RefusalOf(ValidRecord(2)), "");
    EXPECT_EQ(RefusalOf(ValidRecord(4)), "");
    auto empty = ValidRecord();
    empty.Commands.clear();  // only computers acted
    // -1 is the lowest winner value allowed, as the range in the refusal message is -1..2.
    empty.WinnerTeamId = -1;
    empty.Players[0].Player.Rank = 0;
    // A negative id is fine on a seat by itself. It is refused only when a command names that
    // seat, which is why the commands were cleared first.
    empty.Players[1].Player.Id = -2;  // a computer seat without commands
    EXPECT_EQ(RefusalOf(empty), "");
    // A spell dropped on the border lands on the centre of the outer paint cell.
    auto border = ValidRecord();
    // The four values are the outermost ones accepted: x runs from -1 to 92 and y from -1 to 38.
    // One step further, such as 93 or 39, is refused in the table below.
    border.Commands[0].C[5] = -1;
    border.Commands[0].C[6] = 38;
    border.Commands[1].C[5] = 92;
    border.Commands[1].C[6] = -1;
    EXPECT_EQ(RefusalOf(border), "");
    auto full = ValidRecord();
    // Gives player 0 exactly the allowed number of commands. One more is refused in the table
    // below, so the limit itself is included.
    full.Commands.assign(S::BattleRecordLimits::MaxCommandsPerPlayer, {{4, 10, 0, 0, 1}});
    EXPECT_EQ(RefusalOf(full), "");
}

TEST(BattleRecordValidation, RefusesMalformedAndHostileRecordsWithAClearReason) {
    using Edit = std::function<void(S::BattleRecord&)>;
    // Each case breaks one rule of a valid two-player record, and the reason is a part of the
    // message that must appear. The numbers in it follow from ValidRecord(). When player 1 becomes
    // a computer, for example, the message names command 1, because that is the first command
    // whose player index is 1. The count of 3601 is one more than two players with 1800 commands
    // each. The packs added there are empty, yet the count is what gets reported, so it is checked
    // before the contents of the new packs.
    const struct {
        const char* name;
        Edit edit;
        const char* reason;
    } cases[] = {
        {"no players", [](S::BattleRecord& r) { r.Players.clear(); }, "a battle has 2 or 4 players, the record has 0"},
        {"three players", [](S::BattleRecord& r) { r.Players.push_back(r.Players[0]); }, "the record has 3"},
        {"short deck", [](S::BattleRecord& r) { r.Players[1].Deck.pop_back(); }, "player 1: a deck holds 8 cards, this one 7"},
        {"long deck", [](S::BattleRecord& r) { r.Players[0].Deck.push_back({1, 1}); }, "player 0: a deck holds 8 cards, this one 9"},
        {"unknown deck card", [](S::BattleRecord& r) { r.Players[0].Deck[3].CardId = 61; }, "player 0 deck: unknown card id 61"},
        {"tower in a deck", [](S::BattleRecord& r) { r.Players[1].Deck[0].CardId = 10000; }, "player 1 deck: card 10000 is a tower card"},
        {"rank beyond the table", [](S::BattleRecord& r) { r.Players[1].Player.Rank = 14; }, "player 1: rank 14 is outside 0..13"},
        {"negative rank", [](S::BattleRecord& r) { r.Players[0].Player.Rank = -1; }, "player 0: rank -1 is outside 0..13"},
        {"one team's points", [](S::BattleRecord& r) { r.BattlePoints = {5}; }, "battle points hold one entry per team, not 1"},
        {"winner out of range", [](S::BattleRecord& r) { r.WinnerTeamId = 3; }, "winner team 3 is outside -1..2"},
        {"empty command", [](S::BattleRecord& r) { r.Commands[1].C.clear(); }, "command 1 is empty"},
        {"heartbeat", [](S::BattleRecord& r) { r.Commands[0].C = {0, 100}; }, "command 0: id 0 is not a card, selection or emote command"},
        {"sync check", [](S::BattleRecord& r) { r.Commands[0].C = {1, 1000, 0, 0, 77}; }, "command 0: id 1 is not"},
        {"unknown id", [](S::BattleRecord& r) { r.Commands[2].C[0] = 9; }, "command 2: id 9 is not"},
        {"short card command", [](S::BattleRecord& r) { r.Commands[0].C.pop_back(); }, "command 0: id 2 takes 8 entries, not 7"},
        {"long emote", [](S::BattleRecord& r) { r.Commands[3].C.push_back(0); }, "command 3: id 4 takes 5 entries, not 6"},
        {"negative turn", [](S::BattleRecord& r) { r.Commands[2].C[1] = -1; }, "command 2: turn -1 is outside 0..19150"},
        {"turn past the battle", [](S::BattleRecord& r) { r.Commands[0].C[1] = 19151; }, "command 0: turn 19151 is outside"},
        {"requested turn past the battle", [](S::BattleRecord& r) { r.Commands[0].C[7] = 2000000000; },
         "command 0: requested turn 2000000000 is outside"},
        {"player index past the players", [](S::BattleRecord& r) { r.Commands[4].C[2] = 2; }, "command 4: player index 2 is outside 0..1"},
        {"negative player index", [](S::BattleRecord& r) { r.Commands[4].C[2] = -1; }, "player index -1"},
        {"command of a computer seat", [](S::BattleRecord& r) { r.Players[1].Player.Id = 0; },
         "command 1: player 1 is a computer (id 0), whose commands are never recorded"},
        {"command of a computer seat with a negative id", [](S::BattleRecord& r) { r.Players[0].Player.Id = -3; },
         "command 0: player 0 is a computer (id -3)"},
        {"negative request id", [](S::BattleRecord& r) { r.Commands[2].C[3] = -5; }, "command 2: negative request id -5"},
        {"unknown card played", [](S::BattleRecord& r) { r.Commands[0].C[4] = 0; }, "command 0: unknown card id 0"},
        {"tower played", [](S::BattleRecord& r) { r.Commands[0].C[4] = 10001; }, "command 0: card 10001 is a tower card"},
        {"cell off the field", [](S::BattleRecord& r) { r.Commands[0].C[5] = 93; }, "command 0: cell (93, 1) is off the field"},
        {"cell left of the field", [](S::BattleRecord& r) { r.Commands[0].C[5] = -2; }, "command 0: cell (-2, 1) is off the field"},
        {"cell below the field", [](S::BattleRecord& r) { r.Commands[0].C[6] = -2; }, "cell (1, -2) is off the field"},
        {"cell above the field", [](S::BattleRecord& r) { r.Commands[0].C[6] = 39; }, "cell (1, 39) is off the field"},
        {"hand position", [](S::BattleRecord& r) { r.Commands[2].C[4] = 4; }, "command 2: hand position 4 is outside 0..3"},
        {"too many for one player",
         [](S::BattleRecord& r) { r.Commands.assign(S::BattleRecordLimits::MaxCommandsPerPlayer + 1, {{4, 10, 1, 0, 1}}); },
         "player 1 has more than 1800 commands"},
        {"absurd count", [](S::BattleRecord& r) { r.Commands.resize(3601); }, "3601 commands are more than a battle holds"},
    };
    for (const auto& c : cases) {
        // A fresh record for each case keeps one edit from leaking into the next.
        S::BattleRecord r = ValidRecord();
        c.edit(r);
        const std::string refusal = RefusalOf(r);
        // Searching backwards from position 0 can only match at the start, so this tests for a
        // prefix. An accepted record gives an empty string and fails here as well.
        EXPECT_EQ(refusal.rfind("Battle record refused: ", 0), 0u) << c.name << ": " << refusal;
        EXPECT_NE(refusal.find(c.reason), std::string::npos) << c.name << ": " << refusal;
    }
}

TEST(BattleRecordValidation, ReadingRefusesUnreadableTextTheSameWay) {
    const std::string good = JsonMapper::ToJson(ValidRecord());
    // The good text must come back unchanged, which shows that validating does not alter the
    // record.
    EXPECT_EQ(JsonMapper::ToJson(S::ReadBattleRecord(good, KnownCard, MaxRank)), good);

    // Most texts fail while being parsed, but a few get further. 4294967296 is 2 to the power of
    // 32 and does not fit the 32-bit time. A null time is refused, while null players are read as
    // an empty list and then fail the player count, as does a text that is just null. The last
    // text is a single byte over the size limit, and its reason names the size, not the blank
    // content.
    const struct {
        std::string text;
        const char* reason;
    } cases[] = {
        {"", "unreadable text"},
        {"{\"players\":", "unreadable text"},
        {"[1,2]", "unreadable text"},
        {R"({"time":"noon"})", "unreadable text: Can't assign value"},
        {R"({"time":4294967296})", "unreadable text"},
        {R"({"players":{}})", "unreadable text"},
        {R"({"commands":[{"c":[2,"x"]}]})", "unreadable text"},
        {R"({"time":null})", "unreadable text: Can't assign null"},
        {"null", "2 or 4 players"},
        {R"({"players":null,"commands":[]})", "2 or 4 players"},
        {std::string(S::BattleRecordLimits::MaxTextBytes + 1, ' '), "larger than any battle's record"},
    };
    for (const auto& c : cases) {
        try {
            S::ReadBattleRecord(c.text, KnownCard, MaxRank);
            // Reached only when nothing was thrown. The text is cut to 40 characters because the
            // oversized case would flood the output. The loop goes on to the next case either way.
            ADD_FAILURE() << c.text.substr(0, 40) << " was accepted";
        } catch (const BattleRecordError& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << c.text.substr(0, 40) << ": " << e.what();
        }
    }
}

}  // namespace
