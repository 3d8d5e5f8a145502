/*
 * Runs the chest dialog from setup to teardown. PopupSetup stores either a shop chest or a home
 * slot, connects the buttons and calls SetUI, which picks the buttons and price to show and binds
 * the open button to the purchase or the slot handler. Those handlers and the video path each end
 * in a player action that gets a RevealCompletion callback, so the result reaches the reveal after
 * this dialog has closed. Chest and card details are looked up in the master data each time, and
 * the lookups can come back null. PopupTerminate undoes the sound changes made by PopupSetup.
 */
#include "chest/ChestDialog.h"

#include "actions/PlayerUtilities.h"
#include "chest/ChestOpenDialogScene.h"
#include "chest/ChestServices.h"
#include "foundation/Log.h"
#include "frame/CommonDialog.h"
#include "frame/menu/MenuServices.h"
#include "masterdata/MasterData.h"
#include "playerdata/PlayerDataManager.h"
#include "prefs/PlayerPrefs.h"
#include "services/RewardedAdsInitializer.h"

#include <cmath>
#include <sstream>

namespace Modules::Chest {

namespace JS = Zorvane::JsonSchema;

namespace {

PlayerData* Store() {
    PlayerDataManager* manager = PlayerDataManager::Instance();
    return manager != nullptr ? manager->PlayerData.get() : nullptr;
}

// Without player data the balance reads as 0, so a price above 0 counts as not affordable.
std::int32_t PlayerGems() {
    PlayerData* store = Store();
    return store != nullptr ? store->Gem() : 0;
}

const JS::Chests* ChestRow(std::int32_t chestId) {
    const MasterData* master = MasterData::Instance();
    return master != nullptr && master->ChestList() ? master->ChestList()->GetByChestId(chestId) : nullptr;
}

const JS::Card* CardRow(std::int32_t cardId) {
    const MasterData* master = MasterData::Instance();
    return master != nullptr && master->CardDefList() ? master->CardDefList()->GetCardByCardId(cardId) : nullptr;
}

// An empty date means that the slot's unlocking has not been started; SetUI relies on this to tell
// a counting chest from a waiting one.
std::optional<Common::DateTime> Release(const JS::ChestSlot& slot) {
    return slot.ReleaseDatetime.empty() ? std::nullopt : Common::DateTime::TryParse(slot.ReleaseDatetime);
}

// Looks at all of the player's slots, not just the one in the dialog. A release time equal to now
// no longer counts as unlocking.
bool AnyUnlocking(Common::DateTime now) {
    PlayerData* store = Store();
    if (store == nullptr) return false;
    for (const auto& slot : store->ChestSlots) {
        if (const auto release = Release(slot); release && *release > now) return true;
    }
    return false;
}

std::string Possession(std::int64_t n) { return MenuServices::Format("Common_Possession", {std::to_string(n)}); }

// The reveal's completion: contents into the reveal, then (for slots) the home slots refresh.
PlayerUtilities::ChestCallback RevealCompletion(std::shared_ptr<ChestOpenDialogScene::Request> reveal, bool slotEvent) {
    // The callback owns a share of the reveal request, which keeps it alive until the action
    // reports. The reveal is filled before the slot event is raised, and a shop chest passes
    // slotEvent as false because no home slot changes.
    return [reveal = std::move(reveal), slotEvent](std::int32_t gem, std::int32_t gold, std::int32_t,
                                                    const std::map<std::int32_t, std::int32_t>* cards) {
        if (reveal) reveal->SetupAfterChestOpenAPI(gem, gold, cards);
        if (!slotEvent) return;
        if (PlayerData* store = Store()) store->InvokeOnChestSlotStatusChanged();
    };
}

}  // namespace

// Stream output drops trailing zeros, so 5.0f gives "5%", where std::to_string would give
// "5.000000%".
std::string ChanceText(float chance) {
    std::ostringstream out;
    out << chance << '%';
    return out.str();
}

void ChestInfoParameterObject::SetParameter(const JS::Chests* chestData, float posY) {
    if (chestData == nullptr) return;
    // The order must match ProbabilityTexts, since both are read with the same index.
    const float chances[] = {chestData->SpecialRareProbability, chestData->SpecialSuperProbability, chestData->SpecialUltraProbability};
    for (std::size_t i = 0; i < ProbabilityTexts.size(); ++i) {
        eng::Text* text = ProbabilityTexts[i].Get();
        if (text == nullptr) continue;
        if (chances[i] > 0) text->SetText(ChanceText(chances[i]));
        // The text's parent is the whole row, so label and value disappear together. A hidden row
        // keeps its earlier text.
        if (eng::Transform* row = text->GetTransform().Parent()) row->GetGameObject().SetActive(chances[i] > 0);
    }
    GetTransform().SetLocalPosition({0, posY, 0});
}

// Copies the scene content and settings only. The chests, the purchase handler, the sound handle,
// the connections and _terminated start fresh in a clone, so it needs its own PopupSetup. A new
// scene reference has to be added both here and in RemapReferences.
ChestDialog::ChestDialog(const ChestDialog& o)
    : Cloneable(o), ChestNameText(o.ChestNameText), GoldQuantityText(o.GoldQuantityText),
      TotalCardQuantityText(o.TotalCardQuantityText), CardQuantityTexts(o.CardQuantityTexts),
      StartUnlockButtonObject(o.StartUnlockButtonObject), StartUnlockButton(o.StartUnlockButton),
      StartUnlockButtonValueText(o.StartUnlockButtonValueText), OpenChestButtonObject(o.OpenChestButtonObject),
      OpenChestButton(o.OpenChestButton), OpenChestButtonNoticeTextObject(o.OpenChestButtonNoticeTextObject),
      OpenChestButtonValueText(o.OpenChestButtonValueText), ChestImage(o.ChestImage), InfoParameterObject(o.InfoParameterObject),
      CloseInfoObject(o.CloseInfoObject), InfoButton(o.InfoButton), CloseInfoButton(o.CloseInfoButton),
      ChestSettings(o.ChestSettings), VideoGO(o.VideoGO), VideoButton(o.VideoButton), _closeButton(o._closeButton) {}

// Redirects the copied references through the map, so that a clone drives its own widgets.
// ChestSettings is left out because it is shared data and not a scene object.
void ChestDialog::RemapReferences(const eng::ReferenceMap& map) {
    Cloneable::RemapReferences(map);
    map.Remap(ChestNameText);
    map.Remap(GoldQuantityText);
    map.Remap(TotalCardQuantityText);
    for (auto& t : CardQuantityTexts) map.Remap(t);
    map.Remap(StartUnlockButtonObject);
    map.Remap(StartUnlockButton);
    map.Remap(StartUnlockButtonValueText);
    map.Remap(OpenChestButtonObject);
    map.Remap(OpenChestButton);
    map.Remap(OpenChestButtonNoticeTextObject);
    map.Remap(OpenChestButtonValueText);
    map.Remap(ChestImage);
    map.Remap(InfoParameterObject);
    map.Remap(CloseInfoObject);
    map.Remap(InfoButton);
    map.Remap(CloseInfoButton);
    map.Remap(VideoGO);
    map.Remap(VideoButton);
    map.Remap(_closeButton);
}

// The shop chest wins if both are set. The result is null when neither is set, when the slot has
// no chest id, or when the master data has no match, so callers test it.
const JS::Chests* ChestDialog::Row() const {
    if (_ShopChest) return ChestRow(_ShopChest->ChestId);
    if (_ChestSlot && _ChestSlot->ChestId) return ChestRow(*_ChestSlot->ChestId);
    return nullptr;
}

void ChestDialog::PopupSetup(std::optional<JS::ShopChests> shopChests, std::optional<JS::ChestSlot> chestSlot,
                             OnChestDialogGemPurchaseHandler onGemPurchase) {
    _ShopChest = std::move(shopChests);
    _ChestSlot = std::move(chestSlot);
    _OnGemPurchase = std::move(onGemPurchase);
    // The buttons the editor would bind.
    _clicks.clear();
    if (_closeButton) _clicks.push_back(_closeButton->OnClick().Connect([this] { CloseButtonOnClick(); }));
    if (StartUnlockButton) _clicks.push_back(StartUnlockButton->OnClick().Connect([this] { StartUnlockButtonOnClick(); }));
    if (VideoButton) _clicks.push_back(VideoButton->OnClick().Connect([this] { OpenVideoButtonOnClick(); }));
    if (InfoButton) _clicks.push_back(InfoButton->OnClick().Connect([this] { InfoButtonOnClick(); }));
    if (CloseInfoButton) _clicks.push_back(CloseInfoButton->OnClick().Connect([this] { CloseInfoButtonOnClick(); }));
    // Connected before SetUI, which may start the countdown, so the end of the count finds its
    // handler in place.
    if (OpenChestButtonValueText) _countLimit = OpenChestButtonValueText->OnCountLimit().Connect([this] { ClosePopup(); });
    SetUI();
    ChestServices::BgmVolume(ChestServices::LoweredBgmVolume());
    std::optional<std::int32_t> type;
    // A shop chest carries only an id, so its type comes from the master data, while a slot holds
    // the type itself.
    if (_ShopChest) {
        if (const JS::Chests* row = ChestRow(_ShopChest->ChestId)) type = row->ChestType;
    } else if (_ChestSlot) {
        type = _ChestSlot->ChestType;
    }
    if (!type) return;
    // Sound names count from 0 and chest types from 1: type 2 plays "Se_UIBook_WaitLoop1". The
    // handle is kept so that PopupTerminate can stop the loop.
    _audioObject = ChestServices::Se(std::string(WaitLoopPrefix) + std::to_string(*type - 1));
}

void ChestDialog::SetUI() {
    // Dropped first so that a repeated SetUI does not leave two handlers on the open button, which
    // would run the action twice. With neither chest set, the button stays unbound.
    _openClick.Disconnect();
    if (InfoParameterObject) InfoParameterObject->GetGameObject().SetActive(false);
    if (CloseInfoObject) CloseInfoObject->SetActive(false);
    const JS::Chests* row = Row();
    const std::int32_t gems = PlayerGems();
    Common::CountingTimeText* price = OpenChestButtonValueText.Get();
    // Stops the count before writing, so that a countdown from an earlier SetUI does not go on
    // over a fixed price. The colour shows whether the player's gems cover the cost.
    const auto fixedPrice = [&](std::int32_t cost) {
        if (price == nullptr) return;
        price->StopCount();
        price->ForceSetText(std::to_string(cost), gems >= cost ? price->NormalColor() : price->LackColor());
    };
    if (_ShopChest) {
        if (StartUnlockButtonObject) StartUnlockButtonObject->SetActive(false);
        if (OpenChestButtonNoticeTextObject) OpenChestButtonNoticeTextObject->SetActive(false);
        if (OpenChestButtonObject) OpenChestButtonObject->SetActive(true);
        fixedPrice(_ShopChest->GemPrice);
        if (OpenChestButton) _openClick = OpenChestButton->OnClick().Connect([this] { PurchaseButtonOnClick(); });
    } else if (_ChestSlot) {
        const std::int32_t cost = PlayerUtilities::ChestOpenCost(*_ChestSlot);
        const Common::DateTime now = PlayerPrefs::UtcDateTime();
        // Three cases follow. If this chest has a release time, the price counts down; if only
        // another chest is unlocking, the price is fixed and the notice appears; if none is
        // unlocking, the start button replaces the open button.
        if (AnyUnlocking(now)) {
            if (StartUnlockButtonObject) StartUnlockButtonObject->SetActive(false);
            if (OpenChestButtonObject) OpenChestButtonObject->SetActive(true);
            const auto release = Release(*_ChestSlot);
            if (release) {
                if (OpenChestButtonNoticeTextObject) OpenChestButtonNoticeTextObject->SetActive(false);
                if (price != nullptr) {
                    const double left = (*release - now).TotalSeconds();
                    // Takes the next whole second, so the count does not reach its end before the
                    // chest is released: 89.4 seconds left are shown as 90, and exactly 90 as 91.
                    price->SetValue(static_cast<std::int32_t>(std::floor(left)) + 1);
                    price->StartCount();
                }
            } else {
                if (OpenChestButtonNoticeTextObject) OpenChestButtonNoticeTextObject->SetActive(true);
                fixedPrice(cost);
            }
        } else {
            if (StartUnlockButtonObject) StartUnlockButtonObject->SetActive(true);
            if (OpenChestButtonObject) OpenChestButtonObject->SetActive(false);
            if (OpenChestButtonNoticeTextObject) OpenChestButtonNoticeTextObject->SetActive(false);
            if (StartUnlockButtonValueText && row != nullptr) StartUnlockButtonValueText->SetText(ChestWaitTimeText(row->WaitTime));
        }
        if (OpenChestButton) _openClick = OpenChestButton->OnClick().Connect([this] { ChestOpenButtonOnClick(); });
    }
    if (row == nullptr) return;

    if (ChestImage) {
        // The picture keeps the size laid out for it: our chest pictures are small swatches.
        ChestImage->SetSprite(ChestSettings ? ChestSettings->GetSprite(row->ChestType) : nullptr);
    }
    if (ChestNameText) ChestNameText->SetText(MenuServices::GetText(Common::ChestSetting::GetNameKey(row->ChestType)));
    if (GoldQuantityText) GoldQuantityText->SetText(std::to_string(row->GoldMin) + "~" + std::to_string(row->GoldMax));
    // The first term is widened to 64 bits, so the whole sum is computed without 32-bit overflow.
    const std::int64_t total = std::int64_t{row->CardQuantity} + row->NormalCount + row->RareCount + row->SuperCount + row->UltraCount +
                               row->SpecialCount;
    if (TotalCardQuantityText) TotalCardQuantityText->SetText(Possession(total));

    // A chest can hold a fixed card besides its random ones. An id below 1 means there is none.
    const JS::Card* fixedCard = row->CardId >= 1 ? CardRow(row->CardId) : nullptr;
    const std::int32_t counts[] = {row->NormalCount, row->RareCount, row->SuperCount, row->UltraCount};
    _shownRarityRows = 0;
    for (std::int32_t r = 1; r <= 4; ++r) {
        const std::int32_t count = counts[r - 1];
        // The fixed card's quantity joins the row of its own rarity. With 10 normal, 2 rare and 1
        // fixed card of rarity 3, the rows read 10, 2 and 1, and the ultra rare row is hidden.
        const std::int32_t extra =
            fixedCard != nullptr && static_cast<std::int32_t>(fixedCard->RarityId) == r ? row->CardQuantity : 0;
        const bool shown = extra > 0 || count > 0;
        eng::Text* text = CardQuantityTexts[static_cast<std::size_t>(r - 1)].Get();
        if (shown) {
            ++_shownRarityRows;
            if (text != nullptr) text->SetText(Possession(std::int64_t{count} + extra));
        }
        if (text != nullptr && text->GetTransform().Parent() != nullptr) text->GetTransform().Parent()->GetGameObject().SetActive(shown);
    }
    eng::Text* special = CardQuantityTexts[4].Get();
    // The info panel is placed only when there are special cards to explain. Three shown rarity
    // rows put it at 3 * -32 + 100 = 4, which is why the loop above has to finish counting first.
    if (row->SpecialCount >= 1) {
        if (special != nullptr) special->SetText(Possession(row->SpecialCount));
        // Each shown rarity row moves the panel down by one row.
        if (InfoParameterObject) InfoParameterObject->SetParameter(row, static_cast<float>(_shownRarityRows) * -32.0f + 100.0f);
    }
    if (special != nullptr && special->GetTransform().Parent() != nullptr) {
        special->GetTransform().Parent()->GetGameObject().SetActive(row->SpecialCount >= 1);
    }
    // A shop chest never offers the video; a slot does so only if both the player's setting and
    // the slot allow it.
    if (VideoGO) VideoGO->SetActive(_ChestSlot.has_value() && PlayerPrefs::SettingVideoAdd() && _ChestSlot->IsVideo);
}

void ChestDialog::InfoButtonOnClick() {
    // The panel is made active before its animation is played. CloseInfoObject is switched
    // together with the panel, here, in CloseInfoButtonOnClick and in SetUI.
    if (InfoParameterObject) {
        InfoParameterObject->GetGameObject().SetActive(true);
        if (InfoParameterObject->OpenAnimation) InfoParameterObject->OpenAnimation->Play(ChestInfoParameterObject::DescriptionInHash, 0, 0.0f);
    }
    if (CloseInfoObject) CloseInfoObject->SetActive(true);
}

void ChestDialog::CloseInfoButtonOnClick() {
    if (InfoParameterObject) InfoParameterObject->GetGameObject().SetActive(false);
    if (CloseInfoObject) CloseInfoObject->SetActive(false);
}

void ChestDialog::StartUnlockButtonOnClick() {
    // The lines below still read _ChestSlot and the row after closing, so teardown must leave
    // those members set, as PopupTerminate does.
    ClosePopup();
    const JS::Chests* row = Row();
    if (_ChestSlot && _ChestSlot->PlayerChestSlotId && row != nullptr) {
        PlayerUtilities::BattleChestUnlockStart(*_ChestSlot->PlayerChestSlotId, row->ChestId);
    }
    // Reported whether or not the unlock above was started.
    if (AtFirstBattleFinished()) ChestServices::TutorialNextStatusDetail(3);
}

void ChestDialog::ChestOpenButtonOnClick() {
    if (!_ChestSlot) return;
    const JS::Chests* row = Row();
    // Falls back to the slot's own type when the master data has no row, and to 0 when that is
    // missing too.
    const std::int32_t type = row != nullptr ? row->ChestType : _ChestSlot->ChestType.value_or(0);
    // Asked again at the click, because the price may have fallen since SetUI showed it.
    const std::int32_t cost = PlayerUtilities::ChestOpenCost(*_ChestSlot);
    const JS::ChestSlot slot = *_ChestSlot;
    // A price of 0 skips the gem check and uses the plain opening call instead of the gem one.
    if (cost < 1) {
        ClosePopup();
        auto reveal = ChestOpenDialogScene::Popup(type);
        PlayerUtilities::OpenChestSlot(&slot, false, RevealCompletion(std::move(reveal), true));
        return;
    }
    if (PlayerGems() < cost) {
        // The question can outlive this dialog, so the callback holds an object reference and
        // tests it before use. The chest dialog stays open behind the question and closes only if
        // the player goes on to the gem shop.
        eng::ObjectRef<ChestDialog> self = this;
        CommonDialog::MissingMagicOpal([self](PopupBase& dialog, ButtonCode code) {
            dialog.ClosePopup();
            if (code != ButtonCode::SecondButton) return;
            if (self) self->ClosePopup();
            MenuServices::Shop(ShopElements::Gem);
        });
        return;
    }
    ClosePopup();
    auto reveal = ChestOpenDialogScene::Popup(type);
    PlayerUtilities::OpenChestSlotGem(&slot, cost, RevealCompletion(std::move(reveal), true));
}

void ChestDialog::PurchaseButtonOnClick() {
    if (!_ShopChest) return;
    // Unlike the slot path, this closes the dialog before the gem check, so it is gone in both
    // outcomes.
    ClosePopup();
    if (PlayerGems() < _ShopChest->GemPrice) {
        // Copied into the callback so that the answer does not depend on the closed dialog.
        OnChestDialogGemPurchaseHandler onGem = _OnGemPurchase;
        CommonDialog::MissingMagicOpal([onGem](PopupBase& dialog, ButtonCode code) {
            dialog.ClosePopup();
            if (code == ButtonCode::SecondButton && onGem) onGem();
        });
        return;
    }
    const JS::Chests* row = Row();
    auto reveal = ChestOpenDialogScene::Popup(row != nullptr ? row->ChestType : 0);
    const JS::ShopChests shopChest = *_ShopChest;
    PlayerUtilities::ShopChestPurchase(&shopChest, RevealCompletion(std::move(reveal), false));
}

void ChestDialog::OpenVideoButtonOnClick() {
    // The first use shows an introduction that leads on to the confirmation whichever button is
    // pressed. The flag is set as soon as the introduction is requested, not when it is answered.
    if (PlayerPrefs::FirstTimeVideoAdd() != 0) {
        OpenVideoAddConfirm();
        return;
    }
    eng::ObjectRef<ChestDialog> self = this;
    CommonDialog::MoviePlaybackFirstTime([self](PopupBase& dialog, ButtonCode) {
        dialog.ClosePopup();
        if (self) self->OpenVideoAddConfirm();
    });
    PlayerPrefs::SetFirstTimeVideoAdd(1);
}

void ChestDialog::OpenVideoAddConfirm() {
    eng::ObjectRef<ChestDialog> self = this;
    CommonDialog::MoviePlayback([self](PopupBase& dialog, ButtonCode code) {
        // The second button starts the video and the first only closes the question; other codes
        // leave it open.
        if (code == ButtonCode::SecondButton) {
            dialog.ClosePopup();
            RewardedAdsInitializer* ads = ChestServices::Ads();
            if (ads == nullptr || !self) {
                Common::Log::Warning("ChestDialog: no rewarded-video service");
                return;
            }
            // Set before the video is shown, so that its events find a receiver. The dialog may
            // have closed by the time one arrives, hence the test of self.
            ads->Callback = [self](const std::string& e) {
                if (self) self->OnAdsEvent(e);
            };
            ads->ShowInterstitial();
        } else if (code == ButtonCode::FirstButton) {
            dialog.ClosePopup();
        }
    });
}

void ChestDialog::OnAdsEvent(const std::string& eventString) {
    // Other events pass without effect, so the callback stays set while the video is still
    // running.
    if (eventString != EventString::HiddenRewarded && eventString != EventString::LoadRewardFailed) return;
    ChestServices::Resume();
    if (RewardedAdsInitializer* ads = ChestServices::Ads()) ads->Callback = nullptr;
    if (!_ChestSlot) return;
    const JS::Chests* row = Row();
    // Here the reveal opens and the action is called before the dialog closes, the reverse of the
    // button handlers.
    auto reveal = ChestOpenDialogScene::Popup(row != nullptr ? row->ChestType : _ChestSlot->ChestType.value_or(0));
    const JS::ChestSlot slot = *_ChestSlot;
    PlayerUtilities::OpenChestSlot(&slot, true, RevealCompletion(std::move(reveal), true));
    ClosePopup();
}

void ChestDialog::PopupTerminate() {
    // Makes a second call do nothing, so the music volume is not set again after another dialog
    // may have lowered it.
    if (_terminated) return;
    _terminated = true;
    if (_audioObject) ChestServices::Stop(*_audioObject);
    _audioObject.reset();
    ChestServices::BgmVolume(1);
    // Ends the link to the countdown, so that its end no longer calls ClosePopup on a dialog that
    // is already finished.
    _countLimit.Disconnect();
}

}  // namespace Modules::Chest
