/*
 * Shows a gauge over something that is being placed, such as a UnitObject, until its timer is
 * full. Leaving the pool starts the idling sound, SetupBehaviour ties the overlay to its source,
 * and Update refreshes the gauge. Once the progress reaches 1 or the source is gone, the overlay
 * returns itself to the pool, which ends the sound.
 */
#include "battle_view/units/UnitPlacementUI.h"

#include "audio/AudioServices.h"
#include "battle_view/scene/BattleScene.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/RectTransform.h"

namespace Modules::BattleView {

namespace eng = Platform::Engine;

void UnitPlacementUI::SetupBehaviour(ITimerBehaviour& timer) {
    if (eng::Image* gauge = placementTimerProgress.Get()) {
        gauge->SetColor(timer.IsEnemy() ? placementTimerColorRight : placementTimerColorLeft);
    }
    BattleScene* scene = BattleScene::InstanceNoWarn();
    const PositionConverter* converter = scene != nullptr ? scene->GetPositionConverter() : nullptr;
    // The position is taken once, here; Update does not follow the source. Without a converter or
    // an anchor the overlay stays where it was.
    if (eng::Transform* anchor = timer.TimerPosition(); converter != nullptr && anchor != nullptr) {
        eng::Vector2 p = converter->WorldPositionToCanvasPosition(anchor->Position());
        if (!converter->InDisplayPositionHUDLimitRect(p)) {
            p = converter->ReapDisplayPositionHUDLimitRect(p);
        }
        if (auto* rect = GetComponent<eng::RectTransform>()) {
            rect->SetAnchoredPosition(p);
        }
        GetTransform().SetLocalPosition({p.x, p.y, 0});
    }
    GetTransform().SetLocalScale({1, 1, 1});
    // Held as a component reference so that a destroyed source reads as null. A timer that is no
    // component also gives null, and the next Update puts the overlay away.
    _timerBehaviour = dynamic_cast<eng::Component*>(&timer);
    _progress = timer.TimerProgress();
    if (eng::Image* gauge = placementTimerProgress.Get()) {
        gauge->SetFillAmount(_progress);
    }
}

ITimerBehaviour* UnitPlacementUI::TimerBehaviour() const { return dynamic_cast<ITimerBehaviour*>(_timerBehaviour.Get()); }

void UnitPlacementUI::Update() {
    ITimerBehaviour* timer = TimerBehaviour();
    // A source that went (its object destroyed) can no longer finish its placement: the overlay
    // goes as if it had.
    if (timer == nullptr) {
        SaveToPool();
        return;
    }
    const float p = timer->TimerProgress();
    if (p >= 1) {
        SaveToPool();
        return;
    }
    _progress = p;
    if (eng::Image* gauge = placementTimerProgress.Get()) {
        gauge->SetFillAmount(p);
    }
}

void UnitPlacementUI::OnGetFromPool() {
    PooledBehaviour<UnitPlacementUI>::OnGetFromPool();
    if (AudioEvent* audio = AudioEvent::Instance()) {
        _audioIdlingStart = audio->OnPlayBattleSe(IdlingStartSoundId, 1, 0);
    }
}

void UnitPlacementUI::OnSaveToPool() {
    PooledBehaviour<UnitPlacementUI>::OnSaveToPool();
    _timerBehaviour.Reset();
    // The end sound plays only if a start sound was obtained. Resetting the handle keeps a later
    // return from stopping it again.
    if (_audioIdlingStart) {
        if (auto* backend = AudioServices::Get().Backend) {
            backend->Stop(*_audioIdlingStart);
        }
        _audioIdlingStart.reset();
        if (AudioEvent* audio = AudioEvent::Instance()) {
            audio->OnPlayBattleSe(IdlingEndSoundId, 1, 0);
        }
    }
}

}  // namespace Modules::BattleView
