#pragma once
// Place of a scene object in its hierarchy: parent, ordered children and the local position,
// rotation and scale relative to the parent. World values are composed through the parents on
// each call (no cache, so a change anywhere up the tree is seen at once).

#include "platform/engine/Math.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace Platform::Engine {

class GameObject;
class Scene;

class Transform {
public:
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& GetGameObject() const { return *_gameObject; }

    Transform* Parent() const { return _parent; }
    // Keeps the world position, rotation and (as far as it can) scale when `worldPositionStays`.
    // A null parent makes the object a root of its scene. Refused (false) when it would make a cycle.
    bool SetParent(Transform* parent, bool worldPositionStays = true);
    Transform& Root();

    std::size_t ChildCount() const { return _children.size(); }
    Transform& GetChild(std::size_t index) const { return *_children.at(index); }
    const std::vector<Transform*>& Children() const { return _children; }
    // Index among the parent's children, or among the scene's roots for a root object.
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    // A direct child by name, or a path of names separated by '/'; null when absent.
    Transform* Find(std::string_view nameOrPath) const;
    bool IsChildOf(const Transform& ancestor) const;

    Vector3 LocalPosition() const { return _localPosition; }
    void SetLocalPosition(Vector3 p) { _localPosition = p; }
    Quaternion LocalRotation() const { return _localRotation; }
    void SetLocalRotation(Quaternion q) { _localRotation = q.Normalized(); }
    Vector3 LocalEulerAngles() const { return _localRotation.EulerAngles(); }
    void SetLocalEulerAngles(Vector3 degrees) { _localRotation = Quaternion::Euler(degrees); }
    Vector3 LocalScale() const { return _localScale; }
    void SetLocalScale(Vector3 s) { _localScale = s; }

    Vector3 Position() const;
    void SetPosition(Vector3 world);
    Quaternion Rotation() const;
    void SetRotation(Quaternion world);
    Vector3 EulerAngles() const { return Rotation().EulerAngles(); }
    void SetEulerAngles(Vector3 degrees) { SetRotation(Quaternion::Euler(degrees)); }
    // Product of the scales up the tree; exact only without rotated, non-uniform parents.
    Vector3 LossyScale() const;

    Vector3 Forward() const { return Rotation() * Vector3::Forward(); }
    Vector3 Up() const { return Rotation() * Vector3::Up(); }
    Vector3 Right() const { return Rotation() * Vector3::Right(); }
    void LookAt(Vector3 worldTarget, Vector3 worldUp = Vector3::Up());

    Vector3 TransformPoint(Vector3 local) const;
    Vector3 InverseTransformPoint(Vector3 world) const;

private:
    friend class GameObject;
    friend class Engine;
    explicit Transform(GameObject& owner) : _gameObject(&owner) {}
    void SetSceneInSubtree(Scene& scene);

    GameObject* _gameObject;
    Transform* _parent = nullptr;
    std::vector<Transform*> _children;
    Vector3 _localPosition;
    Quaternion _localRotation;
    Vector3 _localScale = Vector3::One();
    bool _childrenDirty = false;  // holds objects being destroyed
};

}  // namespace Platform::Engine
