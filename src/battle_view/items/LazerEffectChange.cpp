/*
 * Switches every live entry to match `index` in one pass, skipping empty references, so the old
 * variant goes off and the new one on in list order.
 */
#include "battle_view/items/LazerEffectChange.h"

namespace Modules::BattleView {

void LazerEffectChange::ChangeEffect(int index) {
    for (std::size_t i = 0; i < EffectObjects.size(); ++i) {
        Platform::Engine::GameObject* object = EffectObjects[i].Get();
        if (object == nullptr) {
            continue;
        }
        const bool wanted = index >= 0 && static_cast<std::size_t>(index) == i;
        if (wanted != object->ActiveSelf()) {
            object->SetActive(wanted);
        }
    }
}

}  // namespace Modules::BattleView
