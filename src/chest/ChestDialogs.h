#pragma once
// Least forms of the chest popups: the chest dialog keeps its shop chest, slot and gem-purchase
// handler and closes; the chest reveal keeps its chest type and takes the contents an opening
// reported. A report can arrive before the reveal has loaded (the request answers fast, the scene
// loads over frames): the request holds it and hands it over at the reveal's set-up.

#include "frame/PopupBase.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ui/Widgets.h"
#include "schema/ChestSlot.h"
#include "schema/ShopChests.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string_view>

namespace Modules::Chest {

namespace eng = Platform::Engine;

using GemPurchaseHandler = std::function<void()>;

class ChestDialog
    : public eng::Cloneable<ChestDialog, Popup3Arg<ChestDialog, std::optional<Zorvane::JsonSchema::ShopChests>,
                                                   std::optional<Zorvane::JsonSchema::ChestSlot>, GemPurchaseHandler>> {
public:
    static constexpr std::string_view TypeName = "ChestDialog";
    eng::ObjectRef<eng::Button> _closeButton;
    std::optional<Zorvane::JsonSchema::ShopChests> ShopChest;
    std::optional<Zorvane::JsonSchema::ChestSlot> ChestSlot;
    GemPurchaseHandler OnGemPurchase;

    void PopupSetup(std::optional<Zorvane::JsonSchema::ShopChests> shopChest,
                    std::optional<Zorvane::JsonSchema::ChestSlot> slot, GemPurchaseHandler onGem) override;
    void PopupTerminate() override {}
    void OnClickBackground() override { ClosePopup(); }

    ChestDialog() = default;
    ChestDialog(const ChestDialog& o) : Cloneable(o), _closeButton(o._closeButton) {}

protected:
    void RemapReferences(const eng::ReferenceMap& map) override {
        Cloneable::RemapReferences(map);
        map.Remap(_closeButton);
    }

private:
    Common::Connection _closeClick;
};

class ChestOpenDialogScene : public eng::Cloneable<ChestOpenDialogScene, PopupBase> {
public:
    static constexpr std::string_view TypeName = "ChestOpenDialogScene";

    // What one opening gave, as the reveal shows it (experience is not shown).
    struct Contents {
        std::int32_t Gem = 0;
        std::int32_t Gold = 0;
        std::map<std::int32_t, std::int32_t> Cards;  // copies per card id
    };

    // One opened reveal: the popup request and the contents waiting for its set-up.
    class Request {
    public:
        // Hands the contents to the reveal now when it is set up, else at its set-up.
        void SetupAfterChestOpenAPI(std::int32_t gem, std::int32_t gold, const std::map<std::int32_t, std::int32_t>* cards);
        const std::shared_ptr<PopupHandler>& Handle() const { return _handle; }

    private:
        friend class ChestOpenDialogScene;
        std::shared_ptr<PopupHandler> _handle;
        eng::ObjectRef<ChestOpenDialogScene> _popup;
        std::optional<Contents> _pending;
    };

    // Opens the reveal for a chest type; null without a frame controller.
    static std::shared_ptr<Request> Popup(std::int32_t chestType);
    static ChestOpenDialogScene* Instance() { return HeldOrFound(_Instance); }

    std::string_view PopupTypeName() const override { return TypeName; }
    void PopupSetupDirect() override {}
    void PopupTerminate() override {}
    void OnClickBackground() override {}

    std::int32_t ChestType = 0;
    bool IsSetup = false;
    std::optional<Contents> Result;  // the contents once handed over
    eng::ObjectRef<eng::Button> _closeButton;

    ChestOpenDialogScene() = default;
    ChestOpenDialogScene(const ChestOpenDialogScene& o) : Cloneable(o), _closeButton(o._closeButton) {}

protected:
    void Awake() override { _Instance = this; }
    void Start() override;
    void OnDestroy() override;
    void RemapReferences(const eng::ReferenceMap& map) override {
        Cloneable::RemapReferences(map);
        map.Remap(_closeButton);
    }

private:
    void Setup(std::int32_t chestType);
    static inline eng::ObjectRef<ChestOpenDialogScene> _Instance;
    Common::Connection _closeClick;
};

void RegisterChestScenes(eng::Engine& engine);

}  // namespace Modules::Chest
