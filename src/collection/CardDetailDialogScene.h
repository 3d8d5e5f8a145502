#pragma once
// The card detail dialog: one card of a list in detail, stepped through with next and previous
// (wrapping at both ends), in a simple view (two star bars and the card's turnable models) or a
// detailed view (value rows), with the copies bar, price and upgrade button when the caller allows.
//
// Each filling (SetUI) rebuilds the shown card's models and rows from the master data and the
// player state; a card change runs as a stepwise routine and ignores presses while it runs. The
// upgrade raises the card's level through the player action, closes the dialog, re-sorts an open
// deck screen and opens the level-up dialog. The texts and rows themselves are CardDetailRules'.
//
// The popup is opened by its name "CardDetailDialog" with a CardDetailDialogSceneArg, by the deck
// screen and by the replay list's items (through their hook, bound by RegisterCardScenes).

#include "collection/CardDetailRules.h"
#include "frame/CardWidgets.h"
#include "frame/PopupBase.h"
#include "frame/menu/OwnConnection.h"
#include "platform/engine/Engine.h"
#include "platform/engine/anim/Animator.h"
#include "platform/engine/input/EventSystem.h"
#include "platform/engine/render/Texture.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Widgets.h"
#include "unit_models/UnitAnimator.h"
#include "unit_models/UnitVisualSettings.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Modules::Collection {

namespace eng = Platform::Engine;

// A card model's own stage far off the field: a camera drawing only `layer` into `target`, and
// under the returned object the model, on a pivot the dialogs tilt.
eng::GameObject& MakeModelRig(eng::Engine& e, eng::Transform& parent, int layer, eng::Vector3 at,
                              const std::shared_ptr<eng::RenderTexture>& target);

// The string table's texts and filled texts, as the menus read them.
CardTexts DefaultCardTexts();

// The cards to step through, the one shown first, and whether the count bar, price and upgrade
// button show.
struct CardDetailDialogSceneArg {
    std::vector<Common::CardRecord> CardInfos;
    std::int32_t ShowListNo = 0;
    bool IsUpgradeEnable = false;
};

// A star bar of the simple view.
class CardSimpleParameterObject : public eng::Cloneable<CardSimpleParameterObject> {
public:
    eng::ObjectRef<eng::Text> ParameterNameText;
    eng::ObjectRef<eng::Image> ParameterImage;  // the bar, filled 0..1
    eng::ObjectRef<eng::Image> ParameterIconImage;
    Common::CardSetting* CardSetting = nullptr;

    void SetParameter(const std::string& parameterName, float starCount);

    void RemapReferences(const eng::ReferenceMap& map) override;
};

// A value row of the detailed view (and of the generated unit's balloon).
class CardDetailParameterObject : public eng::Cloneable<CardDetailParameterObject> {
public:
    eng::ObjectRef<eng::Text> ParameterNameText;
    eng::ObjectRef<eng::Text> ParameterValueText;
    eng::ObjectRef<eng::Image> ParameterIconImage;
    eng::ObjectRef<eng::GameObject> InfoButtonObject;
    eng::ObjectRef<eng::GameObject> DeathTowerDamageInfoButtonObject;

    void SetParameter(const std::string& name, const std::string& value, std::shared_ptr<eng::Sprite> sprite, bool isInfo,
                      bool isDeathTowerDamageInfo);

    void RemapReferences(const eng::ReferenceMap& map) override;
};

// The balloon that describes the unit a card generates.
class CardDetailInfoParameterObject : public eng::Cloneable<CardDetailInfoParameterObject> {
public:
    eng::ObjectRef<eng::Text> CardNameText;
    std::vector<eng::ObjectRef<CardDetailParameterObject>> InfoParameterObjects;  // six rows
    eng::ObjectRef<eng::GameObject> BackgroundObject;
    eng::ObjectRef<eng::GameObject> InfoObject;
    eng::ObjectRef<eng::Animator> OpenAnimation;
    Common::CardSetting* CardSetting = nullptr;

    // Nothing without a unit; `paramCount` is the place of the row that opens it.
    void SetParameter(const BattleCore::CardDef* unit, std::int32_t sortieCount, std::int32_t paramCount, const CardTexts& texts);

    void RemapReferences(const eng::ReferenceMap& map) override;
};

// The drag-to-turn area of the model view: a horizontal drag turns RotateObject about its vertical
// axis, a vertical one tilts its parent (0..30 degrees), a tap plays the next motion.
class SwipeRotateObject : public eng::Cloneable<SwipeRotateObject>,
                          public eng::IBeginDragHandler,
                          public eng::IDragHandler,
                          public eng::IEndDragHandler,
                          public eng::IPointerClickHandler {
public:
    enum class DragState : std::int32_t { None = 0, Begin = 1, Drag = 2 };

    eng::ObjectRef<eng::GameObject> RotateObject;
    eng::ObjectRef<eng::RectTransform> CanvasArea;

    DragState dragState = DragState::None;
    SwipeState State;

    // The pivot's tilt x, the turn y; z is not used.
    void Reset(eng::Vector3 defaultEuler);
    void OnBeginDrag(eng::PointerEventData& data) override;
    void OnDrag(eng::PointerEventData& data) override;
    void OnEndDrag(eng::PointerEventData& data) override;
    void OnPointerClick(eng::PointerEventData& data) override;

    float BaseTilt() const { return _baseTilt; }
    void RemapReferences(const eng::ReferenceMap& map) override;

protected:
    void Update() override;

private:
    bool LocalPoint(const eng::PointerEventData& data, eng::Vector2& out) const;
    void ApplyTilt();
    float _baseTilt = 0;
};

class CardDetailDialogScene : public eng::Cloneable<CardDetailDialogScene, Popup1Arg<CardDetailDialogScene, CardDetailDialogSceneArg>> {
public:
    static constexpr std::string_view TypeName = "CardDetailDialogScene";
    // Rows of the detailed view's optional list.
    static constexpr std::size_t DetailParameterRows = 5;

    // ---- Content.
    eng::ObjectRef<eng::Text> CardNameText;
    eng::ObjectRef<eng::Toggle> DetailToggle;
    eng::ObjectRef<eng::Animator> ToggleAnimator;
    eng::ObjectRef<Common::CardIcon> CardIcon;
    eng::ObjectRef<eng::Slider> CardCountSlider;
    eng::ObjectRef<eng::Image> CardCountSliderImage;
    eng::ObjectRef<eng::Text> CardCountSliderText;
    eng::ObjectRef<eng::Animator> CardCountSliderAnimator;
    eng::Color CardCountSliderColor{0.3f, 0.6f, 1, 1};
    eng::Color CardCountSliderFullColor{0.3f, 0.9f, 0.35f, 1};
    eng::ObjectRef<eng::Text> RealityText;
    eng::ObjectRef<eng::Component> RarityNameGradientColor;
    // One colour per rarity number 0..5.
    std::vector<eng::Color> RealityTextColors{{1, 1, 1, 1},          {0.85f, 0.85f, 0.85f, 1}, {1, 0.6f, 0.2f, 1},
                                              {0.75f, 0.45f, 1, 1}, {1, 0.85f, 0.3f, 1},      {0.4f, 0.9f, 1, 1}};
    eng::ObjectRef<eng::Text> TypeText;
    eng::ObjectRef<eng::Text> DescriptionText;
    eng::ObjectRef<eng::GameObject> UpgradeButton;
    eng::ObjectRef<eng::Text> UpgradeButtonText;
    eng::ObjectRef<eng::Text> ExperienceText;
    eng::ObjectRef<eng::GameObject> ExperienceBadge;
    eng::ObjectRef<eng::GameObject> SimpleObject;
    eng::ObjectRef<eng::Text> RaceText;
    std::array<eng::ObjectRef<CardSimpleParameterObject>, 2> SimpleParameters;
    eng::ObjectRef<SwipeRotateObject> SwipeRotate;
    eng::ObjectRef<eng::GameObject> DetailObject;
    eng::ObjectRef<eng::Text> DetailHPText;
    eng::ObjectRef<eng::GameObject> DetailHPInfoButton;
    eng::ObjectRef<eng::GameObject> DetailHPInfoObject;
    eng::ObjectRef<eng::Animator> DetailHPInfoAnimator;
    eng::ObjectRef<eng::Text> DetailShieldHPText;
    eng::ObjectRef<eng::Text> DetailAttackTypeText;
    eng::ObjectRef<eng::Text> DetailAttackText;
    eng::ObjectRef<eng::Text> DetailTowerDamageText;
    eng::ObjectRef<eng::Text> DetailDeathTowerDamageText;
    eng::ObjectRef<eng::GameObject> DetailDeathTowerDamageInfoObject;
    eng::ObjectRef<eng::Animator> DetailDeathTowerDamageInfoAnimator;
    std::vector<eng::ObjectRef<CardDetailParameterObject>> DetailParameters;
    eng::ObjectRef<eng::GameObject> CloseInfoObject;
    eng::ObjectRef<CardDetailInfoParameterObject> CardDetailInfoParameter;
    eng::ObjectRef<eng::GameObject> ModelControl;
    eng::ObjectRef<eng::GameObject> _IndicatorObject;
    eng::ObjectRef<eng::Animator> SwitchCardAnimator;
    eng::ObjectRef<eng::Button> CloseButton;
    eng::ObjectRef<eng::Button> NextButton;
    eng::ObjectRef<eng::Button> PreviousButton;
    eng::ObjectRef<eng::Button> CloseInfoButton;
    Common::CardSetting CardSetting;

    // ---- State.
    std::vector<Common::CardRecord> CardInfos;
    std::int32_t ShowListNo = 0;
    bool IsUpgradeEnable = false;
    std::int32_t MotionNo = 1;

    void OnClickBackground() override { ClosePopup(); }
    void SetupSceneMode(SceneMode mode, float bgAlpha) override;
    void PopupTerminate() override;
    void PopupSetup(CardDetailDialogSceneArg arg) override;

    void CloseButtonOnClick() { ClosePopup(); }
    void NextButtonOnClick();
    void PreviousButtonOnClick();
    void DisplayToggleOnSwitch(bool isOn);
    void DetailHPInfoButtonOnClick();
    void DetailDeathTowerDamageInfoButtonOnClick();
    void DetailParameterInfoButtonOnClick();
    void CloseInfoButtonOnClick();
    void SwitchMotionButtonOnClicked();
    void UpgradeButtonOnClick();

    void SetUI();
    eng::Vector3 GetModelPosition(std::size_t index, eng::Vector3 rootPos) const;
    void PlayModelMotion(std::size_t index, const std::string& stateName);
    std::string GetMotionName(std::int32_t count) const;

    const std::vector<eng::ObjectRef<eng::GameObject>>& Models() const { return _Models; }
    bool IsAnimation() const { return _isAnimation; }
    const Common::CardRecord* ShownCard() const;
    // The shown card's figures (definitions at its level and the next) of the last filling.
    const CardFigures& Figures() const { return _figures; }
    const UpgradeBlock& Upgrade() const { return _upgrade; }

    static void Register(eng::Engine& engine);
    // Connects the controls' presses to their handlers (again: earlier connections are dropped).
    void BindControls();

    CardDetailDialogScene() = default;
    CardDetailDialogScene(const CardDetailDialogScene& o) = default;
    void RemapReferences(const eng::ReferenceMap& map) override;

protected:
    void Awake() override;

private:
    eng::Routine ShowOtherCardDetail(bool next);
    void CreateModels(const BattleCore::CardDef& def);
    void CreateModel(std::size_t index, const BattleCore::CardDef& card, const std::shared_ptr<UnitModels::UnitVisualSettings>& settings);
    void DestroyModels();
    void ShowModelsIdle(bool show);
    void PaintToggle();
    void FillTexts();
    void FillRows();
    CardTexts Texts() const;

    std::vector<eng::ObjectRef<eng::GameObject>> _Models;
    std::vector<eng::ObjectRef<eng::Animator>> _Animators;
    std::vector<eng::ObjectRef<UnitModels::UnitAnimator>> _UnitAnimators;
    std::shared_ptr<UnitModels::UnitVisualSettings> _settings;
    const Zorvane::JsonSchema::CardDetail* _detail = nullptr;
    CardFigures _figures;
    UpgradeBlock _upgrade;
    bool _isAnimation = false;
    // Connections that a copied dialog does not share.
    struct Connections {
        std::vector<Common::Connection> List;
        Connections() = default;
        Connections(const Connections&) {}
        Connections& operator=(const Connections&) { return *this; }
    };
    Connections _connections;  // the controls, per opening
    Connections _popupEvents;  // the popup's open and close events, per opening
};

}  // namespace Modules::Collection
