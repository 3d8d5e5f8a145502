/*
 * Sets up the stage for the UI tests: a booted engine, an overlay canvas and a pointer to tap and
 * drag with. The helpers build on one another, from a bare rectangle to an image to a button, and
 * each returns the new object so a test can add more to it.
 */
#pragma once
// A 200 x 100 screen with one overlay canvas, and helpers that make UI rectangles under it.

#include "../EngineFixture.h"
#include "platform/engine/input/EventSystem.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Widgets.h"

namespace EngineTesting {

class UiTest : public EngineTest {
protected:
    UiTest() {
        // Set before the canvas exists, so that it is laid out at this size from the start.
        engine.GetDevice().SetScreenSize(200, 100);
        BootWith([](eng::Engine&, eng::Scene&) {});
        canvas = &MakeCanvas("Canvas", nullptr);
    }
    // Without a camera the canvas is an overlay, with world units equal to screen pixels.
    eng::GameObject& MakeCanvas(const std::string& name, eng::Camera* camera) {
        eng::GameObject& o = engine.CreateGameObject(name);
        o.AddComponent<eng::RectTransform>();
        o.AddComponent<eng::Canvas>().SetWorldCamera(camera);
        return o;
    }
    // A rectangle of `size` whose centre sits `offset` from the centre of the parent.
    eng::GameObject& MakeRect(const std::string& name, eng::GameObject& parent, eng::Vector2 size,
                              eng::Vector2 offset = {0, 0}) {
        eng::GameObject& o = engine.CreateGameObject(name, &parent.GetTransform());
        auto& r = o.AddComponent<eng::RectTransform>();
        r.SetSizeDelta(size);
        // Counts from the centre because a new rectangle's anchors and pivot are in the middle; a
        // test that changes them changes what the offset means.
        r.SetAnchoredPosition(offset);
        return o;
    }
    eng::GameObject& MakeImage(const std::string& name, eng::GameObject& parent, eng::Vector2 size,
                               eng::Vector2 offset = {0, 0}) {
        eng::GameObject& o = MakeRect(name, parent, size, offset);
        o.AddComponent<eng::Image>();
        return o;
    }
    eng::GameObject& MakeButton(const std::string& name, eng::GameObject& parent, eng::Vector2 size,
                                eng::Vector2 offset, int* clicks) {
        eng::GameObject& o = MakeImage(name, parent, size, offset);
        auto& b = o.AddComponent<eng::Button>();
        // `clicks` is kept as a pointer, so the counter must outlive the last click on the button.
        connections.push_back(b.OnClick().Connect([clicks] { ++*clicks; }));
        return o;
    }
    eng::EventSystem& Events() { return engine.Extension<eng::EventSystem>(); }

    eng::GameObject* canvas = nullptr;
    eng::PointerDriver pointer{engine};
    std::vector<Modules::Common::Connection> connections;
};

}  // namespace EngineTesting
