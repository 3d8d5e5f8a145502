/*
 * Passes battle events on to the card displays of the hand and keeps the local player's selected
 * card. Awake and OnStart listen to the local displays' Selected events; set-up and re-set-up
 * listen to the back end's draws and give each partner and enemy display its player index. Events
 * about other players are matched against that index, so they reach a display only after a set-up
 * that found a back end. A request is matched by card id, its later acceptance or refusal by the
 * request id the display holds.
 */
#include "battle_view/hud/HandSetCardHUDContainer.h"

#include "battle_core/backend/BackEnd.h"
#include "battle_core/cards/CardDef.h"
#include "battle_core/cards/PlayerInfo.h"
#include "battle_core/control/BattleManager.h"
#include "battle_view/hud/HandSetCardHUD.h"
#include "platform/engine/GameObject.h"

namespace Modules::BattleView {

namespace eng = Platform::Engine;

namespace {

// Card ids are compared, not addresses, so two CardDef objects with one id count as the same card.
// A display with an empty slot matches nothing.
template <class Display>
bool HoldsCard(const Display& display, const BattleCore::CardDef& card) {
    return display.TargetCard != nullptr && display.TargetCard->CardId == card.CardId;
}

// The id is optional, so a display without a request matches no number, not even 0 or -1.
template <class Display>
bool HoldsRequest(const Display& display, std::int32_t reqId) {
    return display.CardUseRequestId.has_value() && *display.CardUseRequestId == reqId;
}

BattleCore::BattleManager* Manager() { return BattleCore::BattleManager::Instance(); }

}  // namespace

// The copied lists still refer to the source's displays until RemapReferences has run.
// MyPlayerIndex goes back to -1 until the copy is set up.
HandSetCardHUDContainer::HandSetCardHUDContainer(const HandSetCardHUDContainer& other)
    : Cloneable(other),
      handSetCardHUDs(other.handSetCardHUDs),
      PartnerHandSetCardHUDs(other.PartnerHandSetCardHUDs),
      EnemyHandSetCardHUDs(other.EnemyHandSetCardHUDs),
      PartnerEnergyHUDs(other.PartnerEnergyHUDs),
      EnemyEnergyHUDs(other.EnemyEnergyHUDs) {}

// Tested here as well as in OnDestroy, so Instance does not return a destroyed container even if
// OnDestroy was not called.
HandSetCardHUDContainer::~HandSetCardHUDContainer() {
    if (_instance == this) {
        _instance = nullptr;
    }
}

// Every list of references needs its line here; one left out would keep pointing at the displays
// it was copied with.
void HandSetCardHUDContainer::RemapReferences(const eng::ReferenceMap& map) {
    map.Remap(handSetCardHUDs);
    map.Remap(PartnerHandSetCardHUDs);
    map.Remap(EnemyHandSetCardHUDs);
    map.Remap(PartnerEnergyHUDs);
    map.Remap(EnemyEnergyHUDs);
}

void HandSetCardHUDContainer::Awake() {
    // The container that woke last wins. An earlier one then fails the _instance == this test when
    // it goes, and the newer pointer survives.
    _instance = this;
    ConnectSelected();
}

// Again at the first run: a container added while the game runs wakes before its displays are
// listed.
void HandSetCardHUDContainer::OnStart() { ConnectSelected(); }

void HandSetCardHUDContainer::ConnectSelected() {
    // Makes the method repeatable: Awake and OnStart both call it, and without the clearing each
    // selection would reach OnSelected twice.
    _selectedConnections.clear();
    for (const auto& ref : handSetCardHUDs) {
        if (HandSetCardHUD* display = ref.Get()) {
            _selectedConnections.push_back(display->Selected.Connect(
                [this](std::int32_t index, const BattleCore::CardDef* card) { OnSelected(index, card); }));
        }
    }
}

void HandSetCardHUDContainer::OnDestroy() {
    // Only the running screen's container answers Instance: an unused panel that goes later
    // leaves it alone. The subscriptions end with the component.
    if (_instance == this) {
        _instance = nullptr;
    }
    // Ended now and not with the member's destruction, so no draw reaches a container that has
    // already been torn down.
    _cardDrawConnection.Disconnect();
    BattleObject::OnDestroy();
}

// The display that raised the event is recognised by its indexInHandSet, not by its place in the
// list. With slots 0 to 3 and index 2, the displays of slots 0, 1 and 3 are deselected.
void HandSetCardHUDContainer::OnSelected(std::int32_t index, const BattleCore::CardDef* card) {
    SelectedCard = card;
    for (const auto& ref : handSetCardHUDs) {
        if (HandSetCardHUD* display = ref.Get(); display != nullptr && display->indexInHandSet != index) {
            display->SetSelected(false);
        }
    }
}

std::int32_t HandSetCardHUDContainer::PendingIndex() const {
    for (std::size_t i = 0; i < handSetCardHUDs.size(); ++i) {
        if (const HandSetCardHUD* display = handSetCardHUDs[i].Get(); display != nullptr && display->IsPending()) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

void HandSetCardHUDContainer::SubscribeCardDraw() {
    // Comes before the null test, so a missing back end leaves no subscription to a previous one,
    // and a repeated set-up does not handle each draw twice.
    _cardDrawConnection.Disconnect();
    BattleCore::BattleManager* manager = Manager();
    if (manager != nullptr && manager->GetBackEnd() != nullptr) {
        _cardDrawConnection = manager->GetBackEnd()->OnCardDraw.Connect([this](std::int32_t p) { OnFillUp(p); });
    }
}

void HandSetCardHUDContainer::OnSetup() {
    SubscribeCardDraw();
    InitilizePlayerIndexList();
}

void HandSetCardHUDContainer::OnReSetup() {
    SubscribeCardDraw();
    InitilizePlayerIndexList();
}

// Sorts the other players by team, in player order, and hands them out by PanelIndex. With players
// 0 and 1 against 2 and 3 and the local player 1, _partners is {0} and _enemies is {2, 3}: the
// enemy display with PanelIndex 1 shows player 3, a partner display with PanelIndex 1 gets -1.
void HandSetCardHUDContainer::InitilizePlayerIndexList() {
    BattleCore::BattleManager* manager = Manager();
    if (manager == nullptr || manager->GetBackEnd() == nullptr) {
        // Displays keep the player indexes they had.
        return;
    }
    MyPlayerIndex = manager->MyPlayerIndex();
    _partners.clear();
    _enemies.clear();
    BattleCore::BackEnd& backEnd = *manager->GetBackEnd();
    for (std::size_t p = 0; p < backEnd.PlayerCount(); ++p) {
        const auto index = static_cast<std::int32_t>(p);
        if (index == MyPlayerIndex) {
            continue;
        }
        (backEnd.Player(p).TeamId == manager->MyTeamId() ? _partners : _enemies).push_back(index);
    }
    // The negative test must precede the cast, which would turn -1 into a huge unsigned number.
    auto at = [](const std::vector<std::int32_t>& list, std::int32_t i) {
        return i >= 0 && static_cast<std::size_t>(i) < list.size() ? list[static_cast<std::size_t>(i)] : -1;
    };
    for (const auto& ref : PartnerHandSetCardHUDs) {
        if (OthersHandSetCardHUD* display = ref.Get()) {
            display->PlayerIndex = at(_partners, display->PanelIndex);
        }
    }
    for (const auto& ref : EnemyHandSetCardHUDs) {
        if (OthersHandSetCardHUD* display = ref.Get()) {
            display->PlayerIndex = at(_enemies, display->PanelIndex);
            if (display->PlayerIndex == -1) {
                display->GetGameObject().SetActive(false);
            }
        }
    }
    // These displays carry no PanelIndex, so their place in the list decides. An empty reference
    // or another kind of component is skipped but still uses up its place: the display after it
    // gets the second player, not the first.
    auto assign = [&](const std::vector<eng::ObjectRef<eng::Component>>& displays, const std::vector<std::int32_t>& list) {
        for (std::size_t i = 0; i < displays.size(); ++i) {
            if (auto* display = dynamic_cast<IOthersPlayerDisplay*>(displays[i].Get())) {
                display->SetPlayerIndex(at(list, static_cast<std::int32_t>(i)));
            }
        }
    };
    assign(PartnerEnergyHUDs, _partners);
    assign(EnemyEnergyHUDs, _enemies);
}

// ---- Requests

void HandSetCardHUDContainer::OnRequestUseCard(const BattleCore::CardDef* card, std::int32_t reqId) {
    // HoldsCard takes a reference, so null has to be turned away first.
    if (card == nullptr) {
        return;
    }
    for (const auto& ref : handSetCardHUDs) {
        HandSetCardHUD* display = ref.Get();
        if (display == nullptr || !HoldsCard(*display, *card)) {
            continue;
        }
        // Only the first match takes the request: with the same card in slots 1 and 3, slot 1 gets
        // it.
        display->OnRequestUseCard(reqId);
        for (const auto& other : handSetCardHUDs) {
            if (HandSetCardHUD* d = other.Get()) {
                d->SetSelected(false);
            }
        }
        // The placement input reads this, so the requested card cannot start another placement
        // until it is selected again.
        SelectedCard = nullptr;
        return;
    }
}

namespace {

// The others' request: the first display of the player holding the card hides it, then every
// display of that player is deselected.
bool OthersRequest(const std::vector<eng::ObjectRef<OthersHandSetCardHUD>>& displays, std::int32_t playerIndex,
                   const BattleCore::CardDef* card, std::int32_t reqId) {
    if (card == nullptr) {
        return false;
    }
    for (const auto& ref : displays) {
        OthersHandSetCardHUD* display = ref.Get();
        // Both tests are needed, since one list can hold displays of several players and their
        // hands may contain the same card.
        if (display == nullptr || display->PlayerIndex != playerIndex || !HoldsCard(*display, *card)) {
            continue;
        }
        display->OnRequestUseCard(reqId);
        for (const auto& other : displays) {
            if (OthersHandSetCardHUD* d = other.Get(); d != nullptr && d->PlayerIndex == playerIndex) {
                d->SetSelected(false);
            }
        }
        return true;
    }
    return false;
}

// Player and request id must both match, so an equal id from another player is passed over.
void OthersAccepted(const std::vector<eng::ObjectRef<OthersHandSetCardHUD>>& displays, std::int32_t playerIndex,
                    std::int32_t reqId) {
    for (const auto& ref : displays) {
        OthersHandSetCardHUD* display = ref.Get();
        if (display != nullptr && display->PlayerIndex == playerIndex && HoldsRequest(*display, reqId)) {
            display->OnRequestAccepted();
            return;
        }
    }
}

}  // namespace

void HandSetCardHUDContainer::OnRequestUseCardPartner(std::int32_t playerIndex, const BattleCore::CardDef* card,
                                                      std::int32_t reqId) {
    OthersRequest(PartnerHandSetCardHUDs, playerIndex, card, reqId);
}

void HandSetCardHUDContainer::OnRequestUseCardEnemy(std::int32_t playerIndex, const BattleCore::CardDef* card,
                                                    std::int32_t reqId) {
    if (OthersRequest(EnemyHandSetCardHUDs, playerIndex, card, reqId)) {
        SelectedCard = nullptr;
    }
}

// The selection needs no change here, as it was dropped when the request was made. An id that no
// display holds is ignored.
void HandSetCardHUDContainer::OnRequestAccepted(std::int32_t reqId) {
    for (const auto& ref : handSetCardHUDs) {
        if (HandSetCardHUD* display = ref.Get(); display != nullptr && HoldsRequest(*display, reqId)) {
            display->OnRequestAccepted();
            return;
        }
    }
}

void HandSetCardHUDContainer::OnRequestAcceptedPartner(std::int32_t playerIndex, std::int32_t reqId) {
    OthersAccepted(PartnerHandSetCardHUDs, playerIndex, reqId);
}

void HandSetCardHUDContainer::OnRequestAcceptedEnemy(std::int32_t playerIndex, std::int32_t reqId) {
    OthersAccepted(EnemyHandSetCardHUDs, playerIndex, reqId);
}

// SelectedCard, cleared at the request, is not brought back by a refusal.
void HandSetCardHUDContainer::OnRequestRefused(std::int32_t reqId) {
    for (const auto& ref : handSetCardHUDs) {
        if (HandSetCardHUD* display = ref.Get(); display != nullptr && HoldsRequest(*display, reqId)) {
            display->OnRequestRefused();
            return;
        }
    }
}

// The event names the player but not the slot, so every display of that player is told.
void HandSetCardHUDContainer::OnFillUp(std::int32_t playerIndex) {
    if (playerIndex == MyPlayerIndex) {
        for (const auto& ref : handSetCardHUDs) {
            if (HandSetCardHUD* display = ref.Get()) {
                display->OnFillUp();
            }
        }
        return;
    }
    BattleCore::BattleManager* manager = Manager();
    BattleCore::BackEnd* backEnd = manager != nullptr ? manager->GetBackEnd() : nullptr;
    // A null back end also covers a null manager, which makes the use of manager below valid.
    if (backEnd == nullptr || playerIndex < 0 || static_cast<std::size_t>(playerIndex) >= backEnd->PlayerCount()) {
        return;
    }
    const bool partner = backEnd->Player(static_cast<std::size_t>(playerIndex)).TeamId == manager->MyTeamId();
    // The team picks the list and PlayerIndex narrows it, as one list can serve two enemies.
    for (const auto& ref : partner ? PartnerHandSetCardHUDs : EnemyHandSetCardHUDs) {
        if (OthersHandSetCardHUD* display = ref.Get(); display != nullptr && display->PlayerIndex == playerIndex) {
            display->OnFillUp();
        }
    }
}

}  // namespace Modules::BattleView
