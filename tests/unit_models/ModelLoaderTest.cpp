/*
 * Exercises the model loader from bundle file to finished instance, mostly through its static
 * calls, which act on the one loader component in the scene. Preloading opens the dependency
 * bundle and then the unit's; instantiating clones a cached template, picks battle or menu
 * behavior and gives the renderers shared material copies. Names that cannot be loaded lead to the
 * fallback unit. Several tests depend on order: they change files, source folder or preferences at
 * a chosen point and then check which cache still holds the earlier state. The last two tests
 * cover pure name and path rules and need no engine.
 */
#include "unit_models/ModelLoader.h"

#include "ModelFixture.h"
#include "platform/engine/render/Renderer.h"
#include "prefs/PlayerPrefs.h"
#include "unit_models/LodMesh.h"
#include "unit_models/ModelBattleLogic.h"
#include "unit_models/ModelReference.h"
#include "unit_models/SidedMaterialSwitcher.h"
#include "unit_models/UnitAnimator.h"

#include <gtest/gtest.h>

namespace {

using namespace UnitModelsTest;
using Modules::UnitModels::LodMeshDispatcher;
using Modules::UnitModels::LodMeshSwitcher;
using Modules::UnitModels::LodMeshType;
using Modules::UnitModels::MaterialVariant;
using Modules::UnitModels::ModelComponentRegistry;
using Modules::UnitModels::ModelLoadError;
using Modules::UnitModels::ModelReference;
using Modules::UnitModels::SidedMaterialSwitcher;

// A battle view kind that a higher area would register.
class TestBattleView : public eng::Cloneable<TestBattleView>, public Modules::UnitModels::IModelBattleLogic {};

class ModelLoaderTest : public ModelFixture {
protected:
    ModelLoaderTest() {
        // The registry is a singleton that outlives the fixture, so this repeats for each test. It
        // has to happen before a template is built, since a line "TestBattleView" in a model's
        // text is turned into a component through this function.
        ModelComponentRegistry::Instance().Register("TestBattleView", [](eng::GameObject& node, const auto&, const auto&) {
            node.AddComponent<TestBattleView>();
        });
    }
    // Works for models made from UnitModelText, which have a Body node; an item such as CatItem
    // has none, and the lookup result is used unchecked.
    eng::Renderer* BodyRenderer(eng::GameObject& model) {
        return model.GetTransform().Find("Body")->GetGameObject().GetComponent<eng::Renderer>();
    }
};

// Boot is left out on purpose: the Cat bundle is on disk, so the null and empty results come from
// the missing loader component.
TEST_F(ModelLoaderTest, StaticsDoNothingWithoutAnInstance) {
    ModelLoader::PreloadUnitAssetBundle("Cat", false, false);
    EXPECT_EQ(ModelLoader::Instantiate("Cat", false, nullptr, true), nullptr);
    EXPECT_EQ(ModelLoader::GetUnitVisualSettings("Cat"), nullptr);
    EXPECT_EQ(ModelLoader::InstantiateStage(1, nullptr), nullptr);
    EXPECT_TRUE(ModelLoader::GetAllUnitNames().empty());
}

TEST_F(ModelLoaderTest, PreloadOpensTheDependenciesFirstAndOnceUntilAnUnload) {
    Boot();
    ModelLoader::PreloadUnitAssetBundle("Cat", false, false);
    ModelLoader::PreloadUnitAssetBundle("Fallback", false, true);
    // The second preload adds one entry, not two, because the dependencies are already open.
    EXPECT_EQ(loader->OpenOrder(), (std::vector<std::string>{"units/_dependencies", "units/cat", "units/fallback"}));
    ModelLoader::UnloadAllAssetBundles();
    ModelLoader::UnloadAllAssetBundles();  // harmless
    EXPECT_FALSE(loader->IsDependencyOpen());
    EXPECT_EQ(loader->OpenBundleCount(), 0u);
    ModelLoader::PreloadUnitAssetBundle("Cat", false, true);
    EXPECT_TRUE(loader->IsDependencyOpen());
    // OpenOrder is a history that an unload does not clear. Entries 0 to 2 are from before it, so
    // entry 3 shows the dependencies being reopened ahead of the unit.
    EXPECT_EQ(loader->OpenOrder().at(3), "units/_dependencies");
}

// Bundles are found by lower-cased tag, so "Cat" and "cAT" meet in "units/cat", while the settings
// cache uses the name exactly as given.
TEST_F(ModelLoaderTest, NamesIgnoreCaseForBundlesButNotForSettings) {
    Boot();
    ModelLoader::PreloadUnitAssetBundle("Cat", false, false);
    // Taken after the first preload, so the checks below measure growth rather than an absolute
    // size.
    const std::size_t entries = loader->SettingsCacheCount();
    ModelLoader::PreloadUnitAssetBundle("cAT", false, false);
    EXPECT_EQ(std::count(loader->OpenOrder().begin(), loader->OpenOrder().end(), "units/cat"), 1) << "opened once";
    EXPECT_TRUE(loader->IsBundleOpen("units/CaT"));
    EXPECT_EQ(loader->SettingsCacheCount(), entries + 1) << "a second entry for the other case";
    ModelLoader::GetUnitVisualSettings("Cat");
    ModelLoader::GetUnitVisualSettings("cAT");
    EXPECT_EQ(loader->SettingsCacheCount(), entries + 1);
    EXPECT_EQ(ModelLoader::GetUnitVisualSettings("cAT")->UnitName, "cAT");
}

TEST_F(ModelLoaderTest, MissingUnitsShareTheFallbackAndItsSettings) {
    Boot();
    ModelLoader::PreloadUnitAssetBundle("Dog", false, false);
    auto dog = ModelLoader::GetUnitVisualSettings("Dog");
    auto owl = ModelLoader::GetUnitVisualSettings("Owl");
    ASSERT_NE(dog, nullptr);
    // Both lookups return the same object, and each writes the requested name into it. The later
    // "Owl" therefore also shows through dog, so UnitName of a fallback result holds only until
    // the next lookup.
    EXPECT_EQ(dog, owl);
    EXPECT_EQ(dog->UnitName, "Owl");
    eng::GameObject* model = ModelLoader::Instantiate("Dog", false, &parent->GetTransform(), true);
    ASSERT_NE(model, nullptr);
    // The root keeps the name from the fallback's own model text, which is how a test recognises a
    // replaced unit.
    EXPECT_EQ(model->Name(), "Fallback");
    // An item the unit's bundle lacks gives the whole fallback model too.
    ModelLoader::PreloadUnitAssetBundle("Cat", false, false);
    eng::GameObject* item = ModelLoader::Instantiate("Cat", false, nullptr, true, std::string_view("Nope"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Name(), "Fallback");
    eng::GameObject* real = ModelLoader::Instantiate("Cat", false, nullptr, true, std::string_view("CatItem"));
    EXPECT_EQ(real->Name(), "CatItem");
}

// Without a fallback the loader throws instead of returning null. The final Cat load shows that
// the failure does not stick: a unit with its own bundle still loads afterwards.
TEST_F(ModelLoaderTest, AMissingFallbackRaisesModelLoadError) {
    std::filesystem::remove(ShippedDir() / "units/fallback");
    Boot();
    // Written as try and catch because the message is checked too, which EXPECT_THROW cannot do.
    try {
        ModelLoader::Instantiate("Dog", false, nullptr, true);
        FAIL() << "no error";
    } catch (const ModelLoadError& e) {
        EXPECT_EQ(std::string(e.what()), ModelLoadError::Message);
    }
    EXPECT_THROW(ModelLoader::GetUnitVisualSettings("Dog"), ModelLoadError);
    ModelLoader::PreloadUnitAssetBundle("Cat", false, false);
    EXPECT_NE(ModelLoader::Instantiate("Cat", false, nullptr, true), nullptr);
}

TEST_F(ModelLoaderTest, NamesThatCouldLeaveTheBundleFolderAreMissingBundles) {
    // A development folder, joined with no check of its own, with a bundle one level above it.
    const auto src = dir.Path() / "dev" / "bundles";
    WriteBundle(src / "units/_dependencies", BundleSpec{});
    // The development folder needs its own fallback, since the shipped one is not consulted once
    // SrcDir points here.
    WriteBundle(src / "units/fallback", UnitBundle("Fallback"));
    // "units/../../evil" joined to the folder is this file.
    WriteBundle(dir.Path() / "dev" / "evil", UnitBundle("../../evil"));
    // The setting is static and outlasts this test; the next fixture's constructor puts it back.
    ModelLoader::SetSrcDir(src.string());
    Boot();
    // The length 6 keeps the zero byte and the x after it; without it the string would end at
    // "evil" and test nothing special.
    const std::vector<std::string> hostiles{"../../evil", "x/../../evil", "c:evil", std::string("evil\0x", 6), "/abs/evil", "..\\..\\evil"};
    for (const std::string& hostile : hostiles) {
        SCOPED_TRACE(hostile);
        eng::GameObject* model = ModelLoader::Instantiate(hostile, false, nullptr, true);
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->Name(), "Fallback");
        // An empty path stands for a refused name, so callers can treat it like a bundle that does
        // not exist.
        EXPECT_EQ(ModelLoader::GetResourcePath(ModelLoader::GetUnitAssetBundleTag(hostile)), "");
    }
    EXPECT_EQ(loader->OpenBundleCount(), 1u) << "only the fallback opened";
    // A name with nothing after the slash is refused, while a plain file name without a folder, as
    // used for the name list, passes.
    EXPECT_FALSE(ModelLoader::IsSafeBundleName("units/"));
    EXPECT_TRUE(ModelLoader::IsSafeBundleName("units/cat"));
    EXPECT_TRUE(ModelLoader::IsSafeBundleName("assetbundlenames.txt"));
}

// Of the six listed lines two remain: audios and stages are not units, _dependencies is left out,
// and the line with ".." is refused. The prefix is cut off but the case stays, so "units/Cat"
// gives "Cat". The last line counts even without a newline.
TEST_F(ModelLoaderTest, UnitNamesComeFromTheNameListWithoutDependenciesOrHostileLines) {
    {
        // The inner scope closes the stream, so the list is on disk before the loader reads it.
        std::ofstream(ShippedDir() / "assetbundlenames.txt", std::ios::binary)
            << "audios/se\nunits/_dependencies\nunits/Cat\nunits/../../etc/passwd\nstages/stage_1\nunits/Fallback";
    }
    Boot();
    EXPECT_EQ(ModelLoader::GetAllUnitNames(), (std::vector<std::string>{"Cat", "Fallback"}));
    // Another list in place: the cache holds while SrcDir keeps its value.
    std::ofstream(ShippedDir() / "assetbundlenames.txt", std::ios::binary | std::ios::trunc) << "units/Owl";
    // The fixture's reset left this same value, so setting it again keeps the two cached names
    // although the file now lists one.
    ModelLoader::SetSrcDir(std::nullopt);
    EXPECT_EQ(ModelLoader::GetAllUnitNames().size(), 2u);
    ModelLoader::SetSrcDir(std::string());
    EXPECT_EQ(ModelLoader::GetAllUnitNames(), (std::vector<std::string>{"Owl"})) << "another value clears the cache";
    // The reset has to drop the cached list, or the call below would return it and not notice that
    // the file is gone.
    ModelLoader::ResetSrcDirectory();
    std::filesystem::remove(ShippedDir() / "assetbundlenames.txt");
    EXPECT_THROW(ModelLoader::GetAllUnitNames(), std::ios_base::failure);
}

TEST_F(ModelLoaderTest, AnUnsupportedShaderLogsOnceAndTheModelIsStillGiven) {
    WriteShipped("units/ghost", UnitBundle("Ghost", "Fancy/Water"));
    loader = nullptr;
    Boot();
    // The list belongs to the component, so it can be filled only after Boot, and it must be
    // filled before the unit's materials are loaded.
    ModelLoader::Instance()->UnsupportedShaders = {"Fancy/Water"};
    ModelLoader::PreloadUnitAssetBundle("Ghost", false, false);
    eng::GameObject* model = ModelLoader::Instantiate("Ghost", false, nullptr, false);
    ASSERT_NE(model, nullptr);
    // Four of Ghost's materials use this shader, yet there is one message for the unit.
    EXPECT_EQ(LogCount("Shader isn't Supported unitName=Ghost"), 1);
    // The renderer is left without a material rather than with one the device cannot draw.
    EXPECT_EQ(BodyRenderer(*model)->SharedMaterial(), nullptr);
}

TEST_F(ModelLoaderTest, BattleInstancesTakeBattleMeshesAndMenuInstancesSwitchTheirViewLogicOff) {
    BundleSpec spec = UnitBundle("Frog");
    // Entry 0 is the model and element 2 its text. The root gains one registered kind and one
    // unknown kind, which is logged and skipped.
    std::get<2>(spec.Assets[0]) = UnitModelText("Frog", "TestBattleView\nNoSuchViewKind\n");
    WriteShipped("units/frog", spec);
    Boot();
    ModelLoader::PreloadUnitAssetBundle("Frog", false, false);
    // The battle copy is made first, so the menu copy also proves that switching meshes and logic
    // on one instance leaves the template unchanged.
    eng::GameObject* battle = ModelLoader::Instantiate("Frog", false, nullptr, true);
    eng::GameObject* menu = ModelLoader::Instantiate("Frog", false, nullptr, false);
    auto* battleSwitch = battle->GetTransform().Find("Body")->GetGameObject().GetComponent<LodMeshSwitcher>();
    auto* battleFilter = battle->GetTransform().Find("Body")->GetGameObject().GetComponent<eng::MeshFilter>();
    EXPECT_EQ(battleFilter->GetMesh(), battleSwitch->BattleMesh());
    EXPECT_TRUE(battle->GetComponent<TestBattleView>()->Enabled());
    EXPECT_FALSE(menu->GetComponent<TestBattleView>()->Enabled());
    auto* menuSwitch = menu->GetTransform().Find("Body")->GetGameObject().GetComponent<LodMeshSwitcher>();
    EXPECT_EQ(menuSwitch->SwitchCount(), 0);
    // Kinds are resolved while the template is built, not for each clone, so two instances give
    // one message.
    EXPECT_EQ(LogCount("NoSuchViewKind"), 1) << "an unknown kind logs once";
    EXPECT_EQ(loader->TemplateBuildCount(), 1u) << "one template, cloned twice";
}

TEST_F(ModelLoaderTest, SwitchingToTheBattleMeshTwiceChangesItOnceAndDefaultRestoresIt) {
    Boot();
    ModelLoader::PreloadUnitAssetBundle("Cat", false, false);
    // A menu instance starts on its default mesh, so the switch count begins at zero.
    eng::GameObject* model = ModelLoader::Instantiate("Cat", false, nullptr, false);
    auto& body = model->GetTransform().Find("Body")->GetGameObject();
    auto* filter = body.GetComponent<eng::MeshFilter>();
    auto* switcher = body.GetComponent<LodMeshSwitcher>();
    const auto defaultMesh = filter->GetMesh();
    auto* dispatcher = model->GetComponent<LodMeshDispatcher>();
    ASSERT_EQ(dispatcher->SwitcherCount(), 1u);
    dispatcher->SwitchMesh(LodMeshType::Battle);
    dispatcher->SwitchMesh(LodMeshType::Battle);
    // Asking for the mesh already shown is not counted, so two Battle requests make 1 and the
    // return to Default makes 2.
    EXPECT_EQ(switcher->SwitchCount(), 1);
    EXPECT_EQ(filter->GetMesh(), switcher->BattleMesh());
    dispatcher->SwitchMesh(LodMeshType::Default);
    EXPECT_EQ(filter->GetMesh(), defaultMesh);
    EXPECT_EQ(switcher->SwitchCount(), 2);
}

// Instances do not use a bundle's material directly but a cached copy of it, and the matcap
// texture is set on that copy. Since instances of a unit share the copy, a new matcap reaches
// those created earlier as well.
TEST_F(ModelLoaderTest, MaterialCopiesAreSharedAndCarryTheLatestMatCap) {
    Boot();
    ModelLoader::PreloadUnitAssetBundle("Cat", false, false);
    eng::GameObject* first = ModelLoader::Instantiate("Cat", false, nullptr, true);
    auto tint = BodyRenderer(*first)->SharedMaterial();
    ASSERT_NE(tint, nullptr);
    EXPECT_EQ(tint->GetTexture(ModelLoader::MatCapPropertyId), defaultMatCap);
    auto stage = std::make_shared<eng::Bitmap>(2, 2);
    loader->SetMatCap(stage);
    // The matcap is checked after this second instance, so the test does not fix whether SetMatCap
    // or Instantiate updates the copy.
    eng::GameObject* second = ModelLoader::Instantiate("Cat", false, nullptr, true);
    EXPECT_EQ(BodyRenderer(*second)->SharedMaterial(), tint);
    EXPECT_EQ(tint->GetTexture(ModelLoader::MatCapPropertyId), stage) << "earlier instances share the copy";
    auto source = loader->LoadMaterial("units/cat", "CatBody");
    EXPECT_NE(source, tint) << "the bundle's own material is never stamped";
    EXPECT_EQ(source->GetTexture(ModelLoader::MatCapPropertyId), nullptr);
    eng::GameObject* enemy = ModelLoader::Instantiate("Cat", true, nullptr, true);
    EXPECT_EQ(BodyRenderer(*enemy)->SharedMaterial()->GetColor(eng::Material::ColorId), (eng::Color{0, 0, 1, 1}));
    // Null does not clear the texture but returns to DefaultMatCap, set by the fixture's scene.
    loader->SetMatCap(nullptr);
    EXPECT_EQ(loader->MatCap(), defaultMatCap);
}

// The cache is keyed by source material and variant. The opaque character shader gets two copies
// with different shaders; for another shader both variants return one copy.
TEST_F(ModelLoaderTest, TheAlphaVariantIsTheTintCopyUnlessTheShaderIsTheOpaqueCharacterOne) {
    Boot();
    auto opaque = std::make_shared<eng::Material>(loader->CharacterOpaqueShader);
    auto other = std::make_shared<eng::Material>("Other");
    auto opaqueAlpha = loader->GetOrCreateMaterialCache(opaque, MaterialVariant::Alpha);
    auto opaqueTint = loader->GetOrCreateMaterialCache(opaque, MaterialVariant::Tint);
    EXPECT_NE(opaqueAlpha, opaqueTint);
    EXPECT_EQ(opaqueAlpha->ShaderName(), loader->CharacterOpaqueAlphaShader);
    EXPECT_EQ(opaqueTint->ShaderName(), loader->CharacterOpaqueShader);
    EXPECT_EQ(loader->GetOrCreateMaterialCache(opaque, MaterialVariant::Alpha), opaqueAlpha);
    EXPECT_EQ(loader->GetOrCreateMaterialCache(other, MaterialVariant::Alpha), loader->GetOrCreateMaterialCache(other, MaterialVariant::Tint));
    // Even where the variants coincide, the result is a copy and not the source material.
    EXPECT_NE(loader->GetOrCreateMaterialCache(other, MaterialVariant::Tint), other);
}

// Clones share the controller's clips, so removing events while creating one instance also
// silences those made before it.
TEST_F(ModelLoaderTest, TheDebugSwitchSilencesUnitSoundEventsOfEverySharedClip) {
    Boot();
    ModelLoader::PreloadUnitAssetBundle("Cat", false, false);
    eng::GameObject* before = ModelLoader::Instantiate("Cat", false, nullptr, true);
    // The preference is on for just this one Instantiate call and is then put back, since it is
    // global and would affect later tests. The events stay removed after it is off.
    Modules::PlayerPrefs::SetXXX_REMOVE_ME_DebugNoEvent(true);
    ModelLoader::Instantiate("Cat", false, nullptr, true);
    Modules::PlayerPrefs::SetXXX_REMOVE_ME_DebugNoEvent(false);
    const auto& controller = *before->GetComponent<eng::Animator>()->Controller();
    int sound = 0;
    int common = 0;
    for (const auto& layer : controller.layers) {
        for (const auto& state : layer.states) {
            for (const auto& e : state.events) {
                sound += e.functionName == "AnimationSoundEvent";
                common += e.functionName == "AnimationSoundCommonEvent";
            }
        }
    }
    // ControllerText defines one event of each kind; the unit's own sound is gone and the common
    // one remains.
    EXPECT_EQ(sound, 0);
    EXPECT_EQ(common, 1);
}

TEST_F(ModelLoaderTest, StagesBooksAndBookMaterialsComeFromTheirBundles) {
    // Stage number 3 leads to bundle "stages/stage_3" and in it the model "stage_3"; book material
    // 2 likewise to "books/book2" and "Book2".
    WriteShipped("stages/stage_3", BundleSpec{}.Add("model", "stage_3", "node stage_3 -1\nMeshRenderer shape=box size=10,0.1,10 color=0,1,0,1\n"));
    WriteShipped("books/book", BundleSpec{}.Add("model", "Book", "node Book -1\nBookBehaivior\n"));
    WriteShipped("books/book2", BundleSpec{}.Add("material", "Book2", "shader Book\ncolor 1 1 0 1\n"));
    Boot();
    EXPECT_NE(ModelLoader::InstantiateStage(3, nullptr), nullptr);
    // A missing stage gives null, unlike a missing unit, which gets the fallback.
    EXPECT_EQ(ModelLoader::InstantiateStage(4, nullptr), nullptr);
    EXPECT_NE(ModelLoader::InstantiateBook(nullptr), nullptr);
    ASSERT_NE(loader->LoadBookMaterial(2), nullptr);
    EXPECT_EQ(loader->LoadBookMaterial(2)->ShaderName(), "Book");
    EXPECT_EQ(loader->LoadBookMaterial(5), nullptr);
}

TEST(ModelReference, NamesAndPathsOfAUnitsSources) {
    struct Case {
        const char* path;
        const char* name;
    };
    // The name is the folder directly below UnitModels, not the file name:
    // "a/UnitModels/Cat/Sub/Cat.fbx" gives "Cat" even with Sub in between. Paths without such a
    // folder give an empty name.
    for (const Case c : {Case{"a/UnitModels/Cat/Sub/Cat.fbx", "Cat"}, Case{"a/UnitModels/Cat/Cat.fbx", "Cat"},
                         Case{"a/Models/Cat/Cat.fbx", ""}, Case{"UnitModels/Cat.fbx", ""}}) {
        EXPECT_EQ(ModelReference::GetModelName(c.path), c.name) << c.path;
    }
    // The directory is that of the file itself, so Sub stays, although the model name skips it.
    EXPECT_EQ(ModelReference::GetModelDir("a/UnitModels/Cat/Sub/Cat.fbx"), "a/UnitModels/Cat/Sub");
    EXPECT_EQ(ModelReference::GetBulletPath("a/UnitModels/Cat/Cat.fbx"), "a/UnitModels/Cat/CatBullet.fbx");
    EXPECT_EQ(ModelReference::GetSettingsPath("a/UnitModels/Cat/Cat.fbx"), "a/UnitModels/Cat/CatSettings.asset");
    EXPECT_EQ(ModelReference::GetLodMeshDir("a/UnitModels/Cat/Cat.fbx"), "a/UnitModels/Cat/LodMesh");
}

TEST(ModelLoaderNames, BundleAndAssetNames) {
    // Bundle tags are lower-cased, while the asset names below keep their case because they are
    // looked up inside the bundle.
    EXPECT_EQ(ModelLoader::GetUnitAssetBundleTag("BigCat"), "units/bigcat");
    EXPECT_EQ(ModelLoader::GetStageAssetBundleTag("Stage_10"), "stages/stage_10");
    EXPECT_EQ(ModelLoader::GetBookAssetBundleTag(), "books/book");
    EXPECT_EQ(ModelLoader::GetBookMaterialAssetBundleTag(3), "books/book3");
    EXPECT_EQ(ModelLoader::GetUnitBulletName("Cat"), "CatBullet");
    EXPECT_EQ(ModelLoader::GetUnitVisualSettingsName("Cat"), "CatSettings");
}

}  // namespace
