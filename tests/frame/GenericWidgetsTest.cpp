/*
 * Drives the button, toggle, tips, close-key and path-move widgets on a hand-stepped engine and
 * checks the sounds, texts, materials and positions they produce. The widgets reach sound, text
 * and message output through the global WidgetServices::Current(), which the fixture fills with
 * lambdas that record into its own vectors and clears again afterwards. What a widget does can
 * depend on the frame of the last change, so the Frames calls between steps are part of what is
 * checked.
 */
#include "frame/GenericWidgets.h"

#include "FrameFixture.h"
#include "platform/engine/Transform.h"
#include "platform/engine/tween/PathTween.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace FrameTesting;
using Modules::Common::ButtonHandler;
using Modules::Common::CloseButtonKeyInvoker;
using Modules::Common::SplinePathMove;
using Modules::Common::TipsBehaviour;
using Modules::Common::ToggleBehavior;
using Modules::Common::WidgetServices;

class GenericWidgetsTest : public FrameTest {
protected:
    GenericWidgetsTest() {
        WidgetServices::Current() = {};
        auto& s = WidgetServices::Current();
        s.PlaySe = [this](const std::string& id, float volume, float pan) {
            sounds.push_back(id + "@" + std::to_string(volume) + "/" + std::to_string(pan));
        };
        s.LocalizedText = [](const std::string& key) { return "text of " + key; };
        s.ShowWhiteMessage = [this](const std::string& m) { messages.push_back(m); };
        s.DisabledMaterial = disabled;
        engine.RegisterScene("Root", [](eng::Engine&, eng::Scene&) {});
        engine.Boot();
    }
    // The lambdas hold this, so they must leave the global before the vectors are destroyed; this
    // body runs before the members and the base's engine go.
    ~GenericWidgetsTest() override { WidgetServices::Current() = {}; }

    struct ButtonParts {
        eng::Button* button;
        ButtonHandler* handler;
        eng::Image* image;
        eng::Image* childImage;
    };
    ButtonParts MakeButton() {
        auto& go = engine.CreateGameObject("Button");
        auto* image = &go.AddComponent<eng::Image>();
        auto* button = &go.AddComponent<eng::Button>();
        auto* handler = &go.AddComponent<ButtonHandler>();
        auto& icon = engine.CreateGameObject("Icon", &go.GetTransform());
        auto* childImage = &icon.AddComponent<eng::Image>();
        return {button, handler, image, childImage};
    }

    std::shared_ptr<eng::Material> disabled = std::make_shared<eng::Material>("UI/Grey");
    std::vector<std::string> sounds;
    std::vector<std::string> messages;
};

// Each row gets a fresh button, so listeners and disabled state of one row cannot reach the next.
// The custom text wins over the localization key, and with both empty a disabled press shows
// nothing.
TEST_F(GenericWidgetsTest, ButtonHandlerSoundAndDisabledMessageRules) {
    struct Case {
        const char* name;
        std::string custom;
        std::string key;
        bool disable;
        bool pressSameFrame;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"enabled: sound only", "", "Key_Disabled", false, false, {}},
        {"disabled, custom message first", "Not yet", "Key_Disabled", true, false, {"Not yet"}},
        {"disabled, key text", "", "Key_Disabled", true, false, {"text of Key_Disabled"}},
        {"disabled, no message", "", "", true, false, {}},
        {"pressed in the frame of disabling", "Not yet", "", true, true, {}},
    };
    for (const auto& c : cases) {
        sounds.clear();
        messages.clear();
        auto parts = MakeButton();
        parts.handler->DisabledLocalizationKey = c.key;
        Frames(1);
        ButtonHandler::SetCustomErrorMessage(parts.button->GetGameObject(), c.custom);
        if (c.disable) {
            ButtonHandler::SetCustomEnable(parts.button->GetGameObject(), false, false);
        }
        // A frame must pass between disabling and clicking for the message to appear: the last row
        // skips it and expects none although its custom text is set.
        if (!c.pressSameFrame) {
            Frames(1);
        }
        int listenerCalls = 0;
        auto conn = parts.button->OnClick().Connect([&] { ++listenerCalls; });
        parts.button->Click();
        // The sound is expected once in every row, since SetCustomEnable, unlike SetSilentDisable,
        // does not mute the button.
        EXPECT_EQ(sounds, std::vector<std::string>{"Se_UICommon_Button0@1.000000/0.000000"}) << c.name;
        EXPECT_EQ(messages, c.messages) << c.name;
        EXPECT_EQ(listenerCalls, 1) << c.name;  // listeners still hear a disabled button
        EXPECT_EQ(ButtonHandler::GetCustomEnable(parts.button->GetGameObject()), !c.disable) << c.name;
    }
}

// The second argument picks the reach: false touches the button's own image, true the child's
// image too. Enabling takes the material back to null.
TEST_F(GenericWidgetsTest, CustomEnableSwapsTheMaterialOnTheButtonOrTheWholeTree) {
    auto p = MakeButton();
    Frames(1);
    p.handler->SetCustomEnableInternal(false, false);
    EXPECT_EQ(p.image->GetMaterial(), disabled);
    EXPECT_EQ(p.childImage->GetMaterial(), nullptr);
    p.handler->SetCustomEnableInternal(true, false);
    EXPECT_EQ(p.image->GetMaterial(), nullptr);
    p.handler->SetCustomEnableInternal(false, true);
    EXPECT_EQ(p.image->GetMaterial(), disabled);
    EXPECT_EQ(p.childImage->GetMaterial(), disabled);
    p.handler->SetCustomEnableInternal(true, true);
    EXPECT_EQ(p.childImage->GetMaterial(), nullptr);
}

// Silent disabling greys the child image as well but leaves CustomEnabled true, so that flag
// cannot tell a caller that the button is muted.
TEST_F(GenericWidgetsTest, SilentDisableMutesLaterClicksForGood) {
    auto p = MakeButton();
    Frames(1);
    ButtonHandler::SetSilentDisable(p.button->GetGameObject());
    EXPECT_EQ(p.childImage->GetMaterial(), disabled);
    EXPECT_TRUE(p.handler->CustomEnabled());
    p.button->Click();  // same frame: still heard
    EXPECT_EQ(sounds.size(), 1u);
    Frames(1);
    p.button->Click();
    // Going through disabled and back to enabled must not bring the sound back: the count stays at
    // the 1 from the first click.
    p.handler->SetCustomEnableInternal(false, false);
    p.handler->SetCustomEnableInternal(true, false);
    Frames(1);
    p.button->Click();
    EXPECT_EQ(sounds.size(), 1u);
    EXPECT_TRUE(messages.empty());
}

TEST_F(GenericWidgetsTest, StaticOperationsIgnoreObjectsWithoutAHandler) {
    auto& go = engine.CreateGameObject("Plain");
    ButtonHandler::SetCustomEnable(go, false, true);
    ButtonHandler::SetCustomErrorMessage(go, "x");
    ButtonHandler::SetSilentDisable(go);
    // False is also the answer for an object with no handler, so it does not by itself mean a
    // disabled button.
    EXPECT_FALSE(ButtonHandler::GetCustomEnable(go));
}

// Setup goes straight to the idle state of the given value without raising the event, while a
// later change plays a switch state and raises it once.
TEST_F(GenericWidgetsTest, ToggleSetupIdlesAndASwitchPlaysAndRaisesOnce) {
    auto controller = std::make_shared<eng::AnimatorController>();
    eng::AnimatorLayerData layer{"Base", {}};
    // The behaviour plays states by these names, so the controller needs all four; IdlingOff
    // stands first, so the IdlingOn seen after Setup(true) is one that Setup had to play.
    for (const char* s : {ToggleBehavior::IdlingOff, ToggleBehavior::IdlingOn, ToggleBehavior::SwitchOn, ToggleBehavior::SwitchOff}) {
        eng::AnimatorStateData state;
        state.name = s;
        layer.states.push_back(state);
    }
    controller->layers.push_back(layer);
    auto& go = engine.CreateGameObject("Switch");
    auto& toggle = go.AddComponent<eng::Toggle>();
    auto& animator = go.AddComponent<eng::Animator>();
    animator.SetController(controller);
    auto& behaviour = go.AddComponent<ToggleBehavior>();
    std::vector<bool> raised;
    auto conn = behaviour.OnSwitchEvent().Connect([&](bool on) { raised.push_back(on); });
    behaviour.Setup(true);
    EXPECT_TRUE(behaviour.IsOn());
    EXPECT_TRUE(animator.GetCurrentAnimatorStateInfo(0).IsName(ToggleBehavior::IdlingOn));
    EXPECT_TRUE(raised.empty());
    behaviour.OnSwitch(true);  // already shown
    EXPECT_TRUE(raised.empty());
    // The change is made on the eng::Toggle, not on the behaviour, which shows that the behaviour
    // follows the toggle on its object.
    toggle.SetIsOn(false);
    EXPECT_EQ(raised, std::vector<bool>{false});
    EXPECT_TRUE(animator.GetCurrentAnimatorStateInfo(0).IsName(ToggleBehavior::SwitchOff));
    toggle.SetIsOn(true);
    EXPECT_EQ(raised, (std::vector<bool>{false, true}));
    EXPECT_TRUE(animator.GetCurrentAnimatorStateInfo(0).IsName(ToggleBehavior::SwitchOn));
}

class TipsTest : public GenericWidgetsTest {
protected:
    // The panel's parts are wired here because the panel sets itself up in the first frame; a test
    // must likewise set LoadTips before calling Frames.
    TipsTest() {
        auto& go = engine.CreateGameObject("Tips");
        text = &go.AddComponent<eng::Text>();
        left = &engine.CreateGameObject("Left", &go.GetTransform()).AddComponent<eng::Button>();
        right = &engine.CreateGameObject("Right", &go.GetTransform()).AddComponent<eng::Button>();
        tips = &go.AddComponent<TipsBehaviour>();
        tips->_tipsText = text;
        tips->_leftButton = left;
        tips->_rightButton = right;
    }
    eng::Text* text;
    eng::Button* left;
    eng::Button* right;
    TipsBehaviour* tips;
};

TEST_F(TipsTest, StartsAtARandomTipAndTheButtonsWrapAround) {
    WidgetServices::Current().LoadTips = [] { return std::vector<std::string>{"t0", "t1", "t2", "t3", "t4"}; };
    // Pins the random start to index 0 of 5: left then steps to 4, right back to 0, four more
    // rights to 4 and a fifth to 0.
    WidgetServices::Current().RandomIndex = [](int count) {
        EXPECT_EQ(count, 5);
        return 0;
    };
    Frames(1);
    EXPECT_EQ(text->GetText(), "t0");
    left->Click();
    EXPECT_EQ(text->GetText(), "t4");
    right->Click();
    EXPECT_EQ(text->GetText(), "t0");
    for (int i = 0; i < 4; ++i) {
        right->Click();
    }
    EXPECT_EQ(text->GetText(), "t4");
    right->Click();
    EXPECT_EQ(text->GetText(), "t0");
}

TEST_F(TipsTest, AFailedLoadLeavesThePanelEmptyUntilALaterSetupSucceeds) {
    bool fail = true;
    WidgetServices::Current().LoadTips = [&]() -> std::vector<std::string> {
        if (fail) {
            throw std::runtime_error("no tips file");
        }
        return {"only"};
    };
    Frames(1);
    EXPECT_FALSE(tips->IsSetup());
    right->Click();
    EXPECT_EQ(text->GetText(), "");
    // The panel swallows the loader's exception: it reaches neither the test nor the engine's
    // error log, and IsSetup stays false so that a later call can try again.
    EXPECT_TRUE(errors.empty());
    fail = false;
    tips->SetTips(true);  // sets up first, then steps on (one tip wraps onto itself)
    EXPECT_TRUE(tips->IsSetup());
    EXPECT_EQ(text->GetText(), "only");
}

TEST_F(TipsTest, AnEmptyListShowsNothing) {
    WidgetServices::Current().LoadTips = [] { return std::vector<std::string>{}; };
    Frames(1);
    // An empty list counts as set up, unlike a failed load, and the right button must cope with
    // having no tip to step to.
    EXPECT_TRUE(tips->IsSetup());
    right->Click();
    EXPECT_EQ(text->GetText(), "");
}

TEST_F(GenericWidgetsTest, CloseButtonKeyInvokerPressesTheButtonOnItsObject) {
    auto& go = engine.CreateGameObject("Close");
    auto& button = go.AddComponent<eng::Button>();
    auto& invoker = go.AddComponent<CloseButtonKeyInvoker>();
    int clicks = 0;
    auto conn = button.OnClick().Connect([&] { ++clicks; });
    invoker.InvokeButton();
    EXPECT_EQ(clicks, 1);
    auto& bare = engine.CreateGameObject("Bare").AddComponent<CloseButtonKeyInvoker>();
    bare.InvokeButton();  // no button: nothing
    EXPECT_EQ(bare.CloseButton(), nullptr);
}

TEST_F(GenericWidgetsTest, SplineMoveWithAnOverrideHasFiveControlsAndArrivesAtTheLastPoint) {
    auto& holder = engine.CreateGameObject("Path");
    auto& move = holder.AddComponent<SplinePathMove>();
    std::vector<eng::ObjectRef<eng::GameObject>> points;
    for (eng::Vector3 p : {eng::Vector3{0, 0, 0}, eng::Vector3{10, 0, 0}, eng::Vector3{10, 10, 0}}) {
        auto& point = engine.CreateGameObject("P", &holder.GetTransform());
        point.GetTransform().SetPosition(p);
        points.emplace_back(&point);
    }
    move._dataHolder = &holder.AddComponent<Modules::PathMoveDataHolder>(
        std::move(points), eng::AnimationCurve::Linear(0, 0, 1, 1), 0.5f);
    auto& mover = engine.CreateGameObject("Mover");
    mover.GetTransform().SetPosition({-5, -5, 0});
    int done = 0;
    move.Move(mover, [&] { ++done; }, true);
    // Three points become five controls. With the override the first two are the mover's place at
    // the call instead of the path's start at the origin, and the last is the final point;
    // controls 2 and 3 are not checked.
    const auto controls = move.ControlList(false);
    ASSERT_EQ(controls.size(), 5u);
    EXPECT_EQ(controls[0], (eng::Vector3{-5, -5, 0}));
    EXPECT_EQ(controls[1], (eng::Vector3{-5, -5, 0}));
    EXPECT_EQ(controls[4], (eng::Vector3{10, 10, 0}));
    Frames(8, 0.1f);
    EXPECT_EQ(done, 1);
    EXPECT_NEAR(mover.GetTransform().Position().x, 10, 1e-3);
    EXPECT_NEAR(mover.GetTransform().Position().y, 10, 1e-3);
    // The override stays for later moves.
    move.Move(mover, {}, false);
    // The mover stands at (10, 10, 0) by now, so this value is the stored start and not a fresh
    // reading of its position.
    EXPECT_EQ(move.ControlList(false)[0], (eng::Vector3{-5, -5, 0}));
}

}  // namespace
