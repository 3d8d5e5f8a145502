// The bundles the build ships, opened as the game opens them.

#include "ModelFixture.h"
#include "masterdata/CardDefList.h"
#include "platform/engine/render/Renderer.h"
#include "unit_models/LodMesh.h"
#include "unit_models/UnitAnimator.h"

#include <gtest/gtest.h>

namespace {

using namespace UnitModelsTest;
namespace fs = std::filesystem;

// This path includes the AssetBundles folder, for opening files directly. The loader fixture below
// gives the engine the folder above it.
const fs::path Shipped = fs::path(ZV_STREAMING_ASSETS) / "AssetBundles";

// Gives one name per sample card, in card order and without removing duplicates, so the tests that
// loop over it follow the card data with no list to maintain here.
std::vector<std::string> SampleUnitNames() {
    std::vector<std::string> names;
    for (const auto& card : Modules::MasterDataDefs::CardDefList::Load(ZV_MASTERDATA_SAMPLES).List) {
        names.push_back(card.DevUnitName.value_or(""));
    }
    return names;
}

// Opens each bundle straight from disk, with no engine or loader, so a failure here points at the
// shipped file and not at the loading code. The names are built with the loader's own tag
// functions, which keeps both sides in agreement.
TEST(BuiltBundles, EveryUnitStageAndBookOpens) {
    std::vector<std::string> bundles{"units/_dependencies", "units/fallback", "books/book"};
    for (const auto& name : SampleUnitNames()) bundles.push_back(ModelLoader::GetUnitAssetBundleTag(name));
    for (int n = 1; n <= 10; ++n) bundles.push_back("stages/stage_" + std::to_string(n));
    for (int chest : {1, 2, 3, 9}) bundles.push_back(ModelLoader::GetBookMaterialAssetBundleTag(chest));
    for (const auto& name : bundles) EXPECT_TRUE(eng::AssetBundle::LoadFromFile(Shipped / name)) << name;
    // Binary mode keeps the line ends as they are on disk; text mode could translate them on
    // Windows and hide a difference.
    std::ifstream list(Shipped / "assetbundlenames.txt", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(list)), std::istreambuf_iterator<char>());
    // This has to stop the test on an empty list, because back() on an empty string is undefined.
    ASSERT_FALSE(text.empty());
    EXPECT_NE(text.back(), '\n') << "no line feed after the last name";
    // Two line feeds in a row would mean an empty name: "a\nb" passes, "a\n\nb" does not.
    EXPECT_EQ(text.find("\n\n"), std::string::npos);
    EXPECT_FALSE(fs::exists(Shipped / "units/cat"));
    EXPECT_FALSE(fs::exists(Shipped / "stages/meadow"));
}

class BuiltBundlesLoader : public ModelFixture {
protected:
    // The path is set before Boot so that the loader starts on the shipped bundles and not on ones
    // a test has written.
    BuiltBundlesLoader() {
        engine.GetResources().SetStreamingAssetsPath(ZV_STREAMING_ASSETS);
        Boot();
    }
};

TEST_F(BuiltBundlesLoader, UnitNamesComeFromTheShippedList) {
    const auto names = ModelLoader::GetAllUnitNames();
    // The shared dependencies bundle sits beside the units but is not a unit, so the list must
    // leave it out, while the fallback model stays in.
    EXPECT_EQ(std::count(names.begin(), names.end(), "_dependencies"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "fallback"), 1);
    for (const auto& unit : SampleUnitNames()) {
        // Names in the list carry no folder, so the six characters of "units/" are cut from the
        // tag before comparing. Exactly one match also rules out duplicates.
        EXPECT_EQ(std::count(names.begin(), names.end(), ModelLoader::GetUnitAssetBundleTag(unit).substr(6)), 1) << unit;
    }
}

// Loads each sample unit as a battle would and checks the parts that the battle code relies on. A
// failed ASSERT ends the whole loop, so units after the failing one go unchecked in that run.
TEST_F(BuiltBundlesLoader, EverySampleUnitGivesItsOwnStandInWithBattleMeshesAndMotions) {
    for (const auto& unit : SampleUnitNames()) {
        SCOPED_TRACE(unit);
        ModelLoader::PreloadUnitAssetBundle(unit, true, false);
        eng::GameObject* model = ModelLoader::Instantiate(unit, true, &parent->GetTransform(), true);
        ASSERT_NE(model, nullptr);
        // The name tells the unit's own model from a substitute such as the fallback.
        EXPECT_EQ(model->Name(), unit);
        auto* body = model->GetTransform().Find("Body");
        ASSERT_NE(body, nullptr);
        auto* renderer = body->GetGameObject().GetComponent<eng::Renderer>();
        ASSERT_NE(renderer->SharedMaterial(), nullptr);
        auto* switcher = body->GetGameObject().GetComponent<Modules::UnitModels::LodMeshSwitcher>();
        // Compares pointers: the filter must already hold the switcher's battle mesh itself, not
        // an equal copy.
        EXPECT_EQ(body->GetGameObject().GetComponent<eng::MeshFilter>()->GetMesh(), switcher->BattleMesh());
        auto* animator = model->GetComponent<Modules::UnitModels::UnitAnimator>();
        ASSERT_NE(animator, nullptr);
        EXPECT_TRUE(animator->HasMotion("Idling"));
        const auto* attack = animator->FindAnimationClip("Attacking");
        ASSERT_NE(attack, nullptr);
        EXPECT_EQ(attack->frameRate, 30);
        const auto settings = ModelLoader::GetUnitVisualSettings(unit);
        EXPECT_EQ(settings->UnitName, unit);
        EXPECT_TRUE(settings->placementEffects && settings->playerDieEffects && settings->enemyDieEffects &&
                    settings->playerDamagedEffects && settings->enemyDamagedEffects);
        // Only units that have bullets enabled need a bullet model and its item settings.
        if (settings->bulletSettings.IsEnabled()) {
            EXPECT_TRUE(settings->bulletModelTemplate);
            EXPECT_NE(settings->GetItemSettings("Bullet"), nullptr);
        }
    }
    // Checked after the loop, so it covers the materials of all the units loaded above.
    EXPECT_EQ(LogCount("Shader isn't Supported"), 0);
}

TEST_F(BuiltBundlesLoader, StagesAndTheBookInstantiate) {
    for (int n = 1; n <= 10; ++n) EXPECT_NE(ModelLoader::InstantiateStage(n, nullptr), nullptr) << n;
    EXPECT_NE(ModelLoader::InstantiateBook(nullptr), nullptr);
    for (int chest : {1, 2, 3, 9}) EXPECT_NE(loader->LoadBookMaterial(chest), nullptr) << chest;
}

}  // namespace
