/*
 * Turns game values such as card ids, rarities, leagues and pack sizes into the sprites, texts,
 * colours and sounds that cards and emblems show. Card data and texts come through the shared
 * CardWidgetServices object, whose functions are tested before they are called, so an unset one
 * gives an empty or default result. The card icon's variants mostly store a record, call SetUI to
 * paint and show the parts, then adjust scale, shine or the request button. SetUI has to come
 * first, because it resets some of what those later steps change. The larger card is filled by a
 * factory, and the emblem remembers its league and class to skip repeated work.
 */
#include "frame/CardWidgets.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Transform.h"
#include "platform/engine/render/ParticleSystem.h"

#include <algorithm>
#include <numeric>

namespace Modules::Common {

namespace eng = Platform::Engine;

// One set of services is shared by the whole program. It is created at the first call with its
// functions empty, and returned by reference so that binding code can assign them.
CardWidgetServices& CardWidgetServices::Current() {
    static CardWidgetServices services;
    return services;
}

namespace {

// An empty key gives an empty text without asking the service. The Get...String methods rely on
// this for values outside their tables.
std::string Text(const std::string& key) {
    const auto& s = CardWidgetServices::Current();
    return key.empty() || !s.Text ? std::string() : s.Text(key);
}

std::string Format(const std::string& key, const std::vector<std::string>& args) {
    const auto& s = CardWidgetServices::Current();
    return s.Format ? s.Format(key, args) : std::string();
}

// A negative index and one past the end both give null, so callers can pass numbers taken from
// game data without checking them first. It is a template because the indexes arrive in different
// integer widths.
template <class T>
std::shared_ptr<eng::Sprite> At(const std::vector<std::shared_ptr<eng::Sprite>>& sprites, T index) {
    if (index < 0 || static_cast<std::size_t>(index) >= sprites.size()) {
        return nullptr;
    }
    return sprites[static_cast<std::size_t>(index)];
}

void Show(const eng::ObjectRef<eng::GameObject>& o, bool on) {
    if (auto* go = o.Get()) {
        go->SetActive(on);
    }
}

// Switches the whole object that carries the component, where SetEnabled would switch only the
// component. A reference that resolves to null is skipped.
template <class T>
void ShowOwner(const eng::ObjectRef<T>& c, bool on) {
    if (auto* component = c.Get()) {
        component->GetGameObject().SetActive(on);
    }
}

}  // namespace

// ---- Settings

std::shared_ptr<eng::Sprite> CardSetting::GetIconSprite(CardParameter p) const {
    return At(CardParameterSprites, static_cast<std::int32_t>(p));
}

// The enums here have a fixed underlying type, so casting a number outside the table is well
// defined. Such a value matches no case and reaches the empty key at the end, as in the other key
// tables below.
std::string CardSetting::GetRealityKey(std::int32_t rarityId) {
    switch (static_cast<Rarity>(rarityId)) {
        case Rarity::Normal: return "Card_Reality_Normal";
        case Rarity::Rare: return "Card_Reality_Rare";
        case Rarity::SuperRare: return "Card_Reality_SuperRare";
        case Rarity::UltraRare: return "Card_Reality_UltraRare";
        case Rarity::Collaboration: return "Card_Reality_Collabo";
    }
    return {};
}

std::string CardSetting::GetCardTypeKey(std::int32_t cardType) {
    switch (static_cast<CardType>(cardType)) {
        case CardType::UnitGround:
        case CardType::UnitAir: return "Card_Type_Fighter";
        case CardType::Building: return "Card_Type_Facility";
        case CardType::Spell: return "Card_Type_Special";
    }
    return {};
}

std::string CardSetting::GetMoveSpeedKey(std::int32_t moveSpeed) {
    switch (static_cast<MoveSpeed>(moveSpeed)) {
        case MoveSpeed::VeryFast: return "Card_Speed_VeryFast";
        case MoveSpeed::Fast: return "Card_Speed_Fast";
        case MoveSpeed::Normal: return "Card_Speed_Normal";
        case MoveSpeed::Slow: return "Card_Speed_Slow";
        case MoveSpeed::VerySlow: return "Card_Speed_VerySlow";
    }
    return {};
}

std::string CardSetting::GetAttackTargetKey(std::int32_t attackTarget) {
    switch (static_cast<AttackTarget>(attackTarget)) {
        // Building targets reuse the text key of the building card type, so a change to that text
        // shows in both places.
        case AttackTarget::Building: return "Card_Type_Facility";
        case AttackTarget::Ground: return "Card_Target_Ground";
        case AttackTarget::Air: return "Card_Target_Air";
        case AttackTarget::GroundAir: return "Card_Target_GroundAndAir";
    }
    return {};
}

std::string CardSetting::GetRealityString(std::int32_t v) { return Text(GetRealityKey(v)); }
std::string CardSetting::GetCardTypeString(std::int32_t v) { return Text(GetCardTypeKey(v)); }
std::string CardSetting::GetMoveSpeedString(std::int32_t v) { return Text(GetMoveSpeedKey(v)); }
std::string CardSetting::GetAttackTargetString(std::int32_t v) { return Text(GetAttackTargetKey(v)); }

eng::Color CardSetting::GetCardTypeColor(std::int32_t cardType) {
    switch (static_cast<CardType>(cardType)) {
        case CardType::UnitGround:
        case CardType::UnitAir: return {0.502f, 0.663f, 0.267f, 1};
        case CardType::Building: return {0.267f, 0.443f, 0.663f, 1};
        case CardType::Spell: return {0.663f, 0.267f, 0.267f, 1};
    }
    // Black marks a card type outside the table; the listed types have their own colours.
    return eng::Color::Black();
}

eng::Color CardSetting::GetLevelColor(std::int32_t rarityId) {
    switch (static_cast<Rarity>(rarityId)) {
        case Rarity::Normal: return {0.271f, 0.306f, 0.337f, 0.745f};
        case Rarity::Rare: return {1, 0.518f, 0, 0.745f};
        case Rarity::SuperRare: return {0.706f, 0, 1, 0.745f};
        // UltraRare, Collaboration and unknown values end in white. CardIcon::SetUI does not ask
        // for the UltraRare colour, since it enables the gradient component for that rarity
        // instead.
        default: break;
    }
    return eng::Color::White();
}

// Chest types count from 1 and the list from 0, so type 1 reads entry 0. Type 0 becomes -1, which
// At answers with null.
std::shared_ptr<eng::Sprite> ChestSetting::GetSprite(std::int32_t type) const { return At(Sprites, type - 1); }

std::string ChestSetting::GetName(std::int32_t type) { return Text(GetNameKey(type)); }

std::optional<std::size_t> ShopSetting::RowIndexFor(const std::vector<ShopRow>& rows, std::int32_t amount) {
    // Sorts row numbers rather than the rows, so the caller's list keeps its order. The sort is
    // stable: rows with the same base count stay in list order, which decides the place each one
    // gets.
    std::vector<std::size_t> order(rows.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&rows](std::size_t a, std::size_t b) { return rows[a].BaseCount < rows[b].BaseCount; });
    for (std::size_t place = 0; place < order.size(); ++place) {
        const auto& row = rows[order[place]];
        // Adds in 64 bits, as two large 32-bit counts could overflow. Example: with rows 500+50
        // and 100+0 the order is the second row, then the first, so an amount of 550 returns place
        // 1 although that row stands at 0 in the input.
        if (static_cast<std::int64_t>(row.BaseCount) + row.BonusCount == amount) {
            return place;
        }
    }
    return std::nullopt;
}

std::shared_ptr<eng::Sprite> ShopSetting::GetGemSprite(const std::vector<ShopRow>& gemRows, std::int32_t gemCount) const {
    const auto i = RowIndexFor(gemRows, gemCount);
    // The place in the sorted order is the sprite's index, so GemSprites has to run from the
    // smallest base count to the largest. A list shorter than the rows gives null for the places
    // beyond it.
    return i ? At(GemSprites, static_cast<std::int64_t>(*i)) : nullptr;
}

std::shared_ptr<eng::Sprite> ShopSetting::GetGoldSprite(const std::vector<ShopRow>& goldRows, std::int32_t goldCount) const {
    const auto i = RowIndexFor(goldRows, goldCount);
    return i ? At(GoldSprites, static_cast<std::int64_t>(*i)) : nullptr;
}

// ---- Loaders

bool IsSafeResourceName(std::string_view name) {
    // The empty name is refused too, and ".." is refused anywhere in the name, so "a..b" fails
    // although it has no separator.
    return !name.empty() && name.find('/') == std::string_view::npos && name.find('\\') == std::string_view::npos &&
           name.find("..") == std::string_view::npos;
}

std::string CardAssetLoader::SpritePath(std::string_view cardName, SpriteType type) {
    if (!IsSafeResourceName(cardName)) {
        return {};
    }
    return std::string(SpriteDir) + SpriteTypeName(type) + "/" + std::string(cardName);
}

std::shared_ptr<eng::Sprite> CardAssetLoader::LoadSprite(std::string_view cardName, SpriteType type) {
    auto* engine = eng::Engine::Current();
    if (engine == nullptr) {
        return nullptr;
    }
    const std::string path = SpritePath(cardName, type);
    // An empty path can only mean a refused name, since an accepted one always carries the folder
    // prefix. Testing it here lets the log tell a refusal apart from a sprite that is merely
    // absent.
    if (path.empty()) {
        engine->GetLog().Error("CardAssetLoader: refused the card name \"" + std::string(cardName) + "\" as a resource path");
        return nullptr;
    }
    return engine->GetResources().Load<eng::Sprite>(path);
}

std::shared_ptr<PrefabAsset> EmblemAssetLoader::LoadEmblem(std::int32_t league) {
    auto* engine = eng::Engine::Current();
    if (engine == nullptr) {
        return nullptr;
    }
    // The varying part is a number, so it cannot bring in a separator and needs no name check.
    // League 3 gives "Emblems/Emblem3".
    const std::string path = std::string(EmblemDir) + EmblemFileName + std::to_string(league);
    auto asset = engine->GetResources().Load<PrefabAsset>(path);
    if (asset == nullptr) {
        engine->GetLog().Error("Emblem " + path + " could not be loaded");
    }
    return asset;
}

std::string AudioCommon::CardGetSoundId(std::int32_t cardId) {
    const auto& s = CardWidgetServices::Current();
    const auto card = s.FindCard ? s.FindCard(cardId) : std::nullopt;
    if (!card || card->Rarity <= 0) {
        return {};
    }
    // Rarity counts from 1 and the sound suffix from 0, capped at 3: rarity 1 plays suffix 0,
    // rarity 4 suffix 3, and rarity 5 also suffix 3. The check above keeps the suffix from going
    // negative.
    return "Se_UICharacter_AcqSered" + std::to_string(std::min(card->Rarity - 1, 3));
}

void AudioCommon::CardGetSound(std::int32_t cardId) {
    const std::string id = CardGetSoundId(cardId);
    const auto& s = CardWidgetServices::Current();
    if (!id.empty() && s.PlaySe) {
        s.PlaySe(id, 1, 0);
    }
}

// ---- CardIcon

std::string CardIcon::CountText(std::int32_t count) {
    // The limit is the first count that no longer fits in five digits: 99999 is still written out,
    // while 100000 becomes "99999+".
    return count >= CountDisplayLimit ? "99999+" : std::to_string(count);
}

// Works out the gauge without touching the widget. With no record it reads as the fraction of 0
// and 1, with value 0 and no level-up.
CardGauge CardIcon::GaugeOf(const CardRecord* record, std::int32_t rarity) {
    CardGauge g;
    if (record == nullptr) {
        g.Text = Format("Common_Fraction", {"0", "1"});
        return g;
    }
    const auto& s = CardWidgetServices::Current();
    const std::int32_t need = record->NumberToNextLevel;
    // The need must be at least 1, because it is 0 at the last level and any count would satisfy
    // it. A row for the next level must exist as well. Gold plays no part here, unlike in
    // NormalCard::CanLevelUp.
    g.CanLevelUp = need >= 1 && record->Count >= need && s.HasLevelRow && s.HasLevelRow(record->Level + 1, rarity);
    g.CountText = CountText(record->Count);
    g.NeedText = need == 0 ? Text("CardDeck_Max") : std::to_string(need);
    g.Text = Format("Common_Fraction", {g.CountText, g.NeedText});
    // The test for 0 avoids a division by zero and shows a full bar at the last level. Otherwise 5
    // copies of 20 give 0.25. The value is not capped here, so 30 of 20 gives 1.5.
    g.Value = need == 0 ? 1.0f : static_cast<float>(record->Count) / static_cast<float>(need);
    return g;
}

// The copy constructor copies the references as they stand, so each ObjectRef field has to be
// passed to the map here, and a new one needs its own line. Sprites and the material are shared
// assets and are left out.
void CardIcon::RemapReferences(const eng::ReferenceMap& map) {
    map.Remap(ContentObject);
    map.Remap(CharacterWrapObject);
    map.Remap(BackgroundImage);
    map.Remap(CardImage);
    map.Remap(CostText);
    map.Remap(LevelText);
    map.Remap(LevelImage);
    map.Remap(LevelGradientColor);
    map.Remap(UpgradeIconObject);
    map.Remap(CardButton);
    map.Remap(LevelSlider);
    map.Remap(LevelSliderImage);
    map.Remap(LevelSliderText);
    map.Remap(LevelSliderAnimationObject);
    map.Remap(LevelSliderAnimator);
    map.Remap(DetailButton);
    map.Remap(DetailButtonImage);
    map.Remap(RequestButton);
    map.Remap(NewIconObject);
}

// Common painter behind the variants below. Card data is looked up by `cardId`, but the gauge and
// the upgrade look come from _CardInfo, so a variant that wants them to follow a new record must
// store it before calling. The flags choose which parts are shown, and parts whose references are
// null are skipped.
void CardIcon::SetUI(std::int32_t cardId, std::optional<std::int32_t> level, bool showBackground, bool showLevel,
                     bool showSlider, bool showButton, bool showUpgradeIcon, bool isGray, bool isNew) {
    _CardId = cardId;
    const auto& s = CardWidgetServices::Current();
    const auto card = s.FindCard ? s.FindCard(cardId) : std::nullopt;
    const std::int32_t rarity = card ? card->Rarity : 0;
    if (auto* image = CardImage.Get()) {
        image->SetSprite(card ? CardAssetLoader::LoadSprite(card->DevelopmentName, CardAssetLoader::SpriteType::Hand) : nullptr);
        // Setting a null material when the card is not gray matters on a reused icon, which would
        // otherwise keep the gray look of its last card.
        image->SetMaterial(isGray ? GrayScaleMaterial : nullptr);
    }
    if (auto* cost = CostText.Get()) {
        cost->SetText(card ? std::to_string(card->Cost) : std::string());
    }
    if (auto* levelText = LevelText.Get()) {
        // The badge is the parent of the text, so hiding it takes the text along. The text is
        // written only while shown: the lock text for a gray card, empty when no level was given.
        if (auto* badge = levelText->GetTransform().Parent()) {
            badge->GetGameObject().SetActive(showLevel);
        }
        if (showLevel) {
            levelText->SetText(isGray ? Text("CardDeck_Lock")
                                      : (level ? Format("Common_LevelCount", {std::to_string(*level)}) : std::string()));
        }
    }
    // Both references must be set even where only the image is coloured. Gray is tested first, so
    // a locked card gets the gray colour whatever its rarity.
    if (showLevel && LevelImage.Get() != nullptr && LevelGradientColor.Get() != nullptr) {
        if (isGray) {
            LevelImage->SetColor(CardSetting::GrayLevelColor);
        } else if (rarity == static_cast<std::int32_t>(Rarity::UltraRare)) {
            LevelGradientColor->SetEnabled(true);  // never switched off here
        } else {
            LevelImage->SetColor(CardSetting::GetLevelColor(rarity));
        }
    }
    const CardRecord* record = _CardInfo ? &*_CardInfo : nullptr;
    const CardGauge gauge = GaugeOf(record, rarity);
    // The gauge's parts are painted only when the slider is shown. With `showSlider` false the
    // shine keeps its earlier state, which is why some variants call StopShine themselves.
    if (showSlider) {
        if (auto* text = LevelSliderText.Get()) {
            text->SetText(gauge.Text);
        }
        if (auto* slider = LevelSlider.Get()) {
            slider->SetValue(gauge.Value, false);
        }
        if (auto* fill = LevelSliderImage.Get()) {
            fill->SetSprite(gauge.CanLevelUp ? LevelSliderFullSprite : LevelSliderSprite);
        }
        if (auto* shine = LevelSliderAnimator.Get()) {
            shine->SetEnabled(gauge.CanLevelUp);
        }
        Show(LevelSliderAnimationObject, gauge.CanLevelUp);
    }
    // Without a record the card never gets the upgrade look. `upgrade` picks the sprites of the
    // detail button and background, while the separate upgrade icon also needs `showUpgradeIcon`.
    const bool upgrade = record != nullptr && gauge.CanLevelUp;
    if (showButton) {
        if (auto* image = DetailButtonImage.Get()) {
            image->SetSprite(upgrade ? DetailButtonUpgradeSprite : DetailButtonSprite);
        }
    }
    if (showBackground) {
        if (auto* image = BackgroundImage.Get()) {
            image->SetSprite(upgrade ? UpgradeBackgroundSprite : BackgroundSprite);
        }
    }
    Show(UpgradeIconObject, upgrade && showUpgradeIcon);
    ShowOwner(LevelSlider, showSlider);
    ShowOwner(DetailButton, showButton);
    ShowOwner(BackgroundImage, showBackground);
    Show(NewIconObject, isNew);
    // The request button is hidden on each call, so a variant that needs it must show it after
    // SetUI.
    ShowOwner(RequestButton, false);
}

// Sets absolute values rather than adding to the current ones, so repeated calls do not add up.
void CardIcon::Wrap(float scale, eng::Vector3 position) {
    if (auto* wrap = CharacterWrapObject.Get()) {
        wrap->GetTransform().SetLocalScale({scale, scale, scale});
        wrap->GetTransform().SetLocalPosition(position);
    }
}

// Stops the level-up animation that SetUI may have started, and so has to run after it. The
// slider's sprite and value are left alone.
void CardIcon::StopShine() {
    if (auto* shine = LevelSliderAnimator.Get()) {
        shine->SetEnabled(false);
    }
    Show(LevelSliderAnimationObject, false);
}

void CardIcon::SetDeckCardUI(const CardRecord& c, bool isNew) {
    _CardInfo = c;
    SetUI(c.CardId, c.Level, false, true, true, false, true, false, isNew);
    // Puts size and position back to normal, since the same icon may have been enlarged and raised
    // by a select variant.
    Wrap(1, {0, 0, 0});
}

void CardIcon::SetDeckMoveCardUI(const CardRecord& c) {
    _CardInfo = c;
    SetUI(c.CardId, c.Level, true, false, false, false, false, false, false);
    Wrap(1, {0, 0, 0});
}

// No level is passed because the gray flag makes SetUI write the lock text instead.
void CardIcon::SetDeckLockCardUI(std::int32_t cardId) {
    SetUI(cardId, std::nullopt, false, true, false, false, false, true, false);
    Wrap(1, {0, 0, 0});
}

void CardIcon::SetDeckSelectCardUI(const CardRecord& c, bool isNew) {
    // Takes only the id and level from `c`. The upgrade look of the background and detail button
    // follows the record already held in _CardInfo.
    SetUI(c.CardId, c.Level, true, true, false, true, false, false, isNew);
    Wrap(1.1f, {0, 18, 0});
}

// Shows the card picture and cost without level, gauge or buttons. The scale and position of the
// wrap object stay as they were.
void CardIcon::SetLeagueCardUI(std::int32_t cardId) {
    SetUI(cardId, std::nullopt, false, false, false, false, false, false, false);
}

void CardIcon::SetPlayerDetailCardUI(std::int32_t cardId, std::int32_t level) {
    SetUI(cardId, level, false, true, false, false, false, false, false);
}

void CardIcon::SetRequestCardUI(const CardRecord& c) {
    _CardInfo = c;
    SetUI(c.CardId, c.Level, false, true, true, false, false, false, false);
    Wrap(1, {0, 0, 0});
    // A request card shows the gauge but not the shine, so the animation SetUI starts for a card
    // with enough copies is switched off again.
    StopShine();
}

void CardIcon::SetRequestSelectCardUI(const CardRecord& c) {
    SetUI(c.CardId, c.Level, true, true, false, true, false, false, false);
    Wrap(1.1f, {0, 18, 0});
    StopShine();
    // Must follow SetUI, which hides this button each time.
    ShowOwner(RequestButton, true);
}

void CardIcon::SetTimelineDonationCardUI(std::int32_t cardId) {
    SetUI(cardId, std::nullopt, false, false, false, false, false, false, false);
}

void CardIcon::SetDonationDialogCardUI(const CardRecord& c) {
    _CardInfo = c;
    SetUI(c.CardId, c.Level, false, false, true, false, false, false, false);
}

void CardIcon::SetPresentUI(std::int32_t cardId, bool isGray) {
    SetUI(cardId, std::nullopt, false, false, false, false, false, isGray, false);
}

void CardIcon::SetShopUI(std::int32_t cardId, const CardRecord* cardInfo, bool isGray, bool isNew) {
    // A null `cardInfo` clears the stored record, so the gauge shows the empty 0 and 1 state
    // instead of the numbers of the card shown before.
    _CardInfo = cardInfo != nullptr ? std::optional<CardRecord>(*cardInfo) : std::nullopt;
    SetUI(cardId, std::nullopt, false, false, true, false, false, isGray, isNew);
}

void CardIcon::SetCardDetailUI(const CardRecord& c) {
    _CardInfo = c;
    SetUI(c.CardId, c.Level, false, true, false, false, false, false, false);
}

// ---- NormalCard

void NormalCard::RemapReferences(const eng::ReferenceMap& map) {
    map.Remap(DefaultObjects);
    map.Remap(DefaultButton);
    map.Remap(DefaultImage);
    map.Remap(DefaultLevelText);
    map.Remap(DefaultCostText);
    map.Remap(DefaultSlider);
    map.Remap(DefaultSliderImage);
    map.Remap(DefaultSliderText);
    map.Remap(DefaultSliderAnimator);
    map.Remap(DefaultUpgradeObject);
    map.Remap(ActiveObjects);
    map.Remap(ActiveButton);
    map.Remap(ActiveDetailButton);
    map.Remap(ActiveDetailButtonImage);
    map.Remap(ActiveImage);
    map.Remap(ActiveLevelText);
    map.Remap(ActiveCostText);
    map.Remap(ActiveUpgradeObject);
}

// Writes the same text to the resting and the selected look, so the two agree whichever is
// showing. The cost, sprite and upgrade setters follow the same pattern.
void NormalCard::SetLevelString(const std::string& s) {
    for (auto* t : {DefaultLevelText.Get(), ActiveLevelText.Get()}) {
        if (t != nullptr) {
            t->SetText(s);
        }
    }
}

void NormalCard::SetCostString(const std::string& s) {
    for (auto* t : {DefaultCostText.Get(), ActiveCostText.Get()}) {
        if (t != nullptr) {
            t->SetText(s);
        }
    }
}

// Only the resting look has a copies gauge, so there is no second text to keep in step.
void NormalCard::SetNumberString(const std::string& s) {
    if (auto* t = DefaultSliderText.Get()) {
        t->SetText(s);
    }
}

void NormalCard::SetNumberRatio(float r) {
    if (auto* slider = DefaultSlider.Get()) {
        slider->SetValue(r, false);
    }
}

void NormalCard::SetSprite(const std::shared_ptr<eng::Sprite>& sprite) {
    for (auto* image : {DefaultImage.Get(), ActiveImage.Get()}) {
        if (image != nullptr) {
            image->SetSprite(sprite);
        }
    }
}

// Switches all upgrade signs together, in both directions, so a reused card loses the marks of the
// previous one when `isUpgrade` is false.
void NormalCard::SetUpgradeObject(bool isUpgrade) {
    Show(DefaultUpgradeObject, isUpgrade);
    Show(ActiveUpgradeObject, isUpgrade);
    if (auto* fill = DefaultSliderImage.Get()) {
        fill->SetSprite(isUpgrade ? DefaultSliderFullSprite : DefaultSliderSprite);
    }
    if (auto* image = ActiveDetailButtonImage.Get()) {
        image->SetSprite(isUpgrade ? ActiveDetailButtonFullSprite : ActiveDetailButtonSprite);
    }
    if (auto* animator = DefaultSliderAnimator.Get()) {
        animator->SetEnabled(isUpgrade);
    }
}

bool NormalCard::CanLevelUp(const CardRecord& record, std::int32_t rarity) {
    const auto& s = CardWidgetServices::Current();
    // Without a gold lookup the price is unknown and the answer is no. The need test also rules
    // out the last level, where it is 0.
    if (record.NumberToNextLevel < 1 || record.Count < record.NumberToNextLevel || !s.LevelUpGold) {
        return false;
    }
    const auto gold = s.LevelUpGold(record.Level + 1, rarity);
    // No price means no next-level row. An unset PlayerGold counts as 0 gold, so only a price of 0
    // or less passes. With a price of 1000, 999 gold is refused and 1000 accepted.
    return gold.has_value() && (s.PlayerGold ? s.PlayerGold() : 0) >= *gold;
}

eng::GameObject* NormalCard::Factory(std::int32_t card_id, eng::GameObject* cardObject) {
    auto* engine = eng::Engine::Current();
    const auto& s = CardWidgetServices::Current();
    if (engine == nullptr) {
        return nullptr;
    }
    // Passing null asks for a fresh clone of the template; an existing object is filled again in
    // place.
    if (cardObject == nullptr) {
        const auto asset = engine->GetResources().Load<PrefabAsset>(TemplatePath);
        if (asset == nullptr || asset->Template.Get() == nullptr) {
            engine->GetLog().Error(std::string("NormalCard: no template at ") + TemplatePath);
            return nullptr;
        }
        cardObject = &engine->Instantiate(*asset->Template.Get());
    }
    auto* card = cardObject->GetComponent<NormalCard>();
    const auto record = s.FindRecord ? s.FindRecord(card_id) : std::nullopt;
    // Without the component or a record the object is returned unfilled, and that includes one
    // cloned just above.
    if (card == nullptr || !record) {
        return cardObject;  // called for owned cards only
    }
    const auto row = s.FindCard ? s.FindCard(card_id) : std::nullopt;
    // A card without a row gets rarity 0, an empty cost and no sprite, while level and copies
    // still come from the record.
    const std::int32_t rarity = row ? row->Rarity : 0;
    card->SetLevelString(Text("Common_Level") + std::to_string(record->Level));
    card->SetCostString(row ? std::to_string(row->Cost) : std::string());
    card->SetNumberString(Format("Common_Fraction", {std::to_string(record->Count), std::to_string(record->NumberToNextLevel)}));
    // At the last level (no requirement) the gauge reads full rather than dividing by zero.
    card->SetNumberRatio(record->NumberToNextLevel > 0
                             ? static_cast<float>(record->Count) / static_cast<float>(record->NumberToNextLevel)
                             : 1.0f);
    card->SetSprite(row ? CardAssetLoader::LoadSprite(row->DevelopmentName, CardAssetLoader::SpriteType::Hand) : nullptr);
    card->SetUpgradeObject(CanLevelUp(*record, rarity));
    card->SetCardData(*record);
    cardObject->SetName("[*] Card " + std::to_string(card_id));
    return cardObject;
}

// ---- Emblem

std::function<std::pair<std::int32_t, std::int32_t>(std::int32_t)>& Emblem::LeagueOfRating() {
    // Starts empty. The function is returned by reference so that the binding code can assign it,
    // and SetUI by rating leaves the emblem unchanged until that is done.
    static std::function<std::pair<std::int32_t, std::int32_t>(std::int32_t)> lookup;
    return lookup;
}

void Emblem::SetUI(std::int32_t ratingPoint, bool isParticle) {
    const auto& lookup = LeagueOfRating();
    if (!lookup) {
        return;
    }
    const auto [league, classNo] = lookup(ratingPoint);
    SetUI(league, classNo, isParticle);
}

void Emblem::SetUI(std::int32_t league, std::optional<std::int32_t> classId, bool isParticle) {
    const std::int32_t cls = classId.value_or(-1);
    // The same league and class again changes nothing, so the animation is not restarted. Both
    // fields start at -1 and the copy constructor does not carry them over, so a cloned emblem is
    // painted by its first call with a real league.
    if (league == _League && cls == _ClassId) {
        return;
    }
    _League = league;
    _ClassId = cls;
    if (auto* text = LeagueText.Get()) {
        if (auto* badge = text->GetTransform().Parent()) {
            // -1 stands for no class and hides the badge, the text's parent. Otherwise league 3
            // with class 2 reads "3-2".
            badge->GetGameObject().SetActive(cls != -1);
        }
        if (cls != -1) {
            text->SetText(std::to_string(league) + "-" + std::to_string(cls));
        }
    }
    if (auto* animator = EmblemAnimator.Get()) {
        animator->Play(StateName(league), -1, 0);
    }
    // Passing true leaves the particle objects as they are; false deactivates the ones found under
    // this object.
    if (!isParticle) {
        for (auto* particles : GetGameObject().GetComponentsInChildren<eng::ParticleSystem>(false)) {
            particles->GetGameObject().SetActive(false);
        }
    }
}

void Emblem::OnEnable() {
    // Plays the stored league's state again when the object is enabled, as SetUI would skip a
    // repeat of the same values. Before a league is set the field is -1 and nothing plays.
    if (_League >= 1) {
        if (auto* animator = EmblemAnimator.Get()) {
            animator->Play(StateName(_League), -1, 0);
        }
    }
}

}  // namespace Modules::Common
