#pragma once
// The placement timer shown over a unit or a death-spawned spell while it is being placed: a
// gauge in its side's colour at its source's timer node on the battle canvas (kept inside the
// HUD limits), filled by the source's progress. It gives itself back to its pool in the frame the
// progress reaches 1, or once its source has gone. The start sound plays when it is taken from
// the pool; the end sound only when a start sound is still held on return.

#include "audio/AudioEvent.h"
#include "battle_view/scene/IBehaviourBase.h"
#include "frame/ComponentPool.h"
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

#include <optional>
#include <string_view>

namespace Platform::Engine {
class Image;
}  // namespace Platform::Engine

namespace Modules::BattleView {

class UnitPlacementUI : public Platform::Engine::Cloneable<UnitPlacementUI, PooledBehaviour<UnitPlacementUI>> {
public:
    static constexpr std::string_view IdlingStartSoundId = "Se_Battle_IdlingStart";
    static constexpr std::string_view IdlingEndSoundId = "Se_Battle_IdlingEnd";

    // ---- Content: the filled gauge (optional) and its colours per side.
    Platform::Engine::ObjectRef<Platform::Engine::Image> placementTimerProgress;
    Platform::Engine::Color placementTimerColorLeft{0.25f, 0.55f, 1, 1};
    Platform::Engine::Color placementTimerColorRight{1, 0.3f, 0.3f, 1};

    UnitPlacementUI() = default;
    UnitPlacementUI(const UnitPlacementUI& other)
        : Cloneable(other),
          placementTimerProgress(other.placementTimerProgress),
          placementTimerColorLeft(other.placementTimerColorLeft),
          placementTimerColorRight(other.placementTimerColorRight) {}
    void RemapReferences(const Platform::Engine::ReferenceMap& map) override { map.Remap(placementTimerProgress); }

    // `timer` must be a component: the overlay holds it by a weak handle.
    void SetupBehaviour(ITimerBehaviour& timer);
    ITimerBehaviour* TimerBehaviour() const;
    float Progress() const { return _progress; }
    bool HoldsStartSound() const { return _audioIdlingStart.has_value(); }

    void OnGetFromPool() override;
    void OnSaveToPool() override;

protected:
    void Update() override;

private:
    Platform::Engine::ObjectRef<Platform::Engine::Component> _timerBehaviour;
    std::optional<AudioEvent::SoundHandle> _audioIdlingStart;
    float _progress = 0;
};

}  // namespace Modules::BattleView
