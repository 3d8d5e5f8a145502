/*
 * Runs the blur capture, the picture overlay and the model snapshot on the software renderer, in
 * an engine booted with an empty scene. A capture test asks for a picture through the static
 * CaptureBlur, steps a frame with Frames, and then looks at the texture passed to its callback.
 * The shader registered by the fixture notes each pass in calls, which lets a test check pass
 * order, offsets and source sizes without judging pixels.
 */
#include "FrameFixture.h"
#include "frame/BlurTexture.h"
#include "frame/CapturedTexture.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/SoftwareRenderer.h"

#include <utility>

namespace FrameTesting {
namespace {

using Modules::BlurTexture;

// One blur pass as the shader saw it: the pass index, the first two components of _Parameter, and
// the size of the source bitmap. Equality is exact, which suits its use of spotting repeats within
// a single pass.
struct PassCall {
    int pass;
    float x, y;
    int width, height;
    bool operator==(const PassCall&) const = default;
};

class BlurTextureTest : public FrameTest {
protected:
    BlurTextureTest() {
        engine.GetDevice().SetScreenSize(1080, 1920);
        engine.RegisterScene("Root", [](eng::Engine&, eng::Scene&) {});
        engine.Boot();
        Renderer().RegisterShader("Test/Blur", [this](const eng::Material& m, int pass, const eng::Bitmap& src, float u,
                                                      float v) {
            const eng::Vector4 p = m.GetVector(eng::Shader::PropertyToID("_Parameter"));
            const PassCall call{pass, p.x, p.y, src.Width(), src.Height()};
            // The shader runs once per output pixel, so consecutive equal records are folded into
            // one. Two identical passes in a row would therefore show up as a single entry.
            if (calls.empty() || !(calls.back() == call)) {
                calls.push_back(call);
            }
            // Returns the plain sample, so the test shader records the passes without blurring
            // anything itself.
            return src.SampleBilinear(u, v);
        });
    }
    BlurTexture& MakeBlur(std::string shader = "Test/Blur") {
        eng::GameObject& object = engine.CreateGameObject("BlurTexture");
        auto& camera = object.AddComponent<eng::Camera>();
        // With an empty mask the camera draws no objects, and clearing only depth keeps the
        // colours already on the screen.
        camera.SetCullingMask(0);
        camera.SetClearFlags(eng::CameraClearFlags::Depth);
        auto& blur = object.AddComponent<BlurTexture>();
        blur._camera = &camera;
        blur._blurShader = std::move(shader);
        // Comes after the camera and shader name are assigned, so that whatever the component sets
        // up during this frame can use both.
        Frames(1);
        return blur;
    }
    eng::SoftwareRenderer& Renderer() { return engine.Extension<eng::SoftwareRenderer>(); }
    std::vector<PassCall> calls;
};

TEST_F(BlurTextureTest, TheSampleChainHalvesThenMeetsTheTargetWidthInProportion) {
    struct Case {
        int w, h;
        std::vector<std::pair<int, int>> chain;
    };
    // Width halves while the result stays at 100 or more. From 135 the half would be 67, so the
    // step goes to 100 instead, with height 100 * 1920 / 1080 = 177. A source narrower than the
    // target is enlarged in one step, 80 x 60 to 100 x 75.
    const Case cases[] = {
        {1080, 1920, {{540, 960}, {270, 480}, {135, 240}, {100, 177}}},
        {150, 300, {{100, 200}}},
        {80, 60, {{100, 75}}},
        {400, 100, {{200, 50}, {100, 25}}},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<int, int>> chain;
        int w = c.w;
        int h = c.h;
        // The cap on the chain length ends the loop should a width never land on 100, so the test
        // fails instead of hanging.
        while (w != 100 && chain.size() < 10) {
            std::tie(w, h) = BlurTexture::NextSampleSize(w, h, 100, c.w, c.h);
            chain.emplace_back(w, h);
        }
        EXPECT_EQ(chain, c.chain) << c.w << " x " << c.h;
    }
}

TEST_F(BlurTextureTest, ACaptureFrom1080WideIsBlurredAt100WithGrowingOffsetsAndServedOnce) {
    BlurTexture& blur = MakeBlur();
    EXPECT_TRUE(blur.ValidMaterial());
    EXPECT_FALSE(blur._camera->Enabled());
    std::vector<std::shared_ptr<eng::RenderTexture>> got;
    BlurTexture::CaptureBlur([&](std::shared_ptr<eng::RenderTexture> t) { got.push_back(std::move(t)); },
                             BlurTexture::Mode::Normal);
    // The request itself only stores the callback and switches the camera on; the picture arrives
    // during the next frame.
    EXPECT_TRUE(blur.HaveEventHandler());
    EXPECT_TRUE(blur._camera->Enabled());
    EXPECT_EQ(blur._camera->Depth(), 70);
    Frames(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0]->Width(), 100);
    EXPECT_EQ(got[0]->Height(), 177);
    EXPECT_FALSE(got[0]->HasDepthBuffer());
    // Two rounds of pass 0 then pass 1, with the offset growing from 0.3 to 1.3 and y negated.
    // There is no entry at a larger size, so the downsampling steps do not go through this shader.
    const std::vector<PassCall> expected{
        {0, 0.3f, -0.3f, 100, 177}, {1, 0.3f, -0.3f, 100, 177}, {0, 1.3f, -1.3f, 100, 177}, {1, 1.3f, -1.3f, 100, 177}};
    ASSERT_EQ(calls.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(calls[i].pass, expected[i].pass) << i;
        EXPECT_NEAR(calls[i].x, expected[i].x, 1e-5) << i;
        EXPECT_NEAR(calls[i].y, expected[i].y, 1e-5) << i;
        EXPECT_EQ(calls[i].width, expected[i].width) << i;
        EXPECT_EQ(calls[i].height, expected[i].height) << i;
    }
    EXPECT_EQ(Renderer().TemporaryInUse(), 0u);  // every working texture went back
    EXPECT_FALSE(blur.HaveEventHandler());
    // A further frame must not deliver again, and by its end the camera is off until the next
    // request.
    Frames(1);
    EXPECT_EQ(got.size(), 1u);
    EXPECT_FALSE(blur._camera->Enabled());
}

TEST_F(BlurTextureTest, WithoutEffectsOrShaderTheCaptureIsOnlyDownsampled) {
    struct Case {
        const char* name;
        bool effects;
        std::string shader;
    };
    // Either lack alone leaves the component without a valid material: no image effect support, or
    // an empty shader name.
    for (const Case& c : {Case{"no effects", false, "Test/Blur"}, Case{"no shader", true, ""}}) {
        SCOPED_TRACE(c.name);
        calls.clear();
        Renderer().SetSupportsImageEffects(c.effects);
        BlurTexture& blur = MakeBlur(c.shader);
        EXPECT_FALSE(blur.ValidMaterial());
        std::shared_ptr<eng::RenderTexture> got;
        BlurTexture::CaptureBlur([&](std::shared_ptr<eng::RenderTexture> t) { got = std::move(t); },
                                 BlurTexture::Mode::Battle);
        // Battle mode puts the camera at depth -7, where Normal mode uses 70.
        EXPECT_EQ(blur._camera->Depth(), -7);
        Frames(1);
        ASSERT_TRUE(got);
        EXPECT_EQ(got->Width(), 32);  // 100 / 8 raised to the least width
        // Integer division: 61440 / 1080 gives 56.
        EXPECT_EQ(got->Height(), 32 * 1920 / 1080);
        EXPECT_TRUE(calls.empty());
        // CaptureBlur is static and names no component, so the old one is removed before the next
        // case makes its own.
        engine.Destroy(blur.GetGameObject());
        Frames(1);
    }
}

TEST_F(BlurTextureTest, CapturedTextureShowsItsPictureOnlyWithAlpha) {
    eng::GameObject& object = engine.CreateGameObject("Background");
    auto& overlay = object.AddComponent<eng::RawImage>();
    auto& widget = object.AddComponent<Modules::CapturedTexture>();
    widget.BackgroundImageOverlay = &overlay;
    auto picture = std::make_shared<eng::RenderTexture>(4, 4);
    struct Case {
        bool texture;
        float alpha;
        bool enabled;
    };
    // One widget goes through all the cases in turn, so the overlay also has to come back on after
    // it was hidden by zero alpha or by a missing texture.
    for (const Case c : {Case{true, 0, false}, Case{true, 0.5f, true}, Case{false, 0.5f, false}, Case{true, 1, true}}) {
        widget.SetTexture(c.texture ? picture : nullptr);
        widget.SetAlpha(c.alpha);
        EXPECT_EQ(overlay.Enabled(), c.enabled) << c.texture << " " << c.alpha;
        if (c.enabled) {
            EXPECT_EQ(overlay.Texture(), picture);
            // White leaves the picture untinted; only the alpha component follows SetAlpha.
            EXPECT_EQ(overlay.GetColor(), (eng::Color{1, 1, 1, c.alpha}));
        }
    }
}

TEST_F(BlurTextureTest, ASnapshotPutsTheModelBackWhereAndOnTheLayerItWas) {
    // The layer needs its name before the first Instance call, because the snapshot camera's mask
    // is checked right after it and must hold just bit 20.
    engine.SetLayerName(20, Modules::Snapshooter::LAYER_NAME);
    eng::GameObject& model = engine.CreateGameObject("Model");
    model.SetLayer(5);
    eng::GameObject& part = engine.CreateGameObject("Part", &model.GetTransform());
    // Deliberately a different layer from the model's, to show what becomes of a child after the
    // snapshot.
    part.SetLayer(6);
    model.GetTransform().SetPosition({1, 2, 3});
    Modules::Snapshooter* shooter = Modules::Snapshooter::Instance();
    ASSERT_NE(shooter, nullptr);
    EXPECT_EQ(Modules::Snapshooter::Instance(), shooter);
    auto* camera = shooter->GetComponent<eng::Camera>();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->CullingMask(), 1u << 20);
    EXPECT_FALSE(camera->Enabled());
    auto target = std::make_shared<eng::RenderTexture>(16, 16);
    shooter->TakeSnapshot(model, {0, 0, 10}, eng::Quaternion::Euler({0, 90, 0}), target, 2);
    // The camera rendered exactly once, then gave up the target and stayed disabled, so later
    // frames cannot draw into the caller's texture.
    EXPECT_EQ(camera->RenderCount(), 1);
    EXPECT_EQ(camera->TargetTexture(), nullptr);
    EXPECT_FALSE(camera->Enabled());
    EXPECT_EQ(camera->OrthographicSize(), 2);
    EXPECT_EQ(model.GetTransform().Position(), (eng::Vector3{1, 2, 3}));
    EXPECT_EQ(model.Layer(), 5);
    EXPECT_EQ(part.Layer(), 5);  // descendants end on the model's own layer
    EXPECT_EQ(target->GetPixel(0, 0).a, 0);  // cleared to transparent white
}

}  // namespace
}  // namespace FrameTesting
