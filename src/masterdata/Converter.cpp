#include "masterdata/Converter.h"

namespace Modules::MasterDataDefs {

namespace fb = Zorvane::FlatBuffers;
namespace js = Zorvane::JsonSchema;

namespace {

js::MasterText Text(const flatbuffers::String* s) {
    if (s == nullptr) {
        return std::nullopt;
    }
    return s->str();
}

// The reader and record enumerations share their numbers, so the stored number passes unchanged,
// known member or not.
template <class To, class From>
To Enum(From v) {
    return static_cast<To>(static_cast<std::int32_t>(v));
}

}  // namespace

js::AudioidList Converter::ConvertToJsonObj(const fb::AudioidListData& row) {
    js::AudioidList r;
    r.AudioId = Text(row.audio_id());
    r.AudioClip = Text(row.audio_clip());
    r.AudioVolume = row.audio_volume();
    r.AudioRatio = row.audio_ratio();
    r.AudioCount = row.audio_count();
    r.AudioMode = row.audio_mode();
    return r;
}

js::BattleReward Converter::ConvertToJsonObj(const fb::BattleRewardData& row) {
    js::BattleReward r;
    r.League = row.league();
    r.Gold = row.gold();
    r.HigherRankWin = row.higher_rank_win();
    r.HigherRankLose = row.higher_rank_lose();
    return r;
}

js::Card Converter::ConvertToJsonObj(const fb::CardData& row) {
    js::Card r;
    r.CardId = row.card_id();
    r.Cost = row.cost();
    r.RarityId = Enum<js::RarityId>(row.rarity_id());
    r.Type = Enum<js::CardType>(row.type());
    r.HitPoint = row.hit_point();
    r.ShieldHitPoint = row.shield_hit_point();
    r.Damage = row.damage();
    r.TowerDamage = row.tower_damage();
    r.SecondToFire = row.second_to_fire();
    r.SecondPerCycle = row.second_per_cycle();
    r.FiringSpeed = row.firing_speed();
    r.AttackTarget = Enum<js::AttackTarget>(row.attack_target());
    r.MoveSpeed = Enum<js::MoveSpeed>(row.move_speed());
    r.Size = Enum<js::Size>(row.size());
    r.FireRange = row.fire_range();
    r.PlacementTime = row.placement_time();
    r.SortieCount = row.sortie_count();
    r.Weight = Enum<js::Weight>(row.weight());
    r.Radius = row.radius();
    r.RunningTime = row.running_time();
    r.RunningTimeGrowthValue = row.running_time_growth_value();
    r.GeneratingUnitId = row.generating_unit_id();
    r.GeneratingSortieCount = row.generating_sortie_count();
    r.GeneratingUnitLevel = row.generating_unit_level();
    r.GeneratingSpeed = row.generating_speed();
    r.DeathGeneratingUnitId = row.death_generating_unit_id();
    r.DeathGeneratingSortieCount = row.death_generating_sortie_count();
    r.DeathGeneratingUnitLevel = row.death_generating_unit_level();
    r.League = row.league();
    r.IsDisplay = row.is_display();
    r.HasAirColl = row.has_air_coll();
    r.IsKnockBack = row.is_knock_back();
    r.DevUnitName = Text(row.dev_unit_name());
    r.DevCardName = Text(row.dev_card_name());
    r.FirstSpecialEffect = Enum<js::SpecialEffect>(row.first_special_effect());
    r.FirstSpecialEffectTarget = Enum<js::SpecialEffectTarget>(row.first_special_effect_target());
    r.FirstSpecialEffectInitialValue = row.first_special_effect_initial_value();
    r.FirstSpecialEffectGrowthValue = row.first_special_effect_growth_value();
    r.SecondSpecialEffect = Enum<js::SpecialEffect>(row.second_special_effect());
    r.SecondSpecialEffectTarget = Enum<js::SpecialEffectTarget>(row.second_special_effect_target());
    r.SecondSpecialEffectInitialValue = row.second_special_effect_initial_value();
    r.SecondSpecialEffectGrowthValue = row.second_special_effect_growth_value();
    r.ThirdSpecialEffect = Enum<js::SpecialEffect>(row.third_special_effect());
    r.ThirdSpecialEffectTarget = Enum<js::SpecialEffectTarget>(row.third_special_effect_target());
    r.ThirdSpecialEffectInitialValue = row.third_special_effect_initial_value();
    r.ThirdSpecialEffectGrowthValue = row.third_special_effect_growth_value();
    return r;
}

js::CardDetail Converter::ConvertToJsonObj(const fb::CardDetailData& row) {
    js::CardDetail r;
    r.CardId = row.card_id();
    r.CardDetailFirstParameterName = Text(row.card_detail_first_parameter_name());
    r.CardDetailFirstParameterStarCount = row.card_detail_first_parameter_star_count();
    r.CardDetailSecondParameterName = Text(row.card_detail_second_parameter_name());
    r.CardDetailSecondParameterStarCount = row.card_detail_second_parameter_star_count();
    r.CardDetailFirstMotionName = Text(row.card_detail_first_motion_name());
    r.CardDetailSecondMotionName = Text(row.card_detail_second_motion_name());
    r.CardDetailThirdMotionName = Text(row.card_detail_third_motion_name());
    r.CardDetailFourthMotionName = Text(row.card_detail_fourth_motion_name());
    r.CardDetailFifthMotionName = Text(row.card_detail_fifth_motion_name());
    return r;
}

js::CardLevelCommonInfo Converter::ConvertToJsonObj(const fb::CardLevelCommonInfoData& row) {
    js::CardLevelCommonInfo r;
    r.CardLevel = row.card_level();
    r.CardQuantity = row.card_quantity();
    r.HitPointMagnification = row.hit_point_magnification();
    r.DamageMagnification = row.damage_magnification();
    return r;
}

js::CardLevelRarityInfo Converter::ConvertToJsonObj(const fb::CardLevelRarityInfoData& row) {
    js::CardLevelRarityInfo r;
    r.CardLevel = row.card_level();
    r.RarityId = Enum<js::RarityId>(row.rarity_id());
    r.GoldQuantity = row.gold_quantity();
    r.Experience = row.experience();
    return r;
}

js::Chests Converter::ConvertToJsonObj(const fb::ChestsData& row) {
    js::Chests r;
    r.ChestId = row.chest_id();
    r.ChestType = row.chest_type();
    r.AcquisitionClass = row.acquisition_class();
    r.League = row.league();
    r.WaitTime = row.wait_time();
    r.GoldMin = row.gold_min();
    r.GoldMax = row.gold_max();
    r.GemMin = row.gem_min();
    r.GemMax = row.gem_max();
    r.Experience = row.experience();
    r.CardId = row.card_id();
    r.CardQuantity = row.card_quantity();
    r.NormalKindCount = row.normal_kind_count();
    r.NormalCount = row.normal_count();
    r.RareKindCount = row.rare_kind_count();
    r.RareCount = row.rare_count();
    r.SuperKindCount = row.super_kind_count();
    r.SuperCount = row.super_count();
    r.UltraKindCount = row.ultra_kind_count();
    r.UltraCount = row.ultra_count();
    r.SpecialCount = row.special_count();
    r.SpecialNormalProbability = row.special_normal_probability();
    r.SpecialRareProbability = row.special_rare_probability();
    r.SpecialSuperProbability = row.special_super_probability();
    r.SpecialUltraProbability = row.special_ultra_probability();
    return r;
}

js::LeagueInfo Converter::ConvertToJsonObj(const fb::LeagueInfoData& row) {
    js::LeagueInfo r;
    r.League = row.league();
    r.ClassNo = row.class_no();
    r.RatingPointQuantity = row.rating_point_quantity();
    return r;
}

js::PlayerRankInfo Converter::ConvertToJsonObj(const fb::PlayerRankInfoData& row) {
    js::PlayerRankInfo r;
    r.PlayerRank = row.player_rank();
    r.ExperienceQuantity = row.experience_quantity();
    r.MagicTowerHitPointMagnification = row.magic_tower_hit_point_magnification();
    r.MagicTowerDamageMagnification = row.magic_tower_damage_magnification();
    r.BattleTowerHitPointMagnification = row.battle_tower_hit_point_magnification();
    r.BattleTowerDamageMagnification = row.battle_tower_damage_magnification();
    r.CollaboHitPointMagnification = row.collabo_hit_point_magnification();
    r.CollaboDamageMagnification = row.collabo_damage_magnification();
    return r;
}

js::ShopCards Converter::ConvertToJsonObj(const fb::ShopCardsData& row) {
    js::ShopCards r;
    r.RarityId = Enum<js::RarityId>(row.rarity_id());
    r.Quantity = row.quantity();
    r.InitialGold = row.initial_gold();
    return r;
}

js::ShopGolds Converter::ConvertToJsonObj(const fb::ShopGoldsData& row) {
    js::ShopGolds r;
    r.GemPrice = row.gem_price();
    r.GoldCount = row.gold_count();
    r.GoldBonusCount = row.gold_bonus_count();
    return r;
}

js::ShopGems Converter::ConvertToJsonObj(const fb::ShopGemsData& row) {
    js::ShopGems r;
    r.Price = row.price();
    r.GemCount = row.gem_count();
    r.GemBonusCount = row.gem_bonus_count();
    r.IosItemCode = Text(row.ios_item_code());
    r.AndroidItemCode = Text(row.android_item_code());
    return r;
}

js::ShopChests Converter::ConvertToJsonObj(const fb::ShopChestsData& row) {
    js::ShopChests r;
    r.League = row.league();
    r.GemPrice = row.gem_price();
    r.ChestId = row.chest_id();
    return r;
}

js::ShopPacks Converter::ConvertToJsonObj(const fb::ShopPacksData& row) {
    js::ShopPacks r;
    r.League = row.league();
    r.ChestId = row.chest_id();
    r.GemCount = row.gem_count();
    r.GemBonusCount = row.gem_bonus_count();
    r.GoldBonusCount = row.gold_bonus_count();
    r.Worth = row.worth();
    r.Price = row.price();
    r.IosItemCode = Text(row.ios_item_code());
    r.AndroidItemCode = Text(row.android_item_code());
    r.ResetDatetime = Text(row.reset_datetime());
    return r;
}

js::Dialog Converter::ConvertToJsonObj(const fb::DialogData& row) {
    js::Dialog r;
    r.Key = Text(row.key());
    r.EnableCloseButton = row.enable_close_button();
    r.IsErrorLayer = row.is_error_layer();
    r.Type = Enum<js::DialogType>(row.type());
    r.IsError = row.is_error();
    r.TitleJa = Text(row.title_ja());
    r.TextJa = Text(row.text_ja());
    r.Button1Ja = Text(row.button1_ja());
    r.Button2Ja = Text(row.button2_ja());
    r.TitleEn = Text(row.title_en());
    r.TextEn = Text(row.text_en());
    r.Button1En = Text(row.button1_en());
    r.Button2En = Text(row.button2_en());
    return r;
}

js::DonationLimit Converter::ConvertToJsonObj(const fb::DonationLimitData& row) {
    js::DonationLimit r;
    r.League = row.league();
    r.MaxDonationPoints = row.max_donation_points();
    r.NormalRequestLimitCount = row.normal_request_limit_count();
    r.RareRequestLimitCount = row.rare_request_limit_count();
    r.SuperRequestLimitCount = row.super_request_limit_count();
    r.NormalLimitCount = row.normal_limit_count();
    r.RareLimitCount = row.rare_limit_count();
    r.SuperLimitCount = row.super_limit_count();
    return r;
}

js::DonationConst Converter::ConvertToJsonObj(const fb::DonationConstData& row) {
    js::DonationConst r;
    r.WaitTime = row.wait_time();
    r.NormalDonationPoints = row.normal_donation_points();
    r.NormalDonationGold = row.normal_donation_gold();
    r.NormalDonationExperience = row.normal_donation_experience();
    r.RareDonationPoints = row.rare_donation_points();
    r.RareDonationGold = row.rare_donation_gold();
    r.RareDonationExperience = row.rare_donation_experience();
    r.SuperDonationPoints = row.super_donation_points();
    r.SuperDonationGold = row.super_donation_gold();
    r.SuperDonationExperience = row.super_donation_experience();
    return r;
}

js::GuildConst Converter::ConvertToJsonObj(const fb::GuildConstData& row) {
    js::GuildConst r;
    r.GuildJoinDonationWaitTime = row.guild_join_donation_wait_time();
    r.GuildJoinChestOpenWaitTime = row.guild_join_chest_open_wait_time();
    return r;
}

js::MissionStages Converter::ConvertToJsonObj(const fb::MissionStagesData& row) {
    js::MissionStages r;
    r.MissionId = row.mission_id();
    r.Stage = row.stage();
    r.AchievementCount = row.achievement_count();
    r.Gold = row.gold();
    r.Gem = row.gem();
    r.CardId = row.card_id();
    r.CardCount = row.card_count();
    return r;
}

js::RankingSchedules Converter::ConvertToJsonObj(const fb::RankingSchedulesData& row) {
    js::RankingSchedules r;
    r.RankingScheduleId = row.ranking_schedule_id();
    r.SeasonRewardId = row.season_reward_id();
    r.StartDatetime = Text(row.start_datetime());
    r.EndDatetime = Text(row.end_datetime());
    return r;
}

}  // namespace Modules::MasterDataDefs
