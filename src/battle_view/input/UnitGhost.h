#pragma once
// A half-transparent stand-in of a unit being placed, one per unit the card places: the unit's
// model frozen in one pose (its animator paused, its effects and weapon trails off, its view
// never told of the simulation), facing the side's way. A ghost whose request was sent stays on
// the field as a placeholder (deleted, not destroyed) until the battle screen drops it.

#include "battle_interface/FieldPosition.h"
#include "battle_view/input/UnitDragging.h"
#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/render/Renderer.h"
#include "platform/engine/render/WeaponTrail.h"
#include "unit_models/UnitAnimator.h"
#include "unit_models/UnitMotionDescriptions.h"

#include <string_view>
#include <vector>

namespace Platform::Engine {
class GameObject;
class MeshRenderer;
class WeaponTrail;
}  // namespace Platform::Engine

namespace Modules::BattleCore {
class CardDef;
}  // namespace Modules::BattleCore

namespace Modules::UnitModels {
class UnitAnimator;
}  // namespace Modules::UnitModels

namespace Modules::BattleView {

class UnitGhost : public Platform::Engine::Cloneable<UnitGhost> {
public:
    static constexpr float GhostAlpha = 0.5f;

    UnitGhost() = default;
    // A copy has no model of its own yet.
    UnitGhost(const UnitGhost& other) : Cloneable(other) {}

    // Builds the card's model under the ghost in its frozen pose. A second call logs
    // "Already setup." and changes nothing.
    void Setup(const BattleCore::CardDef& cardDef, bool isEnemy, BattleInterface::FieldPosition posOffset);
    // At the cell plus this unit's offset; FieldPosition keeps the cell without it.
    void SetPosition(BattleInterface::FieldPosition cell);
    void Show();
    void Hide();
    // Marks the ghost deleted; with isDestroy its object goes too.
    void Delete(bool isDestroy);
    void SetActiveWeaponTrail(bool enable);
    // The pose again, facing left for an enemy ghost and right otherwise.
    void ResetAnimator();
    // The first motion of the full list with exactly this name, or none.
    static const UnitModels::UnitMotionDescription* FindMotion(std::string_view name);

    const BattleCore::CardDef* CardDef() const { return _cardDef; }
    BattleInterface::FieldPosition FieldPosition() const { return _fieldPosition; }
    bool IsVisible() const { return _isVisible; }
    bool IsDeleted() const { return _isDeleted; }
    bool IsSetup() const { return _setup; }
    bool IsEnemy() const { return _isEnemy; }
    const UnitModels::UnitMotionDescription& GhostMotion() const { return *_ghostMotion; }
    float GhostMotionStartTime() const { return _ghostMotionStartTime; }
    UnitModels::UnitAnimator* Animator() const { return _unitAnimator.Get(); }
    Platform::Engine::GameObject* Model() const { return _model.Get(); }

private:
    bool _setup = false;
    bool _isEnemy = false;
    bool _isDeleted = false;
    Platform::Engine::ObjectRef<UnitModels::UnitAnimator> _unitAnimator;
    BattleInterface::FieldPosition _posOffset;
    std::vector<Platform::Engine::ObjectRef<Platform::Engine::MeshRenderer>> _meshRenderers;
    std::vector<Platform::Engine::ObjectRef<Platform::Engine::WeaponTrail>> _weaponTrails;
    Platform::Engine::ObjectRef<Platform::Engine::GameObject> _model;
    const BattleCore::CardDef* _cardDef = nullptr;
    BattleInterface::FieldPosition _fieldPosition;
    bool _isVisible = false;
    const UnitModels::UnitMotionDescription* _ghostMotion = &UnitModels::UnitMotionDescriptions::Idling;
    float _ghostMotionStartTime = 0;
};

}  // namespace Modules::BattleView
