#pragma once
// The small display that hangs over a unit, building or fort: hit-point slider, card level, a
// decoy status icon with its sound, an exclamation icon while a dragged card would reach the
// unit, and a short "Damage" animation. Displays are pooled per kind and side; the factory binds
// one to a unit view and the view gives it back when the unit leaves.
//
// Per frame, only while the bound view is alive, active and enabled: the first such frame
// initialises the slider's range and the level texts; the position is set on the first frame (or
// every frame when so configured); the slider is rewritten only when the hit points change; the
// status icon follows the unit's decoy movement, its sound playing once per new decoy.

#include "battle_view/scene/IBehaviourBase.h"
#include "frame/ComponentPool.h"
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "unit_models/UnitStatusIconSettings.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace Platform::Engine {
class Animator;
class Image;
class Slider;
class Text;
}  // namespace Platform::Engine

namespace Modules::BattleCore {
class UnitStateBase;
}  // namespace Modules::BattleCore

namespace Modules::BattleView {

class UnitBehaviourBase;
using UnitModels::UnitStatusIconID;

class CardFollowerUIBase : public Platform::Engine::Cloneable<CardFollowerUIBase, PooledBehaviour<CardFollowerUIBase>>,
                           public IUnitFollowerDisplay {
public:
    static constexpr std::string_view DamageStateName = "Damage";
    static constexpr std::string_view FlagSoundId = "Se_Battle_Range0";
    static constexpr std::string_view GooseSoundId = "Se_Battle_Range1";
    // Far enough forward that any damage animation has ended.
    static constexpr float AnimatorResetSeconds = 10;

    // ---- Content of the template; every part is optional.
    Platform::Engine::ObjectRef<Platform::Engine::Slider> hitPointSlider;
    // The slider's fill: a filled picture whose amount follows the slider's value; may be empty.
    Platform::Engine::ObjectRef<Platform::Engine::Image> hitPointFill;
    std::vector<Platform::Engine::ObjectRef<Platform::Engine::Text>> levelTexts;
    Platform::Engine::ObjectRef<Platform::Engine::Image> iconStatus;
    Platform::Engine::ObjectRef<Platform::Engine::Image> iconExclamation;
    Platform::Engine::ObjectRef<Platform::Engine::Animator> animator;
    // Added to the unit's anchor point before it is taken to the canvas.
    Platform::Engine::Vector3 worldSpaceOffset;
    bool updatePositionAtEveryFrame = false;
    std::shared_ptr<const UnitModels::UnitStatusIconSettings> statusIconSettings;

    CardFollowerUIBase() = default;
    CardFollowerUIBase(const CardFollowerUIBase& other);
    void RemapReferences(const Platform::Engine::ReferenceMap& map) override;

    // When the pool makes the display: invisible (scale 0) until it follows a unit.
    void SetupInstance(bool isEnemy);
    // Binds the display to a unit view and places it; the next active frame initialises it.
    virtual void SetupBehaviour(UnitBehaviourBase* unitBehaviour);
    // The anchor point's offset of this kind of display.
    virtual Platform::Engine::Vector3 WorldPositionOffset() const { return {}; }

    void Damage() override;
    void AnimatorReset() override;
    void SetExclamationIcon(bool enabled) override;
    void SaveToPool() override { PooledBehaviour<CardFollowerUIBase>::SaveToPool(); }
    void SetStatusIcon(UnitStatusIconID iconId, std::int32_t summonId);
    void HideStatusIcon();

    bool IsEnemy() const { return _isEnemy; }
    UnitBehaviourBase* UnitBehaviour() const;
    // The unit the bound view shows, or none.
    BattleCore::UnitStateBase* UnitState() const;
    // A view is bound, and it is active and enabled.
    bool TargetEnabled() const;
    bool IsInitialized() const { return _initialized; }
    std::int32_t LastHitPoint() const { return _lastHitPoint; }

protected:
    void Update() override;
    virtual void OnInitialize() {}
    virtual void OnUpdate() {}

private:
    void UpdatePosition();

    Platform::Engine::ObjectRef<UnitBehaviourBase> _unitBehaviour;
    bool _isEnemy = false;
    bool _initialized = false;
    bool _positionUpdatedOnce = false;
    // Kept between uses, as the slider and the sound are.
    std::int32_t _lastHitPoint = -1;
    std::int32_t _flagSummonId = -1;
};

// A fort's display: also its hit points as a number.
class FortFollowerUI : public Platform::Engine::Cloneable<FortFollowerUI, CardFollowerUIBase> {
public:
    Platform::Engine::ObjectRef<Platform::Engine::Text> HPText;

    void RemapReferences(const Platform::Engine::ReferenceMap& map) override;

protected:
    void OnInitialize() override { _lastHP = -1; }
    void OnUpdate() override;

private:
    std::int32_t _lastHP = -1;
};

// The king's display: also its hit points as a number, rewritten only when they change.
class KingFollowerUI : public Platform::Engine::Cloneable<KingFollowerUI, CardFollowerUIBase> {
public:
    Platform::Engine::ObjectRef<Platform::Engine::Text> HPText;

    void RemapReferences(const Platform::Engine::ReferenceMap& map) override;

protected:
    void OnInitialize() override { _lastHP = -1; }
    void OnUpdate() override;

private:
    std::int32_t _lastHP = -1;
};

}  // namespace Modules::BattleView
