/*
 * Samples a battle's state at a fixed turn interval as digests, optionally with full snapshots,
 * and finds where two such traces part. A DigestRecorder installs a sampler in the battle manager;
 * each call takes a snapshot of the back end, digests it and appends it to the trace.
 * FirstMismatch then walks two traces side by side and returns the first disagreement, which
 * ToString turns into a report with both dumps. That walk relies on the rising turn order that
 * sampling maintains.
 */
#include "debug/DigestTrace.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>

#include "battle_core/backend/BackEnd.h"
#include "battle_core/control/BattleManager.h"

namespace Modules::Debug {

std::vector<std::pair<std::int32_t, std::uint64_t>> DigestTrace::Digests() const {
    std::vector<std::pair<std::int32_t, std::uint64_t>> out;
    out.reserve(Samples.size());
    for (const DigestSample& s : Samples) {
        out.emplace_back(s.Turn, s.Digest);
    }
    return out;
}

namespace {

// An empty text stands for both a missing sample and one recorded without its snapshot; ToString
// prints "(none)" for either.
std::string DumpOf(const DigestSample* sample) {
    return sample != nullptr && sample->Snapshot ? Dump(*sample->Snapshot) : std::string();
}

std::string DigestOrNone(const std::optional<std::uint64_t>& digest) {
    return digest ? DigestText(*digest) : std::string("no sample");
}

// 1-based number and both texts of the first line in which a and b differ; 0 when equal.
std::size_t FirstDifferentLine(std::string_view a, std::string_view b, std::string& lineA, std::string& lineB) {
    std::size_t number = 1;
    while (!a.empty() || !b.empty()) {
        // Without a further newline find returns npos, and the min turns that into the rest of the
        // text, so an unterminated last line is compared too.
        const std::size_t ea = std::min(a.find('\n'), a.size());
        const std::size_t eb = std::min(b.find('\n'), b.size());
        if (a.substr(0, ea) != b.substr(0, eb)) {
            lineA = std::string(a.substr(0, ea));
            lineB = std::string(b.substr(0, eb));
            return number;
        }
        a.remove_prefix(std::min(ea + 1, a.size()));
        b.remove_prefix(std::min(eb + 1, b.size()));
        ++number;
    }
    return 0;
}

}  // namespace

std::string DigestMismatch::ToString() const {
    std::string out = "state mismatch at turn " + std::to_string(Turn) + ": expected " + DigestOrNone(ExpectedDigest) +
                      ", actual " + DigestOrNone(ActualDigest) + "\n";
    std::string lineA;
    std::string lineB;
    if (!ExpectedDump.empty() && !ActualDump.empty()) {
        // Digests can differ while the dumps read the same; then line is 0 and no difference is
        // named.
        if (const std::size_t line = FirstDifferentLine(ExpectedDump, ActualDump, lineA, lineB); line != 0) {
            out += "first difference in line " + std::to_string(line) + ":\n  expected: " + lineA +
                   "\n  actual:   " + lineB + "\n";
        }
    }
    out += "--- expected state\n" + (ExpectedDump.empty() ? std::string("(none)\n") : ExpectedDump);
    out += "--- actual state\n" + (ActualDump.empty() ? std::string("(none)\n") : ActualDump);
    return out;
}

// Samples are paired by index and intervals are not compared. Turns 10, 20 against 20, 40 give a
// mismatch at turn 10 with no actual sample.
std::optional<DigestMismatch> FirstMismatch(const DigestTrace& expected, const DigestTrace& actual) {
    const std::size_t common = std::min(expected.Samples.size(), actual.Samples.size());
    // Runs one step past the shorter trace, so a surplus sample is reported as missing on the
    // other side. With equal lengths that step finds neither and ends the loop.
    for (std::size_t i = 0; i <= common; ++i) {
        const DigestSample* e = i < expected.Samples.size() ? &expected.Samples[i] : nullptr;
        const DigestSample* a = i < actual.Samples.size() ? &actual.Samples[i] : nullptr;
        if (e == nullptr && a == nullptr) {
            break;
        }
        if (e != nullptr && a != nullptr && e->Turn == a->Turn && e->Digest == a->Digest) {
            continue;
        }
        // Sampled at different turns: report the earlier one, with the other side missing there.
        if (e != nullptr && a != nullptr && e->Turn != a->Turn) {
            (e->Turn < a->Turn ? a : e) = nullptr;
        }
        DigestMismatch m;
        // At least one of the two samples is still set here, so the turn can be read from the
        // other when e is null.
        m.Turn = e != nullptr ? e->Turn : a->Turn;
        if (e != nullptr) {
            m.ExpectedDigest = e->Digest;
        }
        if (a != nullptr) {
            m.ActualDigest = a->Digest;
        }
        m.ExpectedDump = DumpOf(e);
        m.ActualDump = DumpOf(a);
        return m;
    }
    return std::nullopt;
}

// Shared by the recorder and the sampler's closure, so it lives until both are gone. A null
// Manager means that the recorder no longer exists.
struct DigestRecorder::State {
    BattleCore::BattleManager* Manager = nullptr;
    bool KeepSnapshots = true;
    DigestTrace Trace;

    void Sample(std::int32_t turn) {
        BattleCore::BackEnd* backEnd = Manager->GetBackEnd();
        if (backEnd == nullptr) {
            return;
        }
        auto& samples = Trace.Samples;
        // A re-simulation runs earlier turns again: what was sampled from here on is history.
        while (!samples.empty() && samples.back().Turn >= turn) {
            // With samples at 10, 20 and 30, a new one at 20 removes 30 and 20 first, so turns
            // stay strictly rising.
            samples.pop_back();
        }
        StateSnapshot snapshot = TakeSnapshot(*backEnd);
        DigestSample sample;
        sample.Turn = turn;
        // The digest has to be taken before the snapshot is moved into the sample.
        sample.Digest = Digest(snapshot);
        if (KeepSnapshots) {
            sample.Snapshot = std::move(snapshot);
        }
        samples.push_back(std::move(sample));
    }
};

DigestRecorder::DigestRecorder(BattleCore::BattleManager& manager, std::int32_t interval, bool keepSnapshots)
    : _state(std::make_shared<State>()) {
    // Checked before the sampler is installed, so a refused interval leaves the manager untouched.
    if (interval < 1) {
        throw std::invalid_argument("a digest trace needs an interval of at least one turn");
    }
    _state->Manager = &manager;
    _state->KeepSnapshots = keepSnapshots;
    _state->Trace.Interval = interval;
    // The sampler holds the state, not the recorder: a recorder gone first leaves it inert, and a
    // manager gone first takes the sampler with it.
    manager.SetTurnSampler(interval, [state = _state](std::int32_t turn) {
        if (state->Manager != nullptr) {
            state->Sample(turn);
        }
    });
}

// Only the shared state is touched, never the manager, which may already be gone.
DigestRecorder::~DigestRecorder() { _state->Manager = nullptr; }

const DigestTrace& DigestRecorder::Trace() const { return _state->Trace; }

}  // namespace Modules::Debug
