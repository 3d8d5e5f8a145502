/*
 * Keeps a count per key of the requests holding the screen cover and switches the canvas and the
 * camera's object by whether any key remains. The alpha setter recolours the image but never shows
 * or hides anything. Both paths choose the camera's clear flags, so showing and fading may be
 * called in either order.
 */
#include "frame/ChangeSceneMask.h"

namespace Modules {

namespace eng = Platform::Engine;

void ChangeSceneMask::SetChangeSceneMask(std::string_view key, bool enable) {
    const std::size_t before = _ChangeSceneMaskKeys.size();
    auto it = _ChangeSceneMaskKeys.find(key);
    if (enable) {
        if (it == _ChangeSceneMaskKeys.end()) {
            _ChangeSceneMaskKeys.emplace(std::string(key), 1);
        } else {
            ++it->second;
        }
    } else if (it != _ChangeSceneMaskKeys.end()) {
        // Opening one key twice stores 2: the first close leaves 1, the second reaches 0 and
        // erases it, so the map's size is the number of held keys.
        if (--it->second <= 0) {
            _ChangeSceneMaskKeys.erase(it);
        }
    }
    const std::size_t after = _ChangeSceneMaskKeys.size();
    if (before == 0 && after == 0) {
        return;
    }
    if (auto* canvas = ChangeSceneMaskCanvas.Get()) {
        canvas->SetActive(after > 0);
    }
    if (auto* camera = ChangeSceneMaskCamera.Get()) {
        camera->GetGameObject().SetActive(after > 0);
        const auto* image = ChangeSceneMaskImage.Get();
        const bool opaque = image != nullptr && image->GetColor().a >= 1;
        // Tests the count from before this call, so the first opening clears depth only even if
        // the image still has alpha 1 from its last use.
        camera->SetClearFlags(before > 0 && opaque ? eng::CameraClearFlags::SolidColor : eng::CameraClearFlags::Depth);
    }
}

void ChangeSceneMask::SetChangeSceneMaskAlpha(float alpha, bool isBlack) {
    if (auto* image = ChangeSceneMaskImage.Get()) {
        image->SetColor(isBlack ? eng::Color{0, 0, 0, alpha} : eng::Color{1, 1, 1, alpha});
    }
    if (auto* camera = ChangeSceneMaskCamera.Get()) {
        camera->SetClearFlags(alpha >= 1 && !_ChangeSceneMaskKeys.empty() ? eng::CameraClearFlags::SolidColor
                                                                          : eng::CameraClearFlags::Depth);
    }
}

void ChangeSceneMask::RemapReferences(const eng::ReferenceMap& map) {
    map.Remap(ChangeSceneMaskCanvas);
    map.Remap(ChangeSceneMaskImage);
    map.Remap(ChangeSceneMaskCamera);
}

}  // namespace Modules
