// The result panel's layout, built in code: the enemy side above, the local side below, the meter
// between them and the reward at the bottom, every rectangle in fractions of the screen so that
// the panel fits any window. Crowns and the meter are shared by both layouts; the rows, win marks
// and reward blocks are per layout.

#include "battle_view/finish/BattleResultHUD.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/render/ParticleSystem.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Widgets.h"

namespace Modules::BattleView {

namespace eng = Platform::Engine;

namespace {

// Over the battle's own heads-up displays and under the dialogs.
constexpr int ResultSortingOrder = 50;
// The reference canvas the sizes are drawn for.
constexpr float ReferenceWidth = 1334;

// Red, green, blue and alpha, each from 0 to 1. Gold marks what was won: broken crowns, win marks
// and the outcome line, and it also tints the gold icon.
constexpr eng::Color Gold{1.0f, 0.82f, 0.18f, 1};
constexpr eng::Color CrownBase{0.22f, 0.22f, 0.28f, 0.85f};
constexpr eng::Color PanelBack{0.05f, 0.06f, 0.10f, 0.55f};
constexpr eng::Color MyColour{0.25f, 0.55f, 1.0f, 1};
// Also tints the video mark of the chest reward, so a change here shows there as well as on the
// enemy's meter and crown counts.
constexpr eng::Color EnemyColour{0.95f, 0.32f, 0.25f, 1};
constexpr eng::Color White{1, 1, 1, 1};
constexpr eng::Color NextColour{0.25f, 0.45f, 0.75f, 1};

// Fractions of the parent's rectangle, with x0, y0 the lower left corner and x1, y1 the upper
// right; y grows upwards. Values below 0 or above 1 are allowed and place the box outside its
// parent, as the meter's texts do.
struct Box {
    float x0, y0, x1, y1;
};

// Anchors at the box's corners with a zero size delta make the rectangle follow its parent at any
// size. Fractions multiply down the tree: a row from 0.06 to 0.54 of the screen puts a name at
// 0.04 to 0.6 of the row, which is 0.0792 to 0.348 of the screen.
eng::GameObject& Rect(eng::Engine& engine, eng::Transform& parent, const char* name, Box box) {
    eng::GameObject& object = engine.CreateGameObject(name, &parent);
    auto& rect = object.AddComponent<eng::RectTransform>();
    rect.SetAnchors({box.x0, box.y0}, {box.x1, box.y1});
    rect.SetSizeDelta({0, 0});
    return object;
}

// A coloured image that takes no pointer hits, so that decoration can't catch a click meant for
// the button.
eng::Image& Fill(eng::Engine& engine, eng::Transform& parent, const char* name, Box box, eng::Color colour) {
    auto& image = Rect(engine, parent, name, box).AddComponent<eng::Image>();
    image.SetColor(colour);
    image.SetRaycastTarget(false);
    return image;
}

// Creates the text without content; whoever holds the returned reference writes it later. Pointer
// hits are off for the same reason as in Fill.
eng::Text& Label(eng::Engine& engine, eng::Transform& parent, const char* name, Box box, int size,
                 eng::TextAnchor anchor = eng::TextAnchor::MiddleLeft) {
    auto& text = Rect(engine, parent, name, box).AddComponent<eng::Text>();
    text.SetFontSize(size);
    text.SetAlignment(anchor);
    text.SetColor(White);
    text.SetRaycastTarget(false);
    return text;
}

// Builds one player's row and stores pointers to its children in the row component, which needs
// them to show a result. Name and points take the upper half, guild and gained points the lower,
// and the win mark sits at the right end.
BattleResultPlayer& Row(eng::Engine& engine, eng::Transform& parent, const char* name, Box box) {
    eng::GameObject& object = Rect(engine, parent, name, box);
    auto& row = object.AddComponent<BattleResultPlayer>();
    eng::Transform& t = object.GetTransform();
    Fill(engine, t, "Back", {0, 0, 1, 1}, PanelBack);
    row._playerNameText = &Label(engine, t, "PlayerName", {0.04f, 0.5f, 0.6f, 1}, 24);
    row._guildIconImage = &Fill(engine, t, "GuildIcon", {0.04f, 0.08f, 0.1f, 0.45f}, White);
    row._guildNameText = &Label(engine, t, "GuildName", {0.12f, 0.05f, 0.6f, 0.48f}, 18);
    row._totalLeaguePointText = &Label(engine, t, "TotalLeaguePoint", {0.62f, 0.5f, 0.82f, 1}, 22);
    row._getLeaguePointText = &Label(engine, t, "GetLeaguePoint", {0.62f, 0.05f, 0.82f, 0.48f}, 20);
    // The value sits under a parent of its own, and the row keeps both: the text to write the
    // number and the parent to show or hide it. It starts hidden, like the win mark below.
    eng::GameObject& ranking = Rect(engine, t, "Ranking", {0.82f, 0.05f, 0.92f, 0.48f});
    row._rankingValueText = &Label(engine, ranking.GetTransform(), "Value", {0, 0, 1, 1}, 18, eng::TextAnchor::MiddleCenter);
    ranking.SetActive(false);
    row._rankingGO = &ranking;
    eng::Image& winner = Fill(engine, t, "Winner", {0.93f, 0.3f, 0.99f, 0.7f}, Gold);
    winner.GetGameObject().SetActive(false);
    row._winnerGO = &winner.GetGameObject();
    return row;
}

// Chest, gold and bonus are three groups side by side, at 0 to 0.4, 0.42 to 0.76 and 0.78 to 1 of
// the block. Each group's parent is stored so that a part can be switched as a whole with its icon
// and texts.
BattleResultReward& Reward(eng::Engine& engine, eng::Transform& parent) {
    eng::GameObject& object = Rect(engine, parent, "Reward", {0.2f, 0.04f, 0.8f, 0.26f});
    auto& reward = object.AddComponent<BattleResultReward>();
    eng::Transform& t = object.GetTransform();
    eng::GameObject& chest = Rect(engine, t, "Chest", {0, 0, 0.4f, 1});
    reward._chestIconImage = &Fill(engine, chest.GetTransform(), "Icon", {0.02f, 0.1f, 0.32f, 0.9f}, White);
    reward._chestVideoImage = &Fill(engine, chest.GetTransform(), "Video", {0.22f, 0.1f, 0.34f, 0.35f}, EnemyColour);
    reward._chestNameText = &Label(engine, chest.GetTransform(), "Name", {0.36f, 0.1f, 1, 0.9f}, 20);
    reward._chestGO = &chest;
    eng::GameObject& gold = Rect(engine, t, "Gold", {0.42f, 0, 0.76f, 1});
    reward._goldIconImage = &Fill(engine, gold.GetTransform(), "Icon", {0.02f, 0.3f, 0.2f, 0.7f}, Gold);
    reward._goldValueText = &Label(engine, gold.GetTransform(), "Value", {0.24f, 0.5f, 1, 0.9f}, 20);
    reward._goldValueCountText = &Label(engine, gold.GetTransform(), "Count", {0.24f, 0.1f, 1, 0.5f}, 16);
    reward._goldGO = &gold;
    eng::GameObject& bonus = Rect(engine, t, "Bonus", {0.78f, 0, 1, 1});
    reward._bonusValueText = &Label(engine, bonus.GetTransform(), "Value", {0, 0.1f, 1, 0.9f}, 20);
    reward._bonusGO = &bonus;
    // Each call makes its own material, so the two layouts don't share one. It is only stored
    // here; no image is given it yet.
    auto grey = std::make_shared<eng::Material>("UI/GrayScale");
    reward._materialUIGrayScale = grey;
    return reward;
}

// Three crowns in a row with their point texts under them and the bonus beside them; the crowns'
// images stay off until they break.
void Crowns(eng::Engine& engine, eng::Transform& parent, const char* name, float y0, float y1,
            std::array<BattleResultTower*, 3>& towers, std::array<eng::Text*, 3>& texts, eng::Text*& bonus) {
    // Starts at 0.56, just right of the player rows, which end at 0.54.
    eng::GameObject& row = Rect(engine, parent, name, {0.56f, y0, 0.96f, y1});
    eng::Transform& t = row.GetTransform();
    for (std::size_t i = 0; i < 3; ++i) {
        // Left edges are 0.02, 0.26 and 0.50. With a width of 0.18 the last crown ends at 0.68,
        // clear of the bonus at 0.76.
        const float x0 = 0.02f + 0.24f * static_cast<float>(i);
        // The king is the last of the three, so index 2 of both arrays belongs to it and indices 0
        // and 1 to the forts.
        eng::GameObject& crown = Rect(engine, t, i == 2 ? "King" : "Fort", {x0, 0.35f, x0 + 0.18f, 1});
        Fill(engine, crown.GetTransform(), "Base", {0, 0, 1, 1}, CrownBase);
        auto& tower = crown.AddComponent<BattleResultTower>();
        eng::Image& active = Fill(engine, crown.GetTransform(), "Active", {0.08f, 0.08f, 0.92f, 0.92f}, Gold);
        // Only the golden image is switched off; the crown object with its tower component and
        // dark base stays active.
        active.GetGameObject().SetActive(false);
        tower._activeImage = &active;
        tower._activeParticle = &Rect(engine, crown.GetTransform(), "Particle", {0, 0, 1, 1}).AddComponent<eng::ParticleSystem>();
        towers[i] = &tower;
        // The text's parent is what gets switched off, not the text itself, so showing the points
        // means activating the parent of texts[i]. The bonus below is built the same way.
        eng::GameObject& point = Rect(engine, t, "Point", {x0, 0, x0 + 0.18f, 0.33f});
        texts[i] = &Label(engine, point.GetTransform(), "Text", {0, 0, 1, 1}, 20, eng::TextAnchor::MiddleCenter);
        point.SetActive(false);
    }
    eng::GameObject& bonusObject = Rect(engine, t, "Bonus", {0.76f, 0.35f, 1, 1});
    bonus = &Label(engine, bonusObject.GetTransform(), "Text", {0, 0, 1, 1}, 22, eng::TextAnchor::MiddleCenter);
    bonusObject.SetActive(false);
}

// A meter bar: the local meter grows from the left edge, the enemy's from the right.
BattleResultMeter& Meter(eng::Engine& engine, eng::Transform& parent, float screenWidth) {
    const Box bar{0.2f, 0.5f, 0.8f, 0.56f};
    eng::GameObject& object = Rect(engine, parent, "Meter", bar);
    auto& meter = object.AddComponent<BattleResultMeter>();
    eng::Transform& t = object.GetTransform();
    Fill(engine, t, "Back", {0, 0, 1, 1}, CrownBase);
    // The two meters are sized by width, not by anchors, so their full length is needed as a
    // number: 0.6 x 1334 = 800.4, stored as 800.
    meter._meterMaxWidth = static_cast<std::int32_t>((bar.x1 - bar.x0) * screenWidth);
    // The anchor decides everything that differs between the sides: 0 pins a meter to the left
    // edge and stores it as the local one, 1 pins it to the right edge as the enemy's.
    for (auto [name, colour, anchorX] : {std::tuple{"MyMeter", MyColour, 0.0f}, std::tuple{"EnemyMeter", EnemyColour, 1.0f}}) {
        eng::GameObject& bar = engine.CreateGameObject(name, &t);
        auto& rect = bar.AddComponent<eng::RectTransform>();
        rect.SetAnchors({anchorX, 0}, {anchorX, 1});
        // With the pivot on the anchored edge, added width can only extend inwards: rightwards for
        // the local meter, leftwards for the enemy's. Both anchors share one x, so the width comes
        // from the size delta alone and starts at 0.
        rect.SetPivot({anchorX, 0.5f});
        rect.SetSizeDelta({0, 0});
        auto& image = bar.AddComponent<eng::Image>();
        image.SetColor(colour);
        image.SetRaycastTarget(false);
        (anchorX == 0 ? meter._myMeterTrns : meter._enemyMeterTrns) = &rect;
    }
    // The point texts stand outside the bar's ends. Right alignment here and the default left
    // alignment of the enemy's text keep both numbers close to the bar however many digits they
    // have.
    meter._myPointText = &Label(engine, t, "MyPoint", {-0.16f, 0, -0.02f, 1}, 24, eng::TextAnchor::MiddleRight);
    meter._enemyPointText = &Label(engine, t, "EnemyPoint", {1.02f, 0, 1.16f, 1}, 24);
    // Under the bar, one small count per crown the side broke.
    for (std::size_t i = 0; i < 3; ++i) {
        // Local counts start at 0, 0.1 and 0.2 from the left. The enemy's mirror them from the
        // right: 0.91 to 1, 0.81 to 0.9 and 0.71 to 0.8. The heights -1.2 to -0.2 place them below
        // the bar, one bar height tall.
        const float x = 0.1f * static_cast<float>(i);
        for (const bool mine : {true, false}) {
            const Box box = mine ? Box{x, -1.2f, x + 0.09f, -0.2f} : Box{0.91f - x, -1.2f, 1 - x, -0.2f};
            eng::Text& text = Label(engine, t, mine ? "MyTowerPoint" : "EnemyTowerPoint", box, 16, eng::TextAnchor::MiddleCenter);
            text.SetColor(mine ? MyColour : EnemyColour);
            // Here the text's own object is switched off, unlike the crowns' points, where it is
            // the parent.
            text.GetGameObject().SetActive(false);
            (mine ? meter._myTowerPointTexts : meter._enemyTowerPointTexts).push_back(&text);
        }
    }
    return meter;
}

}  // namespace

// Builds the complete panel once, hands its parts to the HUD component as plain pointers and
// returns it hidden. The pointers refer to objects under this root, so destroying any of them
// separately would leave the HUD with a dangling one.
BattleResultHUD& BuildBattleResultHUD(eng::Engine& engine, eng::Transform* parent) {
    eng::GameObject& root = engine.CreateGameObject("BattleResult", parent);
    auto& rootRect = root.AddComponent<eng::RectTransform>();
    rootRect.SetAnchors({0, 0}, {1, 1});
    root.AddComponent<eng::Canvas>().SetSortingOrder(ResultSortingOrder);
    auto& hud = root.AddComponent<BattleResultHUD>();
    eng::Transform& t = root.GetTransform();
    // Dims the frozen field (or its blurred picture) so that the panel reads over it.
    Fill(engine, t, "Dim", {0, 0, 1, 1}, {0, 0, 0, 0.45f});

    // Enemy side: rows, win mark, the crowns it won (the local side's buildings broken).
    Crowns(engine, t, "EnemyTowers", 0.66f, 0.9f, hud._enemyTowers, hud._enemyTowerAddPotinTexts, hud._enemyTowerBonusPotinText);
    // The height range 0.2 to 0.44 matches that of the local player rows, as 0.66 to 0.9 does for
    // the enemy's.
    Crowns(engine, t, "MyTowers", 0.2f, 0.44f, hud._myTowers, hud._myTowerAddPotinTexts, hud._myTowerBonusPotinText);
    // A device that reports no width falls back to the reference width; otherwise the meters would
    // have a full length of 0 and could not show anything.
    const float width = engine.GetDevice().ScreenWidth() > 0 ? static_cast<float>(engine.GetDevice().ScreenWidth()) : ReferenceWidth;
    hud._meter = &Meter(engine, t, width);

    // Both layouts are built up front, the single one first, and each gets its own rows, win marks
    // and reward.
    for (const bool tag : {false, true}) {
        eng::GameObject& layout = Rect(engine, t, tag ? "Tag" : "Single", {0, 0, 1, 1});
        eng::Transform& l = layout.GetTransform();
        eng::Image& enemyWin = Fill(engine, l, "EnemyWin", {0.01f, 0.7f, 0.05f, 0.86f}, Gold);
        eng::Image& myWin = Fill(engine, l, "MyWin", {0.01f, 0.24f, 0.05f, 0.4f}, Gold);
        enemyWin.GetGameObject().SetActive(false);
        myWin.GetGameObject().SetActive(false);
        // The order of the rows carries their meaning, as the list holds no other mark of the
        // side: local players come first, then enemies. That makes index 1 the enemy in the single
        // layout but the second local player in the tag layout.
        auto& rows = tag ? hud._tagPlayers : hud._singlePlayers;
        if (tag) {
            rows.push_back(&Row(engine, l, "MyPlayer1", {0.06f, 0.33f, 0.54f, 0.44f}));
            rows.push_back(&Row(engine, l, "MyPlayer2", {0.06f, 0.2f, 0.54f, 0.31f}));
            rows.push_back(&Row(engine, l, "EnemyPlayer1", {0.06f, 0.79f, 0.54f, 0.9f}));
            rows.push_back(&Row(engine, l, "EnemyPlayer2", {0.06f, 0.66f, 0.54f, 0.77f}));
        } else {
            rows.push_back(&Row(engine, l, "MyPlayer", {0.06f, 0.24f, 0.54f, 0.42f}));
            rows.push_back(&Row(engine, l, "EnemyPlayer", {0.06f, 0.7f, 0.54f, 0.88f}));
        }
        (tag ? hud._tagReward : hud._singleReward) = &Reward(engine, l);
        (tag ? hud._tagMyWinGO : hud._singleMyWinGO) = &myWin.GetGameObject();
        (tag ? hud._tagEnemyWinGO : hud._singleEnemyWinGO) = &enemyWin.GetGameObject();
        (tag ? hud._tagGO : hud._singleGO) = &layout;
        // Each layout starts hidden, so showing the result takes activating one of them as well as
        // the root.
        layout.SetActive(false);
    }
    // Next, in the lower right corner beside the reward: the battle screen binds it to leaving.
    eng::GameObject& next = Rect(engine, t, "NextButton", {0.82f, 0.05f, 0.97f, 0.18f});
    // Added directly instead of through Fill, which would switch off the pointer hits that the
    // button depends on. The caption is a Label and lets clicks through to it.
    next.AddComponent<eng::Image>().SetColor(NextColour);
    next.AddComponent<eng::Button>();
    hud._nextButtonText = &Label(engine, next.GetTransform(), "Caption", {0, 0, 1, 1}, 26, eng::TextAnchor::MiddleCenter);
    // How the battle ended for the local side, across the top above everything else.
    hud._outcomeText = &Label(engine, t, "Outcome", {0.3f, 0.905f, 0.7f, 0.995f}, 44, eng::TextAnchor::MiddleCenter);
    // Replaces the white that Label sets.
    hud._outcomeText->SetColor(Gold);
    root.SetActive(false);
    return hud;
}

}  // namespace Modules::BattleView
