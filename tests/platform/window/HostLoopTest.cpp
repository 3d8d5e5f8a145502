// The host loop with no display: the virtual clock on the software picture, frames drawn only when
// their picture changed, and the window form failing with its one line.

#include "KnownScene.h"
#include "platform/window/HostLoop.h"
#include "support/TempDir.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace WindowTesting;
namespace win = Platform::Window;

// Sets an environment variable for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : _name(name) {
        // The old value is copied into a string because the pointer from getenv may no longer hold
        // it once setenv has replaced the variable.
        if (const char* old = std::getenv(name)) {
            _old = old;
        }
        ::setenv(name, value, 1);
    }
    ~ScopedEnv() {
        // A variable that was set to an empty string still has a value here and is put back as
        // empty; one that did not exist is removed again.
        if (_old) {
            ::setenv(_name, _old->c_str(), 1);
        } else {
            ::unsetenv(_name);
        }
    }
    // A copy would restore the variable a second time, possibly after another scope had changed
    // it.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // Only the pointer is kept, so the name must outlive this object; the callers pass string
    // literals.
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
    // Stands in for the real sleep and only counts, so a loop that waited on the virtual clock
    // would show up as a nonzero count.
    options.sleep = [&sleeps](double) { ++sleeps; };
    // The scene and the subscriptions are declared outside the setup callback so that they last
    // for the whole run instead of ending when the callback returns.
    std::unique_ptr<KnownScene> scene;
    double seen = 0;
    long long engineFrames = 0;
    std::vector<eng::Subscription> subscriptions;
    win::HostLoopResult result = win::RunHostLoop(options, [&](eng::Engine& engine) {
        scene = std::make_unique<KnownScene>(engine);
        // Each call overwrites both values, so after the run they hold what the last frame saw.
        subscriptions.push_back(engine.EachFrame(nullptr, [&engine, &seen, &engineFrames] {
            seen = engine.GetTime().UnscaledTimeSinceStart();
            engineFrames = engine.GetTime().FrameCount();
        }));
    });
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.frames, 5);
    EXPECT_EQ(engineFrames, 5);
    // The time has already moved on when the callback runs: the fifth frame sees 5/60, about
    // 0.0833 s, not 4/60.
    EXPECT_NEAR(seen, 5.0 / 60, 1e-4);
    EXPECT_EQ(sleeps, 0);
    EXPECT_EQ(result.sleeps, 0);

    SDL_Surface* saved = IMG_Load(options.screenshotPath.c_str());
    ASSERT_NE(saved, nullptr) << IMG_GetError();
    EXPECT_EQ(saved->w, Width);
    EXPECT_EQ(saved->h, Height);
    // RGBA32 lays the bytes out as r, g, b, a on either byte order, so the first four bytes are
    // the top left pixel.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(saved, SDL_PIXELFORMAT_RGBA32, 0);
    const auto* corner = static_cast<const std::uint8_t*>(rgba->pixels);
    // No object of the scene reaches this corner, so it shows the field camera's clear colour:
    // blue 0.5 becomes 128 of 255.
    EXPECT_EQ((Color32{corner[0], corner[1], corner[2], corner[3]}), (Color32{0, 0, 128, 255}));
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(saved);
}

TEST(HostLoop, WithoutADisplayTheWindowFormFailsWithOneLine) {
    // Once video is running SDL has already chosen its driver, and the variables set below would
    // have no effect.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        GTEST_SKIP() << "SDL's video already runs in this process (CTest runs this test alone)";
    }
    // Naming the driver keeps SDL from falling back to another one that needs no display.
    ScopedEnv driver("SDL_VIDEODRIVER", "x11");
    ScopedEnv display("DISPLAY", ":4097");  // no server listens there
    win::HostLoopOptions options;
    options.virtualClock = true;
    options.frames = 1;
    bool setUp = false;
    win::HostLoopResult result = win::RunHostLoop(options, [&setUp](eng::Engine&) { setUp = true; });
    EXPECT_FALSE(result.ok);
    // The failure has to come before the setup callback is called.
    EXPECT_FALSE(setUp);
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test.
    EXPECT_EQ(result.error.rfind("window: no display can be opened", 0), 0u) << result.error;
    EXPECT_EQ(result.error.find('\n'), std::string::npos);
    EXPECT_EQ(result.frames, 0);
}

// The loop steps the engine every frame but draws only frames whose picture changed: an idle
// scene once, an animating one every frame, a scene changed by a timer once more, and the saved
// picture is the changed one.
TEST(HostLoop, OnlyFramesWhosePictureChangedAreDrawnWhileEveryFrameSteps) {
    TestSupport::TempDir dir("window-idle");
    enum class Motion { Idle, EveryFrame, OnceByATimer };
    struct Case {
        const char* name;
        Motion motion;
        long long drawn;
    };
    // At 1/60 s a frame, 30 frames last 0.5 s, so the 0.25 s timer below fires about halfway, well
    // after the first picture.
    constexpr long long Frames = 30;
    const Case cases[] = {
        {"idle", Motion::Idle, 1},
        {"animating", Motion::EveryFrame, Frames},
        {"changed once", Motion::OnceByATimer, 2},
    };
    for (const Case& c : cases) {
        win::HostLoopOptions options;
        options.window = false;
        options.virtualClock = true;
        options.frames = Frames;
        options.screenWidth = Width;
        options.screenHeight = Height;
        // Each case saves under its own name, so a picture left by an earlier case cannot pass for
        // this one.
        options.screenshotPath = (dir.Path() / (std::string(c.name) + ".png")).string();
        std::unique_ptr<KnownScene> scene;
        std::vector<eng::Subscription> subscriptions;
        long long stepped = 0;
        std::vector<long long> drawnFrames;
        // Called for undrawn frames too, hence the check of the drawn flag; returning true lets
        // the loop go on to its full frame count.
        options.afterFrame = [&](eng::Engine&, const win::HostLoopFrame& frame) {
            if (frame.drawn) drawnFrames.push_back(frame.index);
            EXPECT_GE(frame.workSeconds, 0);
            return true;
        };
        win::HostLoopResult result = win::RunHostLoop(options, [&](eng::Engine& engine) {
            scene = std::make_unique<KnownScene>(engine);
            subscriptions.push_back(engine.EachFrame(nullptr, [&] {
                ++stepped;
                if (c.motion == Motion::EveryFrame) {
                    // The height runs from -9 at step 1 to 9 at step 19, then wraps to -10 at step
                    // 20. Two steps in a row never give the same height, so every frame has a new
                    // picture.
                    scene->textRect->SetAnchoredPosition({-70, static_cast<float>(stepped % 20) - 10});
                }
            }));
            if (c.motion == Motion::OnceByATimer) {
                subscriptions.push_back(engine.After(0.25, nullptr, [&] { scene->field->SetBackgroundColor({0.5f, 0, 0}); }));
            }
        });
        ASSERT_TRUE(result.ok) << c.name << ": " << result.error;
        EXPECT_EQ(result.frames, Frames) << c.name;
        EXPECT_EQ(stepped, Frames) << c.name;
        EXPECT_EQ(result.drawn, c.drawn) << c.name;
        EXPECT_EQ(static_cast<long long>(drawnFrames.size()), c.drawn) << c.name;
        // Stops here on an empty list, since front() below would be undefined.
        ASSERT_FALSE(drawnFrames.empty()) << c.name;
        // Frame indices count from 1, and the first frame is drawn in every case because nothing
        // has been shown before it.
        EXPECT_EQ(drawnFrames.front(), 1) << c.name;
        EXPECT_GE(result.firstFrameSeconds, 0) << c.name;

        SDL_Surface* saved = IMG_Load(options.screenshotPath.c_str());
        ASSERT_NE(saved, nullptr) << IMG_GetError();
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(saved, SDL_PIXELFORMAT_RGBA32, 0);
        const auto* corner = static_cast<const std::uint8_t*>(rgba->pixels);
        const Color32 background{corner[0], corner[1], corner[2], corner[3]};
        // The last frame is not itself drawn in the idle and timer cases, so the file must hold
        // the most recently drawn picture: after the timer, red 0.5 gives 128 in place of the
        // blue.
        EXPECT_EQ(background, c.motion == Motion::OnceByATimer ? (Color32{128, 0, 0, 255}) : (Color32{0, 0, 128, 255}))
            << c.name;
        SDL_FreeSurface(rgba);
        SDL_FreeSurface(saved);
    }
}

}  // namespace
