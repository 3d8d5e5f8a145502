#pragma once
// The chest dialog: what one chest holds (name, picture, gold range, card count per rarity and the
// chances of special cards) and the way to get at it. From a home slot: start unlocking while no
// chest unlocks; otherwise open now for gems (the price falls one gem per 600 s while this chest
// unlocks, and the dialog closes when its unlocking ends), free once the price is 0, or by a
// rewarded video. From the shop: buy and open for gems. A gem shortage asks "MissingMagicOpal",
// whose second button leads to the gem shop.
//
// Every way that opens the chest closes the dialog and opens the reveal first, then calls the
// player action, whose report fills the reveal.

#include "frame/CardWidgets.h"
#include "frame/CountingTimeText.h"
#include "frame/PopupBase.h"
#include "platform/engine/Engine.h"
#include "platform/engine/anim/Animator.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/Widgets.h"
#include "schema/ChestSlot.h"
#include "schema/Chests.h"
#include "schema/ShopChests.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Modules::Chest {

namespace eng = Platform::Engine;

using OnChestDialogGemPurchaseHandler = std::function<void()>;
using GemPurchaseHandler = OnChestDialogGemPurchaseHandler;

// The info panel with the chances of special cards.
class ChestInfoParameterObject : public eng::Cloneable<ChestInfoParameterObject> {
public:
    static constexpr int DescriptionInHash = eng::Animator::StringToHash("descriptionIn");

    std::array<eng::ObjectRef<eng::Text>, 3> ProbabilityTexts;  // special rare, super rare, ultra rare
    eng::ObjectRef<eng::Animator> OpenAnimation;

    // Nothing for a null row; each chance above 0 shows its row; the panel moves to (0, posY).
    void SetParameter(const Zorvane::JsonSchema::Chests* chestData, float posY);

    ChestInfoParameterObject() = default;
    ChestInfoParameterObject(const ChestInfoParameterObject& o)
        : Cloneable(o), ProbabilityTexts(o.ProbabilityTexts), OpenAnimation(o.OpenAnimation) {}

protected:
    void RemapReferences(const eng::ReferenceMap& map) override {
        for (auto& t : ProbabilityTexts) map.Remap(t);
        map.Remap(OpenAnimation);
    }
};

// "{0}%" of a chance, as the float prints (0.25 -> "0.25%").
std::string ChanceText(float chance);

class ChestDialog
    : public eng::Cloneable<ChestDialog, Popup3Arg<ChestDialog, std::optional<Zorvane::JsonSchema::ShopChests>,
                                                   std::optional<Zorvane::JsonSchema::ChestSlot>, OnChestDialogGemPurchaseHandler>> {
public:
    static constexpr std::string_view TypeName = "ChestDialog";
    static constexpr std::string_view WaitLoopPrefix = "Se_UIBook_WaitLoop";

    // Scene content.
    eng::ObjectRef<eng::Text> ChestNameText;
    eng::ObjectRef<eng::Text> GoldQuantityText;
    eng::ObjectRef<eng::Text> TotalCardQuantityText;
    std::array<eng::ObjectRef<eng::Text>, 5> CardQuantityTexts;  // normal, rare, super rare, ultra rare, special
    eng::ObjectRef<eng::GameObject> StartUnlockButtonObject;
    eng::ObjectRef<eng::Button> StartUnlockButton;
    eng::ObjectRef<eng::Text> StartUnlockButtonValueText;
    eng::ObjectRef<eng::GameObject> OpenChestButtonObject;
    eng::ObjectRef<eng::Button> OpenChestButton;
    eng::ObjectRef<eng::GameObject> OpenChestButtonNoticeTextObject;
    eng::ObjectRef<Common::CountingTimeText> OpenChestButtonValueText;
    eng::ObjectRef<eng::Image> ChestImage;
    eng::ObjectRef<ChestInfoParameterObject> InfoParameterObject;
    eng::ObjectRef<eng::GameObject> CloseInfoObject;
    eng::ObjectRef<eng::Button> InfoButton;
    eng::ObjectRef<eng::Button> CloseInfoButton;
    std::shared_ptr<const Common::ChestSetting> ChestSettings;
    eng::ObjectRef<eng::GameObject> VideoGO;
    eng::ObjectRef<eng::Button> VideoButton;
    eng::ObjectRef<eng::Button> _closeButton;

    void PopupSetup(std::optional<Zorvane::JsonSchema::ShopChests> shopChests,
                    std::optional<Zorvane::JsonSchema::ChestSlot> chestSlot, OnChestDialogGemPurchaseHandler onGemPurchase) override;
    void PopupTerminate() override;
    void OnClickBackground() override { ClosePopup(); }
    void CloseButtonOnClick() { ClosePopup(); }
    void SetUI();

    void StartUnlockButtonOnClick();
    void OpenVideoButtonOnClick();
    void OpenVideoAddConfirm();
    void InfoButtonOnClick();
    void CloseInfoButtonOnClick();
    void PurchaseButtonOnClick();
    void ChestOpenButtonOnClick();
    // The rewarded-video service's events: a closed video or one that could not load opens the chest.
    void OnAdsEvent(const std::string& eventString);

    const std::optional<Zorvane::JsonSchema::ShopChests>& ShopChest() const { return _ShopChest; }
    const std::optional<Zorvane::JsonSchema::ChestSlot>& ChestSlot() const { return _ChestSlot; }
    const OnChestDialogGemPurchaseHandler& OnGemPurchase() const { return _OnGemPurchase; }
    std::optional<std::uint32_t> WaitLoop() const { return _audioObject; }
    // The rarity rows shown by the last SetUI (for the info panel's place).
    int ShownRarityRows() const { return _shownRarityRows; }

    ChestDialog() = default;
    ChestDialog(const ChestDialog& o);

protected:
    void RemapReferences(const eng::ReferenceMap& map) override;

private:
    const Zorvane::JsonSchema::Chests* Row() const;

    std::optional<Zorvane::JsonSchema::ShopChests> _ShopChest;
    std::optional<Zorvane::JsonSchema::ChestSlot> _ChestSlot;
    OnChestDialogGemPurchaseHandler _OnGemPurchase;
    std::optional<std::uint32_t> _audioObject;
    int _shownRarityRows = 0;
    bool _terminated = false;
    Common::Connection _countLimit;
    Common::Connection _openClick;
    std::vector<Common::Connection> _clicks;
};

}  // namespace Modules::Chest
