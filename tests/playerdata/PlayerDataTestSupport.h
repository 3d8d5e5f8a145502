#pragma once
// Shared fixture pieces: a small master-data set (cards, card levels, player ranks built here, the
// rest from the samples), the preferences over an in-memory store and a hand-moved clock, and
// recording stand-ins for the guild room and the footer.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "masterdata/MasterData.h"
#include "masterdata/MasterFileBuilder.h"
#include "masterdata/schema/card_level_generated.h"
#include "masterdata/schema/card_level_rarity_generated.h"
#include "masterdata/schema/cards_generated.h"
#include "masterdata/schema/player_ranks_generated.h"
#include "platform/prefstore/MemoryPrefStore.h"
#include "playerdata/PlayerDataManager.h"
#include "prefs/PlayerPrefs.h"

namespace PlayerDataTesting {

namespace fb = Zorvane::FlatBuffers;
namespace md = Modules::MasterDataDefs;

// Rows are written as positional brace lists, so a field inserted in the middle would silently
// shift the values of existing rows. {1, 1} gives a displayed card 1 of rarity 1 with no damage.
struct CardRow {
    int cardId;
    int rarity;
    bool isDisplay = true;
    int damage = 0;
    int towerDamage = 0;
    int secondPerCycle = 4096;
};
struct LevelRow {
    int level;
    int cardQuantity;
};
// Keyed by level and rarity together: the same level appears once for each rarity that reaches it.
struct RarityRow {
    int level;
    int rarity;
    int gold;
    int exp;
};
struct RankRow {
    int rank;
    int exp;
};

// The card-level tables of the tests: rarity 1 needs 2, 4, 10 copies for levels 2, 3, 4 (4 is the
// top) at 5, 20, 50 gold, giving 4, 5, 6 experience.
inline std::vector<LevelRow> DefaultLevels() { return {{1, 1}, {2, 2}, {3, 4}, {4, 10}}; }
// Rarity 2 ends at level 2, costing 50 gold for 10 experience, so it reaches its top while rarity
// 1 can still go on. The level 1 rows cost and give nothing.
inline std::vector<RarityRow> DefaultRarities() {
    return {{1, 1, 0, 0}, {2, 1, 5, 4}, {3, 1, 20, 5}, {4, 1, 50, 6}, {1, 2, 0, 0}, {2, 2, 50, 10}};
}
inline std::vector<RankRow> DefaultRanks() { return {{1, 0}, {2, 100}, {3, 300}}; }

struct MasterSet {
    // Card 3 is the only one of rarity 2, and the ids jump from 4 to 12, so 5 to 11 are not in the
    // table.
    std::vector<CardRow> cards = {{1, 1}, {2, 1}, {3, 2}, {4, 1}, {12, 1}};
    std::vector<LevelRow> levels = DefaultLevels();
    std::vector<RarityRow> rarities = DefaultRarities();
    std::vector<RankRow> ranks = DefaultRanks();

    std::map<std::string, std::vector<std::uint8_t>> Files() const {
        using MasterDataTest::BuildFile;
        std::map<std::string, std::vector<std::uint8_t>> files;
        files["cards.bin"] = BuildFile<fb::CardData, fb::CardListBuilder>("Card", [this](flatbuffers::FlatBufferBuilder& b) {
            std::vector<flatbuffers::Offset<fb::CardData>> rows;
            for (const auto& c : cards) {
                // FlatBuffers allows one open table per builder at a time, so each row is
                // finished, and its offset kept, before the next one starts.
                fb::CardDataBuilder row(b);
                row.add_card_id(c.cardId);
                row.add_rarity_id(static_cast<fb::RarityId>(c.rarity));
                // Type, size, weight and move speed are the same for each card; a test that
                // depends on them needs its own cards.bin.
                row.add_type(fb::CardType::Spell);
                row.add_size(fb::Size::Small);
                row.add_weight(fb::Weight::Normal);
                row.add_move_speed(fb::MoveSpeed::Normal);
                row.add_is_display(c.isDisplay);
                row.add_damage(c.damage);
                row.add_tower_damage(c.towerDamage);
                row.add_second_per_cycle(c.secondPerCycle);
                rows.push_back(row.Finish());
            }
            return rows;
        });
        files["card_level.bin"] = BuildFile<fb::CardLevelCommonInfoData, fb::CardLevelCommonInfoListBuilder>(
            "flMl", [this](flatbuffers::FlatBufferBuilder& b) {
                std::vector<flatbuffers::Offset<fb::CardLevelCommonInfoData>> rows;
                for (const auto& l : levels) {
                    fb::CardLevelCommonInfoDataBuilder row(b);
                    row.add_card_level(l.level);
                    row.add_card_quantity(l.cardQuantity);
                    // Both magnifications are equal at all levels, so these columns make no
                    // difference between a low and a high level.
                    row.add_hit_point_magnification(4096);
                    row.add_damage_magnification(4096);
                    rows.push_back(row.Finish());
                }
                return rows;
            });
        files["card_level_rarity.bin"] = BuildFile<fb::CardLevelRarityInfoData, fb::CardLevelRarityInfoListBuilder>(
            "LnS4", [this](flatbuffers::FlatBufferBuilder& b) {
                std::vector<flatbuffers::Offset<fb::CardLevelRarityInfoData>> rows;
                for (const auto& r : rarities) {
                    fb::CardLevelRarityInfoDataBuilder row(b);
                    row.add_card_level(r.level);
                    row.add_rarity_id(static_cast<fb::RarityId>(r.rarity));
                    row.add_gold_quantity(r.gold);
                    row.add_experience(r.exp);
                    rows.push_back(row.Finish());
                }
                return rows;
            });
        files["player_ranks.bin"] = BuildFile<fb::PlayerRankInfoData, fb::PlayerRankInfoListBuilder>(
            "7stg", [this](flatbuffers::FlatBufferBuilder& b) {
                std::vector<flatbuffers::Offset<fb::PlayerRankInfoData>> rows;
                for (const auto& r : ranks) {
                    fb::PlayerRankInfoDataBuilder row(b);
                    row.add_player_rank(r.rank);
                    row.add_experience_quantity(r.exp);
                    rows.push_back(row.Finish());
                }
                return rows;
            });
        return files;
    }

    // Installs a holder of this set as the master data of the process.
    void Install() const { Install(Files()); }
    // The same with some files of the set replaced or added.
    static void Install(std::map<std::string, std::vector<std::uint8_t>> files) {
        Modules::MasterDataServices services;
        // The closure owns the file map, so the MasterSet may change or go away after installing.
        // A name in the map wins, even with an empty vector; any other name falls through to the
        // samples folder.
        services.Files = [files = std::move(files), samples = md::Loader::FolderSource(ZV_MASTERDATA_SAMPLES)](
                             std::string_view name) -> std::optional<std::vector<std::uint8_t>> {
            // The map's default comparison takes only std::string keys, hence the conversion from
            // the view.
            if (auto it = files.find(std::string(name)); it != files.end()) return it->second;
            return samples(name);
        };
        services.LoadLocalize = [] {};
        services.Locale = [] { return std::string("ja"); };
        services.Os = [] { return 3; };
        auto master = std::make_unique<Modules::MasterData>(std::move(services));
        // Loaded before it becomes the instance, so code that asks for the master data finds the
        // extra part already there.
        master->LoadExtra();
        Modules::MasterData::SetInstance(std::move(master));
    }
};

class PrefsHost final : public Modules::PlayerPrefsHost {
public:
    std::string ServerCode() const override { return "production"; }
};

class FakeGuild final : public Modules::IGuildConnection {
public:
    std::vector<std::string> calls;
    // Id and URL of the last Connect, empty after Disconnect.
    std::optional<std::pair<std::int32_t, std::string>> room;
    bool active = false;
    // Set by the test. It survives Disconnect, so a later Connect shows the same guild again.
    std::optional<Zorvane::JsonSchema::GlobalGuild> guild;

    // Succeeds at once and overwrites a previous room without recording a disconnect. Connect(7,
    // "u", true) records "connect 7 u force"; the force flag has no other effect.
    void Connect(std::int32_t guildId, std::string_view url, bool isForce) override {
        calls.push_back("connect " + std::to_string(guildId) + " " + std::string(url) + (isForce ? " force" : ""));
        room = {guildId, std::string(url)};
        active = true;
    }
    void Disconnect() override {
        calls.emplace_back("disconnect");
        room.reset();
        active = false;
    }
    bool IsActive() const override { return active; }
    // Both id and URL must match. The active flag is not consulted, so a test that clears it by
    // hand still counts as in the room.
    bool IsInRoom(std::int32_t guildId, std::string_view url) const override {
        return room && room->first == guildId && room->second == url;
    }
    // Null until the connection is active and the test has supplied a guild. The pointer refers to
    // the member itself, so resetting that member invalidates it.
    const Zorvane::JsonSchema::GlobalGuild* Guild() const override { return active && guild ? &*guild : nullptr; }
};

class FooterHost final : public Modules::PlayerDataHost {
public:
    std::vector<std::string> calls;
    void SetBadge(Modules::BadgeTarget target, bool active, std::int32_t value) override {
        // The target is recorded as its enum number, so reordering BadgeTarget changes the
        // expected strings: value 1, active, count 3 gives "badge 1 on 3".
        calls.push_back("badge " + std::to_string(static_cast<int>(target)) + (active ? " on " : " off ") +
                        std::to_string(value));
    }
    void UpdateShopBadge() override { calls.emplace_back("shop badge"); }
};

// Preferences on an in-memory store at 2024-05-02 09:00 UTC (time zone 0), the master set installed,
// a fresh manager with the stand-ins registered.
class PlayerDataFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The sink captures the fixture, which is why TearDown must remove it before the fixture
        // is destroyed.
        Modules::Common::Log::SetSink([this](Modules::Common::LogLevel, std::string_view line) {
            logLines.emplace_back(line);
        });
        Modules::PlayerPrefs::Attach(store, clock, prefsHost);
        Modules::PlayerPrefs::SetServerVariant("production");
        master.Install();
        Modules::PlayerDataManager::SetServices({&guild, &footer});
        Modules::PlayerDataManager::Init();
        store.ResetCounts();
    }
    void TearDown() override {
        Modules::PlayerDataManager::Kill();
        Modules::PlayerDataManager::SetServices({});
        Modules::MasterData::Kill();
        Modules::PlayerPrefs::Detach();
        Modules::Common::Log::SetSink(nullptr);
    }

    // Looks the object up on each call, so it follows a manager that a test has started anew.
    // Usable only while a manager exists.
    Modules::PlayerData& Data() { return *Modules::PlayerDataManager::Instance()->PlayerData; }

    // Four ints in a row: the compiler won't notice id and cardId swapped. Fields not named here
    // keep their defaults.
    static Zorvane::JsonSchema::PlayerCard Card(int id, int cardId, int level, int count) {
        Zorvane::JsonSchema::PlayerCard card;
        card.Id = id;
        card.CardId = cardId;
        card.Level = level;
        card.Count = count;
        return card;
    }

    // SetUp builds the files from it, so a change made in a test body takes effect only after
    // another Install().
    MasterSet master;
    Platform::PrefStore::MemoryPrefStore store;
    Modules::Common::ManualClock clock{Modules::Common::DateTime(2024, 5, 2, 9, 0, 0)};
    PrefsHost prefsHost;
    FakeGuild guild;
    FooterHost footer;
    std::vector<std::string> logLines;
};

}  // namespace PlayerDataTesting
