#pragma once
// One flying icon of a reward count-up: parked until its start delay, then a cubic ease-out burst
// to a random point around the start, a random wait, a cubic ease-in flight to the target, and on
// arrival one report of its points; the object goes 0.1 s later. Times are frames at 60 per second
// turned into seconds at launch; the phases then run on the scaled frame delta.

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Geometry.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <random>

namespace Modules::Common {

using CountUpEventHandlerInt1 = std::function<void(std::int32_t)>;

class CountUpAnimation : public Platform::Engine::Cloneable<CountUpAnimation> {
public:
    static constexpr int TurnPerSecond = 60;
    // Off every screen while the icon waits to appear.
    static constexpr Platform::Engine::Vector3 EmptyPos{-2000, -2000, 0};
    // After arrival the icon lingers this long before its object is destroyed.
    static constexpr double DestroyDelaySeconds = 0.1;

    // Editor data.
    float DispersionWidth = 0;
    Platform::Engine::Vector2 DispersionCenter;
    std::int32_t DispersionTurn = 0;
    std::int32_t DispersionWaitMaxTurn = 1;
    Platform::Engine::ObjectRef<Platform::Engine::GameObject> TargetObject;
    std::int32_t HomingTurn = 0;
    // Set by the caller before activation.
    std::int32_t Point = 0;
    std::int32_t StartDelayTime = 0;
    Platform::Engine::Vector3 StartPosition;
    CountUpEventHandlerInt1 OnCountUpObjectDestroy;

    static float EaseOut(float t, float b, float c, float d);
    static float EaseIn(float t, float b, float c, float d);
    // The generator shared by all icons; seeded from the engine clock at first use unless seeded here.
    static std::mt19937& HomingRandom();
    static void SeedHomingRandom(std::uint32_t seed);

    Platform::Engine::Vector3 DispersionPos() const { return _dispersionPos; }
    Platform::Engine::Vector3 TargetPos() const { return _targetPos; }
    float WaitDuration() const { return _DispersionWaitTimeDuration; }

    CountUpAnimation() = default;
    CountUpAnimation(const CountUpAnimation& o)
        : Cloneable(o), DispersionWidth(o.DispersionWidth), DispersionCenter(o.DispersionCenter),
          DispersionTurn(o.DispersionTurn), DispersionWaitMaxTurn(o.DispersionWaitMaxTurn),
          TargetObject(o.TargetObject), HomingTurn(o.HomingTurn), Point(o.Point),
          StartDelayTime(o.StartDelayTime), StartPosition(o.StartPosition),
          OnCountUpObjectDestroy(o.OnCountUpObjectDestroy) {}
    void RemapReferences(const Platform::Engine::ReferenceMap& map) override { map.Remap(TargetObject); }

protected:
    void Start() override;
    void Update() override;

private:
    float _AnimationTime = 0;
    float _DispersionStartTime = 0;
    float _DispersionWaitStartTime = 0;
    float _HomingStartTime = 0;
    float _AnimationMaxTime = 0;
    float _StartDelayDuration = 0;
    float _DispersionDuration = 0;
    float _DispersionWaitTimeDuration = 0;
    float _HomingDuration = 0;
    Platform::Engine::Vector3 _dispersionPos;
    Platform::Engine::Vector3 _targetPos;
    bool _destroyScheduled = false;
};

}  // namespace Modules::Common
