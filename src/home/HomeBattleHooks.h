#pragma once
// The battle screen leaves for home through its OpenHome hook; this binds it to HomeScene with
// the battle's reward. Called at start-up (and by tests); Unbind returns it to a change by name.

namespace Modules::Home {

void BindBattleSceneHooks();
void UnbindBattleSceneHooks();

}  // namespace Modules::Home
