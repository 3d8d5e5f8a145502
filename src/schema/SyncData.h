/*
 * Models the per-section updates that an answer delivers inside its envelope, where ResponseMeta
 * holds one SyncData. A macro stamps out one small record per section, pairing a version text with
 * a list of that section's items, and SyncData gathers these as optionals under their JSON keys.
 * The same eight keys appear in DataHash, through which a request reports the versions the client
 * holds, so the two records have to change together.
 */
#pragma once
// The sync sections a reply may carry ("sync_data"); an absent section is left out and stays empty.

#include <optional>
#include <string>
#include <vector>

#include "json/JsonMapper.h"
#include "schema/CardShop.h"
#include "schema/CommonPlayerInformationDefinitionsPlayerInformation.h"
#include "schema/CommonPlayerPackShopsDefinitionsPlayerPackShop.h"
#include "schema/CommonPlayerRankingsDefinitionsRankingReward.h"
#include "schema/PlayerCardOffer.h"
#include "schema/CommonResponseDefinitionsChatEngine.h"
#include "schema/PlayerMission.h"
#include "schema/PlayerPresents.h"

namespace Zorvane::JsonSchema {

// Each section: its version and its data list.
#define ZV_SYNC_SECTION(Name, Item)                 \
    struct Name {                                   \
        std::string Version;                        \
        std::vector<Item> Data;                     \
        ZV_JSON_RECORD(Name,                        \
            ZV_JSON_FIELD(Version, "version"),      \
            ZV_JSON_FIELD(Data, "data"))            \
    };

// Each use defines a whole struct and brings its own closing semicolon, so none follows here. An
// item type with a comma outside parentheses would be split by the preprocessor into a further
// argument.
ZV_SYNC_SECTION(SyncDataPresent, PlayerPresents)
ZV_SYNC_SECTION(SyncDataInformation, CommonPlayerInformationDefinitionsPlayerInformation)
ZV_SYNC_SECTION(SyncDataCardShop, CardShop)
ZV_SYNC_SECTION(SyncDataSpecialCardShop, CommonPlayerSpecialCardShopsDefinitionsPlayerSpecialCardShop)
ZV_SYNC_SECTION(SyncDataPackShop, CommonPlayerPackShopsDefinitionsPlayerPackShop)
ZV_SYNC_SECTION(SyncDataRankingReward, CommonPlayerRankingsDefinitionsRankingReward)
ZV_SYNC_SECTION(SyncDataMission, PlayerMission)
ZV_SYNC_SECTION(SyncDataChatEngine, CommonResponseDefinitionsChatEngine)

#undef ZV_SYNC_SECTION

struct SyncData {
    // A section that arrived with an empty list is engaged with no Data, which differs from
    // nullopt; test the optional before reading the list.
    std::optional<SyncDataPresent> Present;
    std::optional<SyncDataInformation> Information;
    std::optional<SyncDataCardShop> CardShop;
    std::optional<SyncDataSpecialCardShop> SpecialCardShop;
    std::optional<SyncDataPackShop> PackShop;
    std::optional<SyncDataRankingReward> RankingReward;
    std::optional<SyncDataMission> Mission;
    std::optional<SyncDataChatEngine> ChatEngine;

    ZV_JSON_RECORD(SyncData,
        ZV_JSON_OPTIONAL(Present, "present"),
        ZV_JSON_OPTIONAL(Information, "information"),
        ZV_JSON_OPTIONAL(CardShop, "card_shop"),
        ZV_JSON_OPTIONAL(SpecialCardShop, "special_card_shop"),
        ZV_JSON_OPTIONAL(PackShop, "pack_shop"),
        ZV_JSON_OPTIONAL(RankingReward, "ranking_reward"),
        ZV_JSON_OPTIONAL(Mission, "mission"),
        ZV_JSON_OPTIONAL(ChatEngine, "chat_engine"))
};

}  // namespace Zorvane::JsonSchema
