#pragma once
// The data-driven dialogs' prototype laid out as a person sees it: the popup's own camera and
// canvas, the dimmed background that catches taps outside the window, and the window with the
// one-button row, the two-button row and the close button, each a picture a finger can hit.

#include "frame/CommonDialog.h"
#include "frame/DialogContent.h"
#include "platform/engine/Engine.h"

namespace BattleViewTest {

inline void MakeTappableDialogTemplate(Platform::Engine::Engine& engine) {
    namespace eng = Platform::Engine;
    eng::GameObject& holder = engine.CreateGameObject("Template");
    auto& tmpl = holder.AddComponent<Modules::Template>();
    Modules::DialogBuilder builder;
    auto& dialog = Modules::DialogBuilder::Begin<Modules::CommonDialogTemplate>(engine, "CommonDialog", builder);
    // The window fills most of a small screen; the rows sit in its lower half.
    const float width = static_cast<float>(engine.GetDevice().ScreenWidth());
    const float height = static_cast<float>(engine.GetDevice().ScreenHeight());
    builder.Window().GetComponent<eng::RectTransform>()->SetSizeDelta({width * 0.8f, height * 0.8f});
    const eng::Vector2 button{width * 0.25f, height * 0.15f};
    const float row = -height * 0.25f;
    dialog.TitleText = &builder.Label("Title", {width * 0.7f, height * 0.15f}, {0, height * 0.28f}, 12);
    dialog.MainText = &builder.Label("Main", {width * 0.7f, height * 0.3f}, {0, 0}, 10);
    eng::Text* label = nullptr;
    dialog.Button1 = &builder.Button("Button1", button, {0, row}, &label);
    dialog.Button1Text = label;
    dialog.Button2_1 = &builder.Button("Button2_1", button, {-width * 0.18f, row}, &label);
    dialog.Button2_1Text = label;
    dialog.Button2_2 = &builder.Button("Button2_2", button, {width * 0.18f, row}, &label);
    dialog.Button2_2Text = label;
    dialog.CloseButton = &builder.CloseButton("Close", {height * 0.12f, height * 0.12f}, {width * 0.33f, height * 0.3f});
    dialog.GetTransform().SetParent(&holder.GetTransform(), false);
    tmpl.CommonDialogTemplate = &dialog;
    dialog.GetGameObject().SetActive(false);
}

}  // namespace BattleViewTest
