/*
 * Turns short text descriptions of assets into bundle files and starts an engine that loads them.
 * The fixture's constructor writes a dependency bundle and two units and registers a Root scene,
 * but the loader and parent objects come into being only when Boot runs that scene. A test can
 * therefore add, replace or remove bundles first and then call Boot. Source folder and open
 * bundles are static state of the loader, so the fixture resets the one on entry and unloads the
 * other on exit.
 */
#pragma once
// An engine with a model loader over bundles written into a scratch folder: the shipped bundle
// folder (<streaming assets>/AssetBundles) unless a test points SrcDir elsewhere.

#include "foundation/Clock.h"
#include "platform/engine/AssetBundle.h"
#include "platform/engine/Engine.h"
#include "support/TempDir.h"
#include "unit_models/ModelLoader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace UnitModelsTest {

namespace eng = Platform::Engine;
using Modules::UnitModels::ModelLoader;

// name -> (type, asset name, text)
struct BundleSpec {
    // Insertion order counts: a test replaces the text of entry 0 of a UnitBundle, which has to
    // stay the unit's model.
    std::vector<std::tuple<std::string, std::string, std::string>> Assets;
    // Returning the object allows chains on a temporary, which lives until the end of the full
    // expression; pass the result on at once rather than keep the reference.
    BundleSpec& Add(std::string type, std::string name, std::string text) {
        Assets.emplace_back(std::move(type), std::move(name), std::move(text));
        return *this;
    }
};

inline void WriteBundle(const std::filesystem::path& file, const BundleSpec& spec) {
    eng::AssetBundleWriter writer;
    for (const auto& [type, name, text] : spec.Assets) {
        writer.Add(type, name, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    }
    // An ofstream does not create folders, and a failed open would go unnoticed here, so the
    // "units" part of "units/cat" must exist first.
    std::filesystem::create_directories(file.parent_path());
    const auto bytes = writer.Bytes();
    // Binary mode keeps newline bytes unchanged, and the temporary stream closes at the end of the
    // statement, so the file is complete when the function returns.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A unit model: a root with controller, animator and dispatchers, and one body box with its side
// materials and a battle mesh.
inline std::string UnitModelText(const std::string& name, const std::string& extraRootKinds = "") {
    // The number after a node's name is its parent: -1 for the root, 0 for Body under the first
    // node. Lines after a node belong to it, so extraRootKinds must end in a newline or it would
    // run into "node Body 0".
    return "node " + name + " -1\n" + "Animator controller=" + name + "Controller\nUnitAnimator\nSidedMaterialDispatcher\nLodMeshDispatcher\n" +
           extraRootKinds + "node Body 0\nMeshRenderer shape=box size=1,2,1\nSidedMaterialSwitcher player=" + name + "Body enemy=" + name +
           "BodyEnemy playerEyeClose=" + name + "BodyEye enemyEyeClose=" + name + "BodyEnemyEye\nLodMeshSwitcher shape=box size=0.5,1,0.5\n";
}

inline std::string ControllerText() {
    // Idling carries one event of each sound kind, which lets a test see one removed and the other
    // kept.
    return "framerate 30\nlayer Base\nstate Idling 1 1\nevent 0.5 AnimationSoundEvent step\nevent 0.6 AnimationSoundCommonEvent hit\n"
           "state Walk 1 1 velocity=0,0,2\nstate Attack 1 0\nstate Damaged 0.5 0\nlayer Additive\nstate Empty 1 1\n";
}

// The asset names must match those UnitModelText refers to: "Cat" gives CatController, CatBody,
// CatBodyEnemy and so on. Player body is red and enemy body blue, so a test can tell the sides
// apart by color.
inline BundleSpec UnitBundle(const std::string& name, const std::string& shader = "Character/Opaque") {
    BundleSpec spec;
    spec.Add("model", name, UnitModelText(name))
        .Add("controller", name + "Controller", ControllerText())
        .Add("settings", name + "Settings", "heightOffset 0.5\ncardDetailScale 2 2 2\n")
        .Add("material", name + "Body", "shader " + shader + "\ncolor 1 0 0 1\n")
        .Add("material", name + "BodyEnemy", "shader " + shader + "\ncolor 0 0 1 1\n")
        .Add("material", name + "BodyEye", "shader " + shader + "\ncolor 1 0.5 0 1\n")
        .Add("material", name + "BodyEnemyEye", "shader " + shader + "\ncolor 0 0.5 1 1\n")
        .Add("model", name + "Item", "node " + name + "Item -1\nMeshRenderer shape=cylinder size=0.2,0.2,0.2\n");
    return spec;
}

class ModelFixture : public ::testing::Test {
protected:
    ModelFixture() {
        engine.GetDevice().SetPlatformName("Linux");
        engine.GetResources().SetStreamingAssetsPath(dir.Path() / "streaming");
        engine.GetLog().SetSink([this](eng::LogType, std::string_view m) { log.emplace_back(m); });
        engine.RegisterScene("Root", [this](eng::Engine& e, eng::Scene&) {
            auto& object = e.CreateGameObject("ModelLoader");
            loader = &object.AddComponent<ModelLoader>();
            loader->DefaultMatCap = defaultMatCap;
            parent = &e.CreateGameObject("Parent");
        });
        // An earlier test may have left another source folder in the static setting.
        ModelLoader::ResetSrcDirectory();
        // File names are lower case because the loader lower-cases bundle tags; "units/Cat" would
        // be missed on a case-sensitive file system.
        WriteShipped("units/_dependencies", BundleSpec{}.Add("text", "shared", "shared"));
        WriteShipped("units/fallback", UnitBundle("Fallback"));
        WriteShipped("units/cat", UnitBundle("Cat"));
    }
    // The destructor body runs before the members go, so the engine still exists while the bundles
    // are unloaded.
    ~ModelFixture() override { ModelLoader::UnloadAllAssetBundles(); }

    void Boot() {
        engine.Boot();
        engine.Step(0.016f);
    }
    std::filesystem::path ShippedDir() const { return dir.Path() / "streaming" / "AssetBundles"; }
    void WriteShipped(const std::string& name, const BundleSpec& spec) { WriteBundle(ShippedDir() / name, spec); }
    // Counts the messages that contain the text, not its occurrences within a message.
    int LogCount(std::string_view text) const {
        int n = 0;
        for (const auto& m : log) n += m.find(text) != std::string::npos ? 1 : 0;
        return n;
    }

    // Members are destroyed in reverse order, so the folder and the clock outlive the engine that
    // uses them.
    TestSupport::TempDir dir{"unit-models"};
    Modules::Common::ManualClock clock;
    eng::Engine engine{clock};
    // Both objects belong to the engine and stay null until Boot has run the scene.
    ModelLoader* loader = nullptr;
    eng::GameObject* parent = nullptr;
    std::shared_ptr<eng::Bitmap> defaultMatCap = std::make_shared<eng::Bitmap>(1, 1);
    std::vector<std::string> log;
};

}  // namespace UnitModelsTest
