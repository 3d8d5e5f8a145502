/*
 * Shows the upcoming card of one player and refreshes it when the back end reports a draw. Set-up
 * turns the panel number into a player index, subscribes to the draw event and paints once; a
 * repeated set-up subscribes and paints again but keeps the index. Draw events for other players
 * arrive too and are filtered out in UpdateHUD.
 */
#include "battle_view/hud/NextCardHUD.h"

#include "battle_core/backend/BackEnd.h"
#include "battle_core/cards/PlayerInfo.h"
#include "battle_core/control/BattleManager.h"
#include "battle_view/hud/HandSetCardHUD.h"
#include "platform/engine/ui/Graphic.h"

namespace Modules::BattleView {

namespace eng = Platform::Engine;

NextCardHUD::NextCardHUD(const NextCardHUD& other)
    : Cloneable(other), costText(other.costText), image(other.image), nameText(other.nameText), PanelNo(other.PanelNo) {}

// Points a copy's references at the copied widgets; without it the copy would go on painting the
// original's.
void NextCardHUD::RemapReferences(const eng::ReferenceMap& map) {
    map.Remap(costText);
    map.Remap(image);
    map.Remap(nameText);
}

std::int32_t NextCardHUD::TargetPlayerOf(std::int32_t panelNo) {
    BattleCore::BattleManager* manager = BattleCore::BattleManager::Instance();
    BattleCore::BackEnd* backEnd = manager != nullptr ? manager->GetBackEnd() : nullptr;
    if (backEnd == nullptr) {
        return -1;
    }
    const std::size_t n = backEnd->PlayerCount();
    const std::int32_t me = manager->MyPlayerIndex();
    // Lowest player index that the test accepts, or -1 when there is none.
    auto first = [&](auto&& accept) {
        for (std::size_t p = 0; p < n; ++p) {
            if (accept(static_cast<std::int32_t>(p), backEnd->Player(p))) {
                return static_cast<std::int32_t>(p);
            }
        }
        return -1;
    };
    if (panelNo == 0) {
        return me;
    }
    if (n == 2) {
        if (panelNo != 1) {
            return -1;
        }
        return first([&](std::int32_t, const BattleCore::PlayerInfo& p) { return p.TeamId == manager->EnemyTeamId(); });
    }
    if (panelNo == 1) {
        return first([&](std::int32_t i, const BattleCore::PlayerInfo& p) { return p.TeamId == manager->MyTeamId() && i != me; });
    }
    if (panelNo == 2 || panelNo == 3) {
        return first([&](std::int32_t i, const BattleCore::PlayerInfo& p) {
            // Parity picks the enemy: with enemies at 2 and 3, panel 2 finds player 2 and panel 3
            // finds player 3. This needs one enemy of each parity; a panel whose parity has no
            // enemy gets -1.
            return p.TeamId == manager->EnemyTeamId() && i % 2 == panelNo % 2;
        });
    }
    return -1;
}

void NextCardHUD::OnStart() { _targetPlayerIndex = TargetPlayerOf(PanelNo); }

void NextCardHUD::Subscribe() {
    // Set-up can run more than once; dropping the old connection first keeps it at one refresh per
    // draw, and also detaches from an earlier back end.
    _cardDrawConnection.Disconnect();
    BattleCore::BattleManager* manager = BattleCore::BattleManager::Instance();
    if (manager != nullptr && manager->GetBackEnd() != nullptr) {
        _cardDrawConnection = manager->GetBackEnd()->OnCardDraw.Connect([this](std::int32_t p) { Back_OnCardDraw(p); });
    }
}

void NextCardHUD::OnSetup() {
    // The panel may first run before the battle is known: the target is taken again here.
    _targetPlayerIndex = TargetPlayerOf(PanelNo);
    Subscribe();
    UpdateHUD(_targetPlayerIndex);
}

void NextCardHUD::OnReSetup() {
    Subscribe();
    UpdateHUD(_targetPlayerIndex);
}

void NextCardHUD::UpdateHUD(std::int32_t playerIndex) {
    // The -1 test is needed separately: a display without a target would otherwise match a call
    // with -1 and index the players with it.
    if (playerIndex < 0 || playerIndex != _targetPlayerIndex) {
        return;
    }
    BattleCore::BattleManager* manager = BattleCore::BattleManager::Instance();
    BattleCore::BackEnd* backEnd = manager != nullptr ? manager->GetBackEnd() : nullptr;
    if (backEnd == nullptr || static_cast<std::size_t>(playerIndex) >= backEnd->PlayerCount()) {
        return;
    }
    const BattleCore::CardDef* card = backEnd->Player(static_cast<std::size_t>(playerIndex)).Hand.NextCard;
    // With no next card the panel keeps what it showed before.
    if (card == nullptr) {
        return;
    }
    ShowCardPanel(*card, image.Get(), costText.Get(), nameText.Get());
    for (eng::Graphic* graphic : {static_cast<eng::Graphic*>(image.Get()), static_cast<eng::Graphic*>(costText.Get()),
                                  static_cast<eng::Graphic*>(nameText.Get())}) {
        // The builder creates the picture and cost disabled, so the first card makes them visible.
        // The name may be unset.
        if (graphic != nullptr) {
            graphic->SetEnabled(true);
        }
    }
}

}  // namespace Modules::BattleView
