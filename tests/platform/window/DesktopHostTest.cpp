// The desktop host's device: its facts, and links handed to xdg-open with no shell in between.

#include "foundation/Clock.h"
#include "platform/engine/Engine.h"
#include "platform/window/DesktopHost.h"
#include "platform/window/HostLoop.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace eng = Platform::Engine;
namespace win = Platform::Window;

TEST(DesktopHost, OnlyHttpAndHttpsLinksGoToXdgOpenAsOneArgument) {
    Modules::Common::ManualClock clock;
    eng::Engine engine{clock};
    std::vector<std::string> warnings;
    // Keeps warnings alone, so other log types cannot disturb the count checked for each link.
    engine.GetLog().SetSink([&](eng::LogType t, std::string_view m) {
        if (t == eng::LogType::Warning) {
            warnings.emplace_back(m);
        }
    });
    std::vector<std::vector<std::string>> spawned;
    // Stands in for the real launcher: it records the argument list and reports success, so no
    // program starts.
    auto spawn = [&spawned](const std::vector<std::string>& argv) {
        spawned.push_back(argv);
        return true;
    };
    struct Case {
        std::string url;
        bool opened;
    };
    const Case cases[] = {
        {"https://example.org/news?id=1&x=2", true},
        {"http://example.org/a b;rm -rf ~ $(id) `id` | cat", true},  // one argument, nothing interpreted
        {"HTTPS://EXAMPLE.ORG/", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"market://details?id=app", false},
        {"--help", false},
        {"httpx://example.org", false},
        {"", false},
    };
    // Both lists are emptied for each link, so what they hold afterwards belongs to that link
    // alone.
    for (const Case& c : cases) {
        spawned.clear();
        warnings.clear();
        EXPECT_EQ(win::OpenLink(c.url, engine.GetLog(), spawn), c.opened) << c.url;
        if (c.opened) {
            // The whole link has to be one element of the list, so the spaces, semicolon and $(id)
            // in the second case stay plain text.
            EXPECT_EQ(spawned, (std::vector<std::vector<std::string>>{{"xdg-open", c.url}})) << c.url;
            EXPECT_TRUE(warnings.empty()) << c.url;
        } else {
            // A refused link must leave exactly one warning and no launch. The httpx case shows
            // that starting with "http" is not enough.
            EXPECT_TRUE(spawned.empty()) << c.url;
            EXPECT_EQ(warnings.size(), 1u) << c.url;
        }
    }
}

TEST(DesktopHost, ASpawnedProgramGetsItsArgumentUntouched) {
    TestSupport::TempDir dir("window-spawn");
    // A shell would split this name at its spaces and run the touch x inside it. Passed directly,
    // it is one odd file name.
    const std::filesystem::path odd = dir.Path() / "a b;c $(touch x) `y` & z";
    const int pid = win::SpawnProgram({"touch", odd.string()});
    ASSERT_GT(pid, 0);
    int status = 0;
    // Waiting reaps the child and also makes sure touch has finished before the directory is read.
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(std::filesystem::exists(odd));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), std::filesystem::directory_iterator()), 1);
    // A program that cannot be started is reported to the caller as -1, not as the pid of a child
    // that then fails.
    EXPECT_EQ(win::SpawnProgram({"/nonexistent/program"}), -1);
}

TEST(DesktopHost, HeadlessFactsReadNullAndTheHostFillsThemAndOpensLinks) {
    Modules::Common::ManualClock clock;
    eng::Engine headless{clock};
    const eng::Device& d = headless.GetDevice();
    // With an engine but no host loop, these facts all read "Null", the baseline the hosted values
    // are compared with below.
    for (const std::string* fact : {&d.DeviceName(), &d.DeviceType(), &d.GraphicsDeviceVendor(), &d.GraphicsDeviceName(),
                                    &d.GraphicsDeviceType()}) {
        EXPECT_EQ(*fact, "Null");
    }

    win::HostLoopOptions options;
    options.window = false;
    options.virtualClock = true;
    options.frames = 1;
    std::vector<std::vector<std::string>> spawned;
    options.openLink = [&spawned](const std::vector<std::string>& argv) {
        spawned.push_back(argv);
        return true;
    };
    std::string name, type, vendor, api;
    std::vector<std::string> recorded;
    // The callback copies the facts into locals, so the checks after the loop returns do not need
    // the engine.
    win::HostLoopResult result = win::RunHostLoop(options, [&](eng::Engine& engine) {
        eng::Device& device = engine.GetDevice();
        name = device.DeviceName();
        type = device.DeviceType();
        vendor = device.GraphicsDeviceVendor();
        api = device.GraphicsDeviceType();
        device.OpenUrl("https://example.org/");
        device.OpenUrl("file:///etc/passwd");
        recorded = device.OpenedUrls();
    });
    ASSERT_TRUE(result.ok) << result.error;
    // The device name is checked only for being filled in, while type, vendor and graphics type
    // are compared with fixed text.
    EXPECT_NE(name, "Null");
    EXPECT_FALSE(name.empty());
    EXPECT_EQ(type, "Desktop");
    EXPECT_EQ(vendor, "SDL");
    EXPECT_EQ(api, "Software");
    // Of the two links requested, only the https one reaches the launcher.
    EXPECT_EQ(spawned, (std::vector<std::vector<std::string>>{{"xdg-open", "https://example.org/"}}));
    EXPECT_EQ(recorded.size(), 2u);  // the device still records every request
}

}  // namespace
