#pragma once
// The collection's screens as the program registers them, and the card widgets' reach into the
// master data, the player state and the string table.

namespace Platform::Engine {
class Engine;
}

namespace Modules::Collection {

// Registers the deck screen and the card dialogs, binds the footer's deck button to it and binds the card widgets'
// services that are still unbound.
void RegisterCollectionScenes(Platform::Engine::Engine& engine);

// The card widgets read cards, levels, records and texts through the live holders; a member
// already bound (by a test or another screen) is kept.
void BindCardWidgetServices();

}  // namespace Modules::Collection
