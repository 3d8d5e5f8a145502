/*
 * Controls the preview shown while a unit or building is dragged. SetType chooses between the line
 * children and the circle and sizes the circle from the range, while SetPosition moves the whole
 * object to a cell. Both get their PositionConverter from the current BattleScene and skip that
 * step when there is none.
 */
#include "battle_view/input/UnitDragging.h"

#include "battle_view/scene/BattleScene.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"

namespace Modules::BattleView {

namespace eng = Platform::Engine;

void UnitDragging::RemapReferences(const eng::ReferenceMap& map) {
    map.Remap(_vertical1);
    map.Remap(_vertical2);
    map.Remap(_horizon1);
    map.Remap(_horizon2);
    map.Remap(_position);
    map.Remap(_circle);
}

// The position child is switched together with the four lines. Missing children are skipped.
void UnitDragging::SetChildren(bool lines, bool circle) {
    for (auto* child : {&_vertical1, &_vertical2, &_horizon1, &_horizon2, &_position}) {
        if (eng::GameObject* o = child->Get()) {
            o->SetActive(lines);
        }
    }
    if (eng::GameObject* o = _circle.Get()) {
        o->SetActive(circle);
    }
}

// The range matters only for Building; a value outside the two cases ends with all children
// hidden.
void UnitDragging::SetType(Type type, std::int32_t range) {
    switch (type) {
    case Type::Unit:
        SetChildren(true, false);
        return;
    case Type::Building: {
        SetChildren(false, true);
        BattleScene* scene = BattleScene::InstanceNoWarn();
        const PositionConverter* converter = scene != nullptr ? scene->GetPositionConverter() : nullptr;
        eng::GameObject* circle = _circle.Get();
        if (converter != nullptr && circle != nullptr) {
            // The range is doubled before conversion, so a range of 3 passes 6. Without a
            // converter the circle keeps its earlier scale.
            const eng::Vector2 scale = converter->RadiusToDisplayScale(static_cast<float>(2 * range));
            circle->GetTransform().SetLocalScale({scale.x, scale.y, 0});
        }
        return;
    }
    }
    SetChildren(false, false);
}

void UnitDragging::SetPosition(BattleInterface::FieldPosition cell) {
    BattleScene* scene = BattleScene::InstanceNoWarn();
    if (const PositionConverter* converter = scene != nullptr ? scene->GetPositionConverter() : nullptr) {
        // Writes a world position as a local one, which match only under a parent at the origin
        // with no rotation or scaling.
        GetTransform().SetLocalPosition(converter->ToWorldPosition(cell, {0, 0}));
    }
}

void UnitDragging::Show() {
    if (!GetGameObject().ActiveSelf()) {
        GetGameObject().SetActive(true);
    }
}

void UnitDragging::Hide() {
    if (GetGameObject().ActiveSelf()) {
        GetGameObject().SetActive(false);
    }
}

}  // namespace Modules::BattleView
