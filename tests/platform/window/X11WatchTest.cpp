// A window another X client destroys (as `xdotool windowclose` does): the loop ends as when the
// window is closed, where Xlib's default error handler would end the whole process. Under a
// display only (Xvfb in CI); without one it skips, except under CI=true.

#include "KnownScene.h"
#include "platform/window/HostLoop.h"
#include "platform/window/SdlWindowBackend.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

// Last: these bring X's macros (None, Bool, ...), which must reach nothing above.
#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace {

using namespace WindowTesting;
namespace win = Platform::Window;

bool InCi() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && std::strcmp(ci, "true") == 0;
}

// Destroys the window through a connection of its own, as another program would.
bool DestroyFromOutside(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        return false;
    }
    Display* other = XOpenDisplay(nullptr);
    if (other == nullptr) {
        return false;
    }
    XDestroyWindow(other, info.info.x11.window);
    XSync(other, False);
    XCloseDisplay(other);
    return true;
}

TEST(X11Watch, AWindowDestroyedByAnotherClientEndsTheLoopAsAClosedOneDoes) {
    struct Case {
        const char* name;
        bool animate;  // drawing goes on into the destroyed window, which X answers with errors
    };
    const Case cases[] = {{"idle", false}, {"animating", true}};
    constexpr long long Cap = 100000;  // frames; the loop ends long before
    constexpr long long DestroyAt = 5;
    for (const Case& c : cases) {
        win::HostLoopOptions options;
        options.screenWidth = Width;
        options.screenHeight = Height;
        options.virtualClock = true;
        options.frames = Cap;
        std::unique_ptr<KnownScene> scene;
        std::vector<eng::Subscription> subscriptions;
        bool destroyed = false;
        bool notX11 = false;
        win::HostLoopResult result = win::RunHostLoop(options, [&](eng::Engine& engine) {
            auto* window = dynamic_cast<win::SdlWindowBackend*>(&engine.GetRenderBackend());
            scene = std::make_unique<KnownScene>(engine);
            subscriptions.push_back(engine.EachFrame(nullptr, [&, window] {
                const auto frame = engine.GetTime().FrameCount();
                if (c.animate) scene->text->SetText(frame % 2 == 0 ? "HH" : "II");
                if (frame == DestroyAt) {
                    destroyed = DestroyFromOutside(window->Window());
                    notX11 = !destroyed;
                }
            }));
        });
        if (!result.ok && result.windowUnavailable) {
            if (InCi()) {
                FAIL() << result.error;
            }
            GTEST_SKIP() << result.error;
        }
        if (notX11) {
            GTEST_SKIP() << "the window is not an X window";
        }
        ASSERT_TRUE(result.ok) << c.name << ": " << result.error;
        EXPECT_TRUE(destroyed) << c.name;
        EXPECT_GE(result.frames, DestroyAt) << c.name;
        EXPECT_LT(result.frames, Cap) << c.name << ": the loop did not see the window go";
    }
}

}  // namespace
