// Request signing throughput (keyed BLAKE2b over bodies of 1 KB, 100 KB and 1 MB), and a 1 MB login
// reply from the loopback game API peer to records: over the wire and parsed, against parsing alone
// in the same run (MB/s; the difference is the HTTP layer's share).

#include "foundation/HashUtilities.h"
#include "harness/NodeServer.h"
#include "json/JsonMapper.h"
#include "platform/http/HttpClient.h"
#include "schema/PlayerAccount.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace {

namespace JS = Zorvane::JsonSchema;
using Zorvane::Json::JsonMapper;

// SetBlakeKey hands this key to the hash utilities, and the wire benchmark passes it to the peer
// on its command line.
constexpr const char* kBenchKey = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

// A login reply of about 1 MB: a player with many owned cards and decks.
std::string LoginReply() {
    JS::PlayerLoginResponse reply;
    reply.Meta->Status = 200;
    reply.Meta->PlayerId = 42;
    reply.Meta->ResponseDatetime = "2020-01-01 12:00:00";
    reply.AccessToken = std::string(64, 't');
    reply.PlayerData.Player.Name = "bench";
    // Each pass adds one card, so i and the size rise together and i ends at 20999. This count
    // sets nearly all of the reply's length.
    for (int i = 0; reply.PlayerData.Cards.size() < 21000; ++i) {
        reply.PlayerData.Cards.push_back({100000 + i, 1000 + i, 1 + i % 13, i % 500});
    }
    for (int d = 1; d <= 3; ++d) {
        JS::PlayerDeck deck;
        deck.DeckNo = d;
        reply.PlayerData.Deck.push_back(deck);
    }
    // Guild is optional and needs a value before its name can be set.
    reply.Guild = JS::GlobalGuild{};
    reply.Guild->Name = "bench guild";
    return JsonMapper::ToJson(reply);
}

// CalcBlake2 takes only the body, so the key has to be in place before the first hash.
void SetBlakeKey() { Modules::Common::HashUtilities::SetBlake2Key(std::string(kBenchKey)); }

void BM_RequestHash(benchmark::State& state) {
    SetBlakeKey();
    const std::string body(static_cast<std::size_t>(state.range(0)), 'x');
    for (auto _ : state) benchmark::DoNotOptimize(Modules::Common::HashUtilities::CalcBlake2(body));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_RequestHash)->Arg(1 << 10)->Arg(100 << 10)->Arg(1 << 20);

// Parses the same LoginReply text that the wire benchmark receives, which makes the two rates
// comparable. The text is built before the loop and so is not timed.
void BM_LoginReplyParseOnly(benchmark::State& state) {
    const std::string text = LoginReply();
    for (auto _ : state) benchmark::DoNotOptimize(JsonMapper::ToObject<JS::PlayerLoginResponse>(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["reply_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_LoginReplyParseOnly)->Unit(benchmark::kMillisecond);

// Sends one request at a time and drives the client by hand until the callback has parsed the
// reply and set done. The peer's start and the building of the text stay outside the timed loop.
void BM_LoginReplyWireToRecords(benchmark::State& state) {
    BenchHarness::NodeServer server("game_api", {"--key", kBenchKey});
    const std::string text = LoginReply();
    // The peer is told its answer once, while the loop asks for it on every iteration.
    server.ControlOk("always /player_login {\"json\":" + text + "}");
    Platform::Http::HttpClient client;
    bool done = false;
    std::size_t received = 0;
    auto request = std::make_shared<Platform::Http::HttpRequest>(
        Platform::Http::Method::Post, "http://127.0.0.1:" + std::to_string(server.Port()) + "/api/player_login",
        [&](Platform::Http::HttpRequest&, const Platform::Http::HttpResponse* response) {
            // Throwing matters here: a plain return would leave done false and the loop below
            // waiting for ever.
            if (!response || response->StatusCode != 200) throw std::runtime_error("login reply failed");
            received = response->Body.size();
            // Parsing happens before done is set, so its time counts as part of the iteration.
            benchmark::DoNotOptimize(JsonMapper::ToObject<JS::PlayerLoginResponse>(response->Body));
            done = true;
        });
    request->SetRawData(R"({"meta":{},"locale":"en"})");
    for (auto _ : state) {
        done = false;
        client.Send(request);
        while (!done) {
            client.Poll();
            // The second check skips a needless wait when Poll has just delivered the reply.
            if (!done) client.Wait(5);
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * received));
}
// Much of an iteration is spent waiting on the peer, which this thread's CPU time would miss, so
// the rate is taken from wall time.
BENCHMARK(BM_LoginReplyWireToRecords)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
