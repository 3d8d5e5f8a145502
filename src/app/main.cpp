// zorvane: the client's command-line program.

#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "app/Cli.h"
#include "assets/AssetsUtility.h"

int main(int argc, char** argv) {
    // The build lays the built-in data beside the program; an installed copy carries it along.
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const auto folder = self.parent_path() / "zorvane-data" / "masterdata";
        if (std::filesystem::is_directory(folder, ec)) Modules::AssetsUtility::SetBuiltinDataFolder(folder);
    }
    const std::vector<std::string> args(argv + 1, argv + argc);
    return Zorvane::App::RunMain(args, std::cout, std::cerr, isatty(STDOUT_FILENO) == 1);
}
