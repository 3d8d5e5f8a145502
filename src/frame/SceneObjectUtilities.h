#pragma once
// Operations on scene objects and their hierarchy: layers, searches by name, node paths, step
// routines that wait for other routines, the check of a component's marked fields, and small
// comparisons. Searches answer null instead of failing; the field check only logs.

#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Transform.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Modules {

// The held object of class T, else the first one found among the loaded objects (then held).
template <class T>
T* HeldOrFound(Platform::Engine::ObjectRef<T>& held) {
    if (T* object = held.Get()) {
        return object;
    }
    if (auto* engine = Platform::Engine::Engine::Current()) {
        held = engine->template FindObjectOfType<T>();
    }
    return held.Get();
}

// How a field of a component must be filled.
enum class FieldMark { NotNull, NotNullIfInstance, NullIfTemplate };

struct SerializedField {
    const char* name;
    FieldMark mark;
    bool empty;  // null, or a reference to a destroyed object
};

// A component that takes part in the field check lists its marked fields explicitly.
class ISerializedFieldList {
public:
    virtual ~ISerializedFieldList() = default;
    virtual std::string_view SerializedTypeName() const = 0;
    virtual void ListSerializedFields(std::vector<SerializedField>& out) const = 0;
};

class SceneObjectUtilities {
public:
    SceneObjectUtilities() = delete;

    static void SetLayerRecursively(Platform::Engine::Transform& transform, int layer);
    static void ReplaceLayerRecursively(Platform::Engine::Transform& transform, int origLayer, int newLayer);
    static void ReplaceLayerRecursively(Platform::Engine::Transform& transform, int origLayer1, int origLayer2,
                                        int newLayer);
    // The direct child (or child path) first, then each child's subtree in order; null when none.
    static Platform::Engine::Transform* FindRecursively(const Platform::Engine::Transform& transform,
                                                        std::string_view name);
    static std::string GetNodePath(const Platform::Engine::Transform& root, const Platform::Engine::Transform& node,
                                   const std::string& rootName);
    // "<scene>/<topmost>/.../<node>".
    static std::string GetNodePath(const Platform::Engine::Transform& node);

    static Platform::Engine::RoutineHandle StartRoutinesAndCallback(Platform::Engine::Component& executor,
                                                                    std::function<void()> doneCallback,
                                                                    std::vector<Platform::Engine::Routine> routines);
    // Runs every routine (one nested, several side by side on `executor`), then calls back once.
    static Platform::Engine::Routine WaitAndCallback(Platform::Engine::Component& executor,
                                                     std::function<void()> doneCallback,
                                                     std::vector<Platform::Engine::Routine> routines);
    static Platform::Engine::Routine WaitAndCallback(Platform::Engine::Routine routine, std::function<void()> callback);

    // Logs every marked field of `component` that is filled wrongly; the NotNullIfInstance rule
    // is checked only when `onAwake` is false.
    static void CheckSerializedProperties(const Platform::Engine::Component& component, bool onAwake);

    // An object without a parent is taken as a template, one with a parent as a placed instance.
    static bool isTemplate(const Platform::Engine::GameObject& obj);
    static bool isTemplateInstance(const Platform::Engine::GameObject& obj);

    // Strictly below the precision.
    static bool AlmostEquals(Platform::Engine::Vector3 target, Platform::Engine::Vector3 second,
                             float sqrMagnitudePrecision);
    static bool Contains(const std::vector<int>* target, int nr);
    static bool Contains(const std::vector<std::optional<std::string>>* target, const std::optional<std::string>& nr);
};

}  // namespace Modules
