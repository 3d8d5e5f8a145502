/*
 * Tests the bookkeeping around drawing: a bitmap's change counter, the text settings that survive
 * a copy, and the hand-over of frames to a painter supplied by the render backend. For the last, a
 * fake painter stores one colour per render target and writes a line to a shared journal for each
 * call. The fixture boots an engine on that backend, a test steps it or reads pixels, and the
 * journal then shows which calls were made and in what order. Colours set by one call and altered
 * by the next show that the picture itself travelled too.
 */
#include "../EngineFixture.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/CameraPainter.h"
#include "platform/engine/render/SoftwareRenderer.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/RectTransform.h"

#include <functional>
#include <map>

namespace EngineTesting {
namespace {

using eng::Color32;

TEST(BitmapChanges, EveryWriteMovesTheCounterAndNoReadDoes) {
    struct Case {
        const char* what;
        std::function<void(eng::Texture2D&)> act;
        bool moves;
    };
    // Asking for writable pixels counts as a write, because the bitmap cannot see what is done
    // through the reference. That is why the read-only case goes through std::as_const, which
    // picks the const overload.
    const Case cases[] = {
        {"Fill", [](eng::Texture2D& t) { t.Fill({1, 2, 3, 4}); }, true},
        {"SetPixel", [](eng::Texture2D& t) { t.SetPixel(1, 1, {1, 2, 3, 4}); }, true},
        {"Resize", [](eng::Texture2D& t) { t.Resize(3, 3); }, true},
        {"Pixels for writing", [](eng::Texture2D& t) { t.Pixels()[0] = {9, 9, 9, 9}; }, true},
        {"Apply", [](eng::Texture2D& t) { t.Apply(); }, true},
        {"Blit into", [](eng::Texture2D& t) { eng::SoftwareRenderer::Blit(eng::Texture2D(1, 1), t); }, true},
        {"GetPixel", [](eng::Texture2D& t) { (void)t.GetPixel(0, 0); }, false},
        {"SampleBilinear", [](eng::Texture2D& t) { (void)t.SampleBilinear(0.5f, 0.5f); }, false},
        {"const Pixels", [](eng::Texture2D& t) { (void)std::as_const(t).Pixels().size(); }, false},
    };
    for (const Case& c : cases) {
        eng::Texture2D t(2, 2);
        // The count is taken after construction, so whatever creating the 2 x 2 texture does to it
        // is left out. The check asks for a difference, not for a step of exactly one.
        const auto before = t.ChangeCount();
        c.act(t);
        EXPECT_EQ(t.ChangeCount() != before, c.moves) << c.what;
    }
}

TEST(TextData, KeepsFontAlignmentWrappingAndRichTextThroughACopy) {
    Modules::Common::ManualClock clock;
    eng::Engine engine{clock};
    engine.RegisterScene("Root", [](eng::Engine&, eng::Scene&) {});
    engine.Boot();
    eng::GameObject& o = engine.CreateGameObject("Label");
    auto& text = o.AddComponent<eng::Text>();
    EXPECT_EQ(text.FontName(), "");
    EXPECT_EQ(text.Alignment(), eng::TextAnchor::UpperLeft);
    EXPECT_EQ(text.HorizontalOverflow(), eng::HorizontalWrapMode::Wrap);
    EXPECT_TRUE(text.SupportRichText());
    text.SetFontName("Japanese");
    text.SetAlignment(eng::TextAnchor::LowerRight);
    text.SetHorizontalOverflow(eng::HorizontalWrapMode::Overflow);
    text.SetSupportRichText(false);
    // Each of the four settings was moved off its default first, so a copy that silently fell back
    // to defaults would fail the checks below.
    auto& copy = engine.Instantiate(text);
    EXPECT_EQ(copy.FontName(), "Japanese");
    EXPECT_EQ(copy.Alignment(), eng::TextAnchor::LowerRight);
    EXPECT_EQ(copy.HorizontalOverflow(), eng::HorizontalWrapMode::Overflow);
    EXPECT_FALSE(copy.SupportRichText());
}

// A painter that keeps one colour per target on its own side and journals its calls.
class RecordingPainter final : public eng::ICameraPainter {
public:
    explicit RecordingPainter(Journal& journal) : _journal(&journal) {}
    void BeginFrame(eng::RenderTexture& screen) override {
        _journal->Add("begin " + std::to_string(screen.Width()) + "x" + std::to_string(screen.Height()));
    }
    // Colours are keyed by the target's address, so a later draw or read-back must be given the
    // same target object to find them.
    void Clear(eng::RenderTexture& target, eng::Color color) override {
        painted[&target] = Color32::From(color);
        _journal->Add("clear");
    }
    // Only green is touched. A red clear followed by a draw gives {255, 200, 0, 255}, a colour
    // that neither call gives alone, so it proves that both reached this target.
    void DrawCamera(eng::Camera& camera, eng::RenderTexture& target) override {
        painted[&target].g = 200;
        _journal->Add("draw " + camera.GetGameObject().Name());
    }
    void DrawOverlay(eng::Engine&, eng::RenderTexture&) override { _journal->Add("overlay"); }
    void ReadBack(eng::RenderTexture& target, eng::Bitmap& into) override {
        into.Fill(painted[&target]);
        _journal->Add("read");
    }
    // One pixel stands for the whole picture, which is enough here because the hook in the tests
    // fills its output evenly.
    void Put(const eng::Bitmap& picture, eng::RenderTexture& target) override {
        painted[&target] = picture.GetPixel(0, 0);
        _journal->Add("put");
    }
    void EndFrame(eng::RenderTexture&) override { _journal->Add("end"); }
    std::map<const eng::RenderTexture*, Color32> painted;

private:
    Journal* _journal;
};

// The painter is a member, so the pointer handed to the engine lives exactly as long as the
// backend. Render does nothing: the journal records only calls made through the painter.
class PaintingBackend final : public eng::IRenderBackend {
public:
    explicit PaintingBackend(Journal& journal) : painter(journal) {}
    void Render(const eng::Engine&) override {}
    eng::ICameraPainter* Painter() override { return &painter; }
    RecordingPainter painter;
};

class PainterSeamTest : public ::testing::Test {
protected:
    PainterSeamTest() {
        auto made = std::make_unique<PaintingBackend>(journal);
        // The raw pointer is taken before the move, since ownership passes to the engine on the
        // next line. It stays usable only while the engine keeps the backend alive.
        backend = made.get();
        engine = std::make_unique<eng::Engine>(clock, std::move(made));
        engine->GetDevice().SetScreenSize(8, 4);
        engine->RegisterScene("Root", [](eng::Engine&, eng::Scene&) {});
        engine->Boot();
    }
    eng::Camera& MakeCamera(const char* name, float depth, eng::CameraClearFlags flags) {
        auto& c = engine->CreateGameObject(name).AddComponent<eng::Camera>();
        c.SetDepth(depth);
        c.SetClearFlags(flags);
        // Full red leaves green at 0, so the painter's 200 in that channel can only come from a
        // draw.
        c.SetBackgroundColor({1, 0, 0});
        return c;
    }
    eng::SoftwareRenderer& Renderer() { return engine->Extension<eng::SoftwareRenderer>(); }
    // Returns the lines gathered so far and leaves the journal empty, so that each expectation
    // covers only the calls since the last Take.
    std::vector<std::string> Take() { return std::exchange(journal.lines, {}); }

    // Members are destroyed in reverse order: the engine goes first, while the clock and the
    // journal that it and its painter refer to still exist.
    Modules::Common::ManualClock clock;
    Journal journal;
    PaintingBackend* backend = nullptr;
    std::unique_ptr<eng::Engine> engine;
};

TEST_F(PainterSeamTest, TheBackendsPainterFillsEachFrameInTheEnginesOrderAndNothingIsReadBack) {
    // Created first but with the greater depth, so the order "Field", "Ui" below must come from
    // sorting by depth. Its Depth flag also explains why the journal holds a single "clear".
    MakeCamera("Ui", 10, eng::CameraClearFlags::Depth);
    MakeCamera("Field", 0, eng::CameraClearFlags::SolidColor);
    engine->Step(1.0f / 60);
    EXPECT_EQ(Take(), (std::vector<std::string>{"begin 8x4", "clear", "draw Field", "draw Ui", "overlay", "end"}));
    EXPECT_EQ(Renderer().ReadBackCount(), 0);
    // The engine's screen bitmap was not painted: the painter keeps the picture.
    EXPECT_EQ(Renderer().Screen().GetPixel(0, 0), (Color32{0, 0, 0, 0}));
}

TEST_F(PainterSeamTest, ReadersOfPixelsGetThePaintersPicture) {
    eng::Camera& main = MakeCamera("Main", 0, eng::CameraClearFlags::SolidColor);
    engine->Step(1.0f / 60);
    // Drops the frame's own calls, leaving only those caused by the reads that follow.
    Take();
    // The screen is read back once for any number of reads in a frame.
    eng::Texture2D a(8, 4, eng::TextureFormat::RGB24);
    Renderer().ReadScreenPixels(a, {0, 0, 8, 4}, 0, 0);
    Renderer().ReadScreenPixels(a, {0, 0, 8, 4}, 0, 0);
    EXPECT_EQ(a.GetPixel(7, 3), (Color32{255, 200, 0, 255}));
    EXPECT_EQ(Take(), (std::vector<std::string>{"read"}));

    // A hook's source is the target read back; its output goes back into the painter.
    Color32 seen{};
    main.SetPostRender([&](const eng::RenderTexture& source, eng::RenderTexture& destination) {
        seen = source.GetPixel(0, 0);
        destination.Fill({0, 0, 255, 255});
    });
    engine->Step(1.0f / 60);
    EXPECT_EQ(seen, (Color32{255, 200, 0, 255}));
    EXPECT_EQ(backend->painter.painted[&Renderer().Screen()], (Color32{0, 0, 255, 255}));
    // The read must come after the camera's draw and the put before the overlay: the hook then
    // sees the finished camera picture, and the overlay lands on top of the hook's output.
    EXPECT_EQ(Take(), (std::vector<std::string>{"begin 8x4", "clear", "draw Main", "read", "put", "overlay", "end"}));
    EXPECT_EQ(Renderer().TemporaryInUse(), 0u);

    // A camera drawn outside the frame has its target read back at once.
    main.SetPostRender(nullptr);
    auto target = std::make_shared<eng::RenderTexture>(2, 2);
    main.SetTargetTexture(target);
    // The target's own pixels are written by the read-back, so its change counter has to move even
    // though the drawing was done by the painter.
    const auto before = target->ChangeCount();
    main.Render();
    EXPECT_EQ(Take(), (std::vector<std::string>{"clear", "draw Main", "read"}));
    EXPECT_EQ(target->GetPixel(1, 1), (Color32{255, 200, 0, 255}));
    EXPECT_NE(target->ChangeCount(), before);
}

}  // namespace
}  // namespace EngineTesting
