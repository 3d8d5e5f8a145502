/*
 * Supplies the common ground for tests of screen changes: screens that log their life to a shared
 * journal, and a fixture that registers them with the engine and steps it. Each screen type
 * derives from JournalScreen, which connects to the transition events in Awake and writes a line
 * for each. ScreenTest owns the journal and hands its address to the screens as their scenes are
 * built. A test registers the scenes, boots the engine, asks for a change through a screen's Go,
 * steps until the controller is idle and then reads the journal or the controller's state.
 */
#pragma once
// The root scene built by the frame, and small test screens that write what happens to them.

#include "FrameFixture.h"
#include "frame/RootScene.h"
#include "frame/SceneSingleton.h"

#include <stdexcept>

namespace FrameTesting {

using Modules::SceneController;

struct ScreenJournal {
    std::vector<std::string> lines;
    // Counts lines equal to the whole text, so "Home.setup" does not match "Home.setup 0".
    std::size_t Count(const std::string& line) const {
        return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
    }
};

// Writes its set-up and every transition event as "<Tag>.<what>".
template <class T, class Base>
class JournalScreen : public eng::Cloneable<T, Base> {
public:
    // The journal is only pointed to, so it must outlive the screen: even termination writes to
    // it.
    explicit JournalScreen(ScreenJournal* journal) : journal(journal) {}
    // Copies the journal pointer but leaves _connections empty. The connected lambdas hold the
    // this pointer of the original, so a copy needs connections of its own, which Awake makes for
    // the object it runs on.
    JournalScreen(const JournalScreen& o) : eng::Cloneable<T, Base>(o), journal(o.journal) {}
    void SceneTerminate() override { Write("terminate"); }
    ScreenJournal* journal;

protected:
    void Awake() override {
        Base::Awake();
        // The events are members of a base that depends on a template parameter, so they are found
        // only through this->. The order of the journal lines is the order in which the events
        // fire, not the order of these connections.
        _connections.push_back(this->OnEnterTransitionStart.Connect([this] { Write("enterStart"); }));
        _connections.push_back(this->OnEnterTransitionFinished.Connect([this] { Write("enterFinished"); }));
        _connections.push_back(this->OnLeaveTransitionStart.Connect([this] { Write("leaveStart"); }));
        _connections.push_back(this->OnLeaveTransitionFinished.Connect([this] { Write("leaveFinished"); }));
        _connections.push_back(this->OnSceneShow.Connect([this] { Write("show"); }));
        _connections.push_back(this->OnSceneHide.Connect([this] { Write("hide"); }));
    }
    // The prefix comes from the final class T, so "Home" and "show" become "Home.show".
    void Write(const std::string& what) { journal->lines.push_back(std::string(T::Tag) + "." + what); }

private:
    std::vector<Modules::Common::Connection> _connections;
};

class TopScene : public JournalScreen<TopScene, Modules::Scene0Arg<TopScene>> {
public:
    static constexpr std::string_view TypeName = "TopScene";
    static constexpr const char* Tag = "Top";
    using JournalScreen::JournalScreen;
    TopScene(const TopScene& o) : JournalScreen(o) {}
    void SceneSetup() override { Write("setup"); }
};

class HomeScene : public JournalScreen<HomeScene, Modules::Scene1Arg<HomeScene, int>> {
public:
    static constexpr std::string_view TypeName = "HomeScene";
    static constexpr const char* Tag = "Home";
    using JournalScreen::JournalScreen;
    HomeScene(const HomeScene& o) : JournalScreen(o) {}
    // The argument given to Go ends up in the line: Go(0) is written as "Home.setup 0".
    void SceneSetup(int reward) override { Write("setup " + std::to_string(reward)); }
    void OnBackKeyPressed() override { Write("back"); }
};

class DeckScene : public JournalScreen<DeckScene, Modules::Scene0Arg<DeckScene>> {
public:
    static constexpr std::string_view TypeName = "DeckScene";
    static constexpr const char* Tag = "Deck";
    using JournalScreen::JournalScreen;
    DeckScene(const DeckScene& o) : JournalScreen(o) {}
    void SceneSetup() override { Write("setup"); }
};

class BattleMainScene : public JournalScreen<BattleMainScene, Modules::Scene0Arg<BattleMainScene>> {
public:
    static constexpr std::string_view TypeName = "BattleMainScene";
    static constexpr const char* Tag = "BattleMain";
    using JournalScreen::JournalScreen;
    BattleMainScene(const BattleMainScene& o) : JournalScreen(o) {}
    void SceneSetup() override { Write("setup"); }
};

enum class ShopElements { Card = 0, Gem = 1 };

class ShopScene : public JournalScreen<ShopScene, Modules::Scene2Arg<ShopScene, ShopElements, std::string>> {
public:
    static constexpr std::string_view TypeName = "ShopScene";
    static constexpr const char* Tag = "Shop";
    using JournalScreen::JournalScreen;
    ShopScene(const ShopScene& o) : JournalScreen(o) {}
    // The element is written as its number and the text in brackets, so that an empty text stays
    // visible: Gem with "x" gives "Shop.setup 1 [x]".
    void SceneSetup(ShopElements e, std::string s) override {
        Write("setup " + std::to_string(static_cast<int>(e)) + " [" + s + "]");
    }
};

class GuildScene : public JournalScreen<GuildScene, Modules::Scene3Arg<GuildScene, int, bool, std::string>> {
public:
    static constexpr std::string_view TypeName = "GuildScene";
    static constexpr const char* Tag = "Guild";
    using JournalScreen::JournalScreen;
    GuildScene(const GuildScene& o) : JournalScreen(o) {}
    // Writes the three values in order with the flag as a word, for example "Guild.setup 3 true
    // x".
    void SceneSetup(int a, bool b, std::string c) override {
        Write("setup " + std::to_string(a) + " " + (b ? "true" : "false") + " " + c);
    }
};

// Its set-up throws.
class BrokenScene : public JournalScreen<BrokenScene, Modules::Scene0Arg<BrokenScene>> {
public:
    static constexpr std::string_view TypeName = "BrokenScene";
    static constexpr const char* Tag = "Broken";
    using JournalScreen::JournalScreen;
    BrokenScene(const BrokenScene& o) : JournalScreen(o) {}
    // Throws before anything is written, so the journal never gets a "Broken.setup" line.
    void SceneSetup() override { throw std::runtime_error("no data"); }
};

// Declared before the engine: screens write into it while the engine shuts down.
struct JournalHolder {
    ScreenJournal journal;
};

// The order of the bases matters. Bases are destroyed in reverse order, so FrameTest goes first
// and the journal is still there for the last lines.
class ScreenTest : protected JournalHolder, public FrameTest {
protected:
    // Registers "Root" and every test screen; each screen scene has one root object with its
    // screen and a camera culling "Active0".
    void RegisterScenes(Modules::RootSceneConfig config = {}) {
        // Only registers: the objects are created when a scene is loaded and its function runs. It
        // has to come before the boot. A scene registered again under the same name afterwards
        // replaces the one from here.
        Modules::RegisterRootScene(engine, config);
        Screen<TopScene>("Top");
        Screen<HomeScene>("Home");
        Screen<DeckScene>("Deck");
        Screen<BattleMainScene>("BattleMain");
        Screen<ShopScene>("Shop");
        Screen<GuildScene>("Guild");
        Screen<BrokenScene>("Broken");
        // Holds a plain object without a screen, enough for a scene that is loaded beside
        // BattleMain. "Bare" likewise has no screen or sub-scene component.
        engine.RegisterScene("Battle", [](eng::Engine& e, eng::Scene&) { e.CreateGameObject("BattleField"); });
        engine.RegisterScene("Bare", [](eng::Engine& e, eng::Scene&) { e.CreateGameObject("NoScreen"); });
    }
    template <class T>
    void Screen(const std::string& name) {
        // The name is captured by value because the function runs long after this call has
        // returned. The fixture is captured for its journal and must live as long as scenes can
        // still be loaded.
        engine.RegisterScene(name, [this, name](eng::Engine& e, eng::Scene&) {
            eng::GameObject& root = e.CreateGameObject(name + "Root");
            root.SetLayer(e.NameToLayer("Active0"));
            root.AddComponent<T>(&journal);
            // The camera hangs below the screen's root, where the search for the screen's cameras
            // finds it, and its mask has only the Active0 bit.
            eng::GameObject& cam = e.CreateGameObject("Camera", &root.GetTransform());
            cam.SetLayer(e.NameToLayer("Active0"));
            cam.AddComponent<eng::Camera>().SetCullingMask(1u << e.NameToLayer("Active0"));
        });
    }
    // Boots and runs the first change to "Top" to its end.
    void BootToTop(Modules::RootSceneConfig config = {}) {
        // The ASSERT checks leave only this function, so the calling test goes on after a failure
        // here.
        RegisterScenes(config);
        engine.Boot();
        Frames(1);
        ASSERT_TRUE(Controller().CurrentScene());
        ASSERT_EQ(Controller().CurrentScene()->Name, "Top");
    }
    // Dereferences the single controller, so it may be called only once the root scene has been
    // booted.
    SceneController& Controller() { return *SceneController::Instance(); }
    Modules::ChangeSceneMask& Cover() { return *Controller().ChangeSceneMask; }
    Modules::InputMask& Mask() { return *Controller().InputMask; }
    eng::Color CoverColor() { return Cover().ChangeSceneMaskImage->GetColor(); }
    bool CoverShown() { return Cover().ChangeSceneMaskCanvas->ActiveSelf(); }
    // Steps until no change is under way or queued; the number of frames it took.
    int RunUntilIdle(int limit = 100) {
        int n = 0;
        while ((Controller().IsBusy() || Controller().QueueCount() > 0) && n < limit) {
            Frames(1);
            ++n;
        }
        return n;
    }
};

}  // namespace FrameTesting
