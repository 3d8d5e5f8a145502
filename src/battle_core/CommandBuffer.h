#pragma once
// Commands: every player action that changes a battle, as a plain array of 32-bit integers. The
// same arrays travel over the battle room, wait in the battle manager's queue and are stored in
// battle records, so the layout below is a wire and file format.
//
// Head of every kind: [0] id, [1] turn, [2] player index, [3] request id (per player 0, 1, 2 ...).
// UseCard:     [4] card id, [5] x, [6] y, [7] the execution turn as first requested.
// SelectCard:  [4] hand position.      ShowEmotion: [4] emotion id.
// SyncCheck:   [3] 0, [4] status hash. HeartBeat:   [0] 0, [1] the server's turn limit.

#include <cstdint>
#include <span>
#include <vector>

namespace Modules::BattleCore {
class BattleManager;
}

namespace Modules::BattleCore::Command {

enum class CommandID : std::int32_t { HeartBeat = 0, SyncCheck = 1, UseCard = 2, SelectCard = 3, ShowEmotion = 4 };

using CommandArray = std::vector<std::int32_t>;

class CommandBuffer {
public:
    CommandBuffer() = delete;

    static constexpr std::int32_t HeartBeatSize = 2;
    static constexpr std::int32_t SyncCheckSize = 5;
    static constexpr std::int32_t UseCardSize = 8;
    static constexpr std::int32_t SelectCardSize = 5;
    static constexpr std::int32_t ShowEmotionSize = 5;
    // Entries every queued command carries: id, turn, player index, request id.
    static constexpr std::int32_t HeadSize = 4;

    // Stamped for the manager's current turn + 150 when the card has a placement time, else + 100;
    // draws the player's next request id. An id missing from the card list throws std::out_of_range.
    static CommandArray CreateUseCard(BattleManager& manager, std::int32_t playerIndex, std::int32_t cardID,
                                      std::int32_t x, std::int32_t y);
    // Current turn and a new request id.
    static CommandArray CreateSelectCard(BattleManager& manager, std::int32_t playerIndex, std::int32_t handPosition);
    static CommandArray CreateShowEmotion(BattleManager& manager, std::int32_t playerIndex, std::int32_t emotionID);
    // Current turn, request id 0 (none is drawn).
    static CommandArray CreateSyncCheck(BattleManager& manager, std::int32_t playerIndex, std::int32_t hash);

    // Readers; the caller guarantees the kind's length.
    static CommandID GetID(std::span<const std::int32_t> cmd) { return static_cast<CommandID>(cmd[0]); }
    static std::int32_t GetTurn(std::span<const std::int32_t> cmd) { return cmd[1]; }
    static std::int32_t GetPIndex(std::span<const std::int32_t> cmd) { return cmd[2]; }
    static std::int32_t GetReqID(std::span<const std::int32_t> cmd) { return cmd[3]; }
    static std::int32_t GetSyncCheck_Hash(std::span<const std::int32_t> cmd) { return cmd[4]; }
    static std::int32_t GetUseCard_CardID(std::span<const std::int32_t> cmd) { return cmd[4]; }
    static std::int32_t GetUseCard_X(std::span<const std::int32_t> cmd) { return cmd[5]; }
    static std::int32_t GetUseCard_Y(std::span<const std::int32_t> cmd) { return cmd[6]; }
    static std::int32_t GetUseCard_OrigTurn(std::span<const std::int32_t> cmd) { return cmd[7]; }
    static std::int32_t GetSelectCard_Pos(std::span<const std::int32_t> cmd) { return cmd[4]; }
    static std::int32_t GetShowEmotion_Eid(std::span<const std::int32_t> cmd) { return cmd[4]; }

    // Value equality: some entry has cmd's length and values.
    static bool Contains(const std::vector<CommandArray>& list, std::span<const std::int32_t> cmd);
    // Accepts every command; kept as the hook where stricter checks would go.
    static void CheckConsistency(std::span<const std::int32_t> /*command*/) {}

    // The length a command of this id needs, or HeadSize for an id the client does not know.
    static std::int32_t RequiredSize(std::int32_t id);
};

}  // namespace Modules::BattleCore::Command
