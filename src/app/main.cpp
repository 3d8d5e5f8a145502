// zorvane: the client's command-line program.

#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "app/Cli.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return Zorvane::App::RunMain(args, std::cout, std::cerr, isatty(STDOUT_FILENO) == 1);
}
