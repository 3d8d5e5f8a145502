#pragma once
// Least forms of popups the menu and the replay list open before their own areas build them: the
// present box and the rankings. Each keeps what it was opened with, so callers can
// be checked, shows its title and closes on its close button, the back key or a background tap.

#include "collection/CardDetailDialogScene.h"
#include "foundation/Event.h"
#include "frame/CardWidgets.h"
#include "frame/PopupBase.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ui/Widgets.h"
#include "schema/MissionPresentRanking.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace Modules::Menu {

namespace eng = Platform::Engine;

class PresentDialogScene : public eng::Cloneable<PresentDialogScene, Popup0Arg<PresentDialogScene>> {
public:
    static constexpr std::string_view TypeName = "PresentDialogScene";
    eng::ObjectRef<eng::Button> CloseButton;

    // Times opened since the last reset.
    static inline int Opened = 0;

    void PopupSetup() override { ++Opened; }
    void PopupTerminate() override {}
    void OnClickBackground() override { ClosePopup(); }
    static void Register(eng::Engine& engine);

    PresentDialogScene() = default;
    PresentDialogScene(const PresentDialogScene& o) : Cloneable(o), CloseButton(o.CloseButton) {}

protected:
    void Awake() override;
    void RemapReferences(const eng::ReferenceMap& map) override;

private:
    Common::Connection _close;
};

using RankingLists = std::vector<Zorvane::JsonSchema::RankingList>;

class RankingDialogScene
    : public eng::Cloneable<RankingDialogScene,
                            Popup3Arg<RankingDialogScene, RankingLists, RankingLists, std::optional<RankingLists>>> {
public:
    static constexpr std::string_view TypeName = "RankingDialogScene";
    eng::ObjectRef<eng::Button> CloseButton;

    struct Arguments {
        RankingLists Global;
        RankingLists Local;
        std::optional<RankingLists> PrevGlobal;  // none: the server sent no previous season
    };
    // Each opening's lists, oldest first.
    static inline std::vector<Arguments> Received;

    // The current season's global and local lists and the previous season's global one.
    void PopupSetup(RankingLists global, RankingLists local, std::optional<RankingLists> prevGlobal) override {
        Received.push_back({std::move(global), std::move(local), std::move(prevGlobal)});
    }
    void PopupTerminate() override {}
    void OnClickBackground() override { ClosePopup(); }
    static void Register(eng::Engine& engine);

    RankingDialogScene() = default;
    RankingDialogScene(const RankingDialogScene& o) : Cloneable(o), CloseButton(o.CloseButton) {}

protected:
    void Awake() override;
    void RemapReferences(const eng::ReferenceMap& map) override;

private:
    Common::Connection _close;
};

// The card detail is the collection's dialog; callers that name it here reach that one.
using Collection::CardDetailDialogScene;
using Collection::CardDetailDialogSceneArg;

}  // namespace Modules::Menu
