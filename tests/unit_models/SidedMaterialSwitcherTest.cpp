/*
 * Checks how a model's renderers get their material by variant and by open or closed eyes. A
 * dispatcher on the root passes each request to the switchers on its child nodes; a switcher asks
 * a loader function for materials by name, keeps them and assigns one to its renderer. The fixture
 * supplies a loader that records its calls, so tests can compare both the requests and what the
 * renderers finally show. Materials have to be loaded before a variant can be switched.
 */
#include "unit_models/SidedMaterialSwitcher.h"

#include "foundation/Clock.h"
#include "platform/engine/Engine.h"
#include "platform/engine/render/Renderer.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace {

namespace eng = Platform::Engine;
using Modules::UnitModels::MaterialVariant;
using Modules::UnitModels::SidedMaterialDispatcher;
using Modules::UnitModels::SidedMaterialSwitcher;
using Call = std::tuple<std::string, std::string, MaterialVariant>;

class SidedMaterialTest : public ::testing::Test {
protected:
    SidedMaterialTest() {
        engine.RegisterScene("Root", [](eng::Engine&, eng::Scene&) {});
        engine.Boot();
        // Stands in for the model loader and returns one material per player name and variant,
        // such as "Body_p/alpha". The enemy name is recorded in calls but is not part of the key.
        loader = [this](std::string_view player, std::string_view enemy, MaterialVariant variant) {
            calls.emplace_back(std::string(player), std::string(enemy), variant);
            auto key = std::string(player) + (variant == MaterialVariant::Alpha ? "/alpha" : "/tint");
            auto& material = materials[key];
            // With missing set the entry stays null, and a later request after clearing the flag
            // would still create it.
            if (!material && !missing) material = std::make_shared<eng::Material>(key);
            return material;
        };
    }

    // A model root with a dispatcher over two renderer nodes.
    SidedMaterialDispatcher& Model(eng::GameObject& root) {
        std::vector<SidedMaterialSwitcher*> switchers;
        for (const char* part : {"Body", "Face"}) {
            auto& node = engine.CreateGameObject(part, &root.GetTransform());
            auto& renderer = node.AddComponent<eng::MeshRenderer>();
            auto& switcher = node.AddComponent<SidedMaterialSwitcher>();
            const std::string p = std::string(part) + "_p";
            const std::string e = std::string(part) + "_e";
            // The order is player, enemy, then the closed-eyes pair, for example Body_p, Body_e,
            // Body_p_close, Body_e_close.
            switcher.SetMaterialNames(p, e, p + "_close", e + "_close");
            switcher.SetRenderer(&renderer);
            switchers.push_back(&switcher);
        }
        auto& dispatcher = root.AddComponent<SidedMaterialDispatcher>();
        // The dispatcher works through this list in order, so the recorded calls show Body before
        // Face.
        dispatcher.SetSwitchers(switchers);
        return dispatcher;
    }
    static const std::shared_ptr<eng::Material>& Shown(const eng::GameObject& node) {
        return node.GetComponent<eng::Renderer>()->SharedMaterial();
    }

    Modules::Common::ManualClock clock;
    eng::Engine engine{clock};
    SidedMaterialSwitcher::LoaderFunc loader;
    std::vector<Call> calls;
    std::map<std::string, std::shared_ptr<eng::Material>> materials;
    bool missing = false;
};

TEST_F(SidedMaterialTest, LoadingAsksTintThenClosedEyesOutsideBattleThenAlphaAndShowsTheTint) {
    auto& root = engine.CreateGameObject("Model");
    auto& dispatcher = Model(root);
    dispatcher.PreloadMaterialBy(loader, true);
    // In battle no closed eyes are requested, which leaves two calls for each of the two parts.
    EXPECT_EQ(calls, (std::vector<Call>{{"Body_p", "Body_e", MaterialVariant::Tint},
                                        {"Body_p", "Body_e", MaterialVariant::Alpha},
                                        {"Face_p", "Face_e", MaterialVariant::Tint},
                                        {"Face_p", "Face_e", MaterialVariant::Alpha}}));
    auto* body = root.GetTransform().Find("Body");
    EXPECT_EQ(Shown(body->GetGameObject()), nullptr) << "preloading sets nothing";

    // Dropping the preload's calls lets the next count stand alone. Loading asks for the materials
    // again, so keeping them between the two steps is the loader's task.
    calls.clear();
    dispatcher.LoadMaterialBy(loader, false);
    // Two parts with tint, closed-eyes tint and alpha make 6. It is an ASSERT because calls[1] is
    // read next.
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(calls[1], (Call{"Body_p_close", "Body_e_close", MaterialVariant::Tint}));
    EXPECT_EQ(Shown(body->GetGameObject()), materials["Body_p/tint"]);
    dispatcher.SwitchMaterialVariant(MaterialVariant::Tint, true);
    EXPECT_EQ(Shown(body->GetGameObject()), materials["Body_p_close/tint"]);
}

// SwitchMaterialVariant returns true when it changed the renderer's material and false when that
// material was already shown.
TEST_F(SidedMaterialTest, SwitchingAssignsOnlyWhenTheRendererShowsAnotherMaterial) {
    auto& root = engine.CreateGameObject("Model");
    Model(root);
    auto& body = root.GetTransform().Find("Body")->GetGameObject();
    auto& switcher = *body.GetComponent<SidedMaterialSwitcher>();
    // Loading leaves the tint shown, so the first switch to alpha below is a real change.
    switcher.LoadMaterialBy(loader, true);
    EXPECT_EQ(switcher.TintEyeCloseMaterial(), nullptr) << "no closed eyes in battle";

    EXPECT_TRUE(switcher.SwitchMaterialVariant(MaterialVariant::Alpha, false));
    // Alpha has no closed-eyes material of its own, so this request leads to the one already
    // shown.
    EXPECT_FALSE(switcher.SwitchMaterialVariant(MaterialVariant::Alpha, true));
    EXPECT_EQ(Shown(body), switcher.AlphaMaterial());
    // Closed eyes without their material fall back to the open-eyed one.
    EXPECT_TRUE(switcher.SwitchMaterialVariant(MaterialVariant::Tint, true));
    EXPECT_EQ(Shown(body), switcher.TintMaterial());
    EXPECT_FALSE(switcher.SwitchMaterialVariant(MaterialVariant::Tint, false));
    // A value outside the known variants reports no change and leaves the shown material in place.
    EXPECT_FALSE(switcher.SwitchMaterialVariant(static_cast<MaterialVariant>(5), false));
    EXPECT_EQ(Shown(body), switcher.TintMaterial());
}

TEST_F(SidedMaterialTest, AMaterialTheLoaderLacksLeavesTheRendererWithout) {
    auto& root = engine.CreateGameObject("Model");
    auto& dispatcher = Model(root);
    // Set before loading, so the loader hands out null from the first request on.
    missing = true;
    dispatcher.LoadMaterialBy(loader, true);
    EXPECT_EQ(Shown(root.GetTransform().Find("Face")->GetGameObject()), nullptr);
}

TEST_F(SidedMaterialTest, ACopyOfAModelDrivesItsOwnRenderersWithTheTemplatesMaterials) {
    auto& model = engine.CreateTemplate("unit");
    auto& dispatcher = Model(model);
    // The materials are loaded on the template alone; the copy can switch to alpha below because
    // it takes them over.
    dispatcher.LoadMaterialBy(loader, true);

    auto& copy = engine.Instantiate(model);
    auto& copyBody = copy.GetTransform().Find("Body")->GetGameObject();
    auto& templateBody = model.GetTransform().Find("Body")->GetGameObject();
    // The copied dispatcher must drive switchers and renderers of its own nodes. If it still
    // pointed at the template's, the template's body would turn to alpha here.
    copy.GetComponent<SidedMaterialDispatcher>()->SwitchMaterialVariant(MaterialVariant::Alpha, false);
    EXPECT_EQ(Shown(copyBody), materials["Body_p/alpha"]);
    EXPECT_EQ(Shown(templateBody), materials["Body_p/tint"]) << "the template is untouched";

    eng::MaterialPropertyBlock block;
    block.SetColor(eng::Material::ColorId, {1, 0, 0, 0.5f});
    // A property block belongs to a renderer, not to the shared material, so one copy can be
    // recolored without touching others that use the same material.
    copy.GetComponent<SidedMaterialDispatcher>()->SetPropertyBlock(block);
    EXPECT_TRUE(copyBody.GetComponent<eng::Renderer>()->HasPropertyBlock());
    EXPECT_FALSE(templateBody.GetComponent<eng::Renderer>()->HasPropertyBlock());
}

}  // namespace
