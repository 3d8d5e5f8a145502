/*
 * Turns names into bundle files, opens those files, and makes engine objects out of what they
 * hold. A name becomes a bundle tag, OpenBundle opens the tag's file into a BundleCache, and
 * TemplateOf and the Load functions fill that cache lazily and read only bundles already open.
 * Units therefore need a preload before Instantiate or GetUnitVisualSettings, since neither opens
 * the unit's own bundle and an unopened one leads to the fallback unit. Stages and books open
 * their bundle as part of the request. Clones then pass through InstantiateInternal, which gives
 * them side materials and a battle or menu set-up.
 */
#include "unit_models/ModelLoader.h"

#include "assets/StreamingAssetsAssetBundleHelper.h"
#include "frame/CardWidgets.h"
#include "platform/engine/Engine.h"
#include "platform/engine/anim/Animator.h"
#include "prefs/PlayerPrefs.h"
#include "unit_models/CharacterShading.h"
#include "unit_models/LodMesh.h"
#include "unit_models/SidedMaterialSwitcher.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <ios>
#include <sstream>

namespace Modules::UnitModels {

namespace eng = Platform::Engine;

namespace {

std::string Lower(std::string_view s) {
    std::string out(s);
    // tolower is undefined for negative values other than EOF, and a plain char above 127 may be
    // negative, hence the step through unsigned char.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

// Copies the configuration only. Open bundles, caches and the current matcap stay with the source
// loader, so a clone starts empty and gets its matcap when it awakes.
ModelLoader::ModelLoader(const ModelLoader& other)
    : ComponentSingleton<ModelLoader>(other), CharacterOpaqueShader(other.CharacterOpaqueShader),
      CharacterOpaqueAlphaShader(other.CharacterOpaqueAlphaShader), DefaultMatCap(other.DefaultMatCap),
      UnsupportedShaders(other.UnsupportedShaders) {}

// Orders tags without regard to case, so "units/Knight" and "units/knight" are one key. This
// matches OpenBundle, which lowercases the tag for the file path; a case-sensitive map could hold
// the same file twice.
bool ModelLoader::CaseInsensitiveLess::operator()(std::string_view a, std::string_view b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
}

// The matcap is set here as well as in Start, so that an instance made between the two already has
// one to stamp into its materials.
void ModelLoader::UserAwake() {
    _matCap = DefaultMatCap;
    RegisterCharacterShading(CharacterOpaqueShader, CharacterOpaqueAlphaShader);
}

// Until this runs MatCapID() gives -1. A matcap passed to SetMatCap before Start is replaced by
// the default here.
void ModelLoader::Start() {
    _matCapId = MatCapPropertyId;
    _matCap = DefaultMatCap;
}

void ModelLoader::UserOnDestroy() {
    // Templates belong to this loader's engine; a later loader builds its own.
    for (auto& [tag, cache] : _loadedAssetBundles) {
        if (cache.Bundle) cache.Bundle->Unload(true);
    }
    _loadedAssetBundles.clear();
    // The dependency bundle is a static member and would outlive this instance, so it is closed by
    // hand rather than left to the destructor.
    if (_dependencyAssetBundle) {
        _dependencyAssetBundle->Unload(true);
        _dependencyAssetBundle.reset();
    }
}

// ---- Names and paths

bool ModelLoader::IsSafeBundleName(std::string_view name) {
    // At most one prefix comes off: "units/knight" is checked as "knight", while "units/stages/x"
    // is checked as "stages/x" with its separator still in it. A bare "units/" is not longer than
    // its prefix, so it stays whole.
    for (std::string_view prefix : {UnitAssetBundleTagPrefix, StageAssetBundleTagPrefix, BookAssetBundleTagPrefix}) {
        if (name.size() > prefix.size() && name.substr(0, prefix.size()) == prefix) {
            name.remove_prefix(prefix.size());
            break;
        }
    }
    // A drive form ("c:") or NUL could name another file on some systems even without a separator.
    return Common::IsSafeResourceName(name) && name.find('\0') == std::string_view::npos &&
           name.find(':') == std::string_view::npos && name != ".";
}

std::string ModelLoader::GetUnitAssetBundleTag(std::string_view unitName) {
    return std::string(UnitAssetBundleTagPrefix) + Lower(unitName);
}
std::string ModelLoader::GetStageAssetBundleTag(std::string_view stageName) {
    return std::string(StageAssetBundleTagPrefix) + Lower(stageName);
}
std::string ModelLoader::GetBookAssetBundleTag() { return std::string(BookAssetBundleTagPrefix) + "book"; }
// The number follows the book tag directly: chest type 2 gives "books/book2".
std::string ModelLoader::GetBookMaterialAssetBundleTag(int chestType) { return GetBookAssetBundleTag() + std::to_string(chestType); }
std::string ModelLoader::GetUnitBulletName(std::string_view unitName) { return std::string(unitName) + std::string(UnitBulletNameSuffix); }
std::string ModelLoader::GetUnitVisualSettingsName(std::string_view unitName) {
    return std::string(unitName) + std::string(UnitVisualSettingsNameSuffix);
}

// Joins a checked name to the source folder, or asks the streaming assets helper when no folder is
// set or it is an empty string. An empty result means a refused name, no engine to ask, or no
// local path; callers test for it before they open anything.
std::string ModelLoader::GetResourcePath(std::string_view fileName) {
    if (!IsSafeBundleName(fileName)) return {};
    if (!_srcDir || _srcDir->empty()) {
        // Without a loader in the scene the current engine serves, so paths can be had before or
        // after the loader's life.
        eng::Engine* engine = Instance() != nullptr ? &Instance()->GetEngine() : eng::Engine::Current();
        if (engine == nullptr) return {};
        return StreamingAssetsAssetBundleHelper::GetLocalAssetBundlePath(*engine, fileName).value_or(std::string());
    }
    return (std::filesystem::path(*_srcDir) / std::filesystem::path(std::string(fileName))).string();
}

void ModelLoader::SetSrcDir(std::optional<std::string> dir) {
    // Setting the same folder again keeps the cached unit names. A different one drops them,
    // because they were read from the old folder's list. Bundles already open are not touched.
    if (dir == _srcDir) return;
    _srcDir = std::move(dir);
    _unitNames.reset();
}

bool ModelLoader::CreateAssetBundleListFile(const std::vector<std::string>& bundleNames, const std::string& path) {
    // Binary mode keeps each line feed a single byte on Windows too. GetAllUnitNames also reads in
    // binary, so a translated line end would leave a carriage return on the names.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (std::size_t i = 0; i < bundleNames.size(); ++i) {
        if (i > 0) out << '\n';
        out << bundleNames[i];
    }
    return static_cast<bool>(out);
}

// Reads the name list once and answers from the static copy until SetSrcDir changes the folder. A
// failed read throws before anything is cached, so the next call tries the file again.
std::vector<std::string> ModelLoader::GetAllUnitNames() {
    if (Instance() == nullptr) return {};
    if (_unitNames) return *_unitNames;
    const std::string path = GetResourcePath(AssetBundleNamesFileName);
    std::ifstream in(path, std::ios::binary);
    if (path.empty() || !in) throw std::ios_base::failure("cannot read " + std::string(AssetBundleNamesFileName));
    std::vector<std::string> names;
    std::string line;
    // The dependency bundle shares the "units/" prefix and has to be left out by name. A line
    // "units/knight" yields "knight"; stage and book lines fail the prefix test.
    while (std::getline(in, line)) {
        // A line that could name a file outside the bundle folder is no unit of this build.
        if (line.rfind(UnitAssetBundleTagPrefix, 0) == 0 && line != DependencyAssetBundleName && IsSafeBundleName(line)) {
            names.push_back(line.substr(UnitAssetBundleTagPrefix.size()));
        }
    }
    _unitNames = names;
    return names;
}

// ---- Bundles

void ModelLoader::OpenDependency() {
    // The bundle is shared through a static, so a second loader finds it open and does not list it
    // in its own open order. A failed load leaves the pointer null, and the next OpenBundle tries
    // again.
    if (_dependencyAssetBundle) return;
    const std::string path = GetResourcePath(DependencyAssetBundleName);
    if (path.empty()) return;
    _dependencyAssetBundle = AssetBundleWrapper::LoadFromFile(path, std::string(DependencyAssetBundleName));
    if (_dependencyAssetBundle) _openOrder.emplace_back(DependencyAssetBundleName);
}

// The pointer stays valid while further bundles open, since std::map does not move its elements.
// It ends when the map is cleared, so it must not be kept across UnloadAllAssetBundles.
ModelLoader::BundleCache* ModelLoader::FindBundle(std::string_view tag) {
    auto it = _loadedAssetBundles.find(tag);
    return it == _loadedAssetBundles.end() ? nullptr : &it->second;
}

// Opens the dependency bundle first, then gives back the cache already held or loads the file.
// Null means a refused name, which is logged, or a file that did not load. Neither leaves an
// entry, so every cache in the map holds a non-null bundle and a later call may try again.
ModelLoader::BundleCache* ModelLoader::OpenBundle(const std::string& tag) {
    OpenDependency();
    if (BundleCache* open = FindBundle(tag)) return open;
    const std::string path = GetResourcePath(Lower(tag));
    if (path.empty()) {
        GetEngine().GetLog().Warning("ModelLoader: refused the bundle name \"" + tag + "\"");
        return nullptr;
    }
    auto bundle = AssetBundleWrapper::LoadFromFile(path, tag);
    if (!bundle) return nullptr;
    _openOrder.push_back(tag);
    BundleCache& cache = _loadedAssetBundles[tag];
    cache.Bundle = std::move(bundle);
    return &cache;
}

bool ModelLoader::IsBundleOpen(std::string_view bundleName) const { return _loadedAssetBundles.contains(bundleName); }

std::shared_ptr<ModelAsset> ModelLoader::LoadModelAsset(std::string_view bundleName, std::string_view assetName) {
    BundleCache* cache = FindBundle(bundleName);
    return cache != nullptr ? cache->Bundle->LoadAsset<ModelAsset>(assetName) : nullptr;
}

std::shared_ptr<SettingsAsset> ModelLoader::LoadSettingsAsset(std::string_view bundleName, std::string_view assetName) {
    BundleCache* cache = FindBundle(bundleName);
    // Checked before the cache, so that an entry cached earlier is not handed out once its bundle
    // is unloaded.
    if (cache == nullptr || cache->Bundle->IsUnloaded()) return nullptr;
    if (auto it = cache->Settings.find(assetName); it != cache->Settings.end()) return it->second;
    auto asset = cache->Bundle->LoadAsset<SettingsAsset>(assetName);
    // A null result is cached too: an asset found missing is not looked up again while this cache
    // lives.
    cache->Settings.emplace(std::string(assetName), asset);
    return asset;
}

// Gives the bundle's own material, shared by all who ask for it, and not a copy. To change it for
// a model, go through GetOrCreateMaterialCache, as InstantiateInternal does.
std::shared_ptr<eng::Material> ModelLoader::LoadMaterial(std::string_view bundleName, std::string_view assetName) {
    BundleCache* cache = FindBundle(bundleName);
    if (cache == nullptr || cache->Bundle->IsUnloaded()) return nullptr;
    if (auto it = cache->Materials.find(assetName); it != cache->Materials.end()) return it->second;
    auto asset = cache->Bundle->LoadAsset<MaterialAsset>(assetName);
    std::shared_ptr<eng::Material> material = asset ? asset->Material : nullptr;
    cache->Materials.emplace(std::string(assetName), material);
    return material;
}

// Builds the engine template on the first request and afterwards returns the cached reference.
// Null covers a closed or unloaded bundle and a missing asset, which lets LookupModelTemplate
// treat them alike.
eng::GameObject* ModelLoader::TemplateOf(std::string_view bundleName, std::string_view assetName) {
    BundleCache* cache = FindBundle(bundleName);
    if (cache == nullptr || cache->Bundle->IsUnloaded()) return nullptr;
    if (auto it = cache->Templates.find(assetName); it != cache->Templates.end()) return it->second.Get();
    auto asset = cache->Bundle->LoadAsset<ModelAsset>(assetName);
    eng::GameObject* made = nullptr;
    if (asset) {
        ModelBuildContext context;
        context.Engine = &GetEngine();
        // Controllers are cached per bundle, so animators built from the same name share one
        // object. SilenceSoundEvents relies on this cache to find them again. The captured pointer
        // holds for the build because map elements do not move.
        context.LoadController = [cache](std::string_view name) -> std::shared_ptr<eng::AnimatorController> {
            if (auto it = cache->Controllers.find(name); it != cache->Controllers.end()) return it->second;
            auto c = cache->Bundle->LoadAsset<ControllerAsset>(name);
            auto controller = c ? c->Controller : nullptr;
            cache->Controllers.emplace(std::string(name), controller);
            return controller;
        };
        // The tag is copied because bundleName is only a view, and the callback should own the
        // text it uses.
        const std::string tag(bundleName);
        context.LoadMaterial = [this, tag](std::string_view name) { return LoadMaterial(tag, name); };
        made = &ModelComponentRegistry::Instance().Build(*asset, context);
        ++_templateBuilds;
        // This second list is what UnloadAllAssetBundles walks to destroy the templates; the
        // per-bundle map only serves lookups.
        _templates.emplace_back(made);
    }
    cache->Templates.emplace(std::string(assetName), made);
    return made;
}

// ---- Units

void ModelLoader::PreloadUnitAssetBundle(std::string_view unitName, bool isEnemy, bool loadsOnlyHeader) {
    if (ModelLoader* self = Instance()) self->PreloadUnit(unitName, isEnemy, loadsOnlyHeader, true);
}

void ModelLoader::PreloadUnitAssetBundles(const std::vector<std::string>& unitNames, bool isEnemy, bool loadsOnlyHeader) {
    for (const auto& name : unitNames) PreloadUnitAssetBundle(name, isEnemy, loadsOnlyHeader);
}

// Opens the bundle and, unless only the header is wanted, builds the template, the settings and
// the materials of one side ahead of time. A bundle that does not open ends the preload quietly;
// the fallback is chosen later, when the model or settings are asked for.
void ModelLoader::PreloadUnit(std::string_view unitName, bool isEnemy, bool loadsOnlyHeader, bool isBattle) {
    const std::string tag = GetUnitAssetBundleTag(unitName);
    BundleCache* cache = OpenBundle(tag);
    if (cache == nullptr || loadsOnlyHeader) return;
    eng::GameObject& model = LookupModelTemplate(unitName, unitName);
    LoadSettings(unitName);
    if (auto* dispatcher = model.GetComponent<SidedMaterialDispatcher>()) {
        dispatcher->PreloadMaterialBy(
            [this, &tag, isEnemy](std::string_view player, std::string_view enemy, MaterialVariant) {
                // Only the asked side's material is loaded, so a unit that will appear on both
                // sides needs a preload for each.
                return LoadMaterial(tag, isEnemy ? enemy : player);
            },
            isBattle);
    }
}

// Tries the unit's bundle for the item, then the fallback unit. A missing item is thus replaced by
// the whole "Fallback" model, not by an item of that unit.
eng::GameObject& ModelLoader::LookupModelTemplate(std::string_view unitName, std::string_view itemName) {
    if (eng::GameObject* found = TemplateOf(GetUnitAssetBundleTag(unitName), itemName)) return *found;
    // Header only, which matters: a full preload would call this function again and, with the
    // fallback's model missing, recurse without end.
    PreloadUnit(UnitFallbackName, true, true, true);
    if (eng::GameObject* fallback = TemplateOf(GetUnitAssetBundleTag(UnitFallbackName), UnitFallbackName)) return *fallback;
    throw ModelLoadError();
}

namespace {

// The item's view is the battle logic component on its template's root.
void SetItemBehaviour(UnitVisualSettings& settings, std::string_view field, eng::GameObject& itemTemplate) {
    // The field "item:Axe" gives the item name "Axe".
    const std::string_view itemName = field.substr(SettingsAsset::ItemTemplatePrefix.size());
    for (UnitVisualSettings::ItemSettings& item : settings.ItemSettingsList) {
        if (item.Name != itemName) continue;
        for (std::size_t i = 0; i < itemTemplate.ComponentCount(); ++i) {
            eng::Component& c = itemTemplate.GetComponentAt(i);
            if (dynamic_cast<IModelBattleLogic*>(&c) != nullptr) {
                // Refers to the component on the template, not on an instance. Only the first
                // match on the template is taken, but the outer loop goes on, so entries with the
                // same item name all receive it.
                item.Behaviour = &c;
                break;
            }
        }
    }
}

}  // namespace

// Finds the settings, falls back when they are missing, and links the template names to built
// templates. The result is cached under the asked name, fallback or not, until
// UnloadAllAssetBundles.
std::shared_ptr<UnitVisualSettings> ModelLoader::LoadSettings(std::string_view unitName) {
    if (auto it = _settingsCache.find(unitName); it != _settingsCache.end()) return it->second;
    std::string bundle = GetUnitAssetBundleTag(unitName);
    auto asset = LoadSettingsAsset(bundle, GetUnitVisualSettingsName(unitName));
    if (!asset) {
        PreloadUnit(UnitFallbackName, true, true, true);
        // The bundle changes together with the asset, because the template names below are looked
        // up in the bundle the settings came from.
        bundle = GetUnitAssetBundleTag(UnitFallbackName);
        asset = LoadSettingsAsset(bundle, GetUnitVisualSettingsName(UnitFallbackName));
        if (!asset) throw ModelLoadError();
    }
    auto settings = asset->Settings;
    for (const auto& [field, model] : asset->TemplateNames) {
        // A name without a model gives null, which the effect and bullet fields take as "none". An
        // item is linked only when its template exists.
        eng::GameObject* t = TemplateOf(bundle, model);
        if (field == "bullet") settings->bulletModelTemplate = t;
        else if (field == "placement") settings->placementEffects = t;
        else if (field == "playerDie") settings->playerDieEffects = t;
        else if (field == "enemyDie") settings->enemyDieEffects = t;
        else if (field == "playerDamaged") settings->playerDamagedEffects = t;
        else if (field == "enemyDamaged") settings->enemyDamagedEffects = t;
        else if (field.starts_with(SettingsAsset::ItemTemplatePrefix) && t != nullptr) SetItemBehaviour(*settings, field, *t);
    }
    settings->UnitName = std::string(unitName);
    _settingsCache.emplace(std::string(unitName), settings);
    return settings;
}

std::shared_ptr<UnitVisualSettings> ModelLoader::GetUnitVisualSettings(std::string_view unitName) {
    ModelLoader* self = Instance();
    return self != nullptr ? self->LoadSettings(unitName) : nullptr;
}

eng::GameObject* ModelLoader::Instantiate(std::string_view unitName, bool isEnemy, eng::Transform* parent, bool isBattle,
                                          std::optional<std::string_view> itemName) {
    ModelLoader* self = Instance();
    if (self == nullptr) return nullptr;
    // Without an item name the unit's own name is the asset name, as the model is stored under it.
    // The lookup may throw, and does so before anything is cloned.
    eng::GameObject& original = self->LookupModelTemplate(unitName, itemName.value_or(unitName));
    eng::GameObject* clone = self->InstantiateInternal(unitName, original, isEnemy, parent, isBattle);
    if (clone != nullptr && PlayerPrefs::XXX_REMOVE_ME_DebugNoEvent()) self->SilenceSoundEvents(*clone);
    return clone;
}

eng::GameObject* ModelLoader::Instantiate(std::string_view unitName, const eng::GameObject& original, bool isEnemy,
                                          eng::Transform* parent, bool isBattle) {
    ModelLoader* self = Instance();
    return self != nullptr ? self->InstantiateInternal(unitName, original, isEnemy, parent, isBattle) : nullptr;
}

bool ModelLoader::IsShaderSupported(const eng::Material& m) const {
    return std::find(UnsupportedShaders.begin(), UnsupportedShaders.end(), m.ShaderName()) == UnsupportedShaders.end();
}

// Clones the template, gives it the materials of its side, and then sets it up for battle or menu.
// A root without a SidedMaterialDispatcher keeps the materials it was cloned with.
eng::GameObject* ModelLoader::InstantiateInternal(std::string_view unitName, const eng::GameObject& original, bool isEnemy,
                                                  eng::Transform* parent, bool isBattle) {
    eng::GameObject& clone = GetEngine().Instantiate(original, parent);
    if (auto* dispatcher = clone.GetComponent<SidedMaterialDispatcher>()) {
        const std::string tag = GetUnitAssetBundleTag(unitName);
        bool unsupported = false;
        dispatcher->LoadMaterialBy(
            [&](std::string_view player, std::string_view enemy, MaterialVariant variant) -> std::shared_ptr<eng::Material> {
                auto material = LoadMaterial(tag, isEnemy ? enemy : player);
                if (!material || !IsShaderSupported(*material)) {
                    // Only noted here and logged once after the loop, so a model with several such
                    // materials gives one message. A material that was not found sets the same
                    // flag.
                    unsupported = true;
                    return nullptr;
                }
                // The matcap goes into the cached copy, never into the bundle's source material.
                // Copies are shared, so stamping the current matcap here also updates instances
                // made earlier.
                auto copy = GetOrCreateMaterialCache(material, variant);
                copy->SetTexture(MatCapPropertyId, _matCap);
                return copy;
            },
            isBattle);
        if (unsupported) GetEngine().GetLog().Error("Shader isn't Supported unitName=" + std::string(unitName));
    }
    if (isBattle) {
        if (auto* lod = clone.GetComponent<LodMeshDispatcher>()) lod->SwitchMesh(LodMeshType::Battle);
    } else {
        std::vector<eng::Component*> components;
        clone.GetComponents(components);
        for (eng::Component* c : components) {
            if (dynamic_cast<IModelBattleLogic*>(c) != nullptr) c->SetEnabled(false);
        }
    }
    return &clone;
}

// Removes sound events from the controllers used by the clone's animators. Controllers are matched
// by address against the open bundles' caches, and one that is in none of them is left alone.
void ModelLoader::SilenceSoundEvents(eng::GameObject& clone) {
    for (auto* animator : clone.GetComponentsInChildren<eng::Animator>(true)) {
        if (!animator->Controller()) continue;
        // The controllers are the bundles' shared assets: silencing one silences every model using it.
        for (auto& [tag, cache] : _loadedAssetBundles) {
            for (auto& [name, controller] : cache.Controllers) {
                if (controller && controller.get() == animator->Controller().get()) controller->RemoveEvents("AnimationSoundEvent");
            }
        }
    }
}

// ---- Materials

void ModelLoader::SetMatCap(std::shared_ptr<eng::Bitmap> texture) { _matCap = texture ? std::move(texture) : DefaultMatCap; }

// Returns the one copy for a source and variant. The Tint copy is made first whatever variant is
// asked for, and other variants start from it. For a "Character/Opaque" source a first request for
// another variant makes two copies, the second with the alpha shader; for other shaders both keys
// share the Tint copy.
std::shared_ptr<eng::Material> ModelLoader::GetOrCreateMaterialCache(const std::shared_ptr<eng::Material>& material,
                                                                    MaterialVariant variant) {
    if (!material) return nullptr;
    const auto key = std::make_pair(variant, material.get());
    if (auto it = _materialCaches.find(key); it != _materialCaches.end()) return it->second;
    const auto tintKey = std::make_pair(MaterialVariant::Tint, material.get());
    auto tint = _materialCaches.find(tintKey);
    if (tint == _materialCaches.end()) {
        // The cache keys hold the bare address of the source. It is stored only when its Tint copy
        // is made, hence once per source.
        _materialSources.push_back(material);
        tint = _materialCaches.emplace(tintKey, std::make_shared<eng::Material>(*material)).first;
        if (variant == MaterialVariant::Tint) return tint->second;
    }
    std::shared_ptr<eng::Material> result = tint->second;
    if (result && result->ShaderName() == CharacterOpaqueShader) {
        result = std::make_shared<eng::Material>(*result);
        result->SetShaderName(CharacterOpaqueAlphaShader);
    }
    if (!result) result = material;
    _materialCaches.emplace(key, result);
    return result;
}

// ---- Stage and book

eng::GameObject* ModelLoader::InstantiateFixed(const std::string& tag, std::string_view assetName, eng::Transform* parent) {
    if (OpenBundle(tag) == nullptr) return nullptr;
    eng::GameObject* original = TemplateOf(tag, assetName);
    return original != nullptr ? &GetEngine().Instantiate(*original, parent) : nullptr;
}

eng::GameObject* ModelLoader::InstantiateStage(int stageNo, eng::Transform* parent) {
    ModelLoader* self = Instance();
    if (self == nullptr) return nullptr;
    // The same name serves as bundle and asset: stage 3 is asset "stage_3" in bundle
    // "stages/stage_3".
    const std::string name = "stage_" + std::to_string(stageNo);
    return self->InstantiateFixed(GetStageAssetBundleTag(name), name, parent);
}

eng::GameObject* ModelLoader::InstantiateBook(eng::Transform* parent) {
    ModelLoader* self = Instance();
    return self != nullptr ? self->InstantiateFixed(GetBookAssetBundleTag(), "Book", parent) : nullptr;
}

std::shared_ptr<eng::Material> ModelLoader::LoadBookMaterial(int chestType) {
    const std::string tag = GetBookMaterialAssetBundleTag(chestType);
    if (OpenBundle(tag) == nullptr) return nullptr;
    return LoadMaterial(tag, "Book" + std::to_string(chestType));
}

// ---- Unload

void ModelLoader::UnloadAllAssetBundles() {
    ModelLoader* self = Instance();
    if (self == nullptr) return;
    if (_dependencyAssetBundle) {
        _dependencyAssetBundle->Unload(true);
        _dependencyAssetBundle.reset();
    }
    for (auto& [tag, cache] : self->_loadedAssetBundles) cache.Bundle->Unload(true);
    for (auto& ref : self->_templates) {
        // A reference may be empty if its template is already gone, so each is tested before
        // Destroy.
        if (auto* t = ref.Get()) self->GetEngine().Destroy(*t);
    }
    self->_templates.clear();
    self->_loadedAssetBundles.clear();
    self->_settingsCache.clear();
    self->_materialCaches.clear();
    self->_materialSources.clear();
    // Null selects DefaultMatCap, so a matcap set for the previous models does not carry over.
    self->SetMatCap(nullptr);
}

}  // namespace Modules::UnitModels
