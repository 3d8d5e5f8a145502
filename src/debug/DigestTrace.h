#pragma once
// The determinism harness: a digest trace samples the full-state digest of a running battle every
// N turns (turn 0 included) and once more at the deciding turn, and two traces are compared
// sample by sample. The first sample that differs, in turn or in digest, is the report: its turn
// and a readable dump of both states.
//
// A recorder is the battle manager's turn sampler, so it sees every turn the manager runs,
// re-simulations included: when a re-simulation runs a turn again, the samples from that
// turn on are dropped and taken anew, so the trace always describes the battle as it now stands.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "debug/StateDigest.h"

namespace Modules::BattleCore {
class BattleManager;
}

namespace Modules::Debug {

struct DigestSample {
    std::int32_t Turn = 0;
    std::uint64_t Digest = 0;
    // Kept when the trace keeps snapshots: needed for the dumps of a mismatch report.
    std::optional<StateSnapshot> Snapshot;
};

struct DigestTrace {
    std::int32_t Interval = 1000;
    std::vector<DigestSample> Samples;

    // Turn and digest of every sample, for a compact comparison or a golden list.
    std::vector<std::pair<std::int32_t, std::uint64_t>> Digests() const;
    // The last sample's digest, 0 for an empty trace.
    std::uint64_t FinalDigest() const { return Samples.empty() ? 0 : Samples.back().Digest; }
};

struct DigestMismatch {
    // The turn of the first differing sample (the earlier turn when the traces sampled differently).
    std::int32_t Turn = 0;
    std::optional<std::uint64_t> ExpectedDigest;  // none: the expected trace has no sample there
    std::optional<std::uint64_t> ActualDigest;
    // Dumps of both states; empty for a side without a sample or without its snapshot.
    std::string ExpectedDump;
    std::string ActualDump;

    // "state mismatch at turn T ..." with both dumps and the first line in which they differ.
    std::string ToString() const;
};

// The first sample at which actual departs from expected, or none when both agree throughout.
std::optional<DigestMismatch> FirstMismatch(const DigestTrace& expected, const DigestTrace& actual);

class DigestRecorder {
public:
    // Starts sampling the manager's battle every interval turns (interval >= 1, else
    // std::invalid_argument). Attach after BattleManager::Init and before the battle starts. The
    // recorder may die before or after the manager.
    DigestRecorder(BattleCore::BattleManager& manager, std::int32_t interval, bool keepSnapshots = true);
    ~DigestRecorder();
    DigestRecorder(const DigestRecorder&) = delete;
    DigestRecorder& operator=(const DigestRecorder&) = delete;

    const DigestTrace& Trace() const;

private:
    struct State;
    std::shared_ptr<State> _state;
};

}  // namespace Modules::Debug
