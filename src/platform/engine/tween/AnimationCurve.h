#pragma once
// A keyframed curve: cubic Hermite segments between keys, each key with its own in and out
// tangents (slopes, value per time). Outside the keys the curve holds the first or last value.

#include <vector>

namespace Platform::Engine {

struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;
};

class AnimationCurve {
public:
    // Two flat keys, (0, 0) and (1, 1): an ease in and out over one second.
    AnimationCurve() : _keys{{0, 0, 0, 0}, {1, 1, 0, 0}} {}
    explicit AnimationCurve(std::vector<Keyframe> keys);
    static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
    static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd);

    // 0 for a curve with no keys.
    float Evaluate(float time) const;
    // Inserted in time order; answers its index.
    int AddKey(Keyframe key);
    const std::vector<Keyframe>& Keys() const { return _keys; }
    std::size_t Length() const { return _keys.size(); }
    // 0 for a curve with no keys.
    float LastKeyTime() const { return _keys.empty() ? 0 : _keys.back().time; }

private:
    std::vector<Keyframe> _keys;  // sorted by time
};

}  // namespace Platform::Engine
