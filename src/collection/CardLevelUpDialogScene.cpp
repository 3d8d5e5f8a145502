/*
 * Compares a card's definition one level below its present level with the present one and shows
 * the difference in a popup. PopupSetup looks up both definitions, clears earlier models, lowers
 * the music, starts the loop sound and hands over to SetUI, which fills the texts and value rows
 * and ends by calling CreateModels. SetUI and CreateModels depend on the two definition pointers
 * set there, and both must be non-null before anything is compared. CloseButtonOnClick uses the
 * newer definition to pick the experience reward, while PopupTerminate undoes the audio changes
 * and unloads the model bundles.
 */
#include "collection/CardLevelUpDialogScene.h"

#include "audio/AudioEvent.h"
#include "audio/AudioServices.h"
#include "collection/CardDetailDialogScene.h"
#include "frame/DialogContent.h"
#include "frame/SceneController.h"
#include "frame/SceneObjectUtilities.h"
#include "frame/menu/HeaderLeft.h"
#include "frame/menu/MenuServices.h"
#include "masterdata/MasterData.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/ParticleSystem.h"
#include "platform/engine/render/Texture.h"
#include "platform/engine/render/WeaponTrail.h"
#include "playerdata/PlayerDataManager.h"
#include "tutorial/Tutorial.h"
#include "tutorial/TutorialManager.h"
#include "unit_models/GameDesignConstantsBehaviour.h"
#include "unit_models/ModelLoader.h"

#include <exception>

namespace Modules::Collection {

using Tutorial::TutorialManager;

namespace {

// Returns null while there is no manager or it holds no player data, so callers test the result
// before use.
PlayerData* Store() {
    PlayerDataManager* manager = PlayerDataManager::Instance();
    return manager != nullptr ? manager->PlayerData.get() : nullptr;
}

// Without a constants instance the volume comes from a default-constructed
// GameDesignFrontEndConstants, so the music is still lowered.
float DecreaseBgmVolume() {
    const auto* constants = UnitModels::GameDesignConstantsBehaviour::Instance();
    return constants != nullptr ? constants->GameDesignFrontEndConstants.DecreaseBgmVolume : UnitModels::GameDesignFrontEndConstants{}.DecreaseBgmVolume;
}

}  // namespace

// Fills one row; each reference may be unset and is then skipped. The number formatting is left to
// LevelUpRowTexts, which also gets the title and returns the before and after strings together.
void LevelUpParameterObject::SetUI(const std::string& title, float before, float after, std::shared_ptr<eng::Sprite> icon) {
    if (eng::Text* t = TitleText.Get()) t->SetText(title);
    // A null icon leaves the image's present sprite in place instead of clearing it.
    if (eng::Image* image = ParameterIconImage.Get(); image != nullptr && icon) image->SetSprite(std::move(icon));
    const auto [b, a] = LevelUpRowTexts(title, before, after, DefaultCardTexts());
    if (eng::Text* t = BeforeStatusText.Get()) t->SetText(b);
    if (eng::Text* t = AfterStatusText.Get()) t->SetText(a);
}

// A copied row still refers to the widgets of the object it was copied from; the map swaps those
// references for the clone's own. A new ObjectRef field has to be added here as well, or the clone
// would write into the source's widgets.
void LevelUpParameterObject::RemapReferences(const eng::ReferenceMap& map) {
    map.Remap(TitleText);
    map.Remap(BeforeStatusText);
    map.Remap(AfterStatusText);
    map.Remap(ParameterIconImage);
}

// Prepares the popup for one card and can run again on the same object: the closed flag, both
// definitions and the old models are reset before SetUI builds the new content.
void CardLevelUpDialogScene::PopupSetup(std::int32_t cardId) {
    // The callback captures this, so the connection is held in _close, a member of the dialog.
    if (eng::Button* b = CloseButton.Get()) _close.connection = b->OnClick().Connect([this] { CloseButtonOnClick(); });
    _cardId = cardId;
    _closed = false;
    // Cleared first so that a failed lookup leaves null here rather than the previous card's
    // definitions.
    _BeforeCardDef = _AfterCardDef = nullptr;
    PlayerData* store = Store();
    const MasterData* master = MasterData::Instance();
    const CardInfo* card = store != nullptr ? store->GetCardByCardId(cardId) : nullptr;
    if (card != nullptr && card->Def != nullptr && master != nullptr && master->CardManager()) {
        try {
            // The player data already holds the raised level, so the old one is that level minus
            // one, but at least 1. A card now at level 5 compares 4 with 5; a card at level 1
            // compares level 1 with itself.
            _BeforeCardDef = &master->CardManager()->GetCardDef(cardId, std::max(1, card->Def->Level - 1));
            // If this second lookup throws, _BeforeCardDef is already set and _AfterCardDef stays
            // null, which is why SetUI tests both.
            _AfterCardDef = &master->CardManager()->GetCardDef(cardId, card->Def->Level);
        } catch (const std::exception& e) {
            GetEngine().GetLog().Error(std::string("card level-up: ") + e.what());
        }
    } else {
        GetEngine().GetLog().Error("card level-up: card " + std::to_string(cardId) + " is not owned");
    }
    for (auto& model : _Models) {
        if (eng::GameObject* m = model.Get()) GetEngine().Destroy(*m);
    }
    _Models.clear();
    if (eng::GameObject* control = ModelControl.Get()) {
        // The children are collected before any is destroyed, so the loop over Children() does not
        // run while Destroy is working on that same list.
        std::vector<eng::GameObject*> children;
        for (eng::Transform* child : control->GetTransform().Children()) children.push_back(&child->GetGameObject());
        for (eng::GameObject* child : children) GetEngine().Destroy(*child);
    }
    if (AudioEvent* audio = AudioEvent::Instance()) {
        audio->OnSetVolumeBgm(DecreaseBgmVolume());
        // The handle is kept because the sound loops until PopupTerminate stops it through this
        // handle.
        _audioObjectLevelUpLoop = audio->OnPlaySe(LevelUpLoopSound, 1, 0);
    }
    // Called even after a failed lookup; SetUI then hides the rows and adds no model.
    SetUI();
}

// Puts the values that changed into the rows from the top without gaps, then hides the rows left
// over. _filled counts the rows in use and is also the index of the next free one.
void CardLevelUpDialogScene::SetUI() {
    _filled = 0;
    // Without both definitions only the row parents are hidden. The level, name and type texts
    // keep what they had, and the return comes before CreateModels, which dereferences
    // _BeforeCardDef.
    if (_BeforeCardDef == nullptr || _AfterCardDef == nullptr) {
        for (auto& row : ParameterObjects) {
            if (auto* r = row.Get(); r != nullptr && r->GetTransform().Parent() != nullptr) r->GetTransform().Parent()->GetGameObject().SetActive(false);
        }
        return;
    }
    const CardTexts texts = DefaultCardTexts();
    // Non-null definitions mean that PopupSetup found this manager, so it is dereferenced here
    // without another test.
    BattleCore::CardManager& cards = *MasterData::Instance()->CardManager();
    const auto& b = *_BeforeCardDef;
    const auto& a = *_AfterCardDef;
    // The death damage values are worked out through the card manager, so they are computed here
    // for both levels and passed in beside the definitions.
    const auto candidates = LevelUpCandidates(b, a, b.GetDeathDamage(cards), a.GetDeathDamage(cards), b.GetDeathTowerDamage(cards),
                                              a.GetDeathTowerDamage(cards), texts);
    if (eng::Text* t = LevelBeforText.Get()) t->SetText(texts.Text("Common_Level") + std::to_string(b.Level));
    if (eng::Text* t = LevelAfterText.Get()) t->SetText(texts.Text("Common_Level") + std::to_string(a.Level));
    // The card's development name is the suffix of both text keys: CardName_ for the name and
    // CharacterType_ for the type.
    const std::string name(a.DevCardNameText());
    if (eng::Text* t = CardNameText.Get()) t->SetText(texts.Text("CardName_" + name));
    if (eng::Text* t = CardTypeText.Get()) t->SetText(texts.Text("CharacterType_" + name));
    for (const StatusElement& e : candidates) {
        // Changes beyond the number of rows are dropped in candidate order: with four rows, a
        // fifth active candidate is not shown.
        if (_filled >= ParameterObjects.size()) break;
        // An inactive candidate takes no row, so the next active one moves up into its place.
        if (!e.Active) continue;
        LevelUpParameterObject* row = ParameterObjects[_filled].Get();
        if (row == nullptr) continue;
        row->SetUI(e.Title, e.BeforeValue, e.AfterValue, CardSetting.GetIconSprite(e.Icon));
        // The parent carries the row's background, so the parent is switched rather than the row
        // itself. It may have been hidden by an earlier SetUI.
        if (eng::Transform* parent = row->GetTransform().Parent()) parent->GetGameObject().SetActive(true);
        ++_filled;
    }
    // Three filled rows give a limit of 4.
    LimitTime = static_cast<std::int32_t>(_filled) + 1;
    // Starts at the first unused row: with three of four rows filled, only index 3 is hidden.
    for (std::size_t i = _filled; i < ParameterObjects.size(); ++i) {
        if (auto* r = ParameterObjects[i].Get(); r != nullptr && r->GetTransform().Parent() != nullptr) {
            r->GetTransform().Parent()->GetGameObject().SetActive(false);
        }
    }
    CreateModels();
}

// Places one model, or a group of them, under ModelControl. It relies on SetUI having checked
// _BeforeCardDef. A load error is logged and leaves the popup usable with its texts but without
// the model.
void CardLevelUpDialogScene::CreateModels() {
    eng::GameObject* control = ModelControl.Get();
    if (control == nullptr) return;
    const BattleCore::CardDef& def = *_BeforeCardDef;
    std::shared_ptr<UnitModels::UnitVisualSettings> settings;
    try {
        // The bundle is preloaded before the settings are read and the model is instantiated; a
        // failure in either of these two calls ends the method before any model exists.
        UnitModels::ModelLoader::PreloadUnitAssetBundle(def.DevUnitName, false, false);
        settings = UnitModels::ModelLoader::GetUnitVisualSettings(def.DevUnitName);
    } catch (const UnitModels::ModelLoadError& e) {
        GetEngine().GetLog().Error(e.what());
        return;
    }
    if (!settings) return;
    std::size_t count = 1;
    // A card that fields more than four units, or card 12, is shown as a group with one model per
    // offset. With SortieCount 6 and three offsets, three models appear; with SortieCount 4 there
    // is one. An empty offset list also falls back to one.
    if ((def.SortieCount > 4 || def.CardId == 12) && !settings->cardDetailCorpsOffsets.empty()) count = settings->cardDetailCorpsOffsets.size();
    for (std::size_t j = 0; j < count; ++j) {
        eng::GameObject* model = nullptr;
        try {
            model = UnitModels::ModelLoader::Instantiate(def.DevUnitName, false, &control->GetTransform(), false);
        } catch (const UnitModels::ModelLoadError& e) {
            GetEngine().GetLog().Error(e.what());
        }
        // One failed instance is skipped and the rest of the group is still built.
        if (model == nullptr) continue;
        _Models.emplace_back(model);
        if (auto* unit = model->GetComponent<UnitModels::UnitAnimator>()) {
            unit->SetupCopyable(settings, nullptr);
            unit->SetupInstance(settings, false);
            unit->SetBlink(true);
            if (eng::Animator* animator = unit->CachedAnimator()) animator->Play("Idling");
        }
        eng::Transform& t = model->GetTransform();
        eng::Vector3 position = settings->cardDetailIdlingPosition;
        // The offset is added only for a group, so a single model stands exactly at the idling
        // position.
        if (count > 1) position = position + settings->cardDetailCorpsOffsets[j];
        t.SetLocalPosition(position);
        t.SetLocalScale(settings->cardDetailScale);
        // The yaw is turned round from 180 degrees, so a setting of 30 gives 150. Yaw and roll go
        // on the model, while the pitch goes on its parent below and is therefore shared by the
        // whole group.
        t.SetLocalEulerAngles({0, 180 - settings->cardDetailRotation.y, settings->cardDetailRotation.z});
        if (eng::Transform* parent = t.Parent()) parent->SetLocalEulerAngles({settings->cardDetailRotation.x, 0, 0});
        model->SetActive(true);
        // The model and everything beneath it take ModelControl's layer, replacing whatever layers
        // they were instantiated with.
        SceneObjectUtilities::SetLayerRecursively(t, control->Layer());
        std::vector<eng::ParticleSystem*> particles;
        // The true argument takes in inactive children too, so effects that start switched off are
        // found as well. Particles and weapon trails are then disabled for this display.
        model->GetComponentsInChildren(true, particles);
        for (eng::ParticleSystem* p : particles) p->GetGameObject().SetActive(false);
        std::vector<eng::WeaponTrail*> trails;
        model->GetComponentsInChildren(true, trails);
        for (eng::WeaponTrail* w : trails) w->GetGameObject().SetActive(false);
    }
}

// Shows or hides the models together with the popup, since they sit under ModelControl and not in
// the window. Models that have been destroyed are skipped.
void CardLevelUpDialogScene::SetupSceneMode(SceneMode mode, float bgAlpha) {
    PopupBase::SetupSceneMode(mode, bgAlpha);
    for (auto& model : _Models) {
        eng::GameObject* m = model.Get();
        if (m == nullptr) continue;
        m->SetActive(mode != SceneMode::Hide);
        if (mode == SceneMode::Hide) continue;
        if (auto* unit = m->GetComponent<UnitModels::UnitAnimator>(); unit != nullptr && unit->CachedAnimator() != nullptr) {
            // Deactivated models do not go on animating, so Idling is played anew each time they
            // are shown.
            unit->CachedAnimator()->Play("Idling", -1, 0);
        }
    }
}

// Closes the popup, then starts the experience count-up and, for the tutorial's card, moves the
// tutorial on.
void CardLevelUpDialogScene::CloseButtonOnClick() {
    // A second click while the popup is closing would start the count-up and advance the tutorial
    // twice. PopupSetup clears the flag for the next opening.
    if (_closed) return;
    _closed = true;
    ClosePopup();
    PlayerData* store = Store();
    const MasterData* master = MasterData::Instance();
    if (store != nullptr && master != nullptr && master->CardLevelInfoList() && _AfterCardDef != nullptr) {
        // The reward row is keyed by the level just reached and the card's rarity; without such a
        // row no count-up starts.
        const auto* row = master->CardLevelInfoList()->Get(_AfterCardDef->Level, static_cast<std::int32_t>(_AfterCardDef->RarityId));
        if (row != nullptr) {
            HeaderLeft::ExpStartPosition = {};
            if (HeaderLeft* header = HeaderLeft::Instance()) header->SetupCountUpAnimation(store->Player.Experience, row->Rarity.Experience);
        }
    }
    // All three conditions must hold: the tutorial is still running, this is its card, and its
    // status is exactly DeckChangeFinished. Levelling another card during the tutorial leaves the
    // step alone.
    if (!TutorialManager::IsTutorialFinished() && _cardId == TutorialCardId &&
        TutorialManager::CurrentStatus() == TutorialManager::Value(TutorialManager::Status::DeckChangeFinished)) {
        Tutorial::Tutorial::NextStatusDetail(5);
    }
}

// Undoes what PopupSetup started. The music goes back to volume 1, not to a remembered earlier
// value.
void CardLevelUpDialogScene::PopupTerminate() {
    if (AudioEvent* audio = AudioEvent::Instance()) audio->OnSetVolumeBgm(1);
    if (_audioObjectLevelUpLoop) {
        if (auto* backend = AudioServices::Get().Backend) backend->Stop(*_audioObjectLevelUpLoop);
        // The handle is dropped even without a backend, so a later terminate cannot stop the same
        // sound twice.
        _audioObjectLevelUpLoop.reset();
    } else {
        GetEngine().GetLog().Error("_audioObjectLevelUpLoop is null (audioId:" + std::string(LevelUpLoopSound) + ")");
    }
    // This unloads all of the loader's bundles, not just the one preloaded for this card.
    UnitModels::ModelLoader::UnloadAllAssetBundles();
}

void CardLevelUpDialogScene::Awake() { Cloneable::Awake(); }

// Covers the references that Register wires up, including each entry of ParameterObjects. A widget
// reference added to the class must be added here too.
void CardLevelUpDialogScene::RemapReferences(const eng::ReferenceMap& map) {
    Cloneable::RemapReferences(map);
    map.Remap(LevelBeforText);
    map.Remap(LevelAfterText);
    map.Remap(CardNameText);
    map.Remap(CardTypeText);
    for (auto& r : ParameterObjects) map.Remap(r);
    map.Remap(ModelControl);
    map.Remap(CloseButton);
}

// The window: the model on the left before its own camera, the levels, name and type on the right
// above four value rows, and the close button at the bottom.
void CardLevelUpDialogScene::Register(eng::Engine& engine) {
    // The scene is registered under the popup name derived from TypeName, and the callback builds
    // the whole dialog in code.
    engine.RegisterScene(PopupBase::TypeNameToPopupName(TypeName), [](eng::Engine& e, eng::Scene&) {
        DialogBuilder b;
        auto& d = DialogBuilder::Begin<CardLevelUpDialogScene>(e, "CardLevelUpDialog", b);
        eng::GameObject& window = b.Window();
        window.GetComponent<eng::RectTransform>()->SetSizeDelta({900, 560});
        const int layer = window.Layer();

        eng::GameObject& view = b.Rect("ModelView", {300, 300}, {-270, 20});
        auto& picture = view.AddComponent<eng::RawImage>();
        picture.SetRaycastTarget(false);
        // One render texture is shared by the picture and the model rig, so what the rig's camera
        // draws appears inside the window.
        auto target = std::make_shared<eng::RenderTexture>(300, 300, true);
        picture.SetTexture(target);
        eng::GameObject& control = MakeModelRig(e, d.GetTransform(), layer, {-100000, 0, 0}, target);
        d.ModelControl = &control;

        const auto label = [&](const char* name, eng::Vector2 size, eng::Vector2 at, int font) -> eng::Text& {
            eng::Text& t = b.Label(name, size, at, font);
            // Labels do not take pointer hits, so they cannot block the controls around them.
            t.SetRaycastTarget(false);
            return t;
        };
        d.LevelBeforText = &label("LevelBeforText", {180, 44}, {20, 220}, 26);
        label("Arrow", {60, 44}, {140, 220}, 26).SetText("\u2192");
        d.LevelAfterText = &label("LevelAfterText", {180, 44}, {260, 220}, 30);
        d.LevelAfterText->SetColor({1, 0.85f, 0.3f, 1});
        d.CardNameText = &label("CardNameText", {480, 44}, {140, 165}, 30);
        d.CardTypeText = &label("CardTypeText", {480, 32}, {140, 125}, 20);
        for (int i = 0; i < 4; ++i) {
            // The rows step down by 58 from 65, at y 65, 7, -51 and -109. At a height of 50 this
            // leaves 8 between neighbours.
            eng::GameObject& parent = b.Rect("Parameter" + std::to_string(i + 1), {480, 50}, {140, 65.0f - 58.0f * i});
            parent.AddComponent<eng::Image>().SetColor({0.17f, 0.2f, 0.28f, 1});
            parent.GetComponent<eng::Image>()->SetRaycastTarget(false);
            // The row component sits on a child object because SetUI shows and hides the row's
            // parent. No icon image is assigned, so the icon passed to the row is not drawn.
            eng::GameObject& rowObject = b.Rect("Row", {480, 50}, {0, 0}, &parent);
            auto& row = rowObject.AddComponent<LevelUpParameterObject>();
            row.TitleText = &b.Label("Title", {170, 46}, {-145, 0}, 18, &rowObject);
            row.TitleText->SetAlignment(eng::TextAnchor::MiddleLeft);
            row.BeforeStatusText = &b.Label("Before", {170, 46}, {40, 0}, 20, &rowObject);
            row.BeforeStatusText->SetAlignment(eng::TextAnchor::MiddleRight);
            row.AfterStatusText = &b.Label("After", {110, 46}, {180, 0}, 22, &rowObject);
            row.AfterStatusText->SetColor({0.45f, 1, 0.45f, 1});
            d.ParameterObjects.emplace_back(&row);
        }
        eng::Text* closeLabel = nullptr;
        d.CloseButton = &b.CloseButton("CloseButton", {240, 60}, {0, -230}, &closeLabel);
        closeLabel->SetText(MenuServices::GetText("Common_Close"));
    });
}

}  // namespace Modules::Collection
