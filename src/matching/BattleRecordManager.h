#pragma once
// The local replay store: the player's own finished battles, two lists of at most 20 record texts
// (two-player "single", four-player "tag"), each kept in a file of its own under the temporary-cache
// folder, and three id lists in the preferences (watched recommended replays, shared own replays,
// shared recommended replays).
//
// Files: one JSON array of JSON strings, oldest first; the record texts are stored as given and never
// parsed here. A list file is replaced whole: the new text goes to "<file>.tmp" in the same folder,
// is flushed, and is renamed over the old file, so a crash leaves either the old list or the new one.
// A rename gives the file a new birth time, so the time the start-up check compares is kept beside it
// in "<file>.created" (decimal UTC ticks): written when the list file is first made (or, for a list
// file written before there were such files, its own birth time taken before the first rewrite), and
// deleted with the list. A list file without one falls back to its own birth time (statx; the
// modification time on a file system that keeps none).
//
// Id lists: the stored text ("15,25,5") stays the format; each test answers from a set of the ids
// built from that text and rebuilt whenever the preferences' revision moves, so a test costs a hash
// look-up instead of a split. The lists grow without a limit, as the stored format has none.
//
// File times are compared as device-local times (UTC plus the device's zone, webapi Utilities).
// Main thread only.

#include "foundation/DateTime.h"
#include "frame/ComponentSingleton.h"
#include "platform/engine/Component.h"
#include "prefs/PlayerPrefs.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace Modules::Matching {

class BattleRecordManager
    : public Platform::Engine::Cloneable<BattleRecordManager, ComponentSingleton<BattleRecordManager>> {
public:
    // Each list keeps the newest this many records.
    static constexpr std::size_t MaxRecords = 20;
    static constexpr std::string_view FolderName = "/Record";
    static constexpr std::string_view SingleFileName = "/single_battle_record.json";
    static constexpr std::string_view TagFileName = "/tag_battle_record.json";
    static constexpr std::string_view CreatedSuffix = ".created";
    static constexpr std::string_view TemporarySuffix = ".tmp";
    // The card-related master-data files whose newest write time invalidates the replays.
    static constexpr std::string_view MasterDataFiles[] = {"cards.bin", "card_level.bin", "player_ranks.bin",
                                                           "league.bin"};

    // Absent until first loaded.
    std::optional<std::vector<std::string>> SingleBattleRecordList;
    std::optional<std::vector<std::string>> TagBattleRecordList;

    // Computed on first use (the temporary-cache folder + "/Record", and the two files in it) and
    // cached; the setters replace the cached value.
    const std::string& FolderPath();
    void SetFolderPath(std::string path) { _FolderPath = std::move(path); }
    const std::string& SingleFilePath();
    void SetSingleFilePath(std::string path) { _SingleFilePath = std::move(path); }
    const std::string& TagFilePath();
    void SetTagFilePath(std::string path) { _TagFilePath = std::move(path); }

    // Appends one record, dropping the oldest past 20, and rewrites the file.
    void AddSingleRecord(std::string_view battleLog);
    void AddTagRecord(std::string_view battleLog);
    void LoadSingleRecord();
    void LoadTagRecord();
    void SaveSingleRecord();
    void SaveTagRecord();

    // The newest write time of the card-related master-data files in the data folder, device-local;
    // none when none of them exists.
    std::optional<Common::DateTime> GetLastResourseUpdateDateTime() const;
    // A replay made at `date` still fits the master data: it is later than the last update, shifted
    // by the player's zone and server offset. False without master-data files.
    bool CanView(Common::DateTime date) const;
    // Start-up: drops every replay once the master data is newer than the record files. Never throws.
    void CheckDate();
    // Forgets every replay and id list; a file that cannot be deleted throws to the caller.
    void DeleteAllRecord();

    void AddViewingRecord(std::int32_t replayId);
    bool IsViewingRecord(std::int32_t replayId);
    void AddSharingLocalRecord(std::int32_t playerBattleId);
    bool IsSharingLocalRecord(std::int32_t playerBattleId);
    void AddSharingRecommendRecord(std::int32_t battleReplayId);
    bool IsSharingRecommendRecord(std::int32_t battleReplayId);

    // The time the start-up check compares for a list file (device-local), or none when the file
    // does not exist.
    static std::optional<Common::DateTime> RecordFileCreationTime(const std::filesystem::path& file);
    // The folder the master-data file names are appended to; empty: the data folder of the assets.
    void SetDataPathPrefix(std::string prefix) { _dataPathPrefix = std::move(prefix); }

private:
    // One id list in the preferences and the set built from its text.
    struct IdList {
        explicit IdList(std::string_view key) : Key(key) {}
        std::string_view Key;
        std::unordered_set<std::int32_t> Ids;
        std::uint64_t Revision = 0;
        bool Built = false;
    };

    void Add(std::optional<std::vector<std::string>>& list, std::string_view battleLog, bool single);
    void Load(std::optional<std::vector<std::string>>& list, const std::string& file, std::string_view name);
    void Save(const std::optional<std::vector<std::string>>& list, const std::string& file, std::string_view name);
    const std::unordered_set<std::int32_t>& Ids(IdList& list);
    void AddId(IdList& list, std::int32_t id);
    bool HasId(IdList& list, std::int32_t id);
    std::string DataPathPrefix() const;

    std::string _FolderPath;
    std::string _SingleFilePath;
    std::string _TagFilePath;
    std::string _dataPathPrefix;
    IdList _viewing{PlayerPrefs::PrefsKeyRecommendBattleReplayShowIds};
    IdList _sharingLocal{PlayerPrefs::PrefsKeyBattleReplayLocalSharedIds};
    IdList _sharingRecommend{PlayerPrefs::PrefsKeyBattleReplayRecommendSharedIds};
};

}  // namespace Modules::Matching
