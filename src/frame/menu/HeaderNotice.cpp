/*
 * Queues card donations and plays them one by one through a single routine. AddNotice pushes onto
 * the stack and starts NoticeRoutine only when none is playing; a running routine picks up new
 * entries by itself, and clears _isPlay when the stack is empty.
 */
#include "frame/menu/HeaderNotice.h"

#include "frame/menu/MenuCommon.h"
#include "frame/menu/MenuServices.h"

#include <string>

namespace Modules {

using namespace Menu;

void HeaderNotice::Start() {
    _isPlay = false;
    _cardPresentInfos.clear();
}

void HeaderNotice::RemapReferences(const Platform::Engine::ReferenceMap& map) {
    map.Remap(MessageText);
    map.Remap(NoticeAnimator);
}

// Presents A, B, C play as C, B, A, and one added while C plays comes next.
void HeaderNotice::AddNotice(std::int32_t cardId, const std::vector<CardPresent>& presents) {
    for (const CardPresent& present : presents) {
        _cardPresentInfos.emplace_back(cardId, present);
    }
    if (!_isPlay) {
        StartRoutine(NoticeRoutine());
    }
}

void HeaderNotice::ShowNotice(std::int32_t cardId, const CardPresent& present) {
    std::string devName;
    if (const MasterData* data = MasterData::Instance(); data != nullptr && data->CardDefList() != nullptr) {
        // An unknown card (newer data on the server) shows without a name instead of failing.
        if (const auto* card = data->CardDefList()->GetCardByCardId(cardId); card != nullptr && card->DevCardName) {
            devName = *card->DevCardName;
        }
    }
    // Without a name the lookup is skipped, so no text is requested for the bare prefix.
    const std::string cardName = devName.empty() ? std::string() : MenuServices::GetText("CardName_" + devName);
    SetText(MessageText, MenuServices::Format("Guild_BeDonation",
                                              {present.PresenterPlayerName, cardName, std::to_string(present.Count)}));
}

Platform::Engine::Routine HeaderNotice::NoticeRoutine() {
    for (;;) {
        Platform::Engine::Animator* animator = NoticeAnimator.Get();
        if (_cardPresentInfos.empty()) {
            if (animator != nullptr) {
                animator->GetGameObject().SetActive(false);
            }
            _isPlay = false;
            co_return;
        }
        _isPlay = true;
        // A copy, because pop_back destroys the entry.
        const auto [cardId, present] = _cardPresentInfos.back();
        _cardPresentInfos.pop_back();
        ShowNotice(cardId, present);
        if (animator != nullptr) {
            animator->GetGameObject().SetActive(true);
            animator->Play(PushID, 0, 0);
        }
        co_await Platform::Engine::NextFrame{};
        // The animator is fetched again after each wait, as it may be gone by then; that ends the
        // notice.
        while ((animator = NoticeAnimator.Get()) != nullptr &&
               animator->GetCurrentAnimatorStateInfo(0).normalizedTime < 1) {
            co_await Platform::Engine::WaitSeconds{CheckInterval};
        }
    }
}

}  // namespace Modules
