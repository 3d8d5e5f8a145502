#pragma once
// A curve of keys (time, value, in and out tangents) evaluated by cubic Hermite segments, for
// the editor curves the frame keeps as configuration. Outside its keys it holds the end values.

#include <vector>

namespace Modules {

struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;
};

struct AnimationCurve {
    std::vector<Keyframe> keys;  // in time order

    // Two keys (0, 0) and (1, 1) with flat tangents.
    static AnimationCurve ZeroToOne() { return AnimationCurve{{{0, 0, 0, 0}, {1, 1, 0, 0}}}; }

    float Evaluate(float t) const {
        if (keys.empty()) {
            return 0;
        }
        if (t <= keys.front().time) {
            return keys.front().value;
        }
        if (t >= keys.back().time) {
            return keys.back().value;
        }
        std::size_t i = 1;
        while (keys[i].time < t) {
            ++i;
        }
        const Keyframe& a = keys[i - 1];
        const Keyframe& b = keys[i];
        const float dt = b.time - a.time;
        const float s = (t - a.time) / dt;
        const float s2 = s * s;
        const float s3 = s2 * s;
        return (2 * s3 - 3 * s2 + 1) * a.value + (s3 - 2 * s2 + s) * dt * a.outTangent + (-2 * s3 + 3 * s2) * b.value +
               (s3 - s2) * dt * b.inTangent;
    }
};

}  // namespace Modules
