#pragma once
// The scene content of popups built in code (the menu's, the free-battle ones and others): one
// root object holding the popup, its camera (the popup's root camera, at the front interface depth,
// seeing the first active layer), a canvas in front of it with the dimmed background (the blurred
// picture and the tap catcher that reports to the popup) and the dialog window that the opening
// and closing animations scale. Everything is made on the first active layer; the frame moves the
// layers by display mode.

#include "frame/PopupBase.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Widgets.h"

#include <string>

namespace Modules {

namespace eng = Platform::Engine;

struct DialogLayout {
    // The window of a dialog: most of a landscape phone screen.
    eng::Vector2 WindowSize{700, 420};
    eng::Color WindowColor{0.12f, 0.14f, 0.2f, 1};
    eng::Color ButtonColor{0.25f, 0.45f, 0.75f, 1};
    // The dim over the picture behind, so the window stands out.
    eng::Color BackgroundColor{0, 0, 0, 0.5f};
    int TitleFontSize = 32;
    int TextFontSize = 24;
};

class DialogBuilder {
public:
    // Makes the root object `name` + "Root" with the popup component P (constructed from args).
    template <class P, class... Args>
    static P& Begin(eng::Engine& engine, const std::string& name, DialogBuilder& out, Args&&... args) {
        eng::GameObject& root = out.MakeRoot(engine, name);
        P& popup = root.AddComponent<P>(std::forward<Args>(args)...);
        out.Dress(popup);
        return popup;
    }

    eng::GameObject& Window() const { return *_window; }
    // A rectangle under `parent` (the window when null), its centre at `offset` from the parent's.
    eng::GameObject& Rect(const std::string& name, eng::Vector2 size, eng::Vector2 offset, eng::GameObject* parent = nullptr);
    eng::Text& Label(const std::string& name, eng::Vector2 size, eng::Vector2 offset, int fontSize,
                     eng::GameObject* parent = nullptr);
    // A button with its label; `label` receives the label when given.
    eng::Button& Button(const std::string& name, eng::Vector2 size, eng::Vector2 offset, eng::Text** label = nullptr,
                        eng::GameObject* parent = nullptr);
    // A button that the back key presses.
    eng::Button& CloseButton(const std::string& name, eng::Vector2 size, eng::Vector2 offset, eng::Text** label = nullptr);
    eng::InputField& Field(const std::string& name, eng::Vector2 size, eng::Vector2 offset);
    const DialogLayout& Layout() const { return _layout; }

private:
    eng::GameObject& MakeRoot(eng::Engine& engine, const std::string& name);
    void Dress(PopupBase& popup);
    eng::GameObject& OnLayer(eng::GameObject& o) const;

    DialogLayout _layout;
    eng::Engine* _engine = nullptr;
    eng::GameObject* _root = nullptr;
    eng::GameObject* _window = nullptr;
    int _layer = 0;
};

class CommonDialogTemplate;

// The data-driven dialogs' holder "Template" with its inactive prototype: a window with the title,
// the text, one button or two, and the close button, in the same dress as the code-built popups.
CommonDialogTemplate& BuildCommonDialogTemplate(eng::Engine& engine);

}  // namespace Modules
