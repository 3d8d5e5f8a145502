/*
 * Keeps two lists of battle logs, one for single and one for tag battles, each in memory and as a
 * JSON file in a cache folder, and three lists of ids in PlayerPrefs. Adding a log loads the list
 * if it is unset or empty, drops the oldest entry when full, appends and writes the whole file
 * again. Since each write replaces the file, the time a list was begun is kept in a second file
 * beside it. The date check compares that time with the newest master-data file and deletes both
 * lists when the data is newer. Id tests use a set parsed from the stored text and rebuilt when
 * the PlayerPrefs revision has moved.
 */
#include "matching/BattleRecordManager.h"

#include "assets/AssetsUtility.h"
#include "foundation/Log.h"
#include "json/JsonMapper.h"
#include "webapi/Utilities.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace Modules::Matching {
namespace {

using Common::DateTime;
using Common::Log;
using Common::TimeSpan;
namespace fs = std::filesystem;

// 1970-01-01 00:00:00 in ticks since 0001-01-01.
constexpr std::int64_t UnixEpochTicks = 621'355'968'000'000'000;

// A tick is 100 ns, hence the division: 1 s and 500,000,000 ns after the Unix epoch gives the
// epoch plus 10,000,000 plus 5,000,000 ticks.
DateTime FromStatxTime(const struct statx_timestamp& t) {
    return DateTime::FromTicks(UnixEpochTicks + t.tv_sec * TimeSpan::TicksPerSecond + t.tv_nsec / 100);
}

// The file's birth time in UTC, or its modification time where the file system keeps no birth time.
// Throws when the file cannot be looked at.
DateTime BirthTimeUtc(const fs::path& file) {
    struct statx st {};
    if (::statx(AT_FDCWD, file.c_str(), 0, STATX_BTIME | STATX_MTIME, &st) != 0) {
        throw std::system_error(errno, std::generic_category(), "statx " + file.string());
    }
    // statx succeeds even when the file system has no birth time; only the returned mask tells
    // whether stx_btime was filled in.
    return FromStatxTime((st.stx_mask & STATX_BTIME) != 0 ? st.stx_btime : st.stx_mtime);
}

// Used for master data, where the last write counts, while a list file is dated by when it was
// begun.
DateTime ModifiedTimeUtc(const fs::path& file) {
    struct statx st {};
    if (::statx(AT_FDCWD, file.c_str(), 0, STATX_MTIME, &st) != 0) {
        throw std::system_error(errno, std::generic_category(), "statx " + file.string());
    }
    return FromStatxTime(st.stx_mtime);
}

// The date check shifts both of its times through here, so the zone cancels out of that
// comparison.
DateTime ToDeviceLocal(DateTime utc) { return utc.AddMinutes(Utilities::DeviceTimeZone()); }

// A lookup that fails counts as a missing file instead of throwing.
bool Exists(const fs::path& file) {
    std::error_code error;
    return fs::exists(file, error);
}

// None for a missing file, a folder or a failed read. An empty file is not none: it gives an empty
// string.
std::optional<std::string> ReadWholeFile(const fs::path& file) {
    std::error_code error;
    if (!fs::is_regular_file(file, error)) {
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        return std::nullopt;
    }
    return text;
}

void ThrowErrno(const std::string& what) { throw std::system_error(errno, std::generic_category(), what); }

// Owns one descriptor and closes it on every way out of a scope, exceptions included. It may hold
// the -1 of a failed open, which the destructor skips.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : _fd(fd) {}
    ~FileDescriptor() {
        if (_fd >= 0) ::close(_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return _fd; }
    // Hands the descriptor over and leaves -1 behind, so the destructor does not close the same
    // number a second time.
    int Release() { return std::exchange(_fd, -1); }

private:
    int _fd;
};

// Replaces `file` with `text` whole: written and flushed beside it, then renamed over it, so a
// reader (or a crash) sees either the old content or the new one, never a part.
void ReplaceFile(const fs::path& file, std::string_view text) {
    // The temporary file sits in the same folder because rename can only replace a file within one
    // file system.
    const fs::path temporary = file.string() + std::string(BattleRecordManager::TemporarySuffix);
    {
        FileDescriptor fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
        if (fd.Get() < 0) ThrowErrno("open " + temporary.string());
        std::size_t written = 0;
        while (written < text.size()) {
            // write may take fewer bytes than asked: if 4 of 10 are taken, the next round starts
            // at offset 4 with the remaining 6.
            const ssize_t n = ::write(fd.Get(), text.data() + written, text.size() - written);
            if (n < 0) {
                // A signal interrupted the call before any byte was written, so the same range is
                // tried again.
                if (errno == EINTR) continue;
                ThrowErrno("write " + temporary.string());
            }
            written += static_cast<std::size_t>(n);
        }
        // The content must be on disk before the rename; otherwise a crash could leave the final
        // name pointing at data that was never stored.
        if (::fsync(fd.Get()) != 0) ThrowErrno("fsync " + temporary.string());
        if (::close(fd.Release()) != 0) ThrowErrno("close " + temporary.string());
    }
    if (::rename(temporary.c_str(), file.c_str()) != 0) {
        // unlink can overwrite errno, so the rename's own error is kept for the exception.
        const int error = errno;
        ::unlink(temporary.c_str());
        errno = error;
        ThrowErrno("rename " + temporary.string());
    }
    // The rename itself reaches the disk with the folder.
    FileDescriptor folder(::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // Best effort: the new content is already in place under its name, so a failure here is not
    // reported.
    if (folder.Get() >= 0) ::fsync(folder.Get());
}

fs::path CreatedFile(const fs::path& file) { return file.string() + std::string(BattleRecordManager::CreatedSuffix); }

// The UTC time in "<file>.created", or none when it is missing or unreadable.
std::optional<DateTime> ReadCreated(const fs::path& file) {
    const auto text = ReadWholeFile(CreatedFile(file));
    if (!text) return std::nullopt;
    std::int64_t ticks = 0;
    const char* end = text->data() + text->size();
    const auto [ptr, ec] = std::from_chars(text->data(), end, ticks);
    // The whole text must be one number within 0 to MaxTicks; "123" followed by a line break is
    // refused because parsing stops before the end. After a refusal the callers fall back to the
    // file's birth time.
    if (ec != std::errc() || ptr != end || ticks < 0 || ticks > DateTime::MaxTicks) return std::nullopt;
    return DateTime::FromTicks(ticks);
}

// The piece is exactly the decimal text of an int32 (the only pieces an id's text can equal).
std::optional<std::int32_t> CanonicalId(std::string_view piece) {
    std::int32_t value = 0;
    const char* end = piece.data() + piece.size();
    const auto [ptr, ec] = std::from_chars(piece.data(), end, value);
    if (ec != std::errc() || ptr != end || piece.empty()) return std::nullopt;
    // Refuses spellings std::to_string would never produce: "007", "-0" and "-05" give none, while
    // "0" passes as a single character.
    if (piece.size() > 1 && (piece[0] == '0' || (piece[0] == '-' && piece[1] == '0'))) return std::nullopt;
    return value;
}

}  // namespace

// Built on first use and kept. The pieces are joined as plain text with no separator added, so the
// constants must bring any slash they need.
const std::string& BattleRecordManager::FolderPath() {
    if (_FolderPath.empty()) {
        _FolderPath = AssetsUtility::TemporaryCacheFolder().generic_string() + std::string(FolderName);
    }
    return _FolderPath;
}

const std::string& BattleRecordManager::SingleFilePath() {
    if (_SingleFilePath.empty()) {
        _SingleFilePath = FolderPath() + std::string(SingleFileName);
    }
    return _SingleFilePath;
}

const std::string& BattleRecordManager::TagFilePath() {
    if (_TagFilePath.empty()) {
        _TagFilePath = FolderPath() + std::string(TagFileName);
    }
    return _TagFilePath;
}

// The flag picks which list is loaded and saved, so it must match the list passed beside it.
void BattleRecordManager::AddSingleRecord(std::string_view battleLog) { Add(SingleBattleRecordList, battleLog, true); }
void BattleRecordManager::AddTagRecord(std::string_view battleLog) { Add(TagBattleRecordList, battleLog, false); }

void BattleRecordManager::LoadSingleRecord() { Load(SingleBattleRecordList, SingleFilePath(), "LoadSingleRecord"); }
void BattleRecordManager::LoadTagRecord() { Load(TagBattleRecordList, TagFilePath(), "LoadTagRecord"); }

void BattleRecordManager::SaveSingleRecord() { Save(SingleBattleRecordList, SingleFilePath(), "SaveSingleRecord"); }
void BattleRecordManager::SaveTagRecord() { Save(TagBattleRecordList, TagFilePath(), "SaveTagRecord"); }

void BattleRecordManager::Add(std::optional<std::vector<std::string>>& list, std::string_view battleLog, bool single) {
    if (!list || list->empty()) {
        // An empty list may just mean nothing was read yet, so the file is read first; otherwise
        // the save below would replace earlier records with the new one alone. Load leaves the
        // list set on every path, which the accesses below rely on.
        single ? LoadSingleRecord() : LoadTagRecord();
    }
    // One at most: a list keeps 20, the 21st record pushes the first out.
    if (list->size() >= MaxRecords) {
        list->erase(list->begin());
    }
    list->emplace_back(battleLog);
    single ? SaveSingleRecord() : SaveTagRecord();
}

// A missing file is the normal first run and gives an empty list. On success the file's content
// replaces what was in memory.
void BattleRecordManager::Load(std::optional<std::vector<std::string>>& list, const std::string& file,
                               std::string_view name) {
    const auto text = ReadWholeFile(file);
    if (!text) {
        Log::Info("BattleRecord." + std::string(name) + ": no record has been made yet");
        list.emplace();
        return;
    }
    try {
        // Parsed as an optional so that a JSON null can be told from an empty array and handled
        // like a failed read.
        auto parsed = Zorvane::Json::JsonMapper::ToObject<std::optional<std::vector<std::string>>>(*text);
        if (!parsed) {
            throw std::runtime_error("the file holds null");
        }
        list = std::move(*parsed);
    } catch (const std::exception& e) {
        Log::Error("BattleRecord." + std::string(name) + ": reading the JSON failed: " + e.what());
        // A list already in memory survives a failed read; an unset one becomes empty, so callers
        // can use it either way.
        if (!list) {
            list.emplace();
        }
    }
}

// Failures are logged and not passed on, so the record stays in the memory list even when the disk
// could not be written.
void BattleRecordManager::Save(const std::optional<std::vector<std::string>>& list, const std::string& file,
                               std::string_view name) {
    try {
        fs::create_directories(FolderPath());
        const std::string text =
            Zorvane::Json::JsonMapper::ToJson(list ? *list : std::vector<std::string>{});
        const fs::path path(file);
        // The creation time goes first: whatever a crash leaves, a list file has its time beside it.
        if (!Exists(path)) {
            // Written only while no list file exists, so later saves leave it alone and the list
            // keeps the age of its first save.
            ReplaceFile(CreatedFile(path), std::to_string(Utilities::DeviceClock().UtcNow().Ticks()));
        } else if (!ReadCreated(path)) {
            // A list file written before there were creation files: keep its birth time before the
            // rename replaces it.
            ReplaceFile(CreatedFile(path), std::to_string(BirthTimeUtc(path).Ticks()));
        }
        ReplaceFile(path, text);
    } catch (const std::exception& e) {
        Log::Error("BattleRecord." + std::string(name) + ": writing the JSON failed: " + e.what());
    }
}

std::string BattleRecordManager::DataPathPrefix() const {
    return _dataPathPrefix.empty() ? AssetsUtility::DataPath() : _dataPathPrefix;
}

// The latest write time among the master-data files, in device-local time. Missing files are
// skipped; none comes back only when not one of them exists.
std::optional<DateTime> BattleRecordManager::GetLastResourseUpdateDateTime() const {
    const std::string prefix = DataPathPrefix();
    std::optional<DateTime> newest;
    for (std::string_view name : MasterDataFiles) {
        const fs::path file = prefix + std::string(name);
        if (!Exists(file)) continue;
        const DateTime written = ToDeviceLocal(ModifiedTimeUtc(file));
        if (!newest || written > *newest) {
            newest = written;
        }
    }
    return newest;
}

// Without any master-data file nothing can be viewed. A date equal to the shifted update time is
// refused too.
bool BattleRecordManager::CanView(DateTime date) const {
    const auto newest = GetLastResourseUpdateDateTime();
    if (!newest) return false;
    // The zone is in minutes and the offset in seconds: 540 and 30 give 60 * 540 + 30 = 32,430 s.
    // An update at 12:00:00 then becomes 02:59:30, and a replay dated 02:59:31 passes. The
    // widening comes before the multiplication, so that is done in 64 bits.
    const std::int64_t shiftSeconds =
        60 * static_cast<std::int64_t>(PlayerPrefs::TimeZone()) + PlayerPrefs::UserTimeOffset();
    return date > newest->Add(TimeSpan(-shiftSeconds * TimeSpan::TicksPerSecond));
}

// The creation file is asked first because the list file's own birth time is that of its last
// replacement. The birth time serves lists that have no readable creation file.
std::optional<DateTime> BattleRecordManager::RecordFileCreationTime(const fs::path& file) {
    if (!Exists(file)) return std::nullopt;
    if (const auto created = ReadCreated(file)) {
        return ToDeviceLocal(*created);
    }
    return ToDeviceLocal(BirthTimeUtc(file));
}

void BattleRecordManager::CheckDate() {
    try {
        // With no folder there are no lists to be outdated, so it is only created.
        if (!Exists(FolderPath())) {
            fs::create_directories(FolderPath());
            return;
        }
        const auto newest = GetLastResourseUpdateDateTime();
        // Throws only once a list file is there to compare, so missing master data is no error
        // while no list exists. When it throws, the deletion is not reached.
        const auto newestOrThrow = [&newest] {
            if (!newest) throw std::runtime_error("none of the master-data files exists");
            return *newest;
        };
        // Only the single file's age counts when it exists; the tag file's only without one.
        // Stored files rely on this order.
        if (const auto created = RecordFileCreationTime(SingleFilePath())) {
            // Equal times keep the records. A list begun on Monday goes when master data was
            // written on Tuesday, even if its last record was added on Wednesday.
            if (newestOrThrow() > *created) DeleteAllRecord();
            return;
        }
        if (const auto created = RecordFileCreationTime(TagFilePath())) {
            if (newestOrThrow() > *created) DeleteAllRecord();
        }
    } catch (const std::exception& e) {
        Log::Error(std::string("BattleRecord.CheckDate: checking for a master data update failed: ") + e.what());
    }
}

void BattleRecordManager::DeleteAllRecord() {
    PlayerPrefs::SetRecommendBattleReplayShowIds("");
    PlayerPrefs::SetBattleReplayLocalSharedIds("");
    PlayerPrefs::SetBattleReplayRecommendSharedIds("");
    // The list goes before its creation time: a creation file left alone is rewritten when the
    // list file is next made. A temporary file a crash left holds records too.
    const auto removeList = [](const std::string& file) {
        if (Exists(file)) fs::remove(file);
        // Removing a file that is not there is no error, so the two side files need no test.
        fs::remove(CreatedFile(file));
        fs::remove(file + std::string(TemporarySuffix));
    };
    removeList(SingleFilePath());
    // Set to empty rather than unset; the next Add still tries the file, finds none and starts
    // afresh.
    SingleBattleRecordList.emplace();
    removeList(TagFilePath());
    TagBattleRecordList.emplace();
}

// The returned reference is to the list's own set, so a later rebuild or added id changes what the
// caller sees.
const std::unordered_set<std::int32_t>& BattleRecordManager::Ids(IdList& list) {
    if (!list.Built || list.Revision != PlayerPrefs::Revision()) {
        const std::string text = PlayerPrefs::GetString(list.Key, "");
        list.Ids.clear();
        std::string_view rest(text);
        while (!rest.empty()) {
            const std::size_t comma = rest.find(',');
            const std::string_view piece = rest.substr(0, comma);
            // Pieces that are not an id are skipped and repeats collapse: "5,12,,x,5" gives 5 and
            // 12.
            if (const auto id = CanonicalId(piece)) list.Ids.insert(*id);
            // The last piece has no comma after it, and substr has already taken the whole rest.
            if (comma == std::string_view::npos) break;
            rest.remove_prefix(comma + 1);
        }
        list.Revision = PlayerPrefs::Revision();
        list.Built = true;
    }
    return list.Ids;
}

bool BattleRecordManager::HasId(IdList& list, std::int32_t id) { return Ids(list).contains(id); }

// A known id returns before anything is written, so adding twice does not lengthen the text.
void BattleRecordManager::AddId(IdList& list, std::int32_t id) {
    if (Ids(list).contains(id)) return;
    // The stored text is extended rather than rebuilt from the set, which keeps its order and any
    // pieces the set skipped. Adding 7 and then 9 to an empty text gives "7" and then "7,9".
    std::string text = PlayerPrefs::GetString(list.Key, "");
    if (!text.empty()) text += ',';
    text += std::to_string(id);
    PlayerPrefs::SetString(list.Key, text);
    // Our own write: the set follows it without a rebuild. A write that threw leaves the revision
    // moved, so the next test rebuilds from whatever the store holds.
    list.Ids.insert(id);
    list.Revision = PlayerPrefs::Revision();
}

void BattleRecordManager::AddViewingRecord(std::int32_t replayId) { AddId(_viewing, replayId); }
bool BattleRecordManager::IsViewingRecord(std::int32_t replayId) { return HasId(_viewing, replayId); }
// Local and recommended replays are numbered by different ids, so each has its own list: 7 shared
// in one does not count as shared in the other.
void BattleRecordManager::AddSharingLocalRecord(std::int32_t playerBattleId) { AddId(_sharingLocal, playerBattleId); }
bool BattleRecordManager::IsSharingLocalRecord(std::int32_t playerBattleId) {
    return HasId(_sharingLocal, playerBattleId);
}
void BattleRecordManager::AddSharingRecommendRecord(std::int32_t battleReplayId) {
    AddId(_sharingRecommend, battleReplayId);
}
bool BattleRecordManager::IsSharingRecommendRecord(std::int32_t battleReplayId) {
    return HasId(_sharingRecommend, battleReplayId);
}

}  // namespace Modules::Matching
