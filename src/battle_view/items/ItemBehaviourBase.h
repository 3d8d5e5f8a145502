#pragma once
// items/: spell views and item views: shots (bullets, lasers), thrown objects (bombs, bowls, the
// hedgehog and its needles), the flying squirrel and the area items. It may reach scene/, the
// field camera and the unit views its shots aim at (with the factory's pools).
//
// The base of every item view (shots, thrown objects, area effects). Set up and bound as spell
// views are; an item may show an identification circle borrowed from the blast-effect factory.
// ReturnToPool unbinds it (registry entry, circle, item name) before the pool takes it back, also
// when the view had hidden itself. Its pending timers stay and are dropped when they find no view.

#include "battle_interface/FieldPosition.h"
#include "battle_view/scene/IBehaviourBase.h"
#include "frame/ComponentPool.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/engine/anim/Animator.h"
#include "unit_models/BlastEffect.h"
#include "unit_models/UnitVisualSettings.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace Modules::BattleInterface::BackEndMessages {
class CreateItem;
}  // namespace Modules::BattleInterface::BackEndMessages

namespace Modules::BattleView {

class ItemBehaviourBase : public PooledBehaviour<ItemBehaviourBase>,
                          public IBehaviourBase,
                          public Platform::Engine::IAnimationEventReceiver {
public:
    // "[summon id in 8 hex digits]E|P-unit name-item name(class name)".
    std::string ToString() const;

    virtual void SetupCopyable(std::shared_ptr<UnitModels::UnitVisualSettings> settings, bool isEnemy);
    virtual void SetupInstance(bool isEnemy);
    // Binds the view; false: the view is not to be registered. `message` may be none for an item a
    // unit view sends by itself.
    virtual bool SetupItemState(ICardBehaviour* owner, const BattleInterface::BackEndMessages::CreateItem* message,
                                bool isReset);
    void ReturnToPool();
    void OnSaveToPool() override;

    // A circle for a radius of at least 1 while the factory has a free ring.
    void ShowCircle(std::int32_t radius, Platform::Engine::Vector3 position);
    void HideCircle();
    UnitModels::BlastEffect* Circle() const { return _circle.Get(); }

    std::int32_t SummonId() const { return _summonId; }
    const std::string& ItemName() const { return _itemName; }
    const std::shared_ptr<UnitModels::UnitVisualSettings>& Settings() const { return _settings; }
    static Platform::Engine::Vector3 GetLocalPositionFromFieldPosition(BattleInterface::FieldPosition fieldPos);

    // ---- View interfaces
    Platform::Engine::Transform* Node() override { return CachedTransform(); }
    bool IsEnemy() const override { return _isEnemy; }
    void OnTimer(std::int32_t turn, std::int32_t value) override { OnItemTimer(turn, value); }
    void OnTerminate(bool force) override { OnItemTerminate(force); }
    // "Shake" strong, "ShakeLow" low; anything else is ignored.
    void CameraShake(std::string_view shakeType) override;
    bool OnAnimationEvent(const Platform::Engine::AnimationEvent& e) override;

protected:
    // The settings' bullet model, a copy with the side's materials under this view, shown; null
    // without one. Without a model loader (a tool or a test without bundles) a plain copy.
    Platform::Engine::GameObject* InstantiateBulletModel(const UnitModels::UnitVisualSettings& settings, bool isEnemy);
    ItemBehaviourBase() = default;
    ItemBehaviourBase(const ItemBehaviourBase& other)
        : PooledBehaviour(other), _settings(other._settings), _isEnemy(other._isEnemy) {}

    virtual std::string_view ClassName() const = 0;
    virtual void OnItemTimer(std::int32_t /*turn*/, std::int32_t /*value*/) {}
    virtual void OnItemTerminate(bool force);
    virtual void OnDone() {}

private:
    void Unbind();

    std::shared_ptr<UnitModels::UnitVisualSettings> _settings;
    bool _isEnemy = false;
    std::int32_t _summonId = -1;
    Platform::Engine::ObjectRef<UnitModels::BlastEffect> _circle;
    std::string _itemName;
};

}  // namespace Modules::BattleView
