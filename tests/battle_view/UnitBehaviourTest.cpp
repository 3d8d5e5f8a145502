/*
 * Drives unit views with hand-made back-end messages and checks what shows: state, motion,
 * position, tint, camera shake and death. In the UnitViews tests the turn is a plain variable, so
 * a test decides how late a message is or how much of a walk has passed. Send only queues a
 * message; the view handles it in the next Frame, so checks on its effect come after one. The
 * whole-battle tests let a battle run instead and compare the views with the back end frame by
 * frame.
 */
#include "BattleSceneFixture.h"

#include "battle_core/backend/BattleCoreConstants.h"
#include "battle_core/cards/CardDef.h"
#include "battle_core/units/FortStateBase.h"
#include "battle_core/units/UnitStateBase.h"
#include "battle_interface/BackEndMessages.h"
#include "battle_interface/BattleInterfaceUtilities.h"
#include "battle_view/scene/BattleViewTime.h"
#include "battle_view/field/CameraController.h"
#include "battle_view/items/BulletBehaviour.h"
#include "battle_view/items/SpellBehaviourBase.h"
#include "battle_view/scene/PositionConverter.h"
#include "battle_view/units/CardFollowerUIBase.h"
#include "battle_view/units/UnitBehaviourState.h"
#include "battle_view/units/UnitMovement.h"
#include "platform/engine/Transform.h"
#include "platform/engine/ui/RectTransform.h"
#include "unit_models/BlastEffect.h"
#include "unit_models/UnitAnimator.h"
#include "unit_models/UnitEffectedColor.h"

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace BattleViewTest {
namespace {

namespace msg = Modules::BattleInterface::BackEndMessages;
using Modules::BattleInterface::BackEndMessagePtr;
using Modules::BattleInterface::BattleInterfaceUtilities;
using Modules::BattleInterface::FieldPosition;
using Modules::BattleView::BattleViewTime;
using Modules::BattleView::CameraController;
using Modules::BattleView::States;
using Modules::BattleView::UnitMovement;
using Modules::UnitModels::UnitAnimator;
using Modules::UnitModels::UnitMotionDescriptions;

// The tolerance holds for each axis by itself, not for the distance between the points, and a
// failure shows which axis is off.
void ExpectNear(eng::Vector3 actual, eng::Vector3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// A set-up battle that has not started, with the views' clock on a turn the test sets. The view
// under test is a plain unit's bound to the first tower's unit (towers have views of their own
// that neither walk nor take attack states): its model has every motion, the walks with root
// movement.
class UnitViews : public BattleSceneFixture {
protected:
    void SetUp() override {
        LoadAndSetup({}, false);
        if (HasFatalFailure()) {
            return;
        }
        // The lambda reads the member at each call, so assigning to turn moves the views' clock.
        // The source outlives the test and captures this, which is why TearDown has to clear it.
        BattleViewTime::SetTurnSource([this] { return turn; });
        UnitBehaviourBase* tower = nullptr;
        screen->ForEachUnitView([&](std::int32_t id, UnitBehaviourBase& v) {
            if (tower == nullptr) {
                tower = &v;
                summonId = id;
            }
        });
        ASSERT_NE(tower, nullptr);
        // Team and position are read from the tower first, because its view is terminated before
        // the message that needs them is built.
        const std::int32_t teamId = tower->TeamId();
        const FieldPosition position = tower->UnitState()->Position();
        // Frees the summon id, which CreateUnit then takes over for the plain unit. From here on
        // tower serves only as an address to compare with.
        tower->OnTerminate(true);
        screen->OnBackEndMessage(BackEndMessagePtr(
            msg::CreateUnit::Create(manager->Pools(), 1, -1, summonId, 1, 0, teamId, "Test", "Knight", position).release()));
        view = screen->FindUnitBehaviour(summonId);
        ASSERT_NE(view, nullptr);
        // Finding a view under the id is not enough: it has to be the new one, not the tower's.
        ASSERT_NE(view, tower);
        ASSERT_NE(view->GetUnitAnimator(), nullptr);
        ASSERT_NE(view->Movement(), nullptr);
        animator = view->GetUnitAnimator();
    }
    void TearDown() override { BattleViewTime::SetTurnSource({}); }

    template <class M, class... A>
    void Send(A... args) {
        // release() passes the message on from the pointer that Create returned to the
        // BackEndMessagePtr given to the view.
        view->OnMessage(BackEndMessagePtr(M::Create(manager->Pools(), args...).release()));
    }
    // The transform that walks, jumps and slides are judged by: tests write its local position to
    // place the model and read it back after a frame.
    eng::Transform& Root() { return *view->UnitObject()->RootTrns(); }
    // normalizedTime counts in lengths of the motion, so a quarter of a 2-second motion comes out
    // as 0.5 seconds.
    float LayerTime() const {
        const eng::AnimatorStateInfo info = animator->GetCurrentAnimatorStateInfo(0);
        return info.normalizedTime * info.length;
    }
    // The speed fitted to a walk is an animator parameter. It is separate from the animator's own
    // Speed(), which is 0 during a stun or a knock-back.
    float PlaySpeed(const Modules::UnitModels::UnitMotionDescription& motion) const {
        return animator->CachedAnimator()->GetFloat(view->Settings()->GetMovingSettings(motion)->MotionPlaySpeedParamHash);
    }

    // Well above 0, so that a test can send messages from earlier turns.
    std::int32_t turn = 1000;
    UnitBehaviourBase* view = nullptr;
    UnitAnimator* animator = nullptr;
    std::int32_t summonId = -1;
};

TEST_F(UnitViews, MessagesOfOneFrameEnterAndLeaveTheirStatesAndOnlyTheLastIsUpdated) {
    const FieldPosition a{20, 10}, b{21, 10}, c{22, 10}, d{23, 10};
    UnitMovement& movement = *view->Movement();
    // This walk gets a frame of its own and really starts a movement, so that the messages below
    // have one to stop.
    Send<msg::Moving>(turn, summonId, 100, a, b, false, false, false);
    Frame();
    // rfind from position 0 can match only at the very start, which makes this a prefix test.
    ASSERT_EQ(view->ToString().rfind("Moving To=<", 0), 0u) << view->ToString();
    ASSERT_TRUE(movement.IsMoving());
    ASSERT_EQ(movement.StartedCount(), 1u);

    Send<msg::Moving>(turn, summonId, 100, b, c, false, false, false);
    Send<msg::Moving>(turn, summonId, 100, c, d, false, false, false);
    Send<msg::Stay>(turn, summonId);
    // Taken after the three sends and before the frame, so the difference below counts what the
    // frame handled.
    const std::size_t handled = view->HandledCount();
    Frame();
    EXPECT_EQ(view->HandledCount(), handled + 3);
    EXPECT_EQ(view->ToString(), "Stay");
    // Neither moving state started a movement; leaving stopped the one that ran.
    EXPECT_EQ(movement.StartedCount(), 1u);
    EXPECT_FALSE(movement.IsMoving());
    EXPECT_EQ(movement.Strategy(), nullptr);
    EXPECT_TRUE(animator->IsPlaying(UnitMotionDescriptions::Stay));
    // Every moving state went back to its pool.
    auto& pool = States::Moving::Pool();
    // The free count equals the created count only when no moving state is still out; one that was
    // passed through and not returned would leave it short.
    EXPECT_EQ(pool.GetCount(), pool.CreatedCount());
}

TEST_F(UnitViews, AnAttackThatArrivesLateStartsItsMotionByTheTimeThatHasPassed) {
    const FieldPosition own = view->UnitState()->Position();
    Send<msg::AttackStart>(turn, summonId, 0, 1.0f, own);
    Frame();
    ASSERT_TRUE(animator->IsPlaying(UnitMotionDescriptions::Attacking));
    // The on-time attack also has one frame of playback behind it. Subtracting it leaves just the
    // lateness: 30 turns are 0.3 seconds.
    const float onTime = LayerTime();
    Send<msg::AttackStart>(turn - 30, summonId, 0, 1.0f, own);
    Frame();
    ASSERT_TRUE(animator->IsPlaying(UnitMotionDescriptions::Attacking));
    EXPECT_NEAR(LayerTime() - onTime, 0.3f, 1e-4f);
    EXPECT_EQ(view->ToString(), "Attacking");
}

TEST_F(UnitViews, AnAttackedUnitShowsItsBlastOnlyAtARangeOfThreeOrLess) {
    // One ring, as the battle field would buffer them.
    eng::GameObject& field = engine.CreateGameObject("BlastField");
    // The factory buffers its rings when it becomes active, so it stays inactive until its
    // template, parent and buffer count are set.
    field.SetActive(false);
    auto controller = std::make_shared<eng::AnimatorController>();
    controller->layers.push_back({"Base", {}});
    for (const char* name : {"Idle", "Blast"}) {
        eng::AnimatorStateData s;
        s.name = name;
        controller->layers[0].states.push_back(s);
    }
    eng::GameObject& ring = engine.CreateTemplate("Ring");
    auto& effect = ring.AddComponent<Modules::UnitModels::BlastEffect>();
    eng::GameObject& range = engine.CreateGameObject("Range", &ring.GetTransform());
    range.AddComponent<eng::Animator>().SetController(controller);
    effect.RangeObject = &range;
    effect.RangeAnimator = range.GetComponent<eng::Animator>();
    auto& factory = field.AddComponent<Modules::UnitModels::BlastEffectFactory>();
    factory.EffectTemplate = &ring;
    factory.ParentObject = &field;
    factory.BufferNum = 1;
    field.SetActive(true);
    ASSERT_EQ(factory.BufferCount(), 1u);
    // One ring was buffered, so the first one found is the one a blast has to use.
    auto* shown = field.GetComponentsInChildren<Modules::UnitModels::BlastEffect>()[0];

    core::UnitStateBase* state = view->UnitState();
    const core::CardDef* original = state->CardDef();
    for (const auto& [attackRange, blasts] : {std::pair{3, true}, std::pair{4, false}}) {
        SCOPED_TRACE(attackRange);
        // Without this the ring left showing by the range of 3 would make the range of 4 fail.
        shown->Hide();
        // The range is changed on a copy, so the original definition stays as it is. The copy
        // lives for one pass of the loop, so the core's pointer is put back right after
        // SetupUnitState has run.
        core::CardDef card = *original;
        card.AttackRange = attackRange;
        card.AttackRadius = 2;
        state->Core()->CardDef = &card;
        view->SetupUnitState(state, true);
        state->Core()->CardDef = original;
        Send<msg::Attacked>(turn, summonId, 0);
        Frame();
        EXPECT_EQ(shown->IsUse(), blasts);
    }
}

TEST_F(UnitViews, TheSearchSoundPlaysOncePerHighlight) {
    Platform::Audio::AudioItem item;
    item.Name = std::string(UnitBehaviourBase::SearchSoundId);
    // An empty clip will do, because the test looks at the backend's record of plays and not at
    // any sound.
    item.SubItems.push_back({std::make_shared<Platform::Audio::AudioClip>(), 1.0f});
    audioBackend.AddItem("BattleSe", item);
    // Counts by id, so other battle sounds in the record do not matter.
    const auto plays = [&] {
        int n = 0;
        for (const auto& sound : audioBackend.Played()) {
            n += sound.Id == UnitBehaviourBase::SearchSoundId ? 1 : 0;
        }
        return n;
    };
    const auto& constants = UnitMovement::Constants();
    // Battle sounds play only while the battle is played.
    screen->BattleStart();
    Frame();
    // The start animation clears the set-up's mute; until it lands the test does.
    audio->SetSeMute(false);
    view->OnTargetInAttackRange(true);
    view->OnTargetInAttackRange(true);
    EXPECT_EQ(plays(), 1);
    EXPECT_EQ(animator->UIColor, constants.ColorOfTargetInAttackRange);
    // Ending the highlight restores the colour and also lets the next highlight sound again.
    view->OnTargetInAttackRange(false);
    EXPECT_EQ(animator->UIColor, UnitAnimator::DefaultColor);
    view->OnTargetInAttackRange(true);
    EXPECT_EQ(plays(), 2);
}

TEST_F(UnitViews, AStunPausesAndTintsARepeatChangesNothingAndADeathResumes) {
    Modules::UnitModels::UnitEffectedColor table;
    Modules::UnitModels::UnitEffectedColor::Flags row;
    row.Stun = true;
    row.Color = {0, 0, 1, 0.8f};
    row.Curve = eng::AnimationCurve::Linear(0, 1, 1, 0);
    table.EffectedFlags.push_back(row);
    // The table is a local of this test, so the screen's pointer to it has to be cleared before
    // the test returns.
    screen->unitEffectedColor = &table;
    using Modules::BattleInterface::StatusFlags;
    Send<msg::StatusFlagsChanged>(turn, summonId, 1, StatusFlags::Stun, StatusFlags::None, turn, turn + 100);
    Frame();
    EXPECT_EQ(view->StatusFlags(), StatusFlags::Stun);
    EXPECT_EQ(animator->CachedAnimator()->Speed(), 0);
    EXPECT_EQ(animator->EffectColor, row.Color);
    EXPECT_TRUE(animator->EffectAlphaCurve.has_value());
    EXPECT_EQ(animator->EffectiveTurnEnd, turn + 100);
    // The same flags again write nothing, not even the turns.
    Send<msg::StatusFlagsChanged>(turn + 5, summonId, 1, StatusFlags::Stun, StatusFlags::Stun, turn + 5, turn + 200);
    Frame();
    // Had the repeat been applied, the end would now be turn + 200 and the current turn turn + 5.
    EXPECT_EQ(animator->EffectiveTurnEnd, turn + 100);
    EXPECT_EQ(animator->CurrentTurn, turn);
    // A stunned unit dies moving, untinted.
    Send<msg::Died>(turn, summonId, false);
    Frame();
    EXPECT_EQ(animator->CachedAnimator()->Speed(), 1);
    EXPECT_EQ(animator->EffectColor, UnitAnimator::DefaultColor);
    EXPECT_EQ(view->StatusFlags(), StatusFlags::None);
    // The view lets go of its unit at once on Died, although it stays on the field to play the
    // death.
    EXPECT_EQ(view->UnitState(), nullptr);
    screen->unitEffectedColor = nullptr;
}

TEST_F(UnitViews, AUnitFromTheHandStartsInItsPlacementUnlessRebuiltAfterAReset) {
    ASSERT_TRUE(view->IsPlacementAnimation());
    core::UnitStateBase* state = view->UnitState();
    using Generated = core::BattleCoreConstants::CardGeneratedType;
    const Generated original = state->Core()->CardGeneratedType;
    struct Case {
        Generated Type;
        bool IsReset;
        const char* First;
    };
    // Both conditions matter: a unit from the hand that is rebuilt after a reset stands still, and
    // so does a unit that was not played from the hand.
    for (const Case c : {Case{Generated::Hand, false, "Placement"}, Case{Generated::Hand, true, "Stay"},
                         Case{original, false, "Stay"}}) {
        SCOPED_TRACE(c.First);
        state->Core()->CardGeneratedType = c.Type;
        view->SetupUnitState(state, c.IsReset);
        // Only SetupUnitState is meant to see the changed type; the unit's own is back before
        // anything is checked.
        state->Core()->CardGeneratedType = original;
        // Shown at once, before the next frame.
        EXPECT_EQ(view->ToString(), c.First);
        EXPECT_TRUE(animator->IsPlaying(c.IsReset || c.Type != Generated::Hand ? UnitMotionDescriptions::Stay
                                                                               : UnitMotionDescriptions::Placement));
    }
}

TEST_F(UnitViews, AnAttackerAtTheWarpDistanceOrFartherJumpsToWhereItAttacksFrom) {
    const FieldPosition own = view->UnitState()->Position();
    const eng::Vector3 home = Root().LocalPosition();
    struct Case {
        FieldPosition From;
        bool Jumps;
    };
    // A cell is a third wide: one beside is near, three beside are beyond the warp distance.
    for (const Case c : {Case{{own.X + 1, own.Y}, false}, Case{{own.X + 3, own.Y}, true}}) {
        SCOPED_TRACE(c.From.X);
        // A jump in one case would otherwise be the starting point of the next.
        Root().SetLocalPosition(home);
        Send<msg::AttackStart>(turn, summonId, 0, 1.0f, c.From);
        Frame();
        // In the near case the model must not move at all, not even the one cell to the attack
        // position.
        ExpectNear(Root().LocalPosition(), c.Jumps ? view->GetLocalPositionFromFieldPosition(c.From) : home);
    }
}

TEST_F(UnitViews, AWalkOnAVehicleStartsItsMotionFromTheBeginning) {
    Send<msg::Moving>(turn, summonId, 100, FieldPosition{20, 10}, FieldPosition{21, 10}, false, false, true);
    Frame();
    ASSERT_TRUE(animator->IsPlaying(UnitMotionDescriptions::MovingOnVehicle));
    // One frame of the motion at the play speed fitted to the walk.
    EXPECT_NEAR(LayerTime(), FrameSeconds * PlaySpeed(UnitMotionDescriptions::MovingOnVehicle), 1e-4f);
}

TEST(UnitMovementPositions, TheJumpArcPeaksAtAnEighthOfItsGravityHalfway) {
    struct Case {
        std::int32_t Turn;
        eng::Vector3 Jump;
        eng::Vector3 Line;
    };
    // The move starts at turn 100 and lasts 100 turns. At turn 150 the straight line is at {2, 0,
    // 1}, and with a gravity of 8 the jump adds 8 / 8 = 1 of height. Turn 250 is past the end and
    // must still give the target.
    const eng::Vector3 from{0, 0, 0}, to{4, 0, 2};
    for (const Case c : {Case{100, {0, 0, 0}, {0, 0, 0}}, Case{150, {2, 1, 1}, {2, 0, 1}}, Case{200, {4, 0, 2}, {4, 0, 2}},
                         Case{250, {4, 0, 2}, {4, 0, 2}}}) {
        SCOPED_TRACE(c.Turn);
        // Holds a reference to this pass's case, so it is replaced in each pass and cleared after
        // the loop.
        BattleViewTime::SetTurnSource([&] { return c.Turn; });
        ExpectNear(UnitMovement::CalcJumpLogicalPosition(from, to, 100, 100, 8), c.Jump);
        ExpectNear(UnitMovement::CalcLogicalPosition(from, to, 100, 100, false), c.Line);
        // Without a duration both stay at the start.
        ExpectNear(UnitMovement::CalcJumpLogicalPosition(from, to, 100, 0, 8), from);
        ExpectNear(UnitMovement::CalcLogicalPosition(from, to, 100, 0, true), from);
    }
    BattleViewTime::SetTurnSource({});
}

TEST_F(UnitViews, MotionEventsShakeTheBattleCameraNormallyOrLowAndOtherTextsDoNot) {
    eng::Animator* camera = screen->cameraController->GetAnimator();
    ASSERT_NE(camera, nullptr);
    struct Case {
        const char* Text;
        int State;
    };
    // The cases run in order on one camera and each starts from the state the last one left. The
    // empty text and the lower-case one therefore expect this first state, and the last row
    // expects the shake that the row before it started. Reordering the rows changes what they
    // should expect.
    const int before = camera->GetCurrentAnimatorStateInfo(0).shortNameHash;
    for (const Case c : {Case{"", before}, Case{"shake", before}, Case{"ShakeLow", CameraController::ShakeLowHash},
                         Case{"Shake", CameraController::ShakeHash}, Case{"Other", CameraController::ShakeHash}}) {
        SCOPED_TRACE(c.Text);
        eng::AnimationEvent e;
        e.functionName = "CameraShake";
        e.stringParameter = c.Text;
        // The view claims every CameraShake event in the table as its own, even when the text
        // makes nothing shake.
        EXPECT_TRUE(view->OnAnimationEvent(e));
        EXPECT_EQ(camera->GetCurrentAnimatorStateInfo(0).shortNameHash, c.State);
    }
    eng::AnimationEvent other;
    other.functionName = "OnDone";
    EXPECT_FALSE(view->OnAnimationEvent(other)) << "not the view's";
}

TEST_F(UnitViews, KnockBacksEaseOutThirtyTurnsEarlyAndShorterOnesDoNotSlide) {
    const FieldPosition from{20, 10}, to{22, 10};
    const eng::Vector3 start = view->GetLocalPositionFromFieldPosition(from);
    const eng::Vector3 target = view->GetLocalPositionFromFieldPosition(to);
    struct Case {
        std::int32_t Duration;
        bool Slides;
    };
    // The slide ends 30 turns before the move does. A move of 60 turns leaves 30 to slide in;
    // moves of 30 and of 0 leave nothing, so the model stays at the start.
    for (const Case c : {Case{0, false}, Case{30, false}, Case{60, true}}) {
        SCOPED_TRACE(c.Duration);
        // The first of the three flags makes this a knock-back; the last one is the walk on a
        // vehicle.
        Send<msg::Moving>(turn, summonId, c.Duration, from, to, true, false, false);
        Frame();
        ExpectNear(Root().LocalPosition(), start);
        // Frozen while it slides: the animation steps keep coming at speed 0.
        EXPECT_EQ(animator->CachedAnimator()->Speed(), 0);
        // Exactly the move's end turn, when a slide must already have arrived.
        turn += c.Duration;
        Frame();
        ExpectNear(Root().LocalPosition(), c.Slides ? target : start);
        // Long after the end the view is still in the moving state, and the model must not have
        // drifted.
        turn += 100;
        Frame();
        ExpectNear(Root().LocalPosition(), c.Slides ? target : start);
        Send<msg::Stay>(turn, summonId);
        Frame();
        EXPECT_EQ(animator->CachedAnimator()->Speed(), 1) << "leaving the move resumes the motion";
    }
}

// The walk's own root movement carries these, on a path 3 long along x.
class RootMotion : public UnitViews {
protected:
    void SetUp() override {
        UnitViews::SetUp();
        // A fatal failure in the base SetUp returns only from there, and view may then be null.
        if (HasFatalFailure()) {
            return;
        }
        ASSERT_NE(view->Settings()->GetMovingSettings(UnitMotionDescriptions::Moving), nullptr);
        start = view->GetLocalPositionFromFieldPosition({30, 10});
        // The path is 3 world units long whatever the size of a cell, which keeps the numbers in
        // these tests simple.
        target = start + eng::Vector3{3, 0, 0};
    }
    // Puts the model beside its logical start by rootOffset and begins the walk from the logical
    // start, so the movement has a known error to correct. The result is null when the movement
    // chose another strategy, as it does for a duration of 0.
    UnitMovement::MovementByAnimationRootMotion* Start(eng::Vector3 rootOffset, std::int32_t duration = 300) {
        Root().SetLocalPosition(start + rootOffset);
        view->Movement()->StartMovement(UnitMotionDescriptions::Moving, start, target, turn, duration, false, false);
        return dynamic_cast<UnitMovement::MovementByAnimationRootMotion*>(view->Movement()->Strategy());
    }
    eng::Vector3 start;
    eng::Vector3 target;
};

TEST_F(RootMotion, AWalkBesideTheLineAimsBackByAtMostTheCorrection) {
    struct Case {
        float Across;
        eng::Vector3 Direction;
    };
    // 0.05 to the side is within the tolerance and walks straight on. At 0.2 the walk aims back,
    // but by no more than 0.03 over the 3 units of the path, and always against the side the model
    // is on.
    for (const Case c : {Case{0.05f, {1, 0, 0}}, Case{0.2f, eng::Vector3{3, 0, -0.03f}.Normalized()},
                         Case{-0.2f, eng::Vector3{3, 0, 0.03f}.Normalized()}}) {
        SCOPED_TRACE(c.Across);
        auto* strategy = Start({0, 0, c.Across});
        ASSERT_NE(strategy, nullptr);
        ExpectNear(strategy->DesiredDirection(), c.Direction, 1e-5f);
    }
}

TEST_F(RootMotion, AWalkAheadOrBehindOnItsPathPlaysAtMostFivePercentSlowerOrFaster) {
    // A model exactly on its path needs no correction, so its play speed is the measure for the
    // cases below.
    ASSERT_NE(Start({0, 0, 0}), nullptr);
    const float nominal = PlaySpeed(UnitMotionDescriptions::Moving);
    const float rootSpeed = view->Settings()->GetMovingSettings(UnitMotionDescriptions::Moving)->RootNodeSpeed;
    // The walk needs 3 units in the time of 300 turns; dividing that speed by the motion's own
    // root speed gives how fast the motion has to play.
    EXPECT_NEAR(nominal, 3 / BattleInterfaceUtilities::TurnToSec(300) / rootSpeed, 1e-5f);
    struct Case {
        float Along;
        float Factor;
    };
    // 0.2 is within the tolerance; 0.5 ahead would be (3 - 0.5) / 3, clamped.
    for (const Case c : {Case{0.2f, 1}, Case{0.5f, 0.95f}, Case{-0.5f, 1.05f}}) {
        SCOPED_TRACE(c.Along);
        // 0.5 ahead leaves 2.5 of 3 units, a factor of 0.83 that is held at 0.95; 0.5 behind
        // leaves 3.5 of 3, or 1.17, held at 1.05.
        ASSERT_NE(Start({c.Along, 0, 0}), nullptr);
        // The remaining path is shorter or longer than 3 only through the factor.
        EXPECT_NEAR(PlaySpeed(UnitMotionDescriptions::Moving) / nominal, c.Factor, 1e-5f);
    }
}

TEST_F(RootMotion, AModelThatLagsTheWarpDistanceSnapsOntoItsLogicalPlace) {
    struct Case {
        float Lag;
        bool Snaps;
    };
    // Where the lag is exactly 0.7 in single precision.
    start = {1, 0, 2};
    target = {4, 0, 2};
    // The limit itself counts as too far: a lag of 0.7 snaps and one of 0.69 is left alone.
    for (const Case c : {Case{0.7f, true}, Case{0.69f, false}}) {
        SCOPED_TRACE(c.Lag);
        ASSERT_NE(Start({-c.Lag, 0, 0}), nullptr);
        // Paused, the step's own movement is nothing: only the snap moves the root.
        animator->Pause();
        // The turn does not advance, so the logical place is still the start of the path.
        Frame();
        ExpectNear(Root().LocalPosition(), c.Snaps ? start : start - eng::Vector3{c.Lag, 0, 0}, 1e-5f);
    }
}

TEST_F(RootMotion, AMoveOfZeroTurnsInterpolatesAndStaysAtItsStart) {
    Start({0.1f, 0, 0}, 0);
    EXPECT_NE(dynamic_cast<UnitMovement::MovementByLerp*>(view->Movement()->Strategy()), nullptr);
    // The fitted speed is distance over duration, which zero turns would turn into a division by
    // zero.
    EXPECT_TRUE(std::isfinite(PlaySpeed(UnitMotionDescriptions::Moving)));
    // The model began 0.1 off. It has to be put on the start, and passing turns must not carry it
    // towards the target.
    for (int i = 0; i < 3; ++i) {
        turn += 10;
        Frame();
        ExpectNear(Root().LocalPosition(), start);
    }
}

TEST_F(UnitViews, ADeathWaitsForTheCorpseMotionAndTheLastDeathParticle) {
    Send<msg::Died>(turn, summonId, false);
    Frame();
    EXPECT_EQ(view->ToString(), "Die");
    EXPECT_TRUE(view->IsDying());
    EXPECT_TRUE(animator->IsPlaying(UnitMotionDescriptions::Die));
    // The view's object may be destroyed while the loop runs. This reference then gives null, and
    // it is tested before view is used again.
    const eng::ObjectRef<UnitBehaviourBase> alive(view);
    bool corpse = false;
    bool waitedForParticles = false;
    bool particlesAtEnd = true;
    int frames = 0;
    // Ends when the view is destroyed or the screen no longer knows it under its id; 2000 frames
    // bound the wait if neither happens.
    for (; frames < 2000 && alive.Get() != nullptr && screen->FindUnitBehaviour(summonId) == view; ++frames) {
        const eng::AnimatorStateInfo info = animator->GetCurrentAnimatorStateInfo(0);
        // Sampled before every frame, so after the loop it holds what was true just before the
        // view left: no particle may have been alive any more.
        particlesAtEnd = view->HasLiveDieEffectParticles();
        if (info.shortNameHash == UnitMotionDescriptions::Corpse.StateHash()) {
            corpse = true;
            // Stays true once a frame is seen in which the corpse motion has played to its end and
            // particles are still alive. That proves the view waited for them and not only for the
            // motion.
            waitedForParticles = waitedForParticles || (info.normalizedTime >= 1 && particlesAtEnd);
        }
        Frame();
    }
    EXPECT_TRUE(corpse);
    EXPECT_TRUE(waitedForParticles) << "the particles outlive the corpse motion";
    EXPECT_FALSE(particlesAtEnd);
    EXPECT_EQ(screen->FindUnitBehaviour(summonId), nullptr);
    Frame();
    // A pooled view goes back to its pool, inactive; one made outside any pool goes with its object.
    EXPECT_TRUE(alive.Get() == nullptr || !alive.Get()->GetGameObject().ActiveInHierarchy())
        << "the view left the field with its object";
}

TEST_F(BattleSceneFixture, TowersSitAtTheCornerOfTheirCellTowardsTheFieldsCentreLinesOnBothSeats) {
    // Draw 0 stays in the middle of the cell; the other four are the same small offset turned by
    // quarter turns.
    const std::vector<std::pair<int, eng::Vector2>> draws{
        {0, {0, 0}}, {1, {0.05f, -0.25f}}, {2, {0.25f, 0.05f}}, {3, {-0.05f, 0.25f}}, {4, {-0.25f, -0.05f}}};
    for (const auto& [draw, offset] : draws) {
        EXPECT_EQ(UnitBehaviourBase::OffsetInCellOfDraw(draw), offset) << draw;
    }
    for (const int seat : {0, 1}) {
        SCOPED_TRACE(seat);
        screen = nullptr;
        startCalls = 0;
        readyCalls = 0;
        BattleSetupOptions options;
        options.SeatTeam = seat;
        LoadAndSetup(options, false);
        if (HasFatalFailure()) {
            return;
        }
        int towers = 0;
        screen->ForEachUnitView([&](std::int32_t, UnitBehaviourBase& view) {
            ASSERT_NE(dynamic_cast<core::FortStateBase*>(view.UnitState()), nullptr);
            const FieldPosition cell = view.UnitState()->Position();
            // The dividing lines are X = 47 and Y = 20, and a cell on a line belongs to the upper
            // side: a tower at {20, 25} is expected at {-0.5, 0.5}.
            const eng::Vector2 expected{cell.X < 47 ? -0.5f : 0.5f, cell.Y < 20 ? -0.5f : 0.5f};
            EXPECT_EQ(view.OffsetInCell(), expected) << cell.X << "," << cell.Y;
            // The offset the view reports and the place where its model stands are checked
            // separately, as one could be right without the other.
            ExpectNear(view.UnitObject()->RootTrns()->Position(), screen->GetPositionConverter()->ToWorldPosition(cell, expected));
            ++towers;
        });
        // The count is raised at the end of the callback, so a view that failed the ASSERT inside
        // it is missing here too.
        EXPECT_EQ(towers, 6);
        BattleScene::Unload();
        Frames(2);
        tee.reset();
    }
}

TEST_F(BattleSceneFixture, WholeBattlesEndEveryFinishedMovementOnItsTargetCell) {
    struct Case {
        std::uint32_t Seed;
        int Players;
        int SeatTeam;
    };
    for (const Case c : {Case{3, 2, 0}, Case{4, 4, 1}}) {
        SCOPED_TRACE(c.Seed);
        screen = nullptr;
        startCalls = 0;
        readyCalls = 0;
        BattleSetupOptions options;
        options.Seed = c.Seed;
        options.Players = c.Players;
        options.SeatTeam = c.SeatTeam;
        // Slower than the other whole battles: when a frame spans a good part of a step, a walk
        // that is left in the frame it ends stops short by that part.
        options.Speed = 5;
        LoadAndSetup(options);
        if (HasFatalFailure()) {
            return;
        }
        // Each view's walk as the last frame ended. A walk left in a frame at or after its end turn
        // has finished: where the view stood then is where the walk left it. An interpolated walk
        // ends on its target; one carried by the walk's own root movement is steered back onto
        // its path within the tolerances and snapped beyond the warp distance, so it ends within
        // that distance of its target.
        struct Walk {
            std::size_t Count = 0;
            bool Moving = false;
            bool Interpolated = false;
            eng::Vector3 Target;
            std::int32_t EndTurn = 0;
            eng::Vector3 At;
        };
        std::map<std::int32_t, Walk> walks;
        int interpolated = 0;
        int rootMotion = 0;
        int unexplained = 0;
        int gone = 0;
        int offCell = 0;
        float farthest = 0;
        const float warp = UnitMovement::Constants().ForceWarpThreshold;
        RunToFinish([&] {
            // Once the battle is decided plain views stop where they are.
            if (manager->IsFinished()) {
                return;
            }
            const auto* converter = screen->GetPositionConverter();
            screen->ForEachUnitView([&](std::int32_t id, UnitBehaviourBase& view) {
                // A view whose unit is gone is dying, or was kept after a destruction without a death.
                const core::UnitStateBase* unit = manager->GetBackEnd()->FindUnitState(id);
                if (unit == nullptr) {
                    ++gone;
                    // A view may outlive its unit only while it is dying or after it was
                    // destroyed; anything else is a view left behind. The check that gone is above
                    // 0 makes sure the battle produced such views at all.
                    unexplained += view.IsDying() || view.IsDestroyed() ? 0 : 1;
                }
                // A view seen for the first time gets a fresh entry with Moving false, so it
                // cannot count as having left a walk.
                Walk& last = walks[id];
                UnitMovement& movement = *view.Movement();
                const std::size_t count = movement.StartedCount();
                const auto* moving = dynamic_cast<const States::Moving*>(view.CurrentState());
                // The started count tells walks apart that follow each other directly: the view is
                // in a moving state in both frames, yet the earlier walk has ended.
                const bool left = last.Moving && (count != last.Count || moving == nullptr);
                // A walk broken off before its end turn, by an attack for instance, may stop
                // anywhere and is not judged. last still describes the previous frame here, so it
                // must not be refreshed before this block.
                if (left && BattleViewTime::CurrentTurn() >= last.EndTurn && !view.IsDying()) {
                    if (last.Interpolated) {
                        ++interpolated;
                        // Compared as cells, so the model may be slightly off its target as long
                        // as it is in the right cell.
                        const bool onCell = converter->DisplayPositionToFieldCellPosition(last.At) ==
                                            converter->DisplayPositionToFieldCellPosition(last.Target);
                        offCell += onCell ? 0 : 1;
                    } else {
                        ++rootMotion;
                        farthest = std::max(farthest, (last.At - last.Target).Magnitude());
                    }
                }
                last.Count = count;
                last.Moving = moving != nullptr && movement.IsMoving();
                // Target and end turn are refreshed only while a walk is running, so the frame
                // that leaves the walk can still read them. last.Moving also guarantees that
                // moving is not null here.
                if (last.Moving) {
                    last.Interpolated = dynamic_cast<UnitMovement::MovementByLerp*>(movement.Strategy()) != nullptr;
                    last.Target = moving->TargetPosOnBack();
                    last.EndTurn = moving->EndTurn();
                }
                // Stored in every frame, walking or not: in the next call this is where the view
                // stood when the last frame ended.
                last.At = view.UnitObject()->RootTrns()->Position();
            });
        });
        EXPECT_GT(gone, 0);
        EXPECT_EQ(unexplained, 0);
        EXPECT_GT(rootMotion, 0);
        EXPECT_EQ(offCell, 0) << "of " << interpolated;
        EXPECT_LT(farthest, warp);
        BattleScene::Unload();
        Frames(2);
        tee.reset();
    }
}

}  // namespace
}  // namespace BattleViewTest

namespace BattleViewTest {
namespace {

TEST_F(BattleSceneFixture, AViewOnAModelThatWasNeverSetUpSwitchesItselfOff) {
    eng::GameObject& model = engine.CreateGameObject("MenuModel");
    auto& view = model.AddComponent<Modules::BattleView::UnitBehaviour>();
    // The component was added without any set-up; one frame is enough for it to notice and disable
    // itself.
    Frame();
    EXPECT_FALSE(view.Enabled());
    EXPECT_EQ(view.SetupLevel(), 0);
}


namespace growth {

// The unit test battles' decks with a goblin hut first, so that both computers build one early.
BattleSetupOptions HutBattle() {
    BattleSetupOptions options;
    options.Seed = 5;
    options.Decks = {{8, 3, 2, 5, 9, 10, 18, 19}, {8, 3, 2, 5, 9, 10, 18, 19}};
    return options;
}

}  // namespace growth

// A unit walking out of a building grows in along the building's generation curve (by default a
// tenth rising straight to full size) over the time it takes to walk off the building; units
// placed from the hand stand at full size at once.
TEST_F(BattleSceneFixture, UnitsLeavingABuildingGrowInOverTheirLeavingTime) {
    BattleSetupOptions options = growth::HutBattle();
    // The curve runs on the screen's time: a slow battle keeps a leaving unit for many frames.
    options.Speed = 1;
    LoadAndSetup(options);
    if (HasFatalFailure()) {
        return;
    }
    struct Seen {
        float Age = 0;
        float Duration = 0;
        float FirstScale = 0;
    };
    std::map<const UnitBehaviourBase*, Seen> seen;
    int grown = 0;
    int placed = 0;
    // Stops as soon as two units of each kind were seen; the frame limit only bounds a battle that
    // never produces them.
    for (int frame = 0; frame < 20000 && !manager->IsFinished() && (grown < 2 || placed < 2); ++frame) {
        Frame();
        screen->ForEachUnitView([&](std::int32_t, UnitBehaviourBase& v) {
            const auto* core = v.UnitState() != nullptr ? v.UnitState()->Core() : nullptr;
            eng::Transform* body = v.GetUnitAnimator() != nullptr ? v.GetUnitAnimator()->CachedBodyTrns() : nullptr;
            if (core == nullptr || body == nullptr || dynamic_cast<const core::FortStateBase*>(v.UnitState()) != nullptr) {
                return;
            }
            const float scale = body->LocalScale().x;
            auto [it, fresh] = seen.try_emplace(&v);
            Seen& s = it->second;
            // The first sight of a view decides how it is followed. One that did not come out of a
            // building is checked once and marked with a duration of -1, which the later frames
            // take as nothing more to do.
            if (fresh) {
                s.FirstScale = scale;
                if (core->CardGeneratedType != core::BattleCoreConstants::CardGeneratedType::Building) {
                    s.Duration = -1;
                    EXPECT_FLOAT_EQ(scale, 1.0f) << v.UnitName() << " from the hand";
                    ++placed;
                    return;
                }
                // The owner of a unit from a building is that building, and its size sets how far
                // the unit has to walk to leave it.
                const auto* hut = dynamic_cast<const core::UnitStateBase*>(v.UnitState()->OwnerCardState());
                ASSERT_NE(hut, nullptr);
                // Half the hut's cells and one more, a cell's walk each.
                s.Duration = BattleInterfaceUtilities::TurnToSec(v.CardDef()->TurnPerCellMove * (hut->CardDef()->CellSize / 2 + 1));
                EXPECT_LT(scale, 0.2f) << "a tenth at the start";
                return;
            }
            if (s.Duration < 0) {
                return;
            }
            s.Age += FrameSeconds;
            // Halfway through the leaving time this is 0.1 + 0.9 * 0.5 = 0.55; min holds it at
            // full size afterwards.
            const float expected = 0.1f + 0.9f * std::min(1.0f, s.Age / s.Duration);
            // Age is counted in whole frames from the first sight, so the two frames on either
            // side of the end are not judged.
            if (s.Age < s.Duration - 2 * FrameSeconds) {
                EXPECT_NEAR(scale, expected, 0.05f) << "at " << s.Age << " s of " << s.Duration;
            } else if (s.Age > s.Duration + 2 * FrameSeconds) {
                EXPECT_FLOAT_EQ(scale, 1.0f);
                // A leaving time of zero involves no growing and so does not count as a grown
                // unit.
                if (s.Duration > 0) {
                    ++grown;
                    s.Duration = -1;
                }
            }
        });
    }
    EXPECT_GE(grown, 2) << "units left a hut and grew to full size";
    EXPECT_GE(placed, 2);
}

// The damage shake points away from whatever dealt the damage: a unit, a spell or an item, looked
// up in that order; an attacker without a view leaves it without a direction.
TEST_F(UnitViews, TheDamageShakePointsAwayFromAUnitSpellOrItemAttacker) {
    UnitBehaviourBase* otherUnit = nullptr;
    std::int32_t otherId = -1;
    screen->ForEachUnitView([&](std::int32_t id, UnitBehaviourBase& v) {
        if (id != summonId && otherUnit == nullptr) {
            otherUnit = &v;
            otherId = id;
        }
    });
    ASSERT_NE(otherUnit, nullptr);
    auto& spellObject = engine.CreateGameObject("SpellAttacker");
    auto& spell = spellObject.AddComponent<Modules::BattleView::EmptySpellBehaviour>();
    spell.SetCachedTransform(&spellObject.GetTransform());
    auto& itemObject = engine.CreateGameObject("ItemAttacker");
    auto& item = itemObject.AddComponent<Modules::BattleView::BulletBehaviour>();
    item.SetCachedTransform(&itemObject.GetTransform());
    // The first two ids are registered below; the third is not, which makes it an attacker without
    // a view.
    constexpr std::int32_t SpellId = 0x7001, ItemId = 0x7002, NoViewId = 0x7003;
    screen->AddSpellEntry(SpellId, &spell);
    screen->AddItemEntry(ItemId, &item);

    const eng::Vector3 own = view->Node()->Position();
    // The line from the attacker to the unit with its height dropped, made one long. The spell
    // stands at {2, 5, 0} from the unit, so the difference {-2, -5, 0} becomes {-1, 0, 0}, as the
    // table expects.
    auto flatAway = [&](eng::Vector3 from) {
        eng::Vector3 d = own - from;
        d.y = 0;
        return d.Normalized();
    };
    // Spell and item stand on different sides of the unit, above the ground (height is ignored).
    spellObject.GetTransform().SetPosition(own + eng::Vector3{2, 5, 0});
    itemObject.GetTransform().SetPosition(own + eng::Vector3{0, -3, 2});
    struct Case {
        const char* Name;
        std::int32_t Attacker;
        eng::Vector3 Expected;
    };
    const Case cases[] = {{"unit", otherId, flatAway(otherUnit->Node()->Position())},
                          {"spell", SpellId, {-1, 0, 0}},
                          {"item", ItemId, {0, 0, -1}},
                          {"no view", NoViewId, {0, 0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // A fresh shake each time: the direction is kept from the last damage that played.
        animator->PlayDamageInFixedTime({}, 0, true);
        Send<msg::Damaged>(turn, summonId, c.Attacker);
        Frame();
        ExpectNear(animator->DamagedDirection(), c.Expected);
    }
    // The entries point to components made by this test, so they are taken out again under the
    // same ids.
    screen->RemoveSpellEntry(SpellId, &spell);
    screen->RemoveItemEntry(ItemId, &item);
}

// A unit's hit-point display hangs over the unit wherever it walks, not where it was placed: every
// frame it stands where the unit's height node, taken to the canvas, puts it.
TEST_F(BattleSceneFixture, AUnitsHitPointDisplayFollowsTheUnitAsItWalks) {
    BattleSetupOptions options;
    options.Seed = 3;
    options.Speed = 1;
    // Walking units (a jump's leap is no walk).
    options.Decks = {{2, 3, 5, 7, 9, 10, 18, 19}, {2, 3, 5, 7, 9, 10, 18, 19}};
    LoadAndSetup(options);
    if (HasFatalFailure()) {
        return;
    }
    const Modules::BattleView::PositionConverter* converter = screen->GetPositionConverter();
    ASSERT_NE(converter, nullptr);
    std::map<const UnitBehaviourBase*, eng::Vector3> start;
    std::set<const UnitBehaviourBase*> counted;
    int walked = 0;
    float worst = 0;
    std::string where;
    for (int frame = 0; frame < 3600 && !manager->IsFinished() && walked < 3; ++frame) {
        Frame();
        screen->ForEachUnitView([&](std::int32_t, UnitBehaviourBase& v) {
            auto* display = dynamic_cast<Modules::BattleView::CardFollowerUIBase*>(v.FollowerUI());
            auto* object = v.UnitObject();
            eng::Transform* anchor = object != nullptr ? object->YOffsetTrns() : nullptr;
            // Views that are dying, or whose display is not set up yet, have no position to hold
            // them to.
            if (display == nullptr || anchor == nullptr || v.IsDying() || !display->IsInitialized()) {
                return;
            }
            // Rebuilds the display's place from the unit itself in the current frame: the height
            // node plus both world offsets, taken to the canvas, and then the unit's own offset in
            // canvas units.
            eng::Vector2 expected =
                converter->WorldPositionToCanvasPosition(anchor->Position() + display->WorldPositionOffset() + display->worldSpaceOffset);
            if (v.Settings()) {
                expected = expected + v.Settings()->offsetHPPosition;
            }
            // At the edge of the screen a display is held inside the limit rectangle, away from
            // its unit, so the expected place has to be pulled in the same way.
            if (!converter->InDisplayPositionHUDLimitRect(expected)) {
                expected = converter->ReapDisplayPositionHUDLimitRect(expected);
            }
            const eng::Vector2 shown = display->GetComponent<eng::RectTransform>()->AnchoredPosition();
            const float off = std::hypot(shown.x - expected.x, shown.y - expected.y);
            // Only the worst distance is kept, with the unit and frame it belongs to, so a lost
            // display gives one message and not one for every frame.
            if (off > worst) {
                worst = off;
                where = v.UnitName() + " at frame " + std::to_string(frame);
            }
            // try_emplace stores the position on the first sight and returns that same one
            // afterwards, so d is the distance from where the unit was first seen, not the length
            // of its path.
            const eng::Vector3 d = anchor->Position() - start.try_emplace(&v, anchor->Position()).first->second;
            // Squared distance over the ground, height left out: above 4 means more than 2 units.
            // The set makes each view count once, however long it goes on walking.
            if (d.x * d.x + d.z * d.z > 4 && counted.insert(&v).second) {
                ++walked;
            }
        });
    }
    EXPECT_GE(walked, 3) << "units walked two world units or more";
    EXPECT_LT(worst, 1.0f) << "a display left its unit: " << where;
}

}  // namespace
}  // namespace BattleViewTest
