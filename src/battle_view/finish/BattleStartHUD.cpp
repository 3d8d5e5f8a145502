/*
 * Fills the start banner's texts from the running battle. Setup reads the battle manager anew on
 * each call: the battle type picks the arena line through ArenaText, and each player's team
 * decides which name row the player gets. Nothing is kept between calls, so a banner shown for
 * another battle needs Setup again.
 */
#include "battle_view/finish/BattleStartHUD.h"

#include "battle_core/backend/BackEnd.h"
#include "battle_core/cards/PlayerInfo.h"
#include "battle_core/control/BattleManager.h"
#include "frame/menu/MenuServices.h"
#include "playerdata/PlayerDataManager.h"

#include <vector>

namespace Modules::BattleView {

using BattleCore::BattleCoreConstants;

std::string BattleStartHUD::ArenaText(const BattleCore::BattleManager& manager) {
    switch (manager.BattleType()) {
    case BattleCoreConstants::BattleType::Rating: {
        const PlayerDataManager* players = PlayerDataManager::Instance();
        // Having no player data manager counts the same as having no league. A league of 0 is
        // still a league and gives "0", since only the missing value falls back.
        const std::optional<std::int32_t> league =
            players != nullptr ? players->PlayerData->Player.League : std::optional<std::int32_t>();
        // A player record without a league (not loaded yet) shows the default arena, not a number.
        return league ? MenuServices::Format("League_LeagueNumber", {std::to_string(*league)})
                      : MenuServices::GetText(DefaultArenaKey);
    }
    case BattleCoreConstants::BattleType::Guild:
        return MenuServices::GetText("GuildLog_TagBattleDialog");
    case BattleCoreConstants::BattleType::Free:
        return MenuServices::GetText("Dialog_ImitationFight");
    case BattleCoreConstants::BattleType::Record:
        return MenuServices::GetText("Footer_Record");
    default:
        return MenuServices::GetText(DefaultArenaKey);
    }
}

void BattleStartHUD::Setup() {
    BattleCore::BattleManager* manager = BattleCore::BattleManager::Instance();
    if (manager == nullptr) {
        return;
    }
    // A text that is not wired is skipped, and the others are still filled.
    auto set = [](const Platform::Engine::ObjectRef<Platform::Engine::Text>& text, const std::string& value) {
        if (Platform::Engine::Text* t = text.Get()) {
            t->SetText(value);
        }
    };
    set(_arenaName, ArenaText(*manager));
    BattleCore::BackEnd& backEnd = *manager->GetBackEnd();
    const BattleCore::PlayerInfo* me = manager->MyBackEndPlayer();
    if (me != nullptr) {
        set(_player1Name, me->Name);
    }
    std::vector<const BattleCore::PlayerInfo*> partners;
    std::vector<const BattleCore::PlayerInfo*> enemies;
    for (std::size_t i = 0; i < backEnd.PlayerCount(); ++i) {
        const BattleCore::PlayerInfo& player = backEnd.Player(i);
        // Partners are told from the own player by address, so me has to point at the back end's
        // own entry. With me and A on one side and B and C on the other, partners is {A} and
        // enemies is {B, C}, in back-end order. Without me, the whole own side counts as partners.
        if (player.TeamId == manager->EnemyTeamId()) {
            enemies.push_back(&player);
        } else if (&player != me) {
            partners.push_back(&player);
        }
    }
    // A seat the battle lacks shows an empty name rather than failing the banner.
    auto nameAt = [](const std::vector<const BattleCore::PlayerInfo*>& list, std::size_t i) {
        return i < list.size() ? list[i]->Name : std::string();
    };
    set(_enemy1Name, nameAt(enemies, 0));
    // Three players with two of them enemies already count as a four-seat banner: the partner's
    // text is then cleared to empty.
    if (backEnd.PlayerCount() > 2) {
        set(_player2Name, nameAt(partners, 0));
        set(_enemy2Name, nameAt(enemies, 1));
    }
}

}  // namespace Modules::BattleView
