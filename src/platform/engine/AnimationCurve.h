#pragma once
// A curve authored with the scene content: keys of (time, value) in time order, evaluated by
// straight lines between neighbouring keys and held flat before the first and after the last.
// No keys evaluates to 0.

#include <vector>

namespace Platform::Engine {

struct Keyframe {
    float Time = 0;
    float Value = 0;
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<Keyframe> keys) : _keys(std::move(keys)) {}
    // From (0, 0) to (1, 1).
    static AnimationCurve Linear() { return AnimationCurve({{0, 0}, {1, 1}}); }

    const std::vector<Keyframe>& Keys() const { return _keys; }
    float Evaluate(float time) const {
        if (_keys.empty()) return 0;
        if (time <= _keys.front().Time) return _keys.front().Value;
        for (std::size_t i = 1; i < _keys.size(); ++i) {
            const Keyframe& a = _keys[i - 1];
            const Keyframe& b = _keys[i];
            if (time <= b.Time) {
                const float span = b.Time - a.Time;
                return span <= 0 ? b.Value : a.Value + (b.Value - a.Value) * ((time - a.Time) / span);
            }
        }
        return _keys.back().Value;
    }

private:
    std::vector<Keyframe> _keys;
};

}  // namespace Platform::Engine
