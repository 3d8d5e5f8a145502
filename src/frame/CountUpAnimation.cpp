/*
 * Plays one icon's flight by elapsed time: Start draws the random burst point and wait and turns
 * frame counts into absolute phase boundaries, and Update compares the running time with those
 * boundaries to place the object. The boundaries are zero until Start has run. Icons draw from one
 * shared generator, so a seeded run repeats only if they start in the same order.
 */
#include "frame/CountUpAnimation.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Transform.h"

#include <cmath>
#include <numbers>

namespace Modules::Common {

namespace eng = Platform::Engine;

namespace {
std::optional<std::mt19937>& SharedRandom() {
    static std::optional<std::mt19937> random;
    return random;
}
eng::Vector3 Lerp(eng::Vector3 a, eng::Vector3 b, float w) { return a + (b - a) * w; }
}  // namespace

float CountUpAnimation::EaseOut(float t, float b, float c, float d) {
    // u runs from -1 to 0, so the result goes from b to b + c, fastest at first: halfway, u is
    // -0.5 and 0.875 of c is covered. d must not be zero.
    const float u = t / d - 1;
    return c * (u * u * u + 1) + b;
}

float CountUpAnimation::EaseIn(float t, float b, float c, float d) {
    const float u = t / d;
    return c * u * u * u + b;
}

std::mt19937& CountUpAnimation::HomingRandom() {
    auto& random = SharedRandom();
    if (!random) {
        const auto* engine = eng::Engine::Current();
        const auto ticks = engine != nullptr ? engine->UtcTicks() : 0;
        // Folds the high half of the clock into the 32-bit seed; without an engine the seed is 0.
        random.emplace(static_cast<std::uint32_t>(ticks ^ (ticks >> 32)));
    }
    return *random;
}

void CountUpAnimation::SeedHomingRandom(std::uint32_t seed) { SharedRandom().emplace(seed); }

void CountUpAnimation::Start() {
    auto& transform = GetTransform();
    // A zero StartPosition counts as not given, so the object's own position is used.
    if (StartPosition == eng::Vector3::Zero()) {
        StartPosition = transform.Position();
    }
    transform.SetPosition(StartPosition);
    auto& random = HomingRandom();
    const int a = std::uniform_int_distribution<int>(0, 359)(random);
    const int b = std::uniform_int_distribution<int>(0, 29)(random);
    // The radius is 71 to 100 percent of the width: width 200 with b = 25 gives 150.
    const float distance = DispersionWidth * static_cast<float>(100 - b) / 100.0f;
    const float radians = static_cast<float>(a) * std::numbers::pi_v<float> / 180.0f;
    _dispersionPos = {StartPosition.x + DispersionCenter.x + distance * std::cos(radians),
                      StartPosition.y + DispersionCenter.y + distance * std::sin(radians), 0};
    // Sampled once: the flight aims here even if the target moves, and arrival snaps to its
    // position at that time.
    if (auto* target = TargetObject.Get()) {
        _targetPos = target->GetTransform().Position();
    }
    const float perSecond = static_cast<float>(TurnPerSecond);
    _StartDelayDuration = static_cast<float>(StartDelayTime) / perSecond;
    _DispersionDuration = static_cast<float>(DispersionTurn) / perSecond;
    const int waitTurns = DispersionWaitMaxTurn > 1
                              ? std::uniform_int_distribution<int>(0, DispersionWaitMaxTurn - 1)(random)
                              : 0;
    _DispersionWaitTimeDuration = static_cast<float>(waitTurns) / perSecond;
    _HomingDuration = static_cast<float>(HomingTurn) / perSecond;
    _DispersionStartTime = _StartDelayDuration;
    // Each phase starts where the one before ends: delay 30, burst 12, wait 6 and homing 30 frames
    // give boundaries at 0.5, 0.7, 0.8 and 1.3 s.
    _DispersionWaitStartTime = _DispersionStartTime + _DispersionDuration;
    _HomingStartTime = _DispersionWaitStartTime + _DispersionWaitTimeDuration;
    _AnimationMaxTime = _HomingStartTime + _HomingDuration;
    _AnimationTime = 0;
}

void CountUpAnimation::Update() {
    auto& transform = GetTransform();
    const float t = _AnimationTime;
    if (t < _DispersionStartTime) {
        transform.SetPosition(EmptyPos);
    } else if (t < _DispersionWaitStartTime) {
        // A phase of zero length has equal boundaries and is skipped, so this never divides by
        // zero.
        const float u = (t - _DispersionStartTime) / _DispersionDuration - 1;
        transform.SetPosition(Lerp(StartPosition, _dispersionPos, u * u * u + 1));
    } else if (t < _HomingStartTime) {
        // stays where the burst left it
    } else if (t < _AnimationMaxTime) {
        const float f = (t - _HomingStartTime) / _HomingDuration;
        transform.SetPosition(Lerp(_dispersionPos, _targetPos, f * f * f));
    } else {
        if (auto* target = TargetObject.Get()) {
            transform.SetPosition(target->GetTransform().Position());
        }
        if (OnCountUpObjectDestroy) {
            // Cleared before the call, because this branch runs again each frame until the object
            // is destroyed and the points must be reported once.
            auto callback = std::move(OnCountUpObjectDestroy);
            OnCountUpObjectDestroy = nullptr;
            callback(Point);
        }
        if (!_destroyScheduled) {
            _destroyScheduled = true;
            // The timer is owned by this component, so it never outlives the object.
            GetEngine().After(DestroyDelaySeconds, this, [this] { GetEngine().Destroy(GetGameObject()); });
        }
    }
    _AnimationTime += GetEngine().GetTime().DeltaTime();
}

}  // namespace Modules::Common
