#pragma once
// Class-wide hooks the battle screen calls out to that other subsystems own (the tutorial state,
// guild icons, the debug screen). Unbound hooks keep the screen working on its own: the first
// battle counts as finished, the tutorial hooks do nothing, guilds have no icon and the debug
// screen's last stage is 0. The program binds them at start-up, tests set them per case.

#include "platform/engine/render/Texture.h"

#include <functional>
#include <memory>

namespace Modules::BattleView {

struct BattleSceneServices {
    std::function<bool()> IsFirstBattleFinished;  // TutorialManager.IsFirstBattleFinished
    // The tutorial's triggers, each without argument but the points, which are the local team's.
    std::function<void()> OnUseCardRequested;
    std::function<void()> OnBattleStartAnimeFinished;
    std::function<void()> OnBattleWin;
    std::function<void(int points)> OnPlayerPointUpdate;
    // GuildSetting.GetIconSprite of a guild's icon id.
    std::function<std::shared_ptr<Platform::Engine::Sprite>(int iconId)> GuildIconSprite;
    std::function<int()> DebugLastStage;  // the debug screen's last chosen stage

    static BattleSceneServices& Current();
    static void Reset();  // back to all hooks unbound

    // Calls through the hooks with their unbound answers.
    static bool FirstBattleFinished();
    static void UseCardRequested();
    static void BattleStartAnimeFinished();
    static void BattleWin();
    static void PlayerPointUpdate(int points);
    static std::shared_ptr<Platform::Engine::Sprite> GuildIcon(int iconId);
    static int LastStage();
};

}  // namespace Modules::BattleView
