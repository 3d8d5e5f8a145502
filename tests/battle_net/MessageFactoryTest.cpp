/*
 * Checks the room's texts in both directions. A table of start commands goes through the parser,
 * where nullopt marks a text that must be refused whole, and the builders' output is compared
 * character for character.
 */
#include "battle_net/MessageFactory.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

using Zorvane::Common::Network::MessageFactory;

namespace {

// The builders write nothing but a seat's Id, so one field is enough here.
struct Slot {
    int Id = 0;
};

}  // namespace

TEST(MessageFactory, ParsesOnlyBracketedListsOfThreeOrFiveNumbers) {
    using Numbers = std::vector<std::int64_t>;
    // The rows come in pairs around a limit: 9223372036854775807 is the largest 64-bit value and
    // passes, one more must be refused rather than wrap. Spaces and a single plus are accepted,
    // "+-1" is not.
    const struct {
        const char* text;
        std::optional<Numbers> expected;
    } cases[] = {
        {"[1700000000123,1001,1002]", Numbers{1700000000123, 1001, 1002}},
        {"[5,1,0,3,-4]", Numbers{5, 1, 0, 3, -4}},
        {"[ 7 , 8 ,+9]", Numbers{7, 8, 9}},
        {"[9223372036854775807,1,2]", Numbers{9223372036854775807LL, 1, 2}},
        {"[1,2,3,4]", std::nullopt},
        {"[1,2]", std::nullopt},
        {"[1,2,3,4,5,6]", std::nullopt},
        {"1,2,3", std::nullopt},
        {"[1,2,3", std::nullopt},
        {"1,2,3]", std::nullopt},
        {"[1,x,3]", std::nullopt},
        {"[1,,3]", std::nullopt},
        {"[1,2.5,3]", std::nullopt},
        {"[9223372036854775808,1,2]", std::nullopt},
        {"[+-1,2,3]", std::nullopt},
        {"[]", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MessageFactory::ParseStartCommand(c.text), c.expected) << c.text;
    }
}

TEST(MessageFactory, BuildsFreeRoomTextsWithEmptySlotsAsZero) {
    const Slot a{11}, b{22};
    const std::vector<const Slot*> raw{&a, nullptr, &b};
    EXPECT_EQ(MessageFactory::CreateJoinReturn(1, 30, raw), R"({"ret":1,"time":30,"players":[11,0,22]})");

    // A null holder still takes its place in the list, so seat 1 stays second: {null, 5} gives
    // [0,5].
    std::vector<std::shared_ptr<Slot>> shared{nullptr, std::make_shared<Slot>(Slot{5})};
    EXPECT_EQ(MessageFactory::CreateSlotJoinReturn(0, shared), R"({"ret":0,"players":[0,5]})");
    EXPECT_EQ(MessageFactory::CreateSlotJoinReturn(2, std::vector<std::optional<Slot>>{}), R"({"ret":2,"players":[]})");

    EXPECT_EQ(MessageFactory::CreateSlotJoin(3), R"({"sindex":3})");
    EXPECT_EQ(MessageFactory::CreateAuth("key-1"), "key-1");
}
