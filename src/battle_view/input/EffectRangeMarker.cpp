/*
 * Draws the ground markers that show a card's effect area, sized in field cells and placed through
 * the battle scene's position converter. Both marker types follow the same path: Setup stores the
 * card and cell, scales the range object and notes whom the card targets, then SetPosition moves
 * the marker. Setup does not place the marker, so a SetPosition call has to follow it. Only the
 * first Setup on a marker counts; a different card needs a new marker.
 */
#include "battle_view/input/EffectRangeMarker.h"

#include "battle_core/cards/CardDef.h"
#include "battle_core/control/BattleManager.h"
#include "battle_view/scene/BattleScene.h"
#include "battle_view/units/UnitMovement.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/render/Renderer.h"

#include <algorithm>

namespace Modules::BattleView {

namespace eng = Platform::Engine;

namespace {

// Null while there is no battle scene; callers then leave the transform as it is.
const PositionConverter* Converter() {
    BattleScene* scene = BattleScene::InstanceNoWarn();
    return scene != nullptr ? scene->GetPositionConverter() : nullptr;
}

// One effect with the Ranged target is enough for false; a card without effects gives true.
bool TargetsEnemy(const BattleCore::CardDef& card) {
    return std::none_of(card.CardEffects.begin(), card.CardEffects.end(), [](const BattleCore::CardEffect& e) {
        return e.EffectTarget == Zorvane::JsonSchema::SpecialEffectTarget::Ranged;
    });
}

// (kx, ky) cells across, each times a cell's scene size and the display scale; the depth stays.
void ScaleRange(eng::GameObject* range, float cellsX, float cellsY) {
    // The converter must exist by the time Setup runs: the setup flag is already set here, so a
    // skipped scaling is not tried again.
    const PositionConverter* converter = Converter();
    if (range == nullptr || converter == nullptr) {
        return;
    }
    const float k = UnitMovement::Constants().SpecialRangeDispScale;
    eng::Transform& t = range->GetTransform();
    // Replaces the x and y scale instead of multiplying it, so the template's own width and height
    // do not matter.
    t.SetLocalScale({cellsX * converter->CellWidth * k, cellsY * converter->CellHeight * k, t.LocalScale().z});
}

}  // namespace

void SpecialRange::Setup(const BattleCore::CardDef& card, BattleInterface::FieldPosition cell) {
    if (_setup) {
        return;
    }
    _setup = true;
    eng::GameObject* range = RangeGO.Get();
    _rangeRenderer = range != nullptr ? range->GetComponent<eng::Renderer>() : nullptr;
    _cardDef = &card;
    _fieldPosition = cell;
    _offsetInCell = {0, 0};
    _offsetXScale = 1;
    const std::int32_t r = card.AttackRadius;
    float k = RectangleCells;
    if (card.CardId == RectangleCardId) {
        _chosenTexture = TextureRect;
        BattleCore::BattleManager* manager = BattleCore::BattleManager::Instance();
        // The second team sees the field mirrored: towards the enemy is towards -x there.
        const bool mirrored = manager != nullptr && manager->MyTeamId() != 0;
        // Moves the centre half the radius towards the enemy: radius 9 gives 4.5 cells, or -4.5
        // when mirrored.
        _offsetInCell = {static_cast<float>(r) * (mirrored ? -0.5f : 0.5f), 0};
        // The integer division comes first, so the width grows in steps of three: radius 6 gives
        // 2/3, radii 9 to 11 give 1.
        _offsetXScale = static_cast<float>(r / 3) / 3;
    } else if (2 * r <= 0) {
        _chosenTexture = TextureRect;
    } else {
        _chosenTexture = TextureCircle;
        // The full diameter in cells: radius 3 spans 6.
        k = static_cast<float>(2 * r);
    }
    if (eng::Renderer* renderer = _rangeRenderer.Get(); renderer != nullptr && _chosenTexture) {
        // Its own material: the template's shared one keeps its texture for the other markers.
        auto own = renderer->SharedMaterial() ? std::make_shared<eng::Material>(*renderer->SharedMaterial())
                                              : std::make_shared<eng::Material>("Unlit/Transparent");
        own->SetMainTexture(_chosenTexture);
        renderer->SetSharedMaterial(std::move(own));
    }
    // Only the width takes the extra factor, which stays 1 except for the rectangle card.
    ScaleRange(range, k * _offsetXScale, k);
    _isTargetEnemy = TargetsEnemy(card);
}

// The stored cell stays the one passed in, even where the offset draws the marker away from it.
void SpecialRange::SetPosition(BattleInterface::FieldPosition cell) {
    _fieldPosition = cell;
    if (const PositionConverter* converter = Converter()) {
        GetTransform().SetLocalPosition(converter->ToWorldPosition(cell, _offsetInCell));
    }
}

void SpecialRange::Show() { GetGameObject().SetActive(true); }

void SpecialRange::Hide() { GetGameObject().SetActive(false); }

// The flag is written after Destroy, so this component must outlive that call.
void SpecialRange::Delete() {
    GetEngine().Destroy(GetGameObject());
    _isDeleted = true;
}

bool SpecialRange::IsVisible() const { return GetGameObject().ActiveInHierarchy(); }

// Unlike SpecialRange, keeps the template's texture and has no offset: a square of twice the
// radius, so radius 2 covers 4 by 4 cells.
void SpecialRectangle::Setup(const BattleCore::CardDef& card, BattleInterface::FieldPosition cell) {
    if (_setup) {
        return;
    }
    _setup = true;
    _cardDef = &card;
    _fieldPosition = cell;
    const float cells = static_cast<float>(2 * card.AttackRadius);
    ScaleRange(RangeGO.Get(), cells, cells);
    _isTargetEnemy = TargetsEnemy(card);
}

void SpecialRectangle::SetPosition(BattleInterface::FieldPosition cell) {
    _fieldPosition = cell;
    if (const PositionConverter* converter = Converter()) {
        GetTransform().SetLocalPosition(converter->ToWorldPosition(cell, {0, 0}));
    }
}

void SpecialRectangle::Show() { GetGameObject().SetActive(true); }

void SpecialRectangle::Hide() { GetGameObject().SetActive(false); }

void SpecialRectangle::Delete() {
    GetEngine().Destroy(GetGameObject());
    _isDeleted = true;
}

// Also false after Show while a parent object is inactive.
bool SpecialRectangle::IsVisible() const { return GetGameObject().ActiveInHierarchy(); }

}  // namespace Modules::BattleView
