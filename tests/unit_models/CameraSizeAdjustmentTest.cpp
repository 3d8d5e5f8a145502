/*
 * Checks how an orthographic camera is sized so that a reference rectangle in world units stays in
 * view on screens of different shapes. The size is half the visible height: the rectangle's height
 * decides it on wide screens, its width on narrow ones. The fixture makes a camera with the
 * adjustment attached, changes the device's screen size and steps frames, since later changes to
 * screen or scale are picked up by the next frame. Error logs are collected so that tests can
 * count them.
 */
#include "unit_models/CameraSizeAdjustment.h"

#include "foundation/Clock.h"
#include "platform/engine/Engine.h"
#include "platform/engine/render/Camera.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace eng = Platform::Engine;
using Modules::UnitModels::CameraSizeAdjustment;

class CameraSizeTest : public ::testing::Test {
protected:
    CameraSizeTest() {
        // Keeps errors only, and is set before any camera exists so that one reported at creation
        // is caught too.
        engine.GetLog().SetSink([this](eng::LogType type, std::string_view m) {
            if (type == eng::LogType::Error) errors.emplace_back(m);
        });
        engine.RegisterScene("Root", [](eng::Engine&, eng::Scene&) {});
        engine.Boot();
    }
    // The camera is configured before the adjustment is added, because adding it sizes the camera
    // at once. The camera member then points to the newest one; earlier cameras stay in the scene.
    CameraSizeAdjustment& Adjusted(bool orthographic = true, float initialSize = 5) {
        auto& object = engine.CreateGameObject("Camera");
        camera = &object.AddComponent<eng::Camera>();
        camera->SetOrthographic(orthographic);
        camera->SetOrthographicSize(initialSize);
        return object.AddComponent<CameraSizeAdjustment>();
    }
    void Screen(int w, int h) { engine.GetDevice().SetScreenSize(w, h); }

    Modules::Common::ManualClock clock;
    eng::Engine engine{clock};
    eng::Camera* camera = nullptr;
    std::vector<std::string> errors;
};

TEST_F(CameraSizeTest, TheReferenceRectangleFitsByWidthOnTallerScreensAndByHeightOtherwise) {
    struct Case {
        int w, h;
        eng::Vector2 reference;
        float size;
    };
    // The screen's aspect is compared with the rectangle's. 1334x750 is about 1.78, narrower than
    // 20:10, so the width decides: 20 * 750 / 1334 / 2 = 5.62. At 1920x1080 a 10x10 rectangle fits
    // by height, 10 / 2 = 5, and on a square screen both ways give 5.
    const Case cases[] = {
        {1080, 1920, {10, 10}, 10.0f * 1920 / 1080 * 0.5f},
        {1920, 1080, {10, 10}, 5},
        {1000, 1000, {10, 10}, 5},
        {1334, 750, {20, 10}, 20.0f * 750 / 1334 * 0.5f},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.w << "x" << k.h);
        Screen(k.w, k.h);
        auto& adjustment = Adjusted();
        adjustment.referenceWorldSize = k.reference;
        adjustment.UpdateCameraSize(true);
        EXPECT_FLOAT_EQ(camera->OrthographicSize(), k.size);
    }
    EXPECT_NEAR(10.0f * 1920 / 1080 * 0.5f, 8.889f, 1e-3f);
    EXPECT_TRUE(errors.empty());
}

TEST_F(CameraSizeTest, SizesFollowTheScreenAndTheAnimationScaleFromTheNextFrame) {
    Screen(1920, 1080);
    auto& adjustment = Adjusted();
    EXPECT_FLOAT_EQ(camera->OrthographicSize(), 5) << "sized at creation";
    // The scale divides the size, so 5 becomes 2.5, but setting the field alone does nothing until
    // a frame runs.
    adjustment.animationScale = 2;
    EXPECT_FLOAT_EQ(camera->OrthographicSize(), 5);
    engine.Step(0.1f);
    EXPECT_FLOAT_EQ(camera->OrthographicSize(), 2.5f);
    Screen(1080, 1920);
    engine.Step(0.1f);
    EXPECT_NEAR(camera->OrthographicSize(), 8.889f / 2, 1e-3f);
    // Nothing changed: a size set by hand stays.
    camera->SetOrthographicSize(1);
    engine.Step(0.1f);
    EXPECT_FLOAT_EQ(camera->OrthographicSize(), 1);
}

TEST_F(CameraSizeTest, APerspectiveCameraIsReportedOnceAndStillSized) {
    Screen(1920, 1080);
    Adjusted(false);
    // Two frames run so that a report made on every frame would show up as more than one entry.
    engine.Step(0.1f);
    engine.Step(0.1f);
    EXPECT_EQ(errors, (std::vector<std::string>{"Perspective camera not supported."}));
    EXPECT_FLOAT_EQ(camera->OrthographicSize(), 5);
}

TEST_F(CameraSizeTest, AScreenWithoutAreaKeepsTheSizeItHad) {
    Screen(1080, 1920);
    auto& adjustment = Adjusted();
    const float portrait = camera->OrthographicSize();
    ASSERT_NEAR(portrait, 8.889f, 1e-3f);
    // Each kind of empty screen is tried: no area, no width, no height. Fitting by width divides
    // by the screen width, so a zero there must never reach the formula. Both the frame update and
    // the direct call have to hold back.
    for (auto [w, h] : {std::pair{0, 0}, std::pair{0, 1080}, std::pair{1920, 0}}) {
        Screen(w, h);
        engine.Step(0.1f);
        adjustment.UpdateCameraSize(true);
        EXPECT_EQ(camera->OrthographicSize(), portrait) << w << "x" << h;
    }
    Screen(1920, 1080);
    engine.Step(0.1f);
    EXPECT_FLOAT_EQ(camera->OrthographicSize(), 5) << "sized again once the screen has an area";

    Screen(0, 0);
    // The starting size of 3 differs from every size the adjustment would give here, so a camera
    // sized by mistake would be noticed.
    auto& minimised = Adjusted(true, 3);
    EXPECT_EQ(camera->OrthographicSize(), 3) << "a camera made while minimised keeps its own size";
    Screen(1080, 1920);
    engine.Step(0.1f);
    EXPECT_NEAR(camera->OrthographicSize(), 8.889f, 1e-3f);
    // The frame has already sized the camera for this screen, so an update that is not forced
    // leaves the result alone.
    minimised.UpdateCameraSize(false);
    EXPECT_NEAR(camera->OrthographicSize(), 8.889f, 1e-3f);
}

}  // namespace
