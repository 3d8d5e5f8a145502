/*
 * Reads the number list of a start message and builds the slot-join text. Parsing is all or
 * nothing: one bad part makes the whole message nullopt, so a caller does not see a partial list.
 */
#include "battle_net/MessageFactory.h"

#include <charconv>

namespace Zorvane::Common::Network {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A decimal with optional surrounding blanks and sign, as the room's peers write numbers.
std::optional<std::int64_t> ParseLong(std::string_view part) {
    while (!part.empty() && IsBlank(part.front())) part.remove_prefix(1);
    while (!part.empty() && IsBlank(part.back())) part.remove_suffix(1);
    // from_chars accepts a minus but no plus, so the plus is taken off first; "+-5" would then
    // read as -5 and is refused.
    if (!part.empty() && part.front() == '+') {
        part.remove_prefix(1);
        if (!part.empty() && part.front() == '-') return std::nullopt;
    }
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
    // Stopping before the end refuses "12a", and ec refuses a number beyond 64 bits.
    if (part.empty() || ec != std::errc() || end != part.data() + part.size()) return std::nullopt;
    return value;
}

}  // namespace

std::optional<std::vector<std::int64_t>> MessageFactory::ParseStartCommand(std::string_view message) {
    if (message.size() < 2 || message.front() != '[' || message.back() != ']') return std::nullopt;
    const std::string_view inside = message.substr(1, message.size() - 2);
    std::vector<std::int64_t> numbers;
    size_t begin = 0;
    for (;;) {
        const size_t comma = inside.find(',', begin);
        // For "[100,7,0]" the parts begin at 0, 4 and 6 of the inside text. An empty part, as in
        // "[]" or "[1,,2]", fails in ParseLong.
        const auto value = ParseLong(inside.substr(begin, comma == std::string_view::npos ? std::string_view::npos : comma - begin));
        if (!value) return std::nullopt;
        numbers.push_back(*value);
        if (comma == std::string_view::npos) break;
        begin = comma + 1;
    }
    if (numbers.size() != 3 && numbers.size() != 5) return std::nullopt;
    return numbers;
}

std::string MessageFactory::CreateSlotJoin(std::int32_t slotIndex) {
    JsonSchema::BattleSlotJoinCommand command;
    command.Sindex = slotIndex;
    return Modules::Common::JsonUtilities::ToJson(command);
}

}  // namespace Zorvane::Common::Network
