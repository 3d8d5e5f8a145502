// A 1 MB player-data reply read into records and written back, beside nlohmann::json parsing the
// same text into its DOM and dumping it. Each iteration runs ours and then the peer on the same
// text, so both see the same machine; each benchmark reports both throughputs and their ratio
// (above 1: we are faster).

#include <benchmark/benchmark.h>

#include <string>

#include "harness/JsonBesideNlohmann.h"
#include "json/JsonMapper.h"
#include "schema/PlayerData.h"
#include "schema/SyncData.h"

namespace {

namespace S = Zorvane::JsonSchema;
using Zorvane::Json::JsonMapper;

struct PlayerDataReply {
    S::PlayerData PlayerData;
    S::SyncData SyncData;
    ZV_JSON_RECORD(PlayerDataReply,
        ZV_JSON_FIELD(PlayerData, "player_data"),
        ZV_JSON_FIELD(SyncData, "sync_data"))
};

PlayerDataReply MakeReply() {
    PlayerDataReply r;
    r.PlayerData.Player.Id = 104233;
    r.PlayerData.Player.Name = "\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88";
    r.PlayerData.Player.League = 3;
    for (int i = 0; i < 4; ++i) {
        S::ChestSlot slot;
        slot.SlotNo = i + 1;
        slot.ChestId = i < 2 ? std::optional<int32_t>(i + 10) : std::nullopt;
        r.PlayerData.ChestSlots.push_back(slot);
    }
    for (int d = 1; d <= 3; ++d) {
        S::PlayerDeck deck;
        deck.DeckNo = d;
        for (int k = 0; k < 8; ++k) deck.Cards.push_back({1000 + d * 10 + k, 1 + k});
        r.PlayerData.Deck.push_back(deck);
    }
    for (int i = 0; i < 9000; ++i) r.PlayerData.Cards.push_back({500000 + i, 1000 + i, 1 + i % 13, i % 97});
    S::SyncDataPresent presents;
    presents.Version = "a3f9c2d1e0b84f7a9c6d5e4f3a2b1c0d";
    for (int i = 0; i < 2300; ++i) {
        S::PlayerPresents p;
        p.Id = i;
        p.Title = "Login bonus day " + std::to_string(i % 30);
        p.Description = "Thank you for playing! \xE3\x81\x82\xE3\x82\x8A\xE3\x81\x8C\xE3\x81\xA8\xE3\x81\x86\nSee you tomorrow.";
        p.Status = 1 + i % 2;
        p.Gold = 100 * (i % 7);
        p.EndDatetime = "2024-05-31 14:59:59";
        presents.Data.push_back(p);
    }
    r.SyncData.Present = presents;
    S::SyncDataMission missions;
    missions.Version = "m7";
    for (int i = 0; i < 500; ++i) missions.Data.push_back({i, i * 3, i % 4, i % 2});
    r.SyncData.Mission = missions;
    return r;
}

const std::string& ReplyText() {
    static const std::string text = JsonMapper::ToJson(MakeReply());
    return text;
}

void Read(benchmark::State& state) {
    BenchHarness::ReadBesideNlohmann<PlayerDataReply>(state, ReplyText());
}

void Write(benchmark::State& state) {
    BenchHarness::WriteBesideNlohmann<PlayerDataReply>(state, ReplyText());
}

}  // namespace

BENCHMARK(Read)->Unit(benchmark::kMillisecond);
BENCHMARK(Write)->Unit(benchmark::kMillisecond);
