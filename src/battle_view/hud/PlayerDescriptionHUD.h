#pragma once
// The enemies' name plates and the partner's name, filled once at set-up from the back end's
// players in player order.

#include "battle_view/scene/BattleObject.h"
#include "platform/engine/Object.h"

#include <cstdint>
#include <string_view>

namespace Platform::Engine {
class Image;
class Text;
}  // namespace Platform::Engine

namespace Modules::BattleCore {
class PlayerInfo;
}  // namespace Modules::BattleCore

namespace Modules::BattleView {

class PlayerDescriptionHUD : public Platform::Engine::Cloneable<PlayerDescriptionHUD, BattleObject> {
public:
    static constexpr std::string_view GuildUnassignedKey = "Player_GuildUnassigned";

    // Which enemy, 0 = the first in player order.
    std::int32_t playerIndexInSide = 0;
    Platform::Engine::ObjectRef<Platform::Engine::Text> playerNameText;
    Platform::Engine::ObjectRef<Platform::Engine::Text> guildNameText;
    Platform::Engine::ObjectRef<Platform::Engine::Text> leaguePointText;
    Platform::Engine::ObjectRef<Platform::Engine::Image> guildIcon;
    Platform::Engine::ObjectRef<Platform::Engine::Image> rankingIconImage;
    Platform::Engine::ObjectRef<Platform::Engine::Text> rankingValueText;

    // Entry `indexInSide` of the players not on the local team; null when there is none.
    static BattleCore::PlayerInfo* EnemyPlayer(std::int32_t indexInSide);

    PlayerDescriptionHUD() = default;
    PlayerDescriptionHUD(const PlayerDescriptionHUD& o);
    void RemapReferences(const Platform::Engine::ReferenceMap& map) override;

protected:
    void OnSetup() override;
    void OnReSetup() override {}
};

class TagPartnerHUD : public Platform::Engine::Cloneable<TagPartnerHUD, BattleObject> {
public:
    Platform::Engine::ObjectRef<Platform::Engine::Text> _playerNameText;

    // The first other player of the local team; null when there is none.
    static BattleCore::PlayerInfo* PartnerPlayer();

    TagPartnerHUD() = default;
    TagPartnerHUD(const TagPartnerHUD& o) : Cloneable(o), _playerNameText(o._playerNameText) {}
    void RemapReferences(const Platform::Engine::ReferenceMap& map) override { map.Remap(_playerNameText); }

protected:
    void OnSetup() override;
    void OnReSetup() override {}
};

}  // namespace Modules::BattleView
