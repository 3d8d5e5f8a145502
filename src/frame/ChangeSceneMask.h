#pragma once
// The full-screen cover of screen changes: shown while any of its counted keys is held; its
// colour carries the fades. The cover camera clears to a solid colour only when the cover is
// opaque and held, and otherwise depth only, so a cover that is just opening never blanks the
// frame before its first alpha is set.

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/ui/Graphic.h"

#include <map>
#include <string>
#include <string_view>

namespace Modules {

class ChangeSceneMask : public Platform::Engine::Cloneable<ChangeSceneMask> {
public:
    // Root-scene content.
    Platform::Engine::ObjectRef<Platform::Engine::GameObject> ChangeSceneMaskCanvas;
    Platform::Engine::ObjectRef<Platform::Engine::Image> ChangeSceneMaskImage;
    Platform::Engine::ObjectRef<Platform::Engine::Camera> ChangeSceneMaskCamera;

    // Opens (enable) or closes one request under `key`; closing an absent key changes nothing.
    void SetChangeSceneMask(std::string_view key, bool enable);
    // Black (0, 0, 0, alpha) or white (1, 1, 1, alpha).
    void SetChangeSceneMaskAlpha(float alpha, bool isBlack);

    const std::map<std::string, int, std::less<>>& Debug_ChangeSceneMaskKeys() const { return _ChangeSceneMaskKeys; }

protected:
    void RemapReferences(const Platform::Engine::ReferenceMap& map) override;

private:
    std::map<std::string, int, std::less<>> _ChangeSceneMaskKeys;
};

}  // namespace Modules
