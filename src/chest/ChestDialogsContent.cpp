// The chest popups' content, built in code as the scene editor would lay it out.

#include "chest/ChestDialogs.h"

#include "frame/DialogContent.h"
#include "frame/menu/MenuServices.h"
#include "platform/engine/render/Texture.h"

namespace Modules::Chest {

namespace {

// Makes a plain one-colour sprite: a 4x4 bitmap filled with the colour, with a rect that covers
// all of it. The sprite shares ownership of the bitmap, so callers need to keep only the sprite.
std::shared_ptr<eng::Sprite> Swatch(const std::string& name, eng::Color c) {
    auto bitmap = std::make_shared<eng::Texture2D>(4, 4, eng::TextureFormat::RGBA32);
    bitmap->Fill(eng::Color32::From(c));
    auto sprite = std::make_shared<eng::Sprite>();
    sprite->name = name;
    sprite->texture = bitmap;
    sprite->rect = {0, 0, 4, 4};
    return sprite;
}

// Builds a controller with a single layer, "Base", holding one non-looping state for each name, in
// the order given. The names are what the popup code plays states by, so a name changed here must
// change there too.
std::shared_ptr<eng::AnimatorController> Controller(std::initializer_list<const char*> states) {
    auto controller = std::make_shared<eng::AnimatorController>();
    eng::AnimatorLayerData layer{"Base", {}};
    for (const char* state : states) {
        eng::AnimatorStateData s;
        s.name = state;
        s.loop = false;
        layer.states.push_back(s);
    }
    controller->layers.push_back(layer);
    return controller;
}

// Adds a coloured rectangle that is only decoration. Raycasts are turned off so that it never
// takes a tap meant for a button it overlaps. Things that must catch taps add their Image by hand
// instead.
eng::Image& Box(DialogBuilder& b, const std::string& name, eng::Vector2 size, eng::Vector2 offset, eng::Color colour,
                eng::GameObject* parent = nullptr) {
    auto& image = b.Rect(name, size, offset, parent).AddComponent<eng::Image>();
    image.SetColor(colour);
    image.SetRaycastTarget(false);
    return image;
}

// Each call builds its own controller, so no two animators made here share one.
eng::Animator& AnimatorOn(eng::GameObject& o, std::initializer_list<const char*> states) {
    auto& animator = o.AddComponent<eng::Animator>();
    animator.SetController(Controller(states));
    return animator;
}

const eng::Color GemColour{0.35f, 0.75f, 1.0f, 1};
const eng::Color GoldColour{1.0f, 0.8f, 0.25f, 1};
const eng::Color PanelColour{0.18f, 0.21f, 0.3f, 1};
const eng::Color LackText{1, 0.35f, 0.3f, 1};

// Lays out the chest dialog and stores in the popup's fields the widgets it needs later. Fixed
// captions get their text here; names, quantities and prices are left without text, since they
// depend on the chest being shown. A widget that is created but not stored in a field stays as it
// was built.
void BuildChestDialog(eng::Engine& e) {
    DialogBuilder b;
    auto& popup = DialogBuilder::Begin<ChestDialog>(e, "ChestDialog", b);
    popup.ChestSettings = ChestPictures();
    const DialogLayout& layout = b.Layout();
    // CloseInfoObject below uses the same 800x500, so change the two together or part of the
    // window will no longer close the chances.
    b.Window().GetComponent<eng::RectTransform>()->SetSizeDelta({800, 500});

    popup.ChestNameText = &b.Label("ChestNameText", {600, 50}, {0, 210}, layout.TitleFontSize);
    popup.ChestImage = &Box(b, "ChestImage", {150, 150}, {-240, 90}, eng::Color::White());
    b.Label("GoldLabel", {140, 34}, {-300, -20}, 22).SetText(MenuServices::GetText("Common_Gold"));
    popup.GoldQuantityText = &b.Label("GoldQuantityText", {160, 34}, {-170, -20}, 24);
    popup.GoldQuantityText->SetColor(GoldColour);
    popup.TotalCardQuantityText = &b.Label("TotalCardQuantityText", {300, 34}, {-240, -60}, 24);

    // Rarity rows down the right column; the special row last with the button to its chances.
    const char* rarityKeys[] = {"Card_Reality_Normal", "Card_Reality_Rare", "Card_Reality_SuperRare", "Card_Reality_UltraRare",
                                "Chest_Special"};
    const eng::Color rarityColours[] = {{0.9f, 0.9f, 0.9f, 1}, {1, 0.6f, 0.2f, 1}, {0.75f, 0.4f, 1, 1}, {1, 0.85f, 0.2f, 1},
                                        {0.4f, 1, 0.7f, 1}};
    // Rows step down by 36 from y 150: the first is at 150, the second at 114 and the fifth at 6.
    // That leaves room for the info button at -50. Both arrays above are read with the same index,
    // so a new rarity needs an entry in each, as well as a slot in CardQuantityTexts.
    for (int i = 0; i < 5; ++i) {
        eng::GameObject& row = b.Rect("CardQuantityRow" + std::to_string(i + 1), {340, 30}, {150, 150.0f - 36.0f * i});
        eng::Text& name = b.Label("Name", {180, 30}, {-80, 0}, 22, &row);
        name.SetText(MenuServices::GetText(rarityKeys[i]));
        name.SetColor(rarityColours[i]);
        // Only the count label is kept in the popup; the name beside it never changes after this.
        popup.CardQuantityTexts[static_cast<std::size_t>(i)] = &b.Label("Count", {150, 30}, {90, 0}, 22, &row);
    }
    eng::Text* infoLabel = nullptr;
    // Button hands its caption back through the last argument. The pointer is used right after
    // without a check, here and for the other buttons, so the caption must be passed this way
    // before it is touched.
    popup.InfoButton = &b.Button("InfoButton", {200, 40}, {150, -50}, &infoLabel);
    infoLabel->SetText(MenuServices::GetText("Chest_Chances"));
    infoLabel->SetFontSize(20);

    // A tap anywhere closes the chances again.
    eng::GameObject& closeInfo = b.Rect("CloseInfoObject", {800, 500}, {0, 0});
    // The image dims the dialog and also gives the button an area to be tapped, so its raycasts
    // stay on, unlike those of a Box.
    closeInfo.AddComponent<eng::Image>().SetColor({0, 0, 0, 0.35f});
    popup.CloseInfoButton = &closeInfo.AddComponent<eng::Button>();
    popup.CloseInfoObject = &closeInfo;
    eng::GameObject& info = b.Rect("ChestInfoParameterObject", {360, 140}, {0, 100});
    info.AddComponent<eng::Image>().SetColor(PanelColour);
    // The panel has its own component, which holds the chance labels and the opening animator; the
    // dialog reaches them through InfoParameterObject.
    auto& infoPanel = info.AddComponent<ChestInfoParameterObject>();
    infoPanel.OpenAnimation = &AnimatorOn(info, {"Idle", "descriptionIn"});
    const char* chanceKeys[] = {"Card_Reality_Rare", "Card_Reality_SuperRare", "Card_Reality_UltraRare"};
    for (int i = 0; i < 3; ++i) {
        // The rows are children of the panel, so their positions count from its centre: y is 40, 0
        // and -40. With a height of 34 the outer rows reach 57 from the centre, inside the 70 that
        // half the panel gives.
        eng::GameObject& row = b.Rect("ProbabilityRow" + std::to_string(i + 1), {340, 34}, {0, 40.0f - 40.0f * i}, &info);
        eng::Text& name = b.Label("Name", {200, 34}, {-70, 0}, 22, &row);
        // The name joins two texts, the word for special and the rarity, so no separate text keys
        // are needed for the pairs.
        name.SetText(MenuServices::GetText("Chest_Special") + " " + MenuServices::GetText(chanceKeys[i]));
        infoPanel.ProbabilityTexts[static_cast<std::size_t>(i)] = &b.Label("Chance", {120, 34}, {110, 0}, 22, &row);
    }
    popup.InfoParameterObject = &infoPanel;

    // The buttons along the bottom: start unlocking, or open now for its gem price.
    eng::Text* startLabel = nullptr;
    // This button and OpenChestButton have the same size and position, so if both are active they
    // cover each other. The popup therefore also gets the GameObject of each, which lets either be
    // hidden together with its caption and value.
    popup.StartUnlockButton = &b.Button("StartUnlockButton", {340, 90}, {0, -180}, &startLabel);
    startLabel->SetText(MenuServices::GetText("Chest_StartUnlock"));
    // The caption moves up by 18 to leave the lower half of the 90 high button to the value label
    // at -20.
    startLabel->GetComponent<eng::RectTransform>()->SetAnchoredPosition({0, 18});
    popup.StartUnlockButtonObject = &popup.StartUnlockButton->GetGameObject();
    popup.StartUnlockButtonValueText = &b.Label("StartUnlockButtonValueText", {300, 34}, {0, -20}, 24, popup.StartUnlockButtonObject.Get());

    eng::Text* openLabel = nullptr;
    popup.OpenChestButton = &b.Button("OpenChestButton", {340, 90}, {0, -180}, &openLabel);
    openLabel->SetText(MenuServices::GetText("Chest_OpenNow"));
    openLabel->GetComponent<eng::RectTransform>()->SetAnchoredPosition({0, 18});
    popup.OpenChestButtonObject = &popup.OpenChestButton->GetGameObject();
    eng::Text& price = b.Label("OpenChestButtonValueText", {200, 34}, {20, -20}, 26, popup.OpenChestButtonObject.Get());
    Box(b, "GemIcon", {26, 26}, {-50, -20}, GemColour, popup.OpenChestButtonObject.Get());
    // The price is not written as plain text: the counter sits on the label's own GameObject and
    // is given that label to write to. It counts down in gems and stops at 0, and it takes the red
    // LackText as its lack colour.
    auto& counting = price.GetGameObject().AddComponent<Common::CountingTimeText>();
    counting.text = &price;
    counting.mode = Common::CountingTimeText::Mode::Decrement;
    counting.type = Common::CountingTimeText::Type::Gem;
    counting.valueToStop = 0;
    counting.format = "";
    counting._lackColor = LackText;
    popup.OpenChestButtonValueText = &counting;
    // The notice is a child of the window and not of the button, so hiding the button does not
    // hide it; the popup holds its GameObject to switch it separately.
    eng::Text& notice = b.Label("OpenChestButtonNoticeText", {600, 30}, {0, -112}, 20);
    notice.SetText(MenuServices::GetText("Chest_UnlockingNotice"));
    popup.OpenChestButtonNoticeTextObject = &notice.GetGameObject();

    eng::Text* videoLabel = nullptr;
    // Stands to the right of the centre buttons: those end at x 170 and this one begins at 210, so
    // it can be shown beside either of them.
    popup.VideoButton = &b.Button("VideoButton", {160, 70}, {290, -180}, &videoLabel);
    videoLabel->SetText(MenuServices::GetText("Common_Watch"));
    popup.VideoGO = &popup.VideoButton->GetGameObject();

    eng::Text* closeLabel = nullptr;
    popup._closeButton = &b.CloseButton("CloseButton", {56, 56}, {360, 210}, &closeLabel);
    closeLabel->SetText("X");

    // The editor's default state: the chances hidden.
    closeInfo.SetActive(false);
    info.SetActive(false);
}

// Builds the one item that the summary uses as a template. Its three variants, gem, gold and card,
// lie on top of each other, and ChestOpenResultItem shows one of them. ShowResultStep clones the
// whole object for each entry, so any reference stored in the item here must also be copied and
// remapped by that class, or the clones will keep pointing at the template.
void BuildResultItem(DialogBuilder& b, ChestOpenDialogScene& popup, eng::GameObject& parent) {
    eng::GameObject& o = b.Rect("ResultItem", {130, 160}, {0, 0}, &parent);
    auto& item = o.AddComponent<ChestOpenResultItem>();
    item._chacheAnimator = &AnimatorOn(o, {"Idle", "ItemAppear"});

    eng::GameObject& gem = b.Rect("Gem", {130, 160}, {0, 0}, &o);
    Box(b, "Icon", {80, 80}, {0, 20}, GemColour, &gem);
    item._gemNumText = &b.Label("Num", {130, 30}, {0, -50}, 20, &gem);
    item._gemGo = &gem;

    eng::GameObject& gold = b.Rect("Gold", {130, 160}, {0, 0}, &o);
    Box(b, "Icon", {80, 80}, {0, 20}, GoldColour, &gold);
    item._goldNumText = &b.Label("Num", {130, 30}, {0, -50}, 20, &gold);
    item._goldGo = &gold;

    eng::GameObject& card = b.Rect("Card", {130, 160}, {0, 0}, &o);
    Box(b, "Frame", {96, 120}, {0, 12}, PanelColour, &card);
    item._cardIconImage = &Box(b, "Icon", {88, 112}, {0, 12}, eng::Color::White(), &card);
    // The plate and the cost text share one position, so the number sits in the middle of the
    // plate; move them together.
    Box(b, "CostPlate", {30, 30}, {-40, 62}, {0.85f, 0.3f, 0.75f, 1}, &card);
    item._cardCostText = &b.Label("Cost", {30, 30}, {-40, 62}, 18, &card);
    eng::Text& fresh = b.Label("New", {90, 24}, {30, 62}, 18, &card);
    fresh.SetText(MenuServices::GetText("Chest_New"));
    fresh.SetColor({1, 0.9f, 0.2f, 1});
    // The badges are kept as GameObjects because they are only switched on and off; their texts
    // are fixed here.
    item._cardNewIconObject = &fresh.GetGameObject();
    eng::Text& up = b.Label("LevelUp", {120, 24}, {0, -36}, 18, &card);
    up.SetText(MenuServices::GetText("Chest_LevelUp"));
    up.SetColor({0.4f, 1, 0.5f, 1});
    item._cardLevelUpIconObject = &up.GetGameObject();
    item._cardNumText = &b.Label("Num", {130, 30}, {0, -64}, 20, &card);
    item._cardGo = &card;
    // All variants start hidden, so a clone shows nothing until one of its Setup methods has
    // picked one.
    for (eng::GameObject* v : {&gem, &gold, &card}) v->SetActive(false);
    // The template itself stays inactive, so it never appears in the list; Popup turns on each
    // clone.
    o.SetActive(false);
    popup.ResultItem = &o;
}

// Lays out the reveal: the book on the left, one panel each for gems, gold and a card on the
// right, the summary list, and the buttons for the next item and for closing. The panels share the
// right side because ShowNext hides them all before it shows one.
void BuildChestReveal(eng::Engine& e) {
    DialogBuilder b;
    auto& popup = DialogBuilder::Begin<ChestOpenDialogScene>(e, "ChestOpenDialogScene", b);
    b.Window().GetComponent<eng::RectTransform>()->SetSizeDelta({1120, 640});
    // The animator sits on the popup's root object. Apart from Idle, these are the states that
    // ShowNext, ShowCard and ShowResult start, one for each kind of item and one for the summary.
    popup.ChestOpenAnimator = &AnimatorOn(popup.GetGameObject(), {"Idle", "MagicOpalOpen", "GoldOpen", "CharacterOpen", "ItemList"});
    popup._animationSoundParameter = &popup.GetGameObject().AddComponent<AnimationSoundParameter>();
    // RarityColor reads this list by rarity id minus 1, so the order matters: id 1 takes the first
    // colour and id 4 the fourth. The five colours are the same as those of the rarity rows in the
    // chest dialog.
    popup.RarityNameColors = {{0.9f, 0.9f, 0.9f, 1}, {1, 0.6f, 0.2f, 1}, {0.75f, 0.4f, 1, 1}, {1, 0.85f, 0.2f, 1}, {0.4f, 1, 0.7f, 1}};

    // The book falls on the left; the revealed item stands on the right.
    eng::GameObject& model = b.Rect("ModelControl", {300, 300}, {-300, 0});
    // The book is made as a child of this object and so takes on its scale; 120 brings a model
    // built in small units up to the size of the layout.
    model.GetTransform().SetLocalScale({120, 120, 120});
    popup.ModelControl = &model;
    eng::GameObject& pad = b.Rect("BookPad", {300, 300}, {-300, 0});
    pad.AddComponent<eng::Image>().SetColor({0.16f, 0.18f, 0.26f, 1});
    pad.GetComponent<eng::Image>()->SetRaycastTarget(false);
    // No field refers to the cover, so popup code does not change it. The cast to void marks the
    // named reference as unused on purpose.
    eng::Image& cover = Box(b, "BookCover", {170, 210}, {-300, 0}, {0.45f, 0.3f, 0.2f, 1});
    (void)cover;
    const char* particles[] = {"BookOpenParticle", "BookOpenCardRareParticle", "BookOpenCardSuperRareParticle", "BookOpenCardUltraRareParticle"};
    eng::ObjectRef<eng::ParticleSystem>* slots[] = {&popup.BookOpenParticle, &popup.BookOpenCardRareParticle,
                                                     &popup.BookOpenCardSuperRareParticle, &popup.BookOpenCardUltraRareParticle};
    // The names and the slots are matched by index, so both lists must stay in the same order.
    // Index 0 is the general burst; 1 to 3 are those ShowCard picks for rarities 2 to 4.
    for (int i = 0; i < 4; ++i) {
        auto& system = b.Rect(particles[i], {10, 10}, {-300, 0}).AddComponent<eng::ParticleSystem>();
        // Without looping, each Play gives one burst rather than a stream that runs until it is
        // stopped.
        system.loop = false;
        *slots[i] = &system;
    }

    eng::GameObject& counter = b.Rect("ChestItemCount", {70, 70}, {-420, -130});
    counter.AddComponent<eng::Image>().SetColor({0.8f, 0.25f, 0.25f, 1});
    counter.GetComponent<eng::Image>()->SetRaycastTarget(false);
    // The popup keeps the animator and reaches the counter's GameObject through it, both to show
    // and to hide the counter.
    popup.ChestItemCounAnimator = &AnimatorOn(counter, {"Idle", "CountDown"});
    popup.ChestItemCountText = &b.Label("ChestItemCountText", {70, 70}, {0, 0}, 34, &counter);

    // Gems.
    eng::GameObject& gem = b.Rect("GemAnimationObject", {500, 400}, {230, 20});
    Box(b, "GemIcon", {130, 130}, {0, 70}, GemColour, &gem);
    b.Label("GemName", {400, 40}, {0, -30}, 30, &gem).SetText(MenuServices::GetText("Common_MagicOpal"));
    popup.GemQuantityText = &b.Label("GemQuantityText", {400, 40}, {0, -80}, 30, &gem);
    popup.GemTotalText = &b.Label("GemTotalText", {400, 34}, {0, -125}, 24, &gem);
    popup.GemAnimationObject = &gem;

    // Gold.
    eng::GameObject& gold = b.Rect("GoldAnimationObject", {500, 400}, {230, 20});
    Box(b, "GoldIcon", {130, 130}, {0, 70}, GoldColour, &gold);
    b.Label("GoldName", {400, 40}, {0, -30}, 30, &gold).SetText(MenuServices::GetText("Common_Gold"));
    popup.GoldQuantityText = &b.Label("GoldQuantityText", {400, 40}, {0, -80}, 30, &gold);
    popup.GoldTotalText = &b.Label("GoldTotalText", {400, 34}, {0, -125}, 24, &gold);
    popup.GoldAnimationObject = &gold;

    // A card.
    eng::GameObject& card = b.Rect("CardAnimationObject", {560, 420}, {230, 20});
    Box(b, "CardFrame", {160, 200}, {-160, 60}, PanelColour, &card);
    popup.CardIconImage = &Box(b, "CardIconImage", {150, 190}, {-160, 60}, eng::Color::White(), &card);
    Box(b, "CostPlate", {40, 40}, {-225, 150}, {0.85f, 0.3f, 0.75f, 1}, &card);
    popup.CardCostText = &b.Label("CardCostText", {40, 40}, {-225, 150}, 24, &card);
    eng::Text& fresh = b.Label("NewIconObject", {120, 30}, {-160, -55}, 22, &card);
    fresh.SetText(MenuServices::GetText("Chest_New"));
    fresh.SetColor({1, 0.9f, 0.2f, 1});
    popup.NewIconObject = &fresh.GetGameObject();
    popup.CardNameText = &b.Label("CardNameText", {320, 40}, {110, 130}, 30, &card);
    popup.CardTypeText = &b.Label("CardTypeText", {320, 30}, {110, 92}, 22, &card);
    popup.CardRarityText = &b.Label("CardRarityText", {320, 30}, {110, 55}, 24, &card);
    popup.CardLevelText = &b.Label("CardLevelText", {320, 30}, {110, 18}, 24, &card);
    popup.CardQuantityText = &b.Label("CardQuantityText", {320, 34}, {110, -22}, 26, &card);
    eng::Image& track = Box(b, "CardSlider", {480, 30}, {0, -110}, {0.1f, 0.1f, 0.14f, 1}, &card);
    popup.CardSlider = &track.GetGameObject().AddComponent<eng::Slider>();
    // The slider only shows progress, so the player must not be able to drag it.
    popup.CardSlider->SetInteractable(false);
    // The fill is a child of the track and starts at its full width, centred. ShowCard then sets
    // both its width and its position, to make it grow from the left.
    eng::Image& fill = Box(b, "CardSliderImage", {480, 30}, {0, 0}, eng::Color::White(), &track.GetGameObject());
    popup.CardSliderImage = &fill;
    // Must equal the width of the track and of the fill above, because ShowCard scales this number
    // by the gauge value. At 0 or less ShowCard leaves the size of the fill alone.
    popup.CardSliderFillWidth = 480;
    popup.CardSliderSprite = Swatch("CardSlider", {0.3f, 0.6f, 0.95f, 1});
    popup.CardSliderFullSprite = Swatch("CardSliderFull", {0.35f, 0.9f, 0.4f, 1});
    // Sits on the fill, not on the track, so the animation affects the coloured part; ShowCard
    // enables it only when the gauge is full.
    popup.CardSliderAnimator = &AnimatorOn(fill.GetGameObject(), {"Idle", "Full"});
    popup.CardSliderText = &b.Label("CardSliderText", {480, 30}, {0, -110}, 22, &card);
    popup.CardAnimationObject = &card;

    // The summary list beside the closed book.
    eng::GameObject& list = b.Rect("ResultItemContent", {600, 360}, {230, 40});
    // ShowResultStep starts a new row after this many items and centres each row by itself.
    popup.ResultItemsPerRow = 4;
    popup.ResultItemContentTransform = &list;
    BuildResultItem(b, popup, list);

    // A tap anywhere turns the next page; the close button ends the reveal from the summary on.
    eng::GameObject& next = b.Rect("NextItemButton", {1120, 640}, {0, 0});
    // The image is fully transparent but keeps its raycasts on, which is what lets the button
    // catch a tap anywhere in the 1120x640 window.
    next.AddComponent<eng::Image>().SetColor({0, 0, 0, 0});
    popup.NextItemButton = &next.AddComponent<eng::Button>();
    b.Label("NextItemHint", {600, 34}, {0, -285}, 22, &next).SetText(MenuServices::GetText("Chest_TapNext"));
    popup.NextItemButtonObject = &next;
    eng::Text* closeLabel = nullptr;
    // Lies inside the area of NextItemButton. The two do not compete for taps, because ShowNext
    // hides both and then shows just one of them.
    popup._closeButton = &b.CloseButton("CloseButton", {260, 70}, {0, -250}, &closeLabel);
    closeLabel->SetText(MenuServices::GetText("Common_Close"));
    popup.CloseButtonObject = &popup._closeButton->GetGameObject();

    // These are the same six objects that PopupSetup hides, so the popup looks the same before and
    // after its set-up.
    for (eng::GameObject* o : {&gem, &gold, &card, &next, &counter, popup.CloseButtonObject.Get()}) o->SetActive(false);
}

}  // namespace

// Builds new sprites on every call. They are stored in type order, so the picture for chest type t
// is at index t - 1: type 1 at index 0 and type 9 at index 8. A colour inserted in the middle
// would shift all later types.
std::shared_ptr<const Common::ChestSetting> ChestPictures() {
    auto settings = std::make_shared<Common::ChestSetting>();
    const eng::Color colours[] = {{0.55f, 0.35f, 0.15f, 1}, {0.75f, 0.75f, 0.8f, 1}, {0.95f, 0.8f, 0.2f, 1},
                                  {0.3f, 0.6f, 0.9f, 1},    {0.6f, 0.3f, 0.8f, 1},   {0.85f, 0.85f, 0.6f, 1},
                                  {0.4f, 0.9f, 0.9f, 1},    {1.0f, 0.5f, 0.1f, 1},   {0.9f, 0.3f, 0.5f, 1}};
    int type = 1;
    for (const eng::Color& c : colours) settings->Sprites.push_back(Swatch("Chest" + std::to_string(type++), c));
    return settings;
}

// Each scene is registered under the name derived from its popup's TypeName, the same constant the
// reveal's Popup passes when it requests the scene. The lambdas capture nothing and work only with
// the engine they are given, so they depend on nothing from the time of registration.
void RegisterChestScenes(eng::Engine& engine) {
    engine.RegisterScene(PopupBase::TypeNameToPopupName(ChestDialog::TypeName), [](eng::Engine& e, eng::Scene&) { BuildChestDialog(e); });
    engine.RegisterScene(PopupBase::TypeNameToPopupName(ChestOpenDialogScene::TypeName),
                         [](eng::Engine& e, eng::Scene&) { BuildChestReveal(e); });
}

}  // namespace Modules::Chest
