// Lays out the program's built-in data beside it: the master data, the dummy player and a resource
// mirror of the same master data ("qzsync.manifest", "data/<file>" and "data/version.txt") that the
// local debug mode reads over file://.
//
// usage: zv_mirror_pack OUT MASTERDATA_DIR DUMMY_PLAYER_JSON VERSION

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/crypto/Crypto.h"

namespace fs = std::filesystem;

namespace {

// Reads in binary mode, so the size and hash later computed from this string match the file byte
// for byte. Throws when the file cannot be opened.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

// The Git blob id the mirror's manifest lists.
std::string BlobId(const std::string& content) {
    // Git hashes a header before the content: for "abc" the hashed bytes are "blob 3", a zero
    // byte, then "abc". QzSync::BlobHash builds the same header, so both sides get one hash.
    std::string blob = "blob " + std::to_string(content.size());
    blob.push_back('\0');
    blob += content;
    const auto digest = Platform::Crypto::Sha1(Platform::Crypto::AsBytes(blob));
    static const char* hex = "0123456789abcdef";
    std::string text;
    for (const auto byte : digest) {
        // High half first: the byte 0x4f becomes "4f".
        text.push_back(hex[byte >> 4]);
        text.push_back(hex[byte & 15]);
    }
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: zv_mirror_pack OUT MASTERDATA_DIR DUMMY_PLAYER_JSON VERSION\n");
        return 2;
    }
    try {
        const fs::path out = argv[1];
        const fs::path masterdata = argv[2];
        // Both trees are rebuilt from nothing, so a file that has left the master data does not
        // linger in the output.
        fs::remove_all(out / "masterdata");
        fs::remove_all(out / "mirror");
        fs::create_directories(out / "masterdata");
        fs::create_directories(out / "mirror" / "data");
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(masterdata)) {
            if (entry.is_regular_file()) files.push_back(entry.path());
        }
        // A directory iterator promises no order; sorting gives the same manifest for the same
        // input.
        std::sort(files.begin(), files.end());
        std::string manifest;
        // File and row come from the same string, so they cannot disagree. A row is name, size and
        // hash separated by tabs, the form QzSync::parse_manifest accepts.
        const auto add = [&](const std::string& name, const std::string& content) {
            WriteAll(out / "mirror" / "data" / name, content);
            manifest += name + "\t" + std::to_string(content.size()) + "\t" + BlobId(content) + "\n";
        };
        for (const auto& file : files) {
            const std::string content = ReadAll(file);
            WriteAll(out / "masterdata" / file.filename(), content);
            add(file.filename().string(), content);
        }
        // The version goes only into the mirror, listed like a data file, so a sync fetches it
        // with the rest.
        add("version.txt", argv[4]);
        WriteAll(out / "mirror" / "qzsync.manifest", manifest);
        WriteAll(out / "dummy_player.json", ReadAll(argv[3]));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zv_mirror_pack: %s\n", e.what());
        return 1;
    }
    return 0;
}
