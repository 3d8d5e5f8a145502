/*
 * Forwards the battle screen's calls to the hooks bound in one process-wide table and answers with
 * a fixed default where a hook is empty. The static functions look the table up afresh on each
 * call, so a newly bound hook counts from the next call on.
 */
#include "battle_view/BattleSceneServices.h"

namespace Modules::BattleView {

BattleSceneServices& BattleSceneServices::Current() {
    static BattleSceneServices services;
    return services;
}

// Assigns over the table instead of replacing it, so references taken from Current() stay valid
// and see the hooks empty.
void BattleSceneServices::Reset() { Current() = BattleSceneServices{}; }

bool BattleSceneServices::FirstBattleFinished() {
    const auto& hook = Current().IsFirstBattleFinished;
    return hook ? hook() : true;
}

void BattleSceneServices::UseCardRequested() {
    if (const auto& hook = Current().OnUseCardRequested) hook();
}

void BattleSceneServices::BattleStartAnimeFinished() {
    if (const auto& hook = Current().OnBattleStartAnimeFinished) hook();
}

void BattleSceneServices::BattleWin() {
    if (const auto& hook = Current().OnBattleWin) hook();
}

void BattleSceneServices::PlayerPointUpdate(int points) {
    if (const auto& hook = Current().OnPlayerPointUpdate) hook(points);
}

std::shared_ptr<Platform::Engine::Sprite> BattleSceneServices::GuildIcon(int iconId) {
    const auto& hook = Current().GuildIconSprite;
    return hook ? hook(iconId) : nullptr;
}

int BattleSceneServices::LastStage() {
    const auto& hook = Current().DebugLastStage;
    return hook ? hook() : 0;
}

}  // namespace Modules::BattleView
