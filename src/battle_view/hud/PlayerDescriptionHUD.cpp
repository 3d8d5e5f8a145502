/*
 * Fills the name plates of the enemies and of the partner from the back end's player list. Each
 * plate looks its player up once in OnSetup, writes the texts and icons it has references for, and
 * switches its own object off when there is no such player. Repeated set-ups do nothing, so a
 * plate keeps its first content.
 */
#include "battle_view/hud/PlayerDescriptionHUD.h"

#include "battle_core/backend/BackEnd.h"
#include "battle_core/backend/BattlePools.h"
#include "battle_core/cards/PlayerInfo.h"
#include "battle_core/control/BattleManager.h"
#include "battle_view/scene/BattleHudServices.h"
#include "battle_view/scene/BattleSceneServices.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ui/Graphic.h"

namespace Modules::BattleView {

namespace eng = Platform::Engine;

PlayerDescriptionHUD::PlayerDescriptionHUD(const PlayerDescriptionHUD& o)
    : Cloneable(o), playerIndexInSide(o.playerIndexInSide), playerNameText(o.playerNameText), guildNameText(o.guildNameText),
      leaguePointText(o.leaguePointText), guildIcon(o.guildIcon), rankingIconImage(o.rankingIconImage),
      rankingValueText(o.rankingValueText) {}

// After cloning, moves the references from the original plate's widgets to those of the copy.
void PlayerDescriptionHUD::RemapReferences(const eng::ReferenceMap& map) {
    map.Remap(playerNameText);
    map.Remap(guildNameText);
    map.Remap(leaguePointText);
    map.Remap(guildIcon);
    map.Remap(rankingIconImage);
    map.Remap(rankingValueText);
}

BattleCore::PlayerInfo* PlayerDescriptionHUD::EnemyPlayer(std::int32_t indexInSide) {
    BattleCore::BattleManager* manager = BattleCore::BattleManager::Instance();
    if (manager == nullptr || manager->GetBackEnd() == nullptr || indexInSide < 0) {
        return nullptr;
    }
    BattleCore::BackEnd& backEnd = *manager->GetBackEnd();
    std::int32_t seen = 0;
    for (std::size_t i = 0; i < backEnd.PlayerCount(); ++i) {
        BattleCore::PlayerInfo& player = backEnd.Player(i);
        // The index test leaves out the local player even if its team differs from the manager's
        // local team.
        if (player.TeamId == manager->MyTeamId() || static_cast<std::int32_t>(i) == manager->MyPlayerIndex()) {
            continue;
        }
        // Counts enemies only, and the counter rises on each one passed. With the local team at
        // players 0 and 1 and enemies at 2 and 3, entry 1 skips player 2 while the count is 0 and
        // returns player 3.
        if (seen++ == indexInSide) {
            return &player;
        }
    }
    return nullptr;
}

// Widgets are optional one by one: an unset reference skips just that part of the plate.
void PlayerDescriptionHUD::OnSetup() {
    BattleCore::PlayerInfo* player = EnemyPlayer(playerIndexInSide);
    if (player == nullptr) {
        // No such enemy (the second one of a two-player battle): the plate shows nothing at all.
        GetGameObject().SetActive(false);
        return;
    }
    if (eng::Text* name = playerNameText.Get()) {
        name->SetText(player->Name);
    }
    // A player without a guild gets the localised placeholder text, and the icon is left as it
    // was.
    if (player->GuildName.empty()) {
        if (eng::Text* guild = guildNameText.Get()) {
            guild->SetText(BattleHudServices::GetText(GuildUnassignedKey));
        }
    } else {
        if (eng::Text* guild = guildNameText.Get()) {
            guild->SetText(player->GuildName);
        }
        if (eng::Image* icon = guildIcon.Get()) {
            icon->SetSprite(BattleSceneServices::GuildIcon(player->GuildIcon));
        }
    }
    if (eng::Text* league = leaguePointText.Get()) {
        league->SetText(BattleCore::BattlePools::IntToString(player->RatingPoint));
    }
    // The ranking parts are only ever switched on here. For an unranked player they keep the state
    // they were created with, so they should start inactive if nothing is to show.
    if (const std::optional<std::int32_t> ranking = player->BattlePlayer.Player.Ranking) {
        if (eng::Image* icon = rankingIconImage.Get()) {
            icon->GetGameObject().SetActive(true);
        }
        if (eng::Text* value = rankingValueText.Get()) {
            value->GetGameObject().SetActive(true);
            value->SetText(BattleCore::BattlePools::IntToString(*ranking));
        }
    }
}

BattleCore::PlayerInfo* TagPartnerHUD::PartnerPlayer() {
    BattleCore::BattleManager* manager = BattleCore::BattleManager::Instance();
    if (manager == nullptr || manager->GetBackEnd() == nullptr) {
        return nullptr;
    }
    BattleCore::BackEnd& backEnd = *manager->GetBackEnd();
    for (std::size_t i = 0; i < backEnd.PlayerCount(); ++i) {
        BattleCore::PlayerInfo& player = backEnd.Player(i);
        // The local player is on the same team and must be excluded by index. In a two-player
        // battle nobody else matches and the result is null.
        if (player.TeamId == manager->MyTeamId() && static_cast<std::int32_t>(i) != manager->MyPlayerIndex()) {
            return &player;
        }
    }
    return nullptr;
}

void TagPartnerHUD::OnSetup() {
    BattleCore::PlayerInfo* partner = PartnerPlayer();
    if (partner == nullptr) {
        // Nobody to name: no empty plate either.
        GetGameObject().SetActive(false);
        // Leaves before the name is written, as there is no partner to read it from.
        return;
    }
    if (eng::Text* name = _playerNameText.Get()) {
        name->SetText(partner->Name);
    }
}

}  // namespace Modules::BattleView
