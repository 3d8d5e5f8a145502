#include "platform/window/X11Watch.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace Platform::Window::X11Watch {

namespace {

struct Watched {
    XID window;
    bool gone;
};

// Entries stay after their window closes: an error on a destroy request arrives later.
struct State {
    std::mutex mutex;
    std::vector<Watched> windows;
    XErrorHandler previous = nullptr;
    bool installed = false;
};

State& Shared() {
    static State state;
    return state;
}

int OnError(Display* display, XErrorEvent* error) {
    State& s = Shared();
    XErrorHandler previous = nullptr;
    {
        std::lock_guard lock(s.mutex);
        for (Watched& w : s.windows) {
            if (w.window == error->resourceid) {
                w.gone = true;
                return 0;
            }
        }
        previous = s.previous;
    }
    return previous != nullptr ? previous(display, error) : 0;
}

}  // namespace

void Watch(unsigned long window) {
    State& s = Shared();
    std::lock_guard lock(s.mutex);
    if (!s.installed) {
        // Xlib keeps one handler per process; the one set before (SDL's, which ends the process
        // through Xlib's default) still answers every error on other resources.
        s.previous = XSetErrorHandler(OnError);
        s.installed = true;
    }
    auto at = std::find_if(s.windows.begin(), s.windows.end(), [window](const Watched& w) { return w.window == window; });
    if (at == s.windows.end()) {
        s.windows.push_back({window, false});
    } else {
        at->gone = false;
    }
}

bool Gone(unsigned long window) {
    State& s = Shared();
    std::lock_guard lock(s.mutex);
    return std::any_of(s.windows.begin(), s.windows.end(), [window](const Watched& w) { return w.window == window && w.gone; });
}

bool TakeDestroyNotify(const void* event, unsigned long window) {
    const auto* e = static_cast<const XEvent*>(event);
    if (e->type != DestroyNotify || e->xdestroywindow.window != window) {
        return false;
    }
    State& s = Shared();
    std::lock_guard lock(s.mutex);
    for (Watched& w : s.windows) {
        if (w.window == window) {
            w.gone = true;
        }
    }
    return true;
}

}  // namespace Platform::Window::X11Watch
