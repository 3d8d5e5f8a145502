/*
 * Plays the reveal of an opened chest: a book falls, each tap then shows one item, and a summary
 * lists them all at the end. Popup returns a Request that takes the contents, passing them on at
 * once or holding them until the scene has loaded. PopupSetup must run before the contents arrive,
 * because it starts the clock for the fall that SetUIAfterChestOpenAPI measures. That method
 * builds _ItemTypeList, which ShowNext walks with _ShowCount and ShowResultStep walks again with
 * _ShowResultItemCount. Owned counts, levels and totals are read from the player data at the
 * moment they are shown.
 */
#include "chest/ChestOpenDialogScene.h"

#include "chest/ChestServices.h"
#include "foundation/Log.h"
#include "frame/CardWidgets.h"
#include "frame/SceneObjectUtilities.h"
#include "frame/menu/MenuServices.h"
#include "masterdata/MasterData.h"
#include "playerdata/PlayerDataManager.h"
#include "prefs/PlayerPrefs.h"
#include "platform/engine/ui/RectTransform.h"
#include "unit_models/ModelLoader.h"

#include <algorithm>

namespace Modules::Chest {

namespace JS = Zorvane::JsonSchema;

namespace {

// Returns null while there is no manager or it has no data; callers then show 0 for totals and
// treat cards as not owned.
PlayerData* Store() {
    PlayerDataManager* manager = PlayerDataManager::Instance();
    return manager != nullptr ? manager->PlayerData.get() : nullptr;
}

// Null means that the master data is not there or does not know the card. The pointer refers to
// the master's own row, so callers must not keep it or free it.
const JS::Card* CardRow(std::int32_t cardId) {
    const MasterData* master = MasterData::Instance();
    return master != nullptr && master->CardDefList() ? master->CardDefList()->GetCardByCardId(cardId) : nullptr;
}

// The copies the next level asks, or none at the top level (no row, or a row without its common part).
std::optional<std::int32_t> NextLevelCopies(std::int32_t level, std::int32_t rarity) {
    const MasterData* master = MasterData::Instance();
    if (master == nullptr || !master->CardLevelInfoList()) return std::nullopt;
    // The row is looked up by the level to be reached, so callers pass the current level plus 1.
    const auto* row = master->CardLevelInfoList()->Get(level, rarity);
    if (row == nullptr || !row->Common) return std::nullopt;
    return row->Common->CardQuantity;
}

bool IsNewCard(std::int32_t cardId) {
    const auto list = PlayerPrefs::NewCardIdList();
    return std::find(list.begin(), list.end(), cardId) != list.end();
}

std::string Possession(std::int32_t n) { return MenuServices::Format("Common_Possession", {std::to_string(n)}); }

void SetActive(const eng::ObjectRef<eng::GameObject>& o, bool active) {
    if (o) o->SetActive(active);
}

}  // namespace

// ---- summary item --------------------------------------------------------------------------------

ChestOpenResultItem::ChestOpenResultItem(const ChestOpenResultItem& o)
    : Cloneable(o), _gemGo(o._gemGo), _goldGo(o._goldGo), _cardGo(o._cardGo), _gemNumText(o._gemNumText),
      _goldNumText(o._goldNumText), _cardIconImage(o._cardIconImage), _cardCostText(o._cardCostText),
      _cardNewIconObject(o._cardNewIconObject), _cardLevelUpIconObject(o._cardLevelUpIconObject), _cardNumText(o._cardNumText),
      _chacheAnimator(o._chacheAnimator) {}

// A copied item at first still refers to the widgets of its template; this swaps each reference
// for its counterpart in the clone. A reference field added to the class needs a line here and in
// the copy constructor, or every summary item will write to the template's widget.
void ChestOpenResultItem::RemapReferences(const eng::ReferenceMap& map) {
    map.Remap(_gemGo);
    map.Remap(_goldGo);
    map.Remap(_cardGo);
    map.Remap(_gemNumText);
    map.Remap(_goldNumText);
    map.Remap(_cardIconImage);
    map.Remap(_cardCostText);
    map.Remap(_cardNewIconObject);
    map.Remap(_cardLevelUpIconObject);
    map.Remap(_cardNumText);
    map.Remap(_chacheAnimator);
}

// Shows one variant and hides the other two. Passing null hides all three, because a variant that
// exists never equals null.
void ChestOpenResultItem::ShowOnly(eng::GameObject* variant) {
    for (eng::GameObject* o : {_gemGo.Get(), _goldGo.Get(), _cardGo.Get()}) {
        if (o != nullptr) o->SetActive(o == variant);
    }
}

void ChestOpenResultItem::SetupGem(std::int32_t gemNum) {
    ShowOnly(_gemGo.Get());
    if (_gemNumText) _gemNumText->SetText(Possession(gemNum));
}

void ChestOpenResultItem::SetupGold(std::int32_t goldNum) {
    ShowOnly(_goldGo.Get());
    if (_goldNumText) _goldNumText->SetText(Possession(goldNum));
}

void ChestOpenResultItem::SetupCard(std::int32_t cardId, std::int32_t cardNum) {
    const JS::Card* card = CardRow(cardId);
    // The item stays in place but empty, so the other entries keep their positions.
    if (card == nullptr) {
        Common::Log::Warning("ChestOpenResultItem: card " + std::to_string(cardId) + " has no master row; not shown");
        ShowOnly(nullptr);
        return;
    }
    PlayerData* store = Store();
    const CardInfo* owned = store != nullptr ? store->GetCardByCardId(cardId) : nullptr;
    ShowOnly(_cardGo.Get());
    if (_cardIconImage) _cardIconImage->SetSprite(ChestServices::HandSprite(card->DevCardName.value_or("")));
    if (_cardNumText) _cardNumText->SetText(Possession(cardNum));
    if (_cardCostText) _cardCostText->SetText(std::to_string(card->Cost));
    const std::int32_t count = owned != nullptr ? owned->Count() : 0;
    // Besides being on the new-card list, all owned copies must come from this chest. With 3
    // copies owned and 3 in the chest the badge shows; with 5 owned and 3 in the chest, 2 were
    // there before, so it does not. This relies on the player data already including the contents.
    if (_cardNewIconObject) _cardNewIconObject->SetActive(owned != nullptr && IsNewCard(cardId) && count == cardNum);
    // The check for an owned card comes first because the level is read through that pointer.
    const bool hasNext = owned != nullptr && NextLevelCopies(owned->PlayerData->Level + 1, static_cast<std::int32_t>(card->RarityId));
    // The badge needs a next level to exist and enough copies for it: with 10 needed, 10 owned
    // shows it and 9 does not. A need of 0 or less never shows it.
    const bool levelUp = hasNext && owned->NumberToNextLevel > 0 && count >= owned->NumberToNextLevel;
    if (_cardLevelUpIconObject) _cardLevelUpIconObject->SetActive(levelUp);
}

// Call it after one of the Setup methods, so that the item does not appear empty. The template is
// inactive, so the object is turned on before its animation is started from the beginning.
void ChestOpenResultItem::Popup() {
    GetGameObject().SetActive(true);
    if (_chacheAnimator) _chacheAnimator->Play(ItemAppearHash, 0, 0.0f);
}

// ---- the reveal ----------------------------------------------------------------------------------

void ChestOpenDialogScene::Request::SetupAfterChestOpenAPI(std::int32_t gem, std::int32_t gold,
                                                           const std::map<std::int32_t, std::int32_t>* cards) {
    // Once the popup is known, the contents go straight to it and nothing is stored.
    if (_popup) {
        _popup->SetupAfterChestOpenAPI(gem, gold, cards);
        return;
    }
    // The map is copied because the caller's pointer need not outlive this call. A second report
    // before the load replaces the first.
    _pending = Contents{gem, gold, cards != nullptr ? *cards : std::map<std::int32_t, std::int32_t>{}};
}

std::shared_ptr<ChestOpenDialogScene::Request> ChestOpenDialogScene::Popup(std::int32_t chestType) {
    auto request = std::make_shared<Request>();
    // The set-up holds the request: a report that came before the load (a refusal answers at once,
    // and its caller may drop the request then) still reaches the popup.
    auto handle = RequestPopup(TypeName, [request, chestType](PopupHandler& h) {
        h.ForEachRootComponent<ChestOpenDialogScene>([&](ChestOpenDialogScene& popup) {
            // Set-up goes before the stored contents are handed over, since it hides the panels
            // and starts the fall; in the other order it would hide an item already shown.
            popup.PopupSetup(chestType);
            request->_popup = &popup;
            if (request->_pending) {
                // The contents are moved out and the store cleared before the call, so they are
                // delivered once. The local copy keeps the card map alive while the popup reads it
                // through a pointer.
                const Request::Contents contents = std::move(*request->_pending);
                request->_pending.reset();
                popup.SetupAfterChestOpenAPI(contents.Gem, contents.Gold, &contents.Cards);
            }
        });
    });
    // A null result tells the caller that the popup could not be requested.
    if (!handle) return nullptr;
    request->_handle = handle;
    return request;
}

// Copies the links to widgets and the settings listed here. Button connections, timers and the
// progress of a reveal are left out, since they belong to the popup that made them.
ChestOpenDialogScene::ChestOpenDialogScene(const ChestOpenDialogScene& o)
    : Cloneable(o), GemAnimationObject(o.GemAnimationObject), GemQuantityText(o.GemQuantityText), GemTotalText(o.GemTotalText),
      GoldAnimationObject(o.GoldAnimationObject), GoldQuantityText(o.GoldQuantityText), GoldTotalText(o.GoldTotalText),
      CardAnimationObject(o.CardAnimationObject), CardIconImage(o.CardIconImage), CardCostText(o.CardCostText),
      NewIconObject(o.NewIconObject), CardQuantityText(o.CardQuantityText), CardNameText(o.CardNameText),
      CardTypeText(o.CardTypeText), CardRarityText(o.CardRarityText), CardLevelText(o.CardLevelText), CardSlider(o.CardSlider),
      CardSliderText(o.CardSliderText), CardSliderImage(o.CardSliderImage), CardSliderSprite(o.CardSliderSprite),
      CardSliderFullSprite(o.CardSliderFullSprite), CardSliderAnimator(o.CardSliderAnimator),
      NextItemButtonObject(o.NextItemButtonObject), NextItemButton(o.NextItemButton), CloseButtonObject(o.CloseButtonObject),
      _closeButton(o._closeButton), ModelControl(o.ModelControl), BookOpenParticle(o.BookOpenParticle),
      BookOpenCardRareParticle(o.BookOpenCardRareParticle), BookOpenCardSuperRareParticle(o.BookOpenCardSuperRareParticle),
      BookOpenCardUltraRareParticle(o.BookOpenCardUltraRareParticle), ShowResultItemInterval(o.ShowResultItemInterval),
      ResultItem(o.ResultItem), ResultItemContentTransform(o.ResultItemContentTransform),
      ChestItemCounAnimator(o.ChestItemCounAnimator), ChestItemCountText(o.ChestItemCountText),
      ChestOpenAnimator(o.ChestOpenAnimator), _animationSoundParameter(o._animationSoundParameter),
      RarityNameColors(o.RarityNameColors), DefaultRarityColor(o.DefaultRarityColor) {}

// Does for the popup what the summary item does for itself, after the base class has handled its
// own references. Each loop takes fields of a single type, so a new field goes into the list that
// matches its type. The slider sprites are shared assets and not part of the cloned tree, so they
// need no remapping.
void ChestOpenDialogScene::RemapReferences(const eng::ReferenceMap& map) {
    Cloneable::RemapReferences(map);
    for (auto* ref : {&GemAnimationObject, &GoldAnimationObject, &CardAnimationObject, &NewIconObject, &NextItemButtonObject,
                      &CloseButtonObject, &ModelControl, &ResultItem, &ResultItemContentTransform}) {
        map.Remap(*ref);
    }
    for (auto* ref : {&GemQuantityText, &GemTotalText, &GoldQuantityText, &GoldTotalText, &CardCostText, &CardQuantityText,
                      &CardNameText, &CardTypeText, &CardRarityText, &CardLevelText, &CardSliderText, &ChestItemCountText}) {
        map.Remap(*ref);
    }
    for (auto* ref : {&BookOpenParticle, &BookOpenCardRareParticle, &BookOpenCardSuperRareParticle, &BookOpenCardUltraRareParticle}) {
        map.Remap(*ref);
    }
    for (auto* ref : {&CardSliderAnimator, &ChestItemCounAnimator, &ChestOpenAnimator}) map.Remap(*ref);
    map.Remap(CardIconImage);
    map.Remap(CardSliderImage);
    map.Remap(CardSlider);
    map.Remap(NextItemButton);
    map.Remap(_closeButton);
    map.Remap(_animationSoundParameter);
}

// Unscaled time, so slowing or pausing the game's time scale does not change how long the fall is
// measured to take.
double ChestOpenDialogScene::Now() const { return GetEngine().GetTime().UnscaledTimeSinceStart(); }

void ChestOpenDialogScene::Start() {
    FlushRequestQueue();
    ReportPopupStart(*this);
}

void ChestOpenDialogScene::OnDestroy() {
    // Another popup may have become the current instance by now; its entry must not be erased.
    if (_Instance.Get() == this) _Instance = nullptr;
    PopupBase::OnDestroy();
    // The book's bundles go with the screen that showed them.
    if (_madeBook) UnitModels::ModelLoader::UnloadAllAssetBundles();
}

// Prepares the popup before its contents are known. It lowers the music, which PopupTerminate
// brings back, connects the buttons and hides everything that belongs to a single item. SetUI
// comes last and starts the fall.
void ChestOpenDialogScene::PopupSetup(std::int32_t chestType) {
    ChestServices::BgmVolume(ChestServices::LoweredBgmVolume());
    if (_closeButton) _closeClick = _closeButton->OnClick().Connect([this] { CloseButtonOnClick(); });
    if (NextItemButton) _nextClick = NextItemButton->OnClick().Connect([this] { ShowNext(); });
    for (const auto* o : {&NextItemButtonObject, &CloseButtonObject, &GemAnimationObject, &GoldAnimationObject, &CardAnimationObject}) {
        SetActive(*o, false);
    }
    // Handled apart from the loop because the popup holds the counter by its animator and not by
    // its GameObject.
    if (ChestItemCounAnimator) ChestItemCounAnimator->GetGameObject().SetActive(false);
    SetUI(chestType);
}

void ChestOpenDialogScene::SetUI(std::int32_t chestType) {
    _ChestType = chestType;
    // With no place for the model or no loader there is simply no book. The reveal still runs, as
    // later calls to the book check _BookBehaivior first.
    if (ModelControl && UnitModels::ModelLoader::Instance() != nullptr) {
        if (eng::GameObject* book = UnitModels::ModelLoader::InstantiateBook(&ModelControl->GetTransform())) {
            // Set as soon as the book exists, even if it turns out to lack the behaviour
            // component, so that OnDestroy still unloads its bundles.
            _madeBook = true;
            // A new child does not take over its parent's layer, so the layer is set on the whole
            // model tree to match the object that holds it.
            SceneObjectUtilities::SetLayerRecursively(book->GetTransform(), ModelControl->Layer());
            _BookBehaivior = book->GetComponent<UnitModels::BookBehaivior>();
            if (_BookBehaivior) {
                _BookBehaivior->Setup(chestType);
                _BookBehaivior->PlayFall();
            }
        }
    }
    // The clock starts even when no book was made, so the contents wait equally long in both
    // cases.
    _fallAnimeStart = Now();
}

void ChestOpenDialogScene::SetupAfterChestOpenAPI(std::int32_t gemCount, std::int32_t goldCount,
                                                  const std::map<std::int32_t, std::int32_t>* cards) {
    SetUIAfterChestOpenAPI(gemCount, goldCount, cards);
}

void ChestOpenDialogScene::SetUIAfterChestOpenAPI(std::int32_t gemCount, std::int32_t goldCount,
                                                  const std::map<std::int32_t, std::int32_t>* cards) {
    // Everything from an earlier report is reset, so the sequence starts from its first item.
    _ShowCount = 0;
    _GemCount = gemCount;
    _GoldCount = goldCount;
    _Cards.clear();
    if (cards != nullptr) {
        for (const auto& [cardId, count] : *cards) {
            // A card the master does not know cannot be drawn; the rest of the chest still shows.
            if (CardRow(cardId) == nullptr) {
                Common::Log::Warning("ChestOpenDialogScene: card " + std::to_string(cardId) + " has no master row; not shown");
                continue;
            }
            // Cards keep the order of the map, which is by ascending card id.
            _Cards.emplace_back(cardId, count);
        }
    }
    _ItemTypeList.clear();
    // Counts the entries that stand before the first card, and so turns a position in the sequence
    // into an index in _Cards. With gems, gold and two cards the list is Gem, Gold, Card, Card and
    // the start is 2, so position 3 is _Cards[1]. Without gems the start is 1. Amounts of 0 or
    // less get no entry.
    _CardStartIndex = 0;
    if (gemCount > 0) {
        _ItemTypeList.push_back(ItemType::Gem);
        ++_CardStartIndex;
    }
    if (goldCount > 0) {
        _ItemTypeList.push_back(ItemType::Gold);
        ++_CardStartIndex;
    }
    // Uses the filtered _Cards and not the incoming map, so there are exactly as many card entries
    // as cards that can be drawn.
    for (std::size_t i = 0; i < _Cards.size(); ++i) _ItemTypeList.push_back(ItemType::Card);
    _hasContents = true;

    // The part of the fall still to come. If FallSeconds were 2 and the contents came after 0.5
    // seconds, x would be 1.5 and the first item would wait that long. If they come after the fall
    // has ended, x is 0 or less and the item shows at once.
    const double x = FallSeconds - (Now() - _fallAnimeStart);
    if (x > 0) {
        _fallTimer = GetEngine().After(x, this, [this] {
            _fallAnimeFinished = true;
            ShowNext();
        });
        return;
    }
    _fallAnimeFinished = true;
    ShowNext();
}

// Rarity ids start at 1 and the list at 0. With five colours, ids 1 to 5 give a colour, while 0 or
// 6 gives the default.
eng::Color ChestOpenDialogScene::RarityColor(std::int32_t rarityId) const {
    if (rarityId < 1 || static_cast<std::size_t>(rarityId) > RarityNameColors.size()) return DefaultRarityColor;
    return RarityNameColors[static_cast<std::size_t>(rarityId - 1)];
}

// Maps the rarity to 0 to 3: id 1 gives 0 and id 4 gives 3, while anything outside is held at the
// nearest end, so 5 also gives 3.
std::int32_t ChestOpenDialogScene::SoundParameterOf(std::int32_t rarityId) { return std::clamp(rarityId - 1, 0, 3); }

// A rarity without a key gives an empty label instead of a lookup with an empty key.
std::string ChestOpenDialogScene::GetRealityString(std::int32_t rarityId) {
    const std::string key = Common::CardSetting::GetRealityKey(rarityId);
    return key.empty() ? std::string() : MenuServices::GetText(key);
}

// Moves the reveal on by one step. The first call comes when the fall has ended and the later ones
// from taps on NextItemButton. It clears the previous item, then shows the next one or, when none
// is left, the summary.
void ChestOpenDialogScene::ShowNext() {
    if (!_fallAnimeFinished) return;
    for (const auto* o : {&NextItemButtonObject, &CloseButtonObject, &GoldAnimationObject, &GemAnimationObject, &CardAnimationObject}) {
        SetActive(*o, false);
    }
    // Stops the burst of the previous card so that it does not run on under the next item.
    if (_CurrentBookOpenCardParticle) _CurrentBookOpenCardParticle->Stop();
    const auto items = static_cast<std::int32_t>(_ItemTypeList.size());
    // An empty chest has 0 items and goes straight to the summary, where it can be closed.
    if (_ShowCount >= items) {
        ShowResult();
        if (ChestItemCounAnimator) ChestItemCounAnimator->GetGameObject().SetActive(false);
        SetActive(CloseButtonObject, true);
        return;
    }
    PlayerData* store = Store();
    switch (_ItemTypeList[static_cast<std::size_t>(_ShowCount)]) {
        case ItemType::Card: {
            const auto& [cardId, count] = _Cards[static_cast<std::size_t>(_ShowCount - _CardStartIndex)];
            ShowCard(cardId, count);
            break;
        }
        case ItemType::Gold:
            SetActive(GoldAnimationObject, true);
            if (GoldQuantityText) GoldQuantityText->SetText(Possession(_GoldCount));
            // This is the balance held in the player data, not a sum worked out here; the gem
            // total below is read in the same way.
            if (GoldTotalText) GoldTotalText->SetText(std::to_string(store != nullptr ? store->Gold() : 0));
            if (ChestOpenAnimator) ChestOpenAnimator->Play(GoldOpenHash, -1, 0.0f);
            break;
        case ItemType::Gem:
            SetActive(GemAnimationObject, true);
            if (GemQuantityText) GemQuantityText->SetText(Possession(_GemCount));
            if (GemTotalText) GemTotalText->SetText(std::to_string(store != nullptr ? store->Gem() : 0));
            if (ChestOpenAnimator) ChestOpenAnimator->Play(MagicOpalOpenHash, -1, 0.0f);
            break;
    }
    if (ChestItemCounAnimator) {
        ChestItemCounAnimator->GetGameObject().SetActive(true);
        ChestItemCounAnimator->Play(CountDownHash, 0, 0.0f);
    }
    // The number left after this one. It is computed before _ShowCount goes up: with 3 items the
    // counter shows 2, 1 and 0.
    if (ChestItemCountText) ChestItemCountText->SetText(std::to_string(items - _ShowCount - 1));
    if (_BookBehaivior) _BookBehaivior->PlayTurn();
    ++_ShowCount;
    // Shown after the last item as well, since it takes one more tap to reach the summary.
    SetActive(NextItemButtonObject, true);
}

void ChestOpenDialogScene::ShowCard(std::int32_t cardId, std::int32_t count) {
    const JS::Card* card = CardRow(cardId);
    if (card == nullptr) return;  // left out of the sequence already
    PlayerData* store = Store();
    // The card may be missing from the player data. It is then shown as level 1, with the count
    // from the chest and the need for level 2.
    const CardInfo* owned = store != nullptr ? store->GetCardByCardId(cardId) : nullptr;
    const auto rarity = static_cast<std::int32_t>(card->RarityId);
    const std::string devName = card->DevCardName.value_or("");
    SetActive(CardAnimationObject, true);
    if (CardIconImage) CardIconImage->SetSprite(ChestServices::HandSprite(devName));
    if (CardCostText) CardCostText->SetText(std::to_string(card->Cost));
    const std::int32_t ownedCount = owned != nullptr ? owned->Count() : 0;
    // The same rule as for the badge in the summary, so both places agree on which cards are new.
    SetActive(NewIconObject, owned != nullptr && IsNewCard(cardId) && ownedCount == count);
    if (CardQuantityText) CardQuantityText->SetText(Possession(count));
    if (CardNameText) CardNameText->SetText(MenuServices::GetText("CardName_" + devName));
    if (CardTypeText) CardTypeText->SetText("(" + MenuServices::GetText("CharacterType_" + devName) + ")");
    const std::int32_t level = owned != nullptr ? owned->PlayerData->Level : 1;
    const eng::Color colour = RarityColor(rarity);
    if (CardLevelText) {
        CardLevelText->SetText(MenuServices::Format("Common_LevelCount", {std::to_string(level)}));
        CardLevelText->SetColor(colour);
    }
    if (CardRarityText) {
        CardRarityText->SetText(GetRealityString(rarity));
        CardRarityText->SetColor(colour);
    }
    const std::int32_t shownCount = owned != nullptr ? ownedCount : count;
    // None means the top level: the fraction then shows the text for the maximum, and the gauge is
    // full.
    const std::optional<std::int32_t> required = NextLevelCopies(owned != nullptr ? level + 1 : 2, rarity);
    if (required) {
        if (CardSliderText) CardSliderText->SetText(MenuServices::Format("Common_Fraction", {std::to_string(shownCount), std::to_string(*required)}));
        // A row asking no copies is already reached.
        _cardGaugeValue = *required > 0 ? static_cast<float>(shownCount) / static_cast<float>(*required) : 1.0f;
    } else {
        if (CardSliderText) CardSliderText->SetText(MenuServices::Format("Common_Fraction", {std::to_string(shownCount), MenuServices::GetText("CardDeck_Max")}));
        _cardGaugeValue = 1.0f;
    }
    if (CardSlider) CardSlider->SetValue(_cardGaugeValue);
    if (CardSliderImage && CardSliderFillWidth > 0) {
        if (auto* rect = CardSliderImage->GetComponent<eng::RectTransform>()) {
            // The fill is centred on its anchor, so it is moved as well as resized to keep its
            // left edge still. With a full width of 480 and a gauge of 0.25, the width is 120 and
            // x is -180, so the left edge is at -240, just where the track begins. The clamp keeps
            // 12 copies of 10 from running past the track.
            const float width = CardSliderFillWidth * std::clamp(_cardGaugeValue, 0.0f, 1.0f);
            rect->SetSizeDelta({width, rect->SizeDelta().y});
            rect->SetAnchoredPosition({(width - CardSliderFillWidth) / 2, 0});
        }
    }
    // Set before the card animation starts below, so the value for this rarity is in place when it
    // plays.
    if (_animationSoundParameter) {
        _animationSoundParameter->Initialize();
        _animationSoundParameter->Param = SoundParameterOf(rarity);
    }
    // Taken from the unclamped value, so having more copies than needed also counts as full.
    const bool full = _cardGaugeValue >= 1.0f;
    if (CardSliderImage) CardSliderImage->SetSprite(full ? CardSliderFullSprite : CardSliderSprite);
    if (CardSliderAnimator) CardSliderAnimator->SetEnabled(full);
    if (ChestOpenAnimator) ChestOpenAnimator->Play(CharacterOpenHash, -1, 0.0f);
    // Only picks the burst; OnBookOpenCardParticlePlay starts it. Other rarities clear the choice,
    // so that a common card after a rare one does not repeat the rare burst.
    switch (rarity) {
        case 4: _CurrentBookOpenCardParticle = BookOpenCardUltraRareParticle.Get(); break;
        case 3: _CurrentBookOpenCardParticle = BookOpenCardSuperRareParticle.Get(); break;
        case 2: _CurrentBookOpenCardParticle = BookOpenCardRareParticle.Get(); break;
        default: _CurrentBookOpenCardParticle = nullptr; break;
    }
}

void ChestOpenDialogScene::ShowResult() {
    _ShowResultItemCount = 0;
    _inSummary = true;
    if (ChestOpenAnimator) ChestOpenAnimator->Play(ItemListHash, 0, 0.0f);
    if (_BookBehaivior) _BookBehaivior->PlayEnd();
    // With nothing to list no timer is started, and IsWaiting already reports false because 0 of 0
    // items are missing.
    if (_ItemTypeList.empty()) return;
    _summaryTimer = GetEngine().After(ShowResultItemInterval, this, [this] { ShowResultStep(); });
}

// Adds one item to the summary and, while some are left, sets a timer to call itself again. The
// items thus appear one after another, each ShowResultItemInterval after the one before.
void ChestOpenDialogScene::ShowResultStep() {
    const auto index = static_cast<std::size_t>(_ShowResultItemCount);
    if (index >= _ItemTypeList.size() || !ResultItem || !ResultItemContentTransform) return;
    eng::GameObject& copy = GetEngine().Instantiate(*ResultItem, &ResultItemContentTransform->GetTransform());
    if (auto* rect = copy.GetComponent<eng::RectTransform>()) {
        // At least 1, because the number is used as a divisor below.
        const int perRow = std::max(1, ResultItemsPerRow);
        const int n = static_cast<int>(_ItemTypeList.size());
        const int row = static_cast<int>(index) / perRow;
        // The last row may be shorter and is centred on its own. With 6 items and 4 in a row, the
        // first row stands at -1.5, -0.5, 0.5 and 1.5 times the spacing, and the second, with 2
        // items, at -0.5 and 0.5. The rows lie half a spacing above and below the centre.
        const int inRow = std::min(perRow, n - row * perRow);
        const int column = static_cast<int>(index) % perRow;
        rect->SetAnchoredPosition({(static_cast<float>(column) - static_cast<float>(inRow - 1) / 2) * ResultItemSpacing.x,
                                   -static_cast<float>(row) * ResultItemSpacing.y + ResultItemSpacing.y / 2});
    }
    auto* item = copy.GetComponent<ChestOpenResultItem>();
    if (item != nullptr) {
        switch (_ItemTypeList[index]) {
            case ItemType::Card: {
                // The same shift as in ShowNext, so the summary lists the cards in the order they
                // were revealed.
                const auto& [cardId, count] = _Cards[index - static_cast<std::size_t>(_CardStartIndex)];
                item->SetupCard(cardId, count);
                break;
            }
            case ItemType::Gold: item->SetupGold(_GoldCount); break;
            case ItemType::Gem: item->SetupGem(_GemCount); break;
        }
        // The item is filled first and shown after, so it never appears with the template's blank
        // content.
        item->Popup();
        _resultItems.emplace_back(item);
    }
    // Counted even if the copy lacks the item component, so the sequence still moves on to its
    // end.
    ++_ShowResultItemCount;
    if (static_cast<std::size_t>(_ShowResultItemCount) < _ItemTypeList.size()) {
        _summaryTimer = GetEngine().After(ShowResultItemInterval, this, [this] { ShowResultStep(); });
    }
}

// True while the popup is busy by itself: before the contents are there, during the fall, and
// while the summary is still adding items. Between two taps it is false, because the reveal is
// then waiting for the player.
bool ChestOpenDialogScene::IsWaiting() const {
    if (!_hasContents || !_fallAnimeFinished) return true;
    return _inSummary && static_cast<std::size_t>(_ShowResultItemCount) < _ItemTypeList.size();
}

void ChestOpenDialogScene::CloseButtonOnClick() {
    ClosePopup();
    // The tutorial moves on only in the state that AtFirstBattleFinished reports; at other times
    // the button just closes the popup.
    if (AtFirstBattleFinished()) ChestServices::TutorialNextStatusDetail(7);
}

void ChestOpenDialogScene::OnBookOpenParticlePlay() {
    if (BookOpenParticle) BookOpenParticle->Play();
}

// Does nothing for gems, gold or the lowest rarity, as no burst is chosen for them.
void ChestOpenDialogScene::OnBookOpenCardParticlePlay() {
    if (_CurrentBookOpenCardParticle) _CurrentBookOpenCardParticle->Play();
}

// May be called more than once; only the first call acts. It puts the music back to full volume
// after PopupSetup lowered it, and the flag keeps a late second call from changing a volume set
// since then.
void ChestOpenDialogScene::PopupTerminate() {
    if (_terminated) return;
    _terminated = true;
    ChestServices::BgmVolume(1);
}

}  // namespace Modules::Chest
