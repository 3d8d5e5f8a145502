#pragma once
// A time-driven particle system: while emitting, particles are born at a steady rate (per second
// of scaled time, carried over between frames) up to a maximum, and each dies when its age
// reaches the start lifetime. A system that does not loop stops emitting when its playback time
// reaches the duration and stops playing once its last particle died. Particles have ages only;
// positions belong to a real backend. Child systems follow the calls made "with children".

#include "platform/engine/Component.h"

#include <cstdint>
#include <vector>

namespace Platform::Engine {

enum class ParticleSystemStopBehavior : std::uint8_t { StopEmittingAndClear = 0, StopEmitting = 1 };

class ParticleSystem : public Cloneable<ParticleSystem> {
public:
    // Defaults of a mature engine's new system.
    float duration = 5;
    bool loop = true;
    float startLifetime = 5;
    float rateOverTime = 10;
    int maxParticles = 1000;
    bool playOnAwake = true;  // plays each time it is enabled

    void Play(bool withChildren = true);
    void Stop(bool withChildren = true, ParticleSystemStopBehavior behavior = ParticleSystemStopBehavior::StopEmitting);
    void Clear(bool withChildren = true);
    // Stop and clear, then play from time 0.
    void Restart(bool withChildren = true);

    bool IsPlaying() const { return _playing; }
    bool IsEmitting() const { return _emitting; }
    // Playing or still holding particles (with children: any of them).
    bool IsAlive(bool withChildren = true) const;
    int ParticleCount() const { return static_cast<int>(_ages.size()); }
    // Seconds since the play began (within the current loop for a looping system).
    float Time() const { return _time; }
    // Advances this system alone (the per-frame call does it with the scaled delta).
    void Simulate(float seconds);

    ParticleSystem() = default;
    ParticleSystem(const ParticleSystem& o)
        : Cloneable<ParticleSystem>(o), duration(o.duration), loop(o.loop), startLifetime(o.startLifetime),
          rateOverTime(o.rateOverTime), maxParticles(o.maxParticles), playOnAwake(o.playOnAwake) {}

protected:
    void OnEnable() override;
    void Update() override;

private:
    template <class F>
    void ForTree(bool withChildren, F&& f);
    std::vector<float> _ages;
    float _time = 0;
    float _emitCarry = 0;
    bool _playing = false;
    bool _emitting = false;
};

}  // namespace Platform::Engine
