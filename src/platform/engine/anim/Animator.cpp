/*
 * Plays the states of a controller and reports what each step crossed. SetController resolves
 * names to indices once, and Play and the parameter calls then look up hashes in that index.
 * Advance is the only step: it moves each layer's time, passes the crossed interval to FireEvents,
 * which hands events to Dispatch, and finally deals with root movement. Handlers run in the middle
 * of a step and may call Play, so layer state is stored before events fire and a generation
 * counter shows when a layer was restarted.
 */
#include "platform/engine/anim/Animator.h"

#include "platform/engine/Engine.h"

#include <algorithm>
#include <cmath>

namespace Platform::Engine {

namespace {
// Enough loops for any real step; a longer one fires the events of its last loops only.
constexpr long long MaxLoopsPerStep = 1000;
}  // namespace

bool AnimatorStateInfo::IsName(std::string_view name) const { return Animator::StringToHash(name) == shortNameHash; }

// Replaces the index and all playing state together, so hashes, parameter values and layers always
// match the same controller. A null controller leaves no layers and an empty index.
void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    _controller = std::move(controller);
    auto index = std::make_shared<Index>();
    _layers.clear();
    _floats.clear();
    _bools.clear();
    if (_controller) {
        // Parameters go first because the states' speed names are resolved against them below.
        // Each parameter gets a slot in both value lists whatever its type, so one index serves
        // both.
        for (const auto& p : _controller->parameters) {
            index->parameterHashes.push_back(StringToHash(p.name));
            _floats.push_back(p.defaultFloat);
            _bools.push_back(p.defaultBool);
        }
        for (const auto& layer : _controller->layers) {
            auto& hashes = index->stateHashes.emplace_back();
            auto& speeds = index->speedParameters.emplace_back();
            for (const auto& st : layer.states) {
                hashes.push_back(StringToHash(st.name));
                // Stays -1 when the state names no speed parameter or names an unknown one;
                // Advance then multiplies by 1.
                int param = -1;
                if (!st.speedParameter.empty()) {
                    int h = StringToHash(st.speedParameter);
                    for (std::size_t i = 0; i < index->parameterHashes.size(); ++i) {
                        if (index->parameterHashes[i] == h) {
                            param = static_cast<int>(i);
                        }
                    }
                }
                speeds.push_back(param);
            }
            _layers.push_back(LayerState{});
        }
    }
    _index = std::move(index);
}

const AnimatorStateData* Animator::StateOf(std::size_t layer) const {
    if (!_controller || layer >= _layers.size() || _controller->layers[layer].states.empty()) {
        return nullptr;
    }
    return &_controller->layers[layer].states[static_cast<std::size_t>(_layers[layer].stateIndex)];
}

int Animator::FindState(std::size_t layer, int hash) const {
    if (!_index || layer >= _index->stateHashes.size()) {
        return -1;
    }
    const auto& hashes = _index->stateHashes[layer];
    auto it = std::find(hashes.begin(), hashes.end(), hash);
    return it == hashes.end() ? -1 : static_cast<int>(it - hashes.begin());
}

int Animator::FindParameter(int hash) const {
    if (!_index) {
        return -1;
    }
    const auto& hashes = _index->parameterHashes;
    auto it = std::find(hashes.begin(), hashes.end(), hash);
    return it == hashes.end() ? -1 : static_cast<int>(it - hashes.begin());
}

// Unlike Play, a negative layer does not mean a search here; it gives false.
bool Animator::HasState(int layer, int stateHash) const {
    return layer >= 0 && FindState(static_cast<std::size_t>(layer), stateHash) >= 0;
}

// A negative layer searches them all and stops at the first that has the state. An explicit time
// restarts the state even if it is already playing.
bool Animator::PlayInFixedTime(int stateHash, int layer, float fixedTime) {
    std::size_t first = layer < 0 ? 0 : static_cast<std::size_t>(layer);
    std::size_t last = layer < 0 ? _layers.size() : std::min(_layers.size(), first + 1);
    for (std::size_t l = first; l < last; ++l) {
        int s = FindState(l, stateHash);
        if (s < 0) {
            continue;
        }
        LayerState& ls = _layers[l];
        // KeepTime on the state already playing is a success that changes nothing: time goes on
        // and no events are repeated.
        if (fixedTime == KeepTime) {
            if (ls.stateIndex == s) {
                return true;
            }
            fixedTime = 0;
        }
        ls.stateIndex = s;
        ls.time = std::max(0.0f, fixedTime);
        // Lets the next step fire an event lying exactly at the start time.
        ls.fresh = true;
        // Tells a FireEvents call still running on this layer that its events are out of date.
        ++ls.generation;
        return true;
    }
    return false;
}

bool Animator::Play(int stateHash, int layer, float normalizedTime) {
    // Passed on before the multiplication below, because minus infinity times a zero length would
    // be NaN.
    if (normalizedTime == KeepTime) {
        return PlayInFixedTime(stateHash, layer, KeepTime);
    }
    std::size_t first = layer < 0 ? 0 : static_cast<std::size_t>(layer);
    for (std::size_t l = first; l < _layers.size(); ++l) {
        int s = FindState(l, stateHash);
        if (s >= 0) {
            // The layer must be found first, since the fraction is scaled by that layer's own
            // state length: 0.25 of a 2 second state starts at 0.5 seconds.
            float length = _controller->layers[l].states[static_cast<std::size_t>(s)].length;
            return PlayInFixedTime(stateHash, static_cast<int>(l), normalizedTime * length);
        }
        if (layer >= 0) {
            break;
        }
    }
    return false;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    AnimatorStateInfo info;
    if (layer < 0) {
        return info;
    }
    const AnimatorStateData* s = StateOf(static_cast<std::size_t>(layer));
    if (s == nullptr) {
        return info;
    }
    const LayerState& ls = _layers[static_cast<std::size_t>(layer)];
    info.shortNameHash = _index->stateHashes[static_cast<std::size_t>(layer)][static_cast<std::size_t>(ls.stateIndex)];
    info.length = s->length;
    info.loop = s->loop;
    // The state's own speed, without the animator's speed or the speed parameter.
    info.speed = s->speed;
    info.normalizedTime = s->length > 0 ? ls.time / s->length : 0;
    return info;
}

// Unknown hashes are ignored when setting, and the getters give 0 or false for them.
void Animator::SetFloat(int hash, float v) {
    if (int i = FindParameter(hash); i >= 0) {
        _floats[static_cast<std::size_t>(i)] = v;
    }
}
float Animator::GetFloat(int hash) const {
    int i = FindParameter(hash);
    return i >= 0 ? _floats[static_cast<std::size_t>(i)] : 0;
}
void Animator::SetBool(int hash, bool v) {
    if (int i = FindParameter(hash); i >= 0) {
        _bools[static_cast<std::size_t>(i)] = v;
    }
}
bool Animator::GetBool(int hash) const {
    int i = FindParameter(hash);
    return i >= 0 && _bools[static_cast<std::size_t>(i)];
}

std::optional<float> Animator::ClipLength(std::string_view name) const {
    if (_controller) {
        for (const auto& layer : _controller->layers) {
            for (const auto& s : layer.states) {
                if (s.name == name) {
                    return s.length;
                }
            }
        }
    }
    return std::nullopt;
}

void Animator::Update() {
    if (_autoAdvance) {
        Advance(GetEngine().GetTime().DeltaTime());
    }
}

void Animator::Advance(float seconds) {
    seconds = std::max(0.0f, seconds);
    Vector3 root;
    for (std::size_t l = 0; l < _layers.size(); ++l) {
        const AnimatorStateData* s = StateOf(l);
        if (s == nullptr) {
            continue;
        }
        LayerState& ls = _layers[l];
        int param = _index->speedParameters[l][static_cast<std::size_t>(ls.stateIndex)];
        // With animator speed 2, state speed 0.5 and a parameter of 3 the scale is 3, so a 0.1
        // second step moves the layer 0.3 seconds. A negative product is held at 0 below, so time
        // never runs backwards.
        float scale = _speed * s->speed * (param >= 0 ? _floats[static_cast<std::size_t>(param)] : 1);
        float dt = std::max(0.0f, seconds * scale);
        float from = ls.time;
        bool fresh = ls.fresh;
        // Time and the fresh flag are written before the events fire. Written afterwards, they
        // would overwrite what a handler set by calling Play.
        ls.time += dt;
        ls.fresh = false;
        if (l == 0 && s->rootVelocity) {
            root = *s->rootVelocity * dt;  // the base layer carries the root
        }
        FireEvents(l, *s, from, ls.time, fresh);
    }
    if (!_applyRootMotion) {
        _deltaPosition = Vector3::Zero();
        return;
    }
    // The rotation is read after the events, so a handler that turned the object also turns this
    // step's movement.
    _deltaPosition = GetTransform().Rotation() * root;
    // A handler takes over the movement completely; the object is moved here only when there is
    // none.
    if (_moved.Empty()) {
        GetTransform().SetPosition(GetTransform().Position() + _deltaPosition);
    } else {
        _moved.Invoke(*this);
    }
}

void Animator::FireEvents(std::size_t layer, const AnimatorStateData& s, float from, float to, bool inclusive) {
    // A step that moved no time crosses nothing, except a fresh one, which can still fire an event
    // at its start time.
    if (s.events.empty() || (!inclusive && to <= from)) {
        return;
    }
    const std::uint32_t generation = _layers[layer].generation;
    // The start is left out except on a fresh step, so neighbouring steps share no instant: an
    // event at 0.5 fires in the step from 0.3 to 0.5 and not again from 0.5 to 0.7.
    auto crossed = [&](float at) { return (inclusive ? at >= from : at > from) && at <= to; };
    long long firstLoop = 0;
    long long lastLoop = 0;
    // With length 1, a step from 0.8 to 2.3 covers loops 0 to 2: an event at 0.2 fires at 1.2 and
    // 2.2, one at 0.5 only at 1.5. A state that does not loop is checked once, from base 0.
    if (s.loop && s.length > 0) {
        firstLoop = static_cast<long long>(std::floor(from / s.length));
        lastLoop = static_cast<long long>(std::floor(to / s.length));
        firstLoop = std::max(firstLoop, lastLoop - MaxLoopsPerStep);
    }
    for (long long loop = firstLoop; loop <= lastLoop; ++loop) {
        float base = static_cast<float>(loop) * s.length;
        for (const AnimationEvent& e : s.events) {
            if (crossed(base + e.time)) {
                Dispatch(e);
                // A handler that played another state ends the old state's events.
                if (_layers.size() <= layer || _layers[layer].generation != generation) {
                    return;
                }
            }
        }
    }
}

void Animator::Dispatch(const AnimationEvent& e) {
    GameObject& o = GetGameObject();
    bool taken = false;
    for (std::size_t i = 0; i < o.ComponentCount(); ++i) {
        Component& c = o.GetComponentAt(i);
        if (auto* r = dynamic_cast<IAnimationEventReceiver*>(&c); r != nullptr && c.IsActiveAndEnabled()) {
            // The call stands left of the || so that later receivers still get the event after one
            // has taken it.
            taken = r->OnAnimationEvent(e) || taken;
        }
    }
    if (taken) {
        return;
    }
    // Once per event name and controller: a clip event without a receiver fires again at every
    // play of its motion on every model, and formatting each warning would flood the log and
    // allocate in every frame.
    if (_index != nullptr) {
        auto& reported = _index->unreceivedEvents;
        if (std::find(reported.begin(), reported.end(), e.functionName) != reported.end()) {
            return;
        }
        reported.push_back(e.functionName);
    }
    GetEngine().GetLog().Warning("Animation event '" + e.functionName + "' on '" + o.Name() +
                                 "' has no receiver (reported once for its controller)");
}

}  // namespace Platform::Engine
