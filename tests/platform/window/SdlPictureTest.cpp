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
#include "KnownScene.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

using namespace WindowTesting;
namespace win = Platform::Window;

// Screen pixel of a world point (x, y).
Color32 At(const eng::Texture2D& p, float x, float y) {
    // The world origin sits at the screen's centre, so half the size is added: world (40, -76.7)
    // in a 320 x 240 picture becomes 200 and 43.3, pixel (200, 43). The cast drops the fraction,
    // which picks the pixel holding the point.
    return p.GetPixel(static_cast<int>(x + Width / 2.0f), static_cast<int>(y + Height / 2.0f));
}

// Paints one frame of the known scene while the fixture is built, so a test starts with a finished
// picture to check. That picture is a copy of the first frame: a test that changes the scene must
// step the engine and call ReadScreen again to see the effect.
class SdlPicture : public ::testing::Test {
protected:
    SdlPicture() {
        auto made = std::make_unique<win::SdlPictureBackend>();
        // Taken before the move, since ownership passes to the engine on the next line and made is
        // empty afterwards.
        backend = made.get();
        engine = std::make_unique<eng::Engine>(clock, std::move(made));
        scene = std::make_unique<KnownScene>(*engine);
        engine->Step(1.0f / 60);
        picture = ReadScreen(*engine);
    }
    // Members are destroyed from the last to the first, so the scene goes before the engine it was
    // built on, and the engine before the clock it was given.
    Modules::Common::ManualClock clock;
    win::SdlPictureBackend* backend = nullptr;
    std::unique_ptr<eng::Engine> engine;
    std::unique_ptr<KnownScene> scene;
    eng::Texture2D picture;
};

// Compares where red appears in this picture and in one painted by an engine that was given no
// backend, then pins the rectangle's exact edges.
TEST_F(SdlPicture, ClearsAndDrawsAUiRectangleOnTheFlatPaintersPixels) {
    // Row 0 is the bottom row, so this is the top left corner, which nothing in the scene covers.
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
    // The area scanned leaves a margin around the rectangle, so a stray red row or column beside
    // it is counted as well.
    for (int y = 140; y < 200; ++y) {
        for (int x = 40; x < 120; ++x) {
            ASSERT_EQ(IsRed(picture.GetPixel(x, y)), IsRed(flatPicture.GetPixel(x, y))) << x << "," << y;
            red += IsRed(picture.GetPixel(x, y)) ? 1 : 0;
        }
    }
    // Columns 59 to 99 are 41 and rows 155 to 184 are 30.
    EXPECT_EQ(red, 41 * 30);
    // The two far corners are in and the next pixel out on each side is not. The right edge is at
    // 160 - 59.6 = 100.4: pixel 99 has its centre at 99.5, inside, and pixel 100 at 100.5,
    // outside. The top edge at 185.5 runs through the centre of row 185, which stays unpainted.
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
    // The plain background shows here because the triangle facing away leaves no pixel.
    EXPECT_EQ(At(picture, 130, -90), (Color32{0, 0, 128, 255}));
}

TEST_F(SdlPicture, AScaledUpCheckerKeepsItsQuadrants) {
    // The image spans world x 60 .. 140, y 20 .. 100 (the canvas fills the view one unit a pixel).
    struct Case {
        float x, y;
        Color32 expected;
    };
    // Each point is the middle of a 40 x 40 quadrant, as far as possible from the borders where
    // scaling may mix neighbouring colours.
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
    // The limits start beyond the opposite ends, so the first lit pixel sets both of them.
    int maxX = -1;
    int minY = Height;
    int maxY = -1;
    int lit = 0;
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < 160; ++x) {
            // The red rectangle lies in the same left half of the screen and must not count as
            // ink.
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
    // Without ink the limits would still hold their starting values, so the test stops here before
    // using them.
    ASSERT_GT(lit, 20);
    // A pixel covers its index up to the next one, hence the + 1: ink from 60 to 119 has its
    // middle at 90, the middle of 30..150.
    EXPECT_NEAR((minX + maxX + 1) / 2.0, 90, 1.0);
    EXPECT_NEAR((minY + maxY + 1) / 2.0, 110, 2.0);  // the ink of capitals sits a little above the line's middle

    win::SdlPainter& painter = backend->GetPainter();
    // Both counters are read before the step, so the differences below belong to that one frame.
    const long long misses = painter.TextCacheMisses();
    const long long hits = painter.TextCacheHits();
    scene->text->SetAlpha(0.5f);  // opacity is applied when drawn
    engine->Step(1.0f / 60);
    EXPECT_EQ(painter.TextCacheMisses(), misses);
    EXPECT_EQ(painter.TextCacheHits(), hits + 1);
}

TEST_F(SdlPicture, RichTextRunsTakeTheirColourAndWrappingBreaksLines) {
    // Counts the label's rows that hold at least one picked pixel. The break makes a row count
    // once however much ink it has, so the result runs from 0 to 40.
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
    // Not one lit pixel of another colour: the run's colour replaces the text's own for both
    // letters, and the tags leave no ink.
    EXPECT_EQ(inkRows(rich, [](Color32 c) { return IsLit(c) && !IsRed(c); }), 0);

    scene->text->SetText("HH HH HH HH HH HH");
    scene->textRect->SetSizeDelta({60, 40});
    scene->text->SetFontSize(10);
    // Overflow comes first to measure the height of a single line at this size and width; the
    // wrapped text is then judged against it.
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
    // Green and blue overlap here, and blue wins.
    EXPECT_EQ(At(picture, -125, -90), (Color32{0, 0, 255, 255}));
    // Blue also overlaps the late green here and still covers it, so the sorting order decides and
    // not which came later.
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
    // RGBA32 means the bytes lie in memory as red, green, blue, alpha on any machine, which the
    // p[0] to p[3] below rely on.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    // The conversion made a new surface, so the loaded one is released before an assertion can
    // leave the test.
    SDL_FreeSurface(loaded);
    ASSERT_NE(rgba, nullptr);
    ASSERT_EQ(rgba->w, Width);
    ASSERT_EQ(rgba->h, Height);
    int differing = 0;
    for (int y = 0; y < Height; ++y) {
        // Rows are stepped by pitch because SDL may pad a row beyond four bytes a pixel.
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

    // This backend was never given to an engine, so it has no frame to save and must report that
    // through its result and the error text.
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
    // A closing tag returns to the enclosing colour, as z does after y. Eight digits carry alpha
    // (80 is 128) and six mean 255. A colour name, five digits, another tag or a closing tag with
    // nothing open stays text within one run, and a tag with no text after it adds no run.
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
    // Shared by all cases without being cleared, so the parser must replace what the vector held:
    // the empty text has to end with no runs although the case before it left one.
    std::vector<win::ColorRun> runs;
    for (const Case& c : cases) {
        win::ParseColorRuns(c.text, base, c.rich, runs);
        EXPECT_EQ(runs, c.runs) << c.text;
    }
}

}  // namespace
