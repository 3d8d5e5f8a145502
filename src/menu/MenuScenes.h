#pragma once
// The scenes of this area's popups and screen, built in code, registered with an engine so the frame
// can load them by name.

#include "platform/engine/Engine.h"

namespace Modules::Menu {

void RegisterMenuScenes(Platform::Engine::Engine& engine);

}  // namespace Modules::Menu
