#pragma once
// Level of detail of a unit model: each mesh node may carry a lighter battle mesh, and the
// dispatcher on the model root switches all of them together. Switching assigns only when the
// node shows another mesh.

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/render/Mesh.h"
#include "platform/engine/render/Renderer.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Modules::UnitModels {

enum class LodMeshType : std::int32_t { Default = 0, Battle = 1 };

class LodMeshSwitcher : public Platform::Engine::Cloneable<LodMeshSwitcher> {
public:
    // Puts a switcher on a node with a mesh filter, recording its mesh as the default one.
    static LodMeshSwitcher& Add(Platform::Engine::GameObject& node, std::shared_ptr<Platform::Engine::Mesh> battleMesh);

    void SwitchMesh(LodMeshType type);
    const std::shared_ptr<Platform::Engine::Mesh>& DefaultMesh() const { return _defaultMesh; }
    const std::shared_ptr<Platform::Engine::Mesh>& BattleMesh() const { return _battleMesh; }
    // How often the node's mesh was replaced (for tests and benchmarks).
    int SwitchCount() const { return _switchCount; }

    void RemapReferences(const Platform::Engine::ReferenceMap& map) override { map.Remap(_renderer); }

protected:
    // A node made at run time records the mesh it shows as its default.
    void Awake() override;

private:
    void Show(const std::shared_ptr<Platform::Engine::Mesh>& mesh);
    Platform::Engine::ObjectRef<Platform::Engine::MeshFilter> _renderer;
    std::shared_ptr<Platform::Engine::Mesh> _defaultMesh;
    std::shared_ptr<Platform::Engine::Mesh> _battleMesh;
    int _switchCount = 0;
};

class LodMeshDispatcher : public Platform::Engine::Cloneable<LodMeshDispatcher> {
public:
    // Puts a dispatcher on a node and gathers the switchers below it, inactive ones included.
    static LodMeshDispatcher& Add(Platform::Engine::GameObject& node);
    void Gather();

    void SwitchMesh(LodMeshType type);
    std::size_t SwitcherCount() const { return _switchers.size(); }

    void RemapReferences(const Platform::Engine::ReferenceMap& map) override { map.Remap(_switchers); }

private:
    std::vector<Platform::Engine::ObjectRef<LodMeshSwitcher>> _switchers;
};

}  // namespace Modules::UnitModels
