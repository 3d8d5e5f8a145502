#pragma once
// Named battle numbers shared by the whole simulation, and the enumerations that cross to the
// front end. Changing a value changes the simulation: every client must run the same table.

#include <array>
#include <cstdint>
#include <string_view>

namespace Modules::BattleCore {

struct BattleCoreConstants {
    BattleCoreConstants() = delete;

    enum class BattleType : std::int32_t { None = 0, Rating = 1, Computer = 2, Guild = 3, Free = 4, Record = 5, Debug = 6 };
    // Seen from the local player.
    enum class Winner : std::int32_t { None = 0, PlayerSide = 1, EnemySide = 2, Draw = 3 };
    // How a battle object came into being; the front end plays the placement animation only for Hand.
    enum class CardGeneratedType : std::int32_t { None = 0, Hand = 1, Building = 2, Summon = 3, Death = 4, Birth = 5 };

    // A card command runs this many turns before its command turn; the placed card is born then and
    // stays invincible until the command turn.
    static constexpr std::int32_t UseUnitInvincibleTurn = 50;
    // Lockstep delay added to the current turn for a card command, and the shorter one for a card
    // without placement time.
    static constexpr std::int32_t UseUnitWaitingTurn = 150;
    static constexpr std::int32_t UseSpellWaitingTurn = 100;
    static constexpr std::int32_t StartDealyAllowMilliSec = 1000;
    // Bound on the route length when a moving unit chooses its move target, and its square.
    static constexpr std::int32_t BattleTargetSearchRange = 20;
    static constexpr std::int32_t BattleTargetSearchRange2 = 400;
    // Start column by team, off the field, and start row of travelling units and spells.
    static constexpr std::array<std::int32_t, 2> SpellStartPositionXs{-14, 105};
    static constexpr std::int32_t SpellStartPositionY = 19;
    static constexpr std::int32_t DefaultEnergy = 5;
    static constexpr std::int32_t MaxEnergy = 10;
    // Seconds per energy point at charge rate 1.0.
    static constexpr std::int32_t SecondsPerEnergyCharge = 3;
    static constexpr std::int32_t FortDestroyPoint = 50;
    // Extra points when both enemy forts are down.
    static constexpr std::int32_t FortDestroyAdditionalPoint = 100;
    // Kept for the table's sake: the dead-king bonus rule uses its own value.
    static constexpr std::int32_t KingDestroyPoint = 200;
    static constexpr std::int32_t PushedMoveTurn = 10;
    static constexpr std::int32_t MouseMoveAlgorithmChangeTurn = 120;
    static constexpr std::int32_t KnockBackTurn = 80;
    // Remaining turns below which the faster energy rate applies.
    static constexpr std::int32_t Remain60SecTurnForSpeed = 6000;
    // Remaining turns of the 60, 30 and 10 second warnings.
    static constexpr std::int32_t Remain60SecTurn = 6100;
    static constexpr std::int32_t Remain30SecTurn = 3100;
    static constexpr std::int32_t Remain10SecTurn = 1100;
    // Development unit name of a spell without a visible object.
    static constexpr std::string_view InvisibleUnitName = "Empty";
    static constexpr std::int32_t EmptyTeamId = -1;
    static constexpr std::int32_t MilliSecPingInterval = 2000;
    static constexpr std::int32_t MilliSecPingLimit = 1500;
    static constexpr std::int32_t MilliSecStartWait = 10000;
    // Turns between battle-status hash checks.
    static constexpr std::int32_t TurnSyncCheckInterval = 1000;
    // Most turns a clock simulates in one frame.
    static constexpr std::int32_t TurnForwardMaxPerUpdate = 1000;
    static constexpr std::int32_t RangeDecoy = 6;
    static constexpr std::int32_t RangeDecoy2 = 36;
    static constexpr std::array<std::int32_t, 1> MoveDecoyCardIds{17};
    static constexpr std::array<std::int32_t, 1> AttackDecoyCardIds{23};
    // Cards whose attack throws a bowl.
    static constexpr std::array<std::int32_t, 1> BowlAttackCardIds{43};
};

}  // namespace Modules::BattleCore
