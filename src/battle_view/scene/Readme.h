#pragma once
// A note for whoever lays out the battle sub-scene; nothing reads it.

#include "platform/engine/Component.h"

#include <string>

namespace Modules::BattleView {

class Readme : public Platform::Engine::Cloneable<Readme> {
public:
    std::string Text;
};

}  // namespace Modules::BattleView
