/*
 * Fills in the engine's device for a desktop machine and passes its links to an external program.
 * A link travels from the device's URL handler through OpenLink, which checks the scheme, to the
 * spawner.
 */
#include "platform/window/DesktopHost.h"

#include "platform/engine/Engine.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <string_view>
#include <thread>

extern char** environ;

namespace Platform::Window {

namespace {

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    // The size test comes first because std::equal would read past the end of a shorter text.
    return s.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), s.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

std::string HostName() {
    char name[256] = {};
    // One byte less is offered than the zeroed array holds, so the name ends in a zero even if it
    // is cut.
    if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') {
        return "Desktop";
    }
    return name;
}

}  // namespace

int SpawnProgram(const std::vector<std::string>& argv) {
    if (argv.empty()) {
        return -1;
    }
    // These pointers borrow from argv, which outlives the call. The null at the end marks where
    // the argument list stops.
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    pid_t pid = -1;
    if (::posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) {
        return -1;
    }
    return static_cast<int>(pid);
}

bool SpawnDetached(const std::vector<std::string>& argv) {
    const int pid = SpawnProgram(argv);
    if (pid < 0) {
        return false;
    }
    // A finished child stays a zombie until it is waited for; a thread of its own does that
    // without holding up the caller.
    std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
    return true;
}

bool OpenLink(const std::string& url, const Platform::Engine::EngineLog& log, const LinkSpawner& spawn) {
    if (!StartsWithNoCase(url, "http://") && !StartsWithNoCase(url, "https://")) {
        log.Warning("device: not opening a link that is neither http nor https: " + url);
        return false;
    }
    if (!spawn({"xdg-open", url})) {
        log.Warning("device: xdg-open could not be started for " + url);
        return false;
    }
    return true;
}

void SetUpDesktopDevice(Platform::Engine::Engine& engine, const GraphicsFacts& graphics, LinkSpawner spawn) {
    Platform::Engine::Device& device = engine.GetDevice();
    device.SetDeviceName(HostName());
    device.SetDeviceType("Desktop");
    device.SetGraphicsDevice(graphics.vendor, graphics.name, graphics.api);
    // The handler keeps this pointer, so it must not be called after the engine's log is gone.
    const Platform::Engine::EngineLog* log = &engine.GetLog();
    device.SetUrlHandler([log, spawn = std::move(spawn)](const std::string& url) { OpenLink(url, *log, spawn); });
}

}  // namespace Platform::Window
