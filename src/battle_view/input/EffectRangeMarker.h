#pragma once
// The effect-range marker of a spell or decoy being placed, and of a placed spell until it takes
// effect: a circle the card's attack radius across, or a rectangle 9 cells across for a card
// without a radius and for the rectangle special (card 49), which is about R cells wide and set
// half its width off the placement cell towards the enemy. It knows its card, its cell and which
// side the card hits, which the battle screen reads to tint the units in range.
//
// SpecialRectangle is the same marker always drawn as a square 2 R cells across, centred.

#include "battle_interface/FieldPosition.h"
#include "platform/engine/Component.h"
#include "platform/engine/Geometry.h"
#include "platform/engine/Math.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"

#include <cstdint>
#include <memory>

namespace Platform::Engine {
class Bitmap;
class GameObject;
class Renderer;
}  // namespace Platform::Engine

namespace Modules::BattleCore {
class CardDef;
}  // namespace Modules::BattleCore

namespace Modules::BattleView {

class SpecialRange : public Platform::Engine::Cloneable<SpecialRange> {
public:
    static constexpr std::int32_t RectangleCardId = 49;
    // Cells across of the rectangle.
    static constexpr float RectangleCells = 9;

    // ---- Content: the drawn child and its two textures; each optional.
    Platform::Engine::ObjectRef<Platform::Engine::GameObject> RangeGO;
    std::shared_ptr<Platform::Engine::Bitmap> TextureCircle;
    std::shared_ptr<Platform::Engine::Bitmap> TextureRect;

    SpecialRange() = default;
    // The content only: a copy is not set up.
    SpecialRange(const SpecialRange& other)
        : Cloneable(other), RangeGO(other.RangeGO), TextureCircle(other.TextureCircle), TextureRect(other.TextureRect) {}
    void RemapReferences(const Platform::Engine::ReferenceMap& map) override { map.Remap(RangeGO); }

    // Only the first call counts.
    void Setup(const BattleCore::CardDef& card, BattleInterface::FieldPosition cell);
    void SetPosition(BattleInterface::FieldPosition cell);
    void Show();
    void Hide();
    // Destroys its object; the marker reads deleted from now on.
    void Delete();

    const BattleCore::CardDef* CardDef() const { return _cardDef; }
    BattleInterface::FieldPosition FieldPosition() const { return _fieldPosition; }
    // The card hits the other side: none of its effects is for the own team's units in range.
    bool IsTargetEnemy() const { return _isTargetEnemy; }
    bool IsDeleted() const { return _isDeleted; }
    bool IsVisible() const;
    Platform::Engine::Vector2 OffsetInCell() const { return _offsetInCell; }
    float OffsetXScale() const { return _offsetXScale; }
    // The texture Setup chose, or none.
    const std::shared_ptr<Platform::Engine::Bitmap>& ChosenTexture() const { return _chosenTexture; }

private:
    bool _setup = false;
    Platform::Engine::ObjectRef<Platform::Engine::Renderer> _rangeRenderer;
    const BattleCore::CardDef* _cardDef = nullptr;
    BattleInterface::FieldPosition _fieldPosition;
    bool _isTargetEnemy = false;
    bool _isDeleted = false;
    Platform::Engine::Vector2 _offsetInCell{0, 0};
    float _offsetXScale = 1;
    std::shared_ptr<Platform::Engine::Bitmap> _chosenTexture;
};

class SpecialRectangle : public Platform::Engine::Cloneable<SpecialRectangle> {
public:
    Platform::Engine::ObjectRef<Platform::Engine::GameObject> RangeGO;

    SpecialRectangle() = default;
    SpecialRectangle(const SpecialRectangle& other) : Cloneable(other), RangeGO(other.RangeGO) {}
    void RemapReferences(const Platform::Engine::ReferenceMap& map) override { map.Remap(RangeGO); }

    // Only the first call counts.
    void Setup(const BattleCore::CardDef& card, BattleInterface::FieldPosition cell);
    void SetPosition(BattleInterface::FieldPosition cell);
    void Show();
    void Hide();
    void Delete();

    const BattleCore::CardDef* CardDef() const { return _cardDef; }
    BattleInterface::FieldPosition FieldPosition() const { return _fieldPosition; }
    bool IsTargetEnemy() const { return _isTargetEnemy; }
    bool IsDeleted() const { return _isDeleted; }
    bool IsVisible() const;

private:
    bool _setup = false;
    const BattleCore::CardDef* _cardDef = nullptr;
    BattleInterface::FieldPosition _fieldPosition;
    bool _isTargetEnemy = false;
    bool _isDeleted = false;
};

}  // namespace Modules::BattleView
