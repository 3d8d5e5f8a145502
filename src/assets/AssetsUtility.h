#pragma once
// Where the data files are read from, and the switch between the two sources.
//
// Built-in copies ship with the program: the resource "Download/" + file name is the file of that
// name in the built-in data folder (a setting; by default the sample data the build makes). The
// downloaded copies live in the temporary-cache folder (a setting), one folder per server variant
// ("<variant>_Download", or "Download" for no variant), with the files under "/data/". Every data
// file is named DataPath() + file name; DataPath() is "Download/" for the built-in copies.
//
// A data set-up drops the master-data holder and the player-state store and builds new ones, the
// holder from the selected source, so readers see one whole set at a time and the store starts
// empty over it. The readers never throw: anything that cannot be read answers nothing, and a file
// name that would leave the data folder ("..", absolute) reads nothing.
// All members are static and used on the main thread.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "localization/Localization.h"

namespace Modules {

class AssetsUtility {
public:
    AssetsUtility() = delete;

    static constexpr std::string_view ServerDownloadPrefix = "Download";
    // Name prefix of the built-in copies.
    static constexpr std::string_view BuiltinPrefix = "Download/";
    static constexpr std::string_view VersionFile = "version.txt";

    // Settings: where the built-in copies lie, and the temporary-cache folder. Taken at the next
    // Setup.
    static const std::filesystem::path& BuiltinDataFolder();
    static void SetBuiltinDataFolder(std::filesystem::path folder);
    static const std::filesystem::path& TemporaryCacheFolder();
    static void SetTemporaryCacheFolder(std::filesystem::path folder);

    static bool HaveDownloadData();
    // The text of "version.txt" read by the last successful LoadDownloadData; nothing after
    // LoadPreinstalledData.
    static const std::optional<std::string>& DownloadResourceVersion();
    static const std::string& DataPath();
    static const std::string& ServerPath();
    static const std::string& LocalDownloadPath();
    static const std::string& LocalCachePath();

    // Recomputes the paths, then builds a new master-data holder from the source they select and
    // a new, empty player-state store. Fails as the holder's construction does (no new store then).
    static void Setup();
    // Drops the master-data holder, then the player-state store.
    static void Clean();
    // Recomputes LocalDownloadPath from the server variant and ServerPath from the web API layer.
    // A variant that is not a plain folder name has its separators and dots replaced by "_".
    static void UpdateServerEnvironment();

    // Switches to the downloaded copies and rebuilds everything; true when every table and
    // "version.txt" (empty counts) were read. With the local debug mode on, loads the built-in
    // copies instead. Never throws.
    static bool LoadDownloadData();
    // Switches to the built-in copies and rebuilds everything; true on success. Never throws.
    static bool LoadPreinstalledData();
    // Debug: the built-in copies, rebuilt; every failure reaches the caller.
    static void SetLocalMode();

    // The whole data file DataPath() + path, or nothing. forceLocal reads the built-in copies.
    static std::optional<std::vector<std::uint8_t>> ReadBinaryFile(std::string_view path, bool forceLocal);
    // The same, decoded as UTF-8 text.
    static std::optional<std::string> ReadTextFile(std::string_view path, bool forceLocal);

    // A string-table reader over the current data folder (the flag does not choose the copy).
    static Zorvane::Common::LocalizeRowReader LocalizeReader();
};

}  // namespace Modules
