#pragma once
// Where the bundle tools find a unit's source assets: every unit has a folder directly below a
// folder named "UnitModels", and its files are named after that folder. Paths use "/".

#include <string>
#include <string_view>

namespace Modules::UnitModels {

class ModelReference {
public:
    // The folder directly below the nearest ancestor "UnitModels"; empty when there is none.
    static std::string GetModelName(std::string_view assetPath);
    // The folder of the asset itself.
    static std::string GetModelDir(std::string_view assetPath);

    static std::string GetModelPath(std::string_view assetPath);
    static std::string GetBulletPath(std::string_view assetPath);
    static std::string GetPrefabPath(std::string_view assetPath);
    static std::string GetBulletPrefabPath(std::string_view assetPath);
    static std::string GetItemPrefabPath(std::string_view assetPath);
    static std::string GetSettingsPath(std::string_view assetPath);
    static std::string GetImportSettingsPath(std::string_view assetPath);
    static std::string GetControllerPath(std::string_view assetPath);
    static std::string GetEffectControllerPath(std::string_view assetPath);
    static std::string GetAutoMaterialsDir(std::string_view assetPath);
    static std::string GetLodMeshDir(std::string_view assetPath);
};

}  // namespace Modules::UnitModels
