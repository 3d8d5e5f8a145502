#pragma once
// The screens `zorvane --open NAME` reaches, each by the taps a person makes from home, and the
// opener that makes them. A tap goes through the engine's pointer delivery (a press in one frame,
// the release in the next, at the centre of the target's rectangle), so a button that is covered,
// hidden or not bound fails the way it would fail a person. Before each tap and after the last
// one the opener waits until the frame is at rest (FrameIsIdle) for IdleFrames frames in a row.

#include <string>
#include <string_view>
#include <vector>

namespace Platform::Engine {
class Engine;
class GameObject;
}

namespace Zorvane::App {

// One tap: the active object named Target somewhere below the active object named Under. An
// optional tap is made only when its target shows (a note that only a first visit brings).
struct ScreenTap {
    std::string_view Under;
    std::string_view Target;
    bool Optional = false;
};

struct OpenScreen {
    std::string_view Name;
    // From home, in order.
    std::vector<ScreenTap> Taps;
    // Stops at the title before its start instead of going home.
    bool AtTitle = false;
    // For a screen that needs the servers: what the local debug mode shows instead, one line.
    std::string_view Offline;
};

// Every name, in the order the usage lists them.
const std::vector<OpenScreen>& OpenScreens();
// Null for a name the table lacks.
const OpenScreen* FindOpenScreen(std::string_view name);
// "title, home, ..." for messages and the usage.
std::string OpenScreenNames();

// No screen change, popup animation or queued change running, no request queued or in flight.
bool FrameIsIdle();

// The active object the tap names, or null.
Platform::Engine::GameObject* FindTapTarget(Platform::Engine::Engine& engine, const ScreenTap& tap);

class ScreenOpener {
public:
    // Frames at rest before a tap and before the end: long enough for a reply handled a frame
    // later or a popup queued behind a closing one to show as busy again.
    static constexpr int IdleFrames = 12;

    enum class Progress { Running, Opened, Failed };

    explicit ScreenOpener(const OpenScreen& screen) : _screen(&screen) {}
    // Once a frame, from home on (after the frame's updates; the queued touches go to the next
    // frame's input step).
    Progress Frame(Platform::Engine::Engine& engine);
    // One line on why the opener failed.
    const std::string& Failure() const { return _failure; }

private:
    const OpenScreen* _screen;
    std::size_t _next = 0;
    int _idle = 0;
    bool _released = true;
    float _x = 0;
    float _y = 0;
    std::string _failure;
};

}  // namespace Zorvane::App
