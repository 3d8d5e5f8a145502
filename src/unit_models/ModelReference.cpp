/*
 * Derives the path of a unit's files from the path of one of its assets, by text alone and without
 * touching the disk. Build joins the asset's own folder, the unit name that GetModelName finds
 * among the parent folders, a suffix and an extension; the file getters differ only in those last
 * two. The two folder getters need no unit name and append a fixed subfolder to GetModelDir.
 */
#include "unit_models/ModelReference.h"

#include <vector>

namespace Modules::UnitModels {

namespace {

// For "UnitModels/Knight/a.png" with "Bullet" and ".fbx" this gives
// "UnitModels/Knight/KnightBullet.fbx". A path without a unit name still gives a string:
// "Foo/a.png" becomes "Foo/.fbx".
std::string Build(std::string_view assetPath, std::string_view suffix, std::string_view extension) {
    return ModelReference::GetModelDir(assetPath) + "/" + ModelReference::GetModelName(assetPath) + std::string(suffix) +
           std::string(extension);
}

}  // namespace

std::string ModelReference::GetModelName(std::string_view assetPath) {
    std::vector<std::string_view> folders;
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = assetPath.find('/', start);
        if (slash == std::string_view::npos) break;  // the last part is the file itself
        folders.push_back(assetPath.substr(start, slash - start));
        start = slash + 1;
    }
    // Walks backwards so that the nearest "UnitModels" wins; stopping at index 1 keeps i - 1 valid
    // and skips lists of fewer than two folders.
    for (std::size_t i = folders.size(); i-- > 1;) {
        if (folders[i - 1] == "UnitModels") return std::string(folders[i]);
    }
    return {};
}

std::string ModelReference::GetModelDir(std::string_view assetPath) {
    const std::size_t slash = assetPath.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(assetPath.substr(0, slash));
}

std::string ModelReference::GetModelPath(std::string_view p) { return Build(p, "", ".fbx"); }
std::string ModelReference::GetBulletPath(std::string_view p) { return Build(p, "Bullet", ".fbx"); }
std::string ModelReference::GetPrefabPath(std::string_view p) { return Build(p, "", ".prefab"); }
std::string ModelReference::GetBulletPrefabPath(std::string_view p) { return Build(p, "Bullet", ".prefab"); }
std::string ModelReference::GetItemPrefabPath(std::string_view p) { return Build(p, "Item", ".prefab"); }
std::string ModelReference::GetSettingsPath(std::string_view p) { return Build(p, "Settings", ".asset"); }
std::string ModelReference::GetImportSettingsPath(std::string_view p) { return Build(p, "ImportSettings", ".asset"); }
std::string ModelReference::GetControllerPath(std::string_view p) { return Build(p, "", ".controller"); }
std::string ModelReference::GetEffectControllerPath(std::string_view p) { return Build(p, "Effect", ".controller"); }
std::string ModelReference::GetAutoMaterialsDir(std::string_view p) { return GetModelDir(p) + "/AutoMaterials"; }
std::string ModelReference::GetLodMeshDir(std::string_view p) { return GetModelDir(p) + "/LodMesh"; }

}  // namespace Modules::UnitModels
