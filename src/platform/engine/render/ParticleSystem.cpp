/*
 * Keeps each particle as a bare age and moves a system through its states. Update feeds the
 * frame's delta to Simulate, which ages, removes and then emits. Play, Stop and Clear set the
 * flags on one system or, through ForTree, on a whole subtree. _playing may outlast _emitting, so
 * that particles already born can live out their time.
 */
#include "platform/engine/render/ParticleSystem.h"

#include "platform/engine/Engine.h"

#include <algorithm>
#include <cmath>

namespace Platform::Engine {

namespace {
void Collect(const GameObject& o, std::vector<ParticleSystem*>& out) {
    o.GetComponents(out);
    for (const Transform* child : o.GetTransform().Children()) {
        Collect(child->GetGameObject(), out);
    }
}
}  // namespace

template <class F>
void ParticleSystem::ForTree(bool withChildren, F&& f) {
    if (!withChildren) {
        f(*this);
        return;
    }
    // Units play and stop their effects in every frame of a battle, so the walk reuses one list
    // (a nested walk finds it taken and makes its own).
    thread_local std::vector<ParticleSystem*> spare;
    // Moving the list out leaves the spare empty for a nested walk; the line after the loop hands
    // the buffer back with its capacity.
    std::vector<ParticleSystem*> systems = std::move(spare);
    systems.clear();
    Collect(GetGameObject(), systems);
    for (ParticleSystem* s : systems) {
        f(*s);
    }
    spare = std::move(systems);
}

void ParticleSystem::Play(bool withChildren) {
    ForTree(withChildren, [](ParticleSystem& s) {
        if (!s._playing || !s._emitting) {
            // Playback time and carry restart from a full stop; a system still playing out its
            // last particles resumes where it was.
            if (!s._playing) {
                s._time = 0;
                s._emitCarry = 0;
            }
            s._playing = true;
            s._emitting = true;
        }
        if (s._ages.capacity() < static_cast<std::size_t>(std::max(0, s.maxParticles))) {
            s._ages.reserve(static_cast<std::size_t>(std::max(0, s.maxParticles)));
        }
    });
}

void ParticleSystem::Stop(bool withChildren, ParticleSystemStopBehavior behavior) {
    ForTree(withChildren, [behavior](ParticleSystem& s) {
        s._emitting = false;
        if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear) {
            s._ages.clear();
        }
        // Remaining particles keep the system playing, since Simulate ages nothing once _playing
        // is false.
        s._playing = !s._ages.empty();
        if (!s._playing) {
            s._time = 0;
        }
    });
}

void ParticleSystem::Clear(bool withChildren) {
    ForTree(withChildren, [](ParticleSystem& s) {
        s._ages.clear();
        if (!s._emitting) {
            s._playing = false;
        }
    });
}

void ParticleSystem::Restart(bool withChildren) {
    // The clearing stop leaves _playing false, which makes Play take its branch that resets the
    // time.
    Stop(withChildren, ParticleSystemStopBehavior::StopEmittingAndClear);
    Play(withChildren);
}

bool ParticleSystem::IsAlive(bool withChildren) const {
    if (_playing || !_ages.empty()) {
        return true;
    }
    if (withChildren) {
        for (const Transform* child : GetTransform().Children()) {
            std::vector<ParticleSystem*> systems;
            Collect(child->GetGameObject(), systems);
            for (const ParticleSystem* s : systems) {
                if (s->_playing || !s->_ages.empty()) {
                    return true;
                }
            }
        }
    }
    return false;
}

void ParticleSystem::OnEnable() {
    if (playOnAwake) {
        Play(false);
    }
}

void ParticleSystem::Update() { Simulate(GetEngine().GetTime().DeltaTime()); }

void ParticleSystem::Simulate(float seconds) {
    if (!_playing || seconds <= 0) {
        return;
    }
    for (float& age : _ages) {
        age += seconds;
    }
    _ages.erase(std::remove_if(_ages.begin(), _ages.end(), [this](float a) { return a >= startLifetime; }), _ages.end());
    if (_emitting) {
        float emitFor = seconds;
        float next = _time + seconds;
        // With duration 5, _time 4.75 and a step of 0.5, emission gets the 0.25 seconds left: at
        // rate 10 that adds 2.5 to the carry.
        if (!loop && next >= duration) {
            emitFor = std::max(0.0f, duration - _time);
            _emitting = false;
        }
        _time = loop && duration > 0 ? std::fmod(next, duration) : std::min(next, duration);
        _emitCarry += rateOverTime * emitFor;
        // Births over the maximum still use up the carry, so they are dropped and don't burst out
        // later.
        while (_emitCarry >= 1) {
            _emitCarry -= 1;
            // Born during this step: aged by the part of the step after its birth (taken as 0).
            if (static_cast<int>(_ages.size()) < maxParticles) {
                _ages.push_back(0);
            }
        }
    }
    if (!_emitting && _ages.empty()) {
        _playing = false;
    }
}

}  // namespace Platform::Engine
