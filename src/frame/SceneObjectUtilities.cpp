/*
 * Static helpers that walk a transform tree, build name paths, wait for routines and check marked
 * fields. The tree helpers recurse through Children() and act on each node before its descendants.
 * StartRoutinesAndCallback wraps a list of routines in one waiting routine, which either awaits a
 * lone routine itself or starts several on the executor and polls a shared counter. The class
 * holds no state, so calls depend only on their arguments and the scene objects they reach.
 */
#include "frame/SceneObjectUtilities.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Scene.h"

#include <algorithm>
#include <memory>

namespace Modules {

namespace eng = Platform::Engine;

void SceneObjectUtilities::SetLayerRecursively(eng::Transform& transform, int layer) {
    transform.GetGameObject().SetLayer(layer);
    for (eng::Transform* child : transform.Children()) {
        SetLayerRecursively(*child, layer);
    }
}

// Passing the same layer twice makes both comparisons of the two-layer overload equal, so a single
// walk serves both forms.
void SceneObjectUtilities::ReplaceLayerRecursively(eng::Transform& transform, int origLayer, int newLayer) {
    ReplaceLayerRecursively(transform, origLayer, origLayer, newLayer);
}

void SceneObjectUtilities::ReplaceLayerRecursively(eng::Transform& transform, int origLayer1, int origLayer2,
                                                   int newLayer) {
    eng::GameObject& object = transform.GetGameObject();
    if (object.Layer() == origLayer1 || object.Layer() == origLayer2) {
        object.SetLayer(newLayer);
    }
    // Children are visited even when this object's layer did not match, so a matching object below
    // a non-matching one is still changed.
    for (eng::Transform* child : transform.Children()) {
        ReplaceLayerRecursively(*child, origLayer1, origLayer2, newLayer);
    }
}

// The starting transform's own name is not compared. Past the direct lookup the search goes depth
// first: a deep match under the first child wins over a shallower one under the second.
eng::Transform* SceneObjectUtilities::FindRecursively(const eng::Transform& transform, std::string_view name) {
    if (eng::Transform* direct = transform.Find(name)) {
        return direct;
    }
    for (const eng::Transform* child : transform.Children()) {
        if (eng::Transform* found = FindRecursively(*child, name)) {
            return found;
        }
    }
    return nullptr;
}

// Climbs from node to root and appends names as the calls return. For a node C under B under root,
// with rootName "R", the result is "R/B/C"; root's own object name is not used.
std::string SceneObjectUtilities::GetNodePath(const eng::Transform& root, const eng::Transform& node,
                                              const std::string& rootName) {
    if (&node == &root) {
        return rootName;
    }
    // The climb passed the topmost object without meeting root, so the path gets a marker in place
    // of rootName, then the names from the topmost object down.
    if (node.Parent() == nullptr) {
        return "[root not matching]/" + node.GetGameObject().Name();
    }
    return GetNodePath(root, *node.Parent(), rootName) + "/" + node.GetGameObject().Name();
}

std::string SceneObjectUtilities::GetNodePath(const eng::Transform& node) {
    std::string path = node.GetGameObject().Name();
    for (const eng::Transform* t = node.Parent(); t != nullptr; t = t->Parent()) {
        path = t->GetGameObject().Name() + "/" + path;
    }
    return node.GetGameObject().GetScene().Name() + "/" + path;
}

// The returned handle belongs to the waiting routine. With two or more inputs, each of them runs
// as a separate routine on the executor.
eng::RoutineHandle SceneObjectUtilities::StartRoutinesAndCallback(eng::Component& executor,
                                                                  std::function<void()> doneCallback,
                                                                  std::vector<eng::Routine> routines) {
    return executor.StartRoutine(WaitAndCallback(executor, std::move(doneCallback), std::move(routines)));
}

eng::Routine SceneObjectUtilities::WaitAndCallback(eng::Component& executor, std::function<void()> doneCallback,
                                                   std::vector<eng::Routine> routines) {
    const std::size_t count = routines.size();
    // Shared ownership lets the counter outlive this routine's frame, since the started wrappers
    // still increment it if this routine is dropped before they finish.
    auto finished = std::make_shared<std::size_t>(0);
    eng::Routine single;
    if (count == 1) {
        single = std::move(routines[0]);
    } else {
        for (eng::Routine& r : routines) {
            // Each wrapper adds one when its routine ends, so the order of finishing does not
            // matter.
            executor.StartRoutine(WaitAndCallback(std::move(r), [finished] { ++*finished; }));
        }
    }
    // No wait sits in a branch (see Routine.h): an empty routine ends at once, and with one
    // routine the count check passes at once.
    co_await std::move(single);
    // With three routines this yields a frame at a time until the counter reads 3. With none, 0
    // equals 0 and the callback follows without a wait here.
    while (count != 1 && *finished != count) {
        co_await eng::NextFrame{};
    }
    if (doneCallback) {
        doneCallback();
    }
}

eng::Routine SceneObjectUtilities::WaitAndCallback(eng::Routine routine, std::function<void()> callback) {
    co_await std::move(routine);
    if (callback) {
        callback();
    }
}

// Components that do not implement ISerializedFieldList are skipped silently. A field carries one
// mark, so it yields at most one message, and a wrong field does not stop the check of the rest.
void SceneObjectUtilities::CheckSerializedProperties(const eng::Component& component, bool onAwake) {
    const auto* list = dynamic_cast<const ISerializedFieldList*>(&component);
    if (list == nullptr) {
        return;
    }
    std::vector<SerializedField> fields;
    list->ListSerializedFields(fields);
    const eng::GameObject& object = component.GetGameObject();
    const bool hasParent = object.GetTransform().Parent() != nullptr;
    const std::string suffix = "Type=" + std::string(list->SerializedTypeName()) + " Name=" + object.Name() + " Field=";
    const eng::EngineLog& log = component.GetEngine().GetLog();
    for (const SerializedField& f : fields) {
        if (f.mark == FieldMark::NotNull && f.empty) {
            log.Error("Required field not set " + suffix + f.name);
        }
        // A parentless object counts as a template, where such a field must stay empty; the same
        // field filled on a parented object is accepted.
        if (f.mark == FieldMark::NullIfTemplate && !f.empty && !hasParent) {
            log.Error("Internal error MUST BE NULL " + suffix + f.name);
        }
        // During Awake an instance may still have these fields empty, so this rule waits for a
        // call with onAwake false.
        if (!onAwake && f.mark == FieldMark::NotNullIfInstance && f.empty && hasParent) {
            log.Error("Internal error MUST BE NOT NULL " + suffix + f.name);
        }
    }
}

bool SceneObjectUtilities::isTemplate(const eng::GameObject& obj) { return obj.GetTransform().Parent() == nullptr; }
bool SceneObjectUtilities::isTemplateInstance(const eng::GameObject& obj) {
    return obj.GetTransform().Parent() != nullptr;
}

// Compares squared lengths and so needs no square root. The precision must be squared too: for a
// tolerance of 0.1 pass 0.01. With a precision of 0 even identical points give false.
bool SceneObjectUtilities::AlmostEquals(eng::Vector3 target, eng::Vector3 second, float sqrMagnitudePrecision) {
    const float dx = target.x - second.x;
    const float dy = target.y - second.y;
    const float dz = target.z - second.z;
    return dx * dx + dy * dy + dz * dz < sqrMagnitudePrecision;
}

// A null list counts as one that contains nothing.
bool SceneObjectUtilities::Contains(const std::vector<int>* target, int nr) {
    return target != nullptr && std::find(target->begin(), target->end(), nr) != target->end();
}

// An empty optional matches only an empty entry, not an entry holding an empty string.
bool SceneObjectUtilities::Contains(const std::vector<std::optional<std::string>>* target,
                                    const std::optional<std::string>& nr) {
    return target != nullptr && std::find(target->begin(), target->end(), nr) != target->end();
}

}  // namespace Modules
