/*
 * Turns an object's height along heightAxis into one sorting order and writes it to the renderers
 * on and under it, at the first enable, every frame, or when called directly.
 */
#include "battle_view/units/SortingOrderUpdaterByY.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/render/Renderer.h"

namespace Modules::BattleView {

namespace eng = Platform::Engine;

void SortingOrderUpdaterByY::OnEnable() {
    if (IsFirstEnable()) {
        UpdateSortingOrder();
    }
}

void SortingOrderUpdaterByY::Update() {
    if (updateAtEveryFrame) {
        UpdateSortingOrder();
    }
}

void SortingOrderUpdaterByY::UpdateSortingOrder() {
    // With offset 0 and multiplier 100, a height of 1.5 gives -150 and a height of 0.5 gives -50,
    // the greater order of the two.
    const int order = static_cast<int>(offset - multiplier * eng::Vector3::Dot(GetTransform().Position(), heightAxis));
    if (everyRenderer) {
        _renderers.clear();
        GetGameObject().GetComponentsInChildren<eng::Renderer>(false, _renderers);
        for (eng::Renderer* renderer : _renderers) {
            renderer->SetSortingOrder(order);
        }
        return;
    }
    if (!_spriteRenderers) {
        auto& collected = _spriteRenderers.emplace();
        for (eng::SpriteRenderer* sprite : GetGameObject().GetComponentsInChildren<eng::SpriteRenderer>(false)) {
            collected.emplace_back(sprite);
        }
    }
    // The list holds references, so a sprite that no longer resolves is passed over.
    for (const auto& ref : *_spriteRenderers) {
        if (eng::SpriteRenderer* sprite = ref.Get()) {
            sprite->SetSortingOrder(order);
        }
    }
}

}  // namespace Modules::BattleView
