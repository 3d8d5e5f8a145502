#pragma once
// Movement along a Catmull-Rom spline. The control list holds an end control before the first
// point and after the last (n points give n + 2 controls); the curve runs from the second control
// to the one before last. Progress is spread evenly over the curve's length through a table of
// sampled arc lengths; a tween maps its time through an ease curve onto that progress.

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/tween/AnimationCurve.h"

#include <functional>
#include <vector>

namespace Platform::Engine {

class CatmullRomPath {
public:
    // Samples per segment of the arc-length table: under 0.1 % length error on game paths.
    static constexpr int SamplesPerSegment = 32;

    // The first point, the points, the last point again.
    static std::vector<Vector3> ControlPointsThrough(const std::vector<Vector3>& points);

    // At least 4 controls make a curve; fewer give a path that stays at its first control (or origin).
    explicit CatmullRomPath(std::vector<Vector3> controls);
    const std::vector<Vector3>& Controls() const { return _controls; }
    float Length() const { return _lengths.empty() ? 0 : _lengths.back(); }
    // The point at `fraction` (0..1, clamped) of the length.
    Vector3 PointAt(float fraction) const;

private:
    Vector3 SegmentPoint(std::size_t segment, float u) const;
    std::vector<Vector3> _controls;
    std::vector<float> _lengths;  // cumulative, sample 0 at 0
};

// Moves its object along a path over `time` seconds of scaled time, then calls the completion
// callback once and removes itself.
class PathTween : public Cloneable<PathTween> {
public:
    static PathTween& Start(GameObject& object, std::vector<Vector3> controls, float time, AnimationCurve ease,
                            std::function<void()> onComplete = {}, bool local = false);

    PathTween(CatmullRomPath path, float time, AnimationCurve ease, std::function<void()> onComplete, bool local)
        : _path(std::move(path)), _time(time), _ease(std::move(ease)), _onComplete(std::move(onComplete)), _local(local) {}
    const CatmullRomPath& Path() const { return _path; }
    bool Finished() const { return _finished; }
    float Elapsed() const { return _elapsed; }

protected:
    void Update() override;

private:
    void Place(Vector3 p);
    CatmullRomPath _path;
    float _time;
    AnimationCurve _ease;
    std::function<void()> _onComplete;
    bool _local;
    float _elapsed = 0;
    bool _finished = false;
};

}  // namespace Platform::Engine
