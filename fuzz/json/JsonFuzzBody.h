#pragma once
// One fuzz input through the reader and the mapper. Any input may fail with JsonException; nothing
// may crash, and whatever reads must write a text that reads back and writes the same again.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/JsonException.h"
#include "json/JsonMapper.h"
#include "json/JsonReader.h"
#include "schema/BattleMatching.h"
#include "schema/CommonPlayerBattlesDefinitionsBattlePlayer.h"
#include "schema/GuildActivity.h"
#include "schema/GuildOrganisation.h"
#include "schema/MissionPresentRanking.h"
#include "schema/PlayerData.h"
#include "schema/PlayerDeckAndCard.h"
#include "schema/ReplayRecords.h"
#include "schema/ShopChestReceipt.h"
#include "schema/SyncData.h"

namespace JsonFuzz {

enum class Kind : uint8_t { A = 0, B = 200 };

struct Tree {
    std::vector<Tree> Children;
    std::optional<std::string> Label;
    ZV_JSON_RECORD(Tree,
        ZV_JSON_FIELD(Children, "c"),
        ZV_JSON_OPTIONAL(Label, "l"))
};

// Every value kind the mapper knows.
struct AllKinds {
    bool B = false;
    int8_t I8 = 0;
    uint16_t U16 = 0;
    int32_t I32 = 0;
    uint32_t U32 = 0;
    int64_t I64 = 0;
    uint64_t U64 = 0;
    float F = 0;
    double D = 0;
    std::string S;
    Kind K = Kind::A;
    std::optional<double> OD;
    std::vector<bool> VB;
    std::vector<std::vector<int32_t>> VV;
    std::map<std::string, std::optional<int64_t>> M;
    Tree T;
    ZV_JSON_RECORD(AllKinds,
        ZV_JSON_FIELD(B, "b"), ZV_JSON_FIELD(I8, "i8"), ZV_JSON_FIELD(U16, "u16"), ZV_JSON_FIELD(I32, "i32"),
        ZV_JSON_FIELD(U32, "u32"), ZV_JSON_FIELD(I64, "i64"), ZV_JSON_FIELD(U64, "u64"), ZV_JSON_FIELD(F, "f"),
        ZV_JSON_FIELD(D, "d"), ZV_JSON_FIELD(S, "s"), ZV_JSON_FIELD(K, "k"), ZV_JSON_OPTIONAL(OD, "od"),
        ZV_JSON_FIELD(VB, "vb"), ZV_JSON_FIELD(VV, "vv"), ZV_JSON_FIELD(M, "m"), ZV_JSON_FIELD(T, "t"))
};

inline void Check(bool ok) {
    if (!ok) std::abort();
}

template <class T>
void RoundTrip(std::string_view text) {
    std::string first;
    try {
        first = Zorvane::Json::JsonMapper::ToJson(Zorvane::Json::JsonMapper::ToObject<T>(text));
    } catch (const Zorvane::Json::JsonException&) {
        return;  // bad input, or a tree nested too deep to write
    }
    // What we wrote must read, and write the same text again.
    const std::string second = Zorvane::Json::JsonMapper::ToJson(Zorvane::Json::JsonMapper::ToObject<T>(first));
    Check(second == first);
}

inline void RunOne(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        Zorvane::Json::JsonReader reader(text);
        while (reader.Read() != Zorvane::Json::JsonToken::None) {
        }
    } catch (const Zorvane::Json::JsonException&) {
    }
    RoundTrip<Zorvane::JsonSchema::PlayerData>(text);
    RoundTrip<Zorvane::JsonSchema::SyncData>(text);
    RoundTrip<std::vector<Zorvane::JsonSchema::CommonPlayerBattlesDefinitionsBattlePlayer>>(text);
    // Web API replies with content, and the requests whose members are optional.
    namespace S = Zorvane::JsonSchema;
    RoundTrip<S::BattleCreateRequest>(text);
    RoundTrip<S::BattleInfoGetResponse>(text);
    RoundTrip<S::BattleEndResponse>(text);
    RoundTrip<S::RecommendBattleReplayGetResponse>(text);
    RoundTrip<S::GuildInfoGetResponse>(text);
    RoundTrip<S::GuildSearchRequest>(text);
    RoundTrip<S::GuildCreateResponse>(text);
    RoundTrip<S::GuildCardPresentReceiveResponse>(text);
    RoundTrip<S::GuildBattleChestOpenResponse>(text);
    RoundTrip<S::PlayerDeckSetRequest>(text);
    RoundTrip<S::PlayerCardBuyResponse>(text);
    RoundTrip<S::TreasureOpenRequest>(text);
    RoundTrip<S::TreasureOpenResponse>(text);
    RoundTrip<S::RankingGetResponse>(text);
    RoundTrip<AllKinds>(text);
    RoundTrip<std::vector<AllKinds>>(text);
}

}  // namespace JsonFuzz
