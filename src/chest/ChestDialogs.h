#pragma once
// The chest popups: the chest dialog and the chest reveal, and the scene content of both.

#include "chest/ChestDialog.h"
#include "chest/ChestOpenDialogScene.h"
#include "frame/CardWidgets.h"
#include "platform/engine/Engine.h"

#include <memory>

namespace Modules::Chest {

// Our own chest pictures: one coloured swatch per chest type (1 Wood .. 9 Login), shared by the home
// slots and the dialog.
std::shared_ptr<const Common::ChestSetting> ChestPictures();

void RegisterChestScenes(Platform::Engine::Engine& engine);

}  // namespace Modules::Chest
