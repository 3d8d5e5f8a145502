#pragma once
// The next card of one player's deck, beside its hand: a coloured panel with the card's cost (and
// name). It changes only when that player's hand is refilled; no per-frame work.

#include "battle_view/scene/BattleObject.h"
#include "foundation/Event.h"
#include "platform/engine/Object.h"

#include <cstdint>

namespace Platform::Engine {
class Image;
class Text;
}  // namespace Platform::Engine

namespace Modules::BattleView {

class NextCardHUD : public Platform::Engine::Cloneable<NextCardHUD, BattleObject> {
public:
    Platform::Engine::ObjectRef<Platform::Engine::Text> costText;
    Platform::Engine::ObjectRef<Platform::Engine::Image> image;
    // Optional.
    Platform::Engine::ObjectRef<Platform::Engine::Text> nameText;
    // 0: the local player; 1: the enemy (two players) or the partner (four); 2 and 3: the enemy
    // of even and of odd player index (four players).
    std::int32_t PanelNo = 0;

    NextCardHUD() = default;
    // A copy starts with no target and no subscription.
    NextCardHUD(const NextCardHUD& other);
    void RemapReferences(const Platform::Engine::ReferenceMap& map) override;

    std::int32_t TargetPlayerIndex() const { return _targetPlayerIndex; }
    // Shows the player's next card when the player is this display's target.
    void UpdateHUD(std::int32_t playerIndex);
    void Back_OnCardDraw(std::int32_t playerIndex) { UpdateHUD(playerIndex); }

    // The player a panel number shows in the running battle, or -1.
    static std::int32_t TargetPlayerOf(std::int32_t panelNo);

protected:
    void OnStart() override;
    void OnSetup() override;
    void OnReSetup() override;

private:
    void Subscribe();

    std::int32_t _targetPlayerIndex = -1;
    Common::Connection _cardDrawConnection;
};

}  // namespace Modules::BattleView
