// The host loop with no display: the virtual clock on the software picture, and the window form
// failing with its one line.

#include "KnownScene.h"
#include "platform/window/HostLoop.h"
#include "support/TempDir.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

using namespace WindowTesting;
namespace win = Platform::Window;

// Sets an environment variable for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : _name(name) {
        if (const char* old = std::getenv(name)) {
            _old = old;
        }
        ::setenv(name, value, 1);
    }
    ~ScopedEnv() {
        if (_old) {
            ::setenv(_name, _old->c_str(), 1);
        } else {
            ::unsetenv(_name);
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* _name;
    std::optional<std::string> _old;
};

TEST(HostLoop, NFramesOnTheVirtualClockRunWithoutSleepingAndSaveTheLastFrame) {
    TestSupport::TempDir dir("window-loop");
    win::HostLoopOptions options;
    options.window = false;
    options.virtualClock = true;
    options.frames = 5;
    options.screenWidth = Width;
    options.screenHeight = Height;
    options.screenshotPath = (dir.Path() / "last.png").string();
    int sleeps = 0;
    options.sleep = [&sleeps](double) { ++sleeps; };
    std::unique_ptr<KnownScene> scene;
    double seen = 0;
    long long engineFrames = 0;
    std::vector<eng::Subscription> subscriptions;
    win::HostLoopResult result = win::RunHostLoop(options, [&](eng::Engine& engine) {
        scene = std::make_unique<KnownScene>(engine);
        subscriptions.push_back(engine.EachFrame(nullptr, [&engine, &seen, &engineFrames] {
            seen = engine.GetTime().UnscaledTimeSinceStart();
            engineFrames = engine.GetTime().FrameCount();
        }));
    });
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.frames, 5);
    EXPECT_EQ(engineFrames, 5);
    EXPECT_NEAR(seen, 5.0 / 60, 1e-4);
    EXPECT_EQ(sleeps, 0);
    EXPECT_EQ(result.sleeps, 0);

    SDL_Surface* saved = IMG_Load(options.screenshotPath.c_str());
    ASSERT_NE(saved, nullptr) << IMG_GetError();
    EXPECT_EQ(saved->w, Width);
    EXPECT_EQ(saved->h, Height);
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(saved, SDL_PIXELFORMAT_RGBA32, 0);
    const auto* corner = static_cast<const std::uint8_t*>(rgba->pixels);
    EXPECT_EQ((Color32{corner[0], corner[1], corner[2], corner[3]}), (Color32{0, 0, 128, 255}));
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(saved);
}

TEST(HostLoop, WithoutADisplayTheWindowFormFailsWithOneLine) {
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        GTEST_SKIP() << "SDL's video already runs in this process (CTest runs this test alone)";
    }
    ScopedEnv driver("SDL_VIDEODRIVER", "x11");
    ScopedEnv display("DISPLAY", ":4097");  // no server listens there
    win::HostLoopOptions options;
    options.virtualClock = true;
    options.frames = 1;
    bool setUp = false;
    win::HostLoopResult result = win::RunHostLoop(options, [&setUp](eng::Engine&) { setUp = true; });
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(setUp);
    EXPECT_EQ(result.error.rfind("window: no display can be opened", 0), 0u) << result.error;
    EXPECT_EQ(result.error.find('\n'), std::string::npos);
    EXPECT_EQ(result.frames, 0);
}

}  // namespace
