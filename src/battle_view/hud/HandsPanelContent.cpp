/*
 * Creates the widget tree of a hand panel in code and wires the created widgets into the display
 * components that drive them. BuildHandsPanelContent is the main entry: it sizes the panel, adds
 * the hand container, then the local slots, and after that whichever rows, gauges and replay
 * controls the panel kind asks for. The helpers place children by anchor fractions of their parent
 * and hand back references, which end up in the slot displays and in the container's lists.
 * Gathering the battle objects has to be the last step. Drag input can be given during the build
 * or set on the finished slots afterwards.
 */
#include "battle_view/hud/HandsPanelContent.h"

#include "battle_view/finish/BattleReplayController.h"
#include "battle_view/hud/EnergyHUD.h"
#include "battle_view/scene/BattleScene.h"
#include "battle_view/hud/HandSetCardHUD.h"
#include "battle_view/hud/HandSetCardHUDContainer.h"
#include "battle_view/hud/HandsPanel.h"
#include "battle_view/hud/NextCardHUD.h"
#include "battle_view/hud/StatusDisplaysContent.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/anim/Animator.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Widgets.h"

#include <algorithm>
#include <string>

namespace Modules::BattleView {

namespace eng = Platform::Engine;

namespace {

// The panel's frame behind the card's picture, the missing-energy shade, the cost badge and the
// refill gauge.
constexpr eng::Color HitAreaColour{0, 0, 0, 0};
constexpr eng::Color MissingEnergyShade{0, 0, 0, 0.55f};
constexpr eng::Color CostBadgeColour{0.32f, 0.12f, 0.52f, 1};
constexpr eng::Color RefillGaugeColour{1, 1, 1, 0.7f};
constexpr eng::Color TextColour{1, 1, 1, 1};

// Makes the object fill exactly the anchor rectangle min..max of its parent: with a zero size
// delta and zero offset, the anchors alone decide the edges. An existing RectTransform is reused,
// so it is fine to call this again on the same object, as happens when the panel is its own root.
eng::RectTransform& Rect(eng::GameObject& object, eng::Vector2 min, eng::Vector2 max) {
    auto* rect = object.GetComponent<eng::RectTransform>();
    if (rect == nullptr) {
        rect = &object.AddComponent<eng::RectTransform>();
    }
    rect->SetAnchors(min, max);
    rect->SetSizeDelta({0, 0});
    rect->SetAnchoredPosition({0, 0});
    return *rect;
}

// The rectangle is in fractions of the parent, not of the screen, so nesting under a smaller
// parent means rescaling the numbers first.
eng::GameObject& Child(eng::Engine& engine, eng::GameObject& parent, const std::string& name, eng::Vector2 min,
                       eng::Vector2 max) {
    eng::GameObject& object = engine.CreateGameObject(name, &parent.GetTransform());
    Rect(object, min, max);
    return object;
}

eng::Text& AddText(eng::GameObject& object, int size) {
    auto& text = object.AddComponent<eng::Text>();
    // Sizes come from a screen share cut to an integer, so a very small screen could give an
    // unreadable or zero size; 6 is the floor. A 0.03 share of 1080 pixels gives 32, of 150 pixels
    // gives 4 and so 6.
    text.SetFontSize(std::max(6, size));
    text.SetAlignment(eng::TextAnchor::MiddleCenter);
    text.SetHorizontalOverflow(eng::HorizontalWrapMode::Overflow);
    text.SetColor(TextColour);
    // The text lies over buttons and card slots; as a raycast target it would catch the touches
    // meant for them.
    text.SetRaycastTarget(false);
    return text;
}

}  // namespace

// The font follows the screen height rather than the button's own, so the caption keeps its size
// if the button's rectangle changes. The text component starts without content.
void AddButtonCaption(eng::Engine& engine, eng::GameObject& button) {
    const float screenHeight = static_cast<float>(engine.GetDevice().ScreenHeight());
    AddText(Child(engine, button, "Caption", {0, 0}, {1, 1}), static_cast<int>(screenHeight * RetireButtonLayout::CaptionShare));
}

namespace {

// Base layer: rest, selection and the deal of each slot; layer 1: the full-hand mark.
std::shared_ptr<const eng::AnimatorController> CardController() {
    auto controller = std::make_shared<eng::AnimatorController>();
    auto state = [](const std::string& name, float seconds) {
        eng::AnimatorStateData data;
        data.name = name;
        data.length = seconds;
        return data;
    };
    eng::AnimatorLayerData base;
    base.name = "Base Layer";
    base.states = {state("Idle", 1), state(std::string(HandSetCardHUD::SelectedState), 0.15f),
                   state(std::string(HandSetCardHUD::UnselectedState), 0.15f)};
    // State names count slots from 1, while indexInHandSet counts from 0: the slot with index 0 is
    // dealt by the state ending in "1".
    for (int slot = 1; slot <= 4; ++slot) {
        base.states.push_back(state(std::string(HandSetCardHUD::DealCardsStatePrefix) + std::to_string(slot), 0.3f));
    }
    // A layer of its own lets the mark play while the base layer is busy with a selection or a
    // deal.
    eng::AnimatorLayerData mark;
    mark.name = "FullHand Layer";
    mark.states = {state("Idle", 1), state(std::string(HandSetCardHUD::FullHandState), 0.4f)};
    controller->layers = {std::move(base), std::move(mark)};
    return controller;
}

// Builds one card slot and fills in the display's references. Display is the local hand's or the
// read-only hand's class, so both must offer the same public fields; nextCardProgress is needed
// only by instantiations whose code names it, which is both of them, even when the gauge is not
// wanted. The pixel height only sets font sizes; the anchors set the slot's real size.
template <class Display>
Display& BuildSlot(eng::Engine& engine, eng::GameObject& parent, const std::string& name, eng::Vector2 min,
                   eng::Vector2 max, std::int32_t index, float pixelHeight, bool withRefillGauge) {
    eng::GameObject& slot = Child(engine, parent, name, min, max);
    auto& hit = slot.AddComponent<eng::Image>();
    // Fully transparent, yet still a graphic: the slot's other images and texts turn their raycast
    // target off, which leaves this one to receive touches for the whole slot.
    hit.SetColor(HitAreaColour);
    auto& animator = slot.AddComponent<eng::Animator>();
    animator.SetController(CardController());
    auto& display = slot.AddComponent<Display>();
    display.indexInHandSet = index;
    display.grayScaleMaterial = eng::Material::UIGreyscale();

    // The card's visible parts hang under this wrapper, so a display can move, scale or hide them
    // together while the slot object and its hit area stay in place.
    eng::GameObject& wrapper = Child(engine, slot, "ContentWrapper", {0, 0}, {1, 1});
    display.contentWrapper = &wrapper;
    auto& picture = Child(engine, wrapper, "Image", {0, 0}, {1, 1}).AddComponent<eng::Image>();
    picture.SetRaycastTarget(false);
    display.image = &picture;
    auto& shade = Child(engine, wrapper, "Progress", {0, 0}, {1, 1}).AddComponent<eng::Image>();
    shade.SetType(eng::ImageType::Filled);
    shade.SetColor(MissingEnergyShade);
    // Starts empty, so the picture is unshaded until the display sets an amount.
    shade.SetFillAmount(0);
    shade.SetRaycastTarget(false);
    display.progress = &shade;
    // The name sits in the middle band, the cost badge in the lower left corner: the upper right
    // corner shows the card's colour alone.
    display.nameText = &AddText(Child(engine, wrapper, "Name", {0, 0.3f}, {1, 0.6f}), static_cast<int>(pixelHeight * 0.16f));
    eng::GameObject& badge = Child(engine, wrapper, "CostBackground", {0, 0}, {0.4f, 0.3f});
    auto& badgeImage = badge.AddComponent<eng::Image>();
    badgeImage.SetColor(CostBadgeColour);
    badgeImage.SetRaycastTarget(false);
    display.costBackground = &badgeImage;
    // Parented to the badge, so it moves with it. The badge is 0.3 of the slot high and the font
    // 0.25 of it: in a slot of 216 pixels, about 54 in a badge of about 65.
    display.costText = &AddText(Child(engine, badge, "Cost", {0, 0}, {1, 1}), static_cast<int>(pixelHeight * 0.25f));
    if (withRefillGauge) {
        // A child of the slot instead of the wrapper, so it does not follow what is done to the
        // card's visible parts. It starts disabled, leaving it to the display to show it.
        auto& gauge = Child(engine, slot, "NextCardProgress", {0.05f, 0.05f}, {0.95f, 0.15f}).AddComponent<eng::Image>();
        gauge.SetType(eng::ImageType::Filled);
        gauge.SetColor(RefillGaugeColour);
        gauge.SetRaycastTarget(false);
        gauge.SetEnabled(false);
        display.nextCardProgress = &gauge;
    }
    return display;
}

// Puts the display, its picture and its cost text together for one player, chosen by the panel
// number. The optional name text stays unset.
NextCardHUD& BuildNextCard(eng::Engine& engine, eng::GameObject& parent, std::int32_t panelNo, eng::Vector2 min,
                           eng::Vector2 max, float pixelHeight) {
    eng::GameObject& object = Child(engine, parent, "NextCardHUD" + std::to_string(panelNo), min, max);
    auto& display = object.AddComponent<NextCardHUD>();
    display.PanelNo = panelNo;
    auto& picture = object.AddComponent<eng::Image>();
    picture.SetRaycastTarget(false);
    // Picture and cost stay hidden until NextCardHUD::UpdateHUD finds a card and enables them, so
    // a panel number without a player shows nothing.
    picture.SetEnabled(false);
    display.image = &picture;
    auto& cost = AddText(Child(engine, object, "Cost", {0, 0}, {1, 0.5f}), static_cast<int>(pixelHeight * 0.3f));
    cost.SetEnabled(false);
    display.costText = &cost;
    return display;
}

// A read-only row of another player's four cards.
void BuildOthersRow(eng::Engine& engine, eng::GameObject& parent, const std::string& name, std::int32_t panelIndex,
                    float left, float bottom, float screenHeight,
                    std::vector<eng::ObjectRef<OthersHandSetCardHUD>>& into) {
    // Narrow enough that an enemy's row and next card fit between the name plates and the point
    // meter, in the band above the field.
    constexpr float Width = OthersRowLayout::CardWidth;
    constexpr float Gap = OthersRowLayout::CardGap;
    constexpr float Height = OthersRowLayout::Height;
    // The row fills its parent, so the slot positions below remain fractions of the whole panel.
    eng::GameObject& row = Child(engine, parent, name, {0, 0}, {1, 1});
    for (std::int32_t i = 0; i < 4; ++i) {
        // With the partner's left edge at 0.23 the cards start at 0.23, 0.289, 0.348 and 0.407.
        // The last ends at 0.461, and NextLeft puts the next card one gap further, at 0.466.
        const float x = left + static_cast<float>(i) * (Width + Gap);
        auto& display = BuildSlot<OthersHandSetCardHUD>(engine, row, "OthersHandSetCardHUD" + std::to_string(i + 1),
                                                        {x, bottom}, {x + Width, bottom + Height}, i,
                                                        screenHeight * Height, false);
        // This tells which player of the side the row belongs to; the index passed to BuildSlot is
        // the card's place within the row.
        display.PanelIndex = panelIndex;
        into.emplace_back(&display);
    }
}

// Another player's energy gauge beside that player's row, of the status displays' gauge size:
// `corner` is the point of the panel where the gauge's corner `pivot` sits.
void BuildOthersEnergy(eng::Engine& engine, eng::GameObject& parent, const std::string& name, eng::Vector2 corner,
                       eng::Vector2 pivot, std::vector<eng::ObjectRef<eng::Component>>& into) {
    eng::GameObject& object = engine.CreateGameObject(name, &parent.GetTransform());
    auto& rect = object.AddComponent<eng::RectTransform>();
    // Both anchors are the same point, so the size delta below is the gauge's absolute size, not
    // an addition to a stretched rectangle. That is why Child, which zeroes the size delta, is not
    // used here.
    rect.SetAnchors(corner, corner);
    rect.SetPivot(pivot);
    rect.SetAnchoredPosition({0, 0});
    rect.SetSizeDelta({StatusDisplaysLayout::EnergyGaugeWidth + 2, StatusDisplaysLayout::EnergyGaugeHeight + 2});
    into.emplace_back(&BuildEnergyGauge<OthersEnergyHUD>(engine, object));
}

}  // namespace

// The replay's controls over the hand strip: speed and pause buttons, and who played in each slot.
void BuildReplayControls(eng::Engine& engine, eng::GameObject& parent, bool tag, float screenHeight) {
    // The rectangle's children are placed in two bands: buttons from 0.55 up, player names from
    // 0.5 down.
    eng::GameObject& object = Child(engine, parent, "BattleReplayController", {0.80f, 0.02f}, {0.98f, 0.22f});
    auto& controls = object.AddComponent<BattleReplayController>();
    eng::GameObject& speed = Child(engine, object, "ChangeSpeedButton", {0, 0.55f}, {0.48f, 1});
    speed.AddComponent<eng::Image>().SetColor({0.25f, 0.45f, 0.75f, 1});
    controls.ChangeSpeedButtonText = &AddText(Child(engine, speed, "Label", {0, 0}, {1, 1}), static_cast<int>(screenHeight * 0.04f));
    // The handler holds a reference to the controls, and its connection is kept in those same
    // controls, next to the state it acts on.
    controls._clicks.push_back(speed.AddComponent<eng::Button>().OnClick().Connect([&controls] { controls.ChangeSpeedButtonOnClick(); }));
    eng::GameObject& pause = Child(engine, object, "PauseButton", {0.52f, 0.55f}, {1, 1});
    auto& pauseImage = pause.AddComponent<eng::Image>();
    pauseImage.SetColor({0.3f, 0.6f, 0.35f, 1});
    controls.PauseButtonImage = &pauseImage;
    controls._clicks.push_back(pause.AddComponent<eng::Button>().OnClick().Connect([&controls] { controls.PauseButtonOnClick(); }));
    const int slots = tag ? 4 : 2;
    for (int i = 0; i < slots; ++i) {
        // The names share the lower half evenly, first player on top. Four players get rows of
        // 0.125 with tops at 0.5, 0.375, 0.25 and 0.125; two players get rows of 0.25.
        const float top = 0.5f - static_cast<float>(i) * (0.5f / static_cast<float>(slots));
        eng::GameObject& row = Child(engine, object, "Player" + std::to_string(i), {0, top - 0.5f / static_cast<float>(slots)}, {1, top});
        controls.PlayerNameTexts.emplace_back(&AddText(row, static_cast<int>(screenHeight * 0.025f)));
    }
}

void BuildHandsPanelContent(eng::Engine& engine, HandsPanel& panel, HandsPanelKind kind,
                            std::shared_ptr<IHandCardDragInput> dragInput, const HandsPanelLayout& layout) {
    eng::GameObject& panelObject = panel.GetGameObject();
    Rect(panelObject, {0, 0}, {1, 1});
    eng::Transform* inner = panelObject.GetTransform().Find("HandsPanel");
    eng::GameObject& root = inner != nullptr ? inner->GetGameObject() : panelObject;
    // Top of the root as a fraction of the panel. Vertical positions given for the panel are
    // divided by it to become fractions of the root: with 0.22, the row from 0.01 to 0.21 becomes
    // about 0.045 to 0.955. Without the inner object it is 1 and changes nothing. Horizontal
    // values need no division, as the root has the panel's full width. FootTop must not be zero.
    const float foot = inner != nullptr ? layout.FootTop : 1.0f;
    Rect(root, {0, 0}, {1, foot});
    const float screenHeight = static_cast<float>(engine.GetDevice().ScreenHeight());
    const bool tag = kind == HandsPanelKind::Tag || kind == HandsPanelKind::ReplayTag;
    const bool replay = kind == HandsPanelKind::ReplaySingle || kind == HandsPanelKind::ReplayTag;

    // First in the hierarchy: it is set up before the displays.
    auto& container = Child(engine, root, "HandSetCardHUDContainer", {0, 0}, {1, 1}).AddComponent<HandSetCardHUDContainer>();

    // In pixels and taken from the undivided layout values: 0.2 of a 1080 pixel screen is about
    // 216.
    const float slotHeight = (layout.RowTop - layout.RowBottom) * screenHeight;
    for (std::int32_t i = 0; i < 4; ++i) {
        // The default layout puts the slots at 0.16, 0.34, 0.52 and 0.70, the last ending at 0.86.
        // Changed widths or gaps must keep that end within 1.
        const float x = layout.SlotsLeft + static_cast<float>(i) * (layout.SlotWidth + layout.SlotGap);
        auto& display = BuildSlot<HandSetCardHUD>(engine, root, "HandSetCardHUD" + std::to_string(i + 1),
                                                  {x, layout.RowBottom / foot}, {x + layout.SlotWidth, layout.RowTop / foot},
                                                  i, slotHeight, true);
        // Slot and container refer to each other: the slot gets the container here, and the
        // container lists the slot below in index order.
        display.handSetCardHUDContainer = &container;
        // A replay's cards take no touches at all.
        if (!replay) {
            display.cardUseInputHandler = dragInput;
        }
        // The layout counts in slot heights, the display in pixels: 2.5 heights of 216 make 540.
        display.draggingScaleOutLimit = layout.ScaleOutSlotHeights * slotHeight;
        container.handSetCardHUDs.emplace_back(&display);
    }
    // Panel 0 is the local player. Its right edge at 0.12 is fixed and does not follow the layout,
    // so a SlotsLeft below that would put the first slot over it.
    BuildNextCard(engine, root, 0, {0.02f, 0.03f / foot}, {0.12f, 0.17f / foot}, 0.14f * screenHeight);

    using Others = OthersRowLayout;
    if (tag) {
        // Above the own energy gauge, right of the own towers.
        BuildOthersRow(engine, panelObject, "PartnerHands", 0, Others::PartnerLeft, Others::PartnerBottom, screenHeight,
                       container.PartnerHandSetCardHUDs);
        // For four players, NextCardHUD::TargetPlayerOf resolves panel 1 to the partner.
        BuildNextCard(engine, panelObject, 1, {Others::NextLeft(Others::PartnerLeft), Others::PartnerBottom},
                      {Others::NextLeft(Others::PartnerLeft) + Others::NextWidth, Others::PartnerBottom + Others::Height},
                      Others::Height * screenHeight);
    }
    if (tag || replay) {
        // Both rows append to the same list, so it holds the four cards of panel index 0 first and
        // then those of index 1. Swapping the calls would change that order.
        BuildOthersRow(engine, panelObject, "EnemyHands0", 0, Others::RightEnemyLeft, Others::EnemyBottom, screenHeight,
                       container.EnemyHandSetCardHUDs);
        BuildOthersRow(engine, panelObject, "EnemyHands1", 1, Others::LeftEnemyLeft, Others::EnemyBottom, screenHeight,
                       container.EnemyHandSetCardHUDs);
        if (tag) {
            BuildNextCard(engine, panelObject, 2, {Others::NextLeft(Others::LeftEnemyLeft), Others::EnemyBottom},
                          {Others::NextLeft(Others::LeftEnemyLeft) + Others::NextWidth, Others::EnemyBottom + Others::Height},
                          Others::Height * screenHeight);
            BuildNextCard(engine, panelObject, 3, {0.94f, 0.80f}, {0.98f, 0.88f}, 0.09f * screenHeight);
        } else {
            // With two players, panel 1 stands for the enemy, and numbers 2 and 3 resolve to
            // nobody.
            BuildNextCard(engine, panelObject, 1, {0.94f, 0.80f}, {0.98f, 0.88f}, 0.09f * screenHeight);
        }
    }
    // A four-player battle shows the others' energy too: the partner's above its row, each enemy's
    // below its row, in the enemies' panel order.
    if (tag) {
        // The pivot at the bottom left makes the gauge grow upwards from just above the row, at
        // 0.365. The enemies' gauges use the top left and hang down from 0.885, just below their
        // rows.
        BuildOthersEnergy(engine, panelObject, "PartnerEnergyHUD", {Others::PartnerLeft, Others::PartnerBottom + Others::Height + 0.005f},
                          {0, 0}, container.PartnerEnergyHUDs);
        BuildOthersEnergy(engine, panelObject, "EnemyEnergyHUD0", {Others::RightEnemyLeft, Others::EnemyBottom - 0.005f}, {0, 1},
                          container.EnemyEnergyHUDs);
        BuildOthersEnergy(engine, panelObject, "EnemyEnergyHUD1", {Others::LeftEnemyLeft, Others::EnemyBottom - 0.005f}, {0, 1},
                          container.EnemyEnergyHUDs);
    }
    if (replay) {
        BuildReplayControls(engine, panelObject, tag, screenHeight);
        // The replay's way out: the screen's retire, which first resumes a paused replay.
        eng::GameObject& leave = Child(engine, panelObject, "ReturnButton", RetireButtonLayout::Min, RetireButtonLayout::Max);
        leave.AddComponent<eng::Image>().SetColor(RetireButtonLayout::Colour);
        AddButtonCaption(engine, leave);
        // Finds the controller that BuildReplayControls has just added, so that call must come
        // first. The search includes inactive objects. The leave button's connection is stored
        // with the other replay clicks.
        if (auto* controls = panelObject.GetComponentInChildren<BattleReplayController>(true)) {
            controls->_clicks.push_back(leave.AddComponent<eng::Button>().OnClick().Connect([] {
                // The scene is looked up at the click instead of being captured at build time;
                // with no scene the click does nothing.
                if (BattleScene* screen = BattleScene::InstanceNoWarn()) screen->OnClickRetireButton();
            }));
        }
    }
    // Has to follow all the building above, since it collects the battle objects that exist in the
    // tree at this moment.
    panel.GetAllChildrenBehaviours();
}

// Overwrites the input of each local slot, inactive ones included, and skips references whose
// display is gone. The panel's kind is not looked at, so it is up to the caller to leave out
// replay panels, whose slots are built without input. A null input takes the drags away again.
void SetHandsPanelDragInput(HandsPanel& panel, std::shared_ptr<IHandCardDragInput> dragInput) {
    for (HandSetCardHUDContainer* container : panel.GetGameObject().GetComponentsInChildren<HandSetCardHUDContainer>(true)) {
        for (const auto& ref : container->handSetCardHUDs) {
            if (HandSetCardHUD* display = ref.Get()) {
                display->cardUseInputHandler = dragInput;
            }
        }
    }
}

}  // namespace Modules::BattleView
