// The home screen's content, built in code as the scene editor would lay it out: a landscape
// canvas with the player's plate at the top left, the two chests down the left side, the four
// chest slots along the bottom and the buttons on the right.

#include "chest/ChestDialogs.h"
#include "collection/CollectionScenes.h"
#include "frame/menu/MenuServices.h"
#include "home/HomeScene.h"
#include "progress/ProgressDialogs.h"
#include "platform/engine/render/Texture.h"
#include "platform/engine/ui/Canvas.h"

#include <algorithm>
#include <memory>

namespace Modules::Home {

namespace {

// Makes the objects of the screen. Box, Label, Button and Countdown are all built on Rect, so
// every object they make gets the same layer and a RectTransform, and each returns the component
// that the caller stores in a home or slot field. It holds the engine by reference and is meant to
// live only as long as one build of the content.
struct Builder {
    eng::Engine& e;
    int layer;

    // The parent must already exist, since the new object is created directly under its transform.
    // The offset is relative to that parent, with negative x to the left and positive y upwards:
    // the player's plate at {-420, 270} lands at the top left of the canvas.
    eng::GameObject& Rect(const std::string& name, eng::GameObject& parent, eng::Vector2 size, eng::Vector2 offset) {
        eng::GameObject& o = e.CreateGameObject(name, &parent.GetTransform());
        o.SetLayer(layer);
        auto& rect = o.AddComponent<eng::RectTransform>();
        rect.SetSizeDelta(size);
        rect.SetAnchoredPosition(offset);
        return o;
    }
    // A plain coloured rectangle: the colour is set but no sprite is given, so chest pictures
    // start as white squares.
    eng::Image& Box(const std::string& name, eng::GameObject& parent, eng::Vector2 size, eng::Vector2 offset, eng::Color color) {
        auto& image = Rect(name, parent, size, offset).AddComponent<eng::Image>();
        image.SetColor(color);
        return image;
    }
    eng::Text& Label(const std::string& name, eng::GameObject& parent, eng::Vector2 size, eng::Vector2 offset, int fontSize = 22) {
        auto& text = Rect(name, parent, size, offset).AddComponent<eng::Text>();
        text.SetFontSize(fontSize);
        text.SetAlignment(eng::TextAnchor::MiddleCenter);
        // Labels often lie over a button of the same area; with the raycast target off, the press
        // goes through the text to the button.
        text.SetRaycastTarget(false);
        return text;
    }
    // The button shares its object with the image from Box, which gives it an area to be pressed.
    // A colour with alpha 0 therefore makes an unseen press area, as used over the slots and
    // chests. With an empty caption no text object is made; otherwise the caption is a child as
    // large as the button.
    eng::Button& Button(const std::string& name, eng::GameObject& parent, eng::Vector2 size, eng::Vector2 offset, eng::Color color,
                        const std::string& caption = {}) {
        eng::Image& image = Box(name, parent, size, offset, color);
        auto& button = image.GetGameObject().AddComponent<eng::Button>();
        if (!caption.empty()) Label(name + "Text", image.GetGameObject(), size, {0, 0}).SetText(caption);
        return button;
    }
    // Puts the counter on the same object as the label it writes to. It is set to count down and
    // stop at 0, but gets no starting value here; whoever shows the countdown has to supply it.
    Common::CountingTimeText& Countdown(const std::string& name, eng::GameObject& parent, eng::Vector2 size, eng::Vector2 offset,
                                        Common::CountingTimeText::Type type) {
        eng::Text& text = Label(name, parent, size, offset);
        auto& counting = text.GetGameObject().AddComponent<Common::CountingTimeText>();
        counting.text = &text;
        counting.mode = Common::CountingTimeText::Mode::Decrement;
        counting.type = type;
        counting.valueToStop = 0;
        // The backslashes make the colons literal in a time-span format, and the raw string keeps
        // them intact; 2 hours, 5 minutes and 9 seconds reads 02:05:09. Only the TimeSpan type
        // gets this format, so the gem counter is not formatted as a time.
        counting.format = type == Common::CountingTimeText::Type::TimeSpan ? R"(hh\:mm\:ss)" : "";
        return counting;
    }
};

// Builds the state machine of a chest slot: one layer with six looping states and no transitions,
// so code has to choose the state by name. Renaming a state here breaks whatever plays it by its
// old name.
std::shared_ptr<eng::AnimatorController> SlotController() {
    auto controller = std::make_shared<eng::AnimatorController>();
    eng::AnimatorLayerData layer{"Base", {}};
    for (const char* state : {"Book_Idle", "Book_Get", "Book_Lock", "Book_LockQuiet", "Book_Ready", "Book_Open"}) {
        eng::AnimatorStateData s;
        s.name = state;
        s.loop = true;
        layer.states.push_back(s);
    }
    controller->layers.push_back(layer);
    // The name comes from the constant in ChestSlotObject, so the controller and the code that
    // sets the flag cannot drift apart. The flag starts as false.
    controller->parameters.push_back({std::string(ChestSlotObject::IsStartUnlockParameter), eng::AnimatorParameterData::Type::Bool, 0, false});
    return controller;
}

// Builds one controller for both chests on the left, with a layer for each, so that one book can
// animate without disturbing the other.
std::shared_ptr<eng::AnimatorController> LeftContentsController() {
    auto controller = std::make_shared<eng::AnimatorController>();
    auto layer = [](const char* name, std::initializer_list<const char*> states) {
        eng::AnimatorLayerData l{name, {}};
        for (const char* state : states) {
            eng::AnimatorStateData s;
            s.name = state;
            s.loop = true;
            l.states.push_back(s);
        }
        return l;
    };
    // The layers must be pushed in the order of LeftContentsAnimeLayer, BookBonus at 0 and
    // BookDictionary at 1, because the enum values serve as layer indices. The Open state names
    // must also match the strings hashed into the BookBonus_Open1, BookBonus_Open2 and
    // BookDictionary_Open constants of HomeScene.
    controller->layers.push_back(layer("BookBonus", {"BookBonus_Idle", "BookBonus_Open1", "BookBonus_Open2"}));
    controller->layers.push_back(layer("BookDictionary", {"BookDictionary_Idle", "BookDictionary_Open"}));
    return controller;
}

// Builds one slot with its four alternative contents (lock, ready, open, empty) as siblings of
// equal size, and stores each part in the slot component, which can then switch between them. The
// index must be 0 to 3: it gives the position and the name, and is used unchecked on the
// four-element array at the end.
void BuildSlot(Builder& b, eng::GameObject& parent, HomeScene& home, int index, const std::shared_ptr<const Common::ChestSetting>& chests,
               const std::shared_ptr<eng::AnimatorController>& controller) {
    const eng::Color panel{0.16f, 0.2f, 0.3f, 1};
    // Slots are 250 apart and 230 wide, which leaves gaps of 20; the indices 0 to 3 give x = -375,
    // -125, 125 and 375, a row centred on 0. Names count from 1, so index 0 is ChestSlot1.
    eng::GameObject& root = b.Box("ChestSlot" + std::to_string(index + 1), parent, {230, 200}, {-375.0f + 250.0f * index, -230}, panel)
                                .GetGameObject();
    auto& slot = root.AddComponent<ChestSlotObject>();
    auto& animator = root.AddComponent<eng::Animator>();
    // The four slots share this controller, but each has its own Animator.
    animator.SetController(controller);
    slot.Animator = &animator;
    slot.ChestSettings = chests;

    eng::GameObject& lock = b.Rect("LockObject", root, {230, 200}, {0, 0});
    slot.LockObject = &lock;
    slot.LockChestImage = &b.Box("LockChestImage", lock, {90, 90}, {0, 20}, eng::Color::White());
    slot.LockTimeText = &b.Label("LockTimeText", lock, {220, 30}, {0, -50});
    slot.LockLeagueText = &b.Label("LockLeagueText", lock, {220, 30}, {0, 80}, 18);
    slot.VideoIconImage = &b.Box("VideoIcon", lock, {30, 30}, {90, 80}, {1, 0.2f, 0.2f, 1});
    // Transparent and as large as the slot, so a press anywhere on it counts while the lock
    // content is active. It is a child of that content and disappears with it; the ready and open
    // buttons work the same way.
    slot.LockButton = &b.Button("LockButton", lock, {230, 200}, {0, 0}, {0, 0, 0, 0});

    eng::GameObject& ready = b.Rect("ReadyObject", root, {230, 200}, {0, 0});
    slot.ReadyObject = &ready;
    slot.ReadyChestImage = &b.Box("ReadyChestImage", ready, {90, 90}, {0, 20}, eng::Color::White());
    // The ready content has two counters of the same kind, one showing the time left and the
    // other, through the Gem type, a gem figure.
    slot.ReadyCountingText = &b.Countdown("ReadyCountingText", ready, {220, 30}, {0, -50}, Common::CountingTimeText::Type::TimeSpan);
    slot.ReadyGemText = &b.Countdown("ReadyGemText", ready, {220, 30}, {0, 80}, Common::CountingTimeText::Type::Gem);
    slot.ReadyButton = &b.Button("ReadyButton", ready, {230, 200}, {0, 0}, {0, 0, 0, 0});

    eng::GameObject& open = b.Rect("OpenObject", root, {230, 200}, {0, 0});
    slot.OpenObject = &open;
    slot.OpenChestImage = &b.Box("OpenChestImage", open, {120, 120}, {0, 10}, eng::Color::White());
    slot.OpenButton = &b.Button("OpenButton", open, {230, 200}, {0, 0}, {0, 0, 0, 0});
    // Only the first slot gets this rectangle, which draws nothing and matches the size and place
    // of the open chest's picture. The tutorial overlay reaches it through GetBook1OpenRect.
    if (index == 0) home.Book1_Open = b.Rect("Book1_Open", open, {120, 120}, {0, 10}).GetComponent<eng::RectTransform>();

    eng::GameObject& empty = b.Rect("EmptyObject", root, {230, 200}, {0, 0});
    slot.EmptyObject = &empty;
    b.Box("EmptyMark", empty, {60, 8}, {0, 0}, {0.35f, 0.4f, 0.5f, 1});
    // A new slot shows its empty mark until other content is switched on.
    for (eng::GameObject* o : {&lock, &ready, &open}) o->SetActive(false);
    home.ChestSlotObjects[static_cast<std::size_t>(index)] = &slot;
}

}  // namespace

// The builder function captures nothing and creates the whole object tree from the engine it is
// given, filling the public fields of HomeScene as it goes. No click handlers are attached here;
// the buttons are only created and stored.
void HomeScene::Register(eng::Engine& engine) {
    engine.RegisterScene(SceneBase::TypeNameToSceneName(TypeName), [](eng::Engine& e, eng::Scene&) {
        // A negative layer number, the usual answer for an unknown layer name, is raised to 0, so
        // the content still gets a valid layer.
        Builder b{e, std::max(0, e.NameToLayer(SceneController::Active0LayerName))};
        eng::GameObject& root = e.CreateGameObject("HomeRoot");
        root.SetLayer(b.layer);
        auto& home = root.AddComponent<HomeScene>();

        eng::Camera& camera = AddScreenCamera(e, root.GetTransform(), b.layer, {0.08f, 0.1f, 0.16f, 1});
        home.SceneCanvasCamera = &camera;

        eng::GameObject& canvas = e.CreateGameObject("Canvas", &root.GetTransform());
        canvas.SetLayer(b.layer);
        canvas.AddComponent<eng::RectTransform>().SetSizeDelta({1280, 720});
        canvas.AddComponent<eng::Canvas>().SetWorldCamera(&camera);
        // The background covers the whole canvas, so it must not catch presses meant for nothing.
        b.Box("Background", canvas, {1280, 720}, {0, 0}, {0.08f, 0.1f, 0.16f, 1}).SetRaycastTarget(false);

        // The player's plate.
        eng::GameObject& plate = b.Box("PlayerPlate", canvas, {420, 130}, {-420, 270}, {0.2f, 0.25f, 0.4f, 1}).GetGameObject();
        // The whole plate is the player detail button, using the plate's own image as its press
        // area. The league button further down is a separate area over the emblem.
        home.PlayerDetailButton = plate.AddComponent<eng::Button>().GetComponent<eng::Button>();
        home.UserNameText = &b.Label("UserNameText", plate, {300, 40}, {40, 35}, 28);
        home.LeaguePointText = &b.Label("LeaguePointText", plate, {200, 30}, {40, 0});
        home.GuildNameText = &b.Label("GuildNameText", plate, {250, 30}, {60, -40}, 18);
        home.GuildIconImage = &b.Box("GuildIconImage", plate, {30, 30}, {-80, -40}, eng::Color::White());
        eng::GameObject& emblem = b.Rect("EmblemParent", plate, {100, 100}, {-150, 0});
        home.EmblemParentTransform = &emblem;
        home.LeagueDetailButton = &b.Button("LeagueDetailButton", emblem, {100, 100}, {0, 0}, {0, 0, 0, 0});

        // The bonus chest and the battle-point chest.
        eng::GameObject& left = b.Rect("LeftContents", canvas, {260, 330}, {-500, 20});
        // The animator sits on the common parent of both chests, so its two layers can reach the
        // objects of either.
        auto& leftAnimator = left.AddComponent<eng::Animator>();
        leftAnimator.SetController(LeftContentsController());
        home._leftContentsAnimator = &leftAnimator;
        eng::GameObject& bonus = b.Box("BonusChest", left, {240, 150}, {0, 85}, {0.3f, 0.2f, 0.35f, 1}).GetGameObject();
        home.BonusChestReadyObject = &b.Rect("BonusChestReadyObject", bonus, {240, 150}, {0, 0});
        home.BonusChestCountingText = &b.Countdown("BonusChestCountingText", *home.BonusChestReadyObject, {220, 30}, {0, -45},
                                                   Common::CountingTimeText::Type::TimeSpan);
        home.ReadyBonusChestButton = &b.Button("ReadyBonusChestButton", *home.BonusChestReadyObject, {240, 150}, {0, 0}, {0, 0, 0, 0});
        home.BonusChestOpenObject = &b.Box("BonusChestOpenObject", bonus, {80, 80}, {0, 10}, {0.9f, 0.3f, 0.5f, 1}).GetGameObject();
        home.BonusChestOpenDoubleObject = &b.Box("BonusChestOpenDoubleObject", bonus, {120, 80}, {0, 10}, {1, 0.5f, 0.7f, 1}).GetGameObject();
        // A child of the chest's box rather than of an open picture, so one button serves both the
        // single and the double picture. For the same reason the loop below does not hide it,
        // unlike the ready button, which goes with its content.
        home.OpenBonusChestButton = &b.Button("OpenBonusChestButton", bonus, {240, 150}, {0, 0}, {0, 0, 0, 0});
        // Unlike a slot, this chest has no empty picture: only its box shows until one of the
        // three contents is switched on.
        for (eng::GameObject* o : {home.BonusChestReadyObject.Get(), home.BonusChestOpenObject.Get(), home.BonusChestOpenDoubleObject.Get()}) {
            o->SetActive(false);
        }

        eng::GameObject& points = b.Box("BattlePointChest", left, {240, 150}, {0, -85}, {0.2f, 0.3f, 0.35f, 1}).GetGameObject();
        home.BattlePointChestWaitObject = &b.Rect("BattlePointChestWaitObject", points, {240, 150}, {0, 0});
        home.BattlePointChestCountingText = &b.Countdown("BattlePointChestCountingText", *home.BattlePointChestWaitObject, {220, 30},
                                                         {0, -45}, Common::CountingTimeText::Type::TimeSpan);
        // Each battle-point button belongs to the content it serves, so switching the content also
        // switches which button can be pressed.
        home.WaitBattlePointChestButton = &b.Button("WaitBattlePointChestButton", *home.BattlePointChestWaitObject, {240, 150}, {0, 0},
                                                    {0, 0, 0, 0});
        home.BattlePointChestReadyObject = &b.Rect("BattlePointChestReadyObject", points, {240, 150}, {0, 0});
        eng::GameObject& slider = b.Box("BattlePointChestSlider", *home.BattlePointChestReadyObject, {200, 20}, {0, -30},
                                        {0.1f, 0.1f, 0.1f, 1})
                                      .GetGameObject();
        home.BattlePointChestSlider = &slider.AddComponent<eng::Slider>();
        home.BattlePointChestSliderText = &b.Label("BattlePointChestSliderText", *home.BattlePointChestReadyObject, {200, 30}, {0, 10});
        home.ReadyBattlePointChestButton = &b.Button("ReadyBattlePointChestButton", *home.BattlePointChestReadyObject, {240, 150}, {0, 0},
                                                     {0, 0, 0, 0});
        home.BattlePointChestOpenObject = &b.Box("BattlePointChestOpenObject", points, {100, 100}, {0, 0}, {0.3f, 0.6f, 0.9f, 1}).GetGameObject();
        // At 240 by 150 the button is larger than its 100 by 100 parent picture, so the whole
        // chest box responds.
        home.OpenBattlePointChestButton = &b.Button("OpenBattlePointChestButton", *home.BattlePointChestOpenObject, {240, 150}, {0, 0},
                                                    {0, 0, 0, 0});
        for (eng::GameObject* o : {home.BattlePointChestWaitObject.Get(), home.BattlePointChestReadyObject.Get(),
                                   home.BattlePointChestOpenObject.Get()}) {
            o->SetActive(false);
        }
        home.BattlePointCurentUpParent = &b.Rect("BattlePointCountUpParent", canvas, {1280, 720}, {0, 0});
        eng::GameObject& templates = b.Rect("Templates", canvas, {0, 0}, {0, 0});
        eng::GameObject& icon = b.Box("BattlePointCountUpObject", templates, {24, 24}, {0, 0}, {0.3f, 0.6f, 0.9f, 1}).GetGameObject();
        auto& countUp = icon.AddComponent<Common::CountUpAnimation>();
        // The icons' target is the object that carries the battle-point gauge, so moving the
        // slider also moves where they fly.
        countUp.TargetObject = &slider;
        countUp.DispersionWidth = 60;
        countUp.DispersionTurn = 12;
        countUp.DispersionWaitMaxTurn = 12;
        countUp.HomingTurn = 24;
        home.BattlePointCountUpObject = &icon;
        // Hiding the parent keeps the icon template off the screen while its own active flag stays
        // set, so a copy placed under an active parent shows without being switched on.
        templates.SetActive(false);

        // The chest slots.
        const auto chests = Chest::ChestPictures();
        // Made once and shared, like the chest pictures; each slot keeps its own shared pointer,
        // so both outlive this function.
        const auto slotController = SlotController();
        for (int i = 0; i < 4; ++i) BuildSlot(b, canvas, home, i, chests, slotController);

        // The buttons on the right.
        home.BattleButton = &b.Button("BattleButton", canvas, {300, 110}, {0, -60}, {0.85f, 0.35f, 0.2f, 1}, MenuServices::GetText("Home_BattleSwitch"));
        eng::Button& menu = b.Button("MenuButton", canvas, {90, 90}, {570, 290}, {0.3f, 0.3f, 0.4f, 1});
        home.MenuButton = &menu;
        // The badge is a child of the menu button and moves with it. Its centre is 35 from the
        // button's centre and it is 24 wide, so it reaches 47, just past the button's edge at 45.
        home.PresentBadgeObj = &b.Box("PresentBadge", menu.GetGameObject(), {24, 24}, {35, 35}, {1, 0.2f, 0.2f, 1}).GetGameObject();
        eng::Button& mission = b.Button("MissionButton", canvas, {90, 90}, {570, 180}, {0.3f, 0.4f, 0.3f, 1});
        home.MissionButton = &mission;
        eng::GameObject& missionBadge = b.Box("MissionBadge", mission.GetGameObject(), {30, 30}, {35, 35}, {1, 0.2f, 0.2f, 1}).GetGameObject();
        home.MissionBadgeText = &b.Label("MissionBadgeText", missionBadge, {30, 30}, {0, 0}, 18);
        // The field holds the object, not the text, because the hint is shown and hidden as a
        // whole; that is why the text is fetched again to set its wording.
        home.MissionDescription = &b.Label("MissionDescription", canvas, {240, 40}, {420, 180}, 18).GetGameObject();
        home.MissionDescription->GetComponent<eng::Text>()->SetText(MenuServices::GetText("Home_MissionDescription"));
        home.MissionDescription->SetActive(false);
        home._DebugButton = &b.Button("DebugButton", canvas, {60, 60}, {600, -320}, {0.5f, 0.5f, 0.5f, 1}).GetGameObject();
    });
    StoreReviewDialog::Register(engine);
}

// Registers home and the least forms of the screens it opens that have no owner yet, and binds
// the footer's home button and the tutorial overlay's accessors to home.
void RegisterHomeScenes(eng::Engine& engine) {
    // Home is registered before the footer button and the tutorial accessors are bound to it.
    HomeScene::Register(engine);
    HomeScene::BindHomeLauncher();
    HomeScene::BindTutorialAccessors();
    Chest::RegisterChestScenes(engine);
    Progress::RegisterProgressScenes(engine);
    Collection::RegisterCollectionScenes(engine);
}

}  // namespace Modules::Home
