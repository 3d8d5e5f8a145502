// The painter's rules beyond the known scene, each on a small screen of its own: UI materials and
// fill, textured meshes and sprites, depth order within a sorting order, render textures kept in
// the painter and the text cache's bound.

#include "foundation/Clock.h"
#include "platform/engine/Engine.h"
#include "KnownScene.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/render/Mesh.h"
#include "platform/engine/render/Renderer.h"
#include "platform/engine/render/SoftwareRenderer.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/window/SdlPictureBackend.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

namespace eng = Platform::Engine;
namespace win = Platform::Window;
using eng::Color32;

constexpr int W = 100;
constexpr int H = 60;
constexpr Color32 Background{0, 0, 0, 255};

bool Near(Color32 a, Color32 b, int tolerance = 3) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

std::shared_ptr<eng::Texture2D> TwoColumns(Color32 left, Color32 right) {
    auto t = std::make_shared<eng::Texture2D>(2, 1);
    t->SetPixel(0, 0, left);
    t->SetPixel(1, 0, right);
    return t;
}

class SdlPainterTest : public ::testing::Test {
protected:
    explicit SdlPainterTest(win::SdlPainterSettings settings = {}) {
        auto made = std::make_unique<win::SdlPictureBackend>(std::move(settings));
        backend = made.get();
        engine = std::make_unique<eng::Engine>(clock, std::move(made));
        const auto stage = WindowTesting::BootPixelStage(*engine, W, H);
        camera = stage.camera;
        canvas = stage.canvas;
    }
    eng::GameObject& Rect(eng::Vector2 size, eng::Vector2 offset) {
        eng::GameObject& o = engine->CreateGameObject("Rect", &canvas->GetTransform());
        auto& r = o.AddComponent<eng::RectTransform>();
        r.SetSizeDelta(size);
        r.SetAnchoredPosition(offset);
        return o;
    }
    eng::Texture2D Frame() {
        engine->Step(1.0f / 60);
        eng::Texture2D picture(W, H);
        engine->Extension<eng::SoftwareRenderer>().ReadScreenPixels(picture, {0, 0, W, H}, 0, 0);
        return picture;
    }

    Modules::Common::ManualClock clock;
    win::SdlPictureBackend* backend = nullptr;
    std::unique_ptr<eng::Engine> engine;
    eng::Camera* camera = nullptr;
    eng::GameObject* canvas = nullptr;
};

TEST_F(SdlPainterTest, UiMaterialsGreyPicturesAndColoursAndFillShortensFromTheLeft) {
    auto red = std::make_shared<eng::Sprite>();
    red->texture = TwoColumns({255, 0, 0, 255}, {255, 0, 0, 255});
    red->rect = {0, 0, 2, 1};
    // Overlay pixels: each image 20 x 20 in a row along y 20..39.
    auto& grey = Rect({20, 20}, {-35, 0}).AddComponent<eng::Image>();
    grey.SetSprite(red);
    grey.SetMaterial(eng::Material::UIGreyscale());
    auto& disabled = Rect({20, 20}, {-10, 0}).AddComponent<eng::Image>();
    disabled.SetColor({1, 0, 0});
    disabled.SetMaterial(eng::Material::UIDisabled());
    auto& filled = Rect({20, 20}, {15, 0}).AddComponent<eng::Image>();
    filled.SetSprite(red);
    filled.SetType(eng::ImageType::Filled);
    filled.SetFillAmount(0.5f);
    auto& faded = Rect({20, 20}, {38, 0}).AddComponent<eng::Image>();
    faded.SetColor({0, 0, 1});
    faded.SetAlpha(0.5f);
    eng::Texture2D p = Frame();
    struct Case {
        int x, y;
        Color32 expected;
    };
    const Case cases[] = {
        {10, 30, {76, 76, 76, 255}},  // greyscale picture
        {40, 30, {38, 38, 38, 255}},  // disabled colour
        {62, 30, {255, 0, 0, 255}},   // the filled half
        {72, 30, Background},         // the empty half
        {88, 30, {0, 0, 128, 255}},   // half opaque over black
    };
    for (const Case& c : cases) {
        Color32 got = p.GetPixel(c.x, c.y);
        EXPECT_TRUE(Near(got, c.expected)) << c.x << ": " << int(got.r) << " " << int(got.g) << " " << int(got.b);
    }
}

TEST_F(SdlPainterTest, TexturedMeshesTakeTheirScaleAndOffsetAndSpritesTheirPicture) {
    // A 40 x 20 quad at the left, clockwise, sampling a red | green texture.
    auto mesh = std::make_shared<eng::Mesh>();
    mesh->SetVertices({{-45, -10, 0}, {-45, 10, 0}, {-5, -10, 0}, {-5, 10, 0}});
    mesh->SetUVs({{0, 0}, {0, 1}, {1, 0}, {1, 1}});
    mesh->SetTriangles({0, 1, 2, 1, 3, 2});
    auto material = std::make_shared<eng::Material>("Unlit/Texture");
    material->SetMainTexture(TwoColumns({255, 0, 0, 255}, {0, 255, 0, 255}));
    eng::GameObject& quad = engine->CreateGameObject("Quad");
    quad.AddComponent<eng::MeshFilter>().SetMesh(mesh);
    auto& renderer = quad.AddComponent<eng::MeshRenderer>();
    renderer.SetSharedMaterial(material);
    // A sprite renderer 20 x 20 at the right showing a blue | white picture.
    auto sprite = std::make_shared<eng::Sprite>();
    sprite->texture = TwoColumns({0, 0, 255, 255}, {255, 255, 255, 255});
    sprite->rect = {0, 0, 2, 1};
    eng::GameObject& s = engine->CreateGameObject("Sprite");
    s.GetTransform().SetPosition({30, 0, 0});
    s.GetTransform().SetLocalScale({1000, 2000, 1});  // 2 x 1 texels at 100 a unit: 20 x 20 px
    s.AddComponent<eng::SpriteRenderer>().SetSprite(sprite);

    eng::Texture2D p = Frame();
    EXPECT_GT(p.GetPixel(10, 30).r, 200);  // left end of the quad: red
    EXPECT_GT(p.GetPixel(40, 30).g, 200);  // right end: green
    EXPECT_GT(p.GetPixel(72, 30).b, 200);
    EXPECT_LT(p.GetPixel(72, 30).r, 60);
    EXPECT_GT(p.GetPixel(88, 30).r, 200);
    EXPECT_GT(p.GetPixel(88, 30).b, 200);

    // Only the right half of the texture across the whole quad: green everywhere.
    eng::MaterialPropertyBlock block;
    block.SetVector("_MainTex_ST", {0.5f, 1, 0.5f, 0});
    renderer.SetPropertyBlock(block);
    p = Frame();
    EXPECT_GT(p.GetPixel(10, 30).g, 200);
    EXPECT_LT(p.GetPixel(10, 30).r, 60);
}

// A quad may stretch one texel row, column or texel over its whole area, as edge strips and
// flat fills cut from an atlas do.
TEST_F(SdlPainterTest, TexturedQuadsWhoseCoordinatesCollapseShowTheTexelTheyStretch) {
    struct Case {
        const char* name;
        std::vector<eng::Vector2> uv;
    };
    const Case cases[] = {
        {"one column", {{0.75f, 0}, {0.75f, 1}, {0.75f, 0}, {0.75f, 1}}},
        {"one row", {{0.5f, 0.5f}, {0.5f, 0.5f}, {1, 0.5f}, {1, 0.5f}}},
        {"one texel", {{0.75f, 0.5f}, {0.75f, 0.5f}, {0.75f, 0.5f}, {0.75f, 0.5f}}},
    };
    auto material = std::make_shared<eng::Material>("Unlit/Texture");
    material->SetMainTexture(TwoColumns({255, 0, 0, 255}, {0, 255, 0, 255}));
    auto mesh = std::make_shared<eng::Mesh>();
    eng::GameObject& quad = engine->CreateGameObject("Quad");
    quad.AddComponent<eng::MeshFilter>().SetMesh(mesh);
    quad.AddComponent<eng::MeshRenderer>().SetSharedMaterial(material);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mesh->SetVertices({{-45, -10, 0}, {-45, 10, 0}, {-5, -10, 0}, {-5, 10, 0}});
        mesh->SetUVs(c.uv);
        mesh->SetTriangles({0, 1, 2, 1, 3, 2});
        eng::Texture2D p = Frame();
        for (int x : {10, 25, 40}) {
            const Color32 got = p.GetPixel(x, 30);
            EXPECT_TRUE(Near(got, {0, 255, 0, 255})) << x << ": " << int(got.r) << " " << int(got.g) << " " << int(got.b);
        }
    }
}

TEST_F(SdlPainterTest, WithinOneSortingOrderTheFartherObjectIsDrawnFirst) {
    auto quad = [&](float x, float z, eng::Color c) {
        eng::GameObject& o = engine->CreateGameObject("Quad");
        o.GetTransform().SetPosition({x, 0, z});
        auto& r = o.AddComponent<eng::SpriteRenderer>();
        auto sprite = std::make_shared<eng::Sprite>();
        sprite->rect = {0, 0, 2000, 2000};
        r.SetSprite(sprite);
        r.SetColor(c);
        return &r;
    };
    quad(-5, 1, {1, 0, 0});  // near, enabled first
    quad(5, 50, {0, 0, 1});  // far
    eng::Texture2D p = Frame();
    EXPECT_EQ(p.GetPixel(50, 30), (Color32{255, 0, 0, 255}));  // the overlap shows the near one
    EXPECT_EQ(p.GetPixel(62, 30), (Color32{0, 0, 255, 255}));
}

TEST_F(SdlPainterTest, ARenderTextureDrawnEachFrameStaysInThePainterForTheRawImageShowingIt) {
    auto target = std::make_shared<eng::RenderTexture>(16, 16);
    auto& offscreen = engine->CreateGameObject("Offscreen").AddComponent<eng::Camera>();
    offscreen.SetTargetTexture(target);
    offscreen.SetBackgroundColor({0, 1, 0});
    offscreen.SetCullingMask(0);
    offscreen.SetDepth(-1);
    Rect({40, 40}, {0, 0}).AddComponent<eng::RawImage>().SetTexture(target);
    auto& renderer = engine->Extension<eng::SoftwareRenderer>();
    eng::Texture2D p = Frame();
    const long long readBacks = renderer.ReadBackCount();
    const long long uploads = backend->GetPainter().PictureUploads();
    p = Frame();
    EXPECT_EQ(p.GetPixel(50, 30), (Color32{0, 255, 0, 255}));
    EXPECT_EQ(renderer.ReadBackCount(), readBacks + 1);  // the screen, for this test's reading only
    EXPECT_EQ(backend->GetPainter().PictureUploads(), uploads);
    EXPECT_EQ(target->GetPixel(8, 8), (Color32{0, 0, 0, 0}));  // the engine bitmap was never painted
}

// A picture behind a group at alpha 0 is not drawn, nor uploaded, and leaves the frame as it is;
// with the group at alpha 1 it shows.
TEST_F(SdlPainterTest, AFullyTransparentGraphicIsSkipped) {
    win::SdlPainter& painter = backend->GetPainter();
    Frame();  // the frame's own pictures
    const long long uploads = painter.PictureUploads();
    eng::GameObject& faded = Rect({40, 40}, {0, 0});
    auto& group = faded.AddComponent<eng::CanvasGroup>();
    group.SetAlpha(0);
    faded.AddComponent<eng::RawImage>().SetTexture(TwoColumns({255, 0, 0, 255}, {0, 0, 255, 255}));
    Rect({W, H}, {0, 0}).AddComponent<eng::Image>().SetColor(eng::Color::Clear());
    eng::Texture2D p = Frame();
    EXPECT_EQ(painter.PictureUploads(), uploads);
    EXPECT_EQ(p.GetPixel(40, 30), Background);
    EXPECT_EQ(p.GetPixel(60, 30), Background);
    group.SetAlpha(1);
    p = Frame();
    EXPECT_EQ(painter.PictureUploads(), uploads + 1);
    EXPECT_TRUE(Near(p.GetPixel(35, 30), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(p.GetPixel(65, 30), {0, 0, 255, 255}));
}

class SmallTextCache : public SdlPainterTest {
protected:
    static win::SdlPainterSettings Settings() {
        win::SdlPainterSettings s;
        s.textCacheCapacity = 2;
        return s;
    }
    SmallTextCache() : SdlPainterTest(Settings()) {}
};

TEST_F(SmallTextCache, KeepsTheMostRecentTextsUpToItsBound) {
    eng::Text* texts[3];
    for (int i = 0; i < 3; ++i) {
        texts[i] = &Rect({30, 20}, {static_cast<float>(i * 30 - 30), 0}).AddComponent<eng::Text>();
        texts[i]->SetText(std::string(1, static_cast<char>('A' + i)));
    }
    win::SdlPainter& painter = backend->GetPainter();
    Frame();
    EXPECT_EQ(painter.TextCacheMisses(), 3);
    EXPECT_EQ(painter.TextCacheSize(), 2u);
    // Every frame draws A, B, C in turn: each evicts the next one, so nothing hits.
    Frame();
    EXPECT_EQ(painter.TextCacheMisses(), 6);
    texts[0]->SetEnabled(false);
    Frame();  // B and C fit
    Frame();
    EXPECT_EQ(painter.TextCacheMisses(), 6);
    EXPECT_EQ(painter.TextCacheHits(), 4);
    EXPECT_EQ(painter.TextCacheSize(), 2u);
}

// A text's size is in its rectangle's units: a rectangle scaled up draws its letters as much larger.
TEST_F(SdlPainterTest, AScaledTextDrawsItsLettersScaledWithIt) {
    auto rowsLit = [](const eng::Texture2D& p) {
        int rows = 0;
        for (int y = 0; y < p.Height(); ++y) {
            bool lit = false;
            for (int x = 0; x < p.Width() && !lit; ++x) {
                lit = p.GetPixel(x, y).r > 128;
            }
            rows += lit ? 1 : 0;
        }
        return rows;
    };
    eng::GameObject& label = Rect({40, 16}, {0, 0});
    auto& text = label.AddComponent<eng::Text>();
    text.SetText("H");
    text.SetFontSize(8);
    text.SetAlignment(eng::TextAnchor::MiddleCenter);
    const int plain = rowsLit(Frame());
    label.GetTransform().SetLocalScale({3, 3, 1});
    const int scaled = rowsLit(Frame());
    EXPECT_GT(plain, 3);
    EXPECT_NEAR(scaled, 3 * plain, plain) << plain;
}

TEST_F(SdlPainterTest, AJapaneseTextUsesTheJapaneseFontAndAMissingFontDrawsNothing) {
    auto& text = Rect({100, 60}, {0, 0}).AddComponent<eng::Text>();
    text.SetText("\xe6\x97\xa5\xe6\x9c\xac");  // two kanji
    text.SetFontSize(24);
    text.SetFontName("Japanese");
    auto lit = [](const eng::Texture2D& p) {
        int n = 0;
        for (const Color32& c : p.Pixels()) {
            n += c.r > 128 ? 1 : 0;
        }
        return n;
    };
    EXPECT_GT(lit(Frame()), 40);

    win::SdlPainterSettings missing;
    missing.genericFontFile = "/nonexistent/font.ttf";
    Modules::Common::ManualClock otherClock;
    auto made = std::make_unique<win::SdlPictureBackend>(missing);
    eng::Engine other(otherClock, std::move(made));
    other.GetDevice().SetScreenSize(W, H);
    other.RegisterScene("Root", [](eng::Engine&, eng::Scene&) {});
    other.Boot();
    auto& cam = other.CreateGameObject("Camera").AddComponent<eng::Camera>();
    cam.SetBackgroundColor({0, 0, 0});
    eng::GameObject& c = other.CreateGameObject("Overlay");
    c.AddComponent<eng::RectTransform>();
    c.AddComponent<eng::Canvas>();
    eng::GameObject& label = other.CreateGameObject("Label", &c.GetTransform());
    label.AddComponent<eng::RectTransform>().SetSizeDelta({100, 60});
    label.AddComponent<eng::Text>().SetText("HH");
    other.Step(1.0f / 60);
    eng::Texture2D p(W, H);
    other.Extension<eng::SoftwareRenderer>().ReadScreenPixels(p, {0, 0, W, H}, 0, 0);
    EXPECT_EQ(lit(p), 0);
}

}  // namespace

// The painter keeps a target's leading mesh draws after its clear as a picture while they repeat
// (SDL rasterises textured triangles a pixel at a time). Every frame must still show what a
// painter that has seen nothing before draws for the same scene.
TEST(SdlPainterKeptDraws, EachFrameShowsWhatAFreshPainterDrawsForTheSameScene) {
    struct State {
        float groundShift;  // moves the textured ground
        float topX;         // moves the opaque quad drawn over it
        eng::Color clear;
    };
    const eng::Color black{0, 0, 0};
    const eng::Color blue{0, 0, 1};
    const State frames[] = {
        {0, -20, black}, {0, -10, black}, {0, 0, black}, {0, 0, black},  // the ground repeats, the quad moves, then stays
        {5, 0, black},   {5, 0, black},   {5, 10, black},                // the ground moves once
        {5, 10, blue},   {5, 10, blue},                                  // another clear
        {5, 30, black},  {0, -20, black},                                // back to an earlier ground
    };
    struct Scene {
        Modules::Common::ManualClock clock;
        std::unique_ptr<eng::Engine> engine;
        eng::Camera* camera = nullptr;
        std::shared_ptr<eng::Mesh> ground = std::make_shared<eng::Mesh>();
        std::shared_ptr<eng::Mesh> top = std::make_shared<eng::Mesh>();
        eng::RectTransform* label = nullptr;

        Scene() {
            engine = std::make_unique<eng::Engine>(clock, std::make_unique<win::SdlPictureBackend>());
            const auto stage = WindowTesting::BootPixelStage(*engine, W, H);
            camera = stage.camera;
            camera->SetClearFlags(eng::CameraClearFlags::SolidColor);
            auto material = std::make_shared<eng::Material>("Unlit/Texture");
            material->SetMainTexture(TwoColumns({255, 0, 0, 255}, {0, 255, 0, 200}));
            eng::GameObject& g = engine->CreateGameObject("Ground");
            g.AddComponent<eng::MeshFilter>().SetMesh(ground);
            auto& gr = g.AddComponent<eng::MeshRenderer>();
            gr.SetSharedMaterial(material);
            gr.SetSortingOrder(-2);
            eng::GameObject& t = engine->CreateGameObject("Top");
            t.AddComponent<eng::MeshFilter>().SetMesh(top);
            t.AddComponent<eng::MeshRenderer>().SetSortingOrder(-1);
            // A widget over both: drawing on the target after the meshes.
            eng::GameObject& l = engine->CreateGameObject("Label", &stage.canvas->GetTransform());
            label = &l.AddComponent<eng::RectTransform>();
            label->SetSizeDelta({10, 10});
            l.AddComponent<eng::Image>().SetColor({1, 1, 0, 0.5f});
        }
        eng::Texture2D Show(const State& s) {
            // Two quads: one stretched over the texture, one cut from a single column.
            const float x = -45 + s.groundShift;
            ground->SetVertices({{x, -25, 0}, {x, 5, 0}, {x + 40, -25, 0}, {x + 40, 5, 0},
                                 {x, 8, 0}, {x, 25, 0}, {x + 60, 8, 0}, {x + 60, 25, 0}});
            ground->SetUVs({{0, 0}, {0, 1}, {1, 0}, {1, 1}, {0.75f, 0}, {0.75f, 1}, {0.75f, 0}, {0.75f, 1}});
            ground->SetTriangles({0, 1, 2, 1, 3, 2, 4, 5, 6, 5, 7, 6});
            top->SetVertices({{s.topX, -10, 0}, {s.topX, 10, 0}, {s.topX + 20, -10, 0}, {s.topX + 20, 10, 0}});
            top->SetColors({{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}});
            top->SetTriangles({0, 1, 2, 1, 3, 2});
            camera->SetBackgroundColor(s.clear);
            label->SetAnchoredPosition({s.topX, 0});
            engine->Step(1.0f / 60);
            eng::Texture2D picture(W, H);
            engine->Extension<eng::SoftwareRenderer>().ReadScreenPixels(picture, {0, 0, W, H}, 0, 0);
            return picture;
        }
    };
    Scene kept;
    int i = 0;
    for (const State& s : frames) {
        SCOPED_TRACE(i++);
        const eng::Texture2D got = kept.Show(s);
        Scene fresh;
        const eng::Texture2D want = fresh.Show(s);
        int differing = 0;
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                differing += got.GetPixel(x, y) == want.GetPixel(x, y) ? 0 : 1;
            }
        }
        EXPECT_EQ(differing, 0);
        EXPECT_EQ(got.GetPixel(50, 30), want.GetPixel(50, 30));
    }
}
