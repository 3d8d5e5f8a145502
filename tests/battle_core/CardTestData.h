/*
 * Builds card, level and rank lists for tests and puts a CardManager over them in one Master
 * object. Lists come either from the sample folder or from rows given as callbacks or plain
 * structs. Cards, Levels and Ranks pass such rows through File, which writes FlatBuffers bytes
 * that the list classes then parse with FromBytes, so hand-made rows are read as serialized data
 * too. MasterOf joins the three for tests that care only about the card rows.
 */
#pragma once
// Master lists for the card tests: the built sample set, or small files made in memory with the
// FlatBuffers builder for rows the sample set does not have.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle_core/cards/CardManager.h"
#include "flatbuffers/flatbuffers.h"
#include "masterdata/CardDefList.h"
#include "masterdata/CardLevelInfoList.h"
#include "masterdata/PlayerRankInfoList.h"
#include "masterdata/schema/card_level_generated.h"
#include "masterdata/schema/card_level_rarity_generated.h"
#include "masterdata/schema/cards_generated.h"
#include "masterdata/schema/player_ranks_generated.h"

namespace CardTest {

namespace fb = Zorvane::FlatBuffers;
namespace md = Modules::MasterDataDefs;

// The three lists a CardManager reads, and the manager over them.
struct Master {
    // The lists must stay declared before Manager: members are built in declaration order and
    // Manager is made from them. It is also destroyed before them.
    md::CardDefList Cards;
    md::CardLevelInfoList Levels;
    md::PlayerRankInfoList Ranks;
    std::unique_ptr<Modules::BattleCore::CardManager> Manager;

    // Manager is built from the members, not from the parameters of nearly the same name, which
    // have been moved from by then.
    Master(md::CardDefList cards, md::CardLevelInfoList levels, md::PlayerRankInfoList ranks)
        : Cards(std::move(cards)), Levels(std::move(levels)), Ranks(std::move(ranks)),
          Manager(std::make_unique<Modules::BattleCore::CardManager>(Cards, Levels, Ranks)) {}
    // Deleting the copy also keeps the compiler from adding a move, so the lists stay at the
    // addresses Manager was built with. Pass a Master around by its unique_ptr.
    Master(const Master&) = delete;

    // Makes a fresh definition on each call straight from the lists, without going through
    // Manager, so a test may change the result freely.
    Modules::BattleCore::CardDef Def(std::int32_t cardId, std::int32_t level) const {
        return Modules::BattleCore::CardDef(Cards, Levels, Ranks, cardId, level);
    }
};

inline std::unique_ptr<Master> SampleMaster() {
    const std::string folder = ZV_MASTERDATA_SAMPLES;
    return std::make_unique<Master>(md::CardDefList::Load(folder), md::CardLevelInfoList::Load(folder),
                                    md::PlayerRankInfoList::Load(folder));
}

using CardFill = std::function<void(fb::CardDataBuilder&)>;

// Serializes one row per fill into a FlatBuffers file whose root table holds just the list.
// FlatBuffers cannot build one object inside another, so the order is fixed: finish each row, then
// write the vector of row offsets, then start the root. The identifier must have four characters.
template <class Root, class Table, class RowBuilder>
std::vector<std::uint8_t> File(const char* identifier, const std::vector<std::function<void(RowBuilder&)>>& fills) {
    flatbuffers::FlatBufferBuilder fbb;
    std::vector<flatbuffers::Offset<Table>> rows;
    for (const auto& fill : fills) {
        // The row's table is already open when fill runs, so a fill may add scalar fields but must
        // not create strings or vectors. Fields it leaves out read back as the schema's defaults.
        RowBuilder b(fbb);
        fill(b);
        rows.push_back(b.Finish());
    }
    const auto list = fbb.CreateVector(rows);
    Root root(fbb);
    root.add_list(list);
    fbb.Finish(root.Finish(), identifier);
    // The bytes are copied out because the builder frees its buffer on return.
    return {fbb.GetBufferPointer(), fbb.GetBufferPointer() + fbb.GetSize()};
}

inline md::CardDefList Cards(const std::vector<CardFill>& rows) {
    return md::CardDefList::FromBytes(File<fb::CardListBuilder, fb::CardData, fb::CardDataBuilder>("Card", rows));
}

// One level's factors in units where 4096 is 1.0, so 8192 doubles a value.
struct LevelRow {
    std::int32_t Level;
    std::int32_t HitPointMagnification;
    std::int32_t DamageMagnification;
};

inline md::CardLevelInfoList Levels(const std::vector<LevelRow>& rows) {
    std::vector<std::function<void(fb::CardLevelCommonInfoDataBuilder&)>> fills;
    for (const auto& row : rows) {
        // The row is captured by value because the fill runs later, inside File, when the loop
        // variable is gone.
        fills.push_back([row](auto& b) {
            b.add_card_level(row.Level);
            b.add_hit_point_magnification(row.HitPointMagnification);
            b.add_damage_magnification(row.DamageMagnification);
        });
    }
    const auto common =
        File<fb::CardLevelCommonInfoListBuilder, fb::CardLevelCommonInfoData, fb::CardLevelCommonInfoDataBuilder>("flMl",
                                                                                                                fills);
    // No rarity rows are needed, but FromBytes takes two files, so this one carries an empty list.
    const auto rarity =
        File<fb::CardLevelRarityInfoListBuilder, fb::CardLevelRarityInfoData, fb::CardLevelRarityInfoDataBuilder>("LnS4",
                                                                                                                {});
    return md::CardLevelInfoList::FromBytes(common, rarity);
}

// One rank's factors on the same 4096 scale, filled in field order: {1, 4096, 8192, 4096, 4096}
// doubles only the magic tower damage of rank 1.
struct RankRow {
    std::int32_t Rank;
    std::int32_t MagicHitPoint;
    std::int32_t MagicDamage;
    std::int32_t BattleHitPoint;
    std::int32_t BattleDamage;
};

inline md::PlayerRankInfoList Ranks(const std::vector<RankRow>& rows) {
    std::vector<std::function<void(fb::PlayerRankInfoDataBuilder&)>> fills;
    for (const auto& row : rows) {
        fills.push_back([row](auto& b) {
            b.add_player_rank(row.Rank);
            b.add_magic_tower_hit_point_magnification(row.MagicHitPoint);
            b.add_magic_tower_damage_magnification(row.MagicDamage);
            b.add_battle_tower_hit_point_magnification(row.BattleHitPoint);
            b.add_battle_tower_damage_magnification(row.BattleDamage);
        });
    }
    return md::PlayerRankInfoList::FromBytes(
        File<fb::PlayerRankInfoListBuilder, fb::PlayerRankInfoData, fb::PlayerRankInfoDataBuilder>("7stg", fills));
}

// Lists of the given card rows with neutral level and rank tables (every factor 1.0, levels and
// ranks 1..3).
inline std::unique_ptr<Master> MasterOf(const std::vector<CardFill>& rows) {
    // A test that needs level or rank 4 has no row here and must build its own Master.
    return std::make_unique<Master>(Cards(rows), Levels({{1, 4096, 4096}, {2, 4096, 4096}, {3, 4096, 4096}}),
                                    Ranks({{1, 4096, 4096, 4096, 4096}, {2, 4096, 4096, 4096, 4096},
                                           {3, 4096, 4096, 4096, 4096}}));
}

}  // namespace CardTest
