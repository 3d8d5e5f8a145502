/*
 * Drives the input module as a player would: touches are queued in the engine's event system, a
 * frame is stepped, and counters on two canvas images tell which pointer events got through. The
 * filters tried are a disable flag, a white list and the cancellation of a frame, none of which
 * may stop the mouse. The last two tests need no engine and feed times and axis values straight
 * into NavigationRepeat.
 */
#include "frame/ZorvaneStandaloneInputModule.h"

#include "FrameFixture.h"
#include "platform/engine/input/EventSystem.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Widgets.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace FrameTesting;
using Modules::ZorvaneStandaloneInputModule;

// Counts what reaches its object.
class Probe : public eng::Cloneable<Probe>, public eng::IPointerDownHandler, public eng::IPointerUpHandler,
              public eng::IPointerClickHandler {
public:
    Probe() = default;
    // Leaves the counters out of the copy: the bases are built afresh and the counts take their
    // initialisers, so a clone starts at zero whatever its source has counted.
    Probe(const Probe& o) : Cloneable(o), eng::IPointerDownHandler(), eng::IPointerUpHandler(), eng::IPointerClickHandler() {}
    void OnPointerDown(eng::PointerEventData&) override { ++downs; }
    void OnPointerUp(eng::PointerEventData&) override { ++ups; }
    void OnPointerClick(eng::PointerEventData&) override { ++clicks; }
    int downs = 0, ups = 0, clicks = 0;
};

// Cancels in its first run, which comes before the input step of its frame.
class CancelOnStart : public eng::Cloneable<CancelOnStart> {
public:
    // Has to be set before the next step, because Start uses it without a check. The tests assign
    // it right after AddComponent, and Start runs within the following step.
    ZorvaneStandaloneInputModule* module = nullptr;
    void Start() override { module->CancelTouchEvents(); }
};

class InputModuleTest : public FrameTest {
protected:
    // The screen's centre is (100, 50), so the offsets of -50 and 50 put the 40-unit images around
    // (50, 50) and (150, 50). They span x 30 to 70 and 130 to 170, so a touch at one can't hit the
    // other.
    InputModuleTest() {
        engine.GetDevice().SetScreenSize(200, 100);
        engine.RegisterScene("Root", [](eng::Engine&, eng::Scene&) {});
        engine.Boot();
        module = &engine.CreateGameObject("EventSystem").AddComponent<ZorvaneStandaloneInputModule>();
        auto& canvas = engine.CreateGameObject("Canvas");
        canvas.AddComponent<eng::RectTransform>();
        canvas.AddComponent<eng::Canvas>();
        left = MakeProbe("Left", canvas, {-50, 0});
        right = MakeProbe("Right", canvas, {50, 0});
        Frames(1);
    }
    Probe* MakeProbe(const char* name, eng::GameObject& parent, eng::Vector2 offset) {
        auto& o = engine.CreateGameObject(name, &parent.GetTransform());
        auto& r = o.AddComponent<eng::RectTransform>();
        r.SetSizeDelta({40, 40});
        r.SetAnchoredPosition(offset);
        o.AddComponent<eng::Image>();
        return &o.AddComponent<Probe>();
    }
    // One call is one frame: the touch is queued first so that the step after it handles it. The
    // delta is the time that frame adds, which lets a test set the gap between presses.
    void Touch(eng::TouchPhase phase, eng::Vector2 at, float delta = 0.05f, int id = 0) {
        engine.Extension<eng::EventSystem>().QueueTouch(id, phase, at);
        engine.Step(delta);
    }
    static constexpr eng::Vector2 LeftAt{50, 50};
    static constexpr eng::Vector2 RightAt{150, 50};

    ZorvaneStandaloneInputModule* module = nullptr;
    Probe* left = nullptr;
    Probe* right = nullptr;
};

TEST_F(InputModuleTest, StartsWithoutFilters) {
    EXPECT_FALSE(module->DisableTouchEvents());
    EXPECT_EQ(module->EventWhiteList(), nullptr);
    EXPECT_EQ(module->CancelTouchTime(), 0);
    EXPECT_EQ(module->CancelTouchFrame(), 0);
    EXPECT_EQ(module->m_HorizontalAxis, "Horizontal");
    EXPECT_EQ(module->m_SubmitButton, "Submit");
    EXPECT_FLOAT_EQ(module->m_InputActionsPerSecond, 10);
    EXPECT_FLOAT_EQ(module->m_RepeatDelay, 0.5f);
    Touch(eng::TouchPhase::Began, LeftAt);
    Touch(eng::TouchPhase::Ended, LeftAt);
    EXPECT_EQ(left->clicks, 1);
}

TEST_F(InputModuleTest, CancellationTable) {
    enum class When { PressInCancelFrame, HeldAcrossCancel, PressInFrameAfter };
    const struct {
        When when;
        int downs, ups, clicks;
    } cases[] = {
        {When::PressInCancelFrame, 0, 0, 0},  // the press hits nothing
        {When::HeldAcrossCancel, 1, 1, 0},    // pointer-up to the pressed button, never a click
        {When::PressInFrameAfter, 1, 1, 1},
    };
    for (const auto& c : cases) {
        left->downs = left->ups = left->clicks = 0;
        switch (c.when) {
            case When::PressInCancelFrame: {
                // Start runs inside the step that Touch makes, ahead of input, so the cancellation
                // and the press share a frame. The frame check below proves it.
                engine.CreateGameObject("Cancel").AddComponent<CancelOnStart>().module = module;
                Touch(eng::TouchPhase::Began, LeftAt);
                EXPECT_EQ(module->CancelTouchFrame(), engine.GetTime().FrameCount());
                Touch(eng::TouchPhase::Ended, LeftAt);
                break;
            }
            case When::HeldAcrossCancel:
                Touch(eng::TouchPhase::Began, LeftAt);
                Frames(2, 0.05f);
                module->CancelTouchEvents();
                Frames(2, 0.05f);
                Touch(eng::TouchPhase::Ended, LeftAt);
                break;
            case When::PressInFrameAfter:
                // Called between steps, so the cancellation belongs to the frame already finished
                // and the press falls in the next one, which it doesn't touch.
                module->CancelTouchEvents();
                Touch(eng::TouchPhase::Began, LeftAt);
                Touch(eng::TouchPhase::Ended, LeftAt);
                break;
        }
        EXPECT_EQ(left->downs, c.downs) << static_cast<int>(c.when);
        EXPECT_EQ(left->ups, c.ups) << static_cast<int>(c.when);
        EXPECT_EQ(left->clicks, c.clicks) << static_cast<int>(c.when);
        Frames(2, 0.05f);
    }
}

TEST_F(InputModuleTest, WhiteListLetsOnlyListedObjectsBeHit) {
    const ZorvaneStandaloneInputModule::WhiteList list{&right->GetGameObject()};
    module->SetEventWhiteList(&list);
    Touch(eng::TouchPhase::Began, LeftAt);
    Touch(eng::TouchPhase::Ended, LeftAt);
    Touch(eng::TouchPhase::Began, RightAt);
    Touch(eng::TouchPhase::Ended, RightAt);
    EXPECT_EQ(left->downs + left->ups + left->clicks, 0);
    EXPECT_EQ(right->clicks, 1);
    module->SetEventWhiteList(nullptr);
    Touch(eng::TouchPhase::Began, LeftAt);
    Touch(eng::TouchPhase::Ended, LeftAt);
    EXPECT_EQ(left->clicks, 1);
}

TEST_F(InputModuleTest, DisabledTouchesMissButTheMouseIgnoresEveryFilter) {
    module->SetDisableTouchEvents(true);
    const ZorvaneStandaloneInputModule::WhiteList list{};
    module->SetEventWhiteList(&list);
    Touch(eng::TouchPhase::Began, LeftAt);
    Touch(eng::TouchPhase::Ended, LeftAt);
    EXPECT_EQ(left->downs, 0);
    // Adds the third filter in the very frame of the mouse press, so the flag, an empty list and a
    // cancellation all apply at once and the click must still arrive.
    engine.CreateGameObject("Cancel").AddComponent<CancelOnStart>().module = module;
    Touch(eng::TouchPhase::Began, LeftAt, 0.05f, ZorvaneStandaloneInputModule::MouseLeft);
    Touch(eng::TouchPhase::Ended, LeftAt, 0.05f, ZorvaneStandaloneInputModule::MouseLeft);
    EXPECT_EQ(left->clicks, 1);
}

TEST_F(InputModuleTest, DoubleClickCountsWithinTheWindowOnTheMouseOnly) {
    const struct {
        int pointer;
        float gap;
        int second;
    } cases[] = {
        {ZorvaneStandaloneInputModule::MouseLeft, 0.25f, 2},
        {ZorvaneStandaloneInputModule::MouseLeft, 0.35f, 1},
        {0, 0.25f, 1},  // each touch has a fresh record
    };
    for (const auto& c : cases) {
        Frames(1, 1.0f);  // far from any earlier press
        Touch(eng::TouchPhase::Began, LeftAt, 0.05f, c.pointer);
        EXPECT_EQ(module->ClickCount(c.pointer), 1);
        // The release frame takes the gap less 0.05 s and the second press frame the other 0.05 s,
        // so the presses lie exactly the gap apart: 0.20 + 0.05 = 0.25 s counts as a double click,
        // 0.30 + 0.05 = 0.35 s doesn't.
        Touch(eng::TouchPhase::Ended, LeftAt, c.gap - 0.05f, c.pointer);
        Touch(eng::TouchPhase::Began, LeftAt, 0.05f, c.pointer);
        EXPECT_EQ(module->ClickCount(c.pointer), c.second) << c.pointer << " " << c.gap;
        Touch(eng::TouchPhase::Ended, LeftAt, 0.05f, c.pointer);
    }
    // A press on another object starts counting again.
    Frames(1, 1.0f);
    const int mouse = ZorvaneStandaloneInputModule::MouseLeft;
    Touch(eng::TouchPhase::Began, LeftAt, 0.05f, mouse);
    Touch(eng::TouchPhase::Ended, LeftAt, 0.05f, mouse);
    // Comes 0.1 s after the first press, well inside the window, so only the change of object can
    // bring the count back to 1.
    Touch(eng::TouchPhase::Began, RightAt, 0.05f, mouse);
    EXPECT_EQ(module->ClickCount(mouse), 1);
}

}  // namespace

namespace {

TEST(NavigationRepeat, HeldAxisMovesOnceThenAfterTheDelayThenAtTheRate) {
    Modules::NavigationRepeat nav;
    std::vector<int> movedAtFrame;
    // Held right from frame 0, frames of 0.03 s (no frame falls on a due time), the press in frame 0.
    for (int frame = 0; frame < 40; ++frame) {
        const double now = 1.0 + frame * 0.03;
        // The rate of 10 a second makes a repeat due 0.1 s after the last move. After the move at
        // 0.51 s that is 0.61 s: frame 20 is at 0.60 s, too early, and frame 21 at 0.63 s moves.
        // Hence the steady spacing of four frames.
        if (nav.Step(1, 0, frame == 0, false, now, 0.5f, 10) != Modules::MoveDirection::None) {
            movedAtFrame.push_back(frame);
        }
    }
    // 0, then past 0.5 s (0.51 s), then past each 0.1 s after the last move (0.63 s, 0.75 s, ...).
    EXPECT_EQ(movedAtFrame, (std::vector<int>{0, 17, 21, 25, 29, 33, 37}));
}

TEST(NavigationRepeat, ReleaseResetsAndSmallAxesStayInTheDeadZone) {
    Modules::NavigationRepeat nav;
    EXPECT_EQ(nav.Step(0, 1, false, true, 1.0, 0.5f, 10), Modules::MoveDirection::Up);
    EXPECT_EQ(nav.Step(0, 0, false, false, 1.01, 0.5f, 10), Modules::MoveDirection::None);
    EXPECT_EQ(nav.ConsecutiveMoveCount(), 0);
    EXPECT_EQ(nav.Step(-1, 0, true, false, 1.02, 0.5f, 10), Modules::MoveDirection::Left);  // a new press: at once
    // Almost four seconds have passed since the last move, so it's the small axis values and not
    // the delay that stop this one. The count of 0 shows that they are treated like a release.
    EXPECT_EQ(nav.Step(0.3f, 0.3f, false, false, 5.0, 0.5f, 10), Modules::MoveDirection::None);
    EXPECT_EQ(nav.ConsecutiveMoveCount(), 0);
}

}  // namespace
