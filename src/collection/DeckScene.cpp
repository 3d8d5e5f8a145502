#include "collection/DeckScene.h"

#include "frame/menu/LeastScreenContent.h"
#include "frame/menu/MenuServices.h"

namespace Modules::Collection {

void DeckScene::Register(Platform::Engine::Engine& engine) {
    engine.RegisterScene(SceneBase::TypeNameToSceneName(TypeName), [](Platform::Engine::Engine& e, Platform::Engine::Scene&) {
        Menu::BuildLeastScreen(e, "DeckRoot", MenuServices::GetText("Footer_Card")).AddComponent<DeckScene>();
    });
}

}  // namespace Modules::Collection
