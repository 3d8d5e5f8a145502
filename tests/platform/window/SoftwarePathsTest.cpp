// The cheaper ways the painter takes on SDL's software renderer paint what SDL's general paths
// paint: rectangle pairs of a mesh filled as rectangles, and widgets blended from a scaled picture
// kept between frames.

#include "foundation/Clock.h"
#include "platform/engine/Engine.h"
#include "KnownScene.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/Mesh.h"
#include "platform/engine/render/Renderer.h"
#include "platform/engine/render/SoftwareRenderer.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/window/SdlPictureBackend.h"
#include "platform/window/SoftwareQuads.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

namespace eng = Platform::Engine;
namespace win = Platform::Window;
using eng::Color32;
using win::QuadFill;

// A software renderer drawing into an ARGB target, as the painter's are.
struct SoftwareTarget {
    int width;
    int height;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* target = nullptr;

    SoftwareTarget(int w, int h) : width(w), height(h) {
        // A software renderer needs a surface to exist, but the drawing goes to the target
        // texture, so one pixel is enough.
        surface = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_RGBA32);
        renderer = SDL_CreateSoftwareRenderer(surface);
        target = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
        // The target stays set for the object's whole life, so drawing and reading back both work
        // on the texture.
        SDL_SetRenderTarget(renderer, target);
    }
    ~SoftwareTarget() {
        // Torn down in reverse: the texture belongs to the renderer, and the renderer draws on the
        // surface.
        SDL_DestroyTexture(target);
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    // A copy would hold the same three pointers and destroy them a second time.
    SoftwareTarget(const SoftwareTarget&) = delete;
    SoftwareTarget& operator=(const SoftwareTarget&) = delete;

    void Clear(SDL_Color c) {
        // The blend mode and the colour stay set on the renderer after clearing, so a fill that
        // follows needs its own colour first.
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
        SDL_RenderClear(renderer);
    }
    // Rows from the top, RGBA bytes.
    std::vector<Color32> Pixels() {
        std::vector<Color32> out(static_cast<std::size_t>(width * height));
        // The pixels are written straight into the vector as four bytes each in the order r, g, b,
        // a, with no padding between rows.
        SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, out.data(), width * 4);
        return out;
    }
};

// Exact in all four channels, with no tolerance: the tests claim that both ways paint the same
// bytes.
bool Same(const std::vector<Color32>& a, const std::vector<Color32>& b) {
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].r != b[i].r || a[i].g != b[i].g || a[i].b != b[i].b || a[i].a != b[i].a) {
            return false;
        }
    }
    return a.size() == b.size();
}

TEST(SoftwareQuads, ARectangleFillPaintsWhatSdlsGeometryPaintsForTheTwoTrianglesInEveryOrder) {
    SoftwareTarget t(48, 40);
    // Corners 0 top left, 1 top right, 2 bottom left, 3 bottom right (SDL's rows run down).
    const int orders[][6] = {
        {0, 3, 2, 0, 1, 3}, {2, 0, 3, 3, 0, 1}, {0, 1, 3, 3, 2, 0},  // split from top left to bottom right
        {0, 1, 2, 1, 3, 2}, {2, 1, 3, 0, 1, 2}, {1, 3, 2, 2, 0, 1},  // split from top right to bottom left
    };
    // A fixed seed, so a failing rectangle comes back on the next run.
    std::mt19937 rng(11);
    // Reaches beyond the 48 x 40 target on all sides, so rectangles cut off by its edges are
    // compared too.
    std::uniform_real_distribution<float> at(-8, 56);
    int fills[2] = {0, 0};  // whole, fractional
    for (int i = 0; i < 1200; ++i) {
        // Since i % 6 is even when i is, whole rectangles meet orders 0, 2 and 4 and fractional
        // ones orders 1, 3 and 5. Both groups therefore see both ways of splitting.
        const bool whole = i % 2 == 0;
        float x0 = at(rng), x1 = at(rng), y0 = at(rng), y1 = at(rng);
        if (whole) {
            x0 = std::round(x0), x1 = std::round(x1), y0 = std::round(y0), y1 = std::round(y1);
        }
        // A rectangle without width or height has no area to compare.
        if (x0 == x1 || y0 == y1) {
            continue;
        }
        // After the swaps corner 0 really is the top left one, as the index orders assume.
        if (x1 < x0) {
            std::swap(x0, x1);
        }
        if (y1 < y0) {
            std::swap(y0, y1);
        }
        const SDL_Color c{200, 120, 40, 255};
        const SDL_Vertex v[4] = {{{x0, y0}, c, {0, 0}}, {{x1, y0}, c, {0, 0}}, {{x0, y1}, c, {0, 0}}, {{x1, y1}, c, {0, 0}}};
        const int* six = orders[i % 6];
        SDL_Rect rect{};
        SDL_Color color{};
        // Fills in rect and color when it answers Rect; the fill below uses these two and not the
        // corners, so both are tested by the pixels.
        const QuadFill fill = win::QuadFillOf(v, six, rect, color);
        // On whole pixels the answer must be Rect whichever way the pair is split.
        if (whole) {
            ASSERT_EQ(fill, QuadFill::Rect) << x0 << " " << y0 << " " << x1 << " " << y1;
        }
        // Still a rectangle, but one that a fill may not match, so it must be Geometry and not
        // None.
        if (fill != QuadFill::Rect) {
            EXPECT_EQ(fill, QuadFill::Geometry);
            continue;
        }
        ++fills[whole ? 0 : 1];
        t.Clear({0, 0, 0, 255});
        SDL_SetRenderDrawBlendMode(t.renderer, SDL_BLENDMODE_NONE);
        SDL_RenderGeometry(t.renderer, nullptr, v, 4, six, 6);
        const std::vector<Color32> byGeometry = t.Pixels();
        // Cleared again so the fill cannot borrow pixels from the geometry painted before it.
        t.Clear({0, 0, 0, 255});
        SDL_SetRenderDrawColor(t.renderer, color.r, color.g, color.b, color.a);
        SDL_RenderFillRect(t.renderer, &rect);
        ASSERT_TRUE(Same(byGeometry, t.Pixels()))
            << "order " << i % 6 << ": " << x0 << " " << y0 << " " << x1 << " " << y1;
    }
    // Guards against a loop that compares next to nothing. Of 600 whole rectangles a few have no
    // area; of the 600 fractional ones many are left to geometry, hence the lower bound.
    EXPECT_GT(fills[0], 500);
    EXPECT_GT(fills[1], 100);
}

TEST(SoftwareQuads, PairsThatAreNotOneColouredRectanglesAreLeftToSdl) {
    const SDL_Color red{255, 0, 0, 255};
    const SDL_Color blue{0, 0, 255, 255};
    struct Case {
        const char* what;
        SDL_FPoint corners[4];
        SDL_Color last;
        int six[6];
        QuadFill expected;
    };
    // Geometry stands for a rectangle that cannot be filled as one, None for a pair that is no
    // rectangle. The three corner case never uses index 3, the one corner case has a second
    // triangle that names corner 3 twice, and in the last case corner 3 lies on corner 1, which
    // leaves the second triangle flat.
    const Case cases[] = {
        {"two colours", {{0, 0}, {10, 0}, {0, 8}, {10, 8}}, blue, {0, 3, 2, 0, 1, 3}, QuadFill::Geometry},
        {"off the pixels, split the other way", {{0.5f, 0}, {10.5f, 0}, {0.5f, 8}, {10.5f, 8}}, red, {0, 1, 2, 1, 3, 2},
         QuadFill::Geometry},
        {"a parallelogram", {{0, 0}, {10, 0}, {2, 8}, {12, 8}}, red, {0, 3, 2, 0, 1, 3}, QuadFill::None},
        {"three corners", {{0, 0}, {10, 0}, {0, 8}, {10, 8}}, red, {0, 1, 2, 0, 2, 1}, QuadFill::None},
        {"sharing one corner", {{0, 0}, {10, 0}, {0, 8}, {10, 8}}, red, {0, 1, 3, 3, 2, 3}, QuadFill::None},
        {"sharing a side", {{0, 0}, {10, 0}, {0, 8}, {10, 0}}, red, {0, 1, 2, 1, 2, 3}, QuadFill::None},
    };
    for (const Case& c : cases) {
        SDL_Vertex v[4];
        for (int k = 0; k < 4; ++k) {
            // Corner 3 alone takes the case's own colour, which is enough to make a pair of two
            // colours.
            v[k] = {c.corners[k], k == 3 ? c.last : red, {0, 0}};
        }
        SDL_Rect rect{};
        SDL_Color color{};
        EXPECT_EQ(win::QuadFillOf(v, c.six, rect, color), c.expected) << c.what;
    }
}

// Paints through the whole engine on a 120 x 80 stage, for comparison with a SoftwareTarget of
// that size driven by plain SDL calls. Tests add objects to the stage and call Frame for the
// result.
class SoftwarePainter : public ::testing::Test {
protected:
    static constexpr int W = 120;
    static constexpr int H = 80;

    SoftwarePainter() {
        engine = std::make_unique<eng::Engine>(clock, std::make_unique<win::SdlPictureBackend>());
        const auto stage = WindowTesting::BootPixelStage(*engine, W, H);
        camera = stage.camera;
        canvas = stage.canvas;
    }
    // Rows from the top, as SDL reads them.
    std::vector<Color32> Frame() {
        // Each call runs another step, so two calls in a row show whether a later frame matches
        // the first.
        engine->Step(1.0f / 60);
        eng::Texture2D picture(W, H);
        engine->Extension<eng::SoftwareRenderer>().ReadScreenPixels(picture, {0, 0, W, H}, 0, 0);
        std::vector<Color32> rows(static_cast<std::size_t>(W * H));
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                // Turns the rows over: the engine counts them from the bottom, so output row 0 is
                // picture row 79. The result can then be compared directly with
                // SoftwareTarget::Pixels.
                rows[static_cast<std::size_t>(y * W + x)] = picture.GetPixel(x, H - 1 - y);
            }
        }
        return rows;
    }

    Modules::Common::ManualClock clock;
    std::unique_ptr<eng::Engine> engine;
    eng::Camera* camera = nullptr;
    eng::GameObject* canvas = nullptr;
};

TEST_F(SoftwarePainter, AMeshOfCellsAndATriangleBetweenThemPaintsWhatSdlPaintsFromTheSameVertices) {
    // Cells in two colours, a triangle in the middle of the index list, then a cell in a third
    // colour over both: the order between fills and triangles must hold.
    std::vector<eng::Vector3> positions;
    std::vector<eng::Color> colors;
    std::vector<int> triangles;
    // Adds four corners and the two triangles that share the edge from top left to bottom right.
    // Both turn the same way as the single triangle below, so culling treats them alike. The base
    // keeps the indices right however many vertices came before.
    auto quad = [&](float x0, float y0, float x1, float y1, eng::Color c) {
        const int base = static_cast<int>(positions.size());
        positions.insert(positions.end(), {{x0, y0, 0}, {x0, y1, 0}, {x1, y0, 0}, {x1, y1, 0}});
        colors.insert(colors.end(), {c, c, c, c});
        triangles.insert(triangles.end(), {base, base + 1, base + 2, base + 1, base + 3, base + 2});
    };
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 6; ++x) {
            // Six columns of 12 and four rows of 10 give a grid from -36 to 36 and -20 to 20
            // around the origin.
            const float x0 = static_cast<float>(x * 12 - 36);
            const float y0 = static_cast<float>(y * 10 - 20);
            quad(x0, y0, x0 + 12, y0 + 10, (x + y) % 2 == 0 ? eng::Color{0.9f, 0.3f, 0.2f} : eng::Color{0.2f, 0.5f, 0.9f});
        }
    }
    // The 24 cells have used 96 vertices, so the triangle's are 96, 97 and 98.
    const int apex = static_cast<int>(positions.size());
    // Over the last cell before it, too.
    positions.insert(positions.end(), {{-30, -15, 0}, {30, 18, 0}, {34, -15, 0}});
    colors.insert(colors.end(), {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}});
    triangles.insert(triangles.end(), {apex, apex + 1, apex + 2});
    // Added last, so it must end up on top although its triangles have the same form as the cells
    // painted first.
    quad(-6, -25, 18, 5, {1, 1, 0});
    auto mesh = std::make_shared<eng::Mesh>();
    mesh->SetVertices(positions);
    mesh->SetColors(colors);
    mesh->SetTriangles(triangles);
    eng::GameObject& grid = engine->CreateGameObject("Grid");
    grid.AddComponent<eng::MeshFilter>().SetMesh(mesh);
    grid.AddComponent<eng::MeshRenderer>();
    const std::vector<Color32> painted = Frame();

    // SDL's own geometry path, on the same screen points.
    SoftwareTarget t(W, H);
    t.Clear({0, 0, 0, 255});
    std::vector<SDL_Vertex> v;
    for (std::size_t i = 0; i < positions.size(); ++i) {
        const eng::Vector3 s = camera->WorldToScreenPoint(positions[i]);
        const Color32 c = Color32::From(colors[i]);
        // SDL's y runs down from the top, so the height is subtracted from. These are points and
        // not pixel numbers, hence H and not H - 1.
        v.push_back({{s.x, static_cast<float>(H) - s.y}, {c.r, c.g, c.b, c.a}, {0, 0}});
    }
    SDL_SetRenderDrawBlendMode(t.renderer, SDL_BLENDMODE_NONE);
    // One call with the whole index list makes SDL paint the triangles in list order, which is the
    // order the engine's picture has to reproduce.
    SDL_RenderGeometry(t.renderer, nullptr, v.data(), static_cast<int>(v.size()), triangles.data(),
                       static_cast<int>(triangles.size()));
    EXPECT_TRUE(Same(painted, t.Pixels()));
    // And the picture is the one meant: the last cell covers the triangle, the triangle the cells.
    EXPECT_EQ(painted[static_cast<std::size_t>(40 * W + 66)].g, 255);                          // yellow cell
    // Column 51, row 44 is about world (-8.5, -4.5), left of the yellow cell and inside the
    // triangle. Both cell colours have some red, so 0 here can come from the triangle alone.
    EXPECT_EQ(painted[static_cast<std::size_t>(44 * W + 51)].r, 0);                            // green triangle
    // This is world (28.5, 12.5), in the grid's last cell, whose column 5 and row 3 add up to an
    // even number and so give it the strong red.
    EXPECT_EQ(painted[static_cast<std::size_t>(27 * W + 88)].r, 0);                            // over the last cell
    EXPECT_EQ(painted[static_cast<std::size_t>(58 * W + 26)].r, Color32::From({0.9f, 0, 0}).r);  // a red cell
}

TEST_F(SoftwarePainter, AScaledBlendedWidgetPaintsWhatSdlPaintsAndItsPictureChangingRedrawsIt) {
    auto texture = std::make_shared<eng::Texture2D>(16, 16);
    // Fills the same texture object again and changes nothing but the blue, so the sprite, its
    // size and its place stay as they were.
    auto paint = [&](std::uint8_t blue) {
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                texture->SetPixel(x, y, {static_cast<std::uint8_t>(x * 16), static_cast<std::uint8_t>(y * 16), blue, 255});
            }
        }
    };
    paint(60);
    auto sprite = std::make_shared<eng::Sprite>();
    sprite->texture = texture;
    sprite->rect = {0, 0, 16, 16};
    eng::GameObject& o = engine->CreateGameObject("Widget", &canvas->GetTransform());
    auto& rect = o.AddComponent<eng::RectTransform>();
    rect.SetSizeDelta({50, 30});  // screen x 35..85, rows 25..55 from the top
    auto& image = o.AddComponent<eng::Image>();
    image.SetSprite(sprite);
    image.SetColor({1, 0.5f, 1, 0.8f});
    const Color32 tint = Color32::From({1, 0.5f, 1, 0.8f});

    // SDL's general path: the picture scaled and blended in one copy.
    auto reference = [&] {
        // A fresh target for each call, so nothing is carried over from an earlier reference.
        SoftwareTarget t(W, H);
        t.Clear({0, 0, 0, 255});
        std::vector<Uint32> argb;
        // Starts with the texture's top row, because SDL expects that one first and the engine
        // counts from the bottom.
        for (int y = 15; y >= 0; --y) {
            for (int x = 0; x < 16; ++x) {
                const Color32 c = texture->GetPixel(x, y);
                // Packs each pixel as alpha, red, green, blue from the highest byte down: the
                // first one, x 0 and y 15 with blue 60, is FF00F03C.
                argb.push_back(static_cast<Uint32>(c.a) << 24 | static_cast<Uint32>(c.r) << 16 |
                               static_cast<Uint32>(c.g) << 8 | c.b);
            }
        }
        SDL_Texture* picture = SDL_CreateTexture(t.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 16, 16);
        SDL_UpdateTexture(picture, nullptr, argb.data(), 16 * 4);
        SDL_SetTextureBlendMode(picture, SDL_BLENDMODE_BLEND);
        // The 16 x 16 picture is stretched to 50 x 30, so the way of scaling decides nearly all
        // the pixels compared.
        SDL_SetTextureScaleMode(picture, SDL_ScaleModeLinear);
        SDL_SetTextureColorMod(picture, tint.r, tint.g, tint.b);
        SDL_SetTextureAlphaMod(picture, tint.a);
        const SDL_Rect dst{35, 25, 50, 30};
        SDL_RenderCopy(t.renderer, picture, nullptr, &dst);
        std::vector<Color32> pixels = t.Pixels();
        // Destroyed while t still lives, since the texture belongs to its renderer.
        SDL_DestroyTexture(picture);
        return pixels;
    };
    const std::vector<Color32> first = reference();
    EXPECT_TRUE(Same(Frame(), first));
    EXPECT_TRUE(Same(Frame(), first));  // drawn from the kept picture
    paint(220);
    // The reference reads the texture when it is called, so it has to come after the repaint.
    const std::vector<Color32> changed = reference();
    // If both references were equal, a stale kept picture would pass the last check unnoticed.
    ASSERT_FALSE(Same(first, changed));
    // The new pixels in the texture are the one difference from the frame before, so they alone
    // must cause the kept picture to be made again.
    EXPECT_TRUE(Same(Frame(), changed));
}

}  // namespace
