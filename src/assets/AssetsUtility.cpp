/*
 * Keeps the data paths in one shared state and reads data files through them. LoadDownloadData,
 * LoadPreinstalledData and SetLocalMode choose the source by setting haveDownloadData, then run
 * Clean and Setup, which recompute the paths and rebuild the master data and the player store. The
 * readers pass each name through Locate, which refuses names that leave the folder, and turn
 * failures into an empty answer. The flag must be set before Setup, because Setup derives dataPath
 * from it.
 */
#include "assets/AssetsUtility.h"

#include <exception>
#include <fstream>
#include <system_error>

#include "foundation/Log.h"
#include "masterdata/LocalizeFile.h"
#include "masterdata/MasterData.h"
#include "masterdata/MasterDataErrors.h"
#include "playerdata/PlayerDataManager.h"
#include "prefs/PlayerPrefs.h"
#include "webapi/Utilities.h"

namespace Modules {

namespace {

// haveDownloadData and dataPath must change together: Locate uses the flag to choose how it reads
// the path. Until the first Setup, the defaults select the built-in copies.
struct State {
    std::filesystem::path builtinDataFolder = ZV_BUILTIN_DATA_FOLDER;
    std::filesystem::path temporaryCacheFolder;
    bool haveDownloadData = false;
    std::optional<std::string> downloadResourceVersion;
    std::string dataPath = std::string(AssetsUtility::BuiltinPrefix);
    std::string serverPath;
    std::string localDownloadPath;
    std::string localCachePath;
};

State& S() {
    static State state;
    return state;
}

// A relative name that stays inside its folder: not empty, not absolute, no "." or ".." part.
bool IsContainedName(const std::filesystem::path& name) {
    // "a/../b" is refused too, although it would resolve inside the folder, because every part is
    // checked on its own.
    if (name.empty() || name.has_root_path()) {
        return false;
    }
    for (const auto& part : name) {
        if (part == "." || part == "..") {
            return false;
        }
    }
    return true;
}

// Answers nothing for a missing file, a folder or a failed read, but an empty string for an empty
// file, so callers can tell the two apart.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& file) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) {
        return std::nullopt;
    }
    // Opened at the end so that tellg gives the size; the seek back to the start must come before
    // the read.
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) {
        return std::nullopt;
    }
    const std::streamoff size = in.tellg();
    if (size < 0 || !in.seekg(0)) {
        return std::nullopt;
    }
    std::string bytes(static_cast<std::size_t>(size), '\0');
    // A file that shrank since the size was taken fails this read, so a partial text is never
    // returned.
    if (!in.read(bytes.data(), size)) {
        return std::nullopt;
    }
    return bytes;
}

// The file a data file name stands for, or nothing when it is neither a built-in resource name nor
// safely inside the downloaded folder.
std::optional<std::filesystem::path> Locate(std::string_view path, bool forceLocal) {
    if (!IsContainedName(std::filesystem::path(path))) {
        return std::nullopt;
    }
    const std::string fullName = S().dataPath + std::string(path);
    if (forceLocal || !S().haveDownloadData) {
        // Built-in resources are found by their whole name "Download/<file>".
        const std::string_view name(fullName);
        if (!name.starts_with(AssetsUtility::BuiltinPrefix)) {
            return std::nullopt;
        }
        // The prefix is cut off again: "Download/version.txt" becomes "version.txt" inside the
        // built-in folder.
        return S().builtinDataFolder / std::filesystem::path(name.substr(AssetsUtility::BuiltinPrefix.size()));
    }
    return std::filesystem::path(fullName);
}

// Keeps a server variant from adding folder levels to the cache path: "a/b" becomes "a_b" and ".."
// becomes "__", while "v1.2" keeps its dot. An empty variant stays empty and means no variant.
std::string PlainFolderName(const std::string& variant) {
    std::string name = variant;
    const bool onlyDots = !name.empty() && name.find_first_not_of('.') == std::string::npos;
    for (char& c : name) {
        if (c == '/' || c == '\\' || c == '\0' || (onlyDots && c == '.')) {
            c = '_';
        }
    }
    if (name != variant) {
        Common::Log::Warning("AssetsUtility: the server variant is not a plain folder name; using \"" + name + "\"");
    }
    return name;
}

// The callbacks look up files and preferences when called, so they follow the current dataPath
// rather than the one at creation.
MasterDataServices HolderServices() {
    MasterDataServices services;
    services.Files = [](std::string_view name) { return AssetsUtility::ReadBinaryFile(name, false); };
    services.Locale = [] { return PlayerPrefs::Locale(); };
    services.Os = [] { return PlayerPrefs::Os(); };
    return services;
}

}  // namespace

const std::filesystem::path& AssetsUtility::BuiltinDataFolder() { return S().builtinDataFolder; }
void AssetsUtility::SetBuiltinDataFolder(std::filesystem::path folder) { S().builtinDataFolder = std::move(folder); }

const std::filesystem::path& AssetsUtility::TemporaryCacheFolder() {
    // Worked out on first use and then kept. Setting an empty folder makes the next call work out
    // the default again.
    if (S().temporaryCacheFolder.empty()) {
        std::error_code error;
        const auto temp = std::filesystem::temp_directory_path(error);
        S().temporaryCacheFolder = (error ? std::filesystem::path("/tmp") : temp) / "zorvane";
    }
    return S().temporaryCacheFolder;
}
void AssetsUtility::SetTemporaryCacheFolder(std::filesystem::path folder) {
    S().temporaryCacheFolder = std::move(folder);
}

bool AssetsUtility::HaveDownloadData() { return S().haveDownloadData; }
const std::optional<std::string>& AssetsUtility::DownloadResourceVersion() { return S().downloadResourceVersion; }
const std::string& AssetsUtility::DataPath() { return S().dataPath; }
const std::string& AssetsUtility::ServerPath() { return S().serverPath; }
const std::string& AssetsUtility::LocalDownloadPath() { return S().localDownloadPath; }
const std::string& AssetsUtility::LocalCachePath() { return S().localCachePath; }

void AssetsUtility::Setup() {
    // The later paths are joined as plain strings, so this one must end with a slash.
    S().localCachePath = TemporaryCacheFolder().generic_string() + "/";
    UpdateServerEnvironment();
    // Must follow UpdateServerEnvironment, which sets localDownloadPath, and precede
    // MasterData::Init, whose file callback reads through dataPath.
    S().dataPath = S().haveDownloadData ? S().localDownloadPath + "/data/" : std::string(BuiltinPrefix);
    MasterData::SetDefaultServices(HolderServices());
    MasterData::Init();
    // The store's card infos point into the holder, so each set-up starts an empty store over it.
    PlayerDataManager::Init();
}

void AssetsUtility::Clean() {
    MasterData::Kill();
    PlayerDataManager::Kill();
}

void AssetsUtility::UpdateServerEnvironment() {
    const std::string variant = PlainFolderName(PlayerPrefs::ServerVariant());
    // With the cache path "/tmp/zorvane/", the variant "dev" gives "/tmp/zorvane/dev_Download" and
    // no variant gives "/tmp/zorvane/Download".
    S().localDownloadPath = variant.empty() ? S().localCachePath + std::string(ServerDownloadPrefix)
                                            : S().localCachePath + variant + "_" + std::string(ServerDownloadPrefix);
    S().serverPath = Utilities::ResourceServerPath();
}

bool AssetsUtility::LoadDownloadData() {
    try {
        if (PlayerPrefs::LocalDebugMode()) {
            return LoadPreinstalledData();
        }
        // Set before Setup, which picks the downloaded folder only when this is true.
        S().haveDownloadData = true;
        Clean();
        Setup();
        MasterData::Instance()->LoadExtra();
        // Read last, through the dataPath that Setup has just chosen. An empty file still counts
        // as read; only an unreadable one fails the load.
        S().downloadResourceVersion = ReadTextFile(VersionFile, false);
        if (!S().downloadResourceVersion) {
            throw MasterDataDefs::MasterDataIOError("Cannot read " + std::string(VersionFile));
        }
        return true;
    } catch (const std::exception& e) {
        Common::Log::Warning(std::string("AssetsUtility: loading the downloaded data failed: ") + e.what());
        return false;
    } catch (...) {
        return false;
    }
}

bool AssetsUtility::LoadPreinstalledData() {
    S().haveDownloadData = false;
    try {
        Clean();
        Setup();
        MasterData::Instance()->LoadExtra();
        // Cleared only after the built-in data has loaded in full.
        S().downloadResourceVersion.reset();
        return true;
    } catch (const std::exception& e) {
        Common::Log::Warning(std::string("AssetsUtility: loading the built-in data failed: ") + e.what());
        return false;
    } catch (...) {
        return false;
    }
}

// Does the same steps as LoadPreinstalledData but has no catch, and leaves the recorded resource
// version as it was.
void AssetsUtility::SetLocalMode() {
    S().haveDownloadData = false;
    Clean();
    Setup();
    MasterData::Instance()->LoadExtra();
}

// The catch covers failures such as running out of memory or a path that cannot be converted, so
// callers need to check only for an empty answer.
std::optional<std::vector<std::uint8_t>> AssetsUtility::ReadBinaryFile(std::string_view path, bool forceLocal) {
    try {
        const auto file = Locate(path, forceLocal);
        if (!file) {
            return std::nullopt;
        }
        auto bytes = ReadWholeFile(*file);
        if (!bytes) {
            return std::nullopt;
        }
        return std::vector<std::uint8_t>(bytes->begin(), bytes->end());
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<std::string> AssetsUtility::ReadTextFile(std::string_view path, bool forceLocal) {
    try {
        const auto file = Locate(path, forceLocal);
        if (!file) {
            return std::nullopt;
        }
        auto text = ReadWholeFile(*file);
        // A byte-order mark is not part of the text.
        if (text && text->starts_with("\xEF\xBB\xBF")) {
            // The mark is three bytes long in UTF-8. ReadBinaryFile leaves it in place.
            text->erase(0, 3);
        }
        return text;
    } catch (...) {
        return std::nullopt;
    }
}

// The file is opened each time the reader is called, so a reader kept across a switch of source
// reads the new one.
Zorvane::Common::LocalizeRowReader AssetsUtility::LocalizeReader() {
    return [](bool) {
        const MasterDataDefs::Loader::FileSource files = [](std::string_view name) { return ReadBinaryFile(name, false); };
        return MasterDataDefs::LocalizeFile::FromBytes(
            MasterDataDefs::Loader::ReadFromBinaryFile(files, MasterDataDefs::LocalizeList::FileName));
    };
}

}  // namespace Modules
