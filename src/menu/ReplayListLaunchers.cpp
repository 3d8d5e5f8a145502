/*
 * Installs and removes the hook through which the replay list opens the card detail popup, so the
 * list needs no link to this area.
 */
#include "menu/ReplayListLaunchers.h"

#include "matching/BattleRecordServices.h"
#include "menu/PresentDialogScene.h"

#include <utility>

namespace Modules::Menu {

void BindReplayListCardDetail() {
    Matching::BattleRecordServices::Current().OpenCardDetail = [](std::vector<Common::CardRecord> cards,
                                                                  std::int32_t showListNo) {
        // The final false opens the detail without the upgrade; the cards are moved, not copied
        // again.
        CardDetailDialogScene::Popup(CardDetailDialogSceneArg{std::move(cards), showListNo, false});
    };
}

void UnbindReplayListCardDetail() { Matching::BattleRecordServices::Current().OpenCardDetail = nullptr; }

}  // namespace Modules::Menu
