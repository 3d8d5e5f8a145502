/*
 * Checks how the event system turns pointer input into calls on UI objects. The fixture's pointer
 * feeds presses, moves and releases; the event system finds the topmost raycast target, lets
 * connected filters change or cancel the frame's touches, and calls the nearest handler at or
 * above the target. Probe components write what they receive into a shared journal, so a test can
 * compare the exact calls, their order and their positions. Offsets are measured from the canvas
 * centre, which lies at (100, 50) on the screen.
 */
#include "../ui/UiFixture.h"
#include "platform/engine/render/Camera.h"

#include <functional>

namespace EngineTesting {
namespace {

// Writes every pointer call it gets into the journal.
class PointerProbe : public eng::Cloneable<PointerProbe>,
                     public eng::IPointerDownHandler,
                     public eng::IPointerUpHandler,
                     public eng::IPointerClickHandler,
                     public eng::IBeginDragHandler,
                     public eng::IDragHandler,
                     public eng::IEndDragHandler {
public:
    explicit PointerProbe(Journal* j) : _j(j) {}
    // A clone reports to the same journal, which must outlive both.
    PointerProbe(const PointerProbe& o) : eng::Cloneable<PointerProbe>(o), _j(o._j) {}
    void OnPointerDown(eng::PointerEventData& d) override { Write("Down", d); }
    void OnPointerUp(eng::PointerEventData& d) override { Write("Up", d); }
    void OnPointerClick(eng::PointerEventData& d) override { Write("Click", d); }
    void OnBeginDrag(eng::PointerEventData& d) override { Write("BeginDrag", d); }
    void OnDrag(eng::PointerEventData& d) override { Write("Drag", d); }
    void OnEndDrag(eng::PointerEventData& d) override { Write("EndDrag", d); }

private:
    // Joins object name, call and whole pixels, as in Pad.Down@100,50, so that one string
    // comparison covers the receiver, the kind of call and the place. Fractions of a pixel are cut
    // off.
    void Write(const char* what, const eng::PointerEventData& d) {
        _j->Add(GetGameObject().Name() + "." + what + "@" + std::to_string(static_cast<int>(d.position.x)) + "," +
                std::to_string(static_cast<int>(d.position.y)));
    }
    Journal* _j;
};

// A full-screen blocker that lets taps through a hole (in screen pixels).
class HoledBlocker : public eng::Cloneable<HoledBlocker, eng::Image> {
public:
    eng::Rect hole;
    // Answering false inside the hole makes the raycast pass on to what lies below. The camera is
    // ignored because the hole is given in screen pixels.
    bool IsRaycastLocationValid(eng::Vector2 screen, const eng::Camera*) const override { return !hole.Contains(screen); }
};

class EventSystemTest : public UiTest {};

TEST_F(EventSystemTest, PressReleaseAndDragReachTheHandlerWithPointerData) {
    // Centred on (100, 50), the pad covers x 50 to 150 and y 20 to 80, so all points below lie on
    // it.
    eng::GameObject& pad = MakeImage("Pad", *canvas, {100, 60});
    pad.AddComponent<PointerProbe>(&journal);
    pointer.TapAt({100, 50});
    // The move to (65, 30) is 5 pixels and too short to start a drag; at (80, 30), 20 pixels from
    // the press, BeginDrag and Drag come together. The release sends Up before EndDrag and no
    // Click, although it is over the same object.
    pointer.DragAlong({{60, 30}, {65, 30}, {80, 30}, {90, 40}});
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"Pad.Down@100,50", "Pad.Up@100,50", "Pad.Click@100,50",
                                                       "Pad.Down@60,30", "Pad.BeginDrag@80,30", "Pad.Drag@80,30",
                                                       "Pad.Drag@90,40", "Pad.Up@90,40", "Pad.EndDrag@90,40"}));
}

TEST_F(EventSystemTest, PressOnAChildWithoutHandlersGoesToTheNearestHandlerAbove) {
    eng::GameObject& card = MakeImage("Card", *canvas, {100, 60});
    card.AddComponent<PointerProbe>(&journal);
    // The icon lies on top and takes the raycast but has no handler, so the event climbs to Card.
    MakeImage("Icon", card, {20, 20});
    pointer.TapAt({100, 50});
    EXPECT_EQ(journal.FirstOf("Card.Click"), (std::vector<std::string>{"Card.Click@100,50"}));
}

TEST_F(EventSystemTest, ReleaseOverAnotherObjectGivesNoClick) {
    eng::GameObject& left = MakeImage("Left", *canvas, {50, 50}, {-50, 0});
    left.AddComponent<PointerProbe>(&journal);
    MakeImage("Right", *canvas, {50, 50}, {50, 0}).AddComponent<PointerProbe>(&journal);
    pointer.Press({50, 50});
    // The release jumps 100 pixels without a Move, so no drag starts. Up goes to the pressed
    // object and not to the one under the pointer, and Right gets nothing.
    pointer.Release({150, 50});
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"Left.Down@50,50", "Left.Up@150,50"}));
}

TEST_F(EventSystemTest, AFullScreenBlockerStopsAPressAndAHoledOneLetsTheHoleThrough) {
    int clicks = 0;
    MakeButton("Button", *canvas, {40, 40}, {0, 0}, &clicks);
    eng::GameObject& blocker = MakeRect("Blocker", *canvas, {0, 0});
    // Made after the button, the blocker lies above it and, once stretched, covers the whole
    // canvas.
    blocker.GetComponent<eng::RectTransform>()->StretchToParent();
    auto& holed = blocker.AddComponent<HoledBlocker>();
    pointer.TapAt({100, 50});
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(Events().Raycast({100, 50}), &blocker);

    // Given as x, y, width and height: the hole covers 90 to 110 by 40 to 60, less than the
    // button's 80 to 120, which leaves (85, 50) on the button but blocked.
    holed.hole = {90, 40, 20, 20};
    pointer.TapAt({100, 50});
    EXPECT_EQ(clicks, 1);
    pointer.TapAt({85, 50});  // on the button, outside the hole
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, TopmostTargetGoesByCameraDepthThenHierarchy) {
    auto camera = [&](const char* name, float depth) -> eng::Camera& {
        auto& c = engine.CreateGameObject(name).AddComponent<eng::Camera>();
        c.SetDepth(depth);
        return c;
    };
    eng::Camera& high = camera("High", 5);
    eng::Camera& low = camera("Low", 1);
    // Made first but seen through the higher camera.
    eng::GameObject& front = MakeImage("Front", MakeCanvas("FrontCanvas", &high), {50, 50});
    eng::GameObject& back = MakeImage("Back", MakeCanvas("BackCanvas", &low), {50, 50});
    EXPECT_EQ(Events().Raycast({100, 50}), &front);
    // The new depth counts in the very next raycast, without a frame in between; 0 now lies below
    // Low's 1.
    high.SetDepth(0);
    EXPECT_EQ(Events().Raycast({100, 50}), &back);
    // Overlay canvases lie above every camera; within one, later siblings lie on top.
    eng::GameObject& first = MakeImage("First", *canvas, {10, 10});
    EXPECT_EQ(Events().Raycast({100, 50}), &first);
    eng::GameObject& second = MakeImage("Second", *canvas, {10, 10});
    EXPECT_EQ(Events().Raycast({100, 50}), &second);
    second.GetTransform().SetAsFirstSibling();
    EXPECT_EQ(Events().Raycast({100, 50}), &first);
    // Not raycast targets and inactive objects are passed over.
    first.GetComponent<eng::Image>()->SetRaycastTarget(false);
    EXPECT_EQ(Events().Raycast({100, 50}), &second);
    second.SetActive(false);
    // With First no target and Second inactive, the raycast goes past the overlay canvas to the
    // camera canvases, where Back wins with depth 1 over 0.
    EXPECT_EQ(Events().Raycast({100, 50}), &back);
    // The 50-pixel images cover x 75 to 125, so nothing lies at (5, 5).
    EXPECT_EQ(Events().Raycast({5, 5}), nullptr);
}

TEST_F(EventSystemTest, ACanvasGroupThatDoesNotBlockLetsTapsThroughAndScalesAlpha) {
    int clicks = 0;
    MakeButton("Button", *canvas, {40, 40}, {0, 0}, &clicks);
    eng::GameObject& overlay = MakeImage("Overlay", *canvas, {100, 100});
    auto& group = overlay.AddComponent<eng::CanvasGroup>();
    group.SetAlpha(0.5f);
    group.SetBlocksRaycasts(false);
    overlay.GetComponent<eng::Image>()->SetAlpha(0.5f);
    // The image's own alpha times the group's: 0.5 * 0.5 = 0.25.
    EXPECT_FLOAT_EQ(overlay.GetComponent<eng::Image>()->EffectiveAlpha(), 0.25f);
    pointer.TapAt({100, 50});
    EXPECT_EQ(clicks, 1);
    // Now the overlay takes the raycast; it has no click handler, and the tap is not passed on to
    // the button below.
    group.SetBlocksRaycasts(true);
    pointer.TapAt({100, 50});
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, FiltersDisableWhiteListOrCancelTheFramesTouches) {
    int a = 0;
    int b = 0;
    eng::GameObject& left = MakeButton("A", *canvas, {50, 50}, {-50, 0}, &a);
    MakeButton("B", *canvas, {50, 50}, {50, 0}, &b);
    enum class Mode { Off, Disable, WhiteListA, CancelAll } mode = Mode::Off;
    // The filter runs once the touches have their targets and before the handlers are called, so
    // its changes decide what arrives. It reads mode by reference, which lets one connection serve
    // all cases.
    auto filter = Events().Filters().Connect([&](eng::InputFrame& frame) {
        switch (mode) {
            case Mode::Off: break;
            case Mode::Disable: frame.enabled = false; break;
            case Mode::WhiteListA:
                for (auto& t : frame.touches) {
                    // Compares with the button object itself, so a touch whose target is a child
                    // of it would be cancelled too.
                    t.cancelled = t.target != &left;
                }
                break;
            case Mode::CancelAll: frame.CancelAll(); break;
        }
    });
    struct Case {
        Mode mode;
        int a, b;  // clicks after tapping both
    };
    const Case cases[] = {{Mode::Off, 1, 1}, {Mode::Disable, 0, 0}, {Mode::WhiteListA, 1, 0}, {Mode::CancelAll, 0, 0}};
    for (const auto& c : cases) {
        a = b = 0;
        mode = c.mode;
        pointer.TapAt({50, 50});
        pointer.TapAt({150, 50});
        EXPECT_EQ(a, c.a) << static_cast<int>(c.mode);
        EXPECT_EQ(b, c.b) << static_cast<int>(c.mode);
    }
    // A release cancelled after the press went through ends the press without a click.
    mode = Mode::Off;
    a = 0;
    pointer.Press({50, 50});
    mode = Mode::CancelAll;
    pointer.Release({50, 50});
    EXPECT_EQ(a, 0);
    EXPECT_FALSE(Events().IsPointerDown(0));
}

TEST_F(EventSystemTest, TheBackKeyIsDownOnlyInTheFrameItWentDown) {
    struct Watcher : eng::Cloneable<Watcher> {
        std::vector<bool> seen;
        void Update() override { seen.push_back(GetEngine().Extension<eng::EventSystem>().BackKeyDown()); }
    };
    auto& w = engine.CreateGameObject("W").AddComponent<Watcher>();
    Frames(1);
    pointer.PressBackKey();
    Frames(1);
    // PressBackKey runs a frame itself, which accounts for the third Update: false before, true in
    // the frame of the press, false in the one after.
    EXPECT_EQ(w.seen, (std::vector<bool>{false, true, false}));
}

TEST_F(EventSystemTest, PressObjectHitsTheCentreOfItsRectangle) {
    eng::GameObject& pad = MakeImage("Pad", *canvas, {20, 10}, {40, 20});
    pad.AddComponent<PointerProbe>(&journal);
    pointer.PressObject(pad);
    // The pad's centre is (100 + 40, 50 + 20) = (140, 70); releasing there gives the first click
    // and TapObject the second.
    pointer.Release({140, 70});
    pointer.TapObject(pad);
    EXPECT_EQ(journal.FirstOf("Pad.Down"), (std::vector<std::string>{"Pad.Down@140,70"}));
    EXPECT_EQ(journal.Count("Pad.Click@140,70"), 2u);
}

// Writes each drop it gets into the journal.
class DropProbe : public eng::Cloneable<DropProbe>, public eng::IDropHandler {
public:
    explicit DropProbe(Journal* j) : _j(j) {}
    DropProbe(const DropProbe& o) : eng::Cloneable<DropProbe>(o), IDropHandler(), _j(o._j) {}
    void OnDrop(eng::PointerEventData& d) override {
        _j->Add(GetGameObject().Name() + ".Drop@" + std::to_string(static_cast<int>(d.position.x)) + "," +
                std::to_string(static_cast<int>(d.position.y)) + " from " + (d.pointerDrag ? d.pointerDrag->Name() : "none"));
    }

private:
    Journal* _j;
};

// The drag and drop of two icons with a floating picture over the target: the drop goes to the
// topmost raycast target at the release (or the nearest drop handler above it), before the dragged
// object's end; a picture that is no raycast target does not hide the target.
class EventSystemDropTest : public EventSystemTest {
protected:
    EventSystemDropTest() {
        // The offsets put Source at (40, 50) and, further down, Target at (160, 50), the points
        // used in the cases.
        source = &MakeImage("Source", *canvas, {40, 40}, {-60, 0});
        source->AddComponent<PointerProbe>(&journal);
        source->AddComponent<DropProbe>(&journal);
        target = &MakeImage("Target", *canvas, {40, 40}, {60, 0});
        target->AddComponent<DropProbe>(&journal);
        // A child without a handler of its own: its drops go to the target.
        MakeImage("TargetFace", *target, {20, 20});
        floating = &MakeImage("Floating", *canvas, {60, 60}, {60, 0});
        floating->GetComponent<eng::Image>()->SetRaycastTarget(false);
    }
    // Keeps the journal's order, so the result shows whether a drop came before the end of the
    // drag, and leaves out presses, clicks and moves.
    std::vector<std::string> DropsAndEnds() const {
        std::vector<std::string> out;
        for (const auto& line : journal.lines) {
            if (line.find("Drop") != std::string::npos || line.find("EndDrag") != std::string::npos) out.push_back(line);
        }
        return out;
    }
    eng::GameObject* source = nullptr;
    eng::GameObject* target = nullptr;
    eng::GameObject* floating = nullptr;
};

TEST_F(EventSystemDropTest, AReleaseOverTheTargetDropsThereBeforeTheDragEnds) {
    pointer.DragOnto(*source, *target);
    EXPECT_EQ(DropsAndEnds(), (std::vector<std::string>{"Target.Drop@160,50 from Source", "Source.EndDrag@160,50"}));
}

TEST_F(EventSystemDropTest, WhereTheReleaseLandsDecidesTheDrop) {
    struct Case {
        const char* what;
        std::function<void()> act;
        std::vector<std::string> expected;
    };
    // In the third case the drop reaches no handler: the picture takes the raycast, neither it nor
    // its parents handle drops, and the target beneath it is not asked.
    const Case cases[] = {
        {"over empty space: the drag only ends",
         [&] { pointer.DragAlong({{40, 50}, {60, 50}, {100, 90}}); },
         {"Source.EndDrag@100,90"}},
        {"over the dragged object itself: its own drop handler",
         [&] { pointer.DragAlong({{40, 50}, {55, 50}, {40, 55}}); },
         {"Source.Drop@40,55 from Source", "Source.EndDrag@40,55"}},
        {"a raycast-blocking picture on top takes the drop",
         [&] {
             floating->GetComponent<eng::Image>()->SetRaycastTarget(true);
             pointer.DragOnto(*source, *target);
             // Put back, because all cases run on the same fixture objects.
             floating->GetComponent<eng::Image>()->SetRaycastTarget(false);
         },
         {"Source.EndDrag@160,50"}},
        {"a press with no drag drops nothing",
         [&] { pointer.TapObject(*target); },
         {}},
    };
    for (const Case& c : cases) {
        journal.lines.clear();
        c.act();
        EXPECT_EQ(DropsAndEnds(), c.expected) << c.what;
    }
}

TEST_F(EventSystemDropTest, ACancelledReleaseEndsTheDragWithoutADrop) {
    bool cancel = false;
    auto filter = Events().Filters().Connect([&](eng::InputFrame& frame) {
        if (cancel) frame.CancelAll();
    });
    pointer.Press({40, 50});
    // These 20 pixels start the drag while the filter still lets touches through, so that the
    // cancelled release has a drag to end.
    pointer.Move({60, 50});
    pointer.Move({160, 50});
    cancel = true;
    pointer.Release({160, 50});
    EXPECT_EQ(DropsAndEnds(), (std::vector<std::string>{"Source.EndDrag@160,50"}));
}

}  // namespace
}  // namespace EngineTesting
