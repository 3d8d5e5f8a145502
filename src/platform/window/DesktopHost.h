#pragma once
// What a desktop host adds to the engine's device: the machine's name and kind, the graphics
// device's facts, and links opened in the desktop's browser. A link goes to xdg-open as one
// argument, started directly with no shell in between, and only for http and https: any other
// scheme (file, javascript, a store's own) is logged and dropped.

#include "platform/window/SdlPainter.h"

#include <functional>
#include <string>
#include <vector>

namespace Platform::Engine {
class Engine;
class EngineLog;
}  // namespace Platform::Engine

namespace Platform::Window {

// Starts `argv[0]` (looked up on PATH) with the arguments as they are; the child's id, or -1.
int SpawnProgram(const std::vector<std::string>& argv);

// Runs a program for OpenLink; false when it could not be started.
using LinkSpawner = std::function<bool(const std::vector<std::string>& argv)>;
// Started and reaped in the background.
bool SpawnDetached(const std::vector<std::string>& argv);

// Whether the link went to the spawner.
bool OpenLink(const std::string& url, const Platform::Engine::EngineLog& log, const LinkSpawner& spawn = SpawnDetached);

// The host's name, "Desktop", the graphics facts, and OpenLink for the device's URLs.
void SetUpDesktopDevice(Platform::Engine::Engine& engine, const GraphicsFacts& graphics,
                        LinkSpawner spawn = SpawnDetached);

}  // namespace Platform::Window
