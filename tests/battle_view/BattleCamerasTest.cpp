// Which camera draws what on the battle screen: the field's models by the field camera alone, the
// canvases above them by cameras that see no model.

#include "BattleSceneFixture.h"

#include "platform/engine/render/Camera.h"
#include "platform/engine/render/Renderer.h"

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
