/*
 * Gives the master-data lists one conversion call for rows of different kinds: overload resolution
 * on the generated row type picks the record type that comes back. Templated helpers such as
 * Detail::ConvertFirstRow and generic row lambdas rely on this, since they name neither type
 * themselves. All overloads are static and return the record by value, so a list can store it
 * directly. Rejecting unusable rows is left to the lists, which check the finished record.
 */
#pragma once
// Row converters: each turns one row of a master file into a new record, copying every field as
// read. A field absent from the row overwrites the record's construction default with 0, 0.0,
// false, Undefined or no text; nothing is checked or parsed here.

#include "masterdata/schema/audioid_list_generated.h"
#include "masterdata/schema/battle_reward_generated.h"
#include "masterdata/schema/card_detail_generated.h"
#include "masterdata/schema/card_level_generated.h"
#include "masterdata/schema/card_level_rarity_generated.h"
#include "masterdata/schema/cards_generated.h"
#include "masterdata/schema/chests_generated.h"
#include "masterdata/schema/dialog_generated.h"
#include "masterdata/schema/donation_const_generated.h"
#include "masterdata/schema/donation_limits_generated.h"
#include "masterdata/schema/guild_const_generated.h"
#include "masterdata/schema/league_generated.h"
#include "masterdata/schema/mission_stages_generated.h"
#include "masterdata/schema/player_ranks_generated.h"
#include "masterdata/schema/ranking_schedules_generated.h"
#include "masterdata/schema/shop_cards_generated.h"
#include "masterdata/schema/shop_chests_generated.h"
#include "masterdata/schema/shop_gems_generated.h"
#include "masterdata/schema/shop_golds_generated.h"
#include "masterdata/schema/shop_packs_generated.h"
#include "schema/AudioidList.h"
#include "schema/BattleReward.h"
#include "schema/Card.h"
#include "schema/CardDetail.h"
#include "schema/CardLevelInfo.h"
#include "schema/Chests.h"
#include "schema/Dialog.h"
#include "schema/DonationConst.h"
#include "schema/DonationLimit.h"
#include "schema/GuildConst.h"
#include "schema/LeagueInfo.h"
#include "schema/MissionStages.h"
#include "schema/PlayerRankInfo.h"
#include "schema/RankingSchedules.h"
#include "schema/ShopCards.h"
#include "schema/ShopChests.h"
#include "schema/ShopGems.h"
#include "schema/ShopGolds.h"
#include "schema/ShopPacks.h"

namespace Modules::MasterDataDefs {

// A new kind of row needs its own overload here before a list can pass it through the shared
// helpers; without a matching one, the call in the template does not compile.
class Converter {
public:
    // Rows must come from a verified buffer.
    static Zorvane::JsonSchema::AudioidList ConvertToJsonObj(const Zorvane::FlatBuffers::AudioidListData& row);
    static Zorvane::JsonSchema::BattleReward ConvertToJsonObj(const Zorvane::FlatBuffers::BattleRewardData& row);
    static Zorvane::JsonSchema::Card ConvertToJsonObj(const Zorvane::FlatBuffers::CardData& row);
    static Zorvane::JsonSchema::CardDetail ConvertToJsonObj(const Zorvane::FlatBuffers::CardDetailData& row);
    static Zorvane::JsonSchema::CardLevelCommonInfo ConvertToJsonObj(
        const Zorvane::FlatBuffers::CardLevelCommonInfoData& row);
    static Zorvane::JsonSchema::CardLevelRarityInfo ConvertToJsonObj(
        const Zorvane::FlatBuffers::CardLevelRarityInfoData& row);
    static Zorvane::JsonSchema::Chests ConvertToJsonObj(const Zorvane::FlatBuffers::ChestsData& row);
    // An absent class number arrives as 0, so LeagueInfoList keeps that row for rating lookups but
    // leaves it out of its league index, which takes class 1 only. An absent league number on a
    // class-1 row files it under league 0.
    static Zorvane::JsonSchema::LeagueInfo ConvertToJsonObj(const Zorvane::FlatBuffers::LeagueInfoData& row);
    static Zorvane::JsonSchema::PlayerRankInfo ConvertToJsonObj(const Zorvane::FlatBuffers::PlayerRankInfoData& row);
    static Zorvane::JsonSchema::ShopCards ConvertToJsonObj(const Zorvane::FlatBuffers::ShopCardsData& row);
    static Zorvane::JsonSchema::ShopGolds ConvertToJsonObj(const Zorvane::FlatBuffers::ShopGoldsData& row);
    static Zorvane::JsonSchema::ShopGems ConvertToJsonObj(const Zorvane::FlatBuffers::ShopGemsData& row);
    static Zorvane::JsonSchema::ShopChests ConvertToJsonObj(const Zorvane::FlatBuffers::ShopChestsData& row);
    static Zorvane::JsonSchema::ShopPacks ConvertToJsonObj(const Zorvane::FlatBuffers::ShopPacksData& row);
    // A row without a key still converts; DialogList::FromBytes then finds the empty Key and fails
    // the load, naming the row.
    static Zorvane::JsonSchema::Dialog ConvertToJsonObj(const Zorvane::FlatBuffers::DialogData& row);
    static Zorvane::JsonSchema::DonationLimit ConvertToJsonObj(const Zorvane::FlatBuffers::DonationLimitData& row);
    // Reached through Detail::ConvertFirstRow, whose auto return type is the one declared here;
    // DonationConstList assigns the result to its _data, so the two types must stay assignable.
    static Zorvane::JsonSchema::DonationConst ConvertToJsonObj(const Zorvane::FlatBuffers::DonationConstData& row);
    // Taken by the same first-row route as the donation constants, for GuildConstList.
    static Zorvane::JsonSchema::GuildConst ConvertToJsonObj(const Zorvane::FlatBuffers::GuildConstData& row);
    static Zorvane::JsonSchema::MissionStages ConvertToJsonObj(const Zorvane::FlatBuffers::MissionStagesData& row);
    static Zorvane::JsonSchema::RankingSchedules ConvertToJsonObj(
        const Zorvane::FlatBuffers::RankingSchedulesData& row);
};

}  // namespace Modules::MasterDataDefs
