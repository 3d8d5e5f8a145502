#pragma once
// The battle screen's tool menu: its one instance is what the debug tools look up.

#include "frame/ComponentSingleton.h"
#include "platform/engine/Component.h"

namespace Modules::BattleView {

class BattleToolMenu : public Platform::Engine::Cloneable<BattleToolMenu, ComponentSingleton<BattleToolMenu>> {};

}  // namespace Modules::BattleView
