// A guild-info reply of about 5 MB (members and a long timeline whose shared replays each carry a
// battle record as escaped text) read into records and written back, beside nlohmann::json parsing
// the same text into its DOM and dumping it. Each iteration runs ours and then the peer on the same
// text, so both see the same machine; each benchmark reports both throughputs and their ratio (above
// 1: we are faster).

#include <benchmark/benchmark.h>

#include <string>

#include "harness/JsonBesideNlohmann.h"
#include "json/JsonMapper.h"
#include "schema/BattleRecord.h"
#include "schema/GuildOrganisation.h"

namespace {

namespace S = Zorvane::JsonSchema;
using Zorvane::Json::JsonMapper;

const std::string kName = "\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88\xE5\xA4\xAA\xE9\x83\x8E";  // non-ASCII, as real names are
const std::string kTime = "2024-06-11 21:07:45";

// Builds one battle as a record and returns its JSON text, which MakeReply stores in a string
// field, so writing the reply escapes the whole text a second time. The seed shifts Time and
// PlayerBattleId only, so logs differ in content but hardly in length.
std::string MakeBattleLog(int seed) {
    S::BattleRecord record;
    record.Version = "1.4.2";
    record.ResourceVersion = "20240611_01";
    record.Time = -1851326465 + seed;
    record.Comments = kTime;
    record.BattlePoints = {134, 98};
    record.PlayerBattleId = 5531087 + seed;
    for (int p = 0; p < 2; ++p) {
        S::CommonPlayerBattlesDefinitionsBattlePlayer player;
        player.Player.Id = 1204 + p;
        // The quotes in the first name are escaped twice: \" in the battle text, then \\\" once
        // that text sits inside the reply.
        player.Player.Name = p == 0 ? kName + " \"Fox\"" : "CPU";
        player.Player.Rank = 9;
        player.Player.RatingPoint = 2410;
        player.Guild = S::CommonPlayerBattlesDefinitionsBattlePlayerGuild{"Fox Den", 3};
        // The decks share no card number: player 0 gets 1 to 8, player 1 gets 9 to 16. The second
        // value runs 1 to 7 and wraps to 1 at k = 7.
        for (int k = 0; k < 8; ++k) player.Deck.push_back({k + 1 + p * 8, 1 + k % 7});
        record.Players.push_back(player);
    }
    for (int c = 0; c < 30; ++c) record.Commands.push_back({{2, 1150 + c * 97, 0, c % 2, 1003, 45, 20, 1150 + c * 97}});
    return JsonMapper::ToJson(record);
}

// Every value comes from constants and loop indices, so each run measures the same text.
S::GuildInfoGetResponse MakeReply() {
    S::GuildInfoGetResponse r;
    // Meta is used without an emplace, so a default-constructed reply must already hold one.
    r.Meta->ResponseDatetime = kTime;
    r.Meta->Status = 200;
    r.Meta->SerialNumber = 46;
    r.Guild.Id = 881;
    r.Guild.Name = "Fox Den";
    r.Guild.Description = "Daily battles.\nBe kind, donate \"often\".";
    for (int i = 0; i < 50; ++i) {
        S::CommonGlobalGuildMembersDefinitionsGlobalGuildMember m;
        m.Id = 5000 + i;
        m.GuildId = 881;
        m.PlayerId = 100000 + i;
        m.Position = 1 + i % 3;
        m.Name = kName + std::to_string(i);
        m.Created = kTime;
        r.GuildMembers.push_back(m);
    }
    // The timeline and its lists are optionals, so each must be emplaced before anything is pushed
    // through it. The reference t stays good only while GuildTimeline is not emplaced again.
    auto& t = r.GuildTimeline.emplace();
    t.Messages.emplace();
    for (int i = 0; i < 9000; ++i) {
        t.Messages->push_back({70000 + i, 881, 100000 + i % 50, kName, 1 + i % 3,
                               "gg! push left at " + std::to_string(i % 180) + "s \xF0\x9F\xA6\x8A", kTime});
    }
    t.Announces.emplace();
    for (int i = 0; i < 3000; ++i) {
        S::CommonGuildChatItemAnnouncesDefinitionsGuildChatItemAnnounce a;
        a.Id = 90000 + i;
        a.GuildId = 881;
        a.PlayerId = 100000 + i % 50;
        a.PlayerName = kName;
        // The commas put all three assignments under the if: odd rows get an operator, even rows
        // leave these fields as constructed.
        if (i % 2) a.OperatePlayerId = 100001, a.OperatePlayerName = "Ana", a.Position = 2;
        a.AnnounceType = 1 + i % 5;
        a.Created = kTime;
        t.Announces->push_back(a);
    }
    t.ReplayLocals.emplace();
    t.ReplayRecommends.emplace();
    for (int i = 0; i < 700; ++i) {
        // The number 5531087 + i equals the PlayerBattleId that MakeBattleLog(i) writes, so the
        // row and its log agree; change both together.
        t.ReplayLocals->push_back({95000 + i, 881, 100000 + i % 50, kName, "Comeback at 0:05", 1, 5531087 + i, i % 9,
                                   MakeBattleLog(i), kTime});
        if (i % 2) {
            // Negated seeds keep these 350 logs distinct from the local ones: i = 3 gives
            // PlayerBattleId 5531084, below the local range that starts at 5531087.
            t.ReplayRecommends->push_back({97000 + i, 881, 100000 + i % 50, kName, "watch the tower", 901 + i, i % 7,
                                           MakeBattleLog(-i), kTime});
        }
    }
    t.CardRequests.emplace();
    for (int i = 0; i < 2000; ++i) {
        S::CommonGuildCardRequestsDefinitionsGuildCardRequest c;
        c.Id = 99000 + i;
        c.GuildId = 881;
        c.PlayerId = 100000 + i % 50;
        c.PlayerName = kName;
        c.CardId = 1000 + i % 60;
        c.MaxPresentCount = 10;
        // Multiples of 3 leave the date unset, 667 of the 2000 rows, so both forms of the field
        // are covered.
        if (i % 3) c.LastReceivedDatetime = kTime;
        c.Modified = c.Created = kTime;
        t.CardRequests->push_back(c);
    }
    t.JoinRequests.emplace();
    t.BattleRequests.emplace();
    for (int i = 0; i < 300; ++i) {
        t.JoinRequests->push_back({120000 + i, 881, 200000 + i, "newbie", "Hi! May I join?", kTime});
        // The optional type is spelled out so that both arms of the conditional have a common
        // type.
        t.BattleRequests->push_back({130000 + i, 100000 + i % 50, kName, S::GuildBattleType::Tag,
                                     i % 2 ? std::optional<std::string>("gb-7009-1f") : std::nullopt, kTime});
    }
    t.ChestSlots = std::vector<S::CommonGuildBattleChestSlotsDefinitionsGuildBattleChestSlot>{{1, kTime}, {2, ""}};
    return r;
}

// The text is built on the first call and then shared by both benchmarks. It is an argument of the
// harness call, so it is complete before the harness starts.
const std::string& ReplyText() {
    static const std::string text = JsonMapper::ToJson(MakeReply());
    return text;
}

void GuildInfoRead(benchmark::State& state) {
    BenchHarness::ReadBesideNlohmann<S::GuildInfoGetResponse>(state, ReplyText());
}

void GuildInfoWrite(benchmark::State& state) {
    BenchHarness::WriteBesideNlohmann<S::GuildInfoGetResponse>(state, ReplyText());
}

}  // namespace

BENCHMARK(GuildInfoRead)->Unit(benchmark::kMillisecond);
BENCHMARK(GuildInfoWrite)->Unit(benchmark::kMillisecond);
