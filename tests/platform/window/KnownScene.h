#pragma once
// The known 320 x 240 scene the picture and window tests draw, and its pixel helpers.

#include "platform/engine/Engine.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/render/Mesh.h"
#include "platform/engine/render/Renderer.h"
#include "platform/engine/render/SoftwareRenderer.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/RectTransform.h"

#include <cstdlib>
#include <memory>

namespace WindowTesting {

namespace eng = Platform::Engine;
using eng::Color32;

constexpr int Width = 320;
constexpr int Height = 240;

inline bool Near(Color32 a, Color32 b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}
inline bool IsRed(Color32 c) { return c.r > 200 && c.g < 60 && c.b < 60; }
inline bool IsLit(Color32 c) { return c.r > 100 && c.g > 100; }  // white ink over the dark blue clear

// Boots `engine` on a width x height screen with one camera whose world units are pixels, (0, 0)
// the centre, clearing to black, and an empty overlay canvas.
struct PixelStage {
    eng::Camera* camera = nullptr;
    eng::GameObject* canvas = nullptr;
};
inline PixelStage BootPixelStage(eng::Engine& engine, int width, int height) {
    engine.GetDevice().SetScreenSize(width, height);
    engine.RegisterScene("Root", [](eng::Engine&, eng::Scene&) {});
    engine.Boot();
    PixelStage stage;
    stage.camera = &engine.CreateGameObject("Camera").AddComponent<eng::Camera>();
    stage.camera->SetBackgroundColor({0, 0, 0});
    stage.camera->SetOrthographicSize(static_cast<float>(height) / 2.0f);
    stage.camera->GetTransform().SetPosition({0, 0, -10});
    stage.canvas = &engine.CreateGameObject("Overlay");
    stage.canvas->AddComponent<eng::RectTransform>();
    stage.canvas->AddComponent<eng::Canvas>();
    return stage;
}

// The scene. World units are pixels: both cameras look down +z with half a view height of 120, so
// world (0, 0) is the screen's centre (160, 120).
struct KnownScene {
    eng::Camera* field = nullptr;
    eng::Camera* ui = nullptr;
    eng::GameObject* canvas = nullptr;
    eng::Text* text = nullptr;
    eng::RectTransform* textRect = nullptr;

    static constexpr eng::Vector2 RedSize{41.4f, 30.6f};  // edges off the pixel grid
    static constexpr eng::Vector2 RedOffset{-80.3f, 50.2f};

    explicit KnownScene(eng::Engine& engine) {
        engine.GetDevice().SetScreenSize(Width, Height);
        engine.RegisterScene("Root", [](eng::Engine&, eng::Scene&) {});
        engine.Boot();
        field = &MakeCamera(engine, "Field", 0, eng::CameraClearFlags::SolidColor);
        field->SetBackgroundColor({0, 0, 0.5f});
        field->SetCullingMask(1u << 0);
        ui = &MakeCamera(engine, "Ui", 10, eng::CameraClearFlags::Depth);
        ui->SetCullingMask(1u << 5);
        canvas = &engine.CreateGameObject("Canvas");
        canvas->SetLayer(5);
        canvas->AddComponent<eng::RectTransform>();
        canvas->AddComponent<eng::Canvas>().SetWorldCamera(ui);

        MakeRect(engine, "Red", RedSize, RedOffset).AddComponent<eng::Image>().SetColor({1, 0, 0});

        // Red, green, blue corners, wound clockwise on the screen: a front face.
        auto mesh = std::make_shared<eng::Mesh>();
        mesh->SetVertices({{-20, -110, 0}, {40, -10, 0}, {100, -110, 0}});
        mesh->SetColors({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
        mesh->SetTriangles({0, 1, 2});
        eng::GameObject& tri = engine.CreateGameObject("Triangle");
        tri.AddComponent<eng::MeshFilter>().SetMesh(mesh);
        tri.AddComponent<eng::MeshRenderer>();
        // The same triangle wound the other way is a back face.
        auto back = std::make_shared<eng::Mesh>();
        back->SetVertices({{105, -110, 0}, {155, -110, 0}, {130, -60, 0}});
        back->SetColors({{1, 1, 1}, {1, 1, 1}, {1, 1, 1}});
        back->SetTriangles({0, 1, 2});
        eng::GameObject& backFace = engine.CreateGameObject("BackFace");
        backFace.AddComponent<eng::MeshFilter>().SetMesh(back);
        backFace.AddComponent<eng::MeshRenderer>();

        // A 2 x 2 checker (rows from the bottom) shown 80 x 80.
        auto checker = std::make_shared<eng::Texture2D>(2, 2);
        checker->SetPixel(0, 0, {255, 0, 0, 255});
        checker->SetPixel(1, 0, {0, 255, 0, 255});
        checker->SetPixel(0, 1, {0, 0, 255, 255});
        checker->SetPixel(1, 1, {255, 255, 255, 255});
        auto sprite = std::make_shared<eng::Sprite>();
        sprite->texture = checker;
        sprite->rect = {0, 0, 2, 2};
        MakeRect(engine, "Checker", {80, 80}, {100, 60}).AddComponent<eng::Image>().SetSprite(sprite);

        eng::GameObject& label = MakeRect(engine, "Label", {120, 40}, {-70, -10});
        textRect = label.GetComponent<eng::RectTransform>();
        text = &label.AddComponent<eng::Text>();
        text->SetText("HH");
        text->SetFontSize(20);
        text->SetAlignment(eng::TextAnchor::MiddleCenter);

        // Layers and sorting: green under blue where they overlap; yellow on a layer the field
        // camera does not see.
        MakeQuad(engine, "Green", {-130, -90}, {0, 1, 0}, 0, 0);
        MakeQuad(engine, "Blue", {-120, -90}, {0, 0, 1}, 0, 1);
        MakeQuad(engine, "Yellow", {-120, -60}, {1, 1, 0}, 9, 2);
        // Enabled after the blue one but sorted under it.
        MakeQuad(engine, "GreenLate", {-110, -90}, {0, 1, 0}, 0, 0);
    }

    static eng::Camera& MakeCamera(eng::Engine& engine, const char* name, float depth, eng::CameraClearFlags flags) {
        auto& c = engine.CreateGameObject(name).AddComponent<eng::Camera>();
        c.SetDepth(depth);
        c.SetClearFlags(flags);
        c.SetOrthographicSize(Height / 2.0f);
        c.GetTransform().SetPosition({0, 0, -10});
        return c;
    }
    eng::GameObject& MakeRect(eng::Engine& engine, const char* name, eng::Vector2 size, eng::Vector2 offset) {
        eng::GameObject& o = engine.CreateGameObject(name, &canvas->GetTransform());
        o.SetLayer(5);
        auto& r = o.AddComponent<eng::RectTransform>();
        r.SetSizeDelta(size);
        r.SetAnchoredPosition(offset);
        return o;
    }
    // A 20 x 20 flat quad centred at `at`.
    static eng::SpriteRenderer& MakeQuad(eng::Engine& engine, const char* name, eng::Vector2 at, eng::Color color,
                                         int layer, int order) {
        eng::GameObject& o = engine.CreateGameObject(name);
        o.SetLayer(layer);
        o.GetTransform().SetPosition({at.x, at.y, 0});
        auto& r = o.AddComponent<eng::SpriteRenderer>();
        auto sprite = std::make_shared<eng::Sprite>();
        sprite->rect = {0, 0, 2000, 2000};  // 20 x 20 units
        r.SetSprite(sprite);
        r.SetColor(color);
        r.SetSortingOrder(order);
        return r;
    }
};

inline eng::Texture2D ReadScreen(eng::Engine& engine) {
    eng::Texture2D picture(Width, Height);
    engine.Extension<eng::SoftwareRenderer>().ReadScreenPixels(picture, {0, 0, Width, Height}, 0, 0);
    return picture;
}

}  // namespace WindowTesting
