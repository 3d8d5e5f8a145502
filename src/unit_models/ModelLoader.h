#pragma once
// The model loader: every unit, item, stage and book model comes out of asset bundles through it.
//
// Bundles open on first need ("units/_dependencies" always before any other) and stay open until
// UnloadAllAssetBundles; so do the caches of templates, visual settings and material copies.
// A model asset becomes an engine template once per bundle and name, and every instance is a
// clone of it. Material copies are made once per (variant, source material) and shared by every
// instance, so the matcap stamped into the shared copy reaches earlier instances too. A unit whose
// model or settings are missing falls back to "Fallback"; when that is missing too the loader
// raises ModelLoadError, which callers catch (the battle set-up aborts, a menu shows nothing).
//
// Bundle names built from outside text (unit names of downloaded master data, lines of the name
// list) must be the fixed prefix and one plain name: anything that could leave the bundle folder
// is treated as a missing bundle, so the fallback applies.
//
// Every static operation goes through the scene's instance and does nothing without one.

#include "assets/AssetBundleWrapper.h"
#include "frame/ComponentSingleton.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/render/Texture.h"
#include "unit_models/MaterialVariant.h"
#include "unit_models/ModelBattleLogic.h"
#include "unit_models/ModelAssets.h"
#include "unit_models/UnitVisualSettings.h"

#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Modules::UnitModels {

// Neither the unit nor the "Fallback" unit can be had: the app or its bundles need an update.
class ModelLoadError : public std::runtime_error {
public:
    static constexpr std::string_view Message = "the build or the asset bundles need an update";
    ModelLoadError() : std::runtime_error(std::string(Message)) {}
};

class ModelLoader : public ComponentSingleton<ModelLoader> {
public:
    static constexpr std::string_view UnitAssetBundleTagPrefix = "units/";
    static constexpr std::string_view StageAssetBundleTagPrefix = "stages/";
    static constexpr std::string_view BookAssetBundleTagPrefix = "books/";
    static constexpr std::string_view DependencyAssetBundleName = "units/_dependencies";
    static constexpr std::string_view AssetBundleNamesFileName = "assetbundlenames.txt";
    static constexpr std::string_view UnitFallbackName = "Fallback";
    static constexpr std::string_view UnitBulletNameSuffix = "Bullet";
    static constexpr std::string_view UnitVisualSettingsNameSuffix = "Settings";
    static constexpr int MatCapPropertyId = Platform::Engine::Shader::PropertyToID("_MatCap");

    // Configuration (scene content).
    std::string CharacterOpaqueShader = "Character/Opaque";
    std::string CharacterOpaqueAlphaShader = "Character/OpaqueAlpha";
    std::shared_ptr<Platform::Engine::Bitmap> DefaultMatCap;
    // Shaders this device cannot draw; a material using one is left off its model part.
    std::vector<std::string> UnsupportedShaders;

    ModelLoader() = default;
    ModelLoader(const ModelLoader& other);
    std::unique_ptr<Platform::Engine::Component> Clone() const override { return std::make_unique<ModelLoader>(*this); }

    // ---- Static operations (nothing, or none, without an instance)
    static void PreloadUnitAssetBundle(std::string_view unitName, bool isEnemy, bool loadsOnlyHeader);
    static void PreloadUnitAssetBundles(const std::vector<std::string>& unitNames, bool isEnemy, bool loadsOnlyHeader);
    // Throws ModelLoadError when neither the model nor "Fallback" exists.
    static Platform::Engine::GameObject* Instantiate(std::string_view unitName, bool isEnemy,
                                                     Platform::Engine::Transform* parent, bool isBattle,
                                                     std::optional<std::string_view> itemName = std::nullopt);
    // A template of the unit (an item or bullet of its settings) with the unit's side materials.
    static Platform::Engine::GameObject* Instantiate(std::string_view unitName, const Platform::Engine::GameObject& original,
                                                     bool isEnemy, Platform::Engine::Transform* parent, bool isBattle);
    // Throws ModelLoadError when neither the settings nor the fallback's exist.
    static std::shared_ptr<UnitVisualSettings> GetUnitVisualSettings(std::string_view unitName);
    static Platform::Engine::GameObject* InstantiateStage(int stageNo, Platform::Engine::Transform* parent);
    static Platform::Engine::GameObject* InstantiateBook(Platform::Engine::Transform* parent);
    static void UnloadAllAssetBundles();
    // Throws std::ios_base::failure when the name list cannot be read.
    static std::vector<std::string> GetAllUnitNames();

    static const std::optional<std::string>& SrcDir() { return _srcDir; }
    static void SetSrcDir(std::optional<std::string> dir);
    static void ResetSrcDirectory() { SetSrcDir(std::nullopt); }

    static std::string GetUnitAssetBundleTag(std::string_view unitName);
    static std::string GetStageAssetBundleTag(std::string_view stageName);
    static std::string GetBookAssetBundleTag();
    static std::string GetBookMaterialAssetBundleTag(int chestType);
    static std::string GetUnitBulletName(std::string_view unitName);
    static std::string GetUnitVisualSettingsName(std::string_view unitName);
    // The file of a bundle or of the name list; empty when `fileName` is not one fixed prefix and
    // a plain name (a path outside the bundle folder).
    static std::string GetResourcePath(std::string_view fileName);
    // A bundle name made of outside text: an optional "units/", "stages/" or "books/" prefix and a
    // plain name without separators, "..", NUL or a drive.
    static bool IsSafeBundleName(std::string_view name);
    // Writes the name list of a build: one name per line, no line feed after the last.
    static bool CreateAssetBundleListFile(const std::vector<std::string>& bundleNames, const std::string& path);

    // ---- Instance operations
    void SetMatCap(std::shared_ptr<Platform::Engine::Bitmap> texture);
    const std::shared_ptr<Platform::Engine::Bitmap>& MatCap() const { return _matCap; }
    int MatCapID() const { return _matCapId; }
    std::shared_ptr<Platform::Engine::Material> LoadBookMaterial(int chestType);
    std::shared_ptr<Platform::Engine::Material> GetOrCreateMaterialCache(const std::shared_ptr<Platform::Engine::Material>& material,
                                                                         MaterialVariant variant);
    // Never opens a bundle: none when it is not open or lacks the asset.
    std::shared_ptr<ModelAsset> LoadModelAsset(std::string_view bundleName, std::string_view assetName);
    std::shared_ptr<Platform::Engine::Material> LoadMaterial(std::string_view bundleName, std::string_view assetName);
    std::shared_ptr<SettingsAsset> LoadSettingsAsset(std::string_view bundleName, std::string_view assetName);

    // For tests and tools.
    bool IsBundleOpen(std::string_view bundleName) const;
    std::size_t OpenBundleCount() const { return _loadedAssetBundles.size(); }
    const std::vector<std::string>& OpenOrder() const { return _openOrder; }
    std::size_t SettingsCacheCount() const { return _settingsCache.size(); }
    std::size_t TemplateBuildCount() const { return _templateBuilds; }
    bool IsDependencyOpen() const { return static_cast<bool>(_dependencyAssetBundle); }

protected:
    void UserAwake() override;
    void Start() override;
    void UserOnDestroy() override;

private:
    struct CaseInsensitiveLess {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const;
    };
    struct BundleCache {
        std::shared_ptr<AssetBundleWrapper> Bundle;
        std::map<std::string, Platform::Engine::ObjectRef<Platform::Engine::GameObject>, std::less<>> Templates;
        std::map<std::string, std::shared_ptr<Platform::Engine::Material>, std::less<>> Materials;
        std::map<std::string, std::shared_ptr<Platform::Engine::AnimatorController>, std::less<>> Controllers;
        // One settings object per asset, as every asker of that asset shares it.
        std::map<std::string, std::shared_ptr<SettingsAsset>, std::less<>> Settings;
    };

    void OpenDependency();
    BundleCache* OpenBundle(const std::string& tag);
    BundleCache* FindBundle(std::string_view tag);
    void PreloadUnit(std::string_view unitName, bool isEnemy, bool loadsOnlyHeader, bool isBattle);
    Platform::Engine::GameObject* TemplateOf(std::string_view bundleName, std::string_view assetName);
    Platform::Engine::GameObject& LookupModelTemplate(std::string_view unitName, std::string_view itemName);
    std::shared_ptr<UnitVisualSettings> LoadSettings(std::string_view unitName);
    Platform::Engine::GameObject* InstantiateInternal(std::string_view unitName, const Platform::Engine::GameObject& original,
                                                      bool isEnemy, Platform::Engine::Transform* parent, bool isBattle);
    Platform::Engine::GameObject* InstantiateFixed(const std::string& tag, std::string_view assetName,
                                                   Platform::Engine::Transform* parent);
    void SilenceSoundEvents(Platform::Engine::GameObject& clone);
    bool IsShaderSupported(const Platform::Engine::Material& m) const;

    std::shared_ptr<Platform::Engine::Bitmap> _matCap;
    int _matCapId = -1;
    std::map<std::string, BundleCache, CaseInsensitiveLess> _loadedAssetBundles;
    std::vector<std::string> _openOrder;
    std::map<std::pair<MaterialVariant, const Platform::Engine::Material*>, std::shared_ptr<Platform::Engine::Material>> _materialCaches;
    // Keeps the sources of _materialCaches alive, so their addresses are not reused.
    std::vector<std::shared_ptr<Platform::Engine::Material>> _materialSources;
    std::map<std::string, std::shared_ptr<UnitVisualSettings>, std::less<>> _settingsCache;
    std::size_t _templateBuilds = 0;
    std::vector<Platform::Engine::ObjectRef<Platform::Engine::GameObject>> _templates;

    inline static std::optional<std::string> _srcDir;
    inline static std::optional<std::vector<std::string>> _unitNames;
    inline static std::shared_ptr<AssetBundleWrapper> _dependencyAssetBundle;
};

}  // namespace Modules::UnitModels
