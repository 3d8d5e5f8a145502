#pragma once
// The data of one movement along a curved path, authored with the scene content: the way-points in
// path order, the easing over the movement and its default duration. The spline path mover reads
// it each time it moves an object; the holder only hands the data over.

#include "platform/engine/tween/AnimationCurve.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"

#include <vector>

namespace Modules {

class PathMoveDataHolder : public Platform::Engine::Cloneable<PathMoveDataHolder> {
public:
    PathMoveDataHolder() = default;
    // Content set-up: the way-points (weak: a destroyed one reads as empty), curve and seconds.
    PathMoveDataHolder(std::vector<Platform::Engine::ObjectRef<Platform::Engine::GameObject>> pathPointList,
                       Platform::Engine::AnimationCurve easeCurve, float moveTime)
        : _pathPointList(std::move(pathPointList)), _easeCurve(std::move(easeCurve)), _moveTime(moveTime) {}
    PathMoveDataHolder(const PathMoveDataHolder& other)
        : Cloneable(other), _pathPointList(other._pathPointList), _easeCurve(other._easeCurve), _moveTime(other._moveTime) {}

    const std::vector<Platform::Engine::ObjectRef<Platform::Engine::GameObject>>& PathPointList() const {
        return _pathPointList;
    }
    const Platform::Engine::AnimationCurve& EaseCurve() const { return _easeCurve; }
    float MoveTime() const { return _moveTime; }

    // Way-points inside a copied tree point at their copies.
    void RemapReferences(const Platform::Engine::ReferenceMap& map) override { map.Remap(_pathPointList); }

private:
    std::vector<Platform::Engine::ObjectRef<Platform::Engine::GameObject>> _pathPointList;
    Platform::Engine::AnimationCurve _easeCurve;
    float _moveTime = 0;
};

}  // namespace Modules
