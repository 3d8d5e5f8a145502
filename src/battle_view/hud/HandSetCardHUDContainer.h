#pragma once
// The hand of the battle screen: the local player's four card displays, the partner's and the
// enemies' read-only ones, and the card the local player has selected, which the placement input
// reads when a drag or a touch on the field starts.
//
// Requests, acceptances and refusals come from the screen's front calls and go to the first display
// that matches (by card id for a request, by request id for the rest); refills come from the back
// end's OnCardDraw inside the turn step, so they reach the displays in the frame of their turn.
// The container is set up before the displays so that the others' displays know their player.

#include "battle_view/input/CardUseInputHandler.h"
#include "battle_view/scene/BattleObject.h"
#include "foundation/Event.h"
#include "platform/engine/Object.h"

#include <cstdint>
#include <vector>

namespace Modules::BattleCore {
class CardDef;
}  // namespace Modules::BattleCore

namespace Modules::BattleView {

class HandSetCardHUD;
class OthersHandSetCardHUD;

// A display that shows one other player (the others' energy displays): told its player index.
class IOthersPlayerDisplay {
public:
    virtual ~IOthersPlayerDisplay() = default;
    // -1 for none.
    virtual void SetPlayerIndex(std::int32_t playerIndex) = 0;
};

class HandSetCardHUDContainer : public Platform::Engine::Cloneable<HandSetCardHUDContainer, BattleObject>, public ICardUseHand {
public:
    // ---- Content of the panel.
    std::vector<Platform::Engine::ObjectRef<HandSetCardHUD>> handSetCardHUDs;
    std::vector<Platform::Engine::ObjectRef<OthersHandSetCardHUD>> PartnerHandSetCardHUDs;
    std::vector<Platform::Engine::ObjectRef<OthersHandSetCardHUD>> EnemyHandSetCardHUDs;
    // Components that are IOthersPlayerDisplay; others are skipped.
    std::vector<Platform::Engine::ObjectRef<Platform::Engine::Component>> PartnerEnergyHUDs;
    std::vector<Platform::Engine::ObjectRef<Platform::Engine::Component>> EnemyEnergyHUDs;

    // The local player's selected card; null for none.
    const BattleCore::CardDef* SelectedCard = nullptr;
    // The local player's index, taken at set-up.
    std::int32_t MyPlayerIndex = -1;

    HandSetCardHUDContainer() = default;
    // A copy starts with no selection and no subscription.
    HandSetCardHUDContainer(const HandSetCardHUDContainer& other);
    ~HandSetCardHUDContainer() override;
    void RemapReferences(const Platform::Engine::ReferenceMap& map) override;

    // The container of the running battle screen, or null.
    static HandSetCardHUDContainer* Instance() { return _instance; }

    // The position of the first local display with a drag placement of its own, or -1.
    std::int32_t PendingIndex() const;
    // What the field's placement input asks of the hand: the selected card and a card's own drag.
    const BattleCore::CardDef* SelectedCardDef() const override { return SelectedCard; }
    bool IsHandDragPending() const override { return PendingIndex() >= 0; }

    void OnRequestUseCard(const BattleCore::CardDef* card, std::int32_t reqId);
    void OnRequestUseCardPartner(std::int32_t playerIndex, const BattleCore::CardDef* card, std::int32_t reqId);
    void OnRequestUseCardEnemy(std::int32_t playerIndex, const BattleCore::CardDef* card, std::int32_t reqId);
    void OnRequestAccepted(std::int32_t reqId);
    void OnRequestAcceptedPartner(std::int32_t playerIndex, std::int32_t reqId);
    void OnRequestAcceptedEnemy(std::int32_t playerIndex, std::int32_t reqId);
    void OnRequestRefused(std::int32_t reqId);
    void OnFillUp(std::int32_t playerIndex);

protected:
    void Awake() override;
    void OnDestroy() override;
    void OnStart() override;
    void OnSetup() override;
    void OnReSetup() override;

private:
    void ConnectSelected();
    void SubscribeCardDraw();
    void InitilizePlayerIndexList();
    void OnSelected(std::int32_t index, const BattleCore::CardDef* card);

    inline static HandSetCardHUDContainer* _instance = nullptr;
    std::vector<Common::Connection> _selectedConnections;
    Common::Connection _cardDrawConnection;
    // Scratch of the others' indexes, reused at every set-up.
    std::vector<std::int32_t> _partners;
    std::vector<std::int32_t> _enemies;
};

}  // namespace Modules::BattleView
