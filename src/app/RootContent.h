#pragma once
// The root content the program composes: the frame's root, then the higher areas' long-lived parts.

#include <functional>

#include "platform/engine/Engine.h"

namespace Zorvane::App {

// Builds into `scene`: the frame's root (BuildRootScene); the task and time managers; the
// backdrop camera that clears the frame below every screen; the focus frame; the data-driven dialogs' template with its inactive prototype; the blur with its capture
// camera; the header and footer layout under "OverlayLow" at the paths the tutorial looks up; the
// tutorial overlay; the replay store, the guild manager, the design constants and the model loader.
void BuildClientRoot(Platform::Engine::Engine& engine, Platform::Engine::Scene& scene);

// Registers "Root" with that content (and the frame's layers and the built-in pictures and emblems),
// then what `extra` adds to it.
void RegisterClientRoot(Platform::Engine::Engine& engine, std::function<void(Platform::Engine::Engine&)> extra = {});

}  // namespace Zorvane::App
