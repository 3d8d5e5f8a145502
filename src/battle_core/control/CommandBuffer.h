#pragma once
// Commands: every player action that changes a battle, as a plain array of 32-bit integers. The
// same arrays travel over the battle room, wait in the battle manager's queue and are stored in
// battle records, so the layout below is a wire and file format.
//
// Head of every kind: [0] id, [1] turn, [2] player index, [3] request id (per player 0, 1, 2 ...).
// UseCard:     [4] card id, [5] x, [6] y, [7] the execution turn as first requested.
// SelectCard:  [4] hand position.      ShowEmotion: [4] emotion id.
// SyncCheck:   [3] 0, [4] status hash. HeartBeat:   [0] 0, [1] the server's turn limit.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

namespace Modules::BattleCore {
class BattleManager;
}

namespace Modules::BattleCore::Command {

enum class CommandID : std::int32_t { HeartBeat = 0, SyncCheck = 1, UseCard = 2, SelectCard = 3, ShowEmotion = 4 };

// One command's values. Up to the longest kind they sit inline, so queuing a card use or a sync
// check allocates nothing; a longer array (a peer may send one) keeps its values on the heap.
class CommandArray {
public:
    using value_type = std::int32_t;
    using iterator = std::int32_t*;
    using const_iterator = const std::int32_t*;

    static constexpr std::size_t InlineCapacity = 8;

    CommandArray() = default;
    CommandArray(std::initializer_list<std::int32_t> values) : CommandArray(std::span(values.begin(), values.size())) {}
    explicit CommandArray(std::span<const std::int32_t> values);
    // Commands as records and the battle room carry them.
    CommandArray(const std::vector<std::int32_t>& values) : CommandArray(std::span(values)) {}  // NOLINT

    std::size_t size() const { return _size; }
    bool empty() const { return _size == 0; }
    const std::int32_t* data() const { return _spill.empty() ? _inline.data() : _spill.data(); }
    std::int32_t* data() { return _spill.empty() ? _inline.data() : _spill.data(); }
    const_iterator begin() const { return data(); }
    const_iterator end() const { return data() + _size; }
    iterator begin() { return data(); }
    iterator end() { return data() + _size; }
    // Unchecked, as for a vector.
    std::int32_t operator[](std::size_t i) const { return data()[i]; }
    std::int32_t& operator[](std::size_t i) { return data()[i]; }
    operator std::span<const std::int32_t>() const { return {data(), _size}; }  // NOLINT

    std::vector<std::int32_t> ToVector() const { return {begin(), end()}; }

    friend bool operator==(const CommandArray& a, const CommandArray& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    std::array<std::int32_t, InlineCapacity> _inline{};
    std::vector<std::int32_t> _spill;
    std::uint32_t _size = 0;
};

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
