// zorvane battle --watch --frames 2000 --screenshot F, through the command's own path: the picture
// is rich (at least 256 colours) and its units read apart: every kind on the field shows a
// silhouette of its own (six when six kinds are there), each visibly drawn in its parts' colours.

#include "app/BattleScreenRunner.h"
#include "app/Cli.h"
#include "battle_core/backend/BackEnd.h"
#include "battle_core/control/BattleManager.h"
#include "battle_view/scene/BattleScene.h"
#include "battle_view/units/UnitBehaviourBase.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/render/CameraPainter.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/Renderer.h"
#include "platform/engine/render/SoftwareRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <tuple>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace eng = Platform::Engine;
using namespace Zorvane::App;

constexpr long long Frames = 2000;
// The battle turn frame 2000 reaches at most at 1/60 s a frame: a clock running ahead of that is
// looked at there instead, so the picture is of the same moment of the battle.
constexpr std::int32_t TurnAtFrames = static_cast<std::int32_t>(Frames * 100 / 60);

float HueDistance(eng::Color32 pixel, eng::Color expected) {
    const float sum = static_cast<float>(pixel.r + pixel.g + pixel.b);
    const float esum = expected.r + expected.g + expected.b;
    if (sum <= 0 || esum <= 0) return sum <= 0 && esum <= 0.05f ? 0 : 3;
    return std::abs(pixel.r / sum - expected.r / esum) + std::abs(pixel.g / sum - expected.g / esum) +
           std::abs(pixel.b / sum - expected.b / esum);
}

// A unit's silhouette on the screen: where each of its drawn parts lies within the whole, in
// eighths, with the whole's aspect in quarters; mirrored units (the two sides face each other) read
// as the same silhouette.
using Silhouette = std::vector<int>;
Silhouette Canonical(std::vector<eng::Rect> parts, const eng::Rect& whole) {
    auto code = [&](bool mirror) {
        Silhouette s;
        s.push_back(static_cast<int>(std::lround(whole.width / std::max(1.0f, whole.height) * 4)));
        std::vector<std::array<int, 4>> boxes;
        for (const eng::Rect& r : parts) {
            float x0 = (r.x - whole.x) / whole.width, x1 = (r.XMax() - whole.x) / whole.width;
            if (mirror) std::tie(x0, x1) = std::make_pair(1 - x1, 1 - x0);
            boxes.push_back({static_cast<int>(std::lround(x0 * 8)), static_cast<int>(std::lround((r.y - whole.y) / whole.height * 8)),
                             static_cast<int>(std::lround(x1 * 8)), static_cast<int>(std::lround((r.YMax() - whole.y) / whole.height * 8))});
        }
        std::sort(boxes.begin(), boxes.end());
        for (const auto& b : boxes) s.insert(s.end(), b.begin(), b.end());
        return s;
    };
    return std::min(code(false), code(true));
}

struct Picture {
    long long Frame = 0;
    std::size_t Colours = 0;
    std::set<Silhouette> Silhouettes;
    // Each kind on the field with the first silhouette found of it.
    std::map<std::string, Silhouette> ByKind;
    int Units = 0;
    int Views = 0;
    std::string Trace;
    std::string Hidden;
};

void Look(eng::Engine& engine, long long frame, Picture& out) {
    const int w = engine.GetDevice().ScreenWidth(), h = engine.GetDevice().ScreenHeight();
    eng::Texture2D pixels(w, h);
    engine.Extension<eng::SoftwareRenderer>().ReadScreenPixels(pixels, {0, 0, static_cast<float>(w), static_cast<float>(h)}, 0, 0);
    std::vector<std::uint32_t> colours;
    colours.reserve(pixels.Pixels().size());
    for (const auto& p : pixels.Pixels()) colours.push_back(std::uint32_t{p.r} << 16 | std::uint32_t{p.g} << 8 | p.b);
    std::sort(colours.begin(), colours.end());
    out.Frame = frame;
    out.Colours = static_cast<std::size_t>(std::unique(colours.begin(), colours.end()) - colours.begin());
    auto* screen = Modules::BattleView::BattleScene::Instance();
    ASSERT_NE(screen, nullptr);
    const eng::Camera& camera = *screen->battleFieldCamera;
    screen->ForEachUnitView([&](std::int32_t, Modules::BattleView::UnitBehaviourBase& view) {
        if (view.UnitState() == nullptr || view.IsDying() || view.UnitObject() == nullptr) return;
        ++out.Views;
        std::vector<eng::Renderer*> renderers;
        view.GetGameObject().GetComponentsInChildren<eng::Renderer>(false, renderers);
        std::vector<eng::Rect> parts;
        eng::Rect whole;
        int seen = 0;
        for (const eng::Renderer* r : renderers) {
            if (dynamic_cast<const eng::MeshRenderer*>(r) == nullptr || !r->Enabled()) continue;
            const eng::Rect b = eng::Painting::ProjectedBounds(camera, *r);
            if (b.width < 1 || b.height < 1) continue;
            if (parts.empty()) {
                whole = b;
            } else {
                const float x0 = std::min(whole.x, b.x), y0 = std::min(whole.y, b.y);
                whole = {x0, y0, std::max(whole.XMax(), b.XMax()) - x0, std::max(whole.YMax(), b.YMax()) - y0};
            }
            parts.push_back(b);
            // Drawn when its colour shows somewhere on a 5 x 5 grid over its box (others may cover
            // its middle: a plate lies under its unit).
            bool found = false;
            for (int i = 0; i < 25 && !found; ++i) {
                const int px = static_cast<int>(b.x + b.width * (0.1f + 0.2f * static_cast<float>(i % 5)));
                const int py = static_cast<int>(b.y + b.height * (0.1f + 0.2f * static_cast<float>(i / 5)));
                found = px >= 0 && py >= 0 && px < w && py < h && HueDistance(pixels.GetPixel(px, py), r->EffectiveColor()) < 0.1f;
            }
            seen += found ? 1 : 0;
        }
        // On the screen, whole, and most of its parts drawn where they stand (others may cover some).
        if (parts.size() < 2 || whole.x < 0 || whole.y < 0 || whole.XMax() > w || whole.YMax() > h || seen * 2 < static_cast<int>(parts.size())) {
            out.Hidden += " " + view.UnitName() + ":" + std::to_string(seen) + "/" + std::to_string(parts.size());
            return;
        }
        ++out.Units;
        const Silhouette silhouette = Canonical(parts, whole);
        if (out.Silhouettes.insert(silhouette).second) out.Trace += " " + view.UnitName();
        out.ByKind.try_emplace(view.UnitName(), silhouette);
    });
}

class UnitSilhouettes : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(UnitSilhouettes, AWatchedBattlesPictureHasManyColoursAndEveryUnitKindItsOwnSilhouette) {
    const fs::path file = fs::temp_directory_path() / ("zv_silhouettes_" + std::to_string(::getpid()) + ".png");
    BattleScreenOptions options;
    options.Battle.Seed = GetParam();
    // As the command runs without --speed: the battle at its own pace.
    options.Battle.Speed = 1;
    options.Watch = true;
    options.Frames = Frames;
    options.ScreenshotFile = file;
    Picture picture;
    options.OnFrame = [&](eng::Engine& engine, long long frame) {
        if (picture.Frame != 0) return;
        const auto* manager = Modules::BattleCore::BattleManager::Instance();
        const bool due = frame == Frames || (manager != nullptr && manager->GetBackEnd() != nullptr &&
                                             manager->GetBackEnd()->CurrentTurn() >= TurnAtFrames);
        if (due) Look(engine, frame, picture);
    };
    RunBattleScreen(options, BuiltinDataFolder());
    ASSERT_NE(picture.Frame, 0);
    std::cout << "seed " << GetParam() << ", frame " << picture.Frame << ": " << picture.Colours << " colours, "
              << picture.Silhouettes.size() << " silhouettes of " << picture.ByKind.size() << " kinds:" << picture.Trace << "\n";
    EXPECT_GE(picture.Colours, 256u) << "frame " << picture.Frame;
    // Every kind on the field has a silhouette of its own, and six are there to be found when six
    // kinds are on the field (early in a battle some seeds have fewer: the computers have played
    // only a few cards by then).
    std::set<Silhouette> kinds;
    for (const auto& [name, silhouette] : picture.ByKind) kinds.insert(silhouette);
    EXPECT_EQ(kinds.size(), picture.ByKind.size()) << "two kinds look alike:" << picture.Trace;
    EXPECT_GE(picture.Silhouettes.size(), std::min<std::size_t>(6, picture.ByKind.size())) << "frame " << picture.Frame << ", " << picture.Units << " of " << picture.Views << " units:" << picture.Trace
                                             << "; not found:" << picture.Hidden;
    EXPECT_TRUE(fs::exists(file));
    fs::remove(file);
}

INSTANTIATE_TEST_SUITE_P(Seeds, UnitSilhouettes, ::testing::Values(1u, 2u, 3u));

}  // namespace
