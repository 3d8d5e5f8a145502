/*
 * Drives a replay's speed and pause buttons and fills in the panel's player details. Set-up resets
 * speed and pause, pushes the speed to the clock and then writes the names. The clock is looked up
 * again on each use through the battle manager's singleton and may be absent, so the button
 * handlers update their own fields and pictures apart from it. Player details pass through one
 * slot-filling method, which skips widgets the content doesn't have.
 */
#include "battle_view/finish/BattleReplayController.h"

#include "battle_core/backend/BackEnd.h"
#include "battle_core/cards/PlayerInfo.h"
#include "battle_core/control/BattleManager.h"
#include "battle_core/control/OfflineTurnManager.h"
#include "battle_view/scene/BattleSceneServices.h"
#include "foundation/Log.h"
#include "frame/menu/MenuServices.h"
#include "platform/engine/GameObject.h"

namespace Modules::BattleView {

namespace eng = Platform::Engine;

namespace {

// Gives null both when no battle manager exists and when its turn manager is of another kind, as
// the pointer form of dynamic_cast yields null on a mismatch.
BattleCore::OfflineTurnManager* OfflineClock() {
    BattleCore::BattleManager* manager = BattleCore::BattleManager::Instance();
    return manager != nullptr ? dynamic_cast<BattleCore::OfflineTurnManager*>(&manager->Controller().TurnManager())
                              : nullptr;
}

// Returns null for an index outside the list, so content with fewer entries than players simply
// shows fewer.
template <class T>
T* At(const std::vector<eng::ObjectRef<T>>& list, int id) {
    return id >= 0 && static_cast<std::size_t>(id) < list.size() ? list[static_cast<std::size_t>(id)].Get() : nullptr;
}

template <class T>
void RemapAll(const eng::ReferenceMap& map, std::vector<eng::ObjectRef<T>>& list) {
    for (auto& ref : list) {
        map.Remap(ref);
    }
}

}  // namespace

// Written by hand to leave out _clicks, so a new field must be added here too or copies will have
// its default.
BattleReplayController::BattleReplayController(const BattleReplayController& other)
    : Cloneable(other), ChangeSpeedButtonText(other.ChangeSpeedButtonText), PauseButtonImage(other.PauseButtonImage),
      PlayerNameTexts(other.PlayerNameTexts), GuildNameTexts(other.GuildNameTexts), OrbPointTexts(other.OrbPointTexts),
      OrbRankingTexts(other.OrbRankingTexts), GuildIcons(other.GuildIcons), OrbRankingIcons(other.OrbRankingIcons),
      _pauseSprite(other._pauseSprite), _playSprite(other._playSprite), SpeedRate(other.SpeedRate),
      IsPaused(other.IsPaused) {}

// Each object reference has to pass through the map here, including those inside the lists; a new
// reference field needs its own line. The two sprites are shared pointers and are not remapped.
void BattleReplayController::RemapReferences(const eng::ReferenceMap& map) {
    map.Remap(ChangeSpeedButtonText);
    map.Remap(PauseButtonImage);
    RemapAll(map, PlayerNameTexts);
    RemapAll(map, GuildNameTexts);
    RemapAll(map, OrbPointTexts);
    RemapAll(map, OrbRankingTexts);
    RemapAll(map, GuildIcons);
    RemapAll(map, OrbRankingIcons);
}

void BattleReplayController::OnSetup() {
    // Must come before UpdateSpeed(), which reads the index to set both clock and label.
    SpeedRate = DefaultSpeedRate;
    IsPaused = false;
    UpdateSpeed();
    SetNames();
}

// The cases follow the order of SpeedRates, so a change to that table needs the same change here.
std::string BattleReplayController::GetChangeSpeedButtonText() const {
    switch (SpeedRate) {
    case 0:
        return "x1/2";
    case 1:
        return "x1";
    case 2:
        return "x2";
    case 3:
        return "x4";
    default:
        return {};
    }
}

void BattleReplayController::UpdateSpeed() {
    // An index outside the table leaves the clock's speed as it is, and the label below then
    // becomes empty.
    if (BattleCore::OfflineTurnManager* clock = OfflineClock();
        clock != nullptr && SpeedRate >= 0 && static_cast<std::size_t>(SpeedRate) < SpeedRates.size()) {
        clock->SetSpeedRate(SpeedRates[static_cast<std::size_t>(SpeedRate)]);
    }
    if (eng::Text* label = ChangeSpeedButtonText.Get()) {
        label->SetText(GetChangeSpeedButtonText());
    }
}

void BattleReplayController::ChangeSpeedButtonOnClick() {
    // Index 3 is the table's last entry. From the default, clicks go x2, x4, x1/2 and back to x1.
    SpeedRate = SpeedRate >= 3 ? 0 : SpeedRate + 1;
    UpdateSpeed();
}

void BattleReplayController::PauseButtonOnClick() {
    IsPaused = !IsPaused;
    if (BattleCore::OfflineTurnManager* clock = OfflineClock()) {
        clock->IsUserPaused = IsPaused;
    } else {
        Common::Log::Error(InvalidTurnManager);
    }
    if (eng::Image* picture = PauseButtonImage.Get()) {
        // The picture shows what the next click will do: play while paused, pause while playing.
        picture->SetSprite(IsPaused ? _playSprite : _pauseSprite);
    }
}

void BattleReplayController::SetNames() {
    BattleCore::BattleManager* manager = BattleCore::BattleManager::Instance();
    if (manager == nullptr) {
        return;
    }
    BattleCore::BackEnd& backEnd = *manager->GetBackEnd();
    BattleCore::PlayerInfo* me = manager->MyBackEndPlayer();
    if (me != nullptr) {
        SetGuildInfo(0, *me);
    }
    const std::size_t count = backEnd.PlayerCount();
    if (count < 3) {
        if (count >= 2) {
            // Compares addresses, not ids, to find the one of the two players who isn't the local
            // one.
            SetGuildInfo(1, &backEnd.Player(0) == me ? backEnd.Player(1) : backEnd.Player(0));
        }
        return;
    }
    // Enemies fill slots from 2 upwards in player order. If the local player is index 1 and the
    // partner index 3, slots 0 to 3 show players 1, 3, 0 and 2.
    int enemySlot = 2;
    for (std::size_t i = 0; i < count; ++i) {
        BattleCore::PlayerInfo& player = backEnd.Player(i);
        if (&player == me) {
            continue;
        }
        if (player.TeamId == manager->MyTeamId()) {
            SetGuildInfo(1, player);
        } else {
            SetGuildInfo(enemySlot++, player);
        }
    }
}

// Each widget is looked up on its own, so a missing one doesn't stop the rest from being filled.
void BattleReplayController::SetGuildInfo(int id, const BattleCore::PlayerInfo& playerInfo) {
    if (eng::Text* name = At(PlayerNameTexts, id)) {
        name->SetText(playerInfo.Name);
    }
    if (eng::Text* guild = At(GuildNameTexts, id)) {
        guild->SetText(!playerInfo.GuildName.empty() ? playerInfo.GuildName : MenuServices::GetText("Player_GuildUnassigned"));
    }
    const auto& player = playerInfo.BattlePlayer.Player;
    if (eng::Text* points = At(OrbPointTexts, id)) {
        points->SetText(std::to_string(player.RatingPoint));
    }
    if (eng::Image* icon = At(GuildIcons, id)) {
        icon->SetSprite(BattleSceneServices::GuildIcon(playerInfo.GuildIcon));
    }
    eng::Text* ranking = At(OrbRankingTexts, id);
    // Ranking is optional; without one both the number and its icon are hidden, rather than
    // showing a rank of 0.
    if (player.Ranking) {
        if (ranking != nullptr) {
            ranking->SetText(std::to_string(*player.Ranking));
        }
    } else {
        if (ranking != nullptr) {
            ranking->GetGameObject().SetActive(false);
        }
        if (eng::Image* rankingIcon = At(OrbRankingIcons, id)) {
            rankingIcon->GetGameObject().SetActive(false);
        }
    }
}

}  // namespace Modules::BattleView
