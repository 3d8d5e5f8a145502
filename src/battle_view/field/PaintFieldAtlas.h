#pragma once
// The painted field's texture atlas, made in code: 256 x 256 pixels of 48 x 48 tiles. Tile row 0
// holds the local side's pieces, row 1 the other side's, row 2 the area-claim highlight. Tile
// column 0 is one whole rounded cell (its quarters are the convex corners, its middle row and
// column the stretched strips, its centre the flat fill); column 1 is fill with a border arc at
// each corner (the concave corners). Every piece the mesh cuts out meets its neighbours on the
// same border line and the same fill colour.

#include "platform/engine/Geometry.h"
#include "platform/engine/render/Texture.h"

#include <memory>

namespace Modules::BattleView {

struct PaintFieldAtlasColors {
    Platform::Engine::Color PlayerFill{0.27f, 0.55f, 0.95f, 1};
    Platform::Engine::Color PlayerBorder{0.12f, 0.30f, 0.70f, 1};
    Platform::Engine::Color EnemyFill{0.93f, 0.33f, 0.30f, 1};
    Platform::Engine::Color EnemyBorder{0.65f, 0.12f, 0.12f, 1};
    Platform::Engine::Color HighlightFill{1.0f, 0.95f, 0.65f, 1};
    Platform::Engine::Color HighlightBorder{1, 1, 1, 1};
};

class PaintFieldAtlas {
public:
    static constexpr int Size = 256;
    static constexpr int Tile = 48;
    // Pixels from a tile's outer edge to its border line, and the border's width.
    static constexpr float Margin = 1;
    static constexpr float BorderWidth = 5;

    static std::shared_ptr<Platform::Engine::Texture2D> Create(const PaintFieldAtlasColors& colors = {});
    // One atlas shared by every stage material of the run.
    static const std::shared_ptr<Platform::Engine::Texture2D>& Shared();
};

}  // namespace Modules::BattleView
