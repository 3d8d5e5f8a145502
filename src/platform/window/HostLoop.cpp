/*
 * Runs the engine frame by frame, either in a window or into an off-screen picture, until a frame
 * limit, a closed window, a quit request or the afterFrame callback ends it. Each turn pumps
 * window events, advances time, steps the engine, records what was drawn and sleeps for the rest
 * of the frame. With a virtual clock, time moves by a fixed step and the loop does not sleep. A
 * screenshot, if asked for, is taken after the loop.
 */
#include "platform/window/HostLoop.h"

#include "foundation/Clock.h"
#include "platform/engine/Engine.h"
#include "platform/engine/render/SoftwareRenderer.h"
#include "platform/window/DesktopHost.h"
#include "platform/window/SdlPictureBackend.h"

#include <chrono>
#include <memory>
#include <thread>

namespace Platform::Window {

namespace eng = Platform::Engine;

namespace {
constexpr double FrameSeconds = 1.0 / 60;  // the game is drawn at 60 frames a second
}

HostLoopResult RunHostLoop(const HostLoopOptions& options, const std::function<void(eng::Engine&)>& setup) {
    HostLoopResult result;
    using Steady = std::chrono::steady_clock;
    // Ownership moves to the engine below. Of the two raw pointers exactly one is set; it says
    // which kind of backend runs and is usable only while the engine lives.
    std::unique_ptr<eng::IRenderBackend> backend;
    SdlWindowBackend* window = nullptr;
    SdlPictureBackend* picture = nullptr;
    try {
        if (options.window) {
            auto made = std::make_unique<SdlWindowBackend>(options.screenWidth, options.screenHeight, options.windowSettings);
            window = made.get();
            backend = std::move(made);
        } else {
            auto made = std::make_unique<SdlPictureBackend>(options.pictureSettings);
            picture = made.get();
            backend = std::move(made);
        }
    } catch (const WindowUnavailable& e) {
        result.error = e.what();
        result.windowUnavailable = true;
        return result;
    } catch (const std::exception& e) {
        result.error = e.what();
        return result;
    }

    // The window shows from here: its first picture is due soon after.
    const Steady::time_point opened = Steady::now();
    // Starts at the present time, then moves only when the loop advances it. Declared before the
    // engine, so it is destroyed after it.
    Modules::Common::ManualClock virtualClock(Modules::Common::SystemClock::Instance().UtcNow());
    Modules::Common::IClock& clock =
        options.virtualClock ? static_cast<Modules::Common::IClock&>(virtualClock) : Modules::Common::SystemClock::Instance();
    eng::Engine engine(clock, std::move(backend));
    engine.GetDevice().SetScreenSize(options.screenWidth, options.screenHeight);
    SetUpDesktopDevice(engine, window != nullptr ? window->GetPainter().Graphics() : picture->GetPainter().Graphics(),
                       options.openLink ? options.openLink : LinkSpawner(SpawnDetached));
    if (setup) {
        setup(engine);
    }
    // Frames are drawn even before a camera exists, and only when their picture changed.
    auto& renderer = engine.Extension<eng::SoftwareRenderer>();
    renderer.SetDrawOnlyChanges(true);
    // The loop ends when the count differs from this one, so requests counted during setup do not
    // stop it.
    const int quitsBefore = engine.GetDevice().QuitRequests();
    auto sleep = options.sleep ? options.sleep : [](double seconds) {
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    };
    Steady::time_point last = Steady::now();
    double delta = FrameSeconds;
    while (options.frames <= 0 || result.frames < options.frames) {
        const Steady::time_point pumped = Steady::now();
        if (window != nullptr && !window->PumpEvents(engine)) {
            break;
        }
        const Steady::time_point start = Steady::now();
        if (options.virtualClock) {
            // A frame is 1/60 of 1e7 ticks, 166666.67, cut to 166666 by the cast.
            virtualClock.Advance(Modules::Common::TimeSpan::FromTicks(static_cast<std::int64_t>(FrameSeconds * 1e7)));
            delta = FrameSeconds;
        } else if (result.frames > 0) {
            // Real time since the previous frame started, so a slow frame is followed by a longer
            // step. The first frame has no predecessor and keeps the nominal 1/60.
            delta = std::chrono::duration<double>(start - last).count();
        }
        last = start;
        const long long presentsBefore = window != nullptr ? window->Presents() : 0;
        engine.Step(static_cast<float>(delta));
        ++result.frames;
        HostLoopFrame frame;
        frame.index = result.frames;
        // A window counts its presents, so a changed count means this step showed a picture;
        // without a window the renderer is asked.
        frame.drawn = window != nullptr ? window->Presents() != presentsBefore : renderer.LastFrameDrawn();
        const Steady::time_point end = Steady::now();
        frame.workSeconds = std::chrono::duration<double>(end - pumped).count();
        frame.sinceOpened = std::chrono::duration<double>(end - opened).count();
        if (frame.drawn) {
            ++result.drawn;
            if (result.firstFrameSeconds < 0) {
                result.firstFrameSeconds = frame.sinceOpened;
            }
        }
        // This frame is already counted in the result, but afterFrame is not called for it.
        if (engine.GetDevice().QuitRequests() != quitsBefore) {
            break;
        }
        if (options.afterFrame && !options.afterFrame(engine, frame)) {
            break;
        }
        if (!options.virtualClock) {
            // Only the remainder is slept: after 5 ms of work about 11.7 ms are left. A frame that
            // used up its time goes straight on to the next.
            const double spent = std::chrono::duration<double>(Steady::now() - start).count();
            if (spent < FrameSeconds) {
                sleep(FrameSeconds - spent);
                ++result.sleeps;
            }
        }
    }
    if (!options.screenshotPath.empty()) {
        std::string error;
        const bool saved = window != nullptr ? window->SaveScreenshot(options.screenshotPath, &error)
                                             : picture->SaveScreenshot(options.screenshotPath, &error);
        // A failed screenshot leaves the function before ok is set, though the frame counts in the
        // result stay filled in.
        if (!saved) {
            result.error = "window: " + error;
            return result;
        }
    }
    result.ok = true;
    return result;
}

}  // namespace Platform::Window
