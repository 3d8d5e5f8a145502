#pragma once
// The start banner: the arena's name and the players' names. A two-player banner leaves the
// partner's and the second enemy's texts as they are; a seat the battle lacks shows empty.

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/ui/Graphic.h"

#include <string>

namespace Modules::BattleCore {
class BattleManager;
}

namespace Modules::BattleView {

class BattleStartHUD : public Platform::Engine::Cloneable<BattleStartHUD> {
public:
    // The arena text when the battle type names none, and when a rating battle's league is unknown.
    static constexpr const char* DefaultArenaKey = "League_League0";

    // Content.
    Platform::Engine::ObjectRef<Platform::Engine::Text> _arenaName;
    Platform::Engine::ObjectRef<Platform::Engine::Text> _player1Name;
    Platform::Engine::ObjectRef<Platform::Engine::Text> _player2Name;
    Platform::Engine::ObjectRef<Platform::Engine::Text> _enemy1Name;
    Platform::Engine::ObjectRef<Platform::Engine::Text> _enemy2Name;

    BattleStartHUD() = default;
    BattleStartHUD(const BattleStartHUD& other)
        : Cloneable(other), _arenaName(other._arenaName), _player1Name(other._player1Name),
          _player2Name(other._player2Name), _enemy1Name(other._enemy1Name), _enemy2Name(other._enemy2Name) {}

    // Fills the banner from the running battle; nothing without one.
    void Setup();
    // The arena text of the running battle.
    static std::string ArenaText(const BattleCore::BattleManager& manager);

protected:
    void RemapReferences(const Platform::Engine::ReferenceMap& map) override {
        map.Remap(_arenaName);
        map.Remap(_player1Name);
        map.Remap(_player2Name);
        map.Remap(_enemy1Name);
        map.Remap(_enemy2Name);
    }
};

}  // namespace Modules::BattleView
