#pragma once
// How long a bullet may stay after its hit so that its trail and impact particles can die out:
// at least the minimum, at most the maximum, and in between while any particle lives.

#include "platform/engine/Component.h"

namespace Modules::BattleView {

class BulletLifeSpan : public Platform::Engine::Cloneable<BulletLifeSpan> {
public:
    BulletLifeSpan() = default;
    BulletLifeSpan(float minSeconds, float maxSeconds)
        : _minLifeSpanTimeFromHit(minSeconds), _maxLifeSpanTimeFromHit(maxSeconds) {}
    BulletLifeSpan(const BulletLifeSpan& other)
        : Cloneable(other),
          _minLifeSpanTimeFromHit(other._minLifeSpanTimeFromHit),
          _maxLifeSpanTimeFromHit(other._maxLifeSpanTimeFromHit) {}

    // Seconds after the hit.
    float MinLifeSpanTimeFromHit() const { return _minLifeSpanTimeFromHit; }
    float MaxLifeSpanTimeFromHit() const { return _maxLifeSpanTimeFromHit; }

private:
    float _minLifeSpanTimeFromHit = 1;
    float _maxLifeSpanTimeFromHit = 3;
};

}  // namespace Modules::BattleView
