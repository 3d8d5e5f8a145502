/*
 * Drives the overlay drawn at the placement cell. Setup stores the cost and the arrow type, and
 * UpdatePostion moves the overlay and keeps the cell in CachePosition, from which the arrow takes
 * its direction. Update then compares the local player's energy with TargetCost and switches the
 * badge, the animation and the energy text. PrevTurnEnergy, shared by ShowCost and Update, holds
 * the last energy handled, so unchanged energy triggers no new text or animation.
 */
#include "battle_view/input/GhostFollowerUI.h"

#include "battle_core/backend/BackEnd.h"
#include "battle_core/backend/BattlePools.h"
#include "battle_core/cards/PlayerInfo.h"
#include "battle_core/control/BattleManager.h"
#include "battle_view/scene/BattleScene.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/RectTransform.h"

namespace Modules::BattleView {

namespace eng = Platform::Engine;
using BattleCore::BattleManager;
using BattleCore::BattlePools;

// Covers the same references that the copy constructor copies. A new content reference has to be
// added in both places, or a clone's field is left unset or not remapped.
void GhostFollowerUI::RemapReferences(const eng::ReferenceMap& map) {
    map.Remap(CostText);
    map.Remap(EnergyText);
    map.Remap(EnergyAnimator);
    map.Remap(CostImageObject);
    map.Remap(DirectionArrowObject);
    for (auto& edge : MarkerEdges) {
        map.Remap(edge);
    }
}

void GhostFollowerUI::SetRefused(bool refused) {
    _refused = refused;
    for (const auto& edge : MarkerEdges) {
        if (eng::Graphic* g = edge.Get()) {
            g->SetColor(refused ? MarkerRefused : MarkerAccepted);
        }
    }
}

void GhostFollowerUI::CostString(std::string text) {
    if (eng::Text* t = CostText.Get()) {
        t->SetText(std::move(text));
    }
}

void GhostFollowerUI::EnergyString(std::string text) {
    if (eng::Text* t = EnergyText.Get()) {
        t->SetText(std::move(text));
    }
}

// Returns false without touching the outputs when there is no manager, no back end or no such
// player, so callers must test the result before using the values.
bool GhostFollowerUI::LocalEnergy(std::int32_t& energy, float& progress) {
    BattleManager* manager = BattleManager::Instance();
    if (manager == nullptr || manager->GetBackEnd() == nullptr) {
        return false;
    }
    BattleCore::BackEnd& backEnd = *manager->GetBackEnd();
    // A negative index turns into a huge unsigned value here, so the single bound check below
    // rejects it too.
    const auto index = static_cast<std::size_t>(manager->MyPlayerIndex());
    if (index >= backEnd.PlayerCount()) {
        return false;
    }
    const BattleCore::Energy& meter = backEnd.Player(index).Energy;
    energy = meter.CurrentEnergy;
    progress = meter.IncrementationProgress();
    return true;
}

// The arrow's first direction comes from the CachePosition left by the last UpdatePostion, so it
// is right for a new cell only after that is called again.
void GhostFollowerUI::Setup(std::int32_t cost, std::int32_t cardId) {
    Show();
    SetRefused(false);
    ShowCost(cost);
    CurrentDirectionType = cardId == DirectionCardId ? DirectionType::VerticalLine : DirectionType::Invisible;
    ShowDirection();
}

void GhostFollowerUI::Show() {
    if (!GetGameObject().ActiveSelf()) {
        GetGameObject().SetActive(true);
    }
}

void GhostFollowerUI::Hide() {
    if (GetGameObject().ActiveSelf()) {
        GetGameObject().SetActive(false);
    }
}

// Starts a new cost. Clearing PrevTurnEnergy makes the next Update treat any non-zero energy as a
// change, which writes the text and starts an animation. A card that is already affordable loses
// its badge at once, without the wait Update applies. If the energy can't be read, the badge stays
// as it was.
void GhostFollowerUI::ShowCost(std::int32_t targetCost) {
    TargetCost = targetCost;
    CostString(BattlePools::IntToString(targetCost));
    PrevTurnEnergy = 0;
    std::int32_t energy = 0;
    float progress = 0;
    if (LocalEnergy(energy, progress)) {
        if (energy < TargetCost) {
            ShowCost();
        } else {
            HideCost();
        }
    }
}

// Reuses the cost and arrow type of the last Setup and leaves PrevTurnEnergy alone, so showing the
// overlay again doesn't restart the animation by itself.
void GhostFollowerUI::ShowWithCostCheck() {
    Show();
    std::int32_t energy = 0;
    float progress = 0;
    // Only shown here: an affordable card's badge goes in the frame step, after its wait.
    if (LocalEnergy(energy, progress) && energy < TargetCost) {
        ShowCost();
    }
    ShowDirection();
}

void GhostFollowerUI::ShowCost() {
    if (eng::GameObject* badge = CostImageObject.Get(); badge != nullptr && !badge->ActiveSelf()) {
        badge->SetActive(true);
    }
}

void GhostFollowerUI::HideCost() {
    if (eng::GameObject* badge = CostImageObject.Get(); badge != nullptr && badge->ActiveSelf()) {
        badge->SetActive(false);
    }
}

void GhostFollowerUI::ShowDirection() {
    if (CurrentDirectionType == DirectionType::Invisible) {
        HideDirection();
        return;
    }
    if (eng::GameObject* arrow = DirectionArrowObject.Get(); arrow != nullptr && !arrow->ActiveSelf()) {
        arrow->SetActive(true);
    }
    UpdateDirection();
}

// Only turns the arrow and never activates it. Other keeps the present rotation.
void GhostFollowerUI::ShowDirection(Direction direction) {
    eng::GameObject* arrow = DirectionArrowObject.Get();
    if (arrow == nullptr) {
        return;
    }
    switch (direction) {
    case Direction::Up:
        arrow->GetTransform().SetLocalEulerAngles(DirectionUp);
        break;
    case Direction::Down:
        arrow->GetTransform().SetLocalEulerAngles(DirectionDown);
        break;
    case Direction::Left:
        arrow->GetTransform().SetLocalEulerAngles(DirectionLeft);
        break;
    case Direction::Right:
        arrow->GetTransform().SetLocalEulerAngles(DirectionRight);
        break;
    case Direction::Other:
        break;
    }
}

void GhostFollowerUI::HideDirection() {
    if (eng::GameObject* arrow = DirectionArrowObject.Get(); arrow != nullptr && arrow->ActiveSelf()) {
        arrow->SetActive(false);
    }
}

void GhostFollowerUI::UpdateDirection() {
    if (CurrentDirectionType != DirectionType::VerticalLine) {
        return;
    }
    // With the limit at 19, row 18 still points up and row 19 is the first to point down.
    ShowDirection(CachePosition.Y < DirectionDownFromRow ? Direction::Up : Direction::Down);
}

// Without a scene or converter the overlay stays in place, but the cell is still stored and the
// arrow still turns.
void GhostFollowerUI::UpdatePostion(BattleInterface::FieldPosition cell) {
    BattleScene* scene = BattleScene::InstanceNoWarn();
    if (const PositionConverter* converter = scene != nullptr ? scene->GetPositionConverter() : nullptr) {
        const eng::Vector2 p = converter->FieldPositionToCanvasPosition(cell);
        if (auto* rect = GetComponent<eng::RectTransform>()) {
            rect->SetAnchoredPosition(p);
        }
        GetTransform().SetLocalPosition({p.x, p.y, 0});
    }
    CachePosition = cell;
    UpdateDirection();
}

// Hides the whole overlay when play stops or the energy can't be read. Nothing here shows it
// again; that takes Show, ShowWithCostCheck or Setup.
void GhostFollowerUI::Update() {
    BattleManager* manager = BattleManager::Instance();
    std::int32_t energy = 0;
    float progress = 0;
    if (manager == nullptr || !manager->IsPlay() || !LocalEnergy(energy, progress)) {
        Hide();
        return;
    }
    if (energy != PrevTurnEnergy) {
        eng::Animator* animator = EnergyAnimator.Get();
        if (energy < TargetCost) {
            ShowCost();
            if (animator != nullptr) {
                animator->Play(CountUpAnimationHash, -1, 0);
            }
        } else if (animator != nullptr) {
            // Runs on each change that ends at or above the cost: with a cost of 4, going from 4
            // to 5 plays it again.
            animator->Play(CompleteAnimationHash, -1, 0);
        }
        PrevTurnEnergy = energy;
        EnergyString(BattlePools::IntToString(energy));
    }
    // Checked every frame, since progress moves while the whole energy stays the same. With a cost
    // of 4 and energy 4, progress 0.1 gives 3.9 and the badge stays; progress 0.3 gives 4.1 and it
    // hides.
    if (energy >= TargetCost && static_cast<float>(energy) + progress - WaitHideEnergyValue > static_cast<float>(TargetCost)) {
        HideCost();
    }
}

}  // namespace Modules::BattleView
