// Which camera draws what on the battle screen: the field's models by the field camera alone, the
// canvases above them by cameras that see no model.

#include "BattleSceneFixture.h"

#include "platform/engine/render/Camera.h"
#include "platform/engine/render/Renderer.h"
#include "unit_models/CameraSizeAdjustment.h"

#include <string>

#include <vector>

namespace BattleViewTest {
namespace {

namespace eng = Platform::Engine;

class BattleCameras : public BattleSceneFixture {};

TEST_F(BattleCameras, OnlyTheFieldCameraSeesTheFieldsModels) {
    BattleSetupOptions options;
    options.Speed = 20;
    LoadAndSetup(options);
    ASSERT_FALSE(HasFatalFailure());
    // Units are on the field by now.
    Frames(300);
    std::vector<eng::Renderer*> renderers;
    screen->GetGameObject().GetComponentsInChildren<eng::Renderer>(false, renderers);
    ASSERT_GT(renderers.size(), 10u);
    ASSERT_NE(screen->movingCanvasCamera, nullptr);
    for (const eng::Renderer* renderer : renderers) {
        const int layer = renderer->GetGameObject().Layer();
        EXPECT_FALSE(screen->movingCanvasCamera->SeesLayer(layer)) << renderer->GetGameObject().Name();
        EXPECT_TRUE(screen->battleFieldCamera->SeesLayer(layer)) << renderer->GetGameObject().Name();
    }
}

}  // namespace
}  // namespace BattleViewTest

namespace BattleViewTest {
namespace {

// The field camera keeps the field in view on any screen: the program's 1334 x 750 shows the
// height it was laid out for, a narrower screen the same width (so a larger size), a wider one the
// same height; a change of size takes effect in the next frame.
TEST_F(BattleCameras, TheFieldCameraSizeFollowsTheScreenSoTheFieldStaysInView) {
    engine.GetDevice().SetScreenSize(1334, 750);
    LoadAndSetup({}, false);
    ASSERT_FALSE(HasFatalFailure());
    eng::Camera* camera = screen->battleFieldCamera;
    ASSERT_NE(camera, nullptr);
    ASSERT_NE(camera->GetGameObject().GetComponent<Modules::UnitModels::CameraSizeAdjustment>(), nullptr);
    struct Case {
        int Width, Height;
        float Size;
    };
    for (const Case c : {Case{1334, 750, 9.0f}, Case{750, 1334, 32.0f * 1334 / 750 / 2}, Case{1024, 768, 32.0f * 768 / 1024 / 2},
                         Case{2000, 750, 9.0f}}) {
        SCOPED_TRACE(std::to_string(c.Width) + "x" + std::to_string(c.Height));
        engine.GetDevice().SetScreenSize(c.Width, c.Height);
        Frame();
        EXPECT_NEAR(camera->OrthographicSize(), c.Size, 1e-3f);
    }
}

}  // namespace
}  // namespace BattleViewTest
