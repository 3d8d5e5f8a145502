#pragma once
// The base of the battle screen's displays: Nothing -> Start when the component first runs,
// Start -> Setup through the screen's set-up, OnReSetup after a simulation reset, Destroy with
// OnTerminate when it goes while started or set up.

#include "platform/engine/Component.h"

namespace Modules::BattleView {

class BattleObject : public Platform::Engine::Component {
public:
    enum class BattleObjectState : int { Nothing = 0, Start = 1, Setup = 2, Destroy = 3 };

    BattleObjectState State() const { return _battleObjectState; }
    // Start -> Setup, then OnSetup; nothing in any other state.
    void Setup();
    // Only in state Setup.
    void ReSetup();
    // Set up, and no battle runs or the running one plays.
    bool IsReady() const;

protected:
    BattleObject() = default;
    BattleObject(const BattleObject& other) : Component(other) {}

    virtual void OnStart() {}
    virtual void OnSetup() = 0;
    virtual void OnReSetup() = 0;
    virtual void OnTerminate() {}

    void Start() override;
    void OnDestroy() override;

private:
    BattleObjectState _battleObjectState = BattleObjectState::Nothing;
};

// A display whose own behaviour a later screen part brings: until then it only keeps its state.
class PlaceholderBattleObject : public Platform::Engine::Cloneable<PlaceholderBattleObject, BattleObject> {
protected:
    void OnSetup() override {}
    void OnReSetup() override {}
};

}  // namespace Modules::BattleView
