#pragma once
// Animation controllers built from data, and the component that plays them on an object.
//
// A controller has layers of named states (length in seconds, loop flag, optional root velocity,
// events at times) and float and bool parameters. Each layer plays one state; its time advances
// by step seconds x animator speed x the state's speed x the state's speed parameter (when it
// names one). Per step, in order: each layer's time moves, the events it crossed fire (loop by
// loop, in the order the state lists them, each crossing once, also across several loops of one large step; an event at the exact
// start time fires on the first step after a Play), then, with root motion on, the step's root
// movement is reported (also when it is zero, so a frozen animator still reports every step).
// States are named by 32-bit hashes of their names (FNV-1a), computable at compile time.

#include "foundation/Event.h"
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform::Engine {

struct AnimationEvent {
    float time = 0;  // seconds into the state
    std::string functionName;
    std::string stringParameter;
    int intParameter = 0;
};

struct AnimatorStateData {
    std::string name;
    float length = 1;  // seconds; the state's clip length
    bool loop = false;
    float speed = 1;
    std::string speedParameter;         // float parameter multiplying the speed; empty: none
    std::optional<Vector3> rootVelocity;  // local units per second of root movement
    std::vector<AnimationEvent> events;
    float frameRate = 30;  // frames per second of the state's clip, for frame-counted schedules
};

struct AnimatorLayerData {
    std::string name;
    std::vector<AnimatorStateData> states;  // the first is the layer's default state
};

struct AnimatorParameterData {
    enum class Type : std::uint8_t { Float = 1, Bool = 4 };
    std::string name;
    Type type = Type::Float;
    float defaultFloat = 0;
    bool defaultBool = false;
};

struct AnimatorController {
    std::vector<AnimatorLayerData> layers;
    std::vector<AnimatorParameterData> parameters;

    // Drops every clip event calling `functionName`, the rest keeping their order; how many went.
    // Animators playing this controller see the change from their next step.
    std::size_t RemoveEvents(std::string_view functionName) {
        std::size_t removed = 0;
        for (auto& layer : layers) {
            for (auto& state : layer.states) {
                const std::size_t before = state.events.size();
                std::erase_if(state.events, [&](const AnimationEvent& e) { return e.functionName == functionName; });
                removed += before - state.events.size();
            }
        }
        return removed;
    }
};

struct AnimatorStateInfo {
    int shortNameHash = 0;
    float normalizedTime = 0;  // time / length; grows past 1 as a state loops or stays at its end
    float length = 0;
    bool loop = false;
    float speed = 1;
    bool IsName(std::string_view name) const;
};

// Components of the animator's object that take its events. Answer true when the name is handled.
class IAnimationEventReceiver {
public:
    virtual ~IAnimationEventReceiver() = default;
    virtual bool OnAnimationEvent(const AnimationEvent& e) = 0;
};

class Animator : public Cloneable<Animator> {
public:
    static constexpr int StringToHash(std::string_view name) {
        std::uint32_t h = 2166136261u;
        for (char c : name) {
            h = (h ^ static_cast<std::uint8_t>(c)) * 16777619u;
        }
        return static_cast<int>(h);
    }
    // Default of Play's start: a different state starts at its beginning, the current one goes on.
    static constexpr float KeepTime = -std::numeric_limits<float>::infinity();

    const std::shared_ptr<const AnimatorController>& Controller() const { return _controller; }
    // Every layer starts its default state at time 0; parameters take their defaults.
    void SetController(std::shared_ptr<const AnimatorController> controller);
    std::size_t LayerCount() const { return _layers.size(); }

    // Layer -1: the first layer that has the state. False (and nothing changes) for a state the
    // layer does not have.
    bool Play(int stateHash, int layer = -1, float normalizedTime = KeepTime);
    bool Play(std::string_view state, int layer = -1, float normalizedTime = KeepTime) {
        return Play(StringToHash(state), layer, normalizedTime);
    }
    bool PlayInFixedTime(int stateHash, int layer = -1, float fixedTime = KeepTime);
    bool PlayInFixedTime(std::string_view state, int layer = -1, float fixedTime = KeepTime) {
        return PlayInFixedTime(StringToHash(state), layer, fixedTime);
    }
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    bool HasState(int layer, int stateHash) const;

    void SetFloat(int hash, float v);
    void SetFloat(std::string_view name, float v) { SetFloat(StringToHash(name), v); }
    float GetFloat(int hash) const;
    float GetFloat(std::string_view name) const { return GetFloat(StringToHash(name)); }
    void SetBool(int hash, bool v);
    void SetBool(std::string_view name, bool v) { SetBool(StringToHash(name), v); }
    bool GetBool(int hash) const;
    bool GetBool(std::string_view name) const { return GetBool(StringToHash(name)); }

    // 0 freezes every layer; negative values are taken as 0.
    float Speed() const { return _speed; }
    void SetSpeed(float s) { _speed = s < 0 ? 0 : s; }
    // Advanced by the scaled frame delta in its per-frame call when true (the default).
    bool AutoAdvance() const { return _autoAdvance; }
    void SetAutoAdvance(bool b) { _autoAdvance = b; }
    // One step of `seconds` now (see the header comment).
    void Advance(float seconds);

    // The length of the first state of that name on any layer; nullopt when none has it.
    std::optional<float> ClipLength(std::string_view name) const;

    bool ApplyRootMotion() const { return _applyRootMotion; }
    void SetApplyRootMotion(bool b) { _applyRootMotion = b; }
    // The last step's root movement in world units.
    Vector3 DeltaPosition() const { return _deltaPosition; }
    // Raised for every step with root motion on; without handlers the movement moves the object.
    Modules::Common::Event<Animator&>& AnimatorMoved() { return _moved; }

    Animator() = default;
    Animator(const Animator& o)
        : Cloneable<Animator>(o), _controller(o._controller), _index(o._index), _layers(o._layers), _floats(o._floats), _bools(o._bools),
          _speed(o._speed), _autoAdvance(o._autoAdvance), _applyRootMotion(o._applyRootMotion) {}
    // After the other components' per-frame calls, like a mature engine's animation pass.
    int ExecutionPriority() const override { return 1000; }

protected:
    void Update() override;

private:
    struct LayerState {
        int stateIndex = 0;
        float time = 0;  // seconds into the state
        bool fresh = true;
        std::uint32_t generation = 0;
    };
    const AnimatorStateData* StateOf(std::size_t layer) const;
    int FindState(std::size_t layer, int hash) const;
    int FindParameter(int hash) const;
    float StepScale(const AnimatorStateData& s) const;
    void FireEvents(std::size_t layer, const AnimatorStateData& s, float from, float to, bool inclusive);
    void Dispatch(const AnimationEvent& e);

    // Hashes resolved once per controller, shared by copies.
    struct Index {
        std::vector<int> parameterHashes;
        std::vector<std::vector<int>> stateHashes;       // [layer][state]
        std::vector<std::vector<int>> speedParameters;   // [layer][state]: parameter index or -1
        // Event names already reported as taken by no component. Mutable: a log record of the
        // controller's animators, not part of what they play.
        mutable std::vector<std::string> unreceivedEvents;
    };
    std::shared_ptr<const AnimatorController> _controller;
    std::shared_ptr<const Index> _index;
    std::vector<LayerState> _layers;
    std::vector<float> _floats;  // by parameter index
    std::vector<bool> _bools;
    float _speed = 1;
    bool _autoAdvance = true;
    bool _applyRootMotion = false;
    Vector3 _deltaPosition;
    Modules::Common::Event<Animator&> _moved;
};

}  // namespace Platform::Engine
