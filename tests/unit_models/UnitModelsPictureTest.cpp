// Stand-in units drawn on the window layer's software surface (no display needed).

#include "foundation/Clock.h"
#include "platform/engine/Engine.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/SoftwareRenderer.h"
#include "platform/window/SdlPictureBackend.h"
#include "unit_models/ModelLoader.h"
#include "unit_models/UnitAnimator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

namespace eng = Platform::Engine;
using Modules::UnitModels::ModelLoader;
using Modules::UnitModels::UnitAnimator;

// The screen and the picture read back from it both use this size; they must agree, or projected
// points would land on the wrong pixels.
constexpr int Width = 320;
constexpr int Height = 240;

// Boots an engine with a picture backend and a camera that looks at the units from z = -10, level
// with their y of 1, so that a test can draw models and read the colour at a world position.
class UnitModelsPicture : public ::testing::Test {
protected:
    UnitModelsPicture() {
        engine = std::make_unique<eng::Engine>(clock, std::make_unique<Platform::Window::SdlPictureBackend>());
        engine->GetDevice().SetScreenSize(Width, Height);
        engine->GetDevice().SetPlatformName("Linux");
        engine->GetResources().SetStreamingAssetsPath(ZV_STREAMING_ASSETS);
        engine->RegisterScene("Root", [](eng::Engine& e, eng::Scene&) { e.CreateGameObject("Loader").AddComponent<ModelLoader>(); });
        engine->Boot();
        camera = &engine->CreateGameObject("Camera").AddComponent<eng::Camera>();
        camera->SetBackgroundColor(Background);
        camera->SetOrthographicSize(3);
        camera->GetTransform().SetPosition({0, 1, -10});
        engine->Step(1.0f / 60);
    }
    // The bundles are handled through static calls, so they are released explicitly here. The
    // destructor body runs before the members are destroyed, which means the engine still exists
    // at this point.
    ~UnitModelsPicture() override { ModelLoader::UnloadAllAssetBundles(); }

    UnitAnimator& Unit(const char* name, float x) {
        // Preloading comes before Instantiate and the settings lookup, which both ask for the unit
        // by name. The same settings then go to both setup calls.
        ModelLoader::PreloadUnitAssetBundle(name, false, false);
        eng::GameObject* model = ModelLoader::Instantiate(name, false, nullptr, true);
        model->GetTransform().SetPosition({x, 1, 0});
        auto settings = ModelLoader::GetUnitVisualSettings(name);
        auto* animator = model->GetComponent<UnitAnimator>();
        animator->SetupCopyable(settings, nullptr);
        animator->SetupInstance(settings, false);
        return *animator;
    }
    // Projects the point to the screen, copies the whole screen into a texture and reads the one
    // pixel, cutting the fractions off. It sees what has already been drawn, so changes need a
    // Step first.
    eng::Color32 PixelAt(eng::Vector3 world) {
        const eng::Vector3 s = camera->WorldToScreenPoint(world);
        eng::Texture2D picture(Width, Height);
        engine->Extension<eng::SoftwareRenderer>().ReadScreenPixels(picture, {0, 0, Width, Height}, 0, 0);
        return picture.GetPixel(static_cast<int>(s.x), static_cast<int>(s.y));
    }

    static constexpr eng::Color Background{0, 0, 0.2f, 1};
    Modules::Common::ManualClock clock;
    std::unique_ptr<eng::Engine> engine;
    eng::Camera* camera = nullptr;
};

void ExpectColor(eng::Color32 actual, eng::Color expected, const char* what) {
    const eng::Color32 e = eng::Color32::From(expected);
    // Allows 3 of 255 levels for rounding in blending and conversion. Alpha is not compared.
    EXPECT_NEAR(actual.r, e.r, 3) << what;
    EXPECT_NEAR(actual.g, e.g, 3) << what;
    EXPECT_NEAR(actual.b, e.b, 3) << what;
}

TEST_F(UnitModelsPicture, TintedAndSeeThroughUnitsShowTheirTableColours) {
    Unit("Knight", -2);
    Unit("Goblin", 0);
    UnitAnimator& imp = Unit("Imp", 2);
    // At half alpha the picture is half the unit's colour plus half the background: red 0.475,
    // green 0.1, and blue 0.1 + 0.1 = 0.2, as the background has blue alone.
    imp.Alpha = 0.5f;
    engine->Step(1.0f / 60);
    engine->Step(1.0f / 60);
    // The table's colours (data/assetbundles/models.txt), the see-through one over the background.
    ExpectColor(PixelAt({-2, 1, 0}), {0.30f, 0.50f, 0.95f}, "Knight");
    ExpectColor(PixelAt({0, 1, 0}), {0.20f, 0.80f, 0.25f}, "Goblin");
    ExpectColor(PixelAt({2, 1, 0}), {0.5f * 0.95f, 0.5f * 0.20f, 0.5f * 0.20f + 0.5f * 0.2f}, "Imp at half alpha");
    // Guards against a model or tint that fills the screen, which the three checks at the unit
    // centres would not notice.
    ExpectColor(PixelAt({-1, 2.8f, 0}), Background, "between the units");
}

}  // namespace
