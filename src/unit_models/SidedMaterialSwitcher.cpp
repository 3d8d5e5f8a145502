/*
 * Gives a unit's renderers the materials of its side. A switcher passes its stored names to the
 * loader, keeps the returned materials and later puts one of them on its renderer; the dispatcher
 * repeats each call for its list of switchers. Names and renderer have to be set before loading,
 * and loading has to come before switching, because switching only chooses among materials already
 * held.
 */
#include "unit_models/SidedMaterialSwitcher.h"

#include "platform/engine/render/Renderer.h"

namespace Modules::UnitModels {

namespace eng = Platform::Engine;

void SidedMaterialSwitcher::SetMaterialNames(std::string playerSide, std::string enemySide,
                                             std::string playerSideEyeClose, std::string enemySideEyeClose) {
    _playerSideMaterialName = std::move(playerSide);
    _enemySideMaterialName = std::move(enemySide);
    _playerSideEyeCloseMaterialName = std::move(playerSideEyeClose);
    _enemySideEyeCloseMaterialName = std::move(enemySideEyeClose);
}

// The loader gets both side names and makes the choice between them, so no side is kept here. It
// must hold a callable, since calling an empty std::function throws.
void SidedMaterialSwitcher::LoadMaterialBy(const LoaderFunc& loader, bool isBattle) {
    _tintMaterial = loader(_playerSideMaterialName, _enemySideMaterialName, MaterialVariant::Tint);
    if (!isBattle) {
        _tintEyeCloseMaterial =
            loader(_playerSideEyeCloseMaterialName, _enemySideEyeCloseMaterialName, MaterialVariant::Tint);
    }
    _alphaMaterial = loader(_playerSideMaterialName, _enemySideMaterialName, MaterialVariant::Alpha);
    if (eng::Renderer* renderer = _renderer.Get()) {
        renderer->SetSharedMaterial(_tintMaterial);
    }
}

// Keep these calls in step with LoadMaterialBy: a name pair or variant requested only there would
// not be warmed here.
void SidedMaterialSwitcher::PreloadMaterialBy(const LoaderFunc& loader, bool isBattle) const {
    loader(_playerSideMaterialName, _enemySideMaterialName, MaterialVariant::Tint);
    if (!isBattle) {
        loader(_playerSideEyeCloseMaterialName, _enemySideEyeCloseMaterialName, MaterialVariant::Tint);
    }
    loader(_playerSideMaterialName, _enemySideMaterialName, MaterialVariant::Alpha);
}

// Materials are compared by pointer, not by content. The flag is only ever raised, so the caller
// must start it at false; without a renderer it stays as it was.
void SidedMaterialSwitcher::Show(const std::shared_ptr<eng::Material>& material, bool& changed) {
    eng::Renderer* renderer = _renderer.Get();
    if (renderer != nullptr && renderer->SharedMaterial() != material) {
        renderer->SetSharedMaterial(material);
        changed = true;
    }
}

bool SidedMaterialSwitcher::SwitchMaterialVariant(MaterialVariant variant, bool isEyeClose) {
    bool changed = false;
    switch (variant) {
        case MaterialVariant::Alpha:
            Show(_alphaMaterial, changed);
            break;
        case MaterialVariant::Tint:
            // Closed eyes fall back to the open-eyed tint when no closed-eye material is held. The
            // alpha case has no closed-eye form and ignores the flag.
            Show(isEyeClose && _tintEyeCloseMaterial ? _tintEyeCloseMaterial : _tintMaterial, changed);
            break;
    }
    return changed;
}

void SidedMaterialSwitcher::SetPropertyBlock(const eng::MaterialPropertyBlock& block) {
    if (eng::Renderer* renderer = _renderer.Get()) {
        renderer->SetPropertyBlock(block);
    }
}

void SidedMaterialDispatcher::SetSwitchers(const std::vector<SidedMaterialSwitcher*>& switchers) {
    _switchers.assign(switchers.begin(), switchers.end());
}

void SidedMaterialDispatcher::LoadMaterialBy(const SidedMaterialSwitcher::LoaderFunc& loader, bool isBattle) {
    // References are resolved on each call, and a switcher that no longer resolves is skipped.
    for (const auto& ref : _switchers) {
        if (SidedMaterialSwitcher* switcher = ref.Get()) switcher->LoadMaterialBy(loader, isBattle);
    }
}

void SidedMaterialDispatcher::PreloadMaterialBy(const SidedMaterialSwitcher::LoaderFunc& loader, bool isBattle) const {
    for (const auto& ref : _switchers) {
        if (const SidedMaterialSwitcher* switcher = ref.Get()) switcher->PreloadMaterialBy(loader, isBattle);
    }
}

void SidedMaterialDispatcher::SwitchMaterialVariant(MaterialVariant variant, bool isEyeClose) {
    for (const auto& ref : _switchers) {
        if (SidedMaterialSwitcher* switcher = ref.Get()) switcher->SwitchMaterialVariant(variant, isEyeClose);
    }
}

void SidedMaterialDispatcher::SetPropertyBlock(const eng::MaterialPropertyBlock& block) {
    for (const auto& ref : _switchers) {
        if (SidedMaterialSwitcher* switcher = ref.Get()) switcher->SetPropertyBlock(block);
    }
}

}  // namespace Modules::UnitModels
