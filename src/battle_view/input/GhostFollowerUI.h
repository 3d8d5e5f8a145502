#pragma once
// The overlay at the placement cell while a card is dragged: the card's cost, the player's
// energy (rewritten only when it changes) and a cost badge while the card is not yet affordable,
// plus for one card an arrow that points up or down the field. Once per frame it follows the
// local player's energy: below the cost the badge shows and "CountUp" plays; on reaching it
// "Complete" plays and the badge hides once the charge passes WaitHideEnergyValue beyond the cost.
// A frame marks the cell under the pointer: light where the card would land there, red where the
// cell refuses it.

#include "battle_interface/FieldPosition.h"
#include "platform/engine/Component.h"
#include "platform/engine/Geometry.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/engine/anim/Animator.h"

#include <array>
#include <cstdint>
#include <string>

namespace Platform::Engine {
class GameObject;
class Graphic;
class Text;
}  // namespace Platform::Engine

namespace Modules::BattleView {

class GhostFollowerUI : public Platform::Engine::Cloneable<GhostFollowerUI> {
public:
    enum class Direction : int { Up = 0, Down = 1, Left = 2, Right = 3, Other = 4 };
    enum class DirectionType : int { Invisible = 0, VerticalLine = 1 };

    // The card whose arrow shows, and the row from which it points down.
    static constexpr std::int32_t DirectionCardId = 4;
    static constexpr std::int32_t DirectionDownFromRow = 19;
    static constexpr float WaitHideEnergyValue = 0.2f;
    static constexpr int CountUpAnimationHash = Platform::Engine::Animator::StringToHash("CountUp");
    static constexpr int CompleteAnimationHash = Platform::Engine::Animator::StringToHash("Complete");
    static constexpr Platform::Engine::Vector3 DirectionUp{0, 0, 0};
    static constexpr Platform::Engine::Vector3 DirectionDown{0, 0, 180};
    static constexpr Platform::Engine::Vector3 DirectionLeft{0, 0, 90};
    static constexpr Platform::Engine::Vector3 DirectionRight{0, 0, 270};

    // ---- Content; each optional.
    Platform::Engine::ObjectRef<Platform::Engine::Text> CostText;
    Platform::Engine::ObjectRef<Platform::Engine::Text> EnergyText;
    Platform::Engine::ObjectRef<Platform::Engine::Animator> EnergyAnimator;
    Platform::Engine::ObjectRef<Platform::Engine::GameObject> CostImageObject;
    Platform::Engine::ObjectRef<Platform::Engine::GameObject> DirectionArrowObject;
    // The frame's coloured edges (inside a dark outline that reads on either side's paint).
    std::array<Platform::Engine::ObjectRef<Platform::Engine::Graphic>, 4> MarkerEdges;
    static constexpr Platform::Engine::Color MarkerAccepted{1, 1, 1, 1};
    static constexpr Platform::Engine::Color MarkerRefused{0.95f, 0.15f, 0.15f, 1};

    std::int32_t TargetCost = 0;
    std::int32_t PrevTurnEnergy = 0;
    DirectionType CurrentDirectionType = DirectionType::Invisible;
    BattleInterface::FieldPosition CachePosition;

    GhostFollowerUI() = default;
    GhostFollowerUI(const GhostFollowerUI& other)
        : Cloneable(other),
          CostText(other.CostText),
          EnergyText(other.EnergyText),
          EnergyAnimator(other.EnergyAnimator),
          CostImageObject(other.CostImageObject),
          DirectionArrowObject(other.DirectionArrowObject),
          MarkerEdges(other.MarkerEdges) {}
    void RemapReferences(const Platform::Engine::ReferenceMap& map) override;

    void CostString(std::string text);
    void EnergyString(std::string text);

    void Setup(std::int32_t cost, std::int32_t cardId);
    void Show();
    void Hide();
    void ShowWithCostCheck();
    // The marker's look: refused or not.
    void SetRefused(bool refused);
    bool IsRefused() const { return _refused; }
    void ShowCost(std::int32_t targetCost);
    void ShowCost();
    void HideCost();
    void ShowDirection();
    void ShowDirection(Direction direction);
    void HideDirection();
    void UpdateDirection();
    // The overlay to the cell's canvas point; the arrow follows its row.
    void UpdatePostion(BattleInterface::FieldPosition cell);

protected:
    void Update() override;

private:
    bool _refused = false;
    // The local player's energy, when a battle manager exists.
    static bool LocalEnergy(std::int32_t& energy, float& progress);
};

}  // namespace Modules::BattleView
