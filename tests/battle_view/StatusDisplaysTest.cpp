/*
 * Tests the status displays without a battle. Two subclasses feed energy or points held by the
 * test into the real displays, which are built by hand from game objects, labels and sliders on a
 * small engine with a manual clock. A test runs a frame, calls Setup, then changes the held values
 * and reads the display back frame by frame. The fine gauge, the queue entries with their pool and
 * the clock text are static calculations, so their tests need no engine.
 */
#include "battle_core/backend/BattlePools.h"
#include "battle_core/control/BattleManager.h"
#include "battle_core/cards/Energy.h"
#include "battle_view/hud/BattlePointHUD.h"
#include "battle_view/scene/BattleSceneServices.h"
#include "battle_view/hud/EnergyHUD.h"
#include "battle_view/hud/RemainingTimeHUD.h"
#include "foundation/Clock.h"
#include "frame/SmallWidgets.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/anim/Animator.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Widgets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>
#include <optional>
#include <utility>

namespace BattleViewTest {
namespace {

namespace eng = Platform::Engine;
namespace core = Modules::BattleCore;
// Both constants describe one frame, in ticks for the clock and in seconds for the engine. Change
// them together, or the two times drift apart.
constexpr std::int64_t FrameTicks = 166'667;
constexpr float FrameSeconds = 1.0f / 60;

using Modules::BattleView::BattlePointHUD;
using Modules::BattleView::BattleSceneServices;
using Modules::BattleView::EnergyHUD;
using Modules::BattleView::OthersEnergyHUD;
using Modules::BattleView::RemainingTimeHUD;
using Modules::Common::MaskSlider;

// ---- Without a battle: the displays read a meter or points the test holds.

class EnergyProbe : public eng::Cloneable<EnergyProbe, EnergyHUD> {
public:
    // Replaces the lookup of a battle's player, so the display reads the meter below on every
    // update.
    core::Energy* MyEnergy() const override { return &meter; }
    // Mutable because MyEnergy is const and still hands out a pointer to non-const energy.
    mutable core::Energy meter;
    std::vector<std::string> sounds;

protected:
    // Records the sound ids in order instead of playing them, so a test can check which were asked
    // for and how often.
    void PlaySound(std::string_view id) override { sounds.emplace_back(id); }
};

// A point meter whose current points are the pair set by the test, the player's first and the
// enemy's second. The optional is always filled, so the meter finds points although no battle
// runs.
class PointProbe : public eng::Cloneable<PointProbe, BattlePointHUD> {
public:
    std::pair<std::int32_t, std::int32_t> points{0, 0};

protected:
    std::optional<std::pair<std::int32_t, std::int32_t>> CurrentPoints() const override { return points; }
};

// Builds a controller with one layer of named states and nothing else in them. That is enough to
// play a state by name and to recognise it by its hash.
std::shared_ptr<const eng::AnimatorController> States(std::initializer_list<const char*> names) {
    auto controller = std::make_shared<eng::AnimatorController>();
    eng::AnimatorLayerData layer;
    for (const char* name : names) {
        eng::AnimatorStateData state;
        state.name = name;
        layer.states.push_back(std::move(state));
    }
    controller->layers.push_back(std::move(layer));
    return controller;
}

class StatusDisplays : public ::testing::Test {
protected:
    StatusDisplays() {
        engine.RegisterScene("Root", [](eng::Engine&, eng::Scene&) {});
        engine.Boot();
    }
    // The scene services are shared between tests. One test binds a callback that refers to a
    // local vector, and without this reset the callback would outlive it.
    ~StatusDisplays() override { BattleSceneServices::Reset(); }
    void Frame() {
        // The clock moves first, so that the engine step already sees the new time.
        clock.Advance(Modules::Common::TimeSpan(FrameTicks));
        engine.Step(FrameSeconds);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            Frame();
        }
    }
    eng::GameObject& Child(eng::GameObject& parent, const char* name) {
        eng::GameObject& object = engine.CreateGameObject(name, &parent.GetTransform());
        object.AddComponent<eng::RectTransform>();
        return object;
    }
    EnergyProbe& MakeEnergy() {
        eng::GameObject& object = engine.CreateGameObject("Energy");
        object.AddComponent<eng::RectTransform>();
        object.AddComponent<eng::Animator>().SetController(States({"Idling", "Full"}));
        auto& hud = object.AddComponent<EnergyProbe>();
        auto& fine = Child(object, "Fine").AddComponent<MaskSlider>();
        // With these two maxima and a meter of ten points, one point is 100 units on the fine
        // gauge and 1 unit on the whole-points gauge, whose value therefore reads directly as
        // points.
        fine.MaxValue = 1000;
        auto& whole = Child(object, "Whole").AddComponent<MaskSlider>();
        whole.MaxValue = 10;
        hud.energySliderNonInteger = &fine;
        hud.energySliderInteger = &whole;
        hud.energyCountText = &Child(object, "Count").AddComponent<eng::Text>();
        // Both curves last a quarter of a second, which is 15 frames here: one frame lands in
        // between, and the 20 frames the tests wait outlast the animation.
        hud._gainAnimeCurve = eng::AnimationCurve::Linear(0, 0, 0.25f, 1);
        hud._useAnimeCurve = eng::AnimationCurve::Linear(0, 0, 0.25f, 1);
        return hud;
    }
    PointProbe& MakePoints() {
        eng::GameObject& object = engine.CreateGameObject("Points");
        object.AddComponent<eng::RectTransform>();
        object.AddComponent<eng::Animator>().SetController(States({"Idle", "PopPlayer", "PopEnemy"}));
        auto& hud = object.AddComponent<PointProbe>();
        auto slider = [&](const char* name) {
            eng::GameObject& bar = Child(object, name);
            // The meter takes its width from the sliders. A width of 100 puts the mark between -50
            // and 50, so its place is easy to work out from the share.
            bar.GetComponent<eng::RectTransform>()->SetSizeDelta({100, 4});
            return &bar.AddComponent<eng::Slider>();
        };
        hud.playerPointSlider = slider("Player");
        hud.enemyPointSlider = slider("Enemy");
        hud.playerPointSliderPreliminary = slider("PlayerPreliminary");
        hud.enemyPointSliderPreliminary = slider("EnemyPreliminary");
        hud.playerPointText = &Child(object, "PlayerText").AddComponent<eng::Text>();
        hud.enemyPointText = &Child(object, "EnemyText").AddComponent<eng::Text>();
        eng::GameObject& mark = Child(object, "Mark");
        // A height other than 0 lets the test notice a mark whose y is overwritten when x moves.
        mark.GetComponent<eng::RectTransform>()->SetAnchoredPosition({7, 3});
        hud.indicatorImage = &mark.AddComponent<eng::Image>();
        for (std::size_t i = 0; i < 3; ++i) {
            hud.indicatorSprites[i] = std::make_shared<eng::Sprite>();
            hud.indicatorSprites[i]->name = std::to_string(i);
        }
        hud.indicatorImage->SetSprite(hud.indicatorSprites[0]);
        hud.pointAnimationCurve = eng::AnimationCurve::Linear(0, 0, 0.5f, 1);
        hud.pointAnimationStartDifference = 5;
        return hud;
    }
    static std::string StateOf(const eng::Component& hud) {
        // A hash cannot be turned back into a name, so it is compared with the hash of each state
        // the tests use; any other state gives "?".
        const int hash = hud.GetComponent<eng::Animator>()->GetCurrentAnimatorStateInfo(0).shortNameHash;
        for (const char* name : {"Idling", "Full", "Idle", "PopPlayer", "PopEnemy"}) {
            if (hash == eng::Animator::StringToHash(name)) {
                return name;
            }
        }
        return "?";
    }

    // The engine is constructed with this clock, so the clock must stay declared first: members
    // are built in this order and destroyed in reverse.
    Modules::Common::ManualClock clock;
    eng::Engine engine{clock};
};

TEST(EnergyGauge, TheFineGaugeCutsTheChargeToAWholeUnitBeforeAddingThePoints) {
    struct Case {
        float MaxValue;
        std::int32_t Current, Max;
        float Progress, Expected;
    };
    // First case: one of ten points is worth 100 units, the charge of 0.257 gives 25.7 and is cut
    // to 25, and four points add 400, so 425. On a gauge of 10 a point is 1 unit, so a charge of
    // 0.9 is cut to 0 and only the 3 points show.
    for (const Case c : {
             Case{1000, 4, 10, 0.257f, 425},
             Case{1000, 0, 10, 0.999f, 99},
             Case{1000, 10, 10, 0, 1000},
             Case{10, 3, 10, 0.9f, 3},
         }) {
        SCOPED_TRACE(testing::Message() << c.Current << "/" << c.Max << " at " << c.Progress);
        EXPECT_EQ(EnergyHUD::FineGaugeValue(c.MaxValue, c.Current, c.Max, c.Progress), c.Expected);
    }
}

TEST_F(StatusDisplays, FullEnergyPlaysFullAndItsSoundSpendingPlaysTheOtherAndTheGaugeFollowsItsCurves) {
    // Setup behaves as the test expects only when no battle exists, so a manager left by another
    // test is reported here first.
    ASSERT_EQ(core::BattleManager::Instance(), nullptr) << "no battle runs, so the display is ready once set up";
    EnergyProbe& hud = MakeEnergy();
    hud.meter.CurrentEnergy = 3;
    Frame();
    hud.Setup();
    EXPECT_EQ(hud.energySliderInteger->Value(), 3) << "set-up shows the points without animation";
    Frame();
    EXPECT_EQ(hud.energyCountText->GetText(), "3");
    // Forgets whatever set-up played, so the next comparison sees the sound of the gain alone.
    hud.sounds.clear();

    hud.meter.CurrentEnergy = 10;
    Frame();
    EXPECT_EQ(hud.sounds, (std::vector<std::string>{"Se_Battle_MagicPoint1"}));
    EXPECT_EQ(StateOf(hud), "Full");
    EXPECT_EQ(hud.energyCountText->GetText(), "10");
    EXPECT_EQ(hud.energySliderNonInteger->Value(), 1000);
    EXPECT_EQ(hud.energySliderInteger->Value(), 3) << "the gain starts from the gauge as shown";
    // The gauge begins to move one frame after the change was noticed; the frame of the change
    // itself still shows 3.
    Frame();
    const float halfway = hud.energySliderInteger->Value();
    EXPECT_GT(halfway, 3);
    EXPECT_LT(halfway, 10) << "the whole-points gauge runs along the gain curve";
    Frames(20);
    EXPECT_EQ(hud.energySliderInteger->Value(), 10);
    EXPECT_EQ(hud.sounds.size(), 1u) << "an unchanged meter plays nothing";

    hud.sounds.clear();
    hud.meter.CurrentEnergy = 4;
    Frame();
    EXPECT_EQ(hud.sounds, (std::vector<std::string>{"Se_Battle_MagicPoint0"}));
    EXPECT_EQ(StateOf(hud), "Idling");
    Frame();
    EXPECT_GT(hud.energySliderInteger->Value(), 4);
    EXPECT_LT(hud.energySliderInteger->Value(), 10);
    Frames(20);
    EXPECT_EQ(hud.energySliderInteger->Value(), 4);

    // A gain short of the maximum does not play "Full".
    hud.meter.CurrentEnergy = 6;
    Frame();
    EXPECT_EQ(StateOf(hud), "Idling");

    // The count is written only when it changes.
    hud.energyCountText->SetText("kept");
    // The energy stays at 6 during these frames, so a display that rewrote its count each time
    // would replace the marker.
    Frames(3);
    EXPECT_EQ(hud.energyCountText->GetText(), "kept");
}

TEST_F(StatusDisplays, AnotherPlayersGaugeWithoutAPlayerShowsNothing) {
    eng::GameObject& object = engine.CreateGameObject("Others");
    auto& hud = object.AddComponent<OthersEnergyHUD>();
    hud.energyCountText = &Child(object, "Count").AddComponent<eng::Text>();
    Frame();
    hud.Setup();
    Frames(3);
    // An index of -1 means that no player is assigned. MyEnergy then gives nullptr, and the frames
    // above show that the display copes with it and leaves its text empty.
    EXPECT_EQ(hud.PlayerIndex, -1);
    EXPECT_EQ(hud.MyEnergy(), nullptr);
    EXPECT_EQ(hud.energyCountText->GetText(), "");
}

TEST(BattlePointQueue, ABigUnequalChangeAnimatesFromTheOldShareAndASmallOrEqualOneShowsAtOnce) {
    struct Case {
        std::int32_t LastPlayer, LastEnemy, Player, Enemy;
        bool Animated;
        std::int32_t PlayerStart, EnemyStart;
    };
    // From 20:20 to 30:22 the changes are 10 and 2. The new total is 52 and the player's old share
    // one half, so the player starts at 26, while the enemy starts at its final 22. Changes of 3
    // and 0, or 3 and 4, stay under the start difference of 5 and are not animated; for such cases
    // the two start columns are not checked.
    for (const Case c : {
             Case{10, 10, 13, 10, false, 0, 0},
             Case{10, 10, 13, 14, false, 0, 0},
             // 10 against 2: the larger side starts from the new total split by the old shares.
             Case{20, 20, 30, 22, true, 26, 22},
             Case{20, 20, 22, 30, true, 22, 26},
             // No old points: the share is 0.
             Case{0, 0, 10, 2, true, 0, 2},
             // Equal changes never animate, however large.
             Case{0, 0, 100, 100, false, 0, 0},
             Case{50, 0, 250, 200, false, 0, 0},
         }) {
        SCOPED_TRACE(testing::Message() << c.LastPlayer << ":" << c.LastEnemy << " -> " << c.Player << ":" << c.Enemy);
        BattlePointHUD::Queue entry;
        BattlePointHUD::FillQueue(entry, c.LastPlayer, c.LastEnemy, c.Player, c.Enemy, 5, 0.5f);
        EXPECT_EQ(entry.TotalPoint, c.Player + c.Enemy);
        EXPECT_EQ(entry.AnimationPoint.Enable, c.Animated);
        if (c.Animated) {
            EXPECT_EQ(entry.AnimationPoint.PlayerPointStart, c.PlayerStart);
            EXPECT_EQ(entry.AnimationPoint.EnemyPointStart, c.EnemyStart);
            EXPECT_EQ(entry.AnimationPoint.PlayerPointEnd, c.Player);
            EXPECT_EQ(entry.AnimationPoint.EnemyPointEnd, c.Enemy);
            EXPECT_EQ(entry.AnimationPoint.Duration, 0.5f);
            EXPECT_EQ(entry.AnimationPoint.DurationCnt, 0);
        }
    }
}

TEST(BattlePointQueue, ThePoolHandsOutItsFirstEntryWithItsOldValues) {
    // The pool is static, so entries left by other tests are dropped before the order is checked.
    BattlePointHUD::Queue::PoolClear();
    auto first = BattlePointHUD::Queue::Get();
    first->PlayerPoint = 11;
    auto second = BattlePointHUD::Queue::Get();
    second->PlayerPoint = 22;
    BattlePointHUD::Queue::Set(std::move(first));
    BattlePointHUD::Queue::Set(std::move(second));
    // The entry returned first comes out first, and still with its 11: Get does not reset
    // anything, so whoever takes an entry must fill it. The one taken here is not given back,
    // which leaves one in the pool.
    EXPECT_EQ(BattlePointHUD::Queue::Get()->PlayerPoint, 11);
    EXPECT_EQ(BattlePointHUD::Queue::PoolCount(), 1u);
    BattlePointHUD::Queue::PoolClear();
    EXPECT_EQ(BattlePointHUD::Queue::Get()->PlayerPoint, 0);
}

TEST_F(StatusDisplays, TheMarkSitsAtTheShareOfTheMeterAndChangesPictureOnlyWithTheLeader) {
    PointProbe& hud = MakePoints();
    Frame();
    hud.Setup();
    EXPECT_EQ(hud.pointMeterWidth, 100);
    auto* mark = hud.indicatorImage->GetRectTransform();
    struct Case {
        std::int32_t Player, Enemy;
        float Share, MarkX;
        std::int32_t Picture;
    };
    // The mark sits at share times 100 minus 50: 70 of 100 gives 20, and an even score gives 0.
    // Without any points the share is 0 and not a division by zero, so the mark is at the left
    // end. Picture 0 stands for a tie, 1 for the player leading and 2 for the enemy.
    for (const Case c : {
             Case{0, 0, 0, -50, 0},
             Case{70, 30, 0.7f, 20, 1},
             Case{50, 50, 0.5f, 0, 0},
             Case{30, 70, 0.3f, -20, 2},
             Case{0, 250, 0, -50, 2},
         }) {
        SCOPED_TRACE(testing::Message() << c.Player << ":" << c.Enemy);
        // The same points are passed twice, so the main and the preliminary gauge have to show the
        // same share.
        hud.RefreshHUD(c.Player, c.Enemy, c.Player, c.Enemy, c.Player + c.Enemy);
        EXPECT_FLOAT_EQ(hud.playerPointSlider->Value(), c.Share);
        EXPECT_FLOAT_EQ(hud.playerPointSliderPreliminary->Value(), c.Share);
        EXPECT_FLOAT_EQ(mark->AnchoredPosition().x, c.MarkX);
        EXPECT_EQ(mark->AnchoredPosition().y, 3) << "only x moves";
        EXPECT_EQ(hud.LastIndicatorNo(), c.Picture);
        EXPECT_EQ(hud.indicatorImage->GetSprite(), hud.indicatorSprites[static_cast<std::size_t>(c.Picture)]);
        EXPECT_EQ(hud.playerPointText->GetText(), Modules::BattleCore::BattlePools::IntToString(c.Player));
        EXPECT_EQ(hud.enemyPointText->GetText(), Modules::BattleCore::BattlePools::IntToString(c.Enemy));
    }
    // The same leader again leaves the picture alone.
    hud.indicatorImage->SetSprite(nullptr);
    hud.RefreshHUD(10, 90, 10, 90, 100);
    EXPECT_EQ(hud.indicatorImage->GetSprite(), nullptr);
}

TEST_F(StatusDisplays, AnAnimatedChangeHoldsTheLaterOnesBackAndAtMostOneEntryEndsAFrame) {
    std::vector<int> reported;
    // Collects one report of the player's points for each entry the meter finishes.
    BattleSceneServices::Current().OnPlayerPointUpdate = [&reported](int points) { reported.push_back(points); };
    PointProbe& hud = MakePoints();
    Frame();
    hud.Setup();
    EXPECT_EQ(hud.playerPointText->GetText(), "0");

    // 3 against 0 with a start difference of 5: shown in the same frame.
    hud.points = {3, 0};
    Frame();
    EXPECT_EQ(hud.playerPointText->GetText(), "3");
    EXPECT_EQ(hud.QueueCount(), 0u);

    // 10 against 2 animates; the next change waits behind it.
    hud.points = {13, 2};
    Frame();
    EXPECT_EQ(hud.QueueCount(), 1u);
    const std::string during = hud.playerPointText->GetText();
    EXPECT_NE(during, "13");
    hud.points = {13, 3};
    Frame();
    EXPECT_EQ(hud.QueueCount(), 2u);
    // The total is still 15, that of the entry being animated, although the points now add up to
    // 16; only the enemy's 3 is already the new value.
    EXPECT_EQ(hud.enemyPointSliderPreliminary->Value(), 3.0f / 15) << "the preliminary gauges show the current points";
    int frames = 0;
    // The curve takes half a second, about 30 frames. The limit of 100 keeps an entry that never
    // ends from hanging the test.
    while (hud.QueueCount() == 2 && frames < 100) {
        Frame();
        ++frames;
    }
    EXPECT_EQ(hud.playerPointText->GetText(), "13");
    EXPECT_EQ(hud.enemyPointText->GetText(), "2") << "the animated entry ends alone in its frame";
    EXPECT_EQ(hud.QueueCount(), 1u);
    Frame();
    EXPECT_EQ(hud.enemyPointText->GetText(), "3");
    EXPECT_EQ(hud.QueueCount(), 0u);
    // The last 13 comes from the change to 13:3: an entry reports when it ends even if only the
    // enemy's points moved.
    EXPECT_EQ(reported, (std::vector<int>{3, 13, 13}));

    // A forced update drops the queue and shows the points at once.
    hud.points = {40, 3};
    Frame();
    EXPECT_EQ(hud.QueueCount(), 1u);
    hud.UpdateHUD(true);
    EXPECT_EQ(hud.QueueCount(), 0u);
    EXPECT_EQ(hud.playerPointText->GetText(), "40");
}

TEST(RemainingTimeClock, WholeSecondsOfTheRemainingTurnsFromTheSharedTable) {
    struct Case {
        std::int32_t Turns;
        const char* Text;
    };
    // A second is 100 turns and a started one is cut off: 5999 turns give 59 seconds, 6100 give 61
    // and so "1:01". 18100 turns are 181 seconds, one past the table, and -100 are -1, so both
    // show dashes.
    for (const Case c : {
             Case{18000, "3:00"},
             Case{5999, "0:59"},
             Case{6000, "1:00"},
             Case{6100, "1:01"},
             Case{99, "0:00"},
             Case{0, "0:00"},
             // Outside 0 to 180 seconds.
             Case{18100, "--:--"},
             Case{-100, "--:--"},
         }) {
        SCOPED_TRACE(c.Turns);
        EXPECT_EQ(RemainingTimeHUD::TextOfSeconds(RemainingTimeHUD::WholeSeconds(c.Turns)), c.Text);
    }
    const auto& table = RemainingTimeHUD::RemainingTimeToString();
    // 0 to 180 seconds with both ends included makes 181 entries, and the seconds serve directly
    // as the index.
    EXPECT_EQ(table.size(), 181u);
    EXPECT_EQ(table[0], "0:00");
    EXPECT_EQ(table[180], "3:00");
    EXPECT_EQ(&table, &RemainingTimeHUD::RemainingTimeToString()) << "one table for every clock";
}

}  // namespace
}  // namespace BattleViewTest
