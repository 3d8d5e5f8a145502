/*
 * Shows the player's active deck, the rest of the owned cards and the locked cards, and writes
 * taps and drops back to the player's data. SceneSetup connects the buttons and calls SetCards,
 * the rebuild that level-ups, deck switches and swaps also go through. SetCards sorts the cards
 * into groups and starts coroutines that fill the icons over several frames; the locked sections
 * follow the first completed collection build. _IsSetCardComplete is lowered while that runs and
 * holds back sorting. Swaps change the stored deck first, then rebuild the icons from it and send
 * the deck.
 */
#include "collection/DeckScene.h"

#include "collection/DeckDragObjects.h"
#include "foundation/Log.h"
#include "frame/CommonDialog.h"
#include "frame/UiPlacement.h"
#include "frame/menu/MenuServices.h"
#include "masterdata/MasterData.h"
#include "menu/PresentDialogScene.h"
#include "playerdata/PlayerDataManager.h"
#include "prefs/PlayerPrefs.h"
#include "tutorial/Tutorial.h"
#include "tutorial/TutorialManager.h"
#include "webapi/PlayerDeckSet.h"
#include "webapi/Utilities.h"

#include <algorithm>
#include <utility>

namespace Modules::Collection {

namespace JS = Zorvane::JsonSchema;
using Common::CardIcon;
using Common::CardRecord;
using Tutorial::TutorialManager;

namespace {

// Null when there is no manager or it holds no data yet, so callers check the result before use.
PlayerData* Store() {
    PlayerDataManager* manager = PlayerDataManager::Instance();
    return manager != nullptr ? manager->PlayerData.get() : nullptr;
}

// A card counts as owned only when its entry also has a battle definition, which lets callers read
// Def without a check. The coroutines ask again after a wait instead of keeping the pointer across
// frames.
CardInfo* Owned(std::int32_t cardId) {
    PlayerData* store = Store();
    CardInfo* info = store != nullptr ? store->GetCardByCardId(cardId) : nullptr;
    return info != nullptr && info->Def != nullptr ? info : nullptr;
}

// Reads Def unchecked, so pass an entry that came from Owned.
CardRecord RecordOf(const CardInfo& info) {
    return {info.Def->CardId, info.Def->Level, info.Count(), info.NumberToNextLevel};
}

bool Contains(const std::vector<std::int32_t>& ids, std::int32_t id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

// False once the tutorial is finished, whatever status is still stored, so the tutorial branches
// of this screen stay quiet afterwards.
bool IsAt(TutorialManager::Status status) {
    return !TutorialManager::IsTutorialFinished() && TutorialManager::CurrentStatus() == TutorialManager::Value(status);
}

// A hook set in DeckServices takes the step over completely; the tutorial itself is told only when
// there is none.
void NextStatusDetail(std::int32_t step) {
    if (const auto& f = DeckServices::Current().NextStatusDetail) {
        f(step);
        return;
    }
    Tutorial::Tutorial::NextStatusDetail(step);
}

// Null counts as hidden, so ActivateCard can pass an icon that has no background image.
bool Shows(const eng::GameObject* o) { return o != nullptr && o->ActiveSelf(); }

void SetActive(const eng::ObjectRef<CardIcon>& icon, bool active) {
    if (CardIcon* i = icon.Get()) i->GetGameObject().SetActive(active);
}

}  // namespace

// Our icons have no card pictures: the picture plate takes the rarity's colour (dark while locked)
// and the card's name is written on it.
void PaintCardIcon(Common::CardIcon& icon, bool locked) {
    const MasterData* master = MasterData::Instance();
    // Stays null when the master data or its card list is absent; painting then falls back to the
    // first colour and an empty name.
    const JS::Card* card = master != nullptr && master->CardDefList() ? master->CardDefList()->GetCardByCardId(icon.CardId()) : nullptr;
    if (auto* picture = icon.CardImage.Get()) {
        static constexpr eng::Color ByRarity[] = {{0.45f, 0.5f, 0.6f, 1}, {0.35f, 0.55f, 0.75f, 1}, {0.85f, 0.55f, 0.2f, 1},
                                                  {0.6f, 0.35f, 0.8f, 1},  {0.85f, 0.7f, 0.15f, 1},  {0.2f, 0.7f, 0.65f, 1}};
        // Rarities 0 to 5 index the six colours. Anything else uses entry 0; a negative rarity
        // turns into a huge unsigned number here and is caught by the same upper bound test.
        const auto rarity = card != nullptr ? static_cast<std::size_t>(card->RarityId) : 0;
        picture->SetColor(locked ? eng::Color{0.25f, 0.27f, 0.3f, 1} : ByRarity[rarity < std::size(ByRarity) ? rarity : 0]);
    }
    if (auto* wrap = icon.CharacterWrapObject.Get()) {
        if (eng::Transform* name = wrap->GetTransform().Find("NameText")) {
            if (auto* text = name->GetGameObject().GetComponent<eng::Text>()) {
                const std::string dev = card != nullptr ? card->DevCardName.value_or("") : std::string();
                // Text is set even without a name, so an icon reused for another card does not
                // keep the previous card's name.
                text->SetText(dev.empty() ? std::string() : MenuServices::GetText("CardName_" + dev));
            }
        }
    }
}

DeckServices& DeckServices::Current() {
    static DeckServices services;
    return services;
}

// Assigns into the same static object, so a reference obtained from Current still refers to the
// live services, but the hooks set before are gone.
void DeckServices::Reset() { Current() = DeckServices{}; }

void DeckSettings::RemapReferences(const eng::ReferenceMap& map) {
    map.Remap(CollectionTop);
    map.Remap(DeckTop);
    for (auto& b : DeckNumberButton) map.Remap(b);
}

// Copies just the references wired up in the scene. Drag state, icon lists, connections and
// routines start fresh, because the click handlers capture the scene they were made for; a copy
// needs its own SceneSetup. A new wired reference has to be added here and in RemapReferences.
DeckScene::DeckScene(const DeckScene& o)
    : Cloneable(o), collectionList(o.collectionList), lockLists(o.lockLists), lockListTitleTexts(o.lockListTitleTexts),
      lockSectionRoots(o.lockSectionRoots), lockArea(o.lockArea), sortButtonText(o.sortButtonText),
      collectionCountText(o.collectionCountText), costText(o.costText), canvasArea(o.canvasArea), mainCamera(o.mainCamera),
      cardScrollView(o.cardScrollView), CardIcon(o.CardIcon), DeckCardIcons(o.DeckCardIcons), MoveCardIcon(o.MoveCardIcon),
      collectionScrollView(o.collectionScrollView), collectionPanel(o.collectionPanel), sortButton(o.sortButton),
      comBattleButton(o.comBattleButton) {}

// Lists the same references as the copy constructor. One left out would keep pointing at the
// object it referred to before the remap.
void DeckScene::RemapReferences(const eng::ReferenceMap& map) {
    Cloneable::RemapReferences(map);
    map.Remap(collectionList);
    for (auto& r : lockLists) map.Remap(r);
    for (auto& r : lockListTitleTexts) map.Remap(r);
    for (auto& r : lockSectionRoots) map.Remap(r);
    map.Remap(lockArea);
    map.Remap(sortButtonText);
    map.Remap(collectionCountText);
    map.Remap(costText);
    map.Remap(canvasArea);
    map.Remap(mainCamera);
    map.Remap(cardScrollView);
    map.Remap(CardIcon);
    for (auto& r : DeckCardIcons) map.Remap(r);
    map.Remap(MoveCardIcon);
    map.Remap(collectionScrollView);
    map.Remap(collectionPanel);
    map.Remap(sortButton);
    map.Remap(comBattleButton);
}

float DeckScene::ContentHeightForTest() const { return _contentHeight; }

// A stored kind outside the four has no key; it yields an empty label without a text lookup.
std::string DeckScene::GetSortString(std::int32_t sortId) {
    const std::string key = SortStringKey(sortId);
    return key.empty() ? std::string() : MenuServices::GetText(key);
}

void DeckScene::SceneSetup() {
    if (auto* grid = collectionList.Get()) {
        // Identifies a grid child by the card it shows and not by the icon object, since a rebuild
        // may put another card on the same icon. A child without a CardIcon gives -1.
        grid->SetHintFunc([](const eng::GameObject& o) {
            const auto* icon = o.GetComponent<Common::CardIcon>();
            return icon != nullptr ? icon->CardId() : -1;
        });
    }
    // Must come before SetCards: an empty _collectionCards marks a first build, and a lowered
    // _lockStarted makes it gather the locked cards.
    _collectionCards.clear();
    _lockCards.clear();
    _lockCardIds.clear();
    _lockStarted = false;
    State = DragState::None;
    _IsSetCardComplete = false;

    // The old connections go first, so running the setup again does not leave two handlers on one
    // button.
    _buttons.clear();
    if (auto* b = sortButton.Get()) _buttons.push_back(b->OnClick().Connect([this] { SortButtonOnClick(); }));
    if (auto* b = comBattleButton.Get()) _buttons.push_back(b->OnClick().Connect([this] { ComBattleButtonOnClick(); }));
    if (DeckSettings* settings = DeckSettings::Instance()) {
        for (std::size_t i = 0; i < settings->DeckNumberButton.size(); ++i) {
            if (auto* b = settings->DeckNumberButton[i].Get()) {
                // Decks are numbered from 1: the button at index 0 opens deck 1. The number is
                // captured by value, as the loop counter is gone by the time of the click.
                const auto deckNo = static_cast<std::int32_t>(i + 1);
                _buttons.push_back(b->OnClick().Connect([this, deckNo] { ActivateDeckButtonOnClick(deckNo); }));
            }
        }
    }

    SetCards();
    // A level-up changes the icon's record, the sort keys and possibly the average cost, so it
    // takes the full rebuild.
    if (PlayerData* store = Store()) _levelUp = store->OnCardLevelUp.Connect([this] { SetCards(); });
    // Until the second tutorial battle is over the content does not scroll, and the collection
    // panel is placed at a fixed spot instead.
    if (!TutorialManager::IsSecondBattleFinished()) {
        if (auto* scroll = cardScrollView.Get()) scroll->SetEnabled(false);
        if (auto* panel = collectionPanel.Get()) {
            // Stretches the panel across its parent at half height. For a width delta of -40 the
            // position below becomes x = 20, and the right edge ends at 20 - 20 = 0 from the
            // parent's right side.
            panel->SetAnchors({0, 0.5f}, {1, 0.5f});
            panel->SetPivot({0.5f, 1});
            // Top-right offset (0, 300): with the pivot at the top centre, the anchored position.
            panel->SetAnchoredPosition({-panel->SizeDelta().x * 0.5f, 300});
        }
    }
}

// The handlers behind these connections capture this scene, so they are dropped before it goes
// away.
void DeckScene::SceneTerminate() {
    _levelUp = {};
    _buttons.clear();
    _iconButtons.clear();
}

// ActiveDeckNo counts from 1, so deck 2 is Deck[1]; a number outside the list gives null. The
// result points into the player's data, and the swaps edit the stored deck through it.
std::vector<JS::PlayerDeckCard>* DeckScene::ActiveDeckCards() {
    PlayerData* store = Store();
    if (store == nullptr) return nullptr;
    const std::int32_t no = store->Player.ActiveDeckNo;
    if (no < 1 || no > static_cast<std::int32_t>(store->Deck.size())) return nullptr;
    return &store->Deck[static_cast<std::size_t>(no - 1)].Cards;
}

void DeckScene::SetCards() {
    // Lowered before anything can return: until a build finishes, the sort button is ignored and
    // taps leave the collection icons alone.
    _IsSetCardComplete = false;
    PlayerData* store = Store();
    MasterData* master = MasterData::Instance();
    if (store == nullptr || master == nullptr || !master->CardDefList()) return;

    // The deck row keeps its slots: a card the player does not own leaves its slot empty.
    std::vector<std::optional<std::int32_t>> deck;
    // Holds just the owned cards, where `deck` also keeps the empty slots. Eight slots with one
    // card not owned give eight entries there and seven here, and the average cost is then taken
    // over seven.
    std::vector<std::int32_t> deckIds;
    std::int32_t costSum = 0;
    if (auto* cards = ActiveDeckCards()) {
        for (const JS::PlayerDeckCard& card : *cards) {
            const CardInfo* info = Owned(card.CardId);
            if (info == nullptr) {
                Common::Log::Warning("DeckScene: deck card " + std::to_string(card.CardId) + " is not owned; its slot stays empty");
                deck.emplace_back(std::nullopt);
                continue;
            }
            deck.emplace_back(card.CardId);
            deckIds.push_back(card.CardId);
            costSum += info->Def->Cost;
        }
    }
    if (auto* text = sortButtonText.Get()) text->SetText(GetSortString(PlayerPrefs::CardSort()));

    std::vector<std::int32_t> collection;
    // Locked ids are gathered only until SetLockCards has started. That routine walks _lockCardIds
    // across many frames, so clearing or extending the lists later would pull them away under its
    // loop.
    const bool buildLocked = !_lockStarted;
    if (buildLocked) _lockCardIds.clear();
    for (const JS::Card& card : master->CardDefList()->List) {
        // Cards not meant for display are left out of the collection and the locked sections; the
        // deck row above does not apply this test.
        if (!card.IsDisplay) continue;
        if (Owned(card.CardId) != nullptr) {
            if (!Contains(deckIds, card.CardId)) collection.push_back(card.CardId);
        } else if (buildLocked) {
            _lockCardIds[card.League].push_back(card.CardId);
        }
    }

    const std::int32_t collectable = master->Hint() ? master->Hint()->CollectableUnitNumber : 0;
    if (auto* text = collectionCountText.Get()) {
        // Deck cards were kept out of `collection`, so both sizes are added: 8 in the deck and 20
        // beside it show 28 against the collectable number.
        text->SetText(MenuServices::Format("Common_Fraction", {std::to_string(deckIds.size() + collection.size()), std::to_string(collectable)}));
    }
    if (auto* text = costText.Get()) text->SetText(AverageCostText(costSum, static_cast<std::int32_t>(deckIds.size())));
    // The stored number counts from 1, the buttons from 0.
    ActivateDeckButton(store->Player.ActiveDeckNo - 1);

    // A rebuild replaces the routines of an earlier one still running.
    StopRoutine(_deckRoutine);
    StopRoutine(_collectionRoutine);
    // The lists are moved into by-value parameters, which live in the coroutine's frame;
    // references to these locals would dangle once SetCards returns.
    _deckRoutine = StartRoutine(SetDeckCards(std::move(deck)));
    _collectionRoutine = StartRoutine(SetCollectionCards(std::move(collection)));

    if (!TutorialManager::IsSecondBattleFinished() && TutorialManager::CurrentStatus() == TutorialManager::Value(TutorialManager::Status::ChestOpenFinished)) {
        if (auto* scroll = cardScrollView.Get()) scroll->SetEnabled(false);
    }
}

void DeckScene::FillIcon(Common::CardIcon& icon, const CardInfo& info, bool isNew, bool selected) {
    const CardRecord record = RecordOf(info);
    if (selected) {
        icon.SetDeckSelectCardUI(record, isNew);
    } else {
        icon.SetDeckCardUI(record, isNew);
    }
    // The plate shows nothing but rarity colour and name, so it is painted again only when the
    // icon changes to another card. A new level or count goes through the UI call above.
    if (icon.CardId() != _paintedIds[&icon]) {
        PaintCardIcon(icon, false);
        _paintedIds[&icon] = icon.CardId();
    }
}

// The handlers hold the card id of this moment, not the icon, so the icon must be bound again
// whenever it is filled with another card.
void DeckScene::BindIcon(Common::CardIcon& icon, bool isDeck) {
    IconButtons& buttons = _iconButtons[&icon];
    const std::int32_t cardId = icon.CardId();
    // Dropped first, so a click cannot also reach the handler of the card shown before, even if
    // the icon has no button to connect now.
    buttons.Card = {};
    buttons.Detail = {};
    if (auto* b = icon.CardButton.Get()) buttons.Card = b->OnClick().Connect([this, cardId] { ActivateCard(cardId); });
    if (auto* b = icon.DetailButton.Get()) {
        buttons.Detail = b->OnClick().Connect([this, cardId, isDeck] { CardDetailOnClick(cardId, isDeck); });
    }
}

// Connects the card button alone: tapping a locked card opens its details directly, as it cannot
// be selected or moved into the deck.
void DeckScene::BindLockIcon(Common::CardIcon& icon) {
    IconButtons& buttons = _iconButtons[&icon];
    const std::int32_t cardId = icon.CardId();
    buttons.Card = {};
    buttons.Detail = {};
    if (auto* b = icon.CardButton.Get()) buttons.Card = b->OnClick().Connect([this, cardId] { CardLockOnClick(cardId); });
}

eng::Routine DeckScene::SetDeckCards(std::vector<std::optional<std::int32_t>> deckCards) {
    const std::vector<std::int32_t> newIds = PlayerPrefs::NewCardIdList();
    // Hides the row only while no collection icon exists yet. On a later rebuild the old icons
    // stay visible until each is refilled, so the row does not go blank.
    if (_collectionCards.empty()) {
        for (std::size_t i = 0; i < deckCards.size() && i < DeckCardIcons.size(); ++i) SetActive(DeckCardIcons[i], false);
    }
    // Slot and icon share the index, so a card keeps its position. Slots beyond the available
    // icons are not shown.
    for (std::size_t i = 0; i < deckCards.size() && i < DeckCardIcons.size(); ++i) {
        Common::CardIcon* icon = DeckCardIcons[i].Get();
        if (icon == nullptr) continue;
        const CardInfo* info = deckCards[i] ? Owned(*deckCards[i]) : nullptr;
        if (info == nullptr) {
            icon->GetGameObject().SetActive(false);
            continue;
        }
        FillIcon(*icon, *info, Contains(newIds, info->Def->CardId), false);
        BindIcon(*icon, true);
        icon->GetGameObject().SetActive(true);
        // One filled slot per frame spreads the work; a slot left empty costs no wait.
        co_await eng::NextFrame{};
    }
}

void DeckScene::SortIcons(std::vector<eng::ObjectRef<Common::CardIcon>>& icons) const {
    const std::int32_t kind = PlayerPrefs::CardSort();
    // Hidden icons (beyond the collection's length) keep to the end, so no gap opens in the grid.
    auto key = [](const eng::ObjectRef<Common::CardIcon>& icon) {
        // An icon that is gone or whose card is not owned gets the default key with all values 0,
        // so the comparison still has something to read.
        const CardInfo* info = icon.Get() != nullptr ? Owned(icon->CardId()) : nullptr;
        return info != nullptr ? SortKeyOf(*info->Def) : SortKey{};
    };
    std::stable_sort(icons.begin(), icons.end(), [&](const auto& a, const auto& b) {
        const bool shownA = a.Get() != nullptr && a->GetGameObject().ActiveSelf();
        const bool shownB = b.Get() != nullptr && b->GetGameObject().ActiveSelf();
        // Shown icons come before hidden ones: shown, hidden, shown becomes shown, shown, hidden.
        // Two hidden icons compare as equal and keep their order, as a strict weak order requires.
        if (shownA != shownB) return shownA;
        return shownA && SortLess(kind, key(a), key(b));
    });
}

eng::Routine DeckScene::SetCollectionCards(std::vector<std::int32_t> collectionCards) {
    const std::vector<std::int32_t> newIds = PlayerPrefs::NewCardIdList();
    // Taken before any icon is added, because the list is no longer empty after the first copy.
    const bool isFirst = _collectionCards.empty();
    // Selecting an icon moves it to the end of the grid's children. Putting them all back in list
    // order makes icon i the grid's child i again before it receives card i.
    for (auto& icon : _collectionCards) {
        SetActive(icon, false);
        if (icon.Get() != nullptr) icon->GetTransform().SetAsLastSibling();  // child order = list order
    }
    {
        const std::int32_t kind = PlayerPrefs::CardSort();
        // Sorting keys looks up each definition once instead of at each comparison, and ids that
        // are not owned drop out. No wait falls inside this block, so no other routine can change
        // the shared scratch list halfway.
        _sortScratch.clear();
        for (std::int32_t id : collectionCards) {
            if (const CardInfo* info = Owned(id)) _sortScratch.push_back(SortKeyOf(*info->Def));
        }
        SortKeys(kind, _sortScratch);
        collectionCards.clear();
        for (const SortKey& k : _sortScratch) collectionCards.push_back(k.CardId);
    }
    Common::SimpleGrid* grid = collectionList.Get();
    for (std::size_t i = 0; i < collectionCards.size(); ++i) {
        // The icon list only grows. With 20 icons and 18 cards, the last two stay hidden from the
        // loop above; a 21st card adds a copy. Only a new copy waits a frame, while existing icons
        // are refilled without a pause.
        if (i >= _collectionCards.size()) {
            // Inside the class CardIcon names this template member, which is why the type is
            // written Common::CardIcon in the methods.
            Common::CardIcon* templateIcon = CardIcon.Get();
            if (templateIcon == nullptr || grid == nullptr) co_return;
            auto& copy = GetEngine().Instantiate(*templateIcon, &grid->GetTransform());
            // Stays hidden until it is filled, so the template's content does not appear during
            // the wait below.
            copy.GetGameObject().SetActive(false);
            copy.GetGameObject().AddComponent<CardCollectionDragObject>();
            _collectionCards.emplace_back(&copy);
            co_await eng::NextFrame{};
        }
        // Icon and card are looked up after the wait, as either may have changed in the meantime.
        Common::CardIcon* icon = _collectionCards[i].Get();
        const CardInfo* info = Owned(collectionCards[i]);
        if (icon == nullptr || info == nullptr) continue;
        FillIcon(*icon, *info, Contains(newIds, collectionCards[i]), false);
        BindIcon(*icon, false);
        // On the first build every icon is new and last in the grid: placing it alone gives the
        // whole layout's result without moving the icons before it again (a frame stays O(1)).
        if (isFirst && grid != nullptr) Common::PlaceLocal(icon->GetTransform(), grid->CellOf(static_cast<std::int32_t>(i)));
        SetContentHeight();
        icon->GetGameObject().SetActive(true);
    }
    // The whole layout once: it also records each card's cell for the next re-sort's glide.
    if (grid != nullptr) grid->Layout(false, isFirst);
    // The first build to reach its end starts the locked sections, and they raise the flag when
    // done. Later builds find _lockStarted set and raise it themselves. SetCards does not stop
    // SetLockCards, which runs once per setup.
    if (!_lockCards.empty() || _lockStarted) {
        _IsSetCardComplete = true;
    } else {
        _lockStarted = true;
        StartRoutine(SetLockCards());
    }
}

eng::Routine DeckScene::SetLockCards() {
    PlayerData* store = Store();
    MasterData* master = MasterData::Instance();
    // A player with no league stored counts as league 1.
    const std::int32_t playerLeague = store != nullptr && store->Player.League ? *store->Player.League : 1;
    for (auto& root : lockSectionRoots) {
        if (auto* r = root.Get()) r->SetActive(false);
    }
    std::vector<std::int32_t> counters(lockLists.size(), 0);
    const std::int64_t maxLeague = master != nullptr && master->LeagueInfoList() ? master->LeagueInfoList()->GetMaxLeague() : 0;
    for (std::int32_t league = 1; league < maxLeague; ++league) {
        const auto found = _lockCardIds.find(league);
        if (found == _lockCardIds.end()) {
            SetContentHeight();
            continue;
        }
        for (const std::int32_t cardId : found->second) {
            // The section doubles as index into the lists, titles and roots. For a player in
            // league 2, cards of leagues 1 and 2 share section 0, while a card of league 4 goes to
            // section 4.
            const std::int32_t section = LockSectionOf(league, playerLeague);
            const auto at = static_cast<std::size_t>(section);
            Common::SimpleGrid* grid = at < lockLists.size() ? lockLists[at].Get() : nullptr;
            if (grid == nullptr || at >= lockListTitleTexts.size() || CardIcon.Get() == nullptr) {
                Common::Log::Warning("DeckScene: card " + std::to_string(cardId) + " of league " + std::to_string(league) +
                                     " has no locked section; skipped");
                continue;
            }
            auto& copy = GetEngine().Instantiate(*CardIcon, &grid->GetTransform());
            copy.GetGameObject().SetActive(false);
            auto& list = _lockCards[section];
            // The first card of a section sets its title and shows its root; a section that gets
            // no card stays hidden.
            if (list.empty()) {
                if (auto* title = lockListTitleTexts[at].Get()) {
                    // Section 0 holds leagues the player has reached already, so its title names
                    // no league; the others name the one they need.
                    title->SetText(section != 0 ? MenuServices::Format("CardDeck_Available", {std::to_string(section)})
                                                : MenuServices::GetText("CardDeck_Lock"));
                }
                if (at < lockSectionRoots.size() && lockSectionRoots[at].Get() != nullptr) lockSectionRoots[at]->SetActive(true);
                // The card must be in the list before the height is computed, because
                // SetContentHeight passes over sections whose list is empty.
                list.emplace_back(&copy);
                SetContentHeight();
            } else {
                list.emplace_back(&copy);
            }
            // The copy is the grid's last child: only its cell is new.
            Common::PlaceLocal(copy.GetTransform(), grid->CellOf(static_cast<std::int32_t>(grid->GetTransform().ChildCount()) - 1));
            // Comes before painting and binding, which both read the card id from the icon.
            copy.SetDeckLockCardUI(cardId);
            PaintCardIcon(copy, true);
            BindLockIcon(copy);
            copy.GetGameObject().SetActive(true);
            ++counters[at];
            co_await eng::NextFrame{};
        }
        SetContentHeight();
    }
    _IsSetCardComplete = true;
}

// Measures the collection grid, stacks the locked sections under it and sizes the scroll content
// to fit. The builds call it as icons arrive, so the setters below act only on a real change.
void DeckScene::SetContentHeight() {
    Common::SimpleGrid* grid = collectionList.Get();
    if (grid == nullptr) return;
    // UnitVerticalCount is used as the number of cells in one row. Nine children at 4 per row and
    // a cell height of 200 give 3 rows, so c = 600.
    const float c = _collectionCards.empty()
                        ? 0
                        : static_cast<float>(GridRows(static_cast<std::int32_t>(grid->GetTransform().ChildCount()), grid->UnitVerticalCount)) *
                              grid->UnitSize.y;
    // Height of the sections placed so far. Two grids of 300 and 200 put the first root at 0 and
    // the second at -352, and leave s = 352 + 252 = 604.
    float s = 0;
    if (!_lockCards.empty()) {
        for (std::size_t k = 0; k < lockLists.size(); ++k) {
            const auto found = _lockCards.find(static_cast<std::int32_t>(k));
            Common::SimpleGrid* section = lockLists[k].Get();
            if (found == _lockCards.end() || found->second.empty() || section == nullptr) continue;
            const float h = static_cast<float>(GridRows(static_cast<std::int32_t>(section->GetTransform().ChildCount()), section->UnitVerticalCount)) *
                            section->UnitSize.y;
            // Shown sections stack down the locked area in section order.
            if (k < lockSectionRoots.size() && lockSectionRoots[k].Get() != nullptr) {
                if (auto* rect = lockSectionRoots[k]->GetComponent<eng::RectTransform>(); rect != nullptr && rect->AnchoredPosition().y != -s) {
                    rect->SetAnchoredPosition({rect->AnchoredPosition().x, -s});
                }
            }
            s += LockSectionHeight(h);
        }
        // The locked area starts 140 below the collection grid, the same gap ContentHeight adds: c
        // = 600 places it at -740.
        if (!_collectionCards.empty()) {
            // Set only on a change: a move lays out the whole area again.
            if (auto* area = lockArea.Get(); area != nullptr && area->AnchoredPosition().y != -140 - c) {
                area->SetAnchoredPosition({area->AnchoredPosition().x, -140 - c});
            }
        }
    }
    // With c = 600 and s = 604 the sum is 1344, so the minimum of 2000 applies.
    _contentHeight = ContentHeight(c, s);
    if (auto* rect = grid->GetComponent<eng::RectTransform>()) {
        // A new size lays the whole content out again: only when the height changes (once a row).
        if (auto* content = rect->ParentRect(); content != nullptr && content->SizeDelta().y != _contentHeight) {
            content->SetSizeDelta({content->SizeDelta().x, _contentHeight});
        }
    }
}

// Selects the given card and clears the selection on the other icons by refilling each of them. An
// id that no icon has, such as the -1 from SortCollectionList, just clears it.
void DeckScene::ActivateCard(std::int32_t cardId) {
    if (!InputOpen() || IsAt(TutorialManager::Status::ChestOpenFinished)) return;
    const std::vector<std::int32_t> newIds = PlayerPrefs::NewCardIdList();
    auto apply = [&](Common::CardIcon& icon) {
        const CardInfo* info = Owned(icon.CardId());
        if (info == nullptr) return false;
        // Reads the background before FillIcon redraws the icon. If it is showing already the card
        // is not selected again, so a second tap closes the selection.
        const bool selected = icon.CardId() == cardId && !Shows(icon.BackgroundImage.Get() != nullptr ? &icon.BackgroundImage->GetGameObject() : nullptr);
        FillIcon(icon, *info, Contains(newIds, icon.CardId()), selected);
        // This takes the icon out of list order among its siblings; SortCollectionList and
        // SetCollectionCards restore the order for the collection.
        if (selected) icon.GetTransform().SetAsLastSibling();
        return selected;
    };
    // While a build runs, the collection icons are still being filled by its coroutine and are
    // left to it.
    if (_IsSetCardComplete) {
        for (auto& icon : _collectionCards) {
            if (icon.Get() != nullptr && icon->GetGameObject().ActiveSelf()) apply(*icon);
        }
    }
    for (auto& icon : DeckCardIcons) {
        if (icon.Get() == nullptr || !icon->GetGameObject().ActiveSelf()) continue;
        // The call to apply stands first because it redraws the icon; placed after the tutorial
        // tests it would be skipped for most cards. The step advances only when the exchange card
        // gets selected in the deck row.
        if (apply(*icon) && cardId == ExchangeCardId && TutorialManager::CurrentStatusDetail() <= 1 &&
            IsAt(TutorialManager::Status::DeckChangeFinished)) {
            NextStatusDetail(2);
        }
    }
}

// Takes an index from 0. One outside the buttons, as from deck number 0, leaves them all in their
// default look.
void DeckScene::ActivateDeckButton(std::int32_t index) {
    DeckSettings* settings = DeckSettings::Instance();
    if (settings == nullptr) return;
    for (std::size_t i = 0; i < settings->DeckNumberButton.size(); ++i) {
        eng::Button* button = settings->DeckNumberButton[i].Get();
        if (button == nullptr) continue;
        const bool active = static_cast<std::int32_t>(i) == index;
        eng::Transform& t = button->GetTransform();
        if (eng::Transform* d = t.Find("Default")) d->GetGameObject().SetActive(!active);
        if (eng::Transform* a = t.Find("Active")) a->GetGameObject().SetActive(active);
        if (active) t.SetAsLastSibling();
    }
}

// Here the index is a deck number from 1, unlike in ActivateDeckButton.
void DeckScene::ActivateDeckButtonOnClick(std::int32_t index) {
    if (!InputOpen()) return;
    SortCollectionList();
    PlayerData* store = Store();
    if (store == nullptr || index < 1 || index > static_cast<std::int32_t>(store->Deck.size())) return;
    // Must be set before SetCards, which reads it to pick the deck to show.
    store->Player.ActiveDeckNo = index;
    SetCards();
    PlayerDeckSet::Send();
}

void DeckScene::CardDetailOnClick(std::int32_t cardId, bool isDeck) {
    if (!InputOpen()) return;
    const std::vector<std::int32_t> newIds = PlayerPrefs::NewCardIdList();
    Menu::CardDetailDialogSceneArg arg;
    arg.IsUpgradeEnable = true;
    // Hidden and unowned icons are passed over, so the dialog receives the same cards in the same
    // order as the list on screen.
    for (auto& icon : isDeck ? DeckCardIcons : _collectionCards) {
        if (icon.Get() == nullptr || !icon->GetGameObject().ActiveSelf()) continue;
        const CardInfo* info = Owned(icon->CardId());
        if (info == nullptr) continue;
        if (icon->CardId() == cardId) {
            // The position among the records, not among the icons: if the second of three icons is
            // hidden and the third is tapped, this is 1.
            arg.ShowListNo = static_cast<std::int32_t>(arg.CardInfos.size());
            // Redraws the tapped card without its new mark at once, with no rebuild.
            if (Contains(newIds, cardId)) icon->SetDeckCardUI(RecordOf(*info), false);
        }
        arg.CardInfos.push_back(RecordOf(*info));
    }
    Menu::CardDetailDialogScene::Popup(std::move(arg));
    if (cardId == ExchangeCardId && IsAt(TutorialManager::Status::DeckChangeFinished)) NextStatusDetail(3);
}

// Gathers the cards of all locked sections into one dialog, in section order, with upgrading
// turned off.
void DeckScene::CardLockOnClick(std::int32_t cardId) {
    if (!InputOpen()) return;
    MasterData* master = MasterData::Instance();
    if (master == nullptr) return;
    Menu::CardDetailDialogSceneArg arg;
    arg.IsUpgradeEnable = false;
    for (std::size_t k = 0; k < lockLists.size(); ++k) {
        const auto found = _lockCards.find(static_cast<std::int32_t>(k));
        if (found == _lockCards.end()) continue;
        for (auto& icon : found->second) {
            if (icon.Get() == nullptr) continue;
            // The player has no entry for a locked card, so one is made at level 1 to learn how
            // many cards the next level takes; the record shows a count of 0.
            const CardInfo preview(*master, icon->CardId(), 1);
            if (icon->CardId() == cardId) arg.ShowListNo = static_cast<std::int32_t>(arg.CardInfos.size());
            arg.CardInfos.push_back({icon->CardId(), 1, 0, preview.NumberToNextLevel});
        }
    }
    Menu::CardDetailDialogScene::Popup(std::move(arg));
}

void DeckScene::SortButtonOnClick() {
    if (!InputOpen() || !_IsSetCardComplete) return;
    const std::int32_t next = NextSortKind(PlayerPrefs::CardSort());
    // Stored before sorting, because SortIcons reads the kind from the preferences and not from an
    // argument.
    PlayerPrefs::SetCardSort(next);
    if (auto* text = sortButtonText.Get()) text->SetText(GetSortString(next));
    SortCollectionList();
}

void DeckScene::SortCollectionList() {
    // No card has id -1, so this clears the selection before the icons move.
    ActivateCard(-1);
    _iconScratch = _collectionCards;
    SortIcons(_iconScratch);
    std::swap(_collectionCards, _iconScratch);
    // Repeats the new list order in the grid's children, moving each to the end in turn, before
    // the grid lays them out.
    for (auto& icon : _collectionCards) {
        if (icon.Get() != nullptr) icon->GetTransform().SetAsLastSibling();
    }
    if (auto* grid = collectionList.Get()) grid->Layout(false, false);
}

// Rebuilds the screen from the changed deck and sends it. Only an exchange between deck and
// collection can advance the tutorial; a reorder within the deck passes false.
void DeckScene::AfterSwap(bool deckAndCollection) {
    SetCards();
    PlayerDeckSet::Send();
    if (deckAndCollection && TutorialManager::CurrentStatusDetail() <= 0 && IsAt(TutorialManager::Status::ChestOpenFinished)) {
        NextStatusDetail(1);
    }
}

// For a deck card dropped on a collection card: SelectCard is in the deck and the target replaces
// it. The slot stays the same, so a deck of 5, 8, 11 with 8 selected and 20 as target becomes 5,
// 20, 11.
void DeckScene::SwapCollectionAndDeck(Common::CardIcon& targetCard) {
    auto* cards = ActiveDeckCards();
    Common::CardIcon* select = SelectCard.Get();
    if (cards == nullptr || select == nullptr) return;
    SortCollectionList();
    const CardInfo* target = Owned(targetCard.CardId());
    for (JS::PlayerDeckCard& card : *cards) {
        if (card.CardId == select->CardId() && target != nullptr) {
            card.CardId = targetCard.CardId();
            // The deck entry stores its own level, so it has to change together with the card id.
            card.Level = target->Def->Level;
            break;
        }
    }
    AfterSwap(true);
}

// The opposite direction: the selected collection card takes the slot of the deck card it was
// dropped on, so the search is for the target's id.
void DeckScene::SwapDeckAndCollection(Common::CardIcon& targetCard) {
    auto* cards = ActiveDeckCards();
    Common::CardIcon* select = SelectCard.Get();
    if (cards == nullptr || select == nullptr) return;
    SortCollectionList();
    const CardInfo* selected = Owned(select->CardId());
    for (JS::PlayerDeckCard& card : *cards) {
        if (card.CardId == targetCard.CardId() && selected != nullptr) {
            card.CardId = select->CardId();
            card.Level = selected->Def->Level;
            break;
        }
    }
    AfterSwap(true);
}

void DeckScene::SwapDeckAndDeck(Common::CardIcon& targetCard) {
    auto* cards = ActiveDeckCards();
    Common::CardIcon* select = SelectCard.Get();
    if (cards == nullptr || select == nullptr) return;
    SortCollectionList();
    auto find = [&](std::int32_t id) {
        return std::find_if(cards->begin(), cards->end(), [id](const JS::PlayerDeckCard& c) { return c.CardId == id; });
    };
    // Both entries are found before either is written. In 5, 8, 11 with 5 selected and 11 as
    // target, the first write makes it 5, 8, 5, and a search for 5 could no longer tell the two
    // apart.
    const auto targetAt = find(targetCard.CardId());
    const auto selectAt = find(select->CardId());
    const CardInfo* target = Owned(targetCard.CardId());
    const CardInfo* selected = Owned(select->CardId());
    if (targetAt != cards->end() && selectAt != cards->end() && target != nullptr && selected != nullptr) {
        targetAt->CardId = select->CardId();
        targetAt->Level = selected->Def->Level;
        selectAt->CardId = targetCard.CardId();
        selectAt->Level = target->Def->Level;
    }
    AfterSwap(false);
}

void DeckScene::ComBattleButtonOnClick() {
    if (!InputOpen()) return;
    const auto& ban = DeckServices::Current().CheckBanBattleForMaintenance;
    // A hook replaces the regular maintenance check; a true result from either one stops here,
    // before the dialog opens.
    if (ban ? ban() : Utilities::CheckBanBattleForMaintenance()) return;
    // The handler captures nothing from the scene, so it does not depend on the scene still
    // existing when the player answers. Only the second button goes on to a battle.
    CommonDialog::ComBattleConfirm([](PopupBase& dialog, ButtonCode code) {
        if (code == ButtonCode::CloseButton) return;
        dialog.ClosePopup();
        if (code != ButtonCode::SecondButton) return;
        constexpr std::int32_t Computer = 2;
        // The deck's own hook has priority over the tutorial's; with neither set the dialog just
        // closes.
        if (const auto& open = DeckServices::Current().OpenComBattleMatchingScene) {
            open(Computer);
        } else if (const auto& tutorialOpen = Tutorial::TutorialServices::Current().OpenComBattleMatchingScene) {
            tutorialOpen(Computer);
        }
    });
}

// Registers the opener with the menu services, so the menu can open this screen through OpenDeck
// without knowing its class. It has to run before OpenDeck is used.
void DeckScene::BindDeckLauncher() {
    MenuServices::Current().OpenDeck = [] { DeckScene::Go(); };
}

}  // namespace Modules::Collection
