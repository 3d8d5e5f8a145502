// The ranked matching screen counting down, painted on the window layer's software surface (no
// display needed).

#include "foundation/Clock.h"
#include "frame/menu/MenuServices.h"
#include "matching/MatchingScenes.h"
#include "platform/engine/Engine.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/SoftwareRenderer.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/window/SdlPictureBackend.h"
#include "support/SampleBattleData.h"
#include "unit_models/ModelLoader.h"
#include "unit_models/UnitPreviewer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

namespace eng = Platform::Engine;
using Modules::Matching::BattleLoaderServices;
using Modules::Matching::MatchingScene;
using Modules::UnitModels::ModelLoader;

constexpr int Width = 480;
constexpr int Height = 480;

// Built on first use and kept for the whole run, because the card service hands out a pointer into
// it.
const TestSupport::SampleLists& Lists() {
    static const TestSupport::SampleLists lists;
    return lists;
}

// Builds an engine that draws through the SDL picture backend, with the services replaced so that
// the same deck and texts appear in each run.
class MatchingScenePicture : public ::testing::Test {
protected:
    MatchingScenePicture() {
        auto made = std::make_unique<Platform::Window::SdlPictureBackend>();
        // The plain pointer is taken before ownership moves to the engine. It stays valid as long
        // as the engine lives and is needed later to save the screenshot.
        backend = made.get();
        engine = std::make_unique<eng::Engine>(clock, std::move(made));
        // The pixel rectangles in the test are worked out from this size.
        engine->GetDevice().SetScreenSize(Width, Height);
        engine->GetDevice().SetPlatformName("Linux");
        engine->GetResources().SetStreamingAssetsPath(ZV_STREAMING_ASSETS);
        ModelLoader::ResetSrcDirectory();
        // The root scene provides the model loader, which the unit preview needs to show its
        // model.
        engine->RegisterScene("Root", [](eng::Engine& e, eng::Scene&) { e.CreateGameObject("Loader").AddComponent<ModelLoader>(); });
        Modules::Matching::RegisterMatchingScenes(*engine);
        // The active deck holds the Knight alone, so the preview shows it.
        BattleLoaderServices::Current().CreateBattlePlayer = [] {
            Modules::Matching::BattlePlayer p;
            p.Player.Id = 31;
            Zorvane::JsonSchema::CommonPlayerBattlesDefinitionsBattleDeckItems knight;
            knight.CardId = 2;
            knight.Level = 1;
            p.Deck.push_back(knight);
            return p;
        };
        BattleLoaderServices::Current().CardDefs = [] { return &Lists().Cards; };
        // The card name and type get texts of their own; other keys give one filler word, so a
        // text is drawn wherever the screen asks for one.
        Modules::MenuServices::Current().Text = [](std::string_view key) {
            if (key == "CardName_Knight") return std::string("KNIGHT");
            if (key == "CharacterType_Knight") return std::string("MELEE");
            return std::string("LOOKING");
        };
        engine->Boot();
        engine->LoadAdditiveAsync("Matching");
        // The scene was requested asynchronously; this frame lets it come up, so the test finds
        // its instance.
        Frame();
    }
    ~MatchingScenePicture() override {
        // Members are destroyed after this body, so the bundles are unloaded while the engine
        // still exists. The services are shared by the whole process and have to be reset, or the
        // next test would inherit these lambdas.
        ModelLoader::UnloadAllAssetBundles();
        BattleLoaderServices::Reset();
        Modules::MenuServices::Reset();
    }
    void Frame(double seconds = 1.0 / 60) {
        clock.Advance(Modules::Common::TimeSpan::FromSeconds(seconds));
        engine->Step(static_cast<float>(seconds));
    }
    eng::Texture2D Screen() {
        eng::Texture2D picture(Width, Height);
        engine->Extension<eng::SoftwareRenderer>().ReadScreenPixels(picture, {0, 0, Width, Height}, 0, 0);
        return picture;
    }
    // Pixels of the rectangle (screen pixels, origin bottom left) brighter than the background.
    static int LitPixels(const eng::Texture2D& picture, int x0, int y0, int x1, int y1) {
        int lit = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const eng::Color32 c = picture.GetPixel(x, y);
                // All three channels must exceed 200, which white text does. The Knight's blue,
                // about 77, 128, 242, fails on red and green, so the model is not counted as text.
                if (c.r > 200 && c.g > 200 && c.b > 200) ++lit;
            }
        }
        return lit;
    }

    // Declared before the engine, which keeps using it until its own destruction.
    Modules::Common::ManualClock clock;
    Platform::Window::SdlPictureBackend* backend = nullptr;
    std::unique_ptr<eng::Engine> engine;
};

TEST_F(MatchingScenePicture, TheCountdownShowsTheCardsUnitItsNameAndTheCount) {
    MatchingScene* screen = MatchingScene::Instance();
    ASSERT_NE(screen, nullptr);
    // Without a frame controller the screen is set up by hand; the countdown starts as at the
    // first room info.
    screen->SceneSetup();
    screen->_matchingProgress->Setup(20);
    for (int i = 0; i < 90; ++i) Frame();  // 1.5 s: the count shows 19
    // 18.5 s remain and the count rounds up.
    EXPECT_EQ(screen->_matchingProgress->_countText->GetText(), "19");
    ASSERT_FALSE(screen->_unitPreviewer->Models().empty());

    const eng::Texture2D picture = Screen();
    // The Knight's table colour at the middle, where its model stands.
    const eng::Camera* camera = screen->GetGameObject().GetComponentInChildren<eng::Camera>();
    ASSERT_NE(camera, nullptr);
    // A point 0.7 above the origin, on the model's body, projected by the screen's own camera. The
    // pixel to test thus follows the camera if its position changes.
    const eng::Vector3 at = camera->WorldToScreenPoint({0, 0.7f, 0});
    const eng::Color32 unit = picture.GetPixel(static_cast<int>(at.x), static_cast<int>(at.y));
    const eng::Color32 knight = eng::Color32::From({0.30f, 0.50f, 0.95f});
    // A difference of 6 out of 255 is allowed on each channel, enough for rounding and slight
    // shading but far too little for another colour to pass.
    EXPECT_NEAR(unit.r, knight.r, 6);
    EXPECT_NEAR(unit.g, knight.g, 6);
    EXPECT_NEAR(unit.b, knight.b, 6);
    // White text: the name near the top, the count at the bottom; none at the sides between them.
    EXPECT_GT(LitPixels(picture, Width / 2 - 100, Height / 2 + 130, Width / 2 + 100, Height / 2 + 170), 20);
    // With the origin at the bottom left this is x 212 to 267 and y 12 to 67, a small box around
    // the count. The name's band above covers y 370 to 409.
    EXPECT_GT(LitPixels(picture, Width / 2 - 28, Height / 2 - 228, Width / 2 + 28, Height / 2 - 172), 10);
    // The left edge at mid height, x 0 to 39 and y 220 to 259, must hold no white pixel at all.
    // This catches a picture that is white everywhere, which would pass the two checks before it.
    EXPECT_EQ(LitPixels(picture, 0, Height / 2 - 20, 40, Height / 2 + 20), 0);

    const auto file = std::filesystem::path(ZV_BINARY_DIR) / "matching-countdown.png";
    std::string error;
    // The expectations above don't end the test when they fail, so the picture is still written
    // then and can be looked at.
    EXPECT_TRUE(backend->SaveScreenshot(file.string(), &error)) << error;
}

}  // namespace
