// The card detail dialog's content, built in code: the model view with its step buttons on the
// left above the rarity, type, copies bar and upgrade button; the name, view switch and
// description on the right above the simple view (character type and two star bars) or the
// detailed view (fixed rows on the left, the optional rows on the right) and the info balloons.
// The models stand far off the canvas before a camera of their own that draws into the picture
// of the model view, so they show only there.

#include "collection/CardDetailDialogScene.h"

#include "frame/DialogContent.h"
#include "frame/GenericWidgets.h"
#include "frame/SceneController.h"
#include "frame/menu/MenuServices.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/Texture.h"

namespace Modules::Collection {

using Common::ButtonHandler;

namespace {

// Where the model rig stands: out of sight of the dialog's own camera.
constexpr eng::Vector3 ModelRigPosition{100000, 0, 0};
// Serves twice: as the size of the view's rect on the canvas and, cast to int, as the pixel size
// of the render texture shown in it. Keeping one constant for both stops the picture from being
// stretched when the view is resized.
constexpr eng::Vector2 ModelViewSize{360, 360};

// Builds a controller with a single layer in which each name becomes a state of the same length.
// The states carry a name and a duration only, so the name is the handle by which a caller can
// start one.
std::shared_ptr<const eng::AnimatorController> States(std::initializer_list<const char*> names, float length) {
    auto controller = std::make_shared<eng::AnimatorController>();
    eng::AnimatorLayerData layer;
    layer.name = "Base";
    for (const char* name : names) {
        eng::AnimatorStateData state;
        state.name = name;
        state.length = length;
        layer.states.push_back(std::move(state));
    }
    controller->layers.push_back(std::move(layer));
    return controller;
}

// Gives the object an animator with a freshly built controller, so no two animators made here
// share states. The returned reference belongs to the game object, which has to outlive any use of
// it.
eng::Animator& AddAnimator(eng::GameObject& o, std::initializer_list<const char*> names, float length) {
    auto& animator = o.AddComponent<eng::Animator>();
    animator.SetController(States(names, length));
    return animator;
}

// A plain coloured rectangle placed relative to its parent's centre. Raycasts are switched off, so
// a plate, bar or icon lying over a control lets the click through; an image that must catch
// clicks itself can't be made with this helper as it stands.
eng::Image& Box(DialogBuilder& b, const std::string& name, eng::Vector2 size, eng::Vector2 at, eng::Color color,
                eng::GameObject* parent = nullptr) {
    auto& image = b.Rect(name, size, at, parent).AddComponent<eng::Image>();
    image.SetColor(color);
    image.SetRaycastTarget(false);
    return image;
}

// Adds the alignment and turns raycasts off, for the same reason as in Box: text printed on a
// button or toggle must not take the click from it.
eng::Text& Label(DialogBuilder& b, const std::string& name, eng::Vector2 size, eng::Vector2 at, int font, eng::GameObject* parent,
                 eng::TextAnchor align = eng::TextAnchor::MiddleCenter) {
    eng::Text& text = b.Label(name, size, at, font, parent);
    text.SetAlignment(align);
    text.SetRaycastTarget(false);
    return text;
}

// Lays out one row from its width, measured from the centre. At width 320 the icon sits at -140,
// the name box starts at -120 (40 in from the left edge) and the value box ends at 150 (10 in from
// the right edge), so rows of different widths keep the same margins.
CardDetailParameterObject& ValueRow(DialogBuilder& b, const std::string& name, eng::GameObject& parent, eng::Vector2 at, float width,
                                    bool infoButtons) {
    eng::GameObject& root = b.Rect(name, {width, 40}, at, &parent);
    auto& row = root.AddComponent<CardDetailParameterObject>();
    Box(b, "Plate", {width, 36}, {0, 0}, {0.17f, 0.2f, 0.28f, 1}, &root);
    row.ParameterIconImage = &Box(b, "Icon", {26, 26}, {-width / 2 + 20, 0}, {0.55f, 0.75f, 1, 1}, &root);
    row.ParameterNameText = &Label(b, "Name", {width * 0.55f, 36}, {-width / 2 + 40 + width * 0.275f, 0}, 18, &root, eng::TextAnchor::MiddleLeft);
    row.ParameterValueText = &Label(b, "Value", {width * 0.4f, 36}, {width / 2 - 10 - width * 0.2f, 0}, 20, &root, eng::TextAnchor::MiddleRight);
    // Values may carry the colour markup that UpgradeForm appends for the next level's gain;
    // without rich text the tags would be printed as characters.
    row.ParameterValueText->SetSupportRichText(true);
    // Both buttons stand on the same spot just outside the plate, at x 180 for a row of width 320.
    // That works because no row of OptionalRows asks for both at once. Rows built without them
    // leave the two references unset.
    if (infoButtons) {
        eng::Text* label = nullptr;
        eng::Button& info = b.Button("InfoButton", {30, 30}, {width / 2 + 20, 0}, &label, &root);
        label->SetText("?");
        row.InfoButtonObject = &info.GetGameObject();
        eng::Button& death = b.Button("DeathTowerDamageInfoButton", {30, 30}, {width / 2 + 20, 0}, &label, &root);
        label->SetText("?");
        row.DeathTowerDamageInfoButtonObject = &death.GetGameObject();
    }
    return row;
}

// A fixed row of the detailed view: its title and its value text.
eng::Text& FixedRow(DialogBuilder& b, const std::string& name, const char* titleKey, eng::GameObject& parent, eng::Vector2 at) {
    eng::GameObject& root = b.Rect(name, {260, 40}, at, &parent);
    Box(b, "Plate", {260, 36}, {0, 0}, {0.17f, 0.2f, 0.28f, 1}, &root);
    Label(b, "Name", {140, 36}, {-50, 0}, 18, &root, eng::TextAnchor::MiddleLeft).SetText(MenuServices::GetText(titleKey));
    eng::Text& value = Label(b, "Value", {120, 36}, {60, 0}, 20, &root, eng::TextAnchor::MiddleRight);
    value.SetSupportRichText(true);
    // Only the value text is handed back. The title was looked up and written once during the
    // build, so later updates touch the figure alone.
    return value;
}

}  // namespace

// The controls are bound at each set-up, once the content's references are the popup's own.
eng::GameObject& MakeModelRig(eng::Engine& e, eng::Transform& parent, int layer, eng::Vector3 at,
                              const std::shared_ptr<eng::RenderTexture>& target) {
    // The rig holds two branches: the camera, and a pivot with the model control beneath it.
    // Turning the pivot or the control therefore leaves the camera still, and moving the rig moves
    // both together. The control is what the caller gets, to hang models on and to turn.
    eng::GameObject& rig = e.CreateGameObject("ModelRig", &parent);
    rig.SetLayer(layer);
    // Sets a world position, so the rig lands there wherever its parent stands. The camera below
    // is then placed in local coordinates and follows the rig.
    rig.GetTransform().SetPosition(at);
    eng::GameObject& cameraObject = e.CreateGameObject("ModelCamera", &rig.GetTransform());
    cameraObject.SetLayer(layer);
    auto& camera = cameraObject.AddComponent<eng::Camera>();
    // Before the dialog's camera, so the view's picture is this frame's.
    camera.SetDepth(static_cast<float>(SceneController::SceneUIFrontDepth - 1));
    // A mask with the one bit of this layer. A model put under the control has to be on the same
    // layer, or this camera leaves it out of the picture.
    camera.SetCullingMask(1u << layer);
    // Filling the texture with a colour before each drawing wipes the previous picture; otherwise
    // a turning model would leave its earlier outlines behind.
    camera.SetClearFlags(eng::CameraClearFlags::SolidColor);
    camera.SetBackgroundColor({0.2f, 0.24f, 0.33f, 1});
    camera.SetOrthographicSize(1.3f);
    camera.SetTargetTexture(target);
    cameraObject.GetTransform().SetLocalPosition({0, 0.45f, -10});
    eng::GameObject& pivot = e.CreateGameObject("TiltPivot", &rig.GetTransform());
    pivot.SetLayer(layer);
    eng::GameObject& control = e.CreateGameObject("ModelControl", &pivot.GetTransform());
    control.SetLayer(layer);
    return control;
}

// Connects no handler itself. That is left to BindControls, which has to run after RemapReferences
// so that it hooks this popup's buttons and not those it was copied from.
void CardDetailDialogScene::Awake() { Cloneable::Awake(); }

// Connects the controls to the scene's handlers and keeps the connections in one list, emptied
// first so that it holds those of the latest call only. The handlers capture this, so the
// connections must not outlive the dialog.
void CardDetailDialogScene::BindControls() {
    _connections.List.clear();
    // A control that isn't set is passed over, so content built without one of these buttons still
    // binds the others.
    const auto click = [this](const eng::ObjectRef<eng::Button>& button, auto f) {
        if (eng::Button* b = button.Get()) {
            _connections.List.push_back(
                b->OnClick().Connect(f));
        }
    };
    click(CloseButton, [this] { CloseButtonOnClick(); });
    click(NextButton, [this] { NextButtonOnClick(); });
    click(PreviousButton, [this] { PreviousButtonOnClick(); });
    click(CloseInfoButton, [this] { CloseInfoButtonOnClick(); });
    // This reference is to a game object, unlike the buttons above, so the button component has to
    // be looked up first; an object without one is skipped.
    if (eng::GameObject* upgrade = UpgradeButton.Get()) {
        if (auto* b = upgrade->GetComponent<eng::Button>()) {
            _connections.List.push_back(
                b->OnClick().Connect([this] { UpgradeButtonOnClick(); }));
        }
    }
    if (eng::GameObject* hp = DetailHPInfoButton.Get()) {
        if (auto* b = hp->GetComponent<eng::Button>()) {
            _connections.List.push_back(
                b->OnClick().Connect([this] { DetailHPInfoButtonOnClick(); }));
        }
    }
    for (auto& row : DetailParameters) {
        if (CardDetailParameterObject* r = row.Get()) {
            // The number tells the two buttons apart, as two lambdas have different types and
            // can't sit in the same list. Every row connects to the same pair of handlers, which
            // are told nothing about the row that was clicked.
            for (const auto& [object, f] : {std::pair{r->InfoButtonObject, 0}, std::pair{r->DeathTowerDamageInfoButtonObject, 1}}) {
                eng::Button* b = object ? object->GetComponent<eng::Button>() : nullptr;
                if (b == nullptr) continue;
                _connections.List.push_back(
                    f == 0 ? b->OnClick().Connect([this] { DetailParameterInfoButtonOnClick(); })
                                      : b->OnClick().Connect([this] { DetailDeathTowerDamageInfoButtonOnClick(); }));
                }
        }
    }
    if (eng::Toggle* toggle = DetailToggle.Get()) {
        _connections.List.push_back(
            toggle->OnValueChanged().Connect([this](bool on) { DisplayToggleOnSwitch(on); }));
    }
}

// Redirects the references from the objects they were built with to this copy's own. Each
// reference that Register stores in the dialog needs its line here; a field left out would go on
// pointing into the source, and the copy would change or listen to the wrong objects. What the row
// components refer to themselves is not handled here.
void CardDetailDialogScene::RemapReferences(const eng::ReferenceMap& map) {
    Cloneable::RemapReferences(map);
    map.Remap(CardNameText);
    map.Remap(DetailToggle);
    map.Remap(ToggleAnimator);
    map.Remap(CardIcon);
    map.Remap(CardCountSlider);
    map.Remap(CardCountSliderImage);
    map.Remap(CardCountSliderText);
    map.Remap(CardCountSliderAnimator);
    map.Remap(RealityText);
    map.Remap(RarityNameGradientColor);
    map.Remap(TypeText);
    map.Remap(DescriptionText);
    map.Remap(UpgradeButton);
    map.Remap(UpgradeButtonText);
    map.Remap(ExperienceText);
    map.Remap(ExperienceBadge);
    map.Remap(SimpleObject);
    map.Remap(RaceText);
    // Taken by reference, since Remap has to change the stored element; a copy would be remapped
    // and thrown away.
    for (auto& s : SimpleParameters) map.Remap(s);
    map.Remap(SwipeRotate);
    map.Remap(DetailObject);
    map.Remap(DetailHPText);
    map.Remap(DetailHPInfoButton);
    map.Remap(DetailHPInfoObject);
    map.Remap(DetailHPInfoAnimator);
    map.Remap(DetailShieldHPText);
    map.Remap(DetailAttackTypeText);
    map.Remap(DetailAttackText);
    map.Remap(DetailTowerDamageText);
    map.Remap(DetailDeathTowerDamageText);
    map.Remap(DetailDeathTowerDamageInfoObject);
    map.Remap(DetailDeathTowerDamageInfoAnimator);
    for (auto& r : DetailParameters) map.Remap(r);
    map.Remap(CloseInfoObject);
    map.Remap(CardDetailInfoParameter);
    map.Remap(ModelControl);
    map.Remap(_IndicatorObject);
    map.Remap(SwitchCardAnimator);
    map.Remap(CloseButton);
    map.Remap(NextButton);
    map.Remap(PreviousButton);
    map.Remap(CloseInfoButton);
}

// Registers a builder under the popup name derived from the type name. The lambda captures
// nothing, so it works purely from the engine it is handed, and whatever it creates has to be
// stored in the dialog to be found later.
void CardDetailDialogScene::Register(eng::Engine& engine) {
    engine.RegisterScene(PopupBase::TypeNameToPopupName(TypeName), [](eng::Engine& e, eng::Scene&) {
        DialogBuilder b;
        // Begin receives the still empty builder along with the engine, so it has to come before
        // Window and the other builder calls.
        auto& d = DialogBuilder::Begin<CardDetailDialogScene>(e, "CardDetailDialog", b);
        eng::GameObject& window = b.Window();
        window.GetComponent<eng::RectTransform>()->SetSizeDelta({1180, 660});
        const int layer = window.Layer();
        // The names cover a fade out and a fade in for each direction of stepping through the
        // cards. Code that plays them must spell them exactly like this.
        d.SwitchCardAnimator = &AddAnimator(window, {"CardFadeInRight", "CardFadeOutLeft", "CardFadeOutRight", "CardFadeInLeft"}, 0.15f);
        // An empty object of no size carries this second animator, as the window already holds the
        // one for switching cards.
        d.ToggleAnimator = &AddAnimator(b.Rect("ToggleAnimation", {0, 0}, {0, 0}), {"SwitchSimple", "SwitchDetail"}, 0.2f);

        // One pointer is reused for all buttons: each builder call sets it to the new button's
        // label. A label's text therefore has to be written before the next button is made.
        eng::Text* label = nullptr;
        d.CloseButton = &b.CloseButton("CloseButton", {60, 60}, {550, 290}, &label);
        label->SetText("X");

        // ---- Left: the model view and the upgrade block.
        eng::GameObject& view = b.Rect("ModelView", ModelViewSize, {-350, 70});
        auto& picture = view.AddComponent<eng::RawImage>();
        // The same texture goes to the picture here and to the model camera below; what the camera
        // draws appears in the view without any copying.
        auto target = std::make_shared<eng::RenderTexture>(static_cast<int>(ModelViewSize.x), static_cast<int>(ModelViewSize.y), true);
        picture.SetTexture(target);
        auto& swipe = view.AddComponent<SwipeRotateObject>();
        swipe.CanvasArea = view.GetComponent<eng::RectTransform>();
        d.SwipeRotate = &swipe;

        // Parented to the dialog and not to the window, so moving or scaling the window, as its
        // animator may, doesn't shift the models.
        eng::GameObject& control = MakeModelRig(e, d.GetTransform(), layer, ModelRigPosition, target);
        d.ModelControl = &control;
        // The swipe area is the picture on the canvas, but the object it turns belongs to the rig,
        // so this link can't be made until the rig exists.
        swipe.RotateObject = &control;

        // The step buttons flank the view with equal gaps: the view spans -530 to -170, this
        // button ends at -537 and the next one begins at -163. Moving or resizing the view means
        // moving both.
        d.PreviousButton = &b.Button("PreviousButton", {56, 140}, {-565, 70}, &label);
        label->SetText("<");
        d.NextButton = &b.Button("NextButton", {56, 140}, {-135, 70}, &label);
        label->SetText(">");

        d.RealityText = &Label(b, "RealityText", {360, 30}, {-350, -135}, 22, nullptr);
        d.TypeText = &Label(b, "TypeText", {360, 28}, {-350, -165}, 20, nullptr);
        eng::GameObject& bar = b.Rect("CardCountSlider", {360, 30}, {-350, -205});
        Box(b, "Back", {360, 30}, {0, 0}, {0.1f, 0.11f, 0.15f, 1}, &bar);
        auto& slider = bar.AddComponent<eng::Slider>();
        // The slider only displays the count; left interactable, it could be dragged by the user.
        slider.SetInteractable(false);
        d.CardCountSlider = &slider;
        eng::Image& fill = Box(b, "Fill", {360, 30}, {0, 0}, d.CardCountSliderColor, &bar);
        // A filled image keeps its full 360 width and shows a share of it, so the progress is set
        // through the fill amount and not by resizing the rect.
        fill.SetType(eng::ImageType::Filled);
        d.CardCountSliderImage = &fill;
        d.CardCountSliderAnimator = &AddAnimator(fill.GetGameObject(), {"Full"}, 1.0f);
        d.CardCountSliderText = &Label(b, "CardCountSliderText", {360, 30}, {0, 0}, 20, &bar);
        eng::Button& upgrade = b.Button("UpgradeButton", {240, 56}, {-410, -260}, &label);
        upgrade.GetGameObject().AddComponent<ButtonHandler>();
        label->SetText(MenuServices::GetText("CardDeck_Upgrade"));
        // Lifts the caption to make room for the price. The button reaches from -28 to 28, and the
        // price text, 26 high at -13, takes the part from -26 to 0.
        label->GetComponent<eng::RectTransform>()->SetAnchoredPosition({0, 12});
        label->SetFontSize(20);
        d.UpgradeButton = &upgrade.GetGameObject();
        d.UpgradeButtonText = &Label(b, "PriceText", {240, 26}, {0, -13}, 20, &upgrade.GetGameObject());
        // Completes the line under the model view: the upgrade button covers -530 to -290, and
        // after a gap of 10 the badge covers -280 to -170, where the view ends too.
        eng::GameObject& badge = Box(b, "ExperienceBadge", {110, 40}, {-225, -260}, {0.35f, 0.2f, 0.5f, 1}).GetGameObject();
        d.ExperienceBadge = &badge;
        d.ExperienceText = &Label(b, "ExperienceText", {110, 40}, {0, 0}, 16, &badge);

        // ---- Right: name, switch, description.
        d.CardNameText = &Label(b, "CardNameText", {520, 50}, {80, 280}, 32, nullptr, eng::TextAnchor::MiddleLeft);
        // Made without Box, because Box switches raycasts off and this image has to catch the
        // toggle's clicks. The label laid over it is no raycast target and lets them pass.
        eng::Image& toggleImage = b.Rect("DetailToggle", {170, 48}, {440, 215}).AddComponent<eng::Image>();
        auto& toggle = toggleImage.GetGameObject().AddComponent<eng::Toggle>();
        toggle.SetIsOn(false, false);
        d.DetailToggle = &toggle;
        Label(b, "DetailToggleText", {170, 48}, {0, 0}, 22, &toggleImage.GetGameObject()).SetText(MenuServices::GetText("CardDeck_Details"));
        d.DescriptionText = &Label(b, "DescriptionText", {600, 80}, {180, 150}, 20, nullptr, eng::TextAnchor::UpperLeft);

        // Simple view.
        eng::GameObject& simple = b.Rect("SimpleObject", {640, 300}, {180, -110});
        d.SimpleObject = &simple;
        d.RaceText = &Label(b, "RaceText", {600, 36}, {0, 110}, 22, &simple, eng::TextAnchor::MiddleLeft);
        // Two bars, 90 apart: the first at y 40, the second at y -50. The object names count from
        // 1, while the array index counts from 0.
        for (int i = 0; i < 2; ++i) {
            eng::GameObject& root = b.Rect("SimpleParameter" + std::to_string(i + 1), {600, 70}, {0, 40.0f - 90.0f * i}, &simple);
            auto& p = root.AddComponent<CardSimpleParameterObject>();
            // The row gets the address of the dialog's setting instead of a copy, so it must not
            // be used after the dialog is gone.
            p.CardSetting = &d.CardSetting;
            p.ParameterIconImage = &Box(b, "Icon", {40, 40}, {-275, 0}, {0.55f, 0.75f, 1, 1}, &root);
            p.ParameterNameText = &Label(b, "Name", {220, 40}, {-135, 0}, 20, &root, eng::TextAnchor::MiddleLeft);
            Box(b, "BarBack", {300, 24}, {140, 0}, {0.1f, 0.11f, 0.15f, 1}, &root);
            eng::Image& stars = Box(b, "Bar", {300, 24}, {140, 0}, {1, 0.8f, 0.25f, 1}, &root);
            stars.SetType(eng::ImageType::Filled);
            p.ParameterImage = &stars;
            d.SimpleParameters[static_cast<std::size_t>(i)] = &p;
        }

        // Detailed view.
        eng::GameObject& detail = b.Rect("DetailObject", {700, 380}, {180, -95});
        d.DetailObject = &detail;
        d.DetailHPText = &FixedRow(b, "HitPoint", "MasterData_hit_point", detail, {-190, 150});
        d.DetailShieldHPText = &FixedRow(b, "ShieldHitPoint", "MasterData_shield_hit_point", detail, {-190, 105});
        eng::Button& hpInfo = b.Button("DetailHPInfoButton", {30, 30}, {-40, 150}, &label, &detail);
        label->SetText("?");
        d.DetailHPInfoButton = &hpInfo.GetGameObject();
        d.DetailAttackTypeText = &FixedRow(b, "AttackType", "MasterData_AttackType", detail, {-190, 60});
        d.DetailAttackText = &FixedRow(b, "Damage", "MasterData_damage", detail, {-190, 15});
        d.DetailTowerDamageText = &FixedRow(b, "TowerDamage", "MasterData_tower_damage", detail, {-190, -30});
        // Rows stand 45 apart from y 150 downwards, level with the fixed rows on the left: index 1
        // lies at 105 and index 2 at 60. Their order in the list is their order on screen.
        for (std::size_t i = 0; i < DetailParameterRows; ++i) {
            d.DetailParameters.emplace_back(
                &ValueRow(b, "DetailParameter" + std::to_string(i + 1), detail, {160, 150.0f - 45.0f * static_cast<float>(i)}, 320, true));
        }

        // Balloons, above the rows, and the catcher that closes them.
        eng::Button& catcher = b.Button("CloseInfoObject", {1180, 660}, {0, 0}, &label);
        catcher.GetComponent<eng::Image>()->SetColor({0, 0, 0, 0.25f});
        label->SetText("");
        d.CloseInfoObject = &catcher.GetGameObject();
        d.CloseInfoButton = &catcher;
        // Builds a balloon in window coordinates with its caption and leaves it hidden. The
        // caption is always a child named Text, which the lines below find by that name to move it
        // up.
        const auto balloon = [&](const std::string& name, eng::Vector2 at, const char* textKey, eng::ObjectRef<eng::Text>* text) -> eng::GameObject& {
            eng::GameObject& o = Box(b, name, {320, 90}, at, {0.1f, 0.1f, 0.12f, 0.95f}).GetGameObject();
            eng::Text& t = Label(b, "Text", {300, 80}, {0, 0}, 18, &o);
            t.SetText(MenuServices::GetText(textKey));
            t.SetSupportRichText(true);
            if (text != nullptr) *text = &t;
            o.SetActive(false);
            return o;
        };
        d.DetailHPInfoObject = &balloon("DetailHPInfoObject", {-10, 105}, "MasterData_shield_hit_point", nullptr);
        d.DetailHPInfoAnimator = &AddAnimator(*d.DetailHPInfoObject, {"descriptionIn"}, 0.2f);
        d.DetailHPInfoObject->GetTransform().Find("Text")->GetGameObject().GetComponent<eng::Text>()->SetText(
            MenuServices::GetText("MasterData_shield_hit_point"));
        // Moves the shield's value text out of its fixed row into the balloon. Passing false keeps
        // the local placement instead of the world one, and the position and size are then set
        // afresh to fit below the caption. Without this move the value would vanish together with
        // the row, which is hidden further down.
        d.DetailShieldHPText->GetGameObject().GetTransform().SetParent(&d.DetailHPInfoObject->GetTransform(), false);
        d.DetailShieldHPText->GetComponent<eng::RectTransform>()->SetAnchoredPosition({0, -22});
        d.DetailShieldHPText->GetComponent<eng::RectTransform>()->SetSizeDelta({300, 40});
        d.DetailShieldHPText->SetAlignment(eng::TextAnchor::MiddleCenter);
        d.DetailHPInfoObject->GetTransform().Find("Text")->GetGameObject().GetComponent<eng::RectTransform>()->SetAnchoredPosition({0, 18});
        eng::GameObject& shieldRow = detail.GetTransform().Find("ShieldHitPoint")->GetGameObject();
        shieldRow.SetActive(false);  // the shield shows in the hit points' balloon
        d.DetailDeathTowerDamageInfoObject = &balloon("DetailDeathTowerDamageInfoObject", {340, 105}, "MasterData_death_tower_damage", nullptr);
        d.DetailDeathTowerDamageInfoAnimator = &AddAnimator(*d.DetailDeathTowerDamageInfoObject, {"descriptionIn"}, 0.2f);
        d.DetailDeathTowerDamageInfoObject->GetTransform().Find("Text")->GetGameObject().GetComponent<eng::RectTransform>()->SetAnchoredPosition(
            {0, 18});
        d.DetailDeathTowerDamageText =
            &Label(b, "DeathTowerDamageText", {300, 40}, {0, -22}, 20, d.DetailDeathTowerDamageInfoObject.Get());
        d.DetailDeathTowerDamageText->SetSupportRichText(true);

        // A rect without height serves as the anchor; the plate and the body hang from it and are
        // shifted separately, as BalloonPlaceOf gives a height for each.
        eng::GameObject& info = b.Rect("CardDetailInfoParameter", {340, 0}, {340, -35});
        auto& infoParam = info.AddComponent<CardDetailInfoParameterObject>();
        infoParam.CardSetting = &d.CardSetting;
        eng::GameObject& plate = Box(b, "BackgroundObject", {30, 20}, {0, 10}, {0.1f, 0.1f, 0.12f, 0.95f}, &info).GetGameObject();
        infoParam.BackgroundObject = &plate;
        // The starting heights, -140 here and 10 for the plate, equal the place BalloonPlaceOf
        // gives for row 0.
        eng::GameObject& body = Box(b, "InfoObject", {340, 300}, {0, -140}, {0.1f, 0.1f, 0.12f, 0.95f}, &info).GetGameObject();
        infoParam.InfoObject = &body;
        infoParam.OpenAnimation = &AddAnimator(info, {"descriptionIn"}, 0.2f);
        infoParam.CardNameText = &Label(b, "CardNameText", {320, 36}, {0, 125}, 20, &body);
        // Six rows 40 apart, from y 80 down to -120, fit under the name at 125 in a body reaching
        // from 150 to -150. They are built without info buttons.
        for (int i = 0; i < 6; ++i) {
            infoParam.InfoParameterObjects.emplace_back(&ValueRow(b, "InfoParameter" + std::to_string(i + 1), body, {0, 80.0f - 40.0f * i}, 310, false));
        }
        d.CardDetailInfoParameter = &infoParam;
        info.SetActive(false);
        // Hidden like the balloons, since an active catcher would cover the rows and take their
        // clicks.
        catcher.GetGameObject().SetActive(false);

        // A thin bar just below the model view, whose lower edge lies at 70 - 180 = -110.
        d._IndicatorObject = &Box(b, "Indicator", {60, 6}, {-350, -115}, {1, 1, 1, 0.6f}).GetGameObject();
    });
}

}  // namespace Modules::Collection
