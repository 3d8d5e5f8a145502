#pragma once
// Least forms of the shop and guild screens the footer opens: each shows its name and keeps what
// it was opened with, until the areas that own them build the real screens.

#include "frame/SceneSingleton.h"
#include "frame/menu/MenuServices.h"
#include "platform/engine/Engine.h"

#include <string_view>

namespace Modules::Menu {

class ShopScene : public Platform::Engine::Cloneable<ShopScene, Scene1Arg<ShopScene, ShopElements>> {
public:
    static constexpr std::string_view TypeName = "ShopScene";
    ShopElements Element = ShopElements::Card;  // the section it was opened on
    void SceneSetup(ShopElements element) override { Element = element; }
    void SceneTerminate() override {}
};

class GuildScene : public Platform::Engine::Cloneable<GuildScene, Scene0Arg<GuildScene>> {
public:
    static constexpr std::string_view TypeName = "GuildScene";
    void SceneSetup() override {}
    void SceneTerminate() override {}
};

// Registers "Shop" and "Guild" and binds the header's and footer's shop and guild launchers to them.
void RegisterLeastScreens(Platform::Engine::Engine& engine);

}  // namespace Modules::Menu
