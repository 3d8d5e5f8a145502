/*
 * Reads the current turn from an installed source function if there is one, otherwise from the
 * battle manager's back end, and derives seconds from it; the source is static state that stays in
 * force until replaced.
 */
#include "battle_view/scene/BattleViewTime.h"

#include "battle_core/backend/BackEnd.h"
#include "battle_core/control/BattleManager.h"
#include "battle_interface/BattleInterfaceUtilities.h"

namespace Modules::BattleView {

namespace {
std::function<std::int32_t()>& Source() {
    static std::function<std::int32_t()> source;
    return source;
}
}  // namespace

std::int32_t BattleViewTime::CurrentTurn() {
    // An empty std::function tests false and falls through to the back end.
    if (const auto& source = Source()) {
        return source();
    }
    BattleCore::BattleManager* manager = BattleCore::BattleManager::Instance();
    if (manager == nullptr || manager->GetBackEnd() == nullptr) {
        return 0;
    }
    return manager->GetBackEnd()->CurrentTurn();
}

float BattleViewTime::FrontendTime() { return BattleInterface::BattleInterfaceUtilities::TurnToSec(CurrentTurn()); }

void BattleViewTime::SetTurnSource(std::function<std::int32_t()> source) { Source() = std::move(source); }

}  // namespace Modules::BattleView
