#pragma once
// One slot of the free-battle room screen: the occupant (name, rating points, guild name and
// icon) or a join button. The join button calls back with the slot's index; it is clickable, with
// its second label and arrow shown, only while the local player holds no slot. Names come from
// other players and are shown literally.

#include "matching/FreeBattleMatchingBehaviour.h"
#include "foundation/Event.h"
#include "platform/engine/Component.h"
#include "platform/engine/Geometry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Platform::Engine {
class Button;
class Engine;
class Transform;
class GameObject;
class Image;
class Text;
struct Sprite;
}  // namespace Platform::Engine

namespace Modules::Matching {

class FreeBattlePlayer : public Platform::Engine::Cloneable<FreeBattlePlayer> {
public:
    // The guild icon of an icon id (GuildSetting.GetIconSprite); unbound: no icon.
    static std::function<std::shared_ptr<Platform::Engine::Sprite>(std::int32_t)>& GuildIconSprite();

    Platform::Engine::Button* _joinButton = nullptr;
    Platform::Engine::Text* _joinButtonText = nullptr;
    Platform::Engine::Text* _joinButtonText2 = nullptr;
    Platform::Engine::GameObject* _playerGO = nullptr;
    Platform::Engine::Text* _playerNameText = nullptr;
    Platform::Engine::Text* _playerOrbText = nullptr;
    Platform::Engine::Text* _guildNameText = nullptr;
    Platform::Engine::Image* _guildIconImage = nullptr;
    Platform::Engine::GameObject* _arrowGO = nullptr;

    FreeBattlePlayer() = default;
    FreeBattlePlayer(const FreeBattlePlayer& other);

    void Setup(std::int32_t slotIndex, std::function<void(std::int32_t)> onClick);
    void Join(const MatchingSlotData& slot);
    void Leave();
    void SetIsJoinable(bool joinable);

    // The slot's rectangle on the room screen.
    static constexpr Platform::Engine::Vector2 SlotSize{260, 110};
    // Builds a slot view with its widgets under parent, its centre at `at`.
    static FreeBattlePlayer& Build(Platform::Engine::Engine& engine, Platform::Engine::Transform& parent,
                                   const std::string& name, Platform::Engine::Vector2 at);

private:
    std::int32_t _slotIndex = -1;
    std::function<void(std::int32_t)> _onClick;
    Common::Connection _click;
};

}  // namespace Modules::Matching
