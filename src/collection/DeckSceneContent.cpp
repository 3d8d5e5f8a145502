// The deck screen's content, built in code as the scene editor would lay it out: a landscape
// canvas with the deck panel on the left (title, deck-number buttons, the eight deck icons in two
// rows, the average cost and the owned count, the sort and practice-battle buttons) and the card
// scroll view on the right (the collection grid on top, the locked area below it with one titled
// section per section id).

#include "collection/DeckDragObjects.h"
#include "collection/DeckScene.h"
#include "frame/menu/MenuServices.h"
#include "masterdata/MasterData.h"
#include "platform/engine/ui/Canvas.h"

#include <algorithm>
#include <string>

namespace Modules::Collection {

namespace {

// Stands for the level badge's gradient effect of the ultra-rare cards.
class LevelGradient : public eng::Cloneable<LevelGradient> {};

// Cell and section measures of the grids; the locked sections use the collection's cells.
constexpr eng::Vector2 IconSize{112, 144};
// A 112 by 144 icon in this cell leaves 12 units between neighbours in a row and 16 between rows.
constexpr eng::Vector2 CellSize{124, 160};
constexpr std::int32_t CellsPerRow = 5;
// Five cells of 124 take 620, which leaves 10 units free on either side. A wider cell or a higher
// count per row has to fit this width again.
constexpr float ScrollWidth = 640;
// Sections for every league below the highest of the sample data and beyond (the screen logs and
// skips a league it has no section for).
constexpr std::int32_t DefaultLockSections = 10;

// Every object made through these helpers gets the same layer, which is also handed to the scene's
// camera. TopLeft, Box and Label build on Rect, and Button on Box and Label, so a change in Rect
// reaches nearly the whole screen.
struct Builder {
    eng::Engine& e;
    int layer;

    eng::GameObject& Rect(const std::string& name, eng::GameObject& parent, eng::Vector2 size, eng::Vector2 offset) {
        eng::GameObject& o = e.CreateGameObject(name, &parent.GetTransform());
        o.SetLayer(layer);
        auto& rect = o.AddComponent<eng::RectTransform>();
        rect.SetSizeDelta(size);
        rect.SetAnchoredPosition(offset);
        return o;
    }
    // A rectangle hung from its parent's top-left corner.
    eng::GameObject& TopLeft(const std::string& name, eng::GameObject& parent, eng::Vector2 size, eng::Vector2 offset) {
        // The offset counts from the parent's top-left corner and negative y goes down: {0, -8}
        // starts 8 units below the top. With the pivot in the same corner, a later change of size
        // grows the rectangle right and down and leaves its corner in place.
        eng::GameObject& o = Rect(name, parent, size, offset);
        auto& rect = *o.GetComponent<eng::RectTransform>();
        rect.SetAnchors({0, 1}, {0, 1});
        rect.SetPivot({0, 1});
        return o;
    }
    // Raycasts are off unless asked for, so plates and badges do not take touches meant for what
    // lies under them. Button, the scroll view and the deck panel ask for them.
    eng::Image& Box(const std::string& name, eng::GameObject& parent, eng::Vector2 size, eng::Vector2 offset, eng::Color color,
                    bool raycast = false) {
        auto& image = Rect(name, parent, size, offset).AddComponent<eng::Image>();
        image.SetColor(color);
        image.SetRaycastTarget(raycast);
        return image;
    }
    eng::Text& Label(const std::string& name, eng::GameObject& parent, eng::Vector2 size, eng::Vector2 offset, int fontSize = 22) {
        auto& text = Rect(name, parent, size, offset).AddComponent<eng::Text>();
        text.SetFontSize(fontSize);
        text.SetAlignment(eng::TextAnchor::MiddleCenter);
        text.SetRaycastTarget(false);
        return text;
    }
    // The image takes the touches even when its colour is fully transparent, as for the card tap
    // area. The label object is called name + "Text"; the deck-number buttons look it up by that
    // name, so the suffix must stay.
    eng::Button& Button(const std::string& name, eng::GameObject& parent, eng::Vector2 size, eng::Vector2 offset, eng::Color color,
                        eng::Text** label = nullptr, int fontSize = 22) {
        eng::Image& image = Box(name, parent, size, offset, color, true);
        auto& button = image.GetGameObject().AddComponent<eng::Button>();
        eng::Text& text = Label(name + "Text", image.GetGameObject(), size, {0, 0}, fontSize);
        if (label != nullptr) *label = &text;
        return button;
    }
};

// One card icon: the selection plate behind, the content (picture, name, cost, level, copies) and,
// on top, the tap area and the detail button.
Common::CardIcon& BuildIcon(Builder& b, eng::GameObject& parent, const std::string& name) {
    eng::GameObject& root = b.Rect(name, parent, IconSize, {0, 0});
    auto& icon = root.AddComponent<Common::CardIcon>();
    // At 10 units more than the icon each way, the plate shows as a rim 5 units wide around the
    // content.
    icon.BackgroundImage = &b.Box("Background", root, {IconSize.x + 10, IconSize.y + 10}, {0, 0}, {1, 0.85f, 0.3f, 1});
    eng::GameObject& content = b.Rect("Content", root, IconSize, {0, 0});
    icon.ContentObject = &content;
    eng::GameObject& wrap = b.Rect("Wrap", content, IconSize, {0, 0});
    icon.CharacterWrapObject = &wrap;
    // The picture is 104 by 114 and raised by 11, so it spans y -46 to 68 of the icon's -72 to 72.
    // The strip left at the bottom is for the copies gauge, centred at -56.
    icon.CardImage = &b.Box("Picture", wrap, {IconSize.x - 8, IconSize.y - 30}, {0, 11}, {0.45f, 0.5f, 0.6f, 1});
    // No icon field is set to this label, so code that writes the card's name has to find it in
    // the hierarchy. Keep the object name.
    b.Label("NameText", wrap, {IconSize.x - 8, 30}, {0, 22}, 16);
    eng::GameObject& cost = b.Box("CostBadge", content, {30, 30}, {-IconSize.x / 2 + 16, IconSize.y / 2 - 16}, {0.75f, 0.3f, 0.85f, 1})
                                .GetGameObject();
    icon.CostText = &b.Label("CostText", cost, {30, 30}, {0, 0}, 18);
    eng::GameObject& badge = b.Box("LevelBadge", content, {IconSize.x - 8, 24}, {0, -IconSize.y / 2 + 44}, {0.3f, 0.3f, 0.35f, 1})
                                 .GetGameObject();
    icon.LevelImage = badge.GetComponent<eng::Image>();
    auto& gradient = badge.AddComponent<LevelGradient>();
    // The effect starts off, so a new icon has the plain badge until something enables it for its
    // card.
    gradient.SetEnabled(false);
    icon.LevelGradientColor = &gradient;
    icon.LevelText = &b.Label("LevelText", badge, {IconSize.x - 8, 24}, {0, 0}, 16);
    eng::GameObject& gauge = b.Box("Gauge", content, {IconSize.x - 8, 22}, {0, -IconSize.y / 2 + 16}, {0.12f, 0.14f, 0.2f, 1})
                                 .GetGameObject();
    auto& slider = gauge.AddComponent<eng::Slider>();
    // The slider only displays a value; it must not react to the finger on the icon.
    slider.SetInteractable(false);
    icon.LevelSlider = &slider;
    icon.LevelSliderImage = gauge.GetComponent<eng::Image>();
    icon.LevelSliderText = &b.Label("CopiesText", gauge, {IconSize.x - 8, 22}, {0, 0}, 15);
    icon.LevelSliderAnimationObject = &b.Rect("Shine", gauge, {IconSize.x - 8, 22}, {0, 0});
    icon.UpgradeIconObject = &b.Box("Upgrade", content, {22, 22}, {IconSize.x / 2 - 14, IconSize.y / 2 - 14}, {0.3f, 0.9f, 0.3f, 1}).GetGameObject();
    icon.NewIconObject = &b.Box("New", content, {34, 18}, {IconSize.x / 2 - 20, IconSize.y / 2 - 36}, {1, 0.25f, 0.25f, 1}).GetGameObject();
    // The tap area takes the drops too: its parent, the icon, carries the drag object.
    icon.CardButton = &b.Button("CardButton", root, IconSize, {0, 0}, {0, 0, 0, 0});
    eng::Text* label = nullptr;
    // The button is centred at y -86 and 34 high, so it spans -69 to -103 and hangs 31 units below
    // the icon. The deck rows are 180 apart, which puts the next icon's top at -108, just clear of
    // it.
    icon.DetailButton = &b.Button("DetailButton", root, {IconSize.x, 34}, {0, -IconSize.y / 2 - 14}, {0.25f, 0.55f, 0.9f, 1}, &label, 18);
    label->SetText(MenuServices::GetText("CardDeck_Details"));
    icon.DetailButtonImage = icon.DetailButton->GetComponent<eng::Image>();
    // The plate and the detail button are the looks of a selected card, so an icon starts without
    // them.
    icon.BackgroundImage->GetGameObject().SetActive(false);
    icon.DetailButton->GetGameObject().SetActive(false);
    return icon;
}

// Walks the whole tree below root, passing through objects that have no graphic. It changes only
// what exists at the time of the call, so a graphic added afterwards keeps its own setting.
void NoRaycasts(eng::GameObject& root) {
    if (auto* g = root.GetComponent<eng::Graphic>()) g->SetRaycastTarget(false);
    for (eng::Transform* child : root.GetTransform().Children()) NoRaycasts(child->GetGameObject());
}

}  // namespace

// Returns a reference to a function-local static, so a caller sets the count by assigning to the
// result, and the value stays for later builds. It is read while the scene is built; sections that
// already exist do not follow a change.
std::int32_t& DeckScene::LockSectionCount() {
    static std::int32_t count = 0;
    return count;
}

void DeckScene::Register(eng::Engine& engine) {
    engine.RegisterScene(SceneBase::TypeNameToSceneName(TypeName), [](eng::Engine& e, eng::Scene&) {
        // A negative result from NameToLayer becomes layer 0, so the scene can still be built
        // without that layer.
        Builder b{e, std::max(0, e.NameToLayer(SceneController::Active0LayerName))};
        eng::GameObject& root = e.CreateGameObject("DeckRoot");
        root.SetLayer(b.layer);
        auto& deck = root.AddComponent<DeckScene>();
        auto& settings = root.AddComponent<DeckSettings>();

        eng::Camera& camera = AddScreenCamera(e, root.GetTransform(), b.layer, {0.08f, 0.1f, 0.16f, 1});
        deck.mainCamera = &camera;

        eng::GameObject& canvas = e.CreateGameObject("Canvas", &root.GetTransform());
        canvas.SetLayer(b.layer);
        deck.canvasArea = &canvas.AddComponent<eng::RectTransform>();
        // Positions on the canvas count from its centre, so x runs from -640 to 640. The deck
        // panel covers -630 to -20 and the scroll view -20 to 640: they meet at -20, and widening
        // one means moving the other.
        deck.canvasArea->SetSizeDelta({1280, 720});
        canvas.AddComponent<eng::Canvas>().SetWorldCamera(&camera);
        b.Box("Background", canvas, {1280, 720}, {0, 0}, {0.08f, 0.1f, 0.16f, 1});

        eng::GameObject& templates = b.Rect("Templates", canvas, {0, 0}, {0, 0});
        deck.CardIcon = &BuildIcon(b, templates, "CardIcon");
        // The template is hidden through its parent; its own active flag stays on.
        templates.SetActive(false);

        // The card scroll view: the collection grid, then the locked area.
        eng::GameObject& scrollObject = b.Box("CardScrollView", canvas, {ScrollWidth + 20, 650}, {310, 0}, {0.11f, 0.13f, 0.2f, 1}, true)
                                            .GetGameObject();
        auto& scroll = scrollObject.AddComponent<eng::ScrollRect>();
        scroll.SetHorizontal(false);
        deck.cardScrollView = &scroll;
        deck.collectionScrollView = &scrollObject;
        eng::GameObject& content = b.Rect("Content", scrollObject, {ScrollWidth, 2000}, {0, 0});
        auto& contentRect = *content.GetComponent<eng::RectTransform>();
        // Anchor and pivot both sit at the top centre, so a change of the content's height moves
        // its lower edge and the first row stays where it is.
        contentRect.SetAnchors({0.5f, 1}, {0.5f, 1});
        contentRect.SetPivot({0.5f, 1});
        scroll.SetContent(&contentRect);
        eng::GameObject& collection = b.TopLeft("CollectionList", content, {ScrollWidth, 0}, {0, -8});
        auto& grid = collection.AddComponent<Common::SimpleGrid>();
        grid.UnitSize = CellSize;
        grid.UnitVerticalCount = CellsPerRow;
        // The offset is half a cell plus the 10-unit side margin: 72 across and 80 down. From
        // there the five cell centres of a row lie at 72, 196, 320, 444 and 568, and the last cell
        // ends at 630 of 640.
        grid.Offset = {CellSize.x / 2 + 10, CellSize.y / 2};
        deck.collectionList = &grid;

        eng::GameObject& lockArea = b.TopLeft("LockArea", content, {ScrollWidth, 0}, {0, -140});
        // The sections are children of this area, so moving it, for instance when the collection
        // above grows, moves all of them together.
        deck.lockArea = lockArea.GetComponent<eng::RectTransform>();
        const MasterData* master = MasterData::Instance();
        // Without master data or a league list the highest league counts as 0, and the default
        // number of sections applies.
        const std::int64_t maxLeague = master != nullptr && master->LeagueInfoList() ? master->LeagueInfoList()->GetMaxLeague() : 0;
        const std::int32_t configured = LockSectionCount();
        // A configured count above 0 wins even if it is smaller than the default. Otherwise the
        // larger of 10 and the highest league is used: a highest league of 7 gives 10 sections,
        // one of 12 gives 12, numbered 0 to 11.
        const auto sections = configured > 0 ? configured : static_cast<std::int32_t>(std::max<std::int64_t>(DefaultLockSections, maxLeague));
        for (std::int32_t k = 0; k < sections; ++k) {
            eng::GameObject& section = b.TopLeft("LockSection" + std::to_string(k), lockArea, {ScrollWidth, 52}, {0, 0});
            b.Box("TitlePlate", section, {ScrollWidth - 20, 38}, {0, 0}, {0.2f, 0.22f, 0.3f, 1})
                .GetComponent<eng::RectTransform>()
                ->SetAnchors({0.5f, 1}, {0.5f, 1});
            eng::Text& title = b.Label("Title", section, {ScrollWidth - 20, 38}, {0, 0}, 22);
            title.GetComponent<eng::RectTransform>()->SetAnchors({0.5f, 1}, {0.5f, 1});
            title.GetComponent<eng::RectTransform>()->SetPivot({0.5f, 1});
            title.GetGameObject().GetComponent<eng::RectTransform>()->SetAnchoredPosition({0, -2});
            // The plate is looked up by name because no reference to it was kept. Hung from the
            // top centre it covers 0 to 38 below the section's top, the title covers 2 to 40, and
            // the grid starts at 42.
            section.GetTransform().Find("TitlePlate")->GetGameObject().GetComponent<eng::RectTransform>()->SetPivot({0.5f, 1});
            eng::GameObject& lockGrid = b.TopLeft("Grid", section, {ScrollWidth, 0}, {0, -42});
            auto& g = lockGrid.AddComponent<Common::SimpleGrid>();
            g.UnitSize = CellSize;
            g.UnitVerticalCount = CellsPerRow;
            // The same offset as the collection's grid keeps the columns of both aligned.
            g.Offset = grid.Offset;
            // The three lists grow together, so one index means the same section in each. An entry
            // added to one of them alone would shift titles and roots against their grids.
            deck.lockLists.emplace_back(&g);
            deck.lockListTitleTexts.emplace_back(&title);
            deck.lockSectionRoots.emplace_back(&section);
            // All sections are created at the same position and would cover each other, so each
            // stays hidden until it is placed and needed.
            section.SetActive(false);
        }

        // The deck panel, drawn after the scroll view so the view's content passes under it.
        eng::GameObject& panel = b.Box("DeckPanel", canvas, {610, 650}, {-325, 0}, {0.14f, 0.17f, 0.26f, 1}, true).GetGameObject();
        settings.DeckTop = &panel;
        settings.CollectionTop = &scrollObject;
        b.Label("DeckTitle", panel, {260, 40}, {-150, 290}, 26).SetText(MenuServices::GetText("CardDeck_BattleDeck"));
        for (int i = 0; i < 3; ++i) {
            eng::Button& button = b.Button("DeckNumberButton" + std::to_string(i + 1), panel, {64, 48}, {110.0f + 72.0f * i, 290},
                                           {0, 0, 0, 0});
            eng::GameObject& o = button.GetGameObject();
            // The button's own image is transparent; these two children are its visible looks,
            // with only "Default" on at the start. Their names are how the rest of the screen
            // tells them apart.
            b.Box("Default", o, {64, 48}, {0, 0}, {0.25f, 0.28f, 0.38f, 1});
            b.Box("Active", o, {64, 48}, {0, 0}, {0.95f, 0.7f, 0.2f, 1}).GetGameObject().SetActive(false);
            // The label over both looks.
            o.GetTransform().Find("DeckNumberButton" + std::to_string(i + 1) + "Text")->SetAsLastSibling();
            o.GetTransform().Find("DeckNumberButton" + std::to_string(i + 1) + "Text")->GetGameObject().GetComponent<eng::Text>()->SetText(
                std::to_string(i + 1));
            // The vector already holds three empty references, so the buttons go in by index.
            // Appending would leave the first three empty.
            settings.DeckNumberButton[static_cast<std::size_t>(i)] = &button;
        }
        for (int i = 0; i < 8; ++i) {
            Common::CardIcon& icon = BuildIcon(b, panel, "DeckCard" + std::to_string(i + 1));
            // Four icons to a row, 146 apart, at x -219, -73, 73 and 219; the second row lies 180
            // lower. The sixth card, i = 5, lands at x -73, y -20.
            icon.GetComponent<eng::RectTransform>()->SetAnchoredPosition({-219.0f + 146.0f * static_cast<float>(i % 4), i < 4 ? 160.0f : -20.0f});
            icon.GetGameObject().AddComponent<CardDeckDragObject>();
            // A slot stays invisible until a card is filled in, so an unfilled deck shows no blank
            // icons.
            icon.GetGameObject().SetActive(false);
            deck.DeckCardIcons.emplace_back(&icon);
        }
        b.Label("CostCaption", panel, {280, 30}, {-150, -135}, 20).SetText(MenuServices::GetText("CardDeck_MagicPowerCostAverage"));
        deck.costText = &b.Label("CostText", panel, {280, 40}, {-150, -170}, 30);
        b.Label("CountCaption", panel, {280, 30}, {150, -135}, 20).SetText(MenuServices::GetText("CardDeck_DiscoveryCount"));
        deck.collectionCountText = &b.Label("CollectionCountText", panel, {280, 40}, {150, -170}, 30);
        eng::GameObject& tools = b.Rect("DeckToolMenu", panel, {600, 80}, {0, -260});
        tools.AddComponent<DeckToolMenu>();
        eng::Text* sortLabel = nullptr;
        deck.sortButton = &b.Button("SortButton", tools, {260, 64}, {-150, 0}, {0.3f, 0.45f, 0.7f, 1}, &sortLabel, 24);
        // This label is kept and left without text here because it changes with the sort order.
        // The practice-battle label is fixed, so it is written once and not stored.
        deck.sortButtonText = sortLabel;
        eng::Text* comLabel = nullptr;
        deck.comBattleButton = &b.Button("ComBattleButton", tools, {260, 64}, {150, 0}, {0.85f, 0.35f, 0.2f, 1}, &comLabel, 24);
        comLabel->SetText(MenuServices::GetText("CardDeck_COM"));

        // The floating icon: on top of everything and never a raycast target, so the icon under
        // the finger takes the drop.
        Common::CardIcon& move = BuildIcon(b, canvas, "MoveCardIcon");
        // BuildIcon turns raycasts on for the tap area and the detail button, so this has to run
        // after it. The icon is also the last child of the canvas; anything added later would be
        // drawn over it.
        NoRaycasts(move.GetGameObject());
        move.GetGameObject().SetActive(false);
        deck.MoveCardIcon = &move;
    });
}

}  // namespace Modules::Collection
