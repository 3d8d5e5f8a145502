/*
 * Exercises the card icon, the normal card, the emblem and the lookup tables behind them, using a
 * small scene built in code. The widgets get their game data through the hooks of
 * CardWidgetServices::Current(), which the fixtures fill with lambdas reading their own maps and
 * limits. A test sets that data, calls a setter or factory, and reads the outcome from the
 * components wired into the widget. The hooks are shared state, so they are emptied before being
 * filled and again on teardown. The second fixture adds its hooks to those of the first.
 */
#include "frame/CardWidgets.h"

#include "FrameFixture.h"
#include "platform/engine/Transform.h"
#include "platform/engine/render/ParticleSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace FrameTesting;
using namespace Modules::Common;

// A component standing for the plate's gradient effect.
class Gradient : public eng::Cloneable<Gradient> {};

// Base fixture: a booted engine, four card rows and one fully wired icon. The hooks capture this
// and read the members at call time, so a test may change cards or maxLevel after construction and
// the next widget call sees it.
class CardWidgetsTest : public FrameTest {
protected:
    // The engine boots before anything is created in it, and the hooks and card rows are in place
    // before BuildIcon runs. Assigning an empty value to the services first drops hooks left by an
    // earlier user, so a hook not set here stays unset.
    CardWidgetsTest() {
        engine.RegisterScene("Root", [](eng::Engine&, eng::Scene&) {});
        engine.Boot();
        auto& s = CardWidgetServices::Current();
        s = {};
        // An unknown id gives nullopt instead of a default row; the sound test relies on this with
        // card 99.
        s.FindCard = [this](std::int32_t id) -> std::optional<CardRow> {
            auto it = cards.find(id);
            return it == cards.end() ? std::nullopt : std::optional<CardRow>(it->second);
        };
        // The limit is inclusive: with maxLevel 13 there is a row for level 13 but none for level
        // 14. The second argument is ignored, so the answer is the same whatever is passed there.
        s.HasLevelRow = [this](std::int32_t level, std::int32_t) { return level <= maxLevel; };
        // The angle brackets mark a text that went through the lookup, so an expected
        // "<CardDeck_Lock>" cannot be met by the bare key.
        s.Text = [](const std::string& key) { return "<" + key + ">"; };
        // Joins the key and its arguments with bars, which exposes both the key used and the order
        // of the values: Common_Fraction with 60 and 50 becomes "Common_Fraction|60|50".
        s.Format = [](const std::string& key, const std::vector<std::string>& args) {
            std::string out = key;
            for (const auto& a : args) {
                out += "|" + a;
            }
            return out;
        };
        // Records the id instead of playing it; the two float arguments are dropped, so no test
        // here can check them.
        s.PlaySe = [this](const std::string& id, float, float) { sounds.push_back(id); };
        // The third value is the cost, shown as "3" for this card, and the fourth is the rarity.
        // The four rows cover rarities 1, 4, 5 and 0, which differ in plate colour, gradient or
        // sound.
        cards[10] = {10, "knight", 3, 1};
        cards[20] = {20, "dragon", 5, 4};
        cards[30] = {30, "collab", 4, 5};
        cards[40] = {40, "zero", 1, 0};
        sprite = std::make_shared<eng::Sprite>();
        // Of the four cards only "knight" gets a sprite, which leaves "dragon" as the case of a
        // picture that cannot be found.
        engine.GetResources().Add("CardSprites/Hand/knight", sprite);
        BuildIcon();
    }
    // The lambdas hold a pointer to this fixture while the services outlive it, so they must be
    // removed before the fixture is gone.
    ~CardWidgetsTest() override { CardWidgetServices::Current() = {}; }

    // Wires the icon's parts by hand, as a prefab would. The nesting matters to the tests: the
    // level text sits under the badge, and the gauge's fill, copies text and shine sit under the
    // gauge, so switching off the parent object hides the group.
    void BuildIcon() {
        auto& root = engine.CreateGameObject("Icon");
        icon = &root.AddComponent<CardIcon>();
        auto child = [&](const char* name, eng::GameObject& parent) -> eng::GameObject& {
            return engine.CreateGameObject(name, &parent.GetTransform());
        };
        icon->CharacterWrapObject = &child("Wrap", root);
        icon->CardImage = &child("Picture", *icon->CharacterWrapObject).AddComponent<eng::Image>();
        icon->BackgroundImage = &child("Frame", root).AddComponent<eng::Image>();
        icon->CostText = &child("Cost", root).AddComponent<eng::Text>();
        auto& badge = child("Badge", root);
        icon->LevelText = &child("Level", badge).AddComponent<eng::Text>();
        icon->LevelImage = &badge.AddComponent<eng::Image>();
        gradient = &badge.AddComponent<Gradient>();
        // Starts disabled, so that finding it enabled later proves a setter turned it on.
        gradient->SetEnabled(false);
        // The icon and the fixture refer to the same component; the fixture's typed pointer lets a
        // test read its enabled flag directly.
        icon->LevelGradientColor = gradient;
        icon->UpgradeIconObject = &child("Upgrade", root);
        auto& gauge = child("Gauge", root);
        icon->LevelSlider = &gauge.AddComponent<eng::Slider>();
        icon->LevelSliderImage = &child("Fill", gauge).AddComponent<eng::Image>();
        icon->LevelSliderText = &child("Copies", gauge).AddComponent<eng::Text>();
        icon->LevelSliderAnimationObject = &child("Shine", gauge);
        icon->LevelSliderAnimator = &icon->LevelSliderAnimationObject->AddComponent<eng::Animator>();
        auto& detail = child("Detail", root);
        icon->DetailButton = &detail.AddComponent<eng::Button>();
        icon->DetailButtonImage = &detail.AddComponent<eng::Image>();
        icon->RequestButton = &child("Request", root).AddComponent<eng::Button>();
        icon->NewIconObject = &child("New", root);
        // The normal and full sprites are separate objects, so comparing pointers tells which one
        // the gauge was given.
        icon->LevelSliderSprite = std::make_shared<eng::Sprite>();
        icon->LevelSliderFullSprite = std::make_shared<eng::Sprite>();
        icon->GrayScaleMaterial = std::make_shared<eng::Material>("UI/GrayScale");
    }
    bool Active(const eng::GameObject* o) const { return o->ActiveSelf(); }
    // Looks at the object carrying the component, not at the component's own enabled flag. The two
    // are independent, so the tests ask the animator for Enabled() separately.
    template <class T>
    bool Active(const eng::ObjectRef<T>& c) const {
        return c->GetGameObject().ActiveSelf();
    }

    std::map<std::int32_t, CardRow> cards;
    std::int32_t maxLevel = 13;
    std::vector<std::string> sounds;
    std::shared_ptr<eng::Sprite> sprite;
    CardIcon* icon = nullptr;
    Gradient* gradient = nullptr;
};

// Covers the gauge's text, ratio and level-up flag as a pure calculation. The ratio is copies
// divided by the needed count and is not capped: 100000 / 50 gives 2000 although the text stops at
// "99999+". The cap applies from 100000, as 99999 is still written out. At level 13 with a needed
// count of 0 the ratio is fixed at 1 and the text shows the maximum label. Having 60 of 50 copies
// does not permit a level-up when maxLevel is 12, because level 13 has no row.
TEST_F(CardWidgetsTest, GaugeTable) {
    const struct {
        CardRecord record;
        std::int32_t maxLevel;
        const char* text;
        float value;
        bool canLevelUp;
    } cases[] = {
        {{10, 5, 100000, 50}, 13, "Common_Fraction|99999+|50", 2000, true},
        {{10, 5, 99999, 50}, 13, "Common_Fraction|99999|50", 1999.98f, true},
        {{10, 13, 7, 0}, 13, "Common_Fraction|7|<CardDeck_Max>", 1, false},  // last level
        {{10, 12, 60, 50}, 12, "Common_Fraction|60|50", 1.2f, false},        // no next-level row
        {{10, 5, 3, 10}, 13, "Common_Fraction|3|10", 0.3f, false},
    };
    for (const auto& c : cases) {
        // The HasLevelRow hook reads this member, so it must be set before GaugeOf is called.
        maxLevel = c.maxLevel;
        const auto g = CardIcon::GaugeOf(&c.record, 1);
        EXPECT_EQ(g.Text, c.text);
        EXPECT_FLOAT_EQ(g.Value, c.value) << c.text;
        EXPECT_EQ(g.CanLevelUp, c.canLevelUp) << c.text;
    }
    // With no record the gauge falls back to 0 of 1, which keeps the divisor above zero.
    const auto none = CardIcon::GaugeOf(nullptr, 1);
    EXPECT_EQ(none.Text, "Common_Fraction|0|1");
    EXPECT_FLOAT_EQ(none.Value, 0);
}

// Card 10 has 60 of the 50 copies it needs, so the full look is expected: full sprite, running
// animator and upgrade mark. The text keeps the true numbers while the slider, given 60 / 50 =
// 1.2, reads 1.
TEST_F(CardWidgetsTest, DeckCardShowsLevelGaugeAndUpgradeMark) {
    icon->SetDeckCardUI({10, 5, 60, 50}, true);
    EXPECT_EQ(icon->CardImage->GetSprite(), sprite);
    EXPECT_EQ(icon->CardImage->GetMaterial(), nullptr);
    EXPECT_EQ(icon->CostText->GetText(), "3");
    EXPECT_EQ(icon->LevelText->GetText(), "Common_LevelCount|5");
    EXPECT_EQ(icon->LevelImage->GetColor(), CardSetting::GetLevelColor(1));
    EXPECT_EQ(icon->LevelSliderText->GetText(), "Common_Fraction|60|50");
    EXPECT_FLOAT_EQ(icon->LevelSlider->Value(), 1);
    EXPECT_EQ(icon->LevelSliderImage->GetSprite(), icon->LevelSliderFullSprite);
    EXPECT_TRUE(icon->LevelSliderAnimator->Enabled());
    EXPECT_TRUE(Active(icon->UpgradeIconObject.Get()));
    EXPECT_TRUE(Active(icon->LevelSlider));
    EXPECT_FALSE(Active(icon->DetailButton));
    EXPECT_FALSE(Active(icon->BackgroundImage));
    EXPECT_TRUE(Active(icon->NewIconObject.Get()));
    EXPECT_FALSE(Active(icon->RequestButton));
    // The plain deck look keeps the wrap at normal size; the select look in a later test scales it
    // to 1.1.
    EXPECT_EQ(icon->CharacterWrapObject->GetTransform().LocalScale(), eng::Vector3::One());
}

// This setter takes only a card id, so there is no record to take a level from or to store: the
// lock text replaces the level, and the grey plate and material replace the rarity look.
TEST_F(CardWidgetsTest, LockedCardIsGreyWithTheLockText) {
    icon->SetDeckLockCardUI(10);
    EXPECT_EQ(icon->LevelText->GetText(), "<CardDeck_Lock>");
    EXPECT_EQ(icon->LevelImage->GetColor(), CardSetting::GrayLevelColor);
    EXPECT_EQ(icon->CardImage->GetMaterial(), icon->GrayScaleMaterial);
    EXPECT_FALSE(icon->StoredCardInfo().has_value());
}

// Card 20 has rarity 4, whose look comes from the gradient component. The plate is first given a
// colour that no table entry here uses, so finding it unchanged shows that the setter did not
// write to it.
TEST_F(CardWidgetsTest, UltraRareEnablesTheGradientAndLeavesThePlateColour) {
    icon->LevelImage->SetColor({0.1f, 0.2f, 0.3f, 1});
    icon->SetCardDetailUI({20, 3, 1, 4});
    EXPECT_TRUE(gradient->Enabled());
    EXPECT_EQ(icon->LevelImage->GetColor(), (eng::Color{0.1f, 0.2f, 0.3f, 1}));
    EXPECT_EQ(icon->CardImage->GetSprite(), nullptr);  // no sprite registered for it
}

// The select setter takes its level text from the new record but leaves the stored one alone. The
// new record has 0 of 0 copies, the stored one 60 of 50, so the upgrade look can only come from
// the stored one. The wrap grows to 1.1 and moves up by 18.
TEST_F(CardWidgetsTest, SelectVariantsKeepTheEarlierRecordAndRescaleTheWrap) {
    icon->SetDeckCardUI({10, 5, 60, 50}, false);
    icon->SetDeckSelectCardUI({10, 6, 0, 0}, false);
    ASSERT_TRUE(icon->StoredCardInfo().has_value());
    EXPECT_EQ(icon->StoredCardInfo()->Count, 60);  // the upgrade look comes from the kept record
    EXPECT_EQ(icon->LevelText->GetText(), "Common_LevelCount|6");
    EXPECT_EQ(icon->CharacterWrapObject->GetTransform().LocalScale(), (eng::Vector3{1.1f, 1.1f, 1.1f}));
    EXPECT_EQ(icon->CharacterWrapObject->GetTransform().LocalPosition(), (eng::Vector3{0, 18, 0}));
    EXPECT_TRUE(Active(icon->DetailButton));
    EXPECT_EQ(icon->DetailButtonImage->GetSprite(), icon->DetailButtonUpgradeSprite);

    // The request variant stops the shine even though 60 of 50 copies would fill the gauge, and
    // shows the request button.
    icon->SetRequestSelectCardUI({10, 5, 60, 50});
    EXPECT_TRUE(Active(icon->RequestButton));
    EXPECT_FALSE(icon->LevelSliderAnimator->Enabled());
    EXPECT_FALSE(Active(icon->LevelSliderAnimationObject.Get()));
}

// The rows run in order on one icon, so a setter must also switch off what the previous one left
// on: DeckMove shows the frame and League has to hide it again. A new variant belongs in this
// table with its four flags.
TEST_F(CardWidgetsTest, VariantVisibilityTable) {
    const CardRecord r{10, 5, 3, 10};
    struct Row {
        const char* name;
        std::function<void()> call;
        bool frame, badge, gauge, detail;
    };
    const std::vector<Row> rows = {
        {"DeckMove", [&] { icon->SetDeckMoveCardUI(r); }, true, false, false, false},
        {"League", [&] { icon->SetLeagueCardUI(10); }, false, false, false, false},
        {"PlayerDetail", [&] { icon->SetPlayerDetailCardUI(10, 9); }, false, true, false, false},
        {"Request", [&] { icon->SetRequestCardUI(r); }, false, true, true, false},
        {"Timeline", [&] { icon->SetTimelineDonationCardUI(10); }, false, false, false, false},
        {"DonationDialog", [&] { icon->SetDonationDialogCardUI(r); }, false, false, true, false},
        {"Present", [&] { icon->SetPresentUI(10, true); }, false, false, false, false},
        {"Shop", [&] { icon->SetShopUI(10, nullptr, false, true); }, false, false, true, false},
    };
    for (const auto& row : rows) {
        row.call();
        EXPECT_EQ(Active(icon->BackgroundImage), row.frame) << row.name;
        // The badge is checked through the parent of the level text, because it is the badge
        // object that is switched, not the text itself.
        EXPECT_EQ(icon->LevelText->GetTransform().Parent()->GetGameObject().ActiveSelf(), row.badge) << row.name;
        EXPECT_EQ(Active(icon->LevelSlider), row.gauge) << row.name;
        EXPECT_EQ(Active(icon->DetailButton), row.detail) << row.name;
    }
    // The level shown is the one passed in, 9, since this setter gets no record. The shop call
    // after it shows the gauge's no-record text, 0 of 1, and leaves no record stored.
    icon->SetPlayerDetailCardUI(10, 9);
    EXPECT_EQ(icon->LevelText->GetText(), "Common_LevelCount|9");
    icon->SetShopUI(10, nullptr, false, true);
    EXPECT_EQ(icon->LevelSliderText->GetText(), "Common_Fraction|0|1");
    EXPECT_FALSE(icon->StoredCardInfo().has_value());
}

// Pins the mapping from numeric codes to keys and colours, including codes outside the tables:
// rarity 6 and speed 9 give an empty text, card type 0 gives black and level colour 4 gives white.
// Attack target 1 shares its key with card type 3.
TEST_F(CardWidgetsTest, SettingTextsAndColours) {
    EXPECT_EQ(CardSetting::GetRealityKey(5), "Card_Reality_Collabo");
    EXPECT_EQ(CardSetting::GetRealityKey(6), "");
    EXPECT_EQ(CardSetting::GetCardTypeKey(2), "Card_Type_Fighter");
    EXPECT_EQ(CardSetting::GetCardTypeKey(3), "Card_Type_Facility");
    EXPECT_EQ(CardSetting::GetMoveSpeedKey(5), "Card_Speed_VerySlow");
    EXPECT_EQ(CardSetting::GetAttackTargetKey(1), "Card_Type_Facility");
    EXPECT_EQ(CardSetting::GetAttackTargetKey(4), "Card_Target_GroundAndAir");
    EXPECT_EQ(CardSetting::GetAttackTargetString(2), "<Card_Target_Ground>");
    EXPECT_EQ(CardSetting::GetMoveSpeedString(9), "");
    EXPECT_EQ(CardSetting::GetCardTypeColor(4), (eng::Color{0.663f, 0.267f, 0.267f, 1}));
    EXPECT_EQ(CardSetting::GetCardTypeColor(0), eng::Color::Black());
    EXPECT_EQ(CardSetting::GetLevelColor(2), (eng::Color{1, 0.518f, 0, 0.745f}));
    EXPECT_EQ(CardSetting::GetLevelColor(4), eng::Color::White());
    EXPECT_EQ(ChestSetting::GetNameKey(2), "ChestName_ChestType2");
    EXPECT_EQ(ChestSetting::GetName(2), "<ChestName_ChestType2>");
    // Chest types count from 1 while the sprite list counts from 0, so type 2 takes Sprites[1].
    // Type 3 is past the end of two sprites and gives null.
    ChestSetting chests;
    chests.Sprites = {std::make_shared<eng::Sprite>(), std::make_shared<eng::Sprite>()};
    EXPECT_EQ(chests.GetSprite(2), chests.Sprites[1]);
    EXPECT_EQ(chests.GetSprite(3), nullptr);
}

// A row is found by its base plus bonus, but the index returned is its place once the rows are
// sorted by base, not its place in the input. 560 matches 500 + 60, the last input row, yet yields
// 2, because 100 and 500 + 50 come first. An amount matching no row gives nullopt, and then a null
// sprite.
TEST_F(CardWidgetsTest, ShopSpriteByPlaceInTheBaseOrder) {
    const std::vector<ShopRow> rows = {{1000, 200}, {500, 50}, {100, 0}, {500, 60}};
    EXPECT_EQ(ShopSetting::RowIndexFor(rows, 550), 1u);  // order: 100, 500+50, 500+60, 1000
    EXPECT_EQ(ShopSetting::RowIndexFor(rows, 560), 2u);
    EXPECT_EQ(ShopSetting::RowIndexFor(rows, 1200), 3u);
    EXPECT_EQ(ShopSetting::RowIndexFor(rows, 7), std::nullopt);
    ShopSetting shop;
    for (int i = 0; i < 4; ++i) {
        shop.GemSprites.push_back(std::make_shared<eng::Sprite>());
    }
    EXPECT_EQ(shop.GetGemSprite(rows, 550), shop.GemSprites[1]);
    EXPECT_EQ(shop.GetGemSprite(rows, 7), nullptr);
}

// A name holding a slash, a backslash or two dots in a row, even inside a word as in "x..y", gives
// an empty path, and so does an empty name.
TEST_F(CardWidgetsTest, CardSpritePathsRefuseSeparatorsAndParentSteps) {
    EXPECT_EQ(CardAssetLoader::SpritePath("knight", CardAssetLoader::SpriteType::Hand), "CardSprites/Hand/knight");
    for (const char* bad : {"../secret", "a/b", "a\\b", "..", "x..y", ""}) {
        EXPECT_EQ(CardAssetLoader::SpritePath(bad, CardAssetLoader::SpriteType::Hand), "") << bad;
    }
    // Registers a sprite under the very path the bad name would form, so the null result below
    // shows a refusal and not just a missing resource. The refusal logs one error; the sprite that
    // is merely missing adds none.
    engine.GetResources().Add("CardSprites/Hand/../knight", sprite);
    EXPECT_EQ(CardAssetLoader::LoadSprite("../knight", CardAssetLoader::SpriteType::Hand), nullptr);
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_EQ(CardAssetLoader::LoadSprite("knight", CardAssetLoader::SpriteType::Hand), sprite);
    EXPECT_EQ(CardAssetLoader::LoadSprite("missing", CardAssetLoader::SpriteType::Hand), nullptr);
    EXPECT_EQ(errors.size(), 1u);
}

// Unlike a missing card sprite, a missing emblem is logged with its full path. The successful load
// comes first to show that it logs nothing.
TEST_F(CardWidgetsTest, EmblemLoaderLogsAMissingTemplate) {
    auto asset = std::make_shared<PrefabAsset>();
    engine.GetResources().Add("Emblems/Emblem3", asset);
    EXPECT_EQ(EmblemAssetLoader::LoadEmblem(3), asset);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(EmblemAssetLoader::LoadEmblem(4), nullptr);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Emblem Emblems/Emblem4 could not be loaded");
}

// Rarity 1 maps to the sound ending in 0, while rarities 4 and 5 share the one ending in 3. Rarity
// 0 and an unknown card give an empty id, and CardGetSound(40) then plays nothing, so one sound is
// recorded for two calls.
TEST_F(CardWidgetsTest, CardGetSoundByRarity) {
    const std::pair<std::int32_t, const char*> cases[] = {
        {10, "Se_UICharacter_AcqSered0"}, {20, "Se_UICharacter_AcqSered3"}, {30, "Se_UICharacter_AcqSered3"}, {40, ""}, {99, ""}};
    for (const auto& [card, id] : cases) {
        EXPECT_EQ(AudioCommon::CardGetSoundId(card), id) << card;
    }
    AudioCommon::CardGetSound(10);
    AudioCommon::CardGetSound(40);
    EXPECT_EQ(sounds, std::vector<std::string>{"Se_UICharacter_AcqSered0"});
}

// Follows one emblem through a first display, a repeat and a change of league. The controller
// needs a state under the name StateName gives for each league used; with a length of 10 the stage
// is still under way when its progress is compared.
TEST_F(CardWidgetsTest, EmblemShowsTheClassPlaysItsStageAndIgnoresRepeats) {
    auto controller = std::make_shared<eng::AnimatorController>();
    eng::AnimatorLayerData layer{"Base", {}};
    for (int i = 0; i <= 5; ++i) {
        eng::AnimatorStateData s;
        s.name = Emblem::StateName(i);
        s.length = 10;
        layer.states.push_back(s);
    }
    controller->layers.push_back(layer);
    auto& go = engine.CreateGameObject("Emblem");
    auto& animator = go.AddComponent<eng::Animator>();
    animator.SetController(controller);
    // The class text hangs under its own badge object, which the emblem hides when no class is
    // given.
    auto& badge = engine.CreateGameObject("Badge", &go.GetTransform());
    auto& text = engine.CreateGameObject("Class", &badge.GetTransform()).AddComponent<eng::Text>();
    auto& sparks = engine.CreateGameObject("Sparks", &go.GetTransform());
    sparks.AddComponent<eng::ParticleSystem>();
    auto& emblem = go.AddComponent<Emblem>();
    emblem.LeagueText = &text;
    emblem.EmblemAnimator = &animator;
    emblem.SetUI(3, 2, true);
    EXPECT_EQ(text.GetText(), "3-2");
    EXPECT_TRUE(badge.ActiveSelf());
    EXPECT_TRUE(animator.GetCurrentAnimatorStateInfo(0).IsName("Stage_3"));
    EXPECT_TRUE(sparks.ActiveSelf());
    Frames(3, 0.5f);
    const float played = animator.GetCurrentAnimatorStateInfo(0).normalizedTime;
    EXPECT_GT(played, 0);
    // The last argument is false here, yet the sparks stay on: an unchanged league and class ends
    // the call before the particles are touched. The same false value turns them off below, where
    // the league changes.
    emblem.SetUI(3, 2, false);  // same league and class: not restarted, particles untouched
    EXPECT_FLOAT_EQ(animator.GetCurrentAnimatorStateInfo(0).normalizedTime, played);
    EXPECT_TRUE(sparks.ActiveSelf());
    emblem.SetUI(4, std::nullopt, false);
    EXPECT_FALSE(badge.ActiveSelf());
    EXPECT_TRUE(animator.GetCurrentAnimatorStateInfo(0).IsName("Stage_4"));
    EXPECT_FALSE(sparks.ActiveSelf());
    Emblem::LeagueOfRating() = [](std::int32_t rating) { return std::pair{rating / 1000, rating % 10}; };
    emblem.SetUI(5001, false);
    EXPECT_EQ(emblem.League(), 5);
    EXPECT_EQ(emblem.ClassId(), 1);
    Emblem::LeagueOfRating() = {};
}

}  // namespace

namespace {

// Adds player records, gold and a NormalCard template to the base fixture. The icon built by the
// base is still there but plays no part in these tests.
class NormalCardTest : public CardWidgetsTest {
protected:
    // Runs after the base constructor, which empties the services, so these hooks join the base
    // ones instead of being wiped. The base destructor clears both sets.
    NormalCardTest() {
        auto& s = CardWidgetServices::Current();
        s.FindRecord = [this](std::int32_t id) -> std::optional<CardRecord> {
            auto it = records.find(id);
            return it == records.end() ? std::nullopt : std::optional<CardRecord>(it->second);
        };
        s.PlayerGold = [this] { return gold; };
        // A flat price of 1000 up to maxLevel and nullopt above it, so a missing price can be told
        // apart from a price of zero.
        s.LevelUpGold = [this](std::int32_t level, std::int32_t) -> std::optional<std::int64_t> {
            return level <= maxLevel ? std::optional<std::int64_t>(1000) : std::nullopt;
        };
        auto& tpl = engine.CreateTemplate("NormalCard");
        auto& card = tpl.AddComponent<NormalCard>();
        auto part = [&](const char* name) -> eng::GameObject& { return engine.CreateGameObject(name, &tpl.GetTransform()); };
        card.DefaultLevelText = &part("Level").AddComponent<eng::Text>();
        card.ActiveLevelText = &part("ActiveLevel").AddComponent<eng::Text>();
        card.DefaultCostText = &part("Cost").AddComponent<eng::Text>();
        card.DefaultSliderText = &part("Copies").AddComponent<eng::Text>();
        card.DefaultSlider = &part("Gauge").AddComponent<eng::Slider>();
        card.DefaultImage = &part("Picture").AddComponent<eng::Image>();
        card.DefaultUpgradeObject = &part("Upgrade");
        card.DefaultSliderAnimator = &part("Shine").AddComponent<eng::Animator>();
        auto asset = std::make_shared<PrefabAsset>();
        asset->Template = &tpl;
        // Registered under the path the factory loads from, so the factory finds this template
        // through the normal resource lookup.
        engine.GetResources().Add(NormalCard::TemplatePath, asset);
    }
    std::map<std::int32_t, CardRecord> records;
    std::int64_t gold = 5000;
};

// The record must exist before the factory runs, as that is when the texts are filled. With 30 of
// 20 copies the ratio is 1.5, enough for the upgrade mark and the animator.
TEST_F(NormalCardTest, FactoryClonesTheTemplateAndFillsItFromTheRecord) {
    records[10] = {10, 4, 30, 20};
    auto* object = NormalCard::Factory(10, nullptr);
    ASSERT_NE(object, nullptr);
    auto* card = object->GetComponent<NormalCard>();
    EXPECT_EQ(object->Name(), "[*] Card 10");
    EXPECT_EQ(card->DefaultLevelText->GetText(), "<Common_Level>4");
    EXPECT_EQ(card->ActiveLevelText->GetText(), "<Common_Level>4");
    EXPECT_EQ(card->DefaultCostText->GetText(), "3");
    EXPECT_EQ(card->DefaultSliderText->GetText(), "Common_Fraction|30|20");
    EXPECT_FLOAT_EQ(card->DefaultSlider->Value(), 1);  // the slider clamps 1.5
    EXPECT_EQ(card->DefaultImage->GetSprite(), sprite);
    EXPECT_TRUE(card->DefaultUpgradeObject->ActiveSelf());
    EXPECT_TRUE(card->DefaultSliderAnimator->Enabled());
    ASSERT_TRUE(card->CardInfo().has_value());
    EXPECT_EQ(card->CardInfo()->Count, 30);
}

// Each failing row breaks a condition: 999 gold is one short of 1000, 19 copies are one short of
// 20, and level 13 has no next row however many copies there are. A needed count of 0 at the last
// level must not pass as enough copies.
TEST_F(NormalCardTest, LevelUpNeedsCopiesARowAndTheGold) {
    const struct {
        CardRecord record;
        std::int64_t gold;
        bool can;
    } cases[] = {
        {{10, 4, 30, 20}, 5000, true}, {{10, 4, 30, 20}, 999, false}, {{10, 4, 19, 20}, 5000, false},
        {{10, 13, 30, 20}, 5000, false}, {{10, 13, 30, 0}, 5000, false},
    };
    for (const auto& c : cases) {
        gold = c.gold;
        EXPECT_EQ(NormalCard::CanLevelUp(c.record, 1), c.can) << c.record.Level << " " << c.record.Count << " " << c.gold;
    }
}

// The last-level record has a needed count of 0, which cannot serve as a divisor. The gauge is
// expected to read 1, as in GaugeTable, with the upgrade mark off.
TEST_F(NormalCardTest, LastLevelGaugeReadsFullInsteadOfNaN) {
    records[10] = {10, 13, 7, 0};
    auto* card = NormalCard::Factory(10, nullptr)->GetComponent<NormalCard>();
    EXPECT_FALSE(std::isnan(card->DefaultSlider->Value()));
    EXPECT_FLOAT_EQ(card->DefaultSlider->Value(), 1);
    EXPECT_FALSE(card->DefaultUpgradeObject->ActiveSelf());
}

}  // namespace
