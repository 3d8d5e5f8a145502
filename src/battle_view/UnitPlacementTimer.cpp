/*
 * Keeps a timer display over its source's node and hands it back to the pool when the placement
 * ends. SetupBehaviour binds the source and places the timer at once; each Update checks the
 * source again before following it.
 */
#include "battle_view/UnitPlacementTimer.h"

#include "battle_view/BattleScene.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/RectTransform.h"

namespace Modules::BattleView {

namespace eng = Platform::Engine;

void UnitPlacementTimer::SetupBehaviour(ITimerBehaviour& source) {
    _source = dynamic_cast<eng::Component*>(&source);
    _isEnemy = source.IsEnemy();
    Follow(source);
}

// Casting a null component gives null, so a source that has gone reads as none.
ITimerBehaviour* UnitPlacementTimer::Source() const { return dynamic_cast<ITimerBehaviour*>(_source.Get()); }

void UnitPlacementTimer::Update() {
    ITimerBehaviour* source = Source();
    if (source == nullptr || source->TimerPosition() == nullptr || source->TimerProgress() >= 1) {
        // Dropped first, so a pooled timer keeps no hold on its former source.
        _source.Reset();
        SaveToPool();
        return;
    }
    Follow(*source);
}

void UnitPlacementTimer::Follow(ITimerBehaviour& source) {
    _progress = source.TimerProgress();
    if (eng::Image* image = fill.Get()) {
        image->SetFillAmount(_progress);
    }
    BattleScene* scene = BattleScene::InstanceNoWarn();
    const PositionConverter* converter = scene != nullptr ? scene->GetPositionConverter() : nullptr;
    eng::Transform* anchor = source.TimerPosition();
    // The fill is already updated here; only the position stays as it was.
    if (converter == nullptr || anchor == nullptr) {
        return;
    }
    const eng::Vector2 p = converter->ReapDisplayPositionHUDLimitRect(converter->WorldPositionToCanvasPosition(anchor->Position()));
    if (auto* rect = GetComponent<eng::RectTransform>()) {
        rect->SetAnchoredPosition(p);
    } else {
        GetTransform().SetLocalPosition({p.x, p.y, 0});
    }
}

}  // namespace Modules::BattleView
