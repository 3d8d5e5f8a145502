#pragma once
// The battle fixture with the placement input in reach: a stand-in hand whose selected card the
// test chooses, cards planted in the local hand, screen points of cells, the toast and the sounds.

#include "BattleSceneFixture.h"

#include "battle_core/cards/PlayerInfo.h"
#include "battle_view/input/CardUseInputHandler.h"
#include "frame/PopupMessage.h"
#include "frame/SceneController.h"
#include "platform/audio/RecordingAudioBackend.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/ui/Graphic.h"

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace BattleViewTest {

using Modules::BattleView::CardUseInputHandler;
using Modules::BattleView::ICardUseHand;
using FieldPosition = Modules::BattleInterface::FieldPosition;

class StubHand : public eng::Cloneable<StubHand>, public ICardUseHand {
public:
    const core::CardDef* SelectedCardDef() const override { return Selected; }
    bool IsHandDragPending() const override { return DragPending; }
    const core::CardDef* Selected = nullptr;
    bool DragPending = false;
};

// A card of the sample set (or a row-less one the test fills in) that outlives every battle: a
// planted hand slot and the deck it goes back to keep pointing at it.
inline core::CardDef& KeptCard(std::int32_t cardId, const std::string& variant = {}) {
    static std::map<std::string, std::unique_ptr<core::CardDef>> cards;
    auto& slot = cards[std::to_string(cardId) + "/" + variant];
    if (!slot) {
        const Modules::Debug::BattleData& data = SampleData();
        slot = std::make_unique<core::CardDef>(data.Cards, data.Levels, data.Ranks, cardId, 1);
    }
    return *slot;
}

class PlacementFixture : public BattleSceneFixture {
protected:
    void Start(BattleSetupOptions o = {}) {
        o.LocalComputer = false;
        LoadAndSetup(o);
        ASSERT_FALSE(HasFatalFailure());
        Bind();
    }
    // The stand-in hand and the refusal and timer sounds.
    void Bind() {
        handler = screen->cardUseInputHandler;
        ASSERT_NE(handler, nullptr);
        hand = &engine.CreateGameObject("StubHand").AddComponent<StubHand>();
        handler->SetHand(hand);
        for (const char* id : {"Se_Battle_NoAppeare", "Se_Battle_IdlingStart", "Se_Battle_IdlingEnd"}) {
            Platform::Audio::AudioItem item;
            item.Name = id;
            item.SubItems.push_back({std::make_shared<Platform::Audio::AudioClip>(), 1.0f});
            audioBackend.AddItem("BattleSe", item);
        }
        // The screen's set-up mutes the effects until its start animation, which is not ours.
        audio->SetSeMute(false);
        Frame();
    }
    core::PlayerInfo& Local() { return manager->GetBackEnd()->Player(static_cast<std::size_t>(manager->MyPlayerIndex())); }
    // A card of the local deck that passes `wanted`, put in the hand slot (unless the hand holds
    // it already) and selected; none when the deck has no such card.
    const core::CardDef* Plant(const std::function<bool(const core::CardDef&)>& wanted, int slot = 0) {
        for (const auto& [cardId, card] : Local().DeckCards) {
            if (card == nullptr || !wanted(*card)) {
                continue;
            }
            if (Local().Hand.GetIndexFromCardId(cardId) == -1) {
                Local().Hand.Cards[static_cast<std::size_t>(slot)] = card;
            }
            hand->Selected = card;
            return card;
        }
        return nullptr;
    }
    static bool IsGroundUnit(const core::CardDef& c) { return c.Type == Zorvane::JsonSchema::CardType::UnitGround; }
    static bool IsSpell(const core::CardDef& c) { return c.Type == Zorvane::JsonSchema::CardType::Spell; }
    // The screen point at which the field camera shows the centre of `cell`: where a person points.
    eng::Vector2 ScreenPointOf(FieldPosition cell) {
        const eng::Vector3 point = screen->battleFieldCamera->WorldToScreenPoint(screen->GetPositionConverter()->ToWorldPosition(cell, {0, 0}));
        return {point.x, point.y};
    }
    // A press and release at the cell, as a drag that never moved.
    CardUseInputHandler::PendingInput* Drop(FieldPosition cell) {
        CardUseInputHandler::PendingInput* input = handler->StartInput(ScreenPointOf(cell));
        if (input != nullptr) {
            input->CompleteInput(ScreenPointOf(cell));
        }
        return input;
    }
    // Runs frames until the local charge lies in [lo, hi) just after a point was gained.
    void WaitForProgress(float lo, float hi) {
        for (int i = 0; i < 3000; ++i) {
            const float p = Local().Energy.IncrementationProgress();
            if (p >= lo && p < hi) {
                return;
            }
            Frame();
        }
        FAIL() << "charge never reached " << lo;
    }
    std::string Toast() const {
        Modules::SceneController* controller = Modules::SceneController::Instance();
        Modules::PopupMessage* popup =
            controller != nullptr && controller->PopupMessageController ? controller->PopupMessageController->CurrentPopupMessage() : nullptr;
        return popup != nullptr && popup->Message ? popup->Message->GetText() : std::string();
    }
    int PlayCount(const std::string& id) const {
        int n = 0;
        for (const auto& sound : audioBackend.Played()) {
            n += sound.Id == id ? 1 : 0;
        }
        return n;
    }
    // Own cells the unit card may be dropped on: the centre of its snapped cell.
    FieldPosition OwnCell() const { return manager->MyTeamId() == 0 ? FieldPosition{30, 8} : FieldPosition{60, 30}; }

    CardUseInputHandler* handler = nullptr;
    StubHand* hand = nullptr;
};

}  // namespace BattleViewTest
