#pragma once
// The card detail and card level-up dialogs as the program registers them, and the replay list
// items' card-detail hook, which opens the card detail without the upgrade.

namespace Platform::Engine {
class Engine;
}

namespace Modules::Collection {

void RegisterCardScenes(Platform::Engine::Engine& engine);
void BindReplayListCardDetail();
void UnbindReplayListCardDetail();

}  // namespace Modules::Collection
