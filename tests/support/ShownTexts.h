#pragma once
// The texts a person sees, read from the engine: every active and enabled Text of the loaded
// scenes with content and some opacity, with its path. RawKeyTexts picks those that show a text
// key instead of its text: a key the table holds, or a text of the key form (Word_Word) that the
// table lacks.

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/engine/ui/Graphic.h"

#include <functional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

namespace TestSupport {

struct ShownText {
    std::string Path;
    std::string Content;
};

inline std::string ObjectPath(const Platform::Engine::GameObject& object) {
    std::string path = object.Name();
    for (const auto* t = object.GetTransform().Parent(); t != nullptr; t = t->Parent()) {
        path = t->GetGameObject().Name() + "/" + path;
    }
    return path;
}

inline std::vector<ShownText> ShownTexts(const Platform::Engine::Engine& engine) {
    std::vector<ShownText> shown;
    for (const Platform::Engine::Scene* scene : engine.LoadedScenes()) {
        for (const Platform::Engine::GameObject* root : scene->GetRootGameObjects()) {
            for (const auto* text : root->GetComponentsInChildren<Platform::Engine::Text>()) {
                if (!text->IsActiveAndEnabled() || text->GetText().empty() || text->GetColor().a <= 0) continue;
                shown.push_back({ObjectPath(text->GetGameObject()), text->GetText()});
            }
        }
    }
    return shown;
}

// `tableHas` answers whether the string table holds a key.
inline std::vector<ShownText> RawKeyTexts(const Platform::Engine::Engine& engine,
                                          const std::function<bool(std::string_view)>& tableHas) {
    static const std::regex keyForm("^[A-Z][A-Za-z0-9]*_[A-Za-z0-9_]+$");
    std::vector<ShownText> raw;
    for (ShownText& text : ShownTexts(engine)) {
        if (tableHas(text.Content) || std::regex_match(text.Content, keyForm)) raw.push_back(std::move(text));
    }
    return raw;
}

}  // namespace TestSupport
