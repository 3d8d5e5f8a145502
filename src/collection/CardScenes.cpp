/*
 * Registers the two card dialogs with the engine and routes the replay list's OpenCardDetail to a
 * popup call.
 */
#include "collection/CardScenes.h"

#include "collection/CardDetailDialogScene.h"
#include "collection/CardLevelUpDialogScene.h"
#include "matching/BattleRecordServices.h"

#include <utility>

namespace Modules::Collection {

void RegisterCardScenes(Platform::Engine::Engine& engine) {
    CardDetailDialogScene::Register(engine);
    CardLevelUpDialogScene::Register(engine);
    BindReplayListCardDetail();
}

void BindReplayListCardDetail() {
    // The cards arrive by value so that they can be moved into the dialog's argument.
    Matching::BattleRecordServices::Current().OpenCardDetail = [](std::vector<Common::CardRecord> cards, std::int32_t showListNo) {
        CardDetailDialogScene::Popup(CardDetailDialogSceneArg{std::move(cards), showListNo, false});
    };
}

// OpenCardDetail is empty afterwards, so callers must test it first.
void UnbindReplayListCardDetail() { Matching::BattleRecordServices::Current().OpenCardDetail = nullptr; }

}  // namespace Modules::Collection
