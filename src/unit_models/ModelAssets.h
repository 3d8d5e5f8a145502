#pragma once
// Typed bundle assets of unit, stage and book models, written by the bundle packer as text:
// one record per line, words separated by blanks, "key=value" fields.
//   model:      "node <name> <parent index, -1 for the root>" then "<Kind> key=value ..." lines,
//               each a component of the last node. Kinds are made through ModelComponentRegistry.
//   controller: "framerate <fps>", "layer <name>", "state <name> <length s> <loop 0|1>
//               [velocity=x,y,z]", "event <time s> <function> [string parameter]" (on the last state).
//   settings:   "<field> <values...>" of UnitVisualSettings (see ModelAssets.cpp for the names).
//   material:   "shader <name>", "color r g b a", "alpha a".
// A line that does not read is skipped, so an older loader reads a newer asset's known part.

#include "platform/engine/Math.h"
#include "platform/engine/anim/Animator.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/render/Mesh.h"
#include "unit_models/UnitVisualSettings.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Platform::Engine {
class Engine;
class GameObject;
class Transform;
}  // namespace Platform::Engine

namespace Modules::UnitModels {

struct ModelComponentData {
    std::string Kind;
    std::vector<std::pair<std::string, std::string>> Fields;
    // Empty when the field is absent.
    std::string_view Field(std::string_view key) const;
    float FloatField(std::string_view key, float fallback) const;
    int IntField(std::string_view key, int fallback) const;
    Platform::Engine::Vector3 VectorField(std::string_view key, Platform::Engine::Vector3 fallback) const;
    Platform::Engine::Color ColorField(std::string_view key, Platform::Engine::Color fallback) const;
};

struct ModelAsset {
    static constexpr std::string_view AssetType = "model";
    struct Node {
        std::string Name;
        int Parent = -1;
        std::vector<ModelComponentData> Components;
    };
    std::string Name;
    std::vector<Node> Nodes;
    static std::shared_ptr<ModelAsset> FromBytes(std::string_view name, std::span<const std::uint8_t> bytes);
};

struct ControllerAsset {
    static constexpr std::string_view AssetType = "controller";
    std::shared_ptr<Platform::Engine::AnimatorController> Controller;
    static std::shared_ptr<ControllerAsset> FromBytes(std::string_view name, std::span<const std::uint8_t> bytes);
};

struct SettingsAsset {
    static constexpr std::string_view AssetType = "settings";
    std::shared_ptr<UnitVisualSettings> Settings;
    // Effect and bullet templates by settings field, named as models of the same bundle; an item's
    // view template under ItemTemplatePrefix + its item name ("item <name> <count> <model>").
    std::map<std::string, std::string, std::less<>> TemplateNames;
    static constexpr std::string_view ItemTemplatePrefix = "item:";
    static std::shared_ptr<SettingsAsset> FromBytes(std::string_view name, std::span<const std::uint8_t> bytes);
};

struct MaterialAsset {
    static constexpr std::string_view AssetType = "material";
    std::shared_ptr<Platform::Engine::Material> Material;
    static std::shared_ptr<MaterialAsset> FromBytes(std::string_view name, std::span<const std::uint8_t> bytes);
};

// What a component maker may ask of the bundle its model comes from.
struct ModelBuildContext {
    Platform::Engine::Engine* Engine = nullptr;
    std::function<std::shared_ptr<Platform::Engine::AnimatorController>(std::string_view name)> LoadController;
    std::function<std::shared_ptr<Platform::Engine::Material>(std::string_view name)> LoadMaterial;
};

// Makes components of models by kind, so that a model may name kinds of higher areas, which
// register them. An unknown kind is logged once per kind and skipped.
class ModelComponentRegistry {
public:
    using Maker = std::function<void(Platform::Engine::GameObject& node, const ModelComponentData& data,
                                     const ModelBuildContext& context)>;
    // Runs once the whole tree is made, on every node that carries the kind (gathering children).
    using Finisher = std::function<void(Platform::Engine::GameObject& node, const ModelComponentData& data)>;

    static ModelComponentRegistry& Instance();
    void Register(std::string kind, Maker maker, Finisher finisher = nullptr);
    bool IsRegistered(std::string_view kind) const;

    // A template tree of the asset (Engine::CreateTemplate), its components made by kind.
    Platform::Engine::GameObject& Build(const ModelAsset& asset, const ModelBuildContext& context);

private:
    ModelComponentRegistry();
    struct Entry {
        Maker Make;
        Finisher Finish;
    };
    std::map<std::string, Entry, std::less<>> _entries;
    std::vector<std::string> _loggedUnknown;
};

// Stand-in meshes: a box and an upright 12-sided cylinder of the given size, centred at `center`
// (the node's origin by default).
std::shared_ptr<Platform::Engine::Mesh> MakeStandInMesh(std::string_view shape, Platform::Engine::Vector3 size,
                                                       Platform::Engine::Vector3 center = {});

}  // namespace Modules::UnitModels
