#pragma once
// Side colours of a unit model. Each renderer node carries a switcher naming its player-side and
// enemy-side materials (and the closed-eye ones); the model loader turns the names into materials
// through its loader callback, and the dispatcher on the model root drives every switcher at once.
// A renderer holds at most three materials (tint, tint with closed eyes, alpha), and switching
// assigns only when the renderer shows another one, so switching every frame is cheap. In battle
// no closed-eye material is loaded and closed eyes show the open-eyed one.

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/render/Material.h"
#include "unit_models/MaterialVariant.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Platform::Engine {
class Renderer;
}

namespace Modules::UnitModels {

class SidedMaterialSwitcher : public Platform::Engine::Cloneable<SidedMaterialSwitcher> {
public:
    // (player-side name, enemy-side name, variant) -> the material, or null when it cannot be had.
    using LoaderFunc = std::function<std::shared_ptr<Platform::Engine::Material>(
        std::string_view playerSideName, std::string_view enemySideName, MaterialVariant variant)>;

    // Content of the model.
    void SetMaterialNames(std::string playerSide, std::string enemySide, std::string playerSideEyeClose,
                          std::string enemySideEyeClose);
    void SetRenderer(Platform::Engine::Renderer* renderer) { _renderer = renderer; }

    // Tint, then (outside battle) tint with closed eyes, then alpha; the renderer shows the tint.
    void LoadMaterialBy(const LoaderFunc& loader, bool isBattle);
    // The same loader calls, results dropped: warms the loader's cache.
    void PreloadMaterialBy(const LoaderFunc& loader, bool isBattle) const;
    // True when the renderer's material was changed.
    bool SwitchMaterialVariant(MaterialVariant variant, bool isEyeClose);
    // Per-renderer overrides (tint colour, alpha).
    void SetPropertyBlock(const Platform::Engine::MaterialPropertyBlock& block);

    const std::shared_ptr<Platform::Engine::Material>& TintMaterial() const { return _tintMaterial; }
    const std::shared_ptr<Platform::Engine::Material>& TintEyeCloseMaterial() const { return _tintEyeCloseMaterial; }
    const std::shared_ptr<Platform::Engine::Material>& AlphaMaterial() const { return _alphaMaterial; }

    void RemapReferences(const Platform::Engine::ReferenceMap& map) override { map.Remap(_renderer); }

private:
    void Show(const std::shared_ptr<Platform::Engine::Material>& material, bool& changed);

    std::string _playerSideMaterialName;
    std::string _enemySideMaterialName;
    std::string _playerSideEyeCloseMaterialName;
    std::string _enemySideEyeCloseMaterialName;
    Platform::Engine::ObjectRef<Platform::Engine::Renderer> _renderer;
    // Loaded at run time; a clone shares its template's.
    std::shared_ptr<Platform::Engine::Material> _tintMaterial;
    std::shared_ptr<Platform::Engine::Material> _tintEyeCloseMaterial;
    std::shared_ptr<Platform::Engine::Material> _alphaMaterial;
};

// On a model's root: every operation goes to each switcher of the model in order.
class SidedMaterialDispatcher : public Platform::Engine::Cloneable<SidedMaterialDispatcher> {
public:
    void SetSwitchers(const std::vector<SidedMaterialSwitcher*>& switchers);

    void LoadMaterialBy(const SidedMaterialSwitcher::LoaderFunc& loader, bool isBattle);
    void PreloadMaterialBy(const SidedMaterialSwitcher::LoaderFunc& loader, bool isBattle) const;
    void SwitchMaterialVariant(MaterialVariant variant, bool isEyeClose);
    void SetPropertyBlock(const Platform::Engine::MaterialPropertyBlock& block);

    void RemapReferences(const Platform::Engine::ReferenceMap& map) override { map.Remap(_switchers); }

private:
    std::vector<Platform::Engine::ObjectRef<SidedMaterialSwitcher>> _switchers;
};

}  // namespace Modules::UnitModels
