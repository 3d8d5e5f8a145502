// The end of a battle builds its record, writes it as JSON and hashes the text, all in one frame:
// here for a three-minute battle of two players with about 2,000 logged commands. Reported as
// bytes of JSON a second, with the record's creation, its text and its hash measured apart.

#include "battle_view/finish/BattleFinish.h"
#include "foundation/HashUtilities.h"
#include "json/JsonMapper.h"
#include "schema/BattleRecord.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

namespace {

namespace JS = Zorvane::JsonSchema;

// A card use logs seven numbers: turn, kind, player, card, x, y, request.
constexpr int CommandCount = 2000;
constexpr std::int32_t BattleTurns = 18000;

JS::BattleRecord ThreeMinuteRecord() {
    JS::BattleRecord record;
    record.Version = "1.4.2";
    record.ResourceVersion = "client-v1";
    record.Time = 123456789;
    record.Comments = "2026-12-28 04:00:00";
    record.BattlePoints = {1210, 980};
    record.WinnerTeamId = 0;
    for (int p = 0; p < 2; ++p) {
        JS::CommonPlayerBattlesDefinitionsBattlePlayer player;
        player.Player.Id = 1000 + p;
        player.Player.Name = "Player " + std::to_string(p);
        player.Player.Rank = 9;
        player.Player.RatingPoint = 2400 + p;
        for (std::int32_t card : {10, 48, 8, 18, 6, 1, 9, 13}) player.Deck.push_back({card, 7});
        record.Players.push_back(std::move(player));
    }
    for (int i = 0; i < CommandCount; ++i) {
        const std::int32_t turn = static_cast<std::int32_t>(static_cast<std::int64_t>(i) * BattleTurns / CommandCount);
        record.Commands.push_back({{turn, 1, i % 2, 10 + i % 8, 3 + i % 12, 4 + i % 20, i / 2}});
    }
    return record;
}

void BM_RecordCreation(benchmark::State& state) {
    const JS::BattleRecord source = ThreeMinuteRecord();
    for (auto _ : state) {
        JS::BattleRecord record = source;  // the copy the manager makes of its log and players
        benchmark::DoNotOptimize(record.Commands.data());
    }
    state.SetItemsProcessed(state.iterations() * CommandCount);
}
BENCHMARK(BM_RecordCreation);

void BM_RecordJson(benchmark::State& state) {
    const JS::BattleRecord record = ThreeMinuteRecord();
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string text = Zorvane::Json::JsonMapper::ToJson(record);
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["json_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_RecordJson);

void BM_RecordMD5(benchmark::State& state) {
    const std::string text = Zorvane::Json::JsonMapper::ToJson(ThreeMinuteRecord());
    for (auto _ : state) {
        std::string hash = Modules::Common::HashUtilities::CalcMD5(text);
        benchmark::DoNotOptimize(hash.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_RecordMD5);

// The whole step of the finish: text and hash together.
void BM_RecordTextAndHash(benchmark::State& state) {
    const JS::BattleRecord record = ThreeMinuteRecord();
    std::size_t bytes = 0;
    for (auto _ : state) {
        Modules::BattleView::BattleFinish::RecordText text = Modules::BattleView::BattleFinish::Serialize(record);
        bytes = text.Json.size();
        benchmark::DoNotOptimize(text.Hash.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_RecordTextAndHash);

}  // namespace
