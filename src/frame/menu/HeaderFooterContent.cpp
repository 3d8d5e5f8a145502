/*
 * Builds the overlay that carries the menu bars entirely in code: a camera and canvas, the two
 * header bars, the notice strip and the footer. BuildHeaderFooterContent sets up the overlay, then
 * hands one Builder to the four part builders. Each adds its component, creates the child objects
 * and stores references to them in that component. Taps travel from a button through a connection
 * kept in the overlay's HeaderFooterWiring to a method of the bar's component. Animator states
 * become visible through AnimatorPose components. Creation order matters throughout, because later
 * siblings draw over earlier ones.
 */
#include "frame/menu/HeaderFooterContent.h"

#include "frame/CountUpAnimation.h"
#include "frame/RootScene.h"
#include "frame/SceneController.h"
#include "frame/menu/AnimatorPose.h"
#include "frame/menu/Footer.h"
#include "frame/menu/HeaderLeft.h"
#include "frame/menu/HeaderNotice.h"
#include "frame/menu/HeaderRight.h"
#include "frame/menu/MenuServices.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Widgets.h"

#include <array>
#include <string>

namespace Modules::Menu {

namespace eng = Platform::Engine;

namespace {

// Lengths of the clips: a quick fade for the bars, a short bump on a token's arrival, the
// explanations' pop and how long one donation notice stays.
constexpr float ShowHideSeconds = 0.15f;
constexpr float BumpSeconds = 0.2f;
constexpr float DescriptionSeconds = 0.15f;
constexpr float NoticeSeconds = 2.5f;

constexpr eng::Color PlateColour{0.10f, 0.12f, 0.20f, 0.92f};
constexpr eng::Color TabColour{0.14f, 0.17f, 0.28f, 1};
constexpr eng::Color SelectedTabColour{0.28f, 0.42f, 0.72f, 1};
constexpr eng::Color BarColour{0.07f, 0.08f, 0.13f, 1};
constexpr eng::Color GoldColour{1.0f, 0.80f, 0.20f, 1};
constexpr eng::Color GemColour{0.85f, 0.30f, 0.85f, 1};
constexpr eng::Color RankColour{0.30f, 0.65f, 1.0f, 1};
constexpr eng::Color GaugeBackColour{0.04f, 0.05f, 0.08f, 1};
constexpr eng::Color ExpColour{0.16f, 0.48f, 0.26f, 1};  // dark enough under the white fraction
constexpr eng::Color BadgeColour{0.90f, 0.15f, 0.15f, 1};
constexpr eng::Color NewBadgeColour{1.0f, 0.75f, 0.10f, 1};
constexpr eng::Color PlusColour{0.20f, 0.60f, 0.30f, 1};
constexpr eng::Color ExplanationColour{0.05f, 0.06f, 0.10f, 0.95f};
// Zero alpha hides an image but leaves it able to take taps, which the catchers and the counters'
// description areas rely on.
constexpr eng::Color Clear{0, 0, 0, 0};
constexpr eng::Color Dark{0.05f, 0.05f, 0.08f, 1};

// Shared context and small factories for one build. It holds only references and lives on the
// stack of BuildHeaderFooterContent, so a tap callback must never capture it; callbacks capture
// ObjectRefs by value instead. Every factory sets the layer, because the overlay camera draws
// nothing outside it.
struct Builder {
    eng::Engine& e;
    int layer;
    const HeaderFooterLayout& layout;
    HeaderFooterWiring& wiring;

    eng::GameObject& Rect(const std::string& name, eng::GameObject& parent, eng::Vector2 anchor, eng::Vector2 size, eng::Vector2 offset,
                          eng::Vector2 pivot = {0.5f, 0.5f}) {
        eng::GameObject& o = e.CreateGameObject(name, &parent.GetTransform());
        o.SetLayer(layer);
        auto& rect = o.AddComponent<eng::RectTransform>();
        // Both anchors are the same point, so the size delta is the actual size and the offset
        // runs from that point to the pivot. Anchor and pivot {0, 1} with offset {8, -2}, for
        // example, put the top left corner 8 right of and 2 below the parent's.
        rect.SetAnchors(anchor, anchor);
        rect.SetPivot(pivot);
        rect.SetSizeDelta(size);
        rect.SetAnchoredPosition(offset);
        return o;
    }
    eng::GameObject& Stretch(const std::string& name, eng::GameObject& parent) {
        eng::GameObject& o = e.CreateGameObject(name, &parent.GetTransform());
        o.SetLayer(layer);
        o.AddComponent<eng::RectTransform>().StretchToParent();
        return o;
    }
    eng::Image& Box(const std::string& name, eng::GameObject& parent, eng::Vector2 anchor, eng::Vector2 size, eng::Vector2 offset,
                    eng::Color colour, eng::Vector2 pivot = {0.5f, 0.5f}) {
        auto& image = Rect(name, parent, anchor, size, offset, pivot).AddComponent<eng::Image>();
        image.SetColor(colour);
        // Plain boxes and labels let taps through to whatever lies behind them, so decorations on
        // a button do not swallow its taps.
        image.SetRaycastTarget(false);
        return image;
    }
    eng::Text& Label(const std::string& name, eng::GameObject& parent, eng::Vector2 anchor, eng::Vector2 size, eng::Vector2 offset,
                     int fontSize, eng::TextAnchor alignment = eng::TextAnchor::MiddleCenter) {
        auto& text = Rect(name, parent, anchor, size, offset).AddComponent<eng::Text>();
        text.SetFontSize(fontSize);
        text.SetAlignment(alignment);
        text.SetRaycastTarget(false);
        return text;
    }
    // A tappable image; `onClick` runs on every tap for the life of the wiring.
    eng::Button& Button(const std::string& name, eng::GameObject& parent, eng::Vector2 anchor, eng::Vector2 size, eng::Vector2 offset,
                        eng::Color colour, std::function<void()> onClick) {
        eng::Image& image = Box(name, parent, anchor, size, offset, colour);
        // Box has just switched this off, and without it the button would never be hit.
        image.SetRaycastTarget(true);
        auto& button = image.GetGameObject().AddComponent<eng::Button>();
        // The wiring component owns the connection, so the callback lasts as long as the overlay
        // and not merely as long as this call.
        wiring.Connections.push_back(button.OnClick().Connect(std::move(onClick)));
        return button;
    }
    // A transparent catcher over the whole screen behind an open explanation.
    eng::GameObject& Catcher(const std::string& name, eng::GameObject& parent, std::function<void()> onClick) {
        eng::GameObject& o = Stretch(name, parent);
        auto& image = o.AddComponent<eng::Image>();
        image.SetColor(Clear);
        wiring.Connections.push_back(o.AddComponent<eng::Button>().OnClick().Connect(std::move(onClick)));
        // Inactive until an explanation opens; an active catcher would take taps all over the
        // screen.
        o.SetActive(false);
        return o;
    }
    // Adds a new Animator on each call, so one object can carry several; the footer has one for
    // showing and hiding and one for its highlight.
    eng::Animator& Animated(eng::GameObject& o, std::shared_ptr<eng::AnimatorController> controller) {
        auto& animator = o.AddComponent<eng::Animator>();
        animator.SetController(std::move(controller));
        return animator;
    }
    // A small mark with a number, hidden until its owner shows it.
    eng::GameObject& Badge(const std::string& name, eng::GameObject& parent, eng::Vector2 size, eng::Vector2 offset, eng::Color colour,
                           eng::Text** text = nullptr, const std::string& caption = {}) {
        // Anchored to the middle of the parent's right edge, so a negative x offset moves the
        // badge inward. Size 16 at offset -24 covers the stretch from 32 to 16 units before the
        // edge.
        eng::GameObject& o = Box(name, parent, {1, 0.5f}, size, offset, colour).GetGameObject();
        // The label exists only if the caller wants to write to it later or gives a fixed caption;
        // otherwise the badge is a bare mark.
        if (text != nullptr || !caption.empty()) {
            eng::Text& label = Label(name + "Text", o, {0.5f, 0.5f}, size, {0, 0}, layout.SmallFontSize - 2);
            // Picks readable text by the brightness of red plus green: NewBadgeColour gives 1.0 +
            // 0.75 = 1.75 and gets dark text, BadgeColour gives 0.90 + 0.15 = 1.05 and gets white.
            label.SetColor(colour.r + colour.g > 1.4f ? Dark : eng::Color::White());
            label.SetText(caption);
            if (text != nullptr) *text = &label;
        }
        o.SetActive(false);
        return o;
    }
};

// The token template of a count-up: parked at the screen's centre (where rewards show), flying
// to `target`.
eng::GameObject& Token(Builder& b, const std::string& name, eng::GameObject& parent, eng::GameObject& target, eng::Color colour) {
    // Sizes and dispersion here are in canvas units, which the camera setup below matches to
    // screen pixels.
    eng::GameObject& token = b.Box(name, parent, {0.5f, 0.5f}, {22, 22}, {0, 0}, colour).GetGameObject();
    auto& countUp = token.AddComponent<Common::CountUpAnimation>();
    countUp.TargetObject = &target;
    countUp.DispersionWidth = 60;
    countUp.DispersionTurn = 12;
    countUp.DispersionWaitMaxTurn = 12;
    countUp.HomingTurn = 24;
    // The template itself stays out of sight and inactive.
    token.SetActive(false);
    return token;
}

// Show fades the shown objects in; Hide fades them out and then hides them.
void PoseShowHide(eng::GameObject& object, eng::Animator& animator, eng::CanvasGroup& group,
                  std::vector<eng::ObjectRef<eng::GameObject>> shown, int showId, int hideId) {
    auto& pose = object.AddComponent<AnimatorPose>();
    pose.Animator = &animator;
    pose.Group = &group;
    pose.Managed = shown;
    // The list is copied here and into Managed, and moved only by the hide pose below. Moving it
    // any earlier would leave the later poses with an empty list.
    pose.Poses.push_back({showId, shown, false, 0, 1, 0});
    pose.Poses.push_back({hideId, std::move(shown), true, 1, 0, 0});
}

// Sets up a one-shot pose on the object's own animator that changes its size for a moment. It has
// no fade group and lists no objects to show, so visibility stays with whoever activates the
// object. The same helper serves token arrivals and, with a smaller amount, the opening of
// explanations.
void Bump(eng::GameObject& object, eng::Animator& animator, int state, float amount) {
    auto& pose = object.AddComponent<AnimatorPose>();
    pose.Animator = &animator;
    pose.Bumped = &object;
    pose.Poses.push_back({state, {}, false, 1, 1, amount});
}

// Builds the rank and experience bar, pinned by anchor and pivot to the top left corner. The outer
// object carries the component, the animator and the fade group, while all that is drawn sits on
// the plate inside it.
void BuildHeaderLeft(Builder& b, eng::GameObject& headerRoot) {
    const HeaderFooterLayout& l = b.layout;
    eng::GameObject& object = b.Rect("HeaderLeft", headerRoot, {0, 1}, {l.HeaderLeftWidth, l.HeaderHeight}, {l.EdgeMargin, -2}, {0, 1});
    auto& header = object.AddComponent<HeaderLeft>();
    auto& group = object.AddComponent<eng::CanvasGroup>();
    eng::Animator& animator = b.Animated(object, StatesController({"Show", "Hide"}, ShowHideSeconds));
    header.Animator = &animator;
    // A reference that yields null once the component is gone, so a callback that outlives the
    // header does nothing instead of using a dead pointer.
    eng::ObjectRef<HeaderLeft> self = &header;

    // The whole plate is the button; the icon and the gauge on it ignore taps, so a tap anywhere
    // on the strip opens the rank explanation.
    eng::Button& plate = b.Button("Plate", object, {0.5f, 0.5f}, {l.HeaderLeftWidth, l.HeaderHeight}, {0, 0}, PlateColour, [self] {
        if (HeaderLeft* h = self.Get()) h->DescriptionOnClick(static_cast<std::int32_t>(HeaderLeft::HeaderElements::Rank));
    });
    eng::GameObject& p = plate.GetGameObject();
    // The icon is 4 less than the bar's height and starts 2 in from the left. With a height of 40
    // it is 36 wide, centred at 20, and covers 2 to 38.
    eng::GameObject& rank = b.Box("RankIcon", p, {0, 0.5f}, {l.HeaderHeight - 4, l.HeaderHeight - 4}, {2 + (l.HeaderHeight - 4) / 2, 0},
                                  RankColour)
                                .GetGameObject();
    header.RankText = &b.Label("RankText", rank, {0.5f, 0.5f}, {l.HeaderHeight, l.HeaderHeight}, {0, 0}, l.FontSize);
    header.RankText->SetColor(Dark);
    eng::Animator& bump = b.Animated(rank, StatesController({"Idle", "HeaderLeftGet"}, BumpSeconds));
    Bump(rank, bump, HeaderLeft::HeaderLeftGetID, 0.25f);
    header.ExpAnimator = &bump;

    // The gauge starts 6 past a square of the bar's height and ends 10 before the right edge. With
    // a bar of 300 by 40 it starts at 46, is 244 wide and ends at 290.
    const float gaugeWidth = l.HeaderLeftWidth - l.HeaderHeight - 16;
    eng::GameObject& gauge = b.Box("ExpGauge", p, {0, 0.5f}, {gaugeWidth, l.HeaderHeight - 10}, {l.HeaderHeight + 6, 0},
                                   GaugeBackColour, {0, 0.5f})
                                 .GetGameObject();
    eng::Image& fill = b.Box("Fill", gauge, {0, 0.5f}, {gaugeWidth, l.HeaderHeight - 10}, {0, 0}, ExpColour, {0, 0.5f});
    fill.SetType(eng::ImageType::Filled);
    // The listener below runs only when the slider's value changes, so the fill gets its starting
    // amount here.
    fill.SetFillAmount(0);
    auto& slider = gauge.AddComponent<eng::Slider>();
    // The slider is a display for the header to drive; the player must not be able to drag it.
    slider.SetInteractable(false);
    eng::ObjectRef<eng::Image> fillRef = &fill;
    // Passes the slider's value on unscaled. A fill amount is a fraction, so the slider has to
    // keep to a range of 0 to 1.
    b.wiring.Connections.push_back(slider.OnValueChanged().Connect([fillRef](float v) {
        if (eng::Image* f = fillRef.Get()) f->SetFillAmount(v);
    }));
    header.ExpSlider = &slider;
    header.ExpText = &b.Label("ExpText", gauge, {0.5f, 0.5f}, {gaugeWidth, l.HeaderHeight}, {0, 0}, l.SmallFontSize);
    header.ExpText->SetColor(eng::Color::White());

    // The explanation, under the strip, and its catcher behind it over the whole screen.
    header.DescriptionBackground = &b.Catcher("DescriptionBackgroundLeft", headerRoot, [self] {
        if (HeaderLeft* h = self.Get()) h->DeactiveDescription();
    });
    // Created after the catcher and under the same parent, so it draws above it. Neither the box
    // nor its text takes taps, so a tap on the explanation falls through to the catcher and closes
    // it too. Being outside the header object, it does not fade with the bar.
    eng::GameObject& description =
        b.Box("RankDescription", headerRoot, {0, 1}, {420, 64}, {l.EdgeMargin, -l.HeaderHeight - 8}, ExplanationColour, {0, 1})
            .GetGameObject();
    b.Label("Text", description, {0.5f, 0.5f}, {400, 60}, {0, 0}, l.SmallFontSize)
        .SetText(MenuServices::GetText("Home_ExperiencePointExplanation"));
    eng::Animator& opening = b.Animated(description, StatesController({"Idle", "descriptionIn"}, DescriptionSeconds));
    Bump(description, opening, HeaderLeft::DescriptionInID, 0.06f);
    header.RankDescriptionObject = &description;
    header.RankDescriptionAnimator = &opening;
    description.SetActive(false);

    // Must be set before the token is made, since the next line dereferences it as the token's
    // parent. Created last under the header root so far, it lets tokens fly above the bar.
    header.Header = &b.Stretch("Tokens", headerRoot);
    header.HomingExp = &Token(b, "HomingExp", *header.Header, rank, ExpColour);
    // Only the plate is shown and hidden. The object with the component, animator and pose stays
    // active, since hiding it would stop the very animator that has to play Show again.
    PoseShowHide(object, animator, group, {&p}, HeaderLeft::ShowID, HeaderLeft::HideID);
}

// What a header needs back from a counter: the icon, which bumps and is the tokens' target, and
// the text. These are plain pointers to engine objects, used only during the build.
struct Counter {
    eng::GameObject* icon = nullptr;
    eng::Text* text = nullptr;
};

// Lays out one currency counter within `width` units of the plate from `x`: a tappable area with
// icon and amount, then a "+" button. The two have separate callbacks and do not overlap.
Counter BuildCounter(Builder& b, eng::GameObject& plate, const std::string& name, float x, float width, eng::Color colour,
                     std::function<void()> onDescription, std::function<void()> onPlus) {
    const HeaderFooterLayout& l = b.layout;
    const float h = l.HeaderHeight;
    // A gap after the "+" parts this counter from the next one.
    const float gap = 12;
    // The area ends one bar height and the gap before the counter's end. With x 0, width 240 and
    // height 40 it covers 0 to 188, and the "+" below, 32 wide and centred at 208, covers 192 to
    // 224.
    eng::Button& area = b.Button(name + "Button", plate, {0, 0.5f}, {width - h - gap, h - 4}, {x + (width - h - gap) / 2, 0}, Clear,
                                 std::move(onDescription));
    eng::GameObject& a = area.GetGameObject();
    Counter counter;
    counter.icon = &b.Box(name + "Icon", a, {0, 0.5f}, {h - 12, h - 12}, {4 + (h - 12) / 2, 0}, colour).GetGameObject();
    // Positions inside the area are relative to its left edge, so `x` does not appear. In the same
    // example the icon covers 4 to 32 and the text 40 to 188; right alignment keeps the digits
    // next to the "+" as the amount grows.
    counter.text = &b.Label(name + "Text", a, {0, 0.5f}, {width - 2 * h - gap, h}, {h + (width - 2 * h - gap) / 2, 0}, l.FontSize,
                            eng::TextAnchor::MiddleRight);
    eng::Button& plus = b.Button(name + "Plus", plate, {0, 0.5f}, {h - 8, h - 8}, {x + width - gap - h / 2, 0}, PlusColour, std::move(onPlus));
    b.Label("Text", plus.GetGameObject(), {0.5f, 0.5f}, {h - 8, h - 8}, {0, 1}, l.FontSize).SetText("+");
    return counter;
}

// Mirrors the left bar at the top right corner, with two counters side by side. Its explanations
// hang from the bar itself instead of the header root, so they fall under the bar's fade group.
void BuildHeaderRight(Builder& b, eng::GameObject& headerRoot) {
    const HeaderFooterLayout& l = b.layout;
    eng::GameObject& object =
        b.Rect("HeaderRight", headerRoot, {1, 1}, {l.HeaderRightWidth, l.HeaderHeight}, {-l.EdgeMargin, -2}, {1, 1});
    auto& header = object.AddComponent<HeaderRight>();
    auto& group = object.AddComponent<eng::CanvasGroup>();
    header.CanvasGroup = &group;
    eng::Animator& animator = b.Animated(object, StatesController({"Show", "Hide"}, ShowHideSeconds));
    header.Animator = &animator;
    eng::ObjectRef<HeaderRight> self = &header;
    // Turns a HeaderRight method into a tap callback. The inner lambda copies the reference and
    // the method pointer, so nothing in it points back into this function once the build is over.
    const auto call = [self](void (HeaderRight::*method)()) {
        return [self, method] {
            if (HeaderRight* h = self.Get()) (h->*method)();
        };
    };
    const auto describe = [self](HeaderRight::HeaderElements element) {
        return [self, element] {
            if (HeaderRight* h = self.Get()) h->DescriptionOnClick(static_cast<std::int32_t>(element));
        };
    };

    eng::GameObject& plate = b.Box("Plate", object, {0.5f, 0.5f}, {l.HeaderRightWidth, l.HeaderHeight}, {0, 0}, PlateColour).GetGameObject();
    // Gold takes the left half of the plate and gem starts where it ends.
    const float half = l.HeaderRightWidth / 2;
    const Counter gold = BuildCounter(b, plate, "Gold", 0, half, GoldColour, describe(HeaderRight::HeaderElements::Gold),
                                      call(&HeaderRight::GoldButtonOnClick));
    const Counter gem = BuildCounter(b, plate, "Gem", half, half, GemColour, describe(HeaderRight::HeaderElements::Gem),
                                     call(&HeaderRight::GemButtonOnClick));
    header.GoldText = gold.text;
    header.GemText = gem.text;
    eng::Animator& goldBump = b.Animated(*gold.icon, StatesController({"Idle", "HeaderRightGet"}, BumpSeconds));
    Bump(*gold.icon, goldBump, HeaderRight::HeaderRightGetID, 0.35f);
    header.GoldAnimator = &goldBump;
    eng::Animator& gemBump = b.Animated(*gem.icon, StatesController({"Idle", "HeaderRightGet"}, BumpSeconds));
    Bump(*gem.icon, gemBump, HeaderRight::HeaderRightGetID, 0.35f);
    header.OpalAnimator = &gemBump;

    header.DescriptionBackground = &b.Catcher("DescriptionBackgroundRight", headerRoot, call(&HeaderRight::DeactiveDescription));
    // Makes an empty explanation box just under the bar's lower right corner and returns its
    // opening animator through the pointer. Both boxes occupy the same place. Capturing by
    // reference is fine here because the lambda is used only within this function.
    const auto explanation = [&](const std::string& name, eng::Animator** animatorOut) -> eng::GameObject& {
        eng::GameObject& o =
            b.Box(name, object, {1, 0}, {l.HeaderRightWidth, 64}, {0, -8}, ExplanationColour, {1, 1}).GetGameObject();
        eng::Animator& opening = b.Animated(o, StatesController({"Idle", "descriptionIn"}, DescriptionSeconds));
        Bump(o, opening, HeaderRight::DescriptionInID, 0.06f);
        *animatorOut = &opening;
        o.SetActive(false);
        return o;
    };
    eng::Animator* opening = nullptr;
    eng::GameObject& goldDescription = explanation("GoldDescription", &opening);
    b.Label("Text", goldDescription, {0.5f, 0.5f}, {l.HeaderRightWidth - 20, 60}, {0, 0}, l.SmallFontSize)
        .SetText(MenuServices::GetText("Home_GoldExplanation"));
    header.GoldDescriptionObject = &goldDescription;
    // Has to be stored before the next call, which overwrites `opening` with the gem box's
    // animator.
    header.GoldDescriptionAnimator = opening;
    eng::GameObject& gemDescription = explanation("GemDescription", &opening);
    // Unlike the gold explanation, this one gets no text during the build; the header receives the
    // label and a hidden spinner to work with.
    header.GemDescriptionText = &b.Label("Text", gemDescription, {0.5f, 0.5f}, {l.HeaderRightWidth - 20, 60}, {0, 0}, l.SmallFontSize);
    eng::GameObject& spinner = b.Box("Spinner", gemDescription, {1, 0.5f}, {20, 20}, {-20, 0}, GemColour).GetGameObject();
    spinner.SetActive(false);
    header.GemDescriptionSpinner = &spinner;
    header.GemDescriptionObject = &gemDescription;
    header.GemDescriptionAnimator = opening;

    header.Header = &b.Stretch("Tokens", headerRoot);
    // Each token heads for its own counter's icon, the same object that carries the arrival bump.
    header.HomingCoin = &Token(b, "HomingCoin", *header.Header, *gold.icon, GoldColour);
    header.HomingGem = &Token(b, "HomingGem", *header.Header, *gem.icon, GemColour);
    PoseShowHide(object, animator, group, {&plate}, HeaderRight::ShowID, HeaderRight::HideID);
}

// Builds the strip for donation notices, centred under the header bars. It has no show and hide
// poses; the length of its Push state sets how long a notice lasts.
void BuildHeaderNotice(Builder& b, eng::GameObject& headerRoot) {
    const HeaderFooterLayout& l = b.layout;
    eng::GameObject& object = b.Rect("HeaderNotice", headerRoot, {0.5f, 1}, {600, 40}, {0, -l.HeaderHeight - 8}, {0.5f, 1});
    auto& notice = object.AddComponent<HeaderNotice>();
    eng::GameObject& plate = b.Box("NoticePlate", object, {0.5f, 0.5f}, {600, 40}, {0, 0}, ExplanationColour).GetGameObject();
    notice.MessageText = &b.Label("MessageText", plate, {0.5f, 0.5f}, {580, 40}, {0, 0}, l.SmallFontSize);
    notice.NoticeAnimator = &b.Animated(plate, StatesController({"Idle", "Push"}, NoticeSeconds));
    // Only the plate is switched off; the notice component sits on the outer object, which stays
    // active.
    plate.SetActive(false);
}

// One footer tab. The row's position in the table sets its place on the screen, while `element`
// sets its index in the highlight and badge lookups; the two orders differ.
struct TabSpec {
    const char* name;
    const char* labelKey;
    Footer::FooterElements element;
    void (Footer::*open)();
};

// Builds the bottom bar: a background, five tabs from a table, the badges on them and two
// independent animators on the footer object, one for showing and hiding and one for the
// highlighted tab.
void BuildFooter(Builder& b, eng::GameObject& canvas) {
    const HeaderFooterLayout& l = b.layout;
    eng::GameObject& root = b.Stretch("FooterRoot", canvas);
    eng::GameObject& object = b.e.CreateGameObject("Footer", &root.GetTransform());
    object.SetLayer(b.layer);
    auto& rect = object.AddComponent<eng::RectTransform>();
    // Stretched across the bottom edge: a width delta of 0 means the parent's full width, while
    // the height is absolute because both anchors share the same y.
    rect.SetAnchors({0, 0}, {1, 0});
    rect.SetPivot({0.5f, 0});
    rect.SetSizeDelta({0, l.FooterHeight});
    auto& footer = object.AddComponent<Footer>();
    auto& group = object.AddComponent<eng::CanvasGroup>();
    eng::Animator& animator = b.Animated(object, StatesController({"Show", "Hide"}, ShowHideSeconds));
    footer.Animator = &animator;
    eng::ObjectRef<Footer> self = &footer;

    // Made before the tabs so that it lies behind them.
    eng::GameObject& bar = b.Stretch("Bar", object);
    bar.AddComponent<eng::Image>().SetColor(BarColour);
    // Left to right, home in the middle; each tab's name is the path the tutorial points at.
    static constexpr std::array<TabSpec, 5> tabs = {{
        {"Shop", "Footer_Shop", Footer::FooterElements::Shop, &Footer::OnOpenShopScene},
        {"Deck", "Footer_Card", Footer::FooterElements::Deck, &Footer::OnOpenDeckScene},
        {"Home", "Footer_Home", Footer::FooterElements::Home, &Footer::OnOpenHomeScene},
        {"Guild", "Footer_Guild", Footer::FooterElements::Guild, &Footer::OnOpenGuildScene},
        {"BattleRecord", "Footer_Record", Footer::FooterElements::BattleRecord, &Footer::OnOpenBattleRecordScene},
    }};
    // Everything that Show and Hide switch: the background and, from the loop, every tab. Badges
    // and labels are children of the tabs and follow them.
    std::vector<eng::ObjectRef<eng::GameObject>> shown{&bar};
    // Indexed by FooterElements, not by screen position. Shop is the first tab on the left but
    // goes to index 2, and Home, in the middle, goes to index 0.
    std::array<eng::GameObject*, 5> selected{};
    std::array<eng::GameObject*, 5> tabObjects{};
    for (std::size_t i = 0; i < tabs.size(); ++i) {
        const TabSpec& spec = tabs[i];
        eng::GameObject& tab = b.e.CreateGameObject(spec.name, &object.GetTransform());
        tab.SetLayer(b.layer);
        auto& tabRect = tab.AddComponent<eng::RectTransform>();
        // Each tab spans a fifth of the width by its anchors, so the row fits any screen; the
        // third one runs from 0.4 to 0.6. The negative size delta then trims 2 units from every
        // side.
        tabRect.SetAnchors({static_cast<float>(i) / 5, 0}, {static_cast<float>(i + 1) / 5, 1});
        tabRect.SetSizeDelta({-4, -4});
        tab.AddComponent<eng::Image>().SetColor(TabColour);
        auto& button = tab.AddComponent<eng::Button>();
        const auto open = spec.open;
        b.wiring.Connections.push_back(button.OnClick().Connect([self, open] {
            if (Footer* f = self.Get()) (f->*open)();
        }));
        // The highlight comes before the label, so the lit tab's text stays readable on top. Both
        // ignore taps and leave them to the tab's own image.
        eng::GameObject& lit = b.Stretch("Selected", tab);
        auto& litImage = lit.AddComponent<eng::Image>();
        litImage.SetColor(SelectedTabColour);
        litImage.SetRaycastTarget(false);
        lit.SetActive(false);
        eng::GameObject& label = b.Stretch("Label", tab);
        auto& text = label.AddComponent<eng::Text>();
        text.SetFontSize(l.FontSize);
        text.SetAlignment(eng::TextAnchor::MiddleCenter);
        text.SetRaycastTarget(false);
        text.SetText(MenuServices::GetText(spec.labelKey));
        const auto index = static_cast<std::size_t>(spec.element);
        selected[index] = &lit;
        tabObjects[index] = &tab;
        shown.emplace_back(&tab);
    }
    const auto tab = [&](Footer::FooterElements e) -> eng::GameObject& { return *tabObjects[static_cast<std::size_t>(e)]; };
    const float badgeY = 0;
    // Added after the loop, so each badge draws above its tab's highlight and label.
    footer.ShopBadge = &b.Badge("ShopBadge", tab(Footer::FooterElements::Shop), {16, 16}, {-24, badgeY}, BadgeColour);
    eng::Text* deckCount = nullptr;
    footer.DeckBadge = &b.Badge("DeckBadge", tab(Footer::FooterElements::Deck), {36, 24}, {-28, badgeY}, BadgeColour, &deckCount);
    footer.DeckBadgeText = deckCount;
    // Takes a fixed caption and no text pointer, as its wording never changes. Its right edge lies
    // 10 units inside the tab, like the count badge's: 34 - 24 and 28 - 18.
    footer.DeckNewBadge = &b.Badge("DeckNewBadge", tab(Footer::FooterElements::Deck), {48, 24}, {-34, badgeY}, NewBadgeColour, nullptr,
                                   MenuServices::GetText("BookGet_NEW"));
    eng::Text* chatCount = nullptr;
    footer.GuildChatBadge = &b.Badge("GuildChatBadge", tab(Footer::FooterElements::Guild), {36, 24}, {-28, badgeY}, BadgeColour, &chatCount);
    footer.GuildChatBadgeText = chatCount;
    // The three guild badges overlap in the same spot, which works because the footer shows one of
    // them at a time.
    footer.GuildRequestBadge = &b.Badge("GuildRequestBadge", tab(Footer::FooterElements::Guild), {16, 16}, {-24, badgeY}, NewBadgeColour);
    footer.GuildBattleBadge = &b.Badge("GuildBattleBadge", tab(Footer::FooterElements::Guild), {16, 16}, {-24, badgeY}, BadgeColour);

    // The highlight: one state per tab in the tabs' element order, then none.
    eng::Animator& menu = b.Animated(object, StatesController({"DeactiveAll", "Home", "Character", "Shop", "Guild", "Record"}, ShowHideSeconds));
    footer.MenuAnimator = &menu;
    // A second pose component on the same object, bound to the menu animator. Fading the bar and
    // moving the highlight therefore run independently of each other.
    auto& highlight = object.AddComponent<AnimatorPose>();
    highlight.Animator = &menu;
    // All five highlights are managed, though a state's own list names at most one of them.
    for (eng::GameObject* lit : selected) highlight.Managed.emplace_back(lit);
    // Pairs state and highlight by index, so the enum, the first five entries of _ButtonIDs and
    // `selected` must keep the same order. Index 1, for instance, joins the "Character" state to
    // the Deck tab's highlight.
    for (std::size_t i = 0; i < selected.size(); ++i) highlight.Poses.push_back({Footer::_ButtonIDs[i], {selected[i]}});
    highlight.Poses.push_back({Footer::_ButtonIDs[5], {}});
    PoseShowHide(object, animator, group, std::move(shown), Footer::_ShowID, Footer::_HideID);
}

}  // namespace

// Builds the overlay once for the given layout. The parts hang below one overlay object, which
// also holds the tap connections, so both share its lifetime.
void BuildHeaderFooterContent(eng::Engine& e, const HeaderFooterLayout& layout) {
    const int named = e.NameToLayer(RootSceneConfig::RootUILayerName);
    // A negative lookup result means the engine knows no layer of that name; the configured
    // default number is used then, as a negative shift in the culling mask would be undefined.
    const int layer = named >= 0 ? named : RootSceneConfig{}.RootUILayer;
    eng::GameObject& overlay = e.CreateGameObject("OverlayLow");
    auto& wiring = overlay.AddComponent<HeaderFooterWiring>();
    eng::GameObject& cameraObject = e.CreateGameObject("OverlayLowCamera", &overlay.GetTransform());
    // Above the screens and keeping what they drew: a clearing camera here would wipe the battle,
    // whose cameras lie below every other screen's.
    auto& camera = cameraObject.AddComponent<eng::Camera>();
    // The mask has one bit per layer, so layer 5 would give 32. The camera sees only objects on
    // this layer, which is why every object built here is assigned to it.
    camera.SetCullingMask(1u << layer);
    camera.SetDepth(static_cast<float>(SceneController::HeaderFooterDepth));
    camera.SetClearFlags(eng::CameraClearFlags::Depth);
    // One world unit per screen pixel, so the tokens' flight settings read in pixels.
    camera.SetOrthographicSize(static_cast<float>(e.GetDevice().ScreenHeight()) / 2);
    // Set back from the plane at zero where the interface lies, so that the plane is in front of
    // the camera. The orthographic size above is read once: a screen 720 high gives 360 units up
    // and down from the centre.
    camera.GetTransform().SetPosition({0, 0, -10});

    eng::GameObject& canvas = e.CreateGameObject("HeaderFooterCanvas", &overlay.GetTransform());
    canvas.SetLayer(layer);
    canvas.AddComponent<eng::RectTransform>();
    canvas.AddComponent<eng::Canvas>().SetWorldCamera(&camera);

    Builder b{e, layer, layout, wiring};
    // The order of these calls is the drawing order. The footer's root follows the header's, so
    // its tabs lie above the header's full-screen catchers.
    eng::GameObject& headerRoot = b.Stretch("HeaderRoot", canvas);
    BuildHeaderLeft(b, headerRoot);
    BuildHeaderRight(b, headerRoot);
    BuildHeaderNotice(b, headerRoot);
    BuildFooter(b, canvas);
}

}  // namespace Modules::Menu
