/*
 * Marks a ghost deleted, and destroys its object only when the caller asks for that.
 */
#include "battle_view/UnitGhost.h"

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"

namespace Modules::BattleView {

void UnitGhost::Delete(bool isDestroy) {
    if (isDestroy) {
        GetEngine().Destroy(GetGameObject());
    }
    _isDeleted = true;
}

}  // namespace Modules::BattleView
