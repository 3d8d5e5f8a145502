#pragma once
// What the battle core calls on its front end (the battle screen).

#include <cstdint>

#include "battle_interface/BackEndMessage.h"

namespace Modules::BattleInterface {

class IFront {
public:
    virtual ~IFront() = default;

    // The controller started the battle (status Play, clock at turn 0).
    virtual void OnStarted() = 0;
    // A recovery finished, or a rejoin found the battle already finished.
    virtual void OnReStarted() = 0;
    // The connection to the battle room was lost and a rejoin begins.
    virtual void OnLeft() = 0;
    // A fatal battle-room error: the battle cannot continue.
    virtual void OnError() = 0;
    // Right before the messages buffered during a recovery arrive: clear the views.
    virtual void OnReset() = 0;
    // Card use starts with the player index; selection and emote with the request id.
    virtual void OnUseCardRequested(std::int32_t playerIndex, std::int32_t cardId, std::int32_t x, std::int32_t y,
                                    std::int32_t requestId) = 0;
    virtual void OnUseCard(std::int32_t playerIndex, std::int32_t requestID) = 0;
    virtual void OnSelectCard(std::int32_t requestID, std::int32_t playerIndex, std::int32_t handPosition) = 0;
    virtual void OnShowEmotion(std::int32_t requestID, std::int32_t playerIndex, std::int32_t emotionID) = 0;
    // Every simulation message, inside the turn that made it, or after a recovery in sequence order.
    // The front end owns the message from here: dropping the handle gives it back to its pool.
    virtual void OnBackEndMessage(BackEndMessagePtr message) = 0;
};

// A front that shows nothing; fronts that watch a few events derive from it.
class NullFront : public IFront {
public:
    void OnStarted() override {}
    void OnReStarted() override {}
    void OnLeft() override {}
    void OnError() override {}
    void OnReset() override {}
    void OnUseCardRequested(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t) override {}
    void OnUseCard(std::int32_t, std::int32_t) override {}
    void OnSelectCard(std::int32_t, std::int32_t, std::int32_t) override {}
    void OnShowEmotion(std::int32_t, std::int32_t, std::int32_t) override {}
    void OnBackEndMessage(BackEndMessagePtr) override {}
};

}  // namespace Modules::BattleInterface
