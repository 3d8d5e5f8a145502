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
    if (!_spriteRenderers) {
        auto& collected = _spriteRenderers.emplace();
        for (eng::SpriteRenderer* sprite : GetGameObject().GetComponentsInChildren<eng::SpriteRenderer>(false)) {
            collected.emplace_back(sprite);
        }
    }
    const int order = static_cast<int>(offset - multiplier * GetTransform().Position().y);
    for (const auto& ref : *_spriteRenderers) {
        if (eng::SpriteRenderer* sprite = ref.Get()) {
            sprite->SetSortingOrder(order);
        }
    }
}

}  // namespace Modules::BattleView
