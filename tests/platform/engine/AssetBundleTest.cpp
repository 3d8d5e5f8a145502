/*
 * Builds bundles and manifests in memory, reads them back, and checks that damaged input opens
 * nothing. The bytes a writer yields go into LoadFromMemory, and the text from ToText goes into
 * FromBytes, so writing and reading are tested against each other without files on disk.
 */
#include "platform/engine/AssetBundle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace eng = Platform::Engine;

std::vector<std::uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

TEST(AssetBundle, AssetsLoadByNameAndTypeUntilUnloaded) {
    eng::AssetBundleWriter writer;
    writer.AddText("greeting", "hello");
    const auto data = Bytes("\x01\x02");
    writer.Add("audio", "greeting_clip", data);
    auto bundle = eng::AssetBundle::LoadFromMemory(writer.Bytes());
    ASSERT_TRUE(bundle);
    auto text = bundle->LoadAsset<eng::TextAsset>("greeting");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->Text, "hello");
    EXPECT_FALSE(bundle->LoadAsset<eng::TextAsset>("greeting_clip")) << "another type";
    EXPECT_FALSE(bundle->LoadAsset<eng::TextAsset>("absent"));
    // Contains goes by name alone, so it finds the entry that the typed load above did not return.
    EXPECT_TRUE(bundle->Contains("greeting_clip"));
    bundle->Unload(true);
    // The bundle object can still be queried after unloading; it just gives no assets.
    EXPECT_FALSE(bundle->LoadAsset<eng::TextAsset>("greeting"));
    EXPECT_TRUE(bundle->UnloadedLoadedObjects());
}

TEST(AssetBundle, DamagedBytesOpenNothing) {
    eng::AssetBundleWriter writer;
    writer.AddText("a", "bc");
    const auto good = writer.Bytes();
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    // Each lambda damages its own copy, so good stays intact for the check at the end. The edits
    // reach index 15, so the writer's output must be at least 16 bytes long.
    std::vector<Case> cases = {
        {"empty", {}},
        {"wrong magic", Bytes("ZVXX\x01\0\0\0\0\0\0\0")},
        {"cut short", std::vector<std::uint8_t>(good.begin(), good.end() - 1)},
        {"trailing byte", [&] { auto b = good; b.push_back(0); return b; }()},
        {"huge count", [&] { auto b = good; b[8] = 0xFF; b[9] = 0xFF; b[10] = 0xFF; b[11] = 0x7F; return b; }()},
        {"huge length", [&] { auto b = good; b[12] = 0xFF; b[13] = 0xFF; b[14] = 0xFF; b[15] = 0xFF; return b; }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(eng::AssetBundle::LoadFromMemory(c.bytes));
    }
    // The control: the undamaged bytes do open, so the refusals above come from the damage.
    EXPECT_TRUE(eng::AssetBundle::LoadFromMemory(good));
}

TEST(AssetBundleManifest, ListsNamesWithTheirHashesAndRefusesBadLines) {
    eng::Hash128 h{};
    // Setting the first and last bytes makes a hash that lost either end compare unequal.
    h[0] = 0xAB;
    h[15] = 0x01;
    const std::string text = eng::AssetBundleManifest::ToText({{"units/cat", h}, {"b", {}}});
    auto manifest = eng::AssetBundleManifest::FromBytes("m", Bytes(text));
    ASSERT_TRUE(manifest);
    // Names come back in the order they were written, not sorted.
    EXPECT_EQ(manifest->GetAllAssetBundles(), (std::vector<std::string>{"units/cat", "b"}));
    EXPECT_EQ(manifest->GetAssetBundleHash("units/cat"), h);
    EXPECT_FALSE(manifest->GetAssetBundleHash("c"));
    // In order: no tab, a hash that is too short, an empty name, and a hash with letters that are
    // not hex digits.
    for (const char* bad : {"name\n", "name\tabc\n", "\t00000000000000000000000000000000\n",
                            "n\tzz000000000000000000000000000000\n"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(eng::AssetBundleManifest::FromBytes("m", Bytes(bad)));
    }
}

}  // namespace
