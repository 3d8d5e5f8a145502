/*
 * Tests four small components: a gauge that sets the width of its rectangle, a listener that
 * passes drag data on, and two that clean up after an effect has been shown once. The gauge and
 * the listener answer at once, so their tests only call and compare. The two effect tests step the
 * engine in tenths of a second and check shortly before and shortly after the expected end, which
 * leaves room for rounding in the summed time.
 */
#include "frame/SmallWidgets.h"

#include "FrameFixture.h"
#include "platform/engine/input/EventSystem.h"
#include "platform/engine/render/ParticleSystem.h"
#include "platform/engine/ui/Graphic.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace FrameTesting;
using Modules::Common::MaskSlider;
using Modules::Common::OnDragEventListener;
using Modules::Common::OneShotAnimeObject;
using Modules::Common::OneShotParticleObject;

class SmallWidgetsTest : public FrameTest {
protected:
    SmallWidgetsTest() {
        engine.RegisterScene("Root", [](eng::Engine&, eng::Scene&) {});
        engine.Boot();
    }
};

TEST_F(SmallWidgetsTest, MaskSliderClampsAndClipsTheWidth) {
    auto& go = engine.CreateGameObject("Gauge");
    auto& rect = go.AddComponent<eng::RectTransform>();
    rect.SetSizeDelta({200, 30});
    auto& slider = go.AddComponent<MaskSlider>();
    slider.MinValue = 0;
    slider.MaxValue = 10;
    slider.Width = 200;
    const struct {
        // The value is clamped to 0..10 and the width is its share of 200, so 5 gives 100 and 12
        // gives the full 200. Zero is a special case with width 1. That is no general lower bound,
        // since 0.01 gives 0.2. The height must stay 30 throughout.
        float in, stored, width;
    } cases[] = {{5, 5, 100}, {0, 0, 1}, {12, 10, 200}, {-3, 0, 1}, {0.01f, 0.01f, 0.2f}};
    for (const auto& c : cases) {
        slider.SetValue(c.in);
        EXPECT_FLOAT_EQ(slider.Value(), c.stored) << c.in;
        EXPECT_FLOAT_EQ(rect.SizeDelta().x, c.width) << c.in;
        EXPECT_FLOAT_EQ(rect.SizeDelta().y, 30) << c.in;
    }
}

// With equal limits the share would be 0 / 0, which is NaN in floating point. The full width of
// 150 is expected instead.
TEST_F(SmallWidgetsTest, MaskSliderWithAZeroRangeShowsFullInsteadOfNaN) {
    auto& go = engine.CreateGameObject("Gauge");
    auto& rect = go.AddComponent<eng::RectTransform>();
    auto& slider = go.AddComponent<MaskSlider>();
    slider.MinValue = 0;
    slider.MaxValue = 0;
    slider.Width = 150;
    slider.SetValue(0);
    EXPECT_FALSE(std::isnan(rect.SizeDelta().x));
    EXPECT_FLOAT_EQ(rect.SizeDelta().x, 150);
}

TEST_F(SmallWidgetsTest, DragListenerRelaysThePointerData) {
    auto& go = engine.CreateGameObject("Drag");
    auto& listener = go.AddComponent<OnDragEventListener>();
    std::vector<float> xs;
    auto c = listener.onDrag().Connect([&](eng::PointerEventData& d) { xs.push_back(d.position.x); });
    eng::PointerEventData d;
    d.position = {42, 0};
    listener.OnDrag(d);
    EXPECT_EQ(xs, std::vector<float>{42});
}

TEST_F(SmallWidgetsTest, OneShotAnimationGoesAfterItsFirstPassEvenWhenItLoops) {
    auto controller = std::make_shared<eng::AnimatorController>();
    eng::AnimatorStateData state;
    state.name = "Burst";
    state.length = 0.5f;
    // A looping state never ends by itself, so the component has to go by the length of one pass,
    // 0.5 s.
    state.loop = true;
    controller->layers.push_back(eng::AnimatorLayerData{"Base", {state}});
    auto& go = engine.CreateGameObject("Effect");
    go.AddComponent<eng::Animator>().SetController(controller);
    go.AddComponent<OneShotAnimeObject>();
    // A reference that turns null when the object is destroyed, so it can still be asked after go
    // itself has become invalid.
    eng::ObjectRef<eng::GameObject> ref(&go);
    int notified = 0;
    auto c = Modules::DestroyNotifier::Get(go).Destroyed().Connect([&](eng::GameObject&) { ++notified; });
    // After 0.4 s the first pass is still running. Three more frames make 0.7 s, which is past its
    // end.
    Frames(4, 0.1f);
    EXPECT_TRUE(ref.Get() != nullptr);
    Frames(3, 0.1f);
    EXPECT_TRUE(ref.Get() == nullptr);
    EXPECT_EQ(notified, 1);
}

// The longest duration in the tree counts, here the child's 2.5 s over the root's 1.5 s. With the
// margin of 2 s the component leaves after 4.5 s, but the object it sits on stays.
TEST_F(SmallWidgetsTest, OneShotParticleTakesTheLongestDurationAndRemovesOnlyItself) {
    auto& go = engine.CreateGameObject("Spell");
    go.AddComponent<eng::ParticleSystem>().duration = 1.5f;
    engine.CreateGameObject("Sparks", &go.GetTransform()).AddComponent<eng::ParticleSystem>().duration = 2.5f;
    auto& holder = go.AddComponent<OneShotParticleObject>();
    EXPECT_FLOAT_EQ(holder.DestroyMargin, 2);
    // Called by hand, since the duration is gathered from the particle systems here. With none to
    // be found it is 0.
    holder.OnValidate();
    EXPECT_FLOAT_EQ(holder.Duration(), 2.5f);
    auto& empty = engine.CreateGameObject("Empty").AddComponent<OneShotParticleObject>();
    empty.OnValidate();
    EXPECT_FLOAT_EQ(empty.Duration(), 0);
    eng::ObjectRef<OneShotParticleObject> ref(&holder);
    // 44 frames make 4.4 s, just short of the 4.5 s, and the next three bring it to 4.7 s.
    Frames(44, 0.1f);
    EXPECT_TRUE(ref.Get() != nullptr);
    Frames(3, 0.1f);
    EXPECT_TRUE(ref.Get() == nullptr);
    EXPECT_TRUE(go.ActiveSelf());
}

}  // namespace
