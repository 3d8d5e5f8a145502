#pragma once
// An engine on a manual clock with a captured log, the frame's layers and services reset per test.

#include "foundation/Clock.h"
#include "frame/FrameServices.h"
#include "platform/engine/Engine.h"
#include "platform/engine/input/EventSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace FrameTesting {

namespace eng = Platform::Engine;

// A component with no behaviour.
class Marker : public eng::Cloneable<Marker> {};

class FrameTest : public ::testing::Test {
protected:
    FrameTest() {
        // Every screen, popup and cover camera draws each frame: a small screen keeps the many
        // frames of these tests quick. A test that looks at pixels sets the size it needs.
        engine.GetDevice().SetScreenSize(160, 90);
        Modules::FrameServices::Reset();
        engine.GetLog().SetSink([this](eng::LogType t, std::string_view m) {
            if (t == eng::LogType::Error) {
                errors.emplace_back(m);
            }
        });
    }
    ~FrameTest() override { Modules::FrameServices::Reset(); }

    void Frames(int n, float delta = 0.1f) {
        for (int i = 0; i < n; ++i) {
            engine.Step(delta);
        }
    }
    bool SceneLoaded(const std::string& name) const { return engine.GetSceneByName(name) != nullptr; }

    std::vector<std::string> errors;
    Modules::Common::ManualClock clock;
    eng::Engine engine{clock};
};

}  // namespace FrameTesting
