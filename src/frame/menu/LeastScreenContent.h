#pragma once
// The content of a screen's least form, until the area that owns the screen builds its own: the
// screen's backdrop and its name, so that a person who reaches it sees where the tap led.

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"

#include <string>

namespace Modules::Menu {

// Makes the screen's root object `rootName` on the first active layer with a camera that clears
// to the screens' backdrop and a canvas showing `title`; the caller adds the screen's component.
Platform::Engine::GameObject& BuildLeastScreen(Platform::Engine::Engine& engine, const std::string& rootName, const std::string& title);

}  // namespace Modules::Menu
