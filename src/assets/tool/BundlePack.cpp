// Builds the preinstalled asset bundles from a description file:
//   zv_bundle_pack <description> <output folder> <platform folder name>
// Description lines: "bundle <name>" starts a bundle; "text <asset> <rest of line>" and
// "audio <asset> <rest of line>" add an asset whose bytes are the rest of the line; "model",
// "controller", "settings" and "material" add a typed model asset whose lines are the rest of the
// line split at " | "; "models <table>" adds the bundles of a model table (ModelTable.h), its path
// relative to the description; "#" starts a comment. Writes each bundle under the output folder, the manifest bundle named after the platform
// (every bundle's name and the MD5 of its bytes) and "assetbundlenames.txt".

#include "assets/tool/ModelTable.h"
#include "platform/crypto/Crypto.h"
#include "platform/engine/AssetBundle.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

bool WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: zv_bundle_pack <description> <output folder> <platform folder name>\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::cerr << "cannot read " << argv[1] << "\n";
        return 1;
    }
    const std::filesystem::path out(argv[2]);
    const std::string platform = argv[3];
    std::vector<std::pair<std::string, Platform::Engine::AssetBundleWriter>> bundles;
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string kind;
        std::string name;
        words >> kind >> name;
        std::string rest;
        std::getline(words >> std::ws, rest);
        if (kind == "bundle" && !name.empty()) {
            bundles.emplace_back(name, Platform::Engine::AssetBundleWriter{});
        } else if ((kind == "text" || kind == "audio") && !name.empty() && !bundles.empty()) {
            const auto* data = reinterpret_cast<const std::uint8_t*>(rest.data());
            bundles.back().second.Add(kind, name, {data, rest.size()});
        } else if ((kind == "model" || kind == "controller" || kind == "settings" || kind == "material") && !name.empty() &&
                   !bundles.empty()) {
            std::string text;
            for (std::size_t start = 0;;) {
                const std::size_t cut = rest.find(" | ", start);
                text += rest.substr(start, cut == std::string::npos ? std::string::npos : cut - start) + "\n";
                if (cut == std::string::npos) break;
                start = cut + 3;
            }
            const auto* data = reinterpret_cast<const std::uint8_t*>(text.data());
            bundles.back().second.Add(kind, name, {data, text.size()});
        } else if (kind == "models" && !name.empty()) {
            std::ifstream table(std::filesystem::path(argv[1]).parent_path() / name);
            std::vector<ZvBundlePack::Bundle> made;
            std::string error;
            if (!table || !ZvBundlePack::BuildModelBundles(table, made, error)) {
                std::cerr << argv[1] << ":" << lineNo << ": " << (table ? error : "cannot read the model table") << "\n";
                return 1;
            }
            for (auto& bundle : made) {
                bundles.emplace_back(bundle.Name, Platform::Engine::AssetBundleWriter{});
                for (auto& asset : bundle.Assets) {
                    const auto* data = reinterpret_cast<const std::uint8_t*>(asset.Text.data());
                    bundles.back().second.Add(asset.Type, asset.Name, {data, asset.Text.size()});
                }
            }
        } else {
            std::cerr << argv[1] << ":" << lineNo << ": not a description line\n";
            return 1;
        }
    }
    std::vector<std::pair<std::string, Platform::Engine::Hash128>> hashes;
    std::string names;
    for (const auto& [name, writer] : bundles) {
        const auto bytes = writer.Bytes();
        if (!WriteFile(out / name, bytes)) {
            std::cerr << "cannot write " << (out / name) << "\n";
            return 1;
        }
        hashes.emplace_back(name, Platform::Crypto::Md5(bytes));
        if (!names.empty()) names += '\n';
        names += name;
    }
    Platform::Engine::AssetBundleWriter manifest;
    manifest.Add(std::string(Platform::Engine::AssetBundleManifest::AssetType),
                 std::string(Platform::Engine::AssetBundleManifest::AssetName),
                 [&] {
                     const std::string text = Platform::Engine::AssetBundleManifest::ToText(hashes);
                     return std::vector<std::uint8_t>(text.begin(), text.end());
                 }());
    const std::vector<std::uint8_t> nameBytes(names.begin(), names.end());
    if (!WriteFile(out / platform, manifest.Bytes()) || !WriteFile(out / "assetbundlenames.txt", nameBytes)) {
        std::cerr << "cannot write the manifest\n";
        return 1;
    }
    return 0;
}
