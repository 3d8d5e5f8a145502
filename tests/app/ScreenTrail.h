#pragma once
// The screens a run of the main job passed through, as the frame's controller names them.

#include "frame/SceneController.h"

#include <string>
#include <vector>

namespace AppTesting {

// Notes the current screen when it differs from the last one noted.
inline void NoteScreen(std::vector<std::string>& seen) {
    const auto& current = Modules::SceneController::Instance()->CurrentScene();
    const std::string scene = current && current->SceneObject() ? std::string(current->SceneObject()->SceneTypeName()) : "";
    if (seen.empty() || seen.back() != scene) seen.push_back(scene);
}

}  // namespace AppTesting
