/*
 * Keeps the object hierarchy in order and converts between local and world placement. A node is
 * listed either among its parent's children or among its scene's roots, and the sibling methods
 * reorder that list. SetParent moves a node from one list to another and can then recompute its
 * local values through the same world getters and setters that callers use. Those recurse up the
 * parents, so their cost grows with depth.
 */
#include "platform/engine/Engine.h"

#include <algorithm>
#include <cmath>

namespace Platform::Engine {

namespace {
// A scale component this small cannot be divided by; it is taken as is.
constexpr float ScaleEpsilon = 1e-12f;

// Keeps zero scales from giving infinities: 6 / 2 is 3, but 6 / 0 stays 6.
float SafeDivide(float a, float b) { return std::fabs(b) < ScaleEpsilon ? a : a / b; }
}  // namespace

Transform& Transform::Root() {
    Transform* t = this;
    while (t->_parent != nullptr) {
        t = t->_parent;
    }
    return *t;
}

// The walk starts at this node itself, so a transform counts as its own child. SetParent relies on
// that to refuse making a node its own parent.
bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t != nullptr; t = t->_parent) {
        if (t == &ancestor) {
            return true;
        }
    }
    return false;
}

int Transform::GetSiblingIndex() const {
    if (_parent != nullptr) {
        auto it = std::find(_parent->_children.begin(), _parent->_children.end(), this);
        return static_cast<int>(it - _parent->_children.begin());
    }
    const auto& roots = _gameObject->_scene->_roots;
    auto it = std::find(roots.begin(), roots.end(), _gameObject);
    return static_cast<int>(it - roots.begin());
}

namespace {
// The item is taken out first, so the index counts the remaining items: in [A, B, C], moving A to
// 1 gives [B, A, C], and moving it to 9 is clamped to 2 and gives [B, C, A].
template <class T>
void MoveWithin(std::vector<T>& list, T item, int index) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end()) {
        return;
    }
    list.erase(it);
    int clamped = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + clamped, item);
}
}  // namespace

void Transform::SetSiblingIndex(int index) {
    if (_parent != nullptr) {
        MoveWithin(_parent->_children, this, index);
    } else {
        MoveWithin(_gameObject->_scene->_roots, _gameObject, index);
    }
}

void Transform::SetAsLastSibling() {
    std::size_t n = _parent != nullptr ? _parent->_children.size() : _gameObject->_scene->_roots.size();
    SetSiblingIndex(static_cast<int>(n) - 1);
}

// Each path part follows the first child of that name and does not go back to try a later
// namesake. An empty path gives null, and a single trailing '/' is ignored.
Transform* Transform::Find(std::string_view nameOrPath) const {
    const Transform* current = this;
    while (!nameOrPath.empty()) {
        std::size_t slash = nameOrPath.find('/');
        std::string_view part = nameOrPath.substr(0, slash);
        nameOrPath = slash == std::string_view::npos ? std::string_view() : nameOrPath.substr(slash + 1);
        const Transform* next = nullptr;
        for (const Transform* child : current->_children) {
            if (child->_gameObject->Name() == part) {
                next = child;
                break;
            }
        }
        if (next == nullptr) {
            return nullptr;
        }
        current = next;
    }
    return current == this ? nullptr : const_cast<Transform*>(current);
}

bool Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == _parent) {
        return true;
    }
    if (parent != nullptr && parent->IsChildOf(*this)) {
        return false;
    }
    // World values have to be read before the detach, while the old parent chain still defines
    // them.
    Vector3 position = Position();
    Quaternion rotation = Rotation();
    Vector3 scale = LossyScale();
    Engine& engine = _gameObject->GetEngine();
    engine.DetachFromParentOrScene(*_gameObject);
    _parent = parent;
    if (parent != nullptr) {
        parent->_children.push_back(this);
        Scene* scene = parent->_gameObject->_scene;
        // The whole subtree follows the new parent into its scene; with a null parent the node
        // stays in the scene it was in.
        if (scene != _gameObject->_scene) {
            SetSceneInSubtree(*scene);
        }
    } else {
        _gameObject->_scene->_roots.push_back(_gameObject);
    }
    // Without this the local values stay as they were, so the object jumps along with its new
    // parent. A world scale of 4 under a parent scale of 2 becomes a local scale of 2.
    if (worldPositionStays) {
        SetPosition(position);
        SetRotation(rotation);
        Vector3 parentScale = parent != nullptr ? parent->LossyScale() : Vector3::One();
        _localScale = {SafeDivide(scale.x, parentScale.x), SafeDivide(scale.y, parentScale.y),
                       SafeDivide(scale.z, parentScale.z)};
    }
    engine.OnActiveChanged(*_gameObject);
    return true;
}

void Transform::SetSceneInSubtree(Scene& scene) {
    _gameObject->_scene = &scene;
    for (Transform* child : _children) {
        child->SetSceneInSubtree(scene);
    }
}

// Scales, then rotates, then moves, and hands the result to the parent. Unrotated, with scale 2
// and position x = 5, local x = 1 becomes 7.
Vector3 Transform::TransformPoint(Vector3 local) const {
    Vector3 p = _localRotation * Vector3::Scale(_localScale, local) + _localPosition;
    return _parent != nullptr ? _parent->TransformPoint(p) : p;
}

// Undoes TransformPoint in reverse, outermost parent first: 7 - 5 = 2, then 2 / 2 = 1. An axis
// with zero scale cannot be recovered and is left undivided.
Vector3 Transform::InverseTransformPoint(Vector3 world) const {
    Vector3 p = _parent != nullptr ? _parent->InverseTransformPoint(world) : world;
    p = Quaternion::Inverse(_localRotation) * (p - _localPosition);
    return {SafeDivide(p.x, _localScale.x), SafeDivide(p.y, _localScale.y), SafeDivide(p.z, _localScale.z)};
}

Vector3 Transform::Position() const {
    return _parent != nullptr ? _parent->TransformPoint(_localPosition) : _localPosition;
}

void Transform::SetPosition(Vector3 world) {
    _localPosition = _parent != nullptr ? _parent->InverseTransformPoint(world) : world;
}

Quaternion Transform::Rotation() const {
    return _parent != nullptr ? _parent->Rotation() * _localRotation : _localRotation;
}

void Transform::SetRotation(Quaternion world) {
    // World rotation is the parent's rotation times the local one, so the parent's inverse goes on
    // the left. Normalizing keeps rounding errors from building up.
    Quaternion q = world.Normalized();
    _localRotation = _parent != nullptr ? (Quaternion::Inverse(_parent->Rotation()) * q).Normalized() : q;
}

Vector3 Transform::LossyScale() const {
    return _parent != nullptr ? Vector3::Scale(_parent->LossyScale(), _localScale) : _localScale;
}

void Transform::LookAt(Vector3 worldTarget, Vector3 worldUp) {
    SetRotation(Quaternion::LookRotation(worldTarget - Position(), worldUp));
}

}  // namespace Platform::Engine
