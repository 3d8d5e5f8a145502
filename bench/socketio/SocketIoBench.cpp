// Our Socket.IO client against npm socket.io-client, both driving the same loopback socket.io
// server in the same run: round trip of an acknowledged emit, and events per second received.
// The two run in alternating rounds (ours, then the reference, Rounds times), so that a change in
// the machine's load weighs on both alike. Each benchmark reports our figure, the reference's and
// the ratio (above 1: we are faster).

#include "harness/NodeServer.h"
#include "platform/socketio/SocketManager.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

namespace {

using namespace Platform::SocketIO;
using Clock = std::chrono::steady_clock;

constexpr int BurstSize = 20000;
constexpr int Rounds = 5;
// Acknowledged emits per round, for both clients.
constexpr int RoundTrips = 1000;

BenchHarness::NodeServer& SharedServer() {
    static BenchHarness::NodeServer server("socketio");
    return server;
}

struct Reference {
    double AckRoundTripUs = 0;
    double EventsPerSecond = 0;
};

// One run of socket.io-client against the shared server: its own warm-up, roundTrips acknowledged
// emits and one burst.
Reference ReferenceRound(int roundTrips) {
    Reference r;
    const auto cmd = "node " + std::string(ZV_SOURCE_DIR) + "/bench/socketio/client.js " +
                     std::to_string(SharedServer().Port()) + " " + std::to_string(roundTrips) + " " +
                     std::to_string(BurstSize);
    FILE* p = popen(cmd.c_str(), "r");
    char line[256] = {};
    if (p && fgets(line, sizeof line, p)) {
        std::sscanf(line, "{\"ackRoundTripUs\":%lf,\"eventsPerSecond\":%lf}", &r.AckRoundTripUs, &r.EventsPerSecond);
    }
    if (p) pclose(p);
    return r;
}

template <typename Pred>
void PumpUntil(SocketManager& manager, Pred done) {
    while (!done()) {
        manager.WaitForEvents(std::chrono::milliseconds(5));
        manager.Poll();
    }
}

std::unique_ptr<SocketManager> Connected(std::shared_ptr<Socket>& socket) {
    auto manager = std::make_unique<SocketManager>("ws://127.0.0.1:" + std::to_string(SharedServer().Port()));
    socket = manager->RootSocket();
    manager->Open();
    PumpUntil(*manager, [&] { return socket->IsOpen(); });
    return manager;
}

// One iteration is one round: RoundTrips of ours, then a reference run of as many.
void BM_AckRoundTrip(benchmark::State& state) {
    std::shared_ptr<Socket> socket;
    auto manager = Connected(socket);
    std::int64_t count = 0;
    Clock::duration spent{};
    double referenceUsSum = 0;
    int referenceRounds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        for (int i = 0; i < RoundTrips; ++i) {
            bool answered = false;
            socket->Emit("ack", {std::to_string(count)}, [&](const AckResult&) { answered = true; });
            PumpUntil(*manager, [&] { return answered; });
            ++count;
        }
        spent += Clock::now() - start;
        state.PauseTiming();
        const Reference reference = ReferenceRound(RoundTrips);
        if (reference.AckRoundTripUs > 0) {
            referenceUsSum += reference.AckRoundTripUs;
            ++referenceRounds;
        }
        state.ResumeTiming();
    }
    const double oursUs = std::chrono::duration<double, std::micro>(spent).count() / static_cast<double>(count);
    const double referenceUs = referenceRounds > 0 ? referenceUsSum / referenceRounds : 0;
    state.counters["ours_us"] = oursUs;
    state.counters["socket.io-client_us"] = referenceUs;
    state.counters["ratio"] = oursUs > 0 ? referenceUs / oursUs : 0;
}
BENCHMARK(BM_AckRoundTrip)->Iterations(Rounds)->Unit(benchmark::kMillisecond);

// One iteration is one round: a burst of ours, then a reference run with its burst.
void BM_EventsPerSecond(benchmark::State& state) {
    std::shared_ptr<Socket> socket;
    auto manager = Connected(socket);
    int ticks = 0;
    bool done = false;
    socket->On("tick", [&](const std::vector<std::string>&) { ++ticks; });
    socket->On("burst_done", [&](const std::vector<std::string>&) { done = true; });
    std::int64_t events = 0;
    Clock::duration spent{};
    double referenceSum = 0;
    int referenceRounds = 0;
    for (auto _ : state) {
        ticks = 0;
        done = false;
        const auto start = Clock::now();
        socket->Emit("burst", {std::to_string(BurstSize)});
        PumpUntil(*manager, [&] { return done; });
        spent += Clock::now() - start;
        events += ticks;
        state.PauseTiming();
        const Reference reference = ReferenceRound(1);
        if (reference.EventsPerSecond > 0) {
            referenceSum += reference.EventsPerSecond;
            ++referenceRounds;
        }
        state.ResumeTiming();
    }
    const double ours = static_cast<double>(events) / std::chrono::duration<double>(spent).count();
    const double reference = referenceRounds > 0 ? referenceSum / referenceRounds : 0;
    state.SetItemsProcessed(events);
    state.counters["ours_per_s"] = ours;
    state.counters["socket.io-client_per_s"] = reference;
    state.counters["ratio"] = reference > 0 ? ours / reference : 0;
}
BENCHMARK(BM_EventsPerSecond)->Iterations(Rounds)->Unit(benchmark::kMillisecond);

}  // namespace
