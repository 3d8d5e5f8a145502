#include "collection/DeckScene.h"

#include "platform/engine/render/Camera.h"

#include <algorithm>

namespace Modules::Collection {

void DeckScene::Register(Platform::Engine::Engine& engine) {
    engine.RegisterScene(SceneBase::TypeNameToSceneName(TypeName), [](Platform::Engine::Engine& e, Platform::Engine::Scene&) {
        const int layer = std::max(0, e.NameToLayer(SceneController::Active0LayerName));
        Platform::Engine::GameObject& root = e.CreateGameObject("DeckRoot");
        root.SetLayer(layer);
        root.AddComponent<DeckScene>();
        Platform::Engine::GameObject& camera = e.CreateGameObject("Camera", &root.GetTransform());
        camera.SetLayer(layer);
        auto& c = camera.AddComponent<Platform::Engine::Camera>();
        c.SetDepth(static_cast<float>(SceneController::SceneUIFrontDepth));
        c.SetCullingMask(1u << layer);
    });
}

}  // namespace Modules::Collection
