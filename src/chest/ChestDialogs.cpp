/*
 * Sets up the chest dialog and the chest reveal popup and registers a scene for each. The reveal
 * has two inputs that may come in either order: the loaded popup and the contents of the opened
 * chest. A Request joins them, holding the contents until the popup exists and is set up, and
 * writing them straight to its Result after that.
 */
#include "chest/ChestDialogs.h"

#include "frame/menu/MenuServices.h"
#include "frame/DialogContent.h"

namespace Modules::Chest {

void ChestDialog::PopupSetup(std::optional<Zorvane::JsonSchema::ShopChests> shopChest,
                             std::optional<Zorvane::JsonSchema::ChestSlot> slot, GemPurchaseHandler onGem) {
    ShopChest = std::move(shopChest);
    ChestSlot = std::move(slot);
    OnGemPurchase = std::move(onGem);
    if (_closeButton) _closeClick = _closeButton->OnClick().Connect([this] { ClosePopup(); });
}

void ChestOpenDialogScene::Request::SetupAfterChestOpenAPI(std::int32_t gem, std::int32_t gold,
                                                           const std::map<std::int32_t, std::int32_t>* cards) {
    // The cards are copied because the pointer belongs to the caller; a null pointer gives an
    // empty map.
    Contents contents{gem, gold, cards != nullptr ? *cards : std::map<std::int32_t, std::int32_t>{}};
    if (_popup && _popup->IsSetup) {
        _popup->Result = std::move(contents);
        return;
    }
    _pending = std::move(contents);
}

std::shared_ptr<ChestOpenDialogScene::Request> ChestOpenDialogScene::Popup(std::int32_t chestType) {
    auto request = std::make_shared<Request>();
    // The callback holds only a weak reference, so it does not keep the request alive. If the
    // caller has dropped the request by then, the popup is still set up but gets no contents.
    std::weak_ptr<Request> weak = request;
    request->_handle = RequestPopup(TypeName, [weak, chestType](PopupHandler& handle) {
        handle.ForEachRootComponent<ChestOpenDialogScene>([&](ChestOpenDialogScene& popup) {
            popup.Setup(chestType);
            if (auto r = weak.lock()) {
                r->_popup = &popup;
                if (r->_pending) {
                    popup.Result = std::move(r->_pending);
                    // A moved-from optional still counts as filled, so it is cleared by hand.
                    r->_pending.reset();
                }
            }
        });
    });
    if (!request->_handle) return nullptr;
    return request;
}

void ChestOpenDialogScene::Setup(std::int32_t chestType) {
    ChestType = chestType;
    IsSetup = true;
    if (_closeButton) _closeClick = _closeButton->OnClick().Connect([this] { ClosePopup(); });
}

void ChestOpenDialogScene::Start() {
    FlushRequestQueue();
    ReportPopupStart(*this);
}

void ChestOpenDialogScene::OnDestroy() {
    // Cleared only if it still points here, so a newer instance keeps its place.
    if (_Instance.Get() == this) _Instance = nullptr;
    PopupBase::OnDestroy();
}

void RegisterChestScenes(eng::Engine& engine) {
    engine.RegisterScene(PopupBase::TypeNameToPopupName(ChestDialog::TypeName), [](eng::Engine& e, eng::Scene&) {
        DialogBuilder b;
        auto& popup = DialogBuilder::Begin<ChestDialog>(e, "ChestDialog", b);
        b.Label("Title", {640, 60}, {0, 160}, b.Layout().TitleFontSize).SetText(MenuServices::GetText("Chest_Title"));
        popup._closeButton = &b.CloseButton("CloseButton", {60, 60}, {320, 180});
    });
    engine.RegisterScene(PopupBase::TypeNameToPopupName(ChestOpenDialogScene::TypeName), [](eng::Engine& e, eng::Scene&) {
        DialogBuilder b;
        auto& popup = DialogBuilder::Begin<ChestOpenDialogScene>(e, "ChestOpenDialogScene", b);
        popup._closeButton = &b.CloseButton("CloseButton", {60, 60}, {320, 180});
    });
}

}  // namespace Modules::Chest
