/*
 * Shows one card of a list in a popup, with its figures, its upgrade state and its animated
 * models, and lets the player page through the list, turn the model and upgrade the card.
 * PopupSetup stores the list and calls SetUI, which refreshes the shown record, works out
 * _upgrade, _detail and _figures, builds the models, and only then lets FillTexts and FillRows
 * write the widgets from that state. Paging changes ShowListNo and runs SetUI again between two
 * fades. The choice between simple and detailed view lives in PlayerPrefs; models are visible only
 * in the simple view.
 */
#include "collection/CardDetailDialogScene.h"

#include "actions/PlayerUtilities.h"
#include "collection/CardLevelUpDialogScene.h"
#include "collection/DeckScene.h"
#include "frame/GenericWidgets.h"
#include "frame/SceneController.h"
#include "frame/SceneObjectUtilities.h"
#include "frame/PopupMessage.h"
#include "frame/menu/MenuServices.h"
#include "localization/CompositeFormat.h"
#include "masterdata/MasterData.h"
#include "platform/engine/render/ParticleSystem.h"
#include "platform/engine/render/WeaponTrail.h"
#include "platform/engine/ui/RectTransformUtility.h"
#include "playerdata/PlayerCardLevelUp.h"
#include "playerdata/PlayerDataManager.h"
#include "prefs/PlayerPrefs.h"
#include "tutorial/Tutorial.h"
#include "tutorial/TutorialManager.h"
#include "unit_models/ModelLoader.h"

#include <algorithm>
#include <exception>
#include <random>

namespace Modules::Collection {

namespace JS = Zorvane::JsonSchema;
using Tutorial::TutorialManager;
using Common::ButtonHandler;
using Param = Common::CardSetting::CardParameter;

namespace {

// Null while there is no manager or it holds no player data; callers here test for it.
PlayerData* Store() {
    PlayerDataManager* manager = PlayerDataManager::Instance();
    return manager != nullptr ? manager->PlayerData.get() : nullptr;
}

// This helper and the ones below skip an empty reference, so a scene that lacks a widget still
// fills the rest.
void Show(const eng::ObjectRef<eng::GameObject>& o, bool shown) {
    if (eng::GameObject* g = o.Get()) g->SetActive(shown);
}

template <class T>
void ShowOwner(const eng::ObjectRef<T>& c, bool shown) {
    // Switches the whole game object that carries the component, not just the component.
    if (T* t = c.Get()) t->GetGameObject().SetActive(shown);
}

void SetText(const eng::ObjectRef<eng::Text>& t, const std::string& s) {
    if (eng::Text* text = t.Get()) text->SetText(s);
}

void Play(const eng::ObjectRef<eng::Animator>& a, std::string_view state) {
    // The final 0 starts the state from its beginning, even when it is already playing.
    if (eng::Animator* animator = a.Get()) animator->Play(state, -1, 0);
}

// The fixed seed makes the sequence of start offsets the same in each run. The generator is shared
// by successive cards, so their offsets still differ.
std::minstd_rand& Random() {
    static std::minstd_rand random(20240);
    return random;
}

}  // namespace

CardTexts DefaultCardTexts() {
    CardTexts t;
    t.Text = [](const std::string& key) { return MenuServices::GetText(key); };
    t.Format = [](const std::string& key, const std::vector<std::string>& values) {
        const std::string text = MenuServices::GetText(key);
        std::vector<Zorvane::Common::FormatArg> args(values.begin(), values.end());
        try {
            return Zorvane::Common::CompositeFormat(text, args);
        } catch (const std::exception&) {
            return text;  // a broken text row shows unfilled rather than taking the dialog down
        }
    };
    return t;
}

// ---- Rows.

void CardSimpleParameterObject::SetParameter(const std::string& parameterName, float starCount) {
    // The parameter name does double duty: it completes the text key here and picks the icon
    // below. Despite its name, starCount arrives as a fill fraction: the dialog divides by 5
    // first, so five stars give 1, a full bar.
    SetText(ParameterNameText, MenuServices::GetText("MasterData_" + parameterName));
    if (eng::Image* bar = ParameterImage.Get()) bar->SetFillAmount(starCount);
    if (eng::Image* icon = ParameterIconImage.Get(); icon != nullptr && CardSetting != nullptr) {
        icon->SetSprite(CardSetting->GetIconSprite(StarBarIcon(parameterName)));
    }
}

// Points a clone's references at its own copied objects. A reference field added to the class has
// to be added here too, or the clone goes on driving the source's widget.
void CardSimpleParameterObject::RemapReferences(const eng::ReferenceMap& map) {
    map.Remap(ParameterNameText);
    map.Remap(ParameterImage);
    map.Remap(ParameterIconImage);
}

void CardDetailParameterObject::SetParameter(const std::string& name, const std::string& value, std::shared_ptr<eng::Sprite> sprite,
                                             bool isInfo, bool isDeathTowerDamageInfo) {
    SetText(ParameterNameText, name);
    SetText(ParameterValueText, value);
    if (eng::Image* icon = ParameterIconImage.Get()) {
        // A row without a sprite hides its icon object, so a picture left from the previous card
        // does not show. The test comes before the move below, which empties the pointer.
        icon->GetGameObject().SetActive(sprite != nullptr);
        if (sprite) icon->SetSprite(std::move(sprite));
    }
    Show(InfoButtonObject, isInfo);
    Show(DeathTowerDamageInfoButtonObject, isDeathTowerDamageInfo);
}

void CardDetailParameterObject::RemapReferences(const eng::ReferenceMap& map) {
    map.Remap(ParameterNameText);
    map.Remap(ParameterValueText);
    map.Remap(ParameterIconImage);
    map.Remap(InfoButtonObject);
    map.Remap(DeathTowerDamageInfoButtonObject);
}

void CardDetailInfoParameterObject::SetParameter(const BattleCore::CardDef* unit, std::int32_t sortieCount, std::int32_t paramCount,
                                                 const CardTexts& texts) {
    // A null unit leaves the balloon's earlier contents as they are; FillRows passes null when the
    // generated unit cannot be looked up.
    if (unit == nullptr) return;
    SetText(CardNameText, texts.Text("Common_Level") + std::to_string(unit->Level) + "  " +
                              texts.Text("CardName_" + std::string(unit->DevCardNameText())));
    struct Row {
        std::string Title;
        std::string Value;
        Param Icon;
    };
    // Collected first and placed afterwards, so that a left-out figure leaves no gap. The attack
    // type is the one row added unconditionally; a unit with 80 hit points and no damage at all
    // has two rows.
    std::vector<Row> rows;
    if (unit->HitPoint >= 1) rows.push_back({texts.Text("MasterData_hit_point"), std::to_string(unit->HitPoint), Param::HitPoint});
    rows.push_back({texts.Text("MasterData_AttackType"), AttackTypeText(*unit, texts), Param::AttackType});
    if (unit->Damage >= 1) {
        // A firing speed above zero marks the damage as ranged; only the title changes, the figure
        // is the same.
        rows.push_back({texts.Text(unit->FiringSpeed.Raw() > 0 ? "MasterData_range_damage" : "MasterData_damage"),
                        std::to_string(unit->Damage), Param::Damage});
    }
    if (unit->TowerDamage > 0) rows.push_back({texts.Text("MasterData_tower_damage"), std::to_string(unit->TowerDamage), Param::TowerDamage});
    // A single unit needs no count, so the row starts at two, shown as "x2".
    if (sortieCount > 1) rows.push_back({texts.Text("MasterData_sortie_count"), "x" + std::to_string(sortieCount), Param::SortieCount});
    const MasterData* master = MasterData::Instance();
    // The death damage has to be looked up through the card manager. Without one it counts as 0,
    // which drops the row.
    const std::int32_t death = master != nullptr && master->CardManager() ? unit->GetDeathDamage(*master->CardManager()) : 0;
    if (death != 0) rows.push_back({texts.Text("MasterData_death_damage"), std::to_string(death), Param::DeathDamage});
    // Slots beyond the collected rows are hidden, and rows beyond the last slot are not shown. An
    // empty slot reference uses up its row, as the index moves on for both.
    for (std::size_t i = 0; i < InfoParameterObjects.size(); ++i) {
        CardDetailParameterObject* row = InfoParameterObjects[i].Get();
        if (row == nullptr) continue;
        row->GetGameObject().SetActive(i < rows.size());
        if (i < rows.size()) {
            row->SetParameter(rows[i].Title, rows[i].Value, CardSetting != nullptr ? CardSetting->GetIconSprite(rows[i].Icon) : nullptr,
                              false, false);
        }
    }
    // paramCount is the index of the row whose info button opens the balloon, so the balloon is
    // placed to match that row. Without a place for the index it stays where it was.
    if (const auto place = BalloonPlaceOf(paramCount)) {
        if (eng::GameObject* info = InfoObject.Get()) info->GetTransform().SetLocalPosition({0, place->InfoY, 0});
        if (eng::GameObject* back = BackgroundObject.Get()) {
            back->GetTransform().SetLocalPosition({0, place->BackgroundY, 0});
            back->GetTransform().SetEulerAngles({place->BackgroundRotationX, 0, 0});
        }
    }
}

void CardDetailInfoParameterObject::RemapReferences(const eng::ReferenceMap& map) {
    map.Remap(CardNameText);
    for (auto& row : InfoParameterObjects) map.Remap(row);
    map.Remap(BackgroundObject);
    map.Remap(InfoObject);
    map.Remap(OpenAnimation);
}

// ---- Swipe.

void SwipeRotateObject::Reset(eng::Vector3 e) {
    // Takes the start angles of a card: y goes to the swipe state as the yaw, x becomes the tilt
    // that later drags are measured from. Any drag in progress ends, so its remaining moves are
    // ignored.
    dragState = DragState::None;
    State.Reset(e.y);
    _baseTilt = e.x;
    ApplyTilt();
}

bool SwipeRotateObject::LocalPoint(const eng::PointerEventData& data, eng::Vector2& out) const {
    // Without an area the raw screen position serves. Begin and Drag use the same conversion, so
    // their points stay comparable.
    const eng::RectTransform* area = CanvasArea.Get();
    if (area == nullptr) {
        out = data.position;
        return true;
    }
    return eng::ScreenPointToLocalPointInRectangle(*area, data.position, data.pressEventCamera, out);
}

void SwipeRotateObject::ApplyTilt() {
    if (eng::GameObject* rotate = RotateObject.Get()) {
        // The tilt goes on the parent and the yaw on the object itself, so neither write
        // overwrites the other. A base tilt of 10 with a MoveY of 4 gives 6.
        if (eng::Transform* pivot = rotate->GetTransform().Parent()) pivot->SetEulerAngles({_baseTilt - State.MoveY, 0, 0});
    }
}

void SwipeRotateObject::OnBeginDrag(eng::PointerEventData& data) {
    eng::Vector2 p;
    // When the point cannot be converted, the drag does not begin: dragState stays None and OnDrag
    // ignores the moves, as the state has no start point for them.
    if (!LocalPoint(data, p)) return;
    State.Begin(p.x, p.y);
    dragState = DragState::Begin;
}

void SwipeRotateObject::OnDrag(eng::PointerEventData& data) {
    if (dragState == DragState::None) return;
    dragState = DragState::Drag;
    eng::Vector2 p;
    // A move that cannot be converted is skipped without ending the drag; the next usable point
    // carries on from the state as it stands.
    if (!LocalPoint(data, p)) return;
    State.Drag(p.x, p.y);
    ApplyTilt();
}

void SwipeRotateObject::OnEndDrag(eng::PointerEventData&) {
    dragState = DragState::None;
    State.End();
}

void SwipeRotateObject::OnPointerClick(eng::PointerEventData& data) {
    // The release at the end of a drag may also arrive as a click; without this test, turning the
    // model would switch its motion too.
    if (data.dragging) return;
    if (CardDetailDialogScene* dialog = CardDetailDialogScene::Instance()) dialog->SwitchMotionButtonOnClicked();
}

void SwipeRotateObject::Update() {
    // The yaw reaches the object here, once per frame, while the tilt is written at once by
    // ApplyTilt.
    if (eng::GameObject* rotate = RotateObject.Get()) rotate->GetTransform().SetLocalEulerAngles({0, State.Yaw, 0});
}

void SwipeRotateObject::RemapReferences(const eng::ReferenceMap& map) {
    map.Remap(RotateObject);
    map.Remap(CanvasArea);
}

// ---- The dialog.

CardTexts CardDetailDialogScene::Texts() const { return DefaultCardTexts(); }

const Common::CardRecord* CardDetailDialogScene::ShownCard() const {
    // Covers the empty list as well, where index 0 is already out of range. The pointer leads into
    // CardInfos and goes stale when that list is replaced.
    if (ShowListNo < 0 || ShowListNo >= static_cast<std::int32_t>(CardInfos.size())) return nullptr;
    return &CardInfos[static_cast<std::size_t>(ShowListNo)];
}

void CardDetailDialogScene::PopupSetup(CardDetailDialogSceneArg arg) {
    // An empty list stands for the player's whole collection: the argument is rebuilt from the
    // store, starting at the first card with upgrades on. Without a store the list stays empty and
    // SetUI returns early.
    if (arg.CardInfos.empty()) {
        arg = {};
        if (PlayerData* store = Store()) {
            for (const JS::PlayerCard& card : store->Cards()) {
                const CardInfo* info = store->GetCardByCardId(card.CardId);
                arg.CardInfos.push_back({card.CardId, card.Level, card.Count, info != nullptr ? info->NumberToNextLevel : 0});
            }
        }
        arg.ShowListNo = 0;
        arg.IsUpgradeEnable = true;
    }
    BindControls();
    CardInfos = std::move(arg.CardInfos);
    // The inner max keeps the upper bound at 0 for an empty list, because clamp is undefined when
    // its upper bound is below the lower. With 8 cards, a request for 12 shows index 7.
    ShowListNo = std::clamp<std::int32_t>(arg.ShowListNo, 0, std::max<std::int32_t>(0, static_cast<std::int32_t>(CardInfos.size()) - 1));
    IsUpgradeEnable = arg.IsUpgradeEnable;
    _isAnimation = false;
    if (eng::GameObject* control = ModelControl.Get()) {
        // The children are copied to a list of their own first, so that destroying them cannot
        // disturb the walk over the transform. This also removes objects under ModelControl that
        // _Models does not track.
        std::vector<eng::GameObject*> children;
        for (eng::Transform* child : control->GetTransform().Children()) children.push_back(&child->GetGameObject());
        for (eng::GameObject* child : children) GetEngine().Destroy(*child);
    }
    _Models.clear();
    _Animators.clear();
    _UnitAnimators.clear();
    SetUI();
    if (const Common::CardRecord* shown = ShownCard()) {
        // Only the card the popup opens on loses its new mark; cards reached by paging keep
        // theirs. The list is written back only when something was removed.
        std::vector<std::int32_t> ids = PlayerPrefs::NewCardIdList();
        if (std::erase(ids, shown->CardId) > 0) {
            PlayerPrefs::SetNewCardIdList(ids);
        }
    }
    // Cleared before filling, so the list holds one set of three connections however often the
    // popup is set up. The indicator is visible only between the end of opening and the start of
    // closing.
    _popupEvents.List.clear();
    _popupEvents.List.push_back(OnOpenPopupStart.Connect([this] { Show(_IndicatorObject, false); }));
    _popupEvents.List.push_back(OnOpenPopupFinished.Connect([this] { Show(_IndicatorObject, true); }));
    _popupEvents.List.push_back(OnClosePopupStart.Connect([this] { Show(_IndicatorObject, false); }));
}

void CardDetailDialogScene::PopupTerminate() {
    _popupEvents.List.clear();
    UnitModels::ModelLoader::UnloadAllAssetBundles();
}

void CardDetailDialogScene::SetUI() {
    // ShownCard is const, but the record lies in this object's own CardInfos, so writing through
    // the pointer is allowed. The refreshed figures therefore stay in the list for later paging.
    Common::CardRecord* record = const_cast<Common::CardRecord*>(ShownCard());
    const MasterData* master = MasterData::Instance();
    if (record == nullptr || master == nullptr || !master->CardManager() || !master->CardDefList() || !master->CardLevelInfoList()) return;
    PlayerData* store = Store();
    // The owned card as it is now: an upgrade elsewhere or a chest may have changed it.
    if (const CardInfo* owned = store != nullptr ? store->GetCardByCardId(record->CardId) : nullptr; owned != nullptr && owned->Def) {
        *record = {record->CardId, owned->Def->Level, owned->Count(), owned->NumberToNextLevel};
    }
    const bool detailed = PlayerPrefs::CardDetailType();
    BattleCore::CardManager& cards = *master->CardManager();
    const JS::Card* row = master->CardDefList()->GetCardByCardId(record->CardId);
    const BattleCore::CardDef* def = nullptr;
    try {
        // The lookup can throw for a card or level it does not have; the error is logged and the
        // widgets stay as they were. Level 0 is looked up as level 1, so a card not yet owned
        // still has figures.
        def = &cards.GetCardDef(record->CardId, std::max(1, record->Level));
    } catch (const std::exception& e) {
        GetEngine().GetLog().Error(std::string("card detail: ") + e.what());
        return;
    }
    const std::int32_t rarity = static_cast<std::int32_t>(def->RarityId);
    // Null when the table has no row for the next level. Price and experience then go in as empty
    // values, and UpgradeBlockOf settles what the button and bar show.
    const auto* next = master->CardLevelInfoList()->Get(record->Level + 1, rarity);
    _upgrade = UpgradeBlockOf(*record, next != nullptr ? std::optional<std::int32_t>(next->Rarity.GoldQuantity) : std::nullopt,
                              next != nullptr ? std::optional<std::int32_t>(next->Rarity.Experience) : std::nullopt,
                              store != nullptr ? store->Gold() : 0, IsUpgradeEnable, Texts());
    _detail = master->CardDetailList() ? master->CardDetailList()->GetByCardId(record->CardId) : nullptr;

    // Balloons opened for the previous card are closed, together with their shared close control,
    // before the new figures go in.
    ShowOwner(CardDetailInfoParameter, false);
    Show(DetailHPInfoObject, false);
    Show(DetailDeathTowerDamageInfoObject, false);
    Show(CloseInfoObject, false);

    // The models start out idling, so the first tap should play motion 1 rather than entry 0.
    MotionNo = 1;
    CreateModels(*def);

    // Starts from an empty struct so that Next and its death figures do not carry over from a card
    // that could be upgraded.
    _figures = {};
    _figures.Def = def;
    _figures.CanLevelUp = _upgrade.CanLevelUp;
    _figures.MasterMoveSpeed = row != nullptr ? row->MoveSpeed : JS::MoveSpeed::Undefined;
    _figures.DeathDamage = def->GetDeathDamage(cards);
    _figures.DeathTowerDamage = def->GetDeathTowerDamage(cards);
    if (_upgrade.CanLevelUp) {
        std::optional<CardInfo> preview = store != nullptr ? PlayerDataDefs::PlayerCardLevelUp::GetNextLevelCard(*store, record->CardId)
                                                           : std::nullopt;
        // Prefers the store's preview of the upgraded card and falls back on the card table's row
        // one level up, so a level 4 card is compared with level 5.
        _figures.Next = preview && preview->Def ? preview->Def : &cards.GetCardDef(record->CardId, record->Level + 1);
        _figures.NextDeathDamage = _figures.Next->GetDeathDamage(cards);
        _figures.NextDeathTowerDamage = _figures.Next->GetDeathTowerDamage(cards);
    }
    // Both fill calls read _upgrade, _detail and _figures without checking that they belong to the
    // shown card, so they have to come after everything above.
    FillTexts();
    FillRows();
    Show(SimpleObject, !detailed);
    Show(DetailObject, detailed);
    Play(ToggleAnimator, detailed ? "SwitchDetail" : "SwitchSimple");
    PaintToggle();
}

void CardDetailDialogScene::PaintToggle() {
    eng::Toggle* toggle = DetailToggle.Get();
    if (toggle == nullptr) return;
    if (auto* image = toggle->GetComponent<eng::Image>()) {
        // The colour follows the toggle itself, not the stored preference. The toggle must
        // therefore hold its new value before this is called, which FillTexts sees to during
        // SetUI.
        image->SetColor(toggle->IsOn() ? eng::Color{0.95f, 0.7f, 0.2f, 1} : eng::Color{0.25f, 0.45f, 0.75f, 1});
    }
}

void CardDetailDialogScene::FillTexts() {
    const CardTexts texts = Texts();
    // Neither dereference is checked here: SetUI returns before this call when there is no shown
    // card or no definition.
    const Common::CardRecord& record = *ShownCard();
    const BattleCore::CardDef& def = *_figures.Def;
    const std::string name(def.DevCardNameText());
    if (eng::Text* exp = ExperienceText.Get()) exp->SetText(_upgrade.ExperienceLabel);
    Show(ExperienceBadge, !_upgrade.ExperienceLabel.empty());
    SetText(CardNameText, texts.Text("CardName_" + name));
    // The toggle is brought in line with the stored preference. DisplayToggleOnSwitch returns at
    // once for that same value, so this cannot start a view change.
    if (eng::Toggle* toggle = DetailToggle.Get()) toggle->SetIsOn(PlayerPrefs::CardDetailType(), false);
    if (Common::CardIcon* icon = CardIcon.Get()) icon->SetCardDetailUI(record);

    Show(UpgradeButton, IsUpgradeEnable);
    ShowOwner(CardCountSlider, IsUpgradeEnable);
    // With upgrades off, the button and bar are hidden and their contents left alone.
    if (IsUpgradeEnable) {
        if (eng::Slider* bar = CardCountSlider.Get()) bar->SetValue(std::min(1.0f, _upgrade.BarValue));
        SetText(CardCountSliderText, _upgrade.CountLabel);
        // Tested on the unclamped value, which can go past 1: 1.5 draws as a bar of 1 and still
        // counts as full, with the full colour and the shine.
        const bool full = _upgrade.BarValue >= 1;
        if (eng::Image* fill = CardCountSliderImage.Get()) {
            fill->SetFillAmount(std::min(1.0f, _upgrade.BarValue));
            fill->SetColor(full ? CardCountSliderFullColor : CardCountSliderColor);
        }
        if (eng::Animator* shine = CardCountSliderAnimator.Get()) shine->SetEnabled(full);
        if (eng::Text* price = UpgradeButtonText.Get()) {
            price->SetText(_upgrade.PriceLabel);
            price->SetColor(_upgrade.PriceRed ? eng::Color{1, 0, 0, 1} : eng::Color{1, 1, 1, 1});
        }
        if (eng::GameObject* button = UpgradeButton.Get()) {
            // UpgradeButtonOnClick reads this flag back and ignores the tap while it is off; the
            // message set next gives the reason.
            ButtonHandler::SetCustomEnable(*button, _upgrade.CanLevelUp, true);
            ButtonHandler::SetCustomErrorMessage(*button, _upgrade.DisabledMessage);
        }
    }
    const std::int32_t rarity = static_cast<std::int32_t>(def.RarityId);
    SetText(RealityText, Common::CardSetting::GetRealityString(rarity));
    if (eng::Component* gradient = RarityNameGradientColor.Get()) gradient->SetEnabled(def.RarityId == JS::RarityId::UltraRare);
    // The rarity is itself the index here, so entry 0 belongs to rarity 0. A rarity outside the
    // list leaves the text in the colour it last had.
    if (eng::Text* reality = RealityText.Get(); reality != nullptr && rarity >= 0 && rarity < static_cast<std::int32_t>(RealityTextColors.size())) {
        reality->SetColor(RealityTextColors[static_cast<std::size_t>(rarity)]);
    }
    if (eng::Text* type = TypeText.Get()) {
        type->SetText(Common::CardSetting::GetCardTypeString(static_cast<std::int32_t>(def.Type)));
        type->SetColor(Common::CardSetting::GetCardTypeColor(static_cast<std::int32_t>(def.Type)));
    }
    SetText(DescriptionText, texts.Text("CardDescription_" + name));
    SetText(RaceText, texts.Text("CharacterType_" + name));

    // Star bars: without a detail row there is nothing to fill.
    for (std::size_t i = 0; i < SimpleParameters.size(); ++i) ShowOwner(SimpleParameters[i], _detail != nullptr);
    if (_detail != nullptr) {
        if (auto* first = SimpleParameters[0].Get()) {
            first->SetParameter(_detail->CardDetailFirstParameterName.value_or(""), _detail->CardDetailFirstParameterStarCount / 5);
        }
        if (auto* second = SimpleParameters[1].Get()) {
            second->SetParameter(_detail->CardDetailSecondParameterName.value_or(""), _detail->CardDetailSecondParameterStarCount / 5);
        }
    }
}

void CardDetailDialogScene::FillRows() {
    const CardTexts texts = Texts();
    const BattleCore::CardDef& d = *_figures.Def;
    const BattleCore::CardDef* n = _figures.Next;
    const bool up = _figures.CanLevelUp;
    // Takes a pointer to a field and reads it from the next level's definition, so each row names
    // its field once for both levels. Without a next level the value is empty.
    const auto next = [&](std::int32_t BattleCore::CardDef::*field) {
        return n != nullptr ? std::optional<std::int64_t>(n->*field) : std::nullopt;
    };
    SetText(DetailHPText, d.HitPoint < 1 ? std::string("-") : UpgradeForm(d.HitPoint, next(&BattleCore::CardDef::HitPoint), up));
    // Without a shield the text keeps its old value, but the button that opens its balloon is
    // hidden by the next line, so the player does not see it.
    if (d.ShieldHitPoint >= 1) SetText(DetailShieldHPText, UpgradeForm(d.ShieldHitPoint, next(&BattleCore::CardDef::ShieldHitPoint), up));
    Show(DetailHPInfoButton, d.ShieldHitPoint >= 1);
    SetText(DetailAttackTypeText, AttackTypeText(d, texts));
    SetText(DetailAttackText, d.Damage < 1 ? std::string("-") : UpgradeForm(d.Damage, next(&BattleCore::CardDef::Damage), up));
    SetText(DetailTowerDamageText,
            d.TowerDamage < 1 ? std::string("-") : UpgradeForm(d.TowerDamage, next(&BattleCore::CardDef::TowerDamage), up));

    // The rows that depend on the card are chosen first and then fitted to the number of slots the
    // scene has; slots left over are switched off in the loop.
    const std::vector<ParameterElement> placed = PlacedRows(OptionalRows(_figures, texts), DetailParameters.size());
    for (std::size_t i = 0; i < DetailParameters.size(); ++i) {
        CardDetailParameterObject* object = DetailParameters[i].Get();
        if (object == nullptr) continue;
        object->GetGameObject().SetActive(i < placed.size());
        if (i >= placed.size()) continue;
        const ParameterElement& e = placed[i];
        // A row that names no sprite passes null, which makes SetParameter hide its icon.
        object->SetParameter(e.Title, e.Value, e.Sprite ? CardSetting.GetIconSprite(*e.Sprite) : nullptr, e.IsInfo, e.IsDeathTowerDamageInfo);
        if (e.IsInfo) {
            if (auto* balloon = CardDetailInfoParameter.Get()) {
                const MasterData* master = MasterData::Instance();
                const BattleCore::CardDef* unit = nullptr;
                // The generated unit is a card definition of its own, with its own level. If the
                // lookup throws, unit stays null, the error is logged and the rest of the rows are
                // still filled.
                try {
                    unit = &master->CardManager()->GetCardDef(d.GeneratingUnitId, d.GeneratingUnitLevel);
                } catch (const std::exception& ex) {
                    GetEngine().GetLog().Error(std::string("card detail: generated unit: ") + ex.what());
                }
                // The row index goes along so that the balloon can be placed for this row. It is
                // filled now but stays hidden until its info button is tapped.
                balloon->SetParameter(unit, d.GeneratingSortieCount, static_cast<std::int32_t>(i), texts);
            }
        }
        if (e.IsDeathTowerDamageInfo) {
            SetText(DetailDeathTowerDamageText,
                    UpgradeForm(_figures.DeathTowerDamage, n != nullptr ? std::optional<std::int64_t>(_figures.NextDeathTowerDamage) : std::nullopt,
                                up));
        }
    }
}

// ---- Card change.

void CardDetailDialogScene::NextButtonOnClick() { StartRoutine(ShowOtherCardDetail(true)); }
void CardDetailDialogScene::PreviousButtonOnClick() { StartRoutine(ShowOtherCardDetail(false)); }

eng::Routine CardDetailDialogScene::ShowOtherCardDetail(bool next) {
    // A tap during a running change is dropped, not queued. The flag stays set across both fades,
    // so two routines cannot move ShowListNo at once.
    if (_isAnimation || CardInfos.empty()) co_return;
    _isAnimation = true;
    const auto count = static_cast<std::int32_t>(CardInfos.size());
    // Wraps at both ends: with 8 cards, next from 7 goes to 0 and previous from 0 goes to 7. A
    // list of one card fades back to itself.
    ShowListNo = next ? (ShowListNo + 1 >= count ? 0 : ShowListNo + 1) : (ShowListNo - 1 < 0 ? count - 1 : ShowListNo - 1);
    Play(SwitchCardAnimator, next ? "CardFadeOutLeft" : "CardFadeOutRight");
    // Gives the animator a frame to enter the new state; read at once, it could still report an
    // earlier state that has already finished.
    co_await eng::NextFrame{};
    // Polls ten times a second until the state has played through once, and ends at once when the
    // animator is gone. The lambda has to stay a named local: the nested routine reads its
    // captured this from the lambda object, which must outlive each await.
    const auto waitEnd = [this]() -> eng::Routine {
        while (SwitchCardAnimator.Get() != nullptr && SwitchCardAnimator->GetCurrentAnimatorStateInfo(0).normalizedTime < 1) {
            co_await eng::WaitSeconds{0.1};
        }
    };
    co_await waitEnd();
    // The contents change between the fades, while the old card is out of view.
    SetUI();
    Play(SwitchCardAnimator, next ? "CardFadeInRight" : "CardFadeInLeft");
    co_await eng::NextFrame{};
    co_await waitEnd();
    _isAnimation = false;
}

// ---- View switch and balloons.

void CardDetailDialogScene::DisplayToggleOnSwitch(bool isOn) {
    // An event that repeats the stored view does nothing, so the models are not restarted for it.
    const bool old = PlayerPrefs::CardDetailType();
    if (isOn == old) return;
    PlayerPrefs::SetCardDetailType(isOn);
    Show(SimpleObject, !isOn);
    Show(DetailObject, isOn);
    Play(ToggleAnimator, isOn ? "SwitchDetail" : "SwitchSimple");
    PaintToggle();
    ShowModelsIdle(!isOn);
}

void CardDetailDialogScene::DetailHPInfoButtonOnClick() {
    Show(DetailHPInfoObject, true);
    // The three balloons share this one control, and CloseInfoButtonOnClick hides them all
    // together.
    Show(CloseInfoObject, true);
    Play(DetailHPInfoAnimator, "descriptionIn");
}

void CardDetailDialogScene::DetailDeathTowerDamageInfoButtonOnClick() {
    Show(DetailDeathTowerDamageInfoObject, true);
    Show(CloseInfoObject, true);
    Play(DetailDeathTowerDamageInfoAnimator, "descriptionIn");
}

void CardDetailDialogScene::DetailParameterInfoButtonOnClick() {
    // Only shows the balloon; FillRows wrote its contents when the card was set up.
    ShowOwner(CardDetailInfoParameter, true);
    Show(CloseInfoObject, true);
    if (auto* balloon = CardDetailInfoParameter.Get()) Play(balloon->OpenAnimation, "descriptionIn");
}

void CardDetailDialogScene::CloseInfoButtonOnClick() {
    Show(CloseInfoObject, false);
    Show(DetailHPInfoObject, false);
    Show(DetailDeathTowerDamageInfoObject, false);
    ShowOwner(CardDetailInfoParameter, false);
}

// ---- Upgrade.

void CardDetailDialogScene::UpgradeButtonOnClick() {
    eng::GameObject* button = UpgradeButton.Get();
    const Common::CardRecord* record = ShownCard();
    if (button == nullptr || record == nullptr || !ButtonHandler::GetCustomEnable(*button)) return;
    const MasterData* master = MasterData::Instance();
    PlayerData* store = Store();
    // Level, count and gold are read from the store again instead of from _upgrade, because they
    // may have changed since the dialog was drawn.
    const CardInfo* owned = store != nullptr ? store->GetCardByCardId(record->CardId) : nullptr;
    if (master == nullptr || owned == nullptr || owned->Def == nullptr || !master->CardLevelInfoList()) return;
    const auto* next = master->CardLevelInfoList()->Get(owned->Def->Level + 1, static_cast<std::int32_t>(owned->Def->RarityId));
    // The first test matters for a card whose requirement is 0, since any count would satisfy the
    // comparison with it. The gold needed is that of the next level's row, for this card's rarity.
    if (owned->NumberToNextLevel > 0 && next != nullptr && owned->Count() >= owned->NumberToNextLevel &&
        store->Gold() >= next->Rarity.GoldQuantity) {
        // record points into CardInfos, so the id is copied and the calls after ClosePopup do not
        // go through that pointer.
        const std::int32_t cardId = record->CardId;
        // A refused upgrade leaves the dialog open and unchanged.
        if (!PlayerUtilities::CardLevelUp(cardId)) return;
        ClosePopup();
        const SceneController* controller = SceneController::Instance();
        // The collection list is sorted again only when the deck scene is the current one.
        if (controller != nullptr && controller->CurrentScene() && controller->CurrentScene()->Name == "Deck") {
            if (DeckScene* deck = DeckScene::Instance()) deck->SortCollectionList();
        }
        CardLevelUpDialogScene::Popup(cardId);
        // The tutorial moves on only for its own exchange card and only from the matching status;
        // upgrading another card leaves it where it is.
        if (!TutorialManager::IsTutorialFinished() && cardId == TutorialManager::ExchangeCardId &&
            TutorialManager::CurrentStatus() == TutorialManager::Value(TutorialManager::Status::DeckChangeFinished)) {
            Tutorial::Tutorial::NextStatusDetail(4);
        }
        return;
    }
    // Reached when the button was enabled but the figures just read do not meet the conditions.
    // The dialog stays open under the toast.
    if (SceneController* controller = SceneController::Instance()) {
        if (auto* toast = controller->PopupMessageController.Get()) toast->Popup(MenuServices::GetText("Card_GoldShortage"), {1, 1, 1, 1});
    }
}

// ---- Models.

void CardDetailDialogScene::DestroyModels() {
    for (auto& model : _Models) {
        if (eng::GameObject* m = model.Get()) GetEngine().Destroy(*m);
    }
    _Models.clear();
    _Animators.clear();
    _UnitAnimators.clear();
}

void CardDetailDialogScene::CreateModels(const BattleCore::CardDef& def) {
    DestroyModels();
    // Cleared before loading, so that a failed load leaves no settings and no models. The motion
    // and view methods check for exactly that state and do nothing.
    _settings.reset();
    try {
        UnitModels::ModelLoader::PreloadUnitAssetBundle(def.DevUnitName, false, false);
        _settings = UnitModels::ModelLoader::GetUnitVisualSettings(def.DevUnitName);
    } catch (const UnitModels::ModelLoadError& e) {
        // A menu shows no model rather than ending the program.
        GetEngine().GetLog().Error(e.what());
        return;
    }
    if (!_settings) return;
    // One model is the rule. Units that deploy more than four at a time, and card 12, get one
    // model per offset when the settings list any; the offsets decide the number, so a sortie of 6
    // with 5 offsets shows 5 models.
    std::size_t count = 1;
    if ((def.SortieCount > 4 || def.CardId == 12) && !_settings->cardDetailCorpsOffsets.empty()) {
        count = _settings->cardDetailCorpsOffsets.size();
    }
    // The three lists share one index per model. They get their full size before the loop because
    // GetModelPosition looks at _Models.size() to tell a group from a single model. A slot whose
    // model fails to load stays empty, and later loops skip it.
    _Models.resize(count);
    _Animators.resize(count);
    _UnitAnimators.resize(count);
    for (std::size_t i = 0; i < count; ++i) CreateModel(i, def, _settings);
}

void CardDetailDialogScene::CreateModel(std::size_t index, const BattleCore::CardDef& card,
                                        const std::shared_ptr<UnitModels::UnitVisualSettings>& settings) {
    eng::GameObject* control = ModelControl.Get();
    if (control == nullptr) return;
    eng::GameObject* model = nullptr;
    try {
        model = UnitModels::ModelLoader::Instantiate(card.DevUnitName, false, &control->GetTransform(), false);
    } catch (const UnitModels::ModelLoadError& e) {
        GetEngine().GetLog().Error(e.what());
    }
    if (model == nullptr) return;
    _Models[index] = model;
    SceneObjectUtilities::SetLayerRecursively(model->GetTransform(), control->Layer());
    if (auto* unit = model->GetComponent<UnitModels::UnitAnimator>()) {
        unit->SetupCopyable(settings, nullptr);
        unit->SetupInstance(settings, false);
        unit->SetBlink(true);
        _UnitAnimators[index] = unit;
        _Animators[index] = unit->CachedAnimator();
    }
    // A model without a UnitAnimator, or whose UnitAnimator has no animator, takes the first
    // animator found in its hierarchy, inactive objects included. With none at all it is shown
    // without motion.
    if (!_Animators[index]) {
        std::vector<eng::Animator*> found;
        model->GetComponentsInChildren(true, found);
        if (!found.empty()) _Animators[index] = found.front();
    }
    eng::Transform& t = model->GetTransform();
    t.SetLocalScale(settings->cardDetailScale);
    t.SetLocalEulerAngles({0, 180, 0});
    // Runs for each model of a group with the same angles, so repeating it changes nothing.
    if (SwipeRotateObject* swipe = SwipeRotate.Get()) swipe->Reset(settings->cardDetailRotation);
    t.SetLocalPosition(GetModelPosition(index, settings->cardDetailIdlingPosition));
    const bool detailed = PlayerPrefs::CardDetailType();
    model->SetActive(!detailed);
    // In the detailed view the model stays hidden and no motion starts; ShowModelsIdle starts it
    // when the player switches back.
    if (!detailed) PlayModelMotion(index, "Idling");
    std::vector<eng::ParticleSystem*> particles;
    model->GetComponentsInChildren(true, particles);
    // Effects and weapon trails are turned off for the menu. The whole game object goes inactive,
    // so anything else sitting on it or below it disappears as well.
    for (eng::ParticleSystem* p : particles) p->GetGameObject().SetActive(false);
    std::vector<eng::WeaponTrail*> trails;
    model->GetComponentsInChildren(true, trails);
    for (eng::WeaponTrail* w : trails) w->GetGameObject().SetActive(false);
}

eng::Vector3 CardDetailDialogScene::GetModelPosition(std::size_t index, eng::Vector3 rootPos) const {
    // A single model ignores the offsets and stands at the root. In a group, a root of (0, -1, 0)
    // and an offset of (1, 0, 0.5) give (1, -1, 0.5).
    if (_Models.size() <= 1 || !_settings || index >= _settings->cardDetailCorpsOffsets.size()) return rootPos;
    return rootPos + _settings->cardDetailCorpsOffsets[index];
}

void CardDetailDialogScene::PlayModelMotion(std::size_t index, const std::string& stateName) {
    if (_Animators.empty() || index >= _Animators.size()) return;
    eng::Animator* animator = _Animators[index].Get();
    if (animator == nullptr) return;
    // The first model starts at the beginning and sets the pace for the rest.
    if (index == 0) {
        animator->Play(stateName, -1, 0);
        return;
    }
    // The others start somewhere in the first half of what they play, so a group does not move in step.
    const eng::AnimatorStateInfo now = animator->GetCurrentAnimatorStateInfo(0);
    const float length = animator->ClipLength(stateName).value_or(1.0f);
    // The limit is half the current state's length, as a fraction of the new clip: 2 s now and a 4
    // s clip give a start between 0 and 0.25. The state must be read before Play. An unknown
    // length counts as 1 s, and a length of zero or less starts at 0.
    std::uniform_real_distribution<float> start(0.0f, length > 0 ? 0.5f * now.length / length : 0.0f);
    animator->Play(stateName, 0, start(Random()));
}

std::string CardDetailDialogScene::GetMotionName(std::int32_t count) const { return MotionName(_detail, count); }

void CardDetailDialogScene::SwitchMotionButtonOnClicked() {
    // An empty name marks the end of the motions, so the count goes back to 0. If entry 3 is the
    // first empty one, the taps play 1, 2, 0, 1 and so on.
    if (GetMotionName(MotionNo).empty()) MotionNo = 0;
    if (PlayerPrefs::CardDetailType() || _Models.empty() || !_settings) return;
    const std::string motion = GetMotionName(MotionNo);
    for (std::size_t i = 0; i < _Models.size(); ++i) {
        eng::GameObject* model = _Models[i].Get();
        if (model == nullptr || !model->ActiveSelf()) continue;
        // Idling and the other motions each have their own root position in the settings, so the
        // model is moved before the motion starts.
        model->GetTransform().SetLocalPosition(
            GetModelPosition(i, motion == "Idling" ? _settings->cardDetailIdlingPosition : _settings->cardDetailMotionPosition));
        PlayModelMotion(i, motion);
    }
    ++MotionNo;
}

void CardDetailDialogScene::ShowModelsIdle(bool show) {
    for (std::size_t i = 0; i < _Models.size(); ++i) {
        eng::GameObject* model = _Models[i].Get();
        if (model == nullptr) continue;
        model->SetActive(show);
        // Hiding needs no more than the switch above. When shown again, a model goes back to its
        // idle place, since it may have been hidden in the middle of a motion. MotionNo is kept,
        // so the next tap continues the sequence.
        if (!show || !_settings) continue;
        model->GetTransform().SetLocalPosition(GetModelPosition(i, _settings->cardDetailIdlingPosition));
        PlayModelMotion(i, "Idling");
    }
    if (show && _settings) {
        // Undoes the player's turning, so the card is seen from its own start angle again.
        if (SwipeRotateObject* swipe = SwipeRotate.Get()) swipe->Reset(_settings->cardDetailRotation);
    }
}

void CardDetailDialogScene::SetupSceneMode(SceneMode mode, float bgAlpha) {
    PopupBase::SetupSceneMode(mode, bgAlpha);
    // In the detailed view the models are already hidden and must stay so, whatever the scene
    // mode.
    if (_Models.empty() || PlayerPrefs::CardDetailType()) return;
    if (mode == SceneMode::Hide) {
        for (auto& model : _Models) {
            if (eng::GameObject* m = model.Get()) m->SetActive(false);
        }
        return;
    }
    // Each mode other than Hide brings the models back, idling from the start. The swipe is not
    // reset here, so a turn made by the player survives a covering scene.
    for (std::size_t i = 0; i < _Models.size(); ++i) {
        eng::GameObject* model = _Models[i].Get();
        if (model == nullptr) continue;
        model->SetActive(true);
        if (_settings) model->GetTransform().SetLocalPosition(GetModelPosition(i, _settings->cardDetailIdlingPosition));
        PlayModelMotion(i, "Idling");
    }
}

}  // namespace Modules::Collection
