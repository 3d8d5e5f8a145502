#pragma once

namespace Platform::Engine {
class Transform;
}  // namespace Platform::Engine

namespace Modules::BattleView {

// What a placement timer follows: a node to hang under, how far the placement has run and the
// side it is coloured by.
class ITimerBehaviour {
public:
    virtual ~ITimerBehaviour() = default;
    // Null when there is nothing to follow any more.
    virtual Platform::Engine::Transform* TimerPosition() = 0;
    // 0 to 1; 1 when the placement is over or there is none.
    virtual float TimerProgress() = 0;
    virtual bool TimerIsEnemy() const = 0;
};

}  // namespace Modules::BattleView
