/*
 * Supplies popups that append their events to a shared journal, and a test base that registers
 * their scenes, boots the engine and steps it. Launching a popup loads the scene registered under
 * its name; the scene's builder then adds the popup component, hands it the journal's address and
 * dresses it with an animated object, a background and three cameras. From there the popup's
 * signals and overrides write lines in the order they happen, and tests compare slices of that
 * list. Scenes are registered before the boot, and a capture service is put in place before it as
 * well.
 */
#pragma once
// Test popups that write what happens to them, and a fixture that registers their scenes.

#include "ScreenFixture.h"
#include "frame/BlurTexture.h"
#include "frame/PopupBase.h"

#include <stdexcept>

namespace FrameTesting {

using Modules::FrameServices;
using Modules::PopupBase;
using Modules::PopupHandler;
using Modules::SceneMode;

// Writes its set-up and every popup event as "<Tag>.<what>".
template <class T, class Base>
class JournalPopup : public eng::Cloneable<T, Base> {
public:
    // The popup keeps a bare pointer and frees nothing, so the journal must outlive it, down to
    // the last "terminate" line.
    explicit JournalPopup(ScreenJournal* journal) : journal(journal) {}
    // A copy shares the journal but starts with no connections. The source's handlers captured the
    // source's this, so a copy has to connect its own in Awake.
    JournalPopup(const JournalPopup& o) : eng::Cloneable<T, Base>(o), journal(o.journal) {}
    void PopupTerminate() override { Write("terminate"); }
    void OnClickBackground() override { Write("background"); }
    ScreenJournal* journal;

protected:
    // The base's Awake runs first, then each popup signal is joined to a lambda that writes one
    // word. Signals need the this-> prefix because Base depends on a template parameter and its
    // members are not found by plain lookup.
    void Awake() override {
        Base::Awake();
        _connections.push_back(this->OnPopupShow.Connect([this] { Write("show"); }));
        _connections.push_back(this->OnPopupHide.Connect([this] { Write("hide"); }));
        _connections.push_back(this->OnOpenPopupStart.Connect([this] { Write("openStart"); }));
        _connections.push_back(this->OnOpenPopupFinished.Connect([this] { Write("openFinished"); }));
        _connections.push_back(this->OnClosePopupStart.Connect([this] { Write("closeStart"); }));
        _connections.push_back(this->OnClosePopupFinished.Connect([this] { Write("closeFinished"); }));
    }
    // Tag comes from the derived class, so "setup 5" written by the class tagged "LevelUp" becomes
    // "LevelUp.setup 5". Tests match these strings exactly, spaces included.
    void Write(const std::string& what) { journal->lines.push_back(std::string(T::Tag) + "." + what); }

private:
    std::vector<Modules::Common::Connection> _connections;
};

class MenuDialogScene : public JournalPopup<MenuDialogScene, Modules::Popup0Arg<MenuDialogScene>> {
public:
    // The popup name is this text without a final "Scene", here "MenuDialog", and it must equal
    // the name the scene is registered under.
    static constexpr std::string_view TypeName = "MenuDialogScene";
    static constexpr const char* Tag = "Menu";
    using JournalPopup::JournalPopup;
    // Inheriting constructors does not bring in the base's copy constructor, so copying is spelt
    // out here.
    MenuDialogScene(const MenuDialogScene& o) : JournalPopup(o) {}
    void PopupSetup() override { Write("setup"); }
};

class CardLevelUpDialogScene
    : public JournalPopup<CardLevelUpDialogScene, Modules::Popup1Arg<CardLevelUpDialogScene, int>> {
public:
    static constexpr std::string_view TypeName = "CardLevelUpDialogScene";
    static constexpr const char* Tag = "LevelUp";
    using JournalPopup::JournalPopup;
    CardLevelUpDialogScene(const CardLevelUpDialogScene& o) : JournalPopup(o) {}
    // Popup(1204) ends up as the line "LevelUp.setup 1204".
    void PopupSetup(int card) override { Write("setup " + std::to_string(card)); }
};

class BattleRecordShareDialogScene
    : public JournalPopup<BattleRecordShareDialogScene, Modules::Popup2Arg<BattleRecordShareDialogScene, int, bool>> {
public:
    static constexpr std::string_view TypeName = "BattleRecordShareDialogScene";
    static constexpr const char* Tag = "Share";
    using JournalPopup::JournalPopup;
    BattleRecordShareDialogScene(const BattleRecordShareDialogScene& o) : JournalPopup(o) {}
    // The flag is written as a word: 9 and true give "Share.setup 9 win".
    void PopupSetup(int id, bool win) override { Write("setup " + std::to_string(id) + (win ? " win" : " loss")); }
};

class GuildResultDetailsDialogScene
    : public JournalPopup<GuildResultDetailsDialogScene,
                          Modules::Popup3Arg<GuildResultDetailsDialogScene, int, bool, std::string>> {
public:
    static constexpr std::string_view TypeName = "GuildResultDetailsDialogScene";
    static constexpr const char* Tag = "Guild";
    using JournalPopup::JournalPopup;
    GuildResultDetailsDialogScene(const GuildResultDetailsDialogScene& o) : JournalPopup(o) {}
    // 3, false and "abc" give "Guild.setup 3 false abc". The Guild screen writes lines with the
    // same "Guild." prefix, so a test that uses both must tell them apart by their arguments.
    void PopupSetup(int a, bool b, std::string c) override {
        Write("setup " + std::to_string(a) + (b ? " true " : " false ") + c);
    }
};

// Its set-up throws.
class BrokenDialogScene : public JournalPopup<BrokenDialogScene, Modules::Popup0Arg<BrokenDialogScene>> {
public:
    static constexpr std::string_view TypeName = "BrokenDialogScene";
    static constexpr const char* Tag = "Broken";
    using JournalPopup::JournalPopup;
    BrokenDialogScene(const BrokenDialogScene& o) : JournalPopup(o) {}
    // Throws before writing anything, so no "Broken.setup" line appears. A test looks for "no
    // rows" in the logged error.
    void PopupSetup() override { throw std::runtime_error("no rows"); }
};

// Drawn on the error layer.
class ErrorDialog : public JournalPopup<ErrorDialog, Modules::Popup0Arg<ErrorDialog>> {
public:
    // There is no final "Scene" to drop, so the popup name is the whole text.
    static constexpr std::string_view TypeName = "ErrorDialog";
    static constexpr const char* Tag = "Error";
    using JournalPopup::JournalPopup;
    ErrorDialog(const ErrorDialog& o) : JournalPopup(o) {}
    void PopupSetup() override { Write("setup"); }
};

// A dialog copied from a template object instead of loaded.
class TemplateDialog : public JournalPopup<TemplateDialog, PopupBase> {
public:
    // Differs from the class name: tests ask for the dialog under this text, and the handle's name
    // is compared with it.
    static constexpr std::string_view TypeName = "CommonDialogArg";
    static constexpr const char* Tag = "Template";
    using JournalPopup::JournalPopup;
    TemplateDialog(const TemplateDialog& o) : JournalPopup(o) {}
    // This class derives from PopupBase directly and not from one of the bases with arguments, so
    // it gives its own type name, set-up, unload and object list.
    std::string_view PopupTypeName() const override { return TypeName; }
    // Takes no arguments and writes nothing, so a template dialog's journal has no "setup" line.
    void PopupSetupDirect() override {}
    // No scene was loaded for this dialog, so going away means destroying its own object.
    void Unload() override { GetEngine().Destroy(GetGameObject()); }
    std::vector<eng::GameObject*> GetSceneObjects() const override { return {&GetGameObject()}; }
};

struct PopupParts {
    Modules::CapturedTexture* background = nullptr;
    std::vector<eng::Camera*> cameras;
};

// The popups write to the same journal as the screens of the base fixture, so one list shows how
// the two interleave, for example "Top.hide" before "Menu.setup".
class PopupTest : public ScreenTest {
protected:
    void RegisterPopups() {
        RegisterScenes();
        Popup<MenuDialogScene>("MenuDialog");
        Popup<CardLevelUpDialogScene>("CardLevelUpDialog");
        Popup<BattleRecordShareDialogScene>("BattleRecordShareDialog");
        Popup<GuildResultDetailsDialogScene>("GuildResultDetailsDialog");
        Popup<BrokenDialogScene>("BrokenDialog");
        // The flag puts the popup on the error layer, where its front cameras end up at 92, 95 and
        // 98 instead of 52, 55 and 58.
        Popup<ErrorDialog>("ErrorDialog", true);
    }
    // One root object with the popup, its animated object, the background widget and cameras
    // made at depths 2, 5 and 8, the first of them the root camera.
    template <class T>
    void Popup(const std::string& name, bool errorLayer = false) {
        // The builder runs when the scene loads, after this call has returned, so it captures the
        // flag by value. A popup opened again after its unload is built from new objects.
        engine.RegisterScene(name, [this, errorLayer](eng::Engine& e, eng::Scene&) {
            eng::GameObject& root = e.CreateGameObject(std::string(T::Tag) + "Root");
            root.SetLayer(e.NameToLayer("Active0"));
            T& popup = root.AddComponent<T>(&journal);
            popup.IsErrorLayer = errorLayer;
            Dress(e, root, popup);
        });
    }
    // Shared by the scene builders and the template dialogs. The parts are hung under root, so the
    // popup's one root object carries them.
    void Dress(eng::Engine& e, eng::GameObject& root, PopupBase& popup) {
        eng::GameObject& anim = e.CreateGameObject("Animation", &root.GetTransform());
        anim.SetLayer(e.NameToLayer("Active0"));
        popup.AnimationObject = &anim;
        popup.CapturedTexture = &anim.AddComponent<Modules::CapturedTexture>();
        // Three different depths show that the frame adds an offset to each camera's own depth: 50
        // in front gives 52, 55 and 58, and 20 behind another popup gives 22, 25 and 28.
        for (int depth : {2, 5, 8}) {
            eng::GameObject& cam = e.CreateGameObject("Camera" + std::to_string(depth), &root.GetTransform());
            auto& camera = cam.AddComponent<eng::Camera>();
            camera.SetDepth(static_cast<float>(depth));
            // A culling mask has one bit per layer, so the layer's number is shifted into a bit:
            // number 3 would give 8.
            camera.SetCullingMask(1u << e.NameToLayer("Active0"));
            if (depth == 2) {
                popup.RootCamera = &camera;
            }
        }
    }
    // The two frames let the first screen arrive. A failed ASSERT returns from this helper but not
    // from the test that called it.
    void BootWithPopups() {
        RegisterPopups();
        engine.Boot();
        Frames(2);
        ASSERT_TRUE(Controller().CurrentScene());
    }
    // Takes the root scene's capture camera away, so that the frame's capture service answers.
    void WithoutBlurTexture() {
        // Instance is dereferenced next, so it must exist. The destruction takes effect during the
        // following frame, which is why one is stepped before the second check.
        ASSERT_NE(Modules::BlurTexture::Instance(), nullptr);
        engine.Destroy(*Modules::BlurTexture::Instance());
        Frames(1);
        ASSERT_EQ(Modules::BlurTexture::Instance(), nullptr);
    }
    // Boots with the frame's capture service answering (no capture camera) and holding each
    // request in heldCapture, then asks for the menu popup.
    void OpenMenuHoldingItsCapture() {
        // The request is stored and not answered, which leaves the popup waiting until the test
        // calls heldCapture. A second request would replace the first.
        FrameServices::Current().CaptureBlur = [this](std::function<void(std::shared_ptr<Platform::Engine::Bitmap>)> cb) {
            heldCapture = std::move(cb);
        };
        BootWithPopups();
        WithoutBlurTexture();
        MenuDialogScene::Popup();
    }
    // Empty until a capture has been requested, so tests assert it before calling. Setting it to
    // null drops whatever the callback holds.
    std::function<void(std::shared_ptr<Platform::Engine::Bitmap>)> heldCapture;
    // Steps until no popup animates or waits; the frames it took.
    int Settle(int limit = 100) { return RunUntilIdle(limit); }
    // Reads the live cameras in the list's order, so the popup must still exist. The depths are
    // small whole numbers, which floats hold exactly, so tests may compare them with ==.
    static std::vector<float> Depths(const PopupBase& popup) {
        std::vector<float> depths;
        for (const auto& ref : popup.ActiveCameraList()) {
            depths.push_back(ref.Get()->Depth());
        }
        return depths;
    }
    static float Scale(const PopupBase& popup) { return popup.AnimationObject->GetTransform().LocalScale().x; }
    // Needs a current screen, so it is called after the boot has brought one.
    Modules::SceneBase& Screen() { return *Controller().CurrentScene()->SceneObject(); }
    // Copies the lines from index from to the end: noted at 4 with 7 lines now, it gives the last
    // 3. The index must not pass the present size, so note it after any clearing of the journal.
    std::vector<std::string> Since(std::size_t from) const {
        return {journal.lines.begin() + static_cast<std::ptrdiff_t>(from), journal.lines.end()};
    }
};

}  // namespace FrameTesting
