#pragma once

namespace Modules::BattleView {

// Lets stage models of the bundles name the battle view's stage component ("StageSettings":
// matcap=r,g,b for a flat matcap, paint=<material of the stage's bundle>). Call once at start-up;
// calling again changes nothing.
void RegisterStageModelKinds();

}  // namespace Modules::BattleView
