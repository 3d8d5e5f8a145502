/*
 * Switches the referenced cover object on or off; an empty reference makes the call do nothing.
 */
#include "battle_view/finish/OverlayPanel.h"

namespace Modules::BattleView {

void OverlayPanel::SetNetworkError(bool enable) {
    if (Platform::Engine::GameObject* cover = _networkErrorGO.Get()) {
        cover->SetActive(enable);
    }
}

}  // namespace Modules::BattleView
