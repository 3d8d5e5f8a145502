/*
 * Writes the remaining battle time as minutes and seconds. UpdateHUD reads the remaining turns
 * from the back end, converts them to whole seconds and touches the text only when that number
 * changes or the caller forces it. The strings come from a table built on first use.
 */
#include "battle_view/hud/RemainingTimeHUD.h"

#include "battle_core/backend/BackEnd.h"
#include "battle_core/control/BattleManager.h"
#include "battle_interface/BattleInterfaceUtilities.h"
#include "platform/engine/ui/Graphic.h"

namespace Modules::BattleView {

const std::array<std::string, RemainingTimeHUD::TableSize>& RemainingTimeHUD::RemainingTimeToString() {
    static const std::array<std::string, TableSize> table = [] {
        std::array<std::string, TableSize> texts;
        for (std::int32_t i = 0; i < TableSize; ++i) {
            const std::int32_t seconds = i % 60;
            // Pads seconds below ten: 65 gives "1:05" and 130 gives "2:10".
            texts[static_cast<std::size_t>(i)] = std::to_string(i / 60) + (seconds < 10 ? ":0" : ":") + std::to_string(seconds);
        }
        return texts;
    }();
    return table;
}

const std::string& RemainingTimeHUD::TextOfSeconds(std::int32_t seconds) {
    static const std::string outOfRange(OutOfRangeText);
    // Guards the table lookup; the last valid entry is TableSize - 1.
    if (seconds < 0 || seconds >= TableSize) {
        return outOfRange;
    }
    return RemainingTimeToString()[static_cast<std::size_t>(seconds)];
}

std::int32_t RemainingTimeHUD::WholeSeconds(std::int32_t remainingTurn) {
    return static_cast<std::int32_t>(BattleInterface::BattleInterfaceUtilities::TurnToSec(remainingTurn));
}

void RemainingTimeHUD::UpdateHUD(bool force) {
    BattleCore::BattleManager* manager = BattleCore::BattleManager::Instance();
    if (manager == nullptr || manager->GetBackEnd() == nullptr) {
        return;
    }
    const std::int32_t seconds = WholeSeconds(manager->GetBackEnd()->RemainingTurn());
    // Many turns fall within one second, so most calls can end here without rewriting the text.
    if (!force && seconds == _lastRemainingSeconds) {
        return;
    }
    _lastRemainingSeconds = seconds;
    if (Platform::Engine::Text* shown = text.Get()) {
        shown->SetText(TextOfSeconds(seconds));
    }
}

}  // namespace Modules::BattleView
