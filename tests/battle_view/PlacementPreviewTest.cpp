// The placement previews and unit overlays on a running offline battle: ghosts, ranges, the cost
// overlay, placement timers and the followers' damage look.

#include "PlacementTestSupport.h"

#include "battle_core/backend/BackEnd.h"
#include "battle_core/units/UnitStateBase.h"
#include "battle_view/input/GhostFollowerUI.h"
#include "battle_view/scene/IBehaviourBase.h"
#include "battle_view/input/EffectRangeMarker.h"
#include "battle_view/units/UnitFactory.h"
#include "battle_view/units/UnitFollowerUI.h"
#include "battle_view/input/UnitGhost.h"
#include "battle_view/units/UnitMovement.h"
#include "battle_view/units/UnitPlacementUI.h"
#include "unit_models/ModelLoader.h"
#include "unit_models/UnitAnimator.h"
#include "unit_models/UnitVisualSettings.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace BattleViewTest;
using Modules::BattleView::GhostFollowerUI;
using Modules::BattleView::ITimerBehaviour;
using Modules::BattleView::SpecialRange;
using Modules::BattleView::UnitFollowerUI;
using Modules::BattleView::UnitGhost;
using Modules::BattleView::UnitPlacementUI;
using Modules::UnitModels::UnitAnimator;
using Modules::UnitModels::UnitMotionDescriptions;

// Start() has to run before any helper other than DisplayScale() and NewGhost() is of use, because
// the handler pointer stays null until the base fixture binds it to the loaded screen. The helpers
// look the objects up again on each call and cache nothing, so they show the state after the
// latest Frame().
class PlacementPreview : public PlacementFixture {
protected:
    UnitGhost& NewGhost() { return engine.CreateGameObject("Ghost").AddComponent<UnitGhost>(); }
    float DisplayScale() const { return Modules::BattleView::UnitMovement::Constants().SpecialRangeDispScale; }
    GhostFollowerUI& Follower() { return *handler->GhostFollower; }
    bool BadgeShown() { return Follower().CostImageObject->ActiveSelf(); }
    // The hash of the state on animator layer 0, comparable with the hashes GhostFollowerUI
    // publishes. The tests run a frame between changing the energy and reading this.
    int EnergyState() { return Follower().EnergyAnimator->GetCurrentAnimatorStateInfo(0).shortNameHash; }
};

// Setup receives only the card, yet it must pick up the motion name and time written here, so the
// settings object is the one the ghost looks up and not a private copy. That is why the old values
// are kept and put back.
TEST_F(PlacementPreview, AGhostFreezesItsSettingsPoseOrIdlingAndFacesItsSide) {
    Start();
    const core::CardDef& knight = KeptCard(2);
    const auto settings = Modules::UnitModels::ModelLoader::GetUnitVisualSettings(knight.DevUnitName);
    ASSERT_TRUE(settings);
    struct Case {
        const char* Motion;
        float Time;
        bool IsEnemy;
        const Modules::UnitModels::UnitMotionDescription* Expected;
        float ExpectedTime;
    };
    // A name that matches no motion falls back to Idling and also drops the fixed time, so 0.3
    // becomes 0. Attacking is found and keeps its 0.3.
    const Case cases[] = {{"", 0.3f, false, &UnitMotionDescriptions::Idling, 0},
                          {"NoSuchMotion", 0.3f, true, &UnitMotionDescriptions::Idling, 0},
                          {"Attacking", 0.3f, true, &UnitMotionDescriptions::Attacking, 0.3f}};
    const std::string name = settings->GhostMotionTargetName;
    const float time = settings->GhostMotionFixedTime;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Motion);
        settings->GhostMotionTargetName = c.Motion;
        settings->GhostMotionFixedTime = c.Time;
        UnitGhost& ghost = NewGhost();
        ghost.Setup(knight, c.IsEnemy, {0, 0});
        // Addresses are compared, not contents: the ghost has to refer to the shared description
        // itself.
        EXPECT_EQ(&ghost.GhostMotion(), c.Expected);
        EXPECT_EQ(ghost.GhostMotionStartTime(), c.ExpectedTime);
        UnitAnimator* animator = ghost.Animator();
        ASSERT_NE(animator, nullptr);
        EXPECT_EQ(animator->Alpha, 0.5f);
        // The own side looks along +x and the enemy along -x, given here as the angle the animator
        // derives from that direction.
        const float facing = UnitAnimator::CalcAngleFromBack({c.IsEnemy ? -1.0f : 1.0f, 0, 0});
        // The first pass checks the state straight after Setup, the second the state after hiding,
        // three frames and showing again. Hiding must therefore lose neither the motion nor the
        // facing.
        for (int shown = 0; shown < 2; ++shown) {
            EXPECT_TRUE(animator->IsPlaying(*c.Expected));
            EXPECT_FLOAT_EQ(animator->AngleFromBack(), facing);
            ghost.Hide();
            Frames(3);
            ghost.Show();
        }
        EXPECT_TRUE(ghost.IsVisible());
    }
    // Later set-ups of this unit read the same settings, so the edits must not outlive the test.
    settings->GhostMotionTargetName = name;
    settings->GhostMotionFixedTime = time;
}

TEST_F(PlacementPreview, ASecondGhostSetupOnlyLogs) {
    Start();
    UnitGhost& ghost = NewGhost();
    ghost.Setup(KeptCard(2), false, {1, 0});
    eng::GameObject* model = ghost.Model();
    // Emptied here so that the message found below can only come from the second Setup.
    log.clear();
    ghost.Setup(KeptCard(3), true, {0, 0});
    EXPECT_NE(std::find(log.begin(), log.end(), "Already setup."), log.end());
    // The card, the side and the model are all still those of the first call; the second one asked
    // for card 3 as an enemy.
    EXPECT_EQ(ghost.CardDef()->CardId, 2);
    EXPECT_FALSE(ghost.IsEnemy());
    EXPECT_EQ(ghost.Model(), model);
    // The offset applies to the position, not to the cell kept.
    ghost.SetPosition({30, 8});
    EXPECT_EQ(ghost.FieldPosition(), (FieldPosition{30, 8}));
    // The first Setup's offset of {1, 0} still counts: cell 30 plus 1 puts the model where cell 31
    // lies.
    EXPECT_EQ(ghost.GetTransform().LocalPosition(), screen->GetPositionConverter()->ToWorldPosition({31, 8}, {0, 0}));
}

// The range's look: a rectangle 9 cells across without a radius, a circle 2 R across with one,
// and for card 49 a rectangle R / 3 / 3 times as wide, set half R towards the enemy.
class PlacementRange : public PlacementPreview, public ::testing::WithParamInterface<int> {};

// The parameter is the local player's team. It decides which way along x the enemy lies, and so
// the sign of the offset of card 49.
TEST_P(PlacementRange, TheRangeTakesItsShapeAndOffsetFromTheCard) {
    const int seat = GetParam();
    Start({.SeatTeam = seat});
    SpecialRange& rangeTemplate = *handler->specialRangeTemplate;
    struct Case {
        std::int32_t CardId;
        std::int32_t Radius;
        bool Circle;
        float CellsX;
        float CellsY;
        float OffsetX;
    };
    // The first division is done in integers, 12 / 3 = 4, and only the second in floats, 4 / 3 =
    // 1.333. The rectangle thus comes out 9 * 1.333 = 12 cells wide and stays 9 high.
    const float wide = static_cast<float>(12 / 3) / 3;
    const float towards = seat == 0 ? 6.0f : -6.0f;
    const Case cases[] = {{1, 0, false, 9, 9, 0}, {1, 3, true, 6, 6, 0}, {49, 12, false, 9 * wide, 9, towards}};
    const Modules::BattleView::PositionConverter& converter = *screen->GetPositionConverter();
    for (const Case& c : cases) {
        // Card and radius packed into one number for the failure trace: 4912 is card 49 with
        // radius 12.
        SCOPED_TRACE(c.CardId * 100 + c.Radius);
        // KeptCard caches by card id and variant for the whole run. The variant text gives each
        // radius its own object, so overwriting AttackRadius does not touch the plain card that
        // other tests plant.
        core::CardDef& card = KeptCard(c.CardId, "radius " + std::to_string(c.Radius));
        card.AttackRadius = c.Radius;
        SpecialRange& range = engine.Instantiate(rangeTemplate, nullptr);
        range.Setup(card, {40, 10});
        EXPECT_EQ(range.ChosenTexture(), c.Circle ? rangeTemplate.TextureCircle : rangeTemplate.TextureRect);
        const eng::Vector3 scale = range.RangeGO->GetTransform().LocalScale();
        // Cells become world units through the cell size, and the display scale comes on top.
        // Width and height use different cell sizes, so a circle of 6 by 6 cells has unequal x and
        // y scales.
        EXPECT_NEAR(scale.x, c.CellsX * converter.CellWidth * DisplayScale(), 1e-4);
        EXPECT_NEAR(scale.y, c.CellsY * converter.CellHeight * DisplayScale(), 1e-4);
        EXPECT_FLOAT_EQ(range.OffsetInCell().x, c.OffsetX);
        range.SetPosition({40, 10});
        // The offset is handed over in cells and takes effect in the converter, which also applies
        // the seat's orientation.
        EXPECT_EQ(range.GetTransform().LocalPosition(), converter.ToWorldPosition({40, 10}, {c.OffsetX, 0}));
        // The template's texture stays for the next marker.
        EXPECT_EQ(rangeTemplate.RangeGO->GetComponent<eng::MeshRenderer>()->SharedMaterial()->MainTexture(), nullptr);
        engine.Destroy(range.GetGameObject());
    }
}

INSTANTIATE_TEST_SUITE_P(Seat, PlacementRange, ::testing::Values(0, 1));

// At cost 4 from energy 3 (the badge counting up): reaching 4 completes and hides the badge once
// the next point is 0.2 charged, passing it hides the badge at once.
TEST_F(PlacementPreview, TheCostBadgeFollowsTheEnergyAgainstTheCost) {
    Start({.Speed = 1});
    GhostFollowerUI& follower = Follower();
    for (const std::int32_t reached : {4, 5}) {
        SCOPED_TRACE(reached);
        // A point has just been gained, so the next one is far off. A late start could add a point
        // between the frames below and spoil the exact texts, or already be past the 0.2 at which
        // a completed badge hides.
        WaitForProgress(0.0f, 0.05f);
        Local().Energy.CurrentEnergy = 3;
        // The arguments are the cost and the card id. In the second round this also has to bring
        // back the badge that the first round left hidden.
        follower.Setup(4, 12);
        EXPECT_TRUE(BadgeShown());
        Frame();
        EXPECT_EQ(EnergyState(), GhostFollowerUI::CountUpAnimationHash);
        EXPECT_EQ(follower.EnergyText->GetText(), "3");
        EXPECT_TRUE(BadgeShown());
        Local().Energy.CurrentEnergy = reached;
        Frame();
        EXPECT_EQ(EnergyState(), GhostFollowerUI::CompleteAnimationHash);
        EXPECT_EQ(follower.EnergyText->GetText(), std::to_string(reached));
        // Reaching the cost exactly keeps the badge up while the charge is at most 0.2, checked
        // before each frame. With 5 the loop is skipped and the badge must already be gone. The
        // cap of 200 frames stops a charge that stands still from hanging the test.
        if (reached == 4) {
            int frames = 0;
            while (Local().Energy.IncrementationProgress() <= 0.2f && frames++ < 200) {
                EXPECT_TRUE(BadgeShown());
                Frame();
            }
        }
        EXPECT_FALSE(BadgeShown());
    }
}

TEST_F(PlacementPreview, OnlyCardFourShowsAnArrowUpBelowRowNineteenAndDownFromIt) {
    Start();
    GhostFollowerUI& follower = Follower();
    follower.Setup(3, 4);
    eng::GameObject& arrow = *follower.DirectionArrowObject;
    EXPECT_TRUE(arrow.ActiveSelf());
    struct Case {
        std::int32_t Row;
        float Z;
    };
    // Rows 18 and 19 sit on either side of the switch; 1 and 36 are the far ends.
    for (const Case c : {Case{18, 0}, Case{19, 180}, Case{1, 0}, Case{36, 180}}) {
        follower.UpdatePostion({40, c.Row});
        // Adding 360 before the remainder folds a negative angle into the positive range: -180
        // becomes 180, and 360 becomes 0.
        EXPECT_NEAR(std::fmod(arrow.GetTransform().LocalEulerAngles().z + 360, 360), c.Z, 1e-3) << c.Row;
    }
    follower.Setup(3, 2);
    EXPECT_FALSE(arrow.ActiveSelf());
}

// A timer source whose progress and side are plain fields. The timer only sees the interface, so a
// test moves it by writing Progress and running a frame, with no unit involved.
class TimerSource : public eng::Cloneable<TimerSource>, public ITimerBehaviour {
public:
    eng::Transform* TimerPosition() override { return &GetTransform(); }
    float TimerProgress() override { return Progress; }
    bool IsEnemy() const override { return Enemy; }
    float Progress = 0;
    bool Enemy = false;
};

TEST_F(PlacementPreview, APlacementTimerFillsWithItsSourceAndGoesHomeInTheFrameItEnds) {
    Start();
    Modules::ComponentPool<UnitPlacementUI>& pool = *screen->unitFactory->PlacementTimerPool();
    for (const bool enemy : {false, true}) {
        SCOPED_TRACE(enemy);
        auto& source = engine.CreateGameObject("Source").AddComponent<TimerSource>();
        source.Enemy = enemy;
        // Counted before the timer is taken, so that one fewer means in use and the same number
        // means returned. The check for one fewer needs at least one idle timer at this point.
        const int idle = pool.IdleCount();
        // PlayCount adds up everything since the last clearing; without this the second side would
        // also count the first side's sounds.
        audioBackend.ClearPlayed();
        UnitPlacementUI* timer = screen->unitFactory->CreateTimer(source);
        ASSERT_NE(timer, nullptr);
        EXPECT_EQ(PlayCount("Se_Battle_IdlingStart"), 1);
        EXPECT_EQ(timer->placementTimerProgress->GetColor(), enemy ? timer->placementTimerColorRight : timer->placementTimerColorLeft);
        source.Progress = 0.4f;
        Frame();
        EXPECT_FLOAT_EQ(timer->placementTimerProgress->FillAmount(), 0.4f);
        EXPECT_EQ(pool.IdleCount(), idle - 1);
        // One frame at full progress has to do everything: return the timer, play the end sound
        // and let go of the start sound. The pointer can still be read afterwards because the pool
        // keeps the object.
        source.Progress = 1;
        Frame();
        EXPECT_EQ(pool.IdleCount(), idle);
        EXPECT_EQ(PlayCount("Se_Battle_IdlingEnd"), 1);
        EXPECT_FALSE(timer->HoldsStartSound());
    }
}

TEST_F(PlacementPreview, AFollowerLooksDamagedOnlyBetweenZeroAndFullHitPoints) {
    Start();
    ASSERT_NE(Plant(IsGroundUnit), nullptr);
    Local().Energy.CurrentEnergy = 10;
    Drop(OwnCell());
    UnitFollowerUI* follower = nullptr;
    core::UnitStateBase* state = nullptr;
    Modules::BattleView::UnitBehaviourBase* view = nullptr;
    // The unit's view appears some frames after the drop, so frames run until one is found, 400 at
    // most. The lambda visits every view, and its null check keeps the first match. Views without
    // a state or with another kind of follower are passed over.
    for (int i = 0; i < 400 && follower == nullptr; ++i) {
        Frame();
        screen->ForEachUnitView([&](std::int32_t, Modules::BattleView::UnitBehaviourBase& candidate) {
            auto* display = dynamic_cast<UnitFollowerUI*>(candidate.FollowerUI());
            if (follower == nullptr && display != nullptr && candidate.UnitState() != nullptr) {
                follower = display;
                state = candidate.UnitState();
                view = &candidate;
            }
        });
    }
    ASSERT_NE(follower, nullptr);
    eng::GameObject& shown = engine.CreateGameObject("DamagedLook");
    eng::GameObject& hidden = engine.CreateGameObject("FreshLook");
    // Two objects of the test's own join the lists, so the switching can be watched whatever the
    // unit's model brings along.
    follower->_damageShowGOs.emplace_back(&shown);
    follower->_damageHideGOs.emplace_back(&hidden);
    const std::int32_t max = state->MaxHitPoint();
    const std::int32_t hitPoint = state->HitPoint;
    // Binding starts from the damaged look (the templates' own) and settles an undamaged unit.
    for (const std::int32_t hp : {max, 0}) {
        SCOPED_TRACE(hp);
        // Set to the opposite of the expected look, so the checks fail if binding leaves the
        // objects alone.
        shown.SetActive(true);
        hidden.SetActive(false);
        state->HitPoint = hp;
        follower->SetupBehaviour(view);
        EXPECT_FALSE(follower->Damaged());
        EXPECT_FALSE(shown.ActiveSelf());
        EXPECT_TRUE(hidden.ActiveSelf());
    }
    // Each frame follows the hit points; only a change switches the objects.
    struct Case {
        std::int32_t HitPoint;
        bool Damaged;
    };
    // max - 1 and 1 are the two ends of the damaged range. Going back to max must clear the look,
    // and max / 2 must bring it on again.
    for (const Case c : {Case{max, false}, Case{max - 1, true}, Case{1, true}, Case{max, false}, Case{max / 2, true}}) {
        SCOPED_TRACE(c.HitPoint);
        state->HitPoint = c.HitPoint;
        Frame();
        EXPECT_EQ(follower->Damaged(), c.Damaged);
        EXPECT_EQ(shown.ActiveSelf(), c.Damaged);
        EXPECT_EQ(hidden.ActiveSelf(), !c.Damaged);
    }
    state->HitPoint = hitPoint;
}

}  // namespace
