/*
 * Checks the software renderer by the pixels it leaves behind. The first tests work directly on
 * bitmaps: scaling, sampling and the blending of filled rectangles. The rest boot an engine with
 * an 8 x 4 screen, build cameras, sprites, meshes and canvases, step frames, and read the screen
 * or a target texture back. The orthographic cameras show one world unit per pixel with the origin
 * at the screen's centre, so expected pixels follow from world positions by adding 4 and 2. Scene
 * changes have to come before the frame or the explicit Render call that is meant to show them.
 */
#include "../EngineFixture.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/CameraPainter.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/render/Renderer.h"
#include "platform/engine/render/SoftwareRenderer.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>

namespace EngineTesting {
namespace {

using eng::Color32;

constexpr Color32 Red{255, 0, 0, 255};
constexpr Color32 Green{0, 255, 0, 255};
constexpr Color32 Blue{0, 0, 255, 255};

// Compares channel by channel, alpha included. The byte channels are promoted to int before
// subtracting, so a difference of -1 does not wrap to 255.
bool Near(Color32 a, Color32 b, int tolerance = 1) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance &&
           std::abs(a.a - b.a) <= tolerance;
}

TEST(Blit, A1080WideImageHalvesTo540Bilinearly) {
    eng::Texture2D src(1080, 4);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 1080; ++x) {
            // Red repeats every 256 columns, which puts a hard jump between columns 255 and 256.
            // Target columns 127 and 128 lie on either side of it: 127 averages 254 and 255, 128
            // averages 0 and 1, and neither may mix across the jump.
            src.SetPixel(x, y, {static_cast<std::uint8_t>(x % 256), static_cast<std::uint8_t>(y * 60), 0, 255});
        }
    }
    eng::RenderTexture dst(540, 2);
    eng::SoftwareRenderer::Blit(src, dst);
    // Each target texel centre falls between two source columns and two rows: their mean.
    const std::pair<int, int> checked[] = {{0, 0}, {1, 0}, {100, 1}, {127, 0}, {128, 1}, {539, 1}};
    for (const auto& point : checked) {
        const int x = point.first;
        const int y = point.second;
        auto mean = [&](auto channel) {
            int s = 0;
            for (int dy = 0; dy < 2; ++dy) {
                for (int dx = 0; dx < 2; ++dx) {
                    s += channel(src.GetPixel(2 * x + dx, 2 * y + dy));
                }
            }
            // Adding 2 before dividing by 4 rounds to nearest. For target texel 0,0 red sums to 0
            // + 1 + 0 + 1 = 2 and gives 1, while green sums to 120 and gives 30.
            return static_cast<std::uint8_t>((s + 2) / 4);
        };
        Color32 expected{mean([](Color32 c) { return c.r; }), mean([](Color32 c) { return c.g; }), 0, 255};
        EXPECT_TRUE(Near(dst.GetPixel(x, y), expected)) << x << "," << y << " r=" << int(dst.GetPixel(x, y).r);
    }
}

TEST(Blit, UpscalingInterpolatesBetweenTexelsAndClampsAtEdges) {
    eng::Texture2D src(2, 1);
    src.SetPixel(0, 0, {0, 0, 0, 255});
    src.SetPixel(1, 0, {200, 0, 0, 255});
    eng::RenderTexture dst(4, 1);
    eng::SoftwareRenderer::Blit(src, dst);
    // The four target centres fall at source positions -0.25, 0.25, 0.75 and 1.25, counted from
    // the first texel's centre. The outer two are clamped to 0 and 200, and the inner two take a
    // quarter and three quarters of 200.
    const std::uint8_t expected[] = {0, 50, 150, 200};
    for (int x = 0; x < 4; ++x) {
        EXPECT_NEAR(dst.GetPixel(x, 0).r, expected[x], 1) << x;
    }
}

TEST(Sampling, NanAndInfiniteCoordinatesSampleAnEdgeTexel) {
    constexpr Color32 White{255, 255, 255, 255};
    eng::Texture2D src(2, 2);
    src.SetPixel(0, 0, Red);
    src.SetPixel(1, 0, Green);
    src.SetPixel(0, 1, Blue);
    src.SetPixel(1, 1, White);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // In a texture two texels wide, 0.25 and 0.75 are exact texel centres, so the finite
    // coordinate adds no mixing. NaN of either sign must act like the low edge, while the
    // infinities go to the edge on their own side.
    const struct {
        float u, v;
        Color32 expected;
    } cases[] = {
        {nan, 0.25f, Red},  {0.75f, nan, Green}, {nan, nan, Red},     {-nan, 0.75f, Blue},
        {inf, 0.25f, Green}, {-inf, 0.75f, Blue}, {0.75f, inf, White}, {inf, nan, Green},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Color32::From(src.SampleBilinear(c.u, c.v)), c.expected) << c.u << "," << c.v;
    }
}

// Source-over with straight alpha written on colours, one pixel at a time: what the fill must
// give, byte for byte.
Color32 OverByColours(eng::Color src, Color32 dst32) {
    // An opaque source replaces the pixel outright, without the rounding that a trip through the
    // blend could add.
    if (src.a >= 1) {
        return Color32::From(src);
    }
    const eng::Color dst = dst32.ToColor();
    const float a = src.a + dst.a * (1 - src.a);
    // Straight alpha needs the weighted sum divided by the resulting alpha. Over a clear pixel, a
    // source with alpha 0.5 gives a = 0.5 and keeps its own colour, since the 0.5 cancels out.
    // When both alphas are 0 the division is undefined, hence the separate branch.
    eng::Color out = a > 0 ? (eng::Color{src.r, src.g, src.b, 0} * src.a +
                              eng::Color{dst.r, dst.g, dst.b, 0} * (dst.a * (1 - src.a))) *
                                 (1 / a)
                           : eng::Color::Clear();
    out.a = a;
    return Color32::From(out);
}

TEST(FlatFill, GivesThePerPixelColourBlendOverOpaqueTranslucentAndClearPixels) {
    // A destination of every kind of pixel (opaque ones in runs, so a big rectangle takes the
    // per-rectangle tables) and a small picture with translucent texels.
    auto destination = [] {
        eng::Bitmap b(48, 24);
        for (int y = 0; y < b.Height(); ++y) {
            for (int x = 0; x < b.Width(); ++x) {
                const int k = x * 7 + y * 13;
                // Rows repeat in fours: one with varying alpha, one fully clear, then two opaque.
                const std::uint8_t alpha = y % 4 == 0 ? static_cast<std::uint8_t>(k % 256) : (y % 4 == 1 ? 0 : 255);
                b.SetPixel(x, y, {static_cast<std::uint8_t>(k % 256), static_cast<std::uint8_t>(k * 3 % 256),
                                  static_cast<std::uint8_t>(255 - k % 256), alpha});
            }
        }
        return b;
    };
    eng::Texture2D picture(5, 3);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            // Alpha falls from 255 at the first texel to 255 - 200 - 40 = 15 at the last, so no
            // value leaves the byte range.
            picture.SetPixel(x, y, {static_cast<std::uint8_t>(x * 60), static_cast<std::uint8_t>(y * 120),
                                    static_cast<std::uint8_t>(200 - x * 30), static_cast<std::uint8_t>(255 - x * 50 - y * 20)});
        }
    }
    const struct {
        const char* what;
        float x0, y0, x1, y1;
        eng::Color color;
        const eng::Bitmap* texture;
        eng::Rect uv;
    } cases[] = {
        {"opaque flat", 2.3f, 1.7f, 40.2f, 20.6f, {0.2f, 0.4f, 0.9f, 1}, nullptr, {0, 0, 1, 1}},
        {"translucent flat, big", 0, 0, 48, 24, {0.9f, 0.1f, 0.5f, 0.35f}, nullptr, {0, 0, 1, 1}},
        {"translucent flat, small", 3, 2, 9, 7, {0.3f, 0.7f, 0.2f, 0.6f}, nullptr, {0, 0, 1, 1}},
        {"colour out of range", 0, 0, 48, 24, {1.4f, -0.2f, 0.5f, 0.5f}, nullptr, {0, 0, 1, 1}},
        {"clear flat", 0, 0, 48, 24, {0.5f, 0.5f, 0.5f, 0}, nullptr, {0, 0, 1, 1}},
        {"sampled, tinted", 1.2f, 0.8f, 46.5f, 22.1f, {1, 0.8f, 0.6f, 0.9f}, &picture, {0, 0, 1, 1}},
        {"sampled part, mirrored corners", 30, 20, 4, 3, {1, 1, 1, 1}, &picture, {0.2f, 0.1f, 0.6f, 0.7f}},
        {"sampled past the edges", -10, -5, 60, 30, {0.7f, 1, 1, 0.5f}, &picture, {-0.5f, -0.5f, 2, 2}},
    };
    for (const auto& c : cases) {
        eng::Bitmap filled = destination();
        eng::Painting::FillRect(filled, c.x0, c.y0, c.x1, c.y1, c.color, c.texture, c.uv);
        const eng::Bitmap before = destination();
        // The covered pixels come from the same helper that belongs to the painting code. What is
        // compared here is therefore the colour inside that span, and that pixels outside it keep
        // their old value.
        const eng::Painting::PixelSpan span =
            eng::Painting::Covered(c.x0, c.y0, c.x1, c.y1, before.Width(), before.Height());
        const float left = std::min(c.x0, c.x1);
        const float bottom = std::min(c.y0, c.y1);
        const float w = std::fabs(c.x1 - c.x0);
        const float h = std::fabs(c.y1 - c.y0);
        int wrong = 0;
        for (int y = 0; y < before.Height(); ++y) {
            for (int x = 0; x < before.Width(); ++x) {
                Color32 expected = before.GetPixel(x, y);
                if (x >= span.x0 && x < span.x1 && y >= span.y0 && y < span.y1) {
                    eng::Color src = c.color;
                    if (c.texture != nullptr) {
                        // Each pixel is sampled at its centre. With corners given as 30 and 4,
                        // left is 4 and w is 26, so pixel 4 sits at 0.5 / 26 = 0.019 and reads u =
                        // 0.2 + 0.6 * 0.019 = 0.21. Swapping the corners therefore does not mirror
                        // the picture.
                        src = c.texture->SampleBilinear(c.uv.x + c.uv.width * ((static_cast<float>(x) + 0.5f - left) / w),
                                                        c.uv.y + c.uv.height * ((static_cast<float>(y) + 0.5f - bottom) / h)) *
                              c.color;
                    }
                    expected = OverByColours(src, expected);
                }
                // The counter rises only on a mismatch, because && skips its right side otherwise.
                // The first three wrong pixels are reported one by one, and the total is checked
                // after the loops.
                if (filled.GetPixel(x, y) != expected && wrong++ < 3) {
                    ADD_FAILURE() << c.what << " at " << x << "," << y;
                }
            }
        }
        EXPECT_EQ(wrong, 0) << c.what;
    }
}

class RenderTest : public EngineTest {
protected:
    RenderTest() {
        engine.GetDevice().SetScreenSize(8, 4);
        BootWith([](eng::Engine&, eng::Scene&) {});
    }
    eng::Camera& MakeCamera(const char* name, float depth, eng::Color background) {
        auto& c = engine.CreateGameObject(name).AddComponent<eng::Camera>();
        c.SetDepth(depth);
        c.SetBackgroundColor(background);
        c.SetOrthographicSize(2);  // the 8 x 4 screen shows 8 x 4 world units
        // Ten units back along z, so that things placed at z = 0 lie in front of the camera.
        c.GetTransform().SetPosition({0, 0, -10});
        return c;
    }
    // A quad at the origin spans -1 to 1 on both axes and so covers pixels 3..4 x 1..2. The tests
    // below choose their sample points from this.
    eng::SpriteRenderer& MakeQuad(const char* name, eng::Vector3 at, eng::Color color, int layer = 0) {
        eng::GameObject& o = engine.CreateGameObject(name);
        o.SetLayer(layer);
        o.GetTransform().SetPosition(at);
        auto& r = o.AddComponent<eng::SpriteRenderer>();
        auto sprite = std::make_shared<eng::Sprite>();
        sprite->rect = {0, 0, 200, 200};  // 2 x 2 units
        r.SetSprite(sprite);
        r.SetColor(color);
        return r;
    }
    eng::SoftwareRenderer& Renderer() { return engine.Extension<eng::SoftwareRenderer>(); }
    eng::RenderTexture& Screen() { return Renderer().Screen(); }
};

TEST_F(RenderTest, ARawImageWithANanUvRectDrawsItsEdgeTexel) {
    MakeCamera("Main", 0, {0, 0, 0});
    auto texture = std::make_shared<eng::Texture2D>(2, 1);
    texture->SetPixel(0, 0, Red);
    texture->SetPixel(1, 0, Green);
    eng::GameObject& canvas = engine.CreateGameObject("Overlay");
    canvas.AddComponent<eng::RectTransform>();
    canvas.AddComponent<eng::Canvas>();
    eng::GameObject& picture = engine.CreateGameObject("Picture", &canvas.GetTransform());
    auto& rect = picture.AddComponent<eng::RectTransform>();
    rect.SetAnchors({0, 0}, {1, 1});
    rect.SetSizeDelta({0, 0});
    auto& raw = picture.AddComponent<eng::RawImage>();
    raw.SetTexture(texture);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Both the start and the width are NaN, so u is NaN at every pixel across the image. The
    // picture must then come out in the left texel's red, from one corner of the screen to the
    // other.
    raw.SetUvRect({nan, 0, nan, 1});
    Frames(1);
    EXPECT_EQ(Screen().GetPixel(0, 0), Red);
    EXPECT_EQ(Screen().GetPixel(7, 3), Red);
}

TEST_F(RenderTest, CamerasDrawInDepthOrderWithTheirClearModes) {
    eng::Camera& top = MakeCamera("Top", 2, {0, 0, 1});
    eng::Camera& bottom = MakeCamera("Bottom", 1, {1, 0, 0});
    // On layer 8 alone, so each camera's culling mask decides whether it appears.
    MakeQuad("Quad", {0, 0, 0}, {0, 1, 0}, 8);
    top.SetCullingMask(1u << 8);
    Frames(1);
    // The top camera clears last: all blue but its quad.
    EXPECT_EQ(Screen().GetPixel(0, 0), Blue);
    EXPECT_EQ(Screen().GetPixel(4, 2), Green);
    // Depth-only keeps the lower camera's red; the bottom camera does not see layer 8.
    top.SetClearFlags(eng::CameraClearFlags::Depth);
    bottom.SetCullingMask(1u);
    Frames(1);
    EXPECT_EQ(Screen().GetPixel(0, 0), Red);
    // Pixel 3,1 is the quad's lower left corner and 2,1 is the first one outside it, which pins
    // down the edge as well as the colour.
    EXPECT_EQ(Screen().GetPixel(3, 1), Green);
    EXPECT_EQ(Screen().GetPixel(2, 1), Red);
    EXPECT_EQ(top.RenderCount(), 2);
    top.SetEnabled(false);
    Frames(1);
    EXPECT_EQ(Screen().GetPixel(4, 2), Red);
    // A disabled camera is skipped by the frame, so its count stays where it was.
    EXPECT_EQ(top.RenderCount(), 2);
}

TEST_F(RenderTest, APostRenderHookGetsThePictureOfLowerCamerasAndWritesTheOutput) {
    MakeCamera("Field", 0, {1, 0, 0});
    eng::Camera& ui = MakeCamera("Ui", 1, {0, 0, 0});
    ui.SetClearFlags(eng::CameraClearFlags::Depth);
    MakeQuad("Quad", {3, 1, 0}, {0, 1, 0});  // covers pixels 6..7 x 2..3
    Color32 seen{};
    ui.SetPostRender([&](const eng::RenderTexture& source, eng::RenderTexture& destination) {
        seen = source.GetPixel(0, 0);
        destination.Fill(Blue);
        // Passing one source pixel through shows that the source also holds what this camera drew
        // itself, not just the red from the camera below.
        destination.SetPixel(7, 3, source.GetPixel(7, 3));
    });
    Frames(1);
    EXPECT_EQ(seen, Red);
    EXPECT_EQ(Screen().GetPixel(0, 0), Blue);
    EXPECT_EQ(Screen().GetPixel(7, 3), Green);
    // The texture lent to the hook has to be back in the pool when the frame ends; otherwise one
    // more would stay in use with each frame.
    EXPECT_EQ(Renderer().TemporaryInUse(), 0u);
}

TEST_F(RenderTest, ACameraWithATargetRendersOnceIntoIt) {
    eng::Camera& snap = MakeCamera("Snapshot", 0, {0, 1, 0});
    auto target = std::make_shared<eng::RenderTexture>(4, 2, true);
    snap.SetTargetTexture(target);
    snap.SetEnabled(false);  // renders only when asked
    // With a target set, the size comes from the 4 x 2 texture and not from the 8 x 4 screen.
    EXPECT_EQ(snap.PixelWidth(), 4);
    snap.Render();
    EXPECT_EQ(target->GetPixel(3, 1), Green);
    EXPECT_EQ(snap.RenderCount(), 1);
    // Stepping frames must not draw a disabled camera, even though it has a target.
    Frames(2);
    EXPECT_EQ(snap.RenderCount(), 1);
    target->Release();
    EXPECT_FALSE(target->IsCreated());
}

TEST_F(RenderTest, FramesNotDrawnKeepTheLastPictureAndARequestedRenderStillDraws) {
    eng::Camera& field = MakeCamera("Field", 0, {1, 0, 0});
    eng::Camera& snap = MakeCamera("Snapshot", 1, {0, 1, 0});
    auto target = std::make_shared<eng::RenderTexture>(4, 2);
    snap.SetTargetTexture(target);
    snap.SetEnabled(false);
    Frames(1);
    Renderer().SetDrawsFrames(false);
    // Changed while frames are not drawn: the screen has to stay red for now and turn blue in the
    // first frame drawn afterwards, so the change is delayed but not lost.
    field.SetBackgroundColor({0, 0, 1});
    Frames(2);
    EXPECT_EQ(Screen().GetPixel(0, 0), Red);
    EXPECT_EQ(field.RenderCount(), 1);
    snap.Render();
    EXPECT_EQ(target->GetPixel(0, 0), Green);
    Renderer().SetDrawsFrames(true);
    Frames(1);
    EXPECT_EQ(Screen().GetPixel(0, 0), Blue);
}

TEST_F(RenderTest, ProjectionMapsWorldPointsToPixelsAndBack) {
    eng::Camera& ortho = MakeCamera("Ortho", 0, {0, 0, 0});
    eng::Camera& persp = MakeCamera("Perspective", 0, {0, 0, 0});
    persp.SetOrthographic(false);
    persp.SetFieldOfView(90);
    persp.GetTransform().SetPosition({0, 0, 0});
    struct Case {
        eng::Camera* camera;
        eng::Vector3 world, screen;
    };
    // Screen z is the distance in front of the camera. For the orthographic one at z = -10, the
    // point (-1, -1, 0) gives 4 - 1, 2 - 1 and 10. With a 90 degree field of view the visible half
    // height equals the distance: at 10 it is 10 and the half width is 20, so (20, 10, 10) lands
    // on the corner 8,4.
    const Case cases[] = {
        {&ortho, {0, 0, 0}, {4, 2, 10}},     {&ortho, {4, 2, 5}, {8, 4, 15}},  {&ortho, {-1, -1, 0}, {3, 1, 10}},
        {&persp, {0, 0, 10}, {4, 2, 10}},    {&persp, {20, 10, 10}, {8, 4, 10}}, {&persp, {-5, 0, 5}, {2, 2, 5}},
    };
    for (const auto& c : cases) {
        eng::Vector3 s = c.camera->WorldToScreenPoint(c.world);
        EXPECT_NEAR(s.x, c.screen.x, 1e-4f);
        EXPECT_NEAR(s.y, c.screen.y, 1e-4f);
        EXPECT_NEAR(s.z, c.screen.z, 1e-4f);
        eng::Vector3 back = c.camera->ScreenToWorldPoint(s);
        EXPECT_NEAR((back - c.world).Magnitude(), 0, 1e-4f);
    }
    eng::Ray ray = persp.ScreenPointToRay({8, 4});
    // The upper right corner lies one unit up and, at an aspect of 2, two units across for each
    // unit forward, hence (2, 1, 1).
    EXPECT_NEAR((ray.direction - eng::Vector3{2, 1, 1}.Normalized()).Magnitude(), 0, 1e-5f);
}

TEST_F(RenderTest, TemporaryTexturesAreReusedBySizeAndDepthFlag) {
    auto& r = Renderer();
    auto a = r.GetTemporary(4, 4);
    // Kept only as an address to compare with, after the owning handle has been released and
    // reset.
    eng::RenderTexture* first = a.get();
    r.ReleaseTemporary(a);
    a.reset();
    auto again = r.GetTemporary(4, 4);
    EXPECT_EQ(again.get(), first);
    auto b = r.GetTemporary(4, 4, true);
    EXPECT_NE(b.get(), first);
    EXPECT_TRUE(b->HasDepthBuffer());
    // Counts the textures now handed out, again and b; the released use of the first one no longer
    // counts.
    EXPECT_EQ(r.TemporaryInUse(), 2u);
}

TEST_F(RenderTest, ReadingTheScreenIntoAnRgbTextureKeepsAlphaOpaque) {
    MakeCamera("Main", 0, {1, 0, 0, 0.2f});
    Frames(1);
    eng::Texture2D rgb(2, 2, eng::TextureFormat::RGB24);
    // The rectangle asks for columns 6..9 and rows 2..5, of which only 6..7 and 2..3 exist. Those
    // four pixels exactly fill the 2 x 2 texture, so texel 1,1 comes from screen pixel 7,3.
    Renderer().ReadScreenPixels(rgb, {6, 2, 4, 4}, 0, 0);  // partly off the screen
    EXPECT_EQ(rgb.GetPixel(1, 1), Red);
    rgb.Apply(true);
    EXPECT_EQ(rgb.ApplyCount(), 1);
    EXPECT_FALSE(rgb.IsReadable());
    eng::Texture2D rgba(1, 1);
    Renderer().ReadScreenPixels(rgba, {0, 0, 1, 1}, 0, 0);
    // An RGBA texture keeps the screen's alpha: the background's 0.2 times 255 is 51. The RGB24
    // one above reports 255 for the same background.
    EXPECT_EQ(rgba.GetPixel(0, 0).a, 51);
}

TEST_F(RenderTest, BlitThroughAMaterialRunsItsShaderPass) {
    eng::Texture2D src(2, 2);
    src.Fill({255, 0, 0, 255});
    eng::RenderTexture dst(2, 2);
    Renderer().Blit(src, dst, *eng::Material::UIGreyscale());
    // Pure red turns into a grey of 76, about 0.3 of 255; the disabled pass below gives half of
    // that, 38.
    EXPECT_TRUE(Near(dst.GetPixel(0, 0), {76, 76, 76, 255}));
    Renderer().Blit(src, dst, *eng::Material::UIDisabled());
    EXPECT_TRUE(Near(dst.GetPixel(0, 0), {38, 38, 38, 255}));
    Renderer().RegisterShader("Test/Tint", [](const eng::Material& m, int pass, const eng::Bitmap& s, float u, float v) {
        return s.SampleBilinear(u, v) * m.GetColor(eng::Material::ColorId) * (pass == 1 ? 0.5f : 1.0f);
    });
    eng::Material tint("Test/Tint");
    // Set by name here and read through ColorId in the shader, so both must lead to the same
    // property. Black times red leaves 0 in the colour channels, while alpha stays at 1.
    tint.SetColor("_Color", {0, 0, 0, 1});
    Renderer().Blit(src, dst, tint, 0);
    EXPECT_EQ(dst.GetPixel(1, 1), (Color32{0, 0, 0, 255}));
    // A shader name that was never registered falls back to a plain copy, so the red source
    // arrives unchanged.
    Renderer().Blit(src, dst, eng::Material("Unknown"));
    EXPECT_EQ(dst.GetPixel(1, 1), (Color32{255, 0, 0, 255}));
    EXPECT_TRUE(Renderer().SupportsImageEffects());
}

TEST_F(RenderTest, PropertyBlocksOverrideTheMaterialPerRenderer) {
    auto shared = std::make_shared<eng::Material>("Sprites/Default");
    shared->SetColor(eng::Material::ColorId, {0, 0, 1});
    eng::SpriteRenderer& a = MakeQuad("A", {0, 0, 0}, eng::Color::White());
    eng::SpriteRenderer& b = MakeQuad("B", {0, 0, 0}, eng::Color::White());
    a.SetSharedMaterial(shared);
    b.SetSharedMaterial(shared);
    eng::MaterialPropertyBlock block;
    block.SetColor("_Color", {1, 0, 0});
    block.SetVector("_MainTex_ST", {1, 1, 0.5f, 0});
    b.SetPropertyBlock(block);
    // Both renderers share one material. The block on b wins over it for b alone, and a keeps the
    // material's blue and the default texture scale and offset.
    EXPECT_EQ(a.EffectiveColor(), (eng::Color{0, 0, 1}));
    EXPECT_EQ(b.EffectiveColor(), (eng::Color{1, 0, 0}));
    EXPECT_EQ(a.EffectiveMainTexST(), (eng::Vector4{1, 1, 0, 0}));
    EXPECT_EQ(b.EffectiveMainTexST(), (eng::Vector4{1, 1, 0.5f, 0}));
    // Same place: the higher sorting order is drawn last, whatever the enable order.
    MakeCamera("Main", 0, {0, 0, 0});
    a.SetSortingOrder(5);
    Frames(1);
    EXPECT_EQ(Screen().GetPixel(4, 2), Blue);
    // Only a's order changes, from above b to below it, so the same pixel turns from a's blue to
    // b's red.
    a.SetSortingOrder(-5);
    Frames(1);
    EXPECT_EQ(Screen().GetPixel(4, 2), Red);
    EXPECT_EQ(a.WorldBounds(), (eng::Bounds{{0, 0, 0}, {2, 2, 0}}));
}

TEST_F(RenderTest, MeshesUploadOncePerChangeWhenDrawn) {
    MakeCamera("Main", 0, {0, 0, 0});
    eng::GameObject& o = engine.CreateGameObject("Paint");
    auto mesh = std::make_shared<eng::Mesh>();
    mesh->name = "PaintMesh";
    mesh->MarkDynamic();
    o.AddComponent<eng::MeshFilter>().SetMesh(mesh);
    auto& renderer = o.AddComponent<eng::MeshRenderer>();
    mesh->SetVertices({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}});
    mesh->SetUVs({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    mesh->SetColors(std::vector<eng::Color>(4, eng::Color::White()));
    // Two triangles over four vertices are accepted. Index 4 is refused because the last vertex is
    // 3, and a list of two is refused because it is not a whole triangle. The refused calls must
    // leave the accepted triangles in place, since the quad is drawn afterwards.
    EXPECT_TRUE(mesh->SetTriangles({0, 1, 2, 0, 2, 3}));
    EXPECT_FALSE(mesh->SetTriangles({0, 1, 4}));
    EXPECT_FALSE(mesh->SetTriangles({0, 1}));
    Frames(3);
    // The separate edits before the first frame are gathered into one upload, and the two frames
    // after it find nothing new to send.
    EXPECT_EQ(mesh->UploadCount(), 1);
    EXPECT_EQ(renderer.WorldBounds(), (eng::Bounds{{0, 0, 0}, {2, 2, 0}}));
    EXPECT_EQ(Screen().GetPixel(4, 2), (Color32{255, 255, 255, 255}));
    mesh->Clear();
    EXPECT_EQ(mesh->VertexCount(), 0u);
    Frames(1);
    // Emptying the mesh is a change like any other and costs one upload in the next frame.
    EXPECT_EQ(mesh->UploadCount(), 2);
}

TEST_F(RenderTest, CanvasesDrawTheirGraphicsWithAlphaAndMaterials) {
    eng::Camera& cam = MakeCamera("Main", 0, {0, 0, 0});
    // A camera canvas half covered by a half-transparent white image.
    eng::GameObject& canvas = engine.CreateGameObject("Canvas");
    canvas.AddComponent<eng::RectTransform>();
    canvas.AddComponent<eng::Canvas>().SetWorldCamera(&cam);
    eng::GameObject& left = engine.CreateGameObject("Left", &canvas.GetTransform());
    auto& rect = left.AddComponent<eng::RectTransform>();
    // Anchors from 0 to half the width, with no extra size, cover columns 0..3 at full height.
    // White at alpha 0.5 over black then gives 128 there, and column 5 stays black.
    rect.SetAnchors({0, 0}, {0.5f, 1});
    rect.SetSizeDelta({0, 0});
    auto& image = left.AddComponent<eng::Image>();
    image.SetAlpha(0.5f);
    // An overlay image in greyscale over the lower-right pixel.
    eng::GameObject& overlay = engine.CreateGameObject("Overlay");
    overlay.AddComponent<eng::RectTransform>();
    overlay.AddComponent<eng::Canvas>();
    eng::GameObject& dot = engine.CreateGameObject("Dot", &overlay.GetTransform());
    auto& dotRect = dot.AddComponent<eng::RectTransform>();
    dotRect.SetAnchors({1, 0}, {1, 0});
    // The pivot sits in the same corner as the anchors, so the 1 x 1 image grows inwards and
    // covers exactly pixel 7,0.
    dotRect.SetPivot({1, 0});
    dotRect.SetSizeDelta({1, 1});
    auto& dotImage = dot.AddComponent<eng::Image>();
    dotImage.SetColor({1, 0, 0});
    dotImage.SetMaterial(eng::Material::UIGreyscale());
    Frames(1);
    EXPECT_TRUE(Near(Screen().GetPixel(0, 0), {128, 128, 128, 255}));
    EXPECT_EQ(Screen().GetPixel(5, 0), (Color32{0, 0, 0, 255}));
    EXPECT_TRUE(Near(Screen().GetPixel(7, 0), {76, 76, 76, 255}));
}

// A clear image, and an opaque one in a group at alpha 0, over a picture cleared to transparent
// white: the picture keeps its colour and its alpha, where blending them in would zero both.
TEST_F(RenderTest, FullyTransparentGraphicsLeaveThePictureAsItIs) {
    eng::Camera& cam = MakeCamera("Offscreen", 0, {1, 1, 1, 0});
    auto target = std::make_shared<eng::RenderTexture>(8, 4);
    cam.SetTargetTexture(target);
    eng::GameObject& canvas = engine.CreateGameObject("Canvas");
    canvas.AddComponent<eng::RectTransform>();
    canvas.AddComponent<eng::Canvas>().SetWorldCamera(&cam);
    auto half = [&](const char* name, float from, float to) -> eng::GameObject& {
        eng::GameObject& o = engine.CreateGameObject(name, &canvas.GetTransform());
        auto& rect = o.AddComponent<eng::RectTransform>();
        rect.SetAnchors({from, 0}, {to, 1});
        rect.SetSizeDelta({0, 0});
        return o;
    };
    half("Clear", 0, 0.5f).AddComponent<eng::Image>().SetColor(eng::Color::Clear());
    eng::GameObject& faded = half("Faded", 0.5f, 1);
    faded.AddComponent<eng::CanvasGroup>().SetAlpha(0);
    auto& fadedImage = faded.AddComponent<eng::Image>();
    fadedImage.SetColor({1, 0, 0});
    Frames(1);
    // The first and last column of each half, so a blend that touched even one edge of either
    // image would show.
    for (int x : {0, 3, 4, 7}) {
        EXPECT_EQ(target->GetPixel(x, 1), (Color32{255, 255, 255, 0})) << x;
    }
    // The same image drawn at half its group's alpha blends in as before.
    faded.GetComponent<eng::CanvasGroup>()->SetAlpha(0.5f);
    Frames(1);
    // The picture under the image has alpha 0 and so no weight: the result is the image's pure red
    // with alpha 128, and none of the white behind it remains.
    EXPECT_TRUE(Near(target->GetPixel(5, 1), {255, 0, 0, 128})) << int(target->GetPixel(5, 1).g);
    EXPECT_EQ(target->GetPixel(1, 1), (Color32{255, 255, 255, 0}));
}

// Drawing only changes: after its first frame an unchanged scene is kept frame after frame, and
// each kind of change the painters read draws exactly one new frame, which shows the change.
TEST_F(RenderTest, DrawingOnlyChangesDrawsOneFrameForEachChangeAPainterReads) {
    eng::Camera& cam = MakeCamera("Main", 0, {0, 0, 0});
    eng::SpriteRenderer& quad = MakeQuad("Quad", {-3, 0, 0}, {0, 0, 1});
    eng::GameObject& paint = engine.CreateGameObject("Paint");
    auto mesh = std::make_shared<eng::Mesh>();
    paint.AddComponent<eng::MeshFilter>().SetMesh(mesh);
    paint.AddComponent<eng::MeshRenderer>();
    // Covers only pixel 6,0 at first. The later change widens it to x = 4, which adds pixel 7,0,
    // the one checked for that step.
    mesh->SetVertices({{2, -2, 0}, {3, -2, 0}, {3, -1, 0}, {2, -1, 0}});
    mesh->SetTriangles({0, 1, 2, 0, 2, 3});
    eng::GameObject& canvas = engine.CreateGameObject("Overlay");
    canvas.AddComponent<eng::RectTransform>();
    canvas.AddComponent<eng::Canvas>();
    // Places a one-unit square relative to the screen's centre: the position {0.5, 0.5} covers
    // pixel 4,2 and {1.5, 0.5} covers pixel 5,2.
    auto widget = [&](const char* name, eng::Vector2 at) -> eng::GameObject& {
        eng::GameObject& o = engine.CreateGameObject(name, &canvas.GetTransform());
        auto& rect = o.AddComponent<eng::RectTransform>();
        rect.SetSizeDelta({1, 1});
        rect.SetAnchoredPosition(at);
        return o;
    };
    eng::Image& image = widget("Image", {0.5f, 0.5f}).AddComponent<eng::Image>();
    image.SetColor({0, 1, 0});
    eng::Text& text = widget("Text", {-0.5f, 0.5f}).AddComponent<eng::Text>();
    text.SetText("one");
    auto texture = std::make_shared<eng::Texture2D>(1, 1);
    texture->SetPixel(0, 0, Red);
    eng::GameObject& rawObject = widget("Raw", {1.5f, 0.5f});
    rawObject.AddComponent<eng::RawImage>().SetTexture(texture);

    Renderer().SetDrawOnlyChanges(true);
    Frames(1);
    ASSERT_TRUE(Renderer().LastFrameDrawn());
    const long long drawnBefore = Renderer().FramesRendered();
    Frames(5);
    // Refers to the latest frame only; the two counters below account for the five frames
    // together.
    EXPECT_FALSE(Renderer().LastFrameDrawn());
    EXPECT_EQ(Renderer().FramesRendered(), drawnBefore);
    EXPECT_EQ(Renderer().FramesKept(), 5);
    EXPECT_EQ(engine.GetTime().FrameCount(), 6);  // the engine stepped every frame all the same

    struct Change {
        const char* what;
        std::function<void()> make;
        int x, y;  // a screen pixel that shows it (-1: none to check)
        Color32 after;
    };
    // The changes are applied in turn and add up, so their order matters. The half alpha set in
    // the second step is why the moved yellow image reads 128, 128, 0 over black. The object is
    // hidden before the background changes, so its pixel is expected to be black. The camera moves
    // near the end because that shifts what the earlier pixels show.
    const Change changes[] = {
        {"an image's colour", [&] { image.SetColor({1, 1, 0}); }, 4, 2, {255, 255, 0, 255}},
        {"a graphic's alpha", [&] { image.SetAlpha(0.5f); }, -1, -1, {}},
        {"a text's string", [&] { text.SetText("two"); }, -1, -1, {}},
        {"a text's size", [&] { text.SetFontSize(20); }, -1, -1, {}},
        {"a widget's place", [&] { image.GetComponent<eng::RectTransform>()->SetAnchoredPosition({0.5f, -0.5f}); }, 4, 1,
         {128, 128, 0, 255}},
        {"a picture's pixels", [&] { texture->SetPixel(0, 0, Blue); }, 5, 2, Blue},
        {"a sprite renderer's place", [&] { quad.GetTransform().SetPosition({-3, 1, 0}); }, 0, 3, Blue},
        {"a sprite renderer's colour", [&] { quad.SetColor({1, 0, 0}); }, 0, 3, Red},
        {"a mesh's vertices", [&] { mesh->SetVertices({{2, -2, 0}, {4, -2, 0}, {4, -1, 0}, {2, -1, 0}}); }, 7, 0,
         {255, 255, 255, 255}},
        {"an object going inactive", [&] { rawObject.SetActive(false); }, 5, 2, {0, 0, 0, 255}},
        {"a camera's background", [&] { cam.SetBackgroundColor({0, 0, 0.5f}); }, 3, 3, {0, 0, 128, 255}},
        {"a camera's place", [&] { cam.GetTransform().SetPosition({0, 1, -10}); }, -1, -1, {}},
        {"the screen's size", [&] { engine.GetDevice().SetScreenSize(10, 4); }, -1, -1, {}},
    };
    for (const Change& change : changes) {
        change.make();
        Frames(1);
        EXPECT_TRUE(Renderer().LastFrameDrawn()) << change.what;
        if (change.x >= 0) {
            EXPECT_TRUE(Near(Screen().GetPixel(change.x, change.y), change.after, 2)) << change.what;
        }
        // The change must be taken as seen once it has been drawn: by the second of these frames
        // the renderer has to be keeping its picture again.
        Frames(2);
        EXPECT_FALSE(Renderer().LastFrameDrawn()) << change.what << " is drawn again while unchanged";
    }

    // A camera drawn outside the frame may have left its picture on the screen: the next frame draws.
    cam.Render();
    Frames(1);
    EXPECT_TRUE(Renderer().LastFrameDrawn());
    // So does every frame while a camera runs a post-render hook (its output may move on its own).
    cam.SetPostRender([](const eng::RenderTexture& source, eng::RenderTexture& destination) { destination.Pixels() = source.Pixels(); });
    // Two frames are stepped because the first would be drawn anyway for the newly set hook. The
    // second shows that drawing goes on with nothing changed.
    Frames(2);
    EXPECT_TRUE(Renderer().LastFrameDrawn());
}

}  // namespace
}  // namespace EngineTesting
