/*
 * Swaps the mesh in a node's mesh filter between a default and a battle version. A dispatcher
 * holds references to the switchers found below its node and forwards each request to them; the
 * list is a snapshot, so switchers added later are missed until Gather runs again.
 */
#include "unit_models/LodMesh.h"

#include "platform/engine/GameObject.h"

namespace Modules::UnitModels {

namespace eng = Platform::Engine;

LodMeshSwitcher& LodMeshSwitcher::Add(eng::GameObject& node, std::shared_ptr<eng::Mesh> battleMesh) {
    auto& switcher = node.AddComponent<LodMeshSwitcher>();
    switcher._renderer = node.GetComponent<eng::MeshFilter>();
    if (auto* filter = switcher._renderer.Get()) switcher._defaultMesh = filter->GetMesh();
    switcher._battleMesh = std::move(battleMesh);
    return switcher;
}

void LodMeshSwitcher::Awake() {
    // Without a filter the recorded default stays as it is; Add sets _renderer only after
    // AddComponent, and so records the mesh itself.
    if (auto* filter = _renderer.Get()) _defaultMesh = filter->GetMesh();
}

void LodMeshSwitcher::Show(const std::shared_ptr<eng::Mesh>& mesh) {
    auto* filter = _renderer.Get();
    // Compares the pointers, not the geometry, so asking for the shown mesh again neither assigns
    // nor counts.
    if (filter == nullptr || filter->GetMesh() == mesh) return;
    filter->SetMesh(mesh);
    ++_switchCount;
}

void LodMeshSwitcher::SwitchMesh(LodMeshType type) {
    switch (type) {
        case LodMeshType::Battle: Show(_battleMesh); break;
        case LodMeshType::Default: Show(_defaultMesh); break;
    }
}

LodMeshDispatcher& LodMeshDispatcher::Add(eng::GameObject& node) {
    auto& dispatcher = node.AddComponent<LodMeshDispatcher>();
    dispatcher.Gather();
    return dispatcher;
}

void LodMeshDispatcher::Gather() {
    _switchers.clear();
    for (auto* s : GetGameObject().GetComponentsInChildren<LodMeshSwitcher>(true)) _switchers.emplace_back(s);
}

void LodMeshDispatcher::SwitchMesh(LodMeshType type) {
    for (auto& ref : _switchers) {
        // A reference that no longer resolves is skipped and keeps its place in the list.
        if (auto* s = ref.Get()) s->SwitchMesh(type);
    }
}

}  // namespace Modules::UnitModels
