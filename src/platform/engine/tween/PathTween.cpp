/*
 * Moves an object along a smooth path over a set time. The path constructor tabulates the running
 * distance at evenly spaced curve parameters, and PointAt searches that table to turn a fraction
 * of the length into a position. Each update passes the elapsed share of the time through the ease
 * curve and places the object there, until the end destroys the component and calls the completion
 * callback.
 */
#include "platform/engine/tween/PathTween.h"

#include "platform/engine/Engine.h"

#include <algorithm>

namespace Platform::Engine {

// Doubling both ends makes the curve reach the first and last points, since a segment runs only
// between its middle two controls. Three points give five controls and two segments; a single
// point gives three controls, too few for a segment, and PointAt then answers that point.
std::vector<Vector3> CatmullRomPath::ControlPointsThrough(const std::vector<Vector3>& points) {
    std::vector<Vector3> c;
    if (points.empty()) {
        return c;
    }
    c.reserve(points.size() + 2);
    c.push_back(points.front());
    c.insert(c.end(), points.begin(), points.end());
    c.push_back(points.back());
    return c;
}

CatmullRomPath::CatmullRomPath(std::vector<Vector3> controls) : _controls(std::move(controls)) {
    if (_controls.size() < 4) {
        return;
    }
    std::size_t segments = _controls.size() - 3;
    _lengths.reserve(segments * SamplesPerSegment + 1);
    _lengths.push_back(0);
    Vector3 prev = SegmentPoint(0, 0);
    for (std::size_t s = 0; s < segments; ++s) {
        for (int i = 1; i <= SamplesPerSegment; ++i) {
            Vector3 p = SegmentPoint(s, static_cast<float>(i) / SamplesPerSegment);
            _lengths.push_back(_lengths.back() + (p - prev).Magnitude());
            prev = p;
        }
    }
}

// Gives p1 at u = 0 and p2 at u = 1, so neighbouring segments meet.
Vector3 CatmullRomPath::SegmentPoint(std::size_t s, float u) const {
    const Vector3& p0 = _controls[s];
    const Vector3& p1 = _controls[s + 1];
    const Vector3& p2 = _controls[s + 2];
    const Vector3& p3 = _controls[s + 3];
    float u2 = u * u;
    float u3 = u2 * u;
    return (p1 * 2 + (p2 - p0) * u + (p0 * 2 - p1 * 5 + p2 * 4 - p3) * u2 + (p1 * 3 - p0 - p2 * 3 + p3) * u3) * 0.5f;
}

Vector3 CatmullRomPath::PointAt(float fraction) const {
    if (_controls.size() < 4) {
        return _controls.empty() ? Vector3::Zero() : _controls.front();
    }
    fraction = std::clamp(fraction, 0.0f, 1.0f);
    std::size_t segments = _controls.size() - 3;
    if (fraction >= 1) {
        return SegmentPoint(segments - 1, 1);
    }
    float target = fraction * Length();
    // Finds the last sample at or before the target, capped below so that i + 1 exists. With
    // lengths 0, 1, 3 and target 2, i is 1 and within is 0.5, so the point lies 1.5 samples along.
    auto it = std::upper_bound(_lengths.begin(), _lengths.end(), target);
    std::size_t i = static_cast<std::size_t>(std::max<std::ptrdiff_t>(1, it - _lengths.begin())) - 1;
    i = std::min(i, _lengths.size() - 2);
    float span = _lengths[i + 1] - _lengths[i];
    float within = span > 0 ? (target - _lengths[i]) / span : 0;
    float sample = (static_cast<float>(i) + within) / SamplesPerSegment;  // in segments
    std::size_t seg = std::min(static_cast<std::size_t>(sample), segments - 1);
    return SegmentPoint(seg, sample - static_cast<float>(seg));
}

PathTween& PathTween::Start(GameObject& object, std::vector<Vector3> controls, float time, AnimationCurve ease,
                            std::function<void()> onComplete, bool local) {
    return object.AddComponent<PathTween>(CatmullRomPath(std::move(controls)), time, std::move(ease),
                                          std::move(onComplete), local);
}

void PathTween::Place(Vector3 p) {
    if (_local) {
        GetTransform().SetLocalPosition(p);
    } else {
        GetTransform().SetPosition(p);
    }
}

void PathTween::Update() {
    if (_finished) {
        return;
    }
    _elapsed += GetEngine().GetTime().DeltaTime();
    float progress = _time > 0 ? std::min(1.0f, _elapsed / _time) : 1;
    if (progress >= 1) {
        // Lands on the path's end whatever value the ease curve finishes on.
        Place(_path.PointAt(1));
        _finished = true;
        GetEngine().Destroy(*this);
        if (_onComplete) {
            _onComplete();
        }
        return;
    }
    // PointAt clamps eased values outside 0 to 1, so an overshooting curve holds at the path's
    // end.
    Place(_path.PointAt(_ease.Evaluate(progress)));
}

}  // namespace Platform::Engine
