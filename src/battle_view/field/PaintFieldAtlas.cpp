#include "battle_view/field/PaintFieldAtlas.h"

#include <algorithm>
#include <cmath>

namespace Modules::BattleView {

namespace eng = Platform::Engine;

namespace {

// The convex tile's outer corners are rounded with this radius, in pixels.
constexpr float CornerRadius = 8;

// Distance inwards from a whole rounded cell's outline; negative outside it.
float ConvexDepth(float px, float py) {
    const float dx = std::min(px, PaintFieldAtlas::Tile - px);
    const float dy = std::min(py, PaintFieldAtlas::Tile - py);
    if (dx < CornerRadius && dy < CornerRadius) {
        return CornerRadius - std::hypot(CornerRadius - dx, CornerRadius - dy);
    }
    return std::min(dx, dy);
}

// Distance from the nearest tile corner: the outline of a concave corner is an arc around it.
float ConcaveDepth(float px, float py) {
    const float dx = std::min(px, PaintFieldAtlas::Tile - px);
    const float dy = std::min(py, PaintFieldAtlas::Tile - py);
    return std::hypot(dx, dy);
}

}  // namespace

std::shared_ptr<eng::Texture2D> PaintFieldAtlas::Create(const PaintFieldAtlasColors& colors) {
    auto atlas = std::make_shared<eng::Texture2D>(Size, Size, eng::TextureFormat::RGBA32);
    atlas->name = "PaintFieldAtlas";
    atlas->Fill({0, 0, 0, 0});
    const eng::Color fills[3] = {colors.PlayerFill, colors.EnemyFill, colors.HighlightFill};
    const eng::Color borders[3] = {colors.PlayerBorder, colors.EnemyBorder, colors.HighlightBorder};
    for (int row = 0; row < 3; ++row) {
        const eng::Color32 fill = eng::Color32::From(fills[row]);
        const eng::Color32 border = eng::Color32::From(borders[row]);
        for (int column = 0; column < 2; ++column) {
            for (int q = 0; q < Tile; ++q) {
                for (int p = 0; p < Tile; ++p) {
                    const float px = static_cast<float>(p) + 0.5f;
                    const float py = static_cast<float>(q) + 0.5f;
                    const float depth = column == 0 ? ConvexDepth(px, py) : ConcaveDepth(px, py);
                    if (depth < Margin) {
                        continue;
                    }
                    // Image rows count from the top; the picture's row 0 is at the bottom.
                    const int x = column * Tile + p;
                    const int y = Size - 1 - (row * Tile + q);
                    atlas->SetPixel(x, y, depth < Margin + BorderWidth ? border : fill);
                }
            }
        }
    }
    atlas->Apply();
    return atlas;
}

const std::shared_ptr<eng::Texture2D>& PaintFieldAtlas::Shared() {
    static const std::shared_ptr<eng::Texture2D> atlas = Create();
    return atlas;
}

}  // namespace Modules::BattleView
