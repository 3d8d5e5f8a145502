// A known 320 x 240 scene painted on SDL's software surface (no display) and checked on the pixels
// read back through the engine.

#include "foundation/Clock.h"
#include "platform/engine/Engine.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/render/Mesh.h"
#include "platform/engine/render/Renderer.h"
#include "platform/engine/render/SoftwareRenderer.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/window/RichText.h"
#include "platform/window/SdlPictureBackend.h"
#include "support/TempDir.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

namespace eng = Platform::Engine;
namespace win = Platform::Window;
using eng::Color32;

constexpr int Width = 320;
constexpr int Height = 240;

bool Near(Color32 a, Color32 b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}
bool IsRed(Color32 c) { return c.r > 200 && c.g < 60 && c.b < 60; }
bool IsLit(Color32 c) { return c.r > 100 && c.g > 100; }  // white ink over the dark blue clear

// The scene. World units are pixels: both cameras look down +z with half a view height of 120, so
// world (0, 0) is the screen's centre (160, 120).
struct KnownScene {
    eng::Camera* field = nullptr;
    eng::Camera* ui = nullptr;
    eng::GameObject* canvas = nullptr;
    eng::Text* text = nullptr;
    eng::RectTransform* textRect = nullptr;

    static constexpr eng::Vector2 RedSize{41.4f, 30.6f};  // edges off the pixel grid
    static constexpr eng::Vector2 RedOffset{-80.3f, 50.2f};

    explicit KnownScene(eng::Engine& engine) {
        engine.GetDevice().SetScreenSize(Width, Height);
        engine.RegisterScene("Root", [](eng::Engine&, eng::Scene&) {});
        engine.Boot();
        field = &MakeCamera(engine, "Field", 0, eng::CameraClearFlags::SolidColor);
        field->SetBackgroundColor({0, 0, 0.5f});
        field->SetCullingMask(1u << 0);
        ui = &MakeCamera(engine, "Ui", 10, eng::CameraClearFlags::Depth);
        ui->SetCullingMask(1u << 5);
        canvas = &engine.CreateGameObject("Canvas");
        canvas->SetLayer(5);
        canvas->AddComponent<eng::RectTransform>();
        canvas->AddComponent<eng::Canvas>().SetWorldCamera(ui);

        MakeRect(engine, "Red", RedSize, RedOffset).AddComponent<eng::Image>().SetColor({1, 0, 0});

        // Red, green, blue corners, wound clockwise on the screen: a front face.
        auto mesh = std::make_shared<eng::Mesh>();
        mesh->SetVertices({{-20, -110, 0}, {40, -10, 0}, {100, -110, 0}});
        mesh->SetColors({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
        mesh->SetTriangles({0, 1, 2});
        eng::GameObject& tri = engine.CreateGameObject("Triangle");
        tri.AddComponent<eng::MeshFilter>().SetMesh(mesh);
        tri.AddComponent<eng::MeshRenderer>();
        // The same triangle wound the other way is a back face.
        auto back = std::make_shared<eng::Mesh>();
        back->SetVertices({{105, -110, 0}, {155, -110, 0}, {130, -60, 0}});
        back->SetColors({{1, 1, 1}, {1, 1, 1}, {1, 1, 1}});
        back->SetTriangles({0, 1, 2});
        eng::GameObject& backFace = engine.CreateGameObject("BackFace");
        backFace.AddComponent<eng::MeshFilter>().SetMesh(back);
        backFace.AddComponent<eng::MeshRenderer>();

        // A 2 x 2 checker (rows from the bottom) shown 80 x 80.
        auto checker = std::make_shared<eng::Texture2D>(2, 2);
        checker->SetPixel(0, 0, {255, 0, 0, 255});
        checker->SetPixel(1, 0, {0, 255, 0, 255});
        checker->SetPixel(0, 1, {0, 0, 255, 255});
        checker->SetPixel(1, 1, {255, 255, 255, 255});
        auto sprite = std::make_shared<eng::Sprite>();
        sprite->texture = checker;
        sprite->rect = {0, 0, 2, 2};
        MakeRect(engine, "Checker", {80, 80}, {100, 60}).AddComponent<eng::Image>().SetSprite(sprite);

        eng::GameObject& label = MakeRect(engine, "Label", {120, 40}, {-70, -10});
        textRect = label.GetComponent<eng::RectTransform>();
        text = &label.AddComponent<eng::Text>();
        text->SetText("HH");
        text->SetFontSize(20);
        text->SetAlignment(eng::TextAnchor::MiddleCenter);

        // Layers and sorting: green under blue where they overlap; yellow on a layer the field
        // camera does not see.
        MakeQuad(engine, "Green", {-130, -90}, {0, 1, 0}, 0, 0);
        MakeQuad(engine, "Blue", {-120, -90}, {0, 0, 1}, 0, 1);
        MakeQuad(engine, "Yellow", {-120, -60}, {1, 1, 0}, 9, 2);
        // Enabled after the blue one but sorted under it.
        MakeQuad(engine, "GreenLate", {-110, -90}, {0, 1, 0}, 0, 0);
    }

    static eng::Camera& MakeCamera(eng::Engine& engine, const char* name, float depth, eng::CameraClearFlags flags) {
        auto& c = engine.CreateGameObject(name).AddComponent<eng::Camera>();
        c.SetDepth(depth);
        c.SetClearFlags(flags);
        c.SetOrthographicSize(Height / 2.0f);
        c.GetTransform().SetPosition({0, 0, -10});
        return c;
    }
    eng::GameObject& MakeRect(eng::Engine& engine, const char* name, eng::Vector2 size, eng::Vector2 offset) {
        eng::GameObject& o = engine.CreateGameObject(name, &canvas->GetTransform());
        o.SetLayer(5);
        auto& r = o.AddComponent<eng::RectTransform>();
        r.SetSizeDelta(size);
        r.SetAnchoredPosition(offset);
        return o;
    }
    // A 20 x 20 flat quad centred at `at`.
    static eng::SpriteRenderer& MakeQuad(eng::Engine& engine, const char* name, eng::Vector2 at, eng::Color color,
                                         int layer, int order) {
        eng::GameObject& o = engine.CreateGameObject(name);
        o.SetLayer(layer);
        o.GetTransform().SetPosition({at.x, at.y, 0});
        auto& r = o.AddComponent<eng::SpriteRenderer>();
        auto sprite = std::make_shared<eng::Sprite>();
        sprite->rect = {0, 0, 2000, 2000};  // 20 x 20 units
        r.SetSprite(sprite);
        r.SetColor(color);
        r.SetSortingOrder(order);
        return r;
    }
};

eng::Texture2D ReadScreen(eng::Engine& engine) {
    eng::Texture2D picture(Width, Height);
    engine.Extension<eng::SoftwareRenderer>().ReadScreenPixels(picture, {0, 0, Width, Height}, 0, 0);
    return picture;
}

// Screen pixel of a world point (x, y).
Color32 At(const eng::Texture2D& p, float x, float y) {
    return p.GetPixel(static_cast<int>(x + Width / 2.0f), static_cast<int>(y + Height / 2.0f));
}

class SdlPicture : public ::testing::Test {
protected:
    SdlPicture() {
        auto made = std::make_unique<win::SdlPictureBackend>();
        backend = made.get();
        engine = std::make_unique<eng::Engine>(clock, std::move(made));
        scene = std::make_unique<KnownScene>(*engine);
        engine->Step(1.0f / 60);
        picture = ReadScreen(*engine);
    }
    Modules::Common::ManualClock clock;
    win::SdlPictureBackend* backend = nullptr;
    std::unique_ptr<eng::Engine> engine;
    std::unique_ptr<KnownScene> scene;
    eng::Texture2D picture;
};

TEST_F(SdlPicture, ClearsAndDrawsAUiRectangleOnTheFlatPaintersPixels) {
    EXPECT_EQ(picture.GetPixel(0, Height - 1), (Color32{0, 0, 128, 255}));
    EXPECT_EQ(picture.GetPixel(Width / 2 + 5, Height - 5), (Color32{0, 0, 128, 255}));

    Modules::Common::ManualClock flatClock;
    eng::Engine flat{flatClock};
    KnownScene flatScene(flat);
    flat.Step(1.0f / 60);
    eng::Texture2D flatPicture = ReadScreen(flat);
    // The rectangle spans x -101 .. -59.6 and y 34.9 .. 65.5 around the centre, so the pixels whose
    // centres lie inside are 59..99 x 155..184.
    int red = 0;
    for (int y = 140; y < 200; ++y) {
        for (int x = 40; x < 120; ++x) {
            ASSERT_EQ(IsRed(picture.GetPixel(x, y)), IsRed(flatPicture.GetPixel(x, y))) << x << "," << y;
            red += IsRed(picture.GetPixel(x, y)) ? 1 : 0;
        }
    }
    EXPECT_EQ(red, 41 * 30);
    EXPECT_TRUE(IsRed(picture.GetPixel(59, 155)));
    EXPECT_TRUE(IsRed(picture.GetPixel(99, 184)));
    EXPECT_FALSE(IsRed(picture.GetPixel(58, 170)));
    EXPECT_FALSE(IsRed(picture.GetPixel(100, 170)));
    EXPECT_FALSE(IsRed(picture.GetPixel(80, 154)));
    EXPECT_FALSE(IsRed(picture.GetPixel(80, 185)));
}

TEST_F(SdlPicture, AVertexColouredTriangleMixesItsCornersAndABackFaceIsCulled) {
    // The centroid is a third of each corner.
    Color32 centroid = At(picture, 40, -230.0f / 3);
    EXPECT_TRUE(Near(centroid, {85, 85, 85, 255}, 8)) << int(centroid.r) << " " << int(centroid.g) << " " << int(centroid.b);
    // Near a corner that corner's colour leads.
    EXPECT_GT(At(picture, -8, -106).r, 160);
    EXPECT_EQ(At(picture, 130, -90), (Color32{0, 0, 128, 255}));
}

TEST_F(SdlPicture, AScaledUpCheckerKeepsItsQuadrants) {
    // The image spans world x 60 .. 140, y 20 .. 100 (the canvas fills the view one unit a pixel).
    struct Case {
        float x, y;
        Color32 expected;
    };
    const Case cases[] = {
        {80, 40, {255, 0, 0, 255}}, {120, 40, {0, 255, 0, 255}}, {80, 80, {0, 0, 255, 255}}, {120, 80, {255, 255, 255, 255}}};
    for (const Case& c : cases) {
        Color32 got = At(picture, c.x, c.y);
        EXPECT_TRUE(Near(got, c.expected, 8)) << c.x << "," << c.y << ": " << int(got.r) << " " << int(got.g) << " " << int(got.b);
    }
}

TEST_F(SdlPicture, ATextLightsPixelsCentredInItsRectangleAndIsDrawnFromTheCacheNextFrame) {
    // The label spans world x -130 .. -10, y -30 .. 10: pixels 30..149 x 90..129.
    int minX = Width;
    int maxX = -1;
    int minY = Height;
    int maxY = -1;
    int lit = 0;
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < 160; ++x) {
            if (!IsLit(picture.GetPixel(x, y)) || IsRed(picture.GetPixel(x, y))) {
                continue;
            }
            const bool inside = x >= 30 && x < 150 && y >= 90 && y < 130;
            if (!inside && y > 20) {  // the triangle and the quads below are not text
                ADD_FAILURE() << "lit outside the label at " << x << "," << y;
            }
            if (inside) {
                ++lit;
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
        }
    }
    ASSERT_GT(lit, 20);
    EXPECT_NEAR((minX + maxX + 1) / 2.0, 90, 1.0);
    EXPECT_NEAR((minY + maxY + 1) / 2.0, 110, 2.0);  // the ink of capitals sits a little above the line's middle

    win::SdlPainter& painter = backend->GetPainter();
    const long long misses = painter.TextCacheMisses();
    const long long hits = painter.TextCacheHits();
    scene->text->SetAlpha(0.5f);  // opacity is applied when drawn
    engine->Step(1.0f / 60);
    EXPECT_EQ(painter.TextCacheMisses(), misses);
    EXPECT_EQ(painter.TextCacheHits(), hits + 1);
}

TEST_F(SdlPicture, RichTextRunsTakeTheirColourAndWrappingBreaksLines) {
    auto inkRows = [](const eng::Texture2D& p, auto&& pick) {
        int rows = 0;
        for (int y = 90; y < 130; ++y) {
            for (int x = 30; x < 150; ++x) {
                if (pick(p.GetPixel(x, y))) {
                    ++rows;
                    break;
                }
            }
        }
        return rows;
    };
    scene->text->SetText("<color=#FF0000>HH</color>");
    engine->Step(1.0f / 60);
    eng::Texture2D rich = ReadScreen(*engine);
    EXPECT_GT(inkRows(rich, IsRed), 5);
    EXPECT_EQ(inkRows(rich, [](Color32 c) { return IsLit(c) && !IsRed(c); }), 0);

    scene->text->SetText("HH HH HH HH HH HH");
    scene->textRect->SetSizeDelta({60, 40});
    scene->text->SetFontSize(10);
    scene->text->SetHorizontalOverflow(eng::HorizontalWrapMode::Overflow);
    engine->Step(1.0f / 60);
    const int oneLine = inkRows(ReadScreen(*engine), IsLit);
    scene->text->SetHorizontalOverflow(eng::HorizontalWrapMode::Wrap);
    engine->Step(1.0f / 60);
    const int wrapped = inkRows(ReadScreen(*engine), IsLit);
    EXPECT_GT(oneLine, 3);
    EXPECT_GE(wrapped, 2 * oneLine);  // two lines of three words
}

TEST_F(SdlPicture, LayersOutsideTheMaskAreNotDrawnAndAHigherSortingOrderCoversALowerOne) {
    // Green at x -140 .. -120, blue at -130 .. -110, the late green at -120 .. -100, all y -100 .. -80.
    EXPECT_EQ(At(picture, -135, -90), (Color32{0, 255, 0, 255}));
    EXPECT_EQ(At(picture, -125, -90), (Color32{0, 0, 255, 255}));
    EXPECT_EQ(At(picture, -115, -90), (Color32{0, 0, 255, 255}));
    EXPECT_EQ(At(picture, -105, -90), (Color32{0, 255, 0, 255}));
    EXPECT_EQ(At(picture, -120, -60), (Color32{0, 0, 128, 255}));  // yellow's layer is not seen
}

TEST_F(SdlPicture, TheScreenshotReadsBackEqualToThePixelsChecked) {
    TestSupport::TempDir dir("window-shot");
    const std::string path = (dir.Path() / "frame.png").string();
    std::string error;
    ASSERT_TRUE(backend->SaveScreenshot(path, &error)) << error;
    SDL_Surface* loaded = IMG_Load(path.c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(rgba, nullptr);
    ASSERT_EQ(rgba->w, Width);
    ASSERT_EQ(rgba->h, Height);
    int differing = 0;
    for (int y = 0; y < Height; ++y) {
        const auto* row = static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::ptrdiff_t>(y) * rgba->pitch;
        for (int x = 0; x < Width; ++x) {
            const std::uint8_t* p = row + x * 4;
            // PNG rows run from the top; engine pictures from the bottom.
            if (Color32{p[0], p[1], p[2], p[3]} != picture.GetPixel(x, Height - 1 - y)) {
                ++differing;
            }
        }
    }
    SDL_FreeSurface(rgba);
    EXPECT_EQ(differing, 0);

    win::SdlPictureBackend fresh;
    EXPECT_FALSE(fresh.SaveScreenshot(path, &error));
    EXPECT_EQ(error, "no frame was drawn yet");
}

TEST(RichText, ColourTagsMakeRunsAndAnythingElseIsText) {
    const Color32 base{10, 20, 30, 255};
    struct Case {
        const char* text;
        bool rich;
        std::vector<win::ColorRun> runs;
    };
    const Case cases[] = {
        {"plain", true, {{"plain", base}}},
        {"a<color=#FF0000>b</color>c", true, {{"a", base}, {"b", {255, 0, 0, 255}}, {"c", base}}},
        {"<color=#00FF0080>x<color=#0000ff>y</color>z</color>", true,
         {{"x", {0, 255, 0, 128}}, {"y", {0, 0, 255, 255}}, {"z", {0, 255, 0, 128}}}},
        {"a<color=#FF0000>b</color>c", false, {{"a<color=#FF0000>b</color>c", base}}},
        {"<color=red>x</color>", true, {{"<color=red>x</color>", base}}},
        {"<color=#12345>x</color> <b>y</b>", true, {{"<color=#12345>x</color> <b>y</b>", base}}},
        {"x</color><color=#FFFFFF>", true, {{"x</color>", base}}},
        {"", true, {}},
    };
    std::vector<win::ColorRun> runs;
    for (const Case& c : cases) {
        win::ParseColorRuns(c.text, base, c.rich, runs);
        EXPECT_EQ(runs, c.runs) << c.text;
    }
}

}  // namespace
