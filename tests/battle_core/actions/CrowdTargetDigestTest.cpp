// Crowded battles pinned by a digest of every turn: the target search is tuned for crowds (block
// walks, cut-offs, remembered results), and the golden records hold only small two-player fights.
// The digests were taken with the plain search; any change in whom a unit picks moves them.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string_view>

#include "battle_core/BattleTestSupport.h"
#include "battle_core/units/UnitStateBase.h"

using namespace BattleTest;

namespace {

struct Fnv {
    std::uint64_t Value = 14695981039346656037ull;
    void Add(std::uint64_t v) {
        for (int i = 0; i < 8; ++i) {
            Value = (Value ^ ((v >> (8 * i)) & 0xffu)) * 1099511628211ull;
        }
    }
    void Add(std::string_view text) {
        for (char c : text) {
            Value = (Value ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        }
        Add(text.size());
    }
};

// Every message's text and, after each turn, every unit's cell, points and action.
struct CrowdRun {
    explicit CrowdRun(bool invincible) : battle(CrowdOptions(invincible), false) {
        battle.Observe = [this](const Modules::BattleInterface::BackEndMessage& message) {
            messages.Add(message.ToString());
        };
    }

    void Turn() {
        battle.BackEnd->TurnUpdate(turn++);
        for (UnitStateBase* unit : battle.BackEnd->UnitList()) {
            const auto position = unit->Position();
            state.Add(static_cast<std::uint64_t>(unit->SummonId()));
            state.Add(static_cast<std::uint64_t>(static_cast<std::uint32_t>(position.X)) << 32 |
                      static_cast<std::uint32_t>(position.Y));
            state.Add(static_cast<std::uint64_t>(static_cast<std::uint32_t>(unit->HitPoint)) << 32 |
                      static_cast<std::uint32_t>(unit->ShieldPoint));
            const UnitAction* action = unit->CurrentAction();
            state.Add(action != nullptr ? static_cast<std::uint64_t>(action->Kind()) : 0xffu);
        }
        state.Add(battle.BackEnd->UnitList().size());
    }

    Battle battle;
    std::int32_t turn = 0;
    Fnv messages;
    Fnv state;
};

}  // namespace

// The crowd of the turn benchmark: small melee, bullet, ground and air units that never die.
TEST(CrowdTargetDigest, InvincibleCrowdOf900) {
    CrowdRun run(true);
    std::int32_t request = 0;
    while (run.battle.BackEnd->UnitList().size() < 900) {
        for (std::int32_t player = 0; player < 2; ++player) {
            PlayCrowdCard(*run.battle.BackEnd, run.turn, player, request++);
        }
        run.Turn();
    }
    for (std::int32_t i = 0; i < 1500; ++i) {
        run.Turn();
    }
    EXPECT_EQ(run.messages.Value, 4257564319026524359u);
    EXPECT_EQ(run.state.Value, 13891885646797326640u);
}

// Both sides play a card every turn while the crowd is under 600, each kind in turn (buildings,
// spells, large units, air), over the whole field: units keep dying, entering and changing targets.
TEST(CrowdTargetDigest, MortalCrowdOfEveryKind) {
    CrowdRun run(false);
    constexpr std::array<std::int32_t, 15> cards = {3, 11, 5, 2, 6, 9, 10, 13, 7, 18, 3, 19, 8, 1, 48};
    std::int32_t request = 0;
    std::size_t largest = 0;
    for (std::int32_t i = 0; i < 3000; ++i) {
        // New cards only while the crowd is below 600 units, so that it stays a crowd of that size.
        for (std::int32_t player = 0; player < 2 && run.battle.BackEnd->UnitList().size() < 600; ++player) {
            const std::int32_t x = 3 + (request * 11) % 42;
            const std::int32_t y = 2 + (request * 5) % 34;
            const std::int32_t card = cards[static_cast<std::size_t>(request / 2) % cards.size()];
            run.battle.BackEnd->UseHand(run.turn + 50, player, card, player == 0 ? x : 91 - x, y, request);
            ++request;
        }
        run.Turn();
        largest = std::max(largest, run.battle.BackEnd->UnitList().size());
    }
    EXPECT_GE(largest, 300u);
    EXPECT_EQ(run.messages.Value, 4675372428214956653u);
    EXPECT_EQ(run.state.Value, 705575527249890837u);
}
