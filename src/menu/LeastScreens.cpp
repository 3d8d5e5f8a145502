/*
 * Registers a builder for the shop and the guild scene, each putting its class on a root titled
 * with the footer text, and points the shared menu launchers at them.
 */
#include "menu/LeastScreens.h"

#include "frame/menu/LeastScreenContent.h"

namespace Modules::Menu {

namespace eng = Platform::Engine;

void RegisterLeastScreens(eng::Engine& engine) {
    engine.RegisterScene(SceneBase::TypeNameToSceneName(ShopScene::TypeName), [](eng::Engine& e, eng::Scene&) {
        BuildLeastScreen(e, "ShopRoot", MenuServices::GetText("Footer_Shop")).AddComponent<ShopScene>();
    });
    engine.RegisterScene(SceneBase::TypeNameToSceneName(GuildScene::TypeName), [](eng::Engine& e, eng::Scene&) {
        BuildLeastScreen(e, "GuildRoot", MenuServices::GetText("Footer_Guild")).AddComponent<GuildScene>();
    });
    // Assigning replaces a launcher set earlier, so the last registration to run wins.
    MenuServices& services = MenuServices::Current();
    services.OpenShop = [](ShopElements element) { ShopScene::Go(element); };
    services.OpenGuild = [] { GuildScene::Go(); };
}

}  // namespace Modules::Menu
