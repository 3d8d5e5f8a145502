/*
 * Takes pooled spell and area-item views through binding, timers, motion events and their return
 * to the pool, and checks what they show at chosen turns. Most tests build a template model, let a
 * pool copy it, bind a copy with a create message, file it with the screen and then move `turn`
 * forward. That one number feeds both the views, through BattleViewTime, and the timer queue,
 * through FireUntil, so a test can stop one turn before an event and then step onto it. A hundred
 * turns make one second. The closing tests read views out of model assets and play whole battles
 * from both seats, comparing their outcome with a headless run.
 */
#include "BattleSceneFixture.h"
#include "CreationFront.h"

#include "audio/AudioServices.h"
#include "battle_interface/BackEndMessages.h"
#include "battle_interface/BattleInterfaceUtilities.h"
#include "battle_view/items/AreaItemViews.h"
#include "battle_view/scene/BattleViewTime.h"
#include "battle_view/field/CameraController.h"
#include "battle_view/items/SpellViews.h"
#include "battle_view/scene/TurnTimer.h"
#include "battle_view/units/UnitFactory.h"
#include "frame/ComponentPool.h"
#include "platform/engine/Transform.h"
#include "platform/engine/render/ParticleSystem.h"
#include "platform/engine/render/Renderer.h"
#include "unit_models/ModelAssets.h"
#include "unit_models/UnitAnimator.h"
#include "unit_models/UnitMotionDescriptions.h"

#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace BattleViewTest {
namespace {

namespace msg = Modules::BattleInterface::BackEndMessages;
namespace bv = Modules::BattleView;
using Modules::ComponentPool;
using Modules::BattleInterface::BackEndMessagePtr;
using Modules::BattleInterface::FieldPosition;
using Modules::BattleView::BattleViewTime;
using Modules::BattleView::ItemBehaviourBase;
using Modules::BattleView::SpellBehaviourBase;
using Modules::UnitModels::UnitMotionDescriptions;

// Gives a view the least it needs for its setup calls: a name, with the other settings left at
// their defaults. Each call makes a fresh object, so two pools do not share settings.
std::shared_ptr<Modules::UnitModels::UnitVisualSettings> SettingsOf(const char* unitName) {
    auto settings = std::make_shared<Modules::UnitModels::UnitVisualSettings>();
    settings->UnitName = unitName;
    return settings;
}

// A spell model's controller: its own one-shot motion first, the motions the views play, and the
// "Enemy" flag.
std::shared_ptr<eng::AnimatorController> SpellController() {
    auto controller = std::make_shared<eng::AnimatorController>();
    controller->layers.push_back({"Base", {}});
    for (const char* name : {"Spell", "Placement", "AttackMove", "Remove", "Attacking"}) {
        eng::AnimatorStateData state;
        state.name = name;
        // A length of one second keeps the expected numbers simple: a view bound 50 turns late
        // should stand at 0.5 s, which is also a normalized time of 0.5.
        state.length = 1;
        controller->layers[0].states.push_back(state);
    }
    eng::AnimatorParameterData enemy;
    enemy.name = "Enemy";
    enemy.type = eng::AnimatorParameterData::Type::Bool;
    controller->parameters.push_back(enemy);
    return controller;
}

// A set-up battle that has not started; views come from pools of test models made as the factory
// makes them, and the shown turn is the test's.
class SpellViews : public BattleSceneFixture {
protected:
    void SetUp() override {
        LoadAndSetup({}, false);
        // A fatal assertion inside LoadAndSetup leaves only that function, so the failure has to
        // be asked for here before the screen is used.
        if (HasFatalFailure()) {
            return;
        }
        // The source reads the member when it is called, so a plain assignment to `turn` is enough
        // to move the time the views see.
        BattleViewTime::SetTurnSource([this] { return turn; });
        // Records the timer's firings in the order they come, with the turn each was due rather
        // than the turn the queue was run to. Tests compare the whole list, so an unexpected extra
        // timer fails them too.
        spy = Timer().OnTimer.Connect([this](std::int32_t id, std::int32_t t, std::int32_t v) { fired.push_back({id, t, v}); });
    }
    // The turn source captures this test object, so it is cleared before the object goes away.
    void TearDown() override { BattleViewTime::SetTurnSource({}); }
    Modules::BattleInterface::BattleObjectPools& P() { return manager->Pools(); }
    // The screen hands its timer out as const, while the tests must connect to it and run it by
    // hand.
    bv::TurnTimer& Timer() { return *const_cast<bv::TurnTimer*>(screen->GetTurnTimer()); }
    // Fires every timer due by `t` (the screen's own shown turn stays far below the test's turns).
    void FireUntil(std::int32_t t) {
        // `turn` moves before the queue runs, so a view that reads the time inside its timer
        // callback sees the turn being fired. The new value stays: FireUntil(turn + 9) followed by
        // FireUntil(turn + 1) ends 10 turns on.
        turn = t;
        Timer().Update(t);
    }

    // A pool of copies of a spell model with its animator; `configure` edits the template first.
    template <class V>
    std::unique_ptr<ComponentPool<SpellBehaviourBase>> SpellPool(const char* unitName, bool isEnemy,
                                                                 const std::function<void(V&)>& configure = {}) {
        // The order of the steps matters: the animator and its wrapper are on the object before
        // the view is added, the template is set up once, and the pool is made from it last.
        eng::GameObject& object = engine.CreateGameObject(unitName);
        object.AddComponent<eng::Animator>().SetController(SpellController());
        object.AddComponent<Modules::UnitModels::UnitAnimator>();
        V& view = object.AddComponent<V>();
        // Runs before SetupCopyable and before the pool exists, so the edited fields and added
        // children are already on the template that the copies are made from.
        if (configure) {
            configure(view);
        }
        view.SetupCopyable(SettingsOf(unitName), isEnemy);
        view.SetupInstance(isEnemy);
        // The callback takes `isEnemy` by value because the pool keeps the callback after this
        // function has returned.
        return std::make_unique<ComponentPool<SpellBehaviourBase>>(
            view, [isEnemy](ComponentPool<SpellBehaviourBase>&, SpellBehaviourBase& v) { v.SetupInstance(isEnemy); }, 2, nullptr,
            unitName, true);
    }
    // A pool of copies of an area item with one particle system under it.
    template <class V>
    std::unique_ptr<ComponentPool<ItemBehaviourBase>> ItemPool(const char* ownerName) {
        eng::GameObject& object = engine.CreateGameObject(ownerName);
        eng::GameObject& particles = engine.CreateGameObject("Particles", &object.GetTransform());
        // With playOnAwake off, a playing particle system in a test means the view started it.
        particles.AddComponent<eng::ParticleSystem>().playOnAwake = false;
        V& view = object.AddComponent<V>();
        view.SetupCopyable(SettingsOf(ownerName), false);
        view.SetupInstance(false);
        return std::make_unique<ComponentPool<ItemBehaviourBase>>(
            view, [](ComponentPool<ItemBehaviourBase>&, ItemBehaviourBase& v) { v.SetupInstance(false); }, 2, nullptr, ownerName,
            true);
    }

    // The parts of a create message that the tests vary. They are filled with designated
    // initializers, which must name the fields in the order declared here; what a test leaves out
    // keeps the default.
    struct Spell {
        std::int32_t Turn = 0;
        std::int32_t BirthTurn = 0;
        // The default id explains the 40 in the expected firings and in the ClearTimer calls of
        // tests that do not choose an id.
        std::int32_t SummonId = 40;
        std::int32_t TeamId = 0;
        FieldPosition Position{10, 10};
        FieldPosition StartPosition{10, 10};
        std::int32_t Duration = 0;
        std::int32_t AttackRadius = 3;
    };
    Modules::BattleInterface::PooledPtr<msg::CreateSpell> SpellMessage(const Spell& s) {
        // The arguments that no test varies are fixed here, and the message itself comes from the
        // manager's pools.
        return msg::CreateSpell::Create(P(), s.Turn, s.BirthTurn, -1, s.SummonId, 0, s.TeamId, "Spell", s.Position,
                                        s.StartPosition, s.Duration, 100, -1, s.AttackRadius);
    }
    Modules::BattleInterface::PooledPtr<msg::CreateItem> ItemMessage(std::int32_t createdTurn, std::int32_t summonId,
                                                                      std::int32_t duration) {
        // The place is always {8, 12}, which is the cell the item tests measure the view's height
        // against.
        return msg::CreateItem::Create(P(), createdTurn, summonId, 0, 0, 40, -1, {8, 12}, {8, 12}, "FrogItem", "Frog", 3,
                                       duration);
    }
    // Binds a view from the pool and files it as the screen does.
    template <class V>
    V& Bind(ComponentPool<SpellBehaviourBase>& pool, const Spell& s, bv::ICardBehaviour* owner = nullptr) {
        // The cast is unchecked, so V must be the type the pool was built with, or a base of it
        // such as SpellBehaviourBase.
        auto* view = static_cast<V*>(pool.Get());
        // The message is a temporary that lasts to the end of this statement. The check is an
        // EXPECT because a fatal assertion cannot be used in a function that returns a value.
        EXPECT_TRUE(view->SetupSpellState(owner, *SpellMessage(s), false));
        // Setting up a view does not file it here; without this entry the screen could not find
        // the view by its id when a destroy message arrives.
        screen->AddSpellEntry(s.SummonId, view);
        return *view;
    }
    static eng::Animator& AnimatorOf(SpellBehaviourBase& view) { return *view.GetComponent<eng::Animator>(); }
    static eng::Vector3 Cell(FieldPosition p) { return SpellBehaviourBase::GetLocalPositionFromFieldPosition(p); }

public:
    // Public, unlike the rest of the fixture, because the stream operator outside the class has to
    // name the type.
    struct Fired {
        std::int32_t Id, Turn, Value;
        bool operator==(const Fired&) const = default;
    };

protected:
    // Grows through the whole test; a test that compares it more than once clears it in between.
    std::vector<Fired> fired;
    Modules::Common::Connection spy;
    // Starting at 1000 leaves room for spells created in the past, such as at turn - 100, without
    // negative turns.
    std::int32_t turn = 1000;
};

// Lets GoogleTest print readable triples when a list of firings differs. It stands in the same
// namespace as the fixture so that argument-dependent lookup finds it.
std::ostream& operator<<(std::ostream& out, const SpellViews::Fired& f) {
    return out << "(" << f.Id << ", " << f.Turn << ", " << f.Value << ")";
}

TEST_F(SpellViews, AFrogBornOfAUnitWaitsForItsBirthTurnAndAFrogFromTheHandPlaysAtOnce) {
    // The adjustment is added to the birth turn of a frog with an owner: born at 1003 with 7 more
    // turns, it starts to move at 1010.
    auto frogs = SpellPool<bv::FrogBehaviour>("Frog", false, [](bv::FrogBehaviour& f) { f.AdjustBirthTurn = 7; });
    // This penguin is taken from its pool but not set up with a spell; it serves as the owner
    // handed to the second frog.
    auto owners = SpellPool<bv::PenguinBehaviour>("Owner", false);
    SpellBehaviourBase* owner = owners->Get();

    auto& free = Bind<bv::FrogBehaviour>(*frogs, {.Turn = turn, .BirthTurn = turn, .SummonId = 41});
    EXPECT_TRUE(free.GetGameObject().ActiveSelf());
    EXPECT_EQ(AnimatorOf(free).Speed(), 1) << "no owner: plays at once";
    EXPECT_EQ(free.GetTransform().LocalPosition(), Cell({10, 10}));

    auto& born = Bind<bv::FrogBehaviour>(*frogs, {.Turn = turn, .BirthTurn = turn + 3, .SummonId = 42}, owner);
    EXPECT_EQ(AnimatorOf(born).Speed(), 0) << "frozen in its first pose";
    // The id is printed in hexadecimal, padded to eight digits: 42 becomes 0000002A.
    EXPECT_EQ(born.ToString(), "[0000002A]P-Frog(FrogBehaviour)");
    FireUntil(turn + 9);
    EXPECT_EQ(AnimatorOf(born).Speed(), 0) << "one turn before birth + AdjustBirthTurn";
    FireUntil(turn + 1);
    EXPECT_EQ(AnimatorOf(born).Speed(), 1);
    // The free frog left no entry although the queue ran past its birth turn, so the list holds
    // the born frog's timer alone, at 1003 + 7.
    EXPECT_EQ(fired, (std::vector<Fired>{{42, 1010, 0}}));
    born.OnTerminate(true);
    free.OnTerminate(true);
}

// A late view's motion catches up with the turns it missed; a view back from its pool starts its
// motion anew rather than where its last spell left it. The Itachi girl never catches up.
TEST_F(SpellViews, ALateSpellCatchesUpItsMotionAndAReusedOneStartsItAnew) {
    auto penguins = SpellPool<bv::PenguinBehaviour>("Penguin", false);
    auto girls = SpellPool<bv::ItachiGirlBehaviour>("ItachiGirl", true);
    auto timeOf = [](SpellBehaviourBase& view) {
        const eng::AnimatorStateInfo info = AnimatorOf(view).GetCurrentAnimatorStateInfo(0);
        return info.normalizedTime * info.length;
    };
    // Created at 950 and bound at 1000, it has missed 50 turns, or half a second of a motion one
    // second long.
    auto& late = Bind<bv::PenguinBehaviour>(*penguins, {.Turn = turn - 50, .BirthTurn = turn - 50});
    EXPECT_NEAR(timeOf(late), 0.5f, 1e-4f);
    late.OnTerminate(true);
    auto& again = Bind<bv::PenguinBehaviour>(*penguins, {.Turn = turn, .BirthTurn = turn});
    // Without this the next check would prove little: a different copy would start at zero anyway,
    // while this one was last left at 0.5.
    ASSERT_EQ(&again, &late) << "the same copy";
    EXPECT_NEAR(timeOf(again), 0, 1e-4f);
    again.OnTerminate(true);

    auto& girl = Bind<bv::ItachiGirlBehaviour>(*girls, {.Turn = turn - 50, .BirthTurn = turn - 50});
    EXPECT_NEAR(timeOf(girl), 0, 1e-4f);
    // The pool was built for the enemy side, and the flag must have reached the animator of the
    // copy.
    EXPECT_TRUE(AnimatorOf(girl).GetBool(bv::ItachiGirlBehaviour::EnemyHash));
    // Her Fire timer is her creation turn, a low shake; any other value returns her.
    FireUntil(turn);
    // The overdue timer is reported with its own turn, 950, although the queue was run to 1000.
    EXPECT_EQ(fired, (std::vector<Fired>{{40, turn - 50, 0}}));
    EXPECT_EQ(screen->GetCameraController()->GetAnimator()->GetCurrentAnimatorStateInfo(0).shortNameHash,
              bv::CameraController::ShakeLowHash);
    // The event is handed to her directly instead of being waited for. A summon id of -1 is how
    // these tests recognise a view that has been returned.
    girl.OnTimer(turn, static_cast<std::int32_t>(bv::ItachiGirlBehaviour::TimerEvent::Destroy));
    EXPECT_EQ(girl.SummonId(), -1);
}

// The three that hide themselves stay filed until the simulation ends them; whichever way the end
// comes, they go back to their pool once, and a second end finds nothing to return.
TEST_F(SpellViews, AHiddenFrogPenguinOrSkunkIsReturnedOnceByTheSimulationsEndOrAForcedOne) {
    // One kind of spell with one way of ending it; the list below pairs all three kinds with both
    // ways.
    struct Case {
        const char* Kind;
        bool Forced;
    };
    for (const Case c : {Case{"Frog", false}, Case{"Frog", true}, Case{"Penguin", false}, Case{"Penguin", true},
                         Case{"Skunk", false}, Case{"Skunk", true}}) {
        SCOPED_TRACE(std::string(c.Kind) + (c.Forced ? " forced" : " destroyed"));
        const std::string kind = c.Kind;
        auto pool = kind == "Frog"      ? SpellPool<bv::FrogBehaviour>("Frog", true)
                    : kind == "Penguin" ? SpellPool<bv::PenguinBehaviour>("Penguin", true)
                                        : SpellPool<bv::SkunkBehaviour>("Skunk", true);
        // Counted before the view is taken, so an equal count at the end means exactly one copy
        // went back. A double return would show as one too many.
        const int idle = pool->IdleCount();
        SpellBehaviourBase& view = Bind<SpellBehaviourBase>(*pool, {.Turn = turn, .BirthTurn = turn, .SummonId = 50});
        // The end of its motion hides it a second later.
        eng::AnimationEvent done;
        // The event is raised by hand, so the test does not depend on frames carrying the motion
        // to its end.
        done.functionName = "OnDone";
        view.OnAnimationEvent(done);
        // The delay is one second from the event: at 1099 the view is still shown, at 1100 it is
        // hidden.
        FireUntil(turn + 99);
        EXPECT_TRUE(view.GetGameObject().ActiveSelf());
        FireUntil(turn + 1);
        EXPECT_FALSE(view.GetGameObject().ActiveSelf()) << "hidden";
        EXPECT_EQ(screen->FindSpellBehaviour(50), &view) << "still filed while hidden";

        if (c.Forced) {
            // A forced end is given to the view itself, whereas the other branch goes through the
            // screen, which has to look the view up by its id. The hidden view must still be filed
            // for that to work.
            view.OnTerminate(true);
        } else {
            // release() hands the message over from its typed pointer to the general one that the
            // screen takes.
            screen->OnBackEndMessage(BackEndMessagePtr(msg::DestroySpell::Create(P(), turn, 50).release()));
        }
        EXPECT_EQ(view.SummonId(), -1);
        EXPECT_EQ(screen->FindSpellBehaviour(50), nullptr);
        EXPECT_EQ(pool->IdleCount(), idle);
        // Both forms of a second end are tried on the view that is already back; neither may
        // change the idle count.
        view.OnTerminate(false);
        view.OnTerminate(true);
        EXPECT_EQ(pool->IdleCount(), idle) << "returned once";
        // The next case counts its turns from 1000 again.
        turn = 1000;
    }
}

// The pig's arc: a rise to a point above the path, then the fall in the flight's last 12 turns (or
// over the whole of a shorter one). Its motion is stretched over the flight in floating point, so
// a flight under one second (under 100 turns) gets no zero divisor, and one of no time lands at
// once.
TEST_F(SpellViews, APigRisesAndFallsOverItsFlightAndAFlightOfNoTimeLandsAtOnce) {
    auto pigs = SpellPool<bv::PigBehaviour>("Pig", false);
    const FieldPosition from{4, 2};
    const FieldPosition to{10, 26};
    const eng::Vector3 a = Cell(from);
    const eng::Vector3 b = Cell(to);
    const eng::Vector3 up{0, 10, 0};
    // Compares by distance, since the expected points are computed in floating point. A NaN makes
    // the comparison false, so a broken position cannot pass.
    auto near = [](eng::Vector3 p, eng::Vector3 q) { return (p - q).Magnitude() < 1e-3f; };
    struct Case {
        std::int32_t Duration;
        // The flight's length less 12 turns, but not below 0: 100 gives 88, while 10 and 0 both
        // give 0.
        std::int32_t FallFrom;  // the turn the fall starts
        // Speed times the flight in seconds is 1.25 for both real flights: 1.25 x 1 s and 12.5 x
        // 0.1 s. A flight of no time keeps the plain speed 1.
        float Speed;            // of the flight motion
    };
    for (const Case c : {Case{100, 88, 1.25f}, Case{10, 0, 12.5f}, Case{0, 0, 1}}) {
        SCOPED_TRACE(c.Duration);
        // Both cells differ in X and Y, so a mistake along either axis of the path shows up.
        auto& pig = Bind<bv::PigBehaviour>(*pigs, {.Turn = turn, .BirthTurn = turn, .Position = to, .StartPosition = from,
                                                   .Duration = c.Duration});
        EXPECT_EQ(pig.Step2BeginTurn(), c.FallFrom);
        EXPECT_EQ(pig.Step1EndTurn(), c.FallFrom);
        EXPECT_EQ(pig.Step2EndTurn(), c.Duration);
        // A division by a zero duration would give infinity or NaN here; whole-second arithmetic
        // would also reach zero for the 10-turn flight.
        EXPECT_TRUE(std::isfinite(AnimatorOf(pig).Speed()));
        EXPECT_NEAR(AnimatorOf(pig).Speed(), c.Speed, 1e-4f);
        if (c.Duration == 100) {
            // The point lies on the straight path where the fall starts, 88 of 100 turns along.
            // The height of the arc is not part of it.
            EXPECT_TRUE(near(pig.IntermediatePosition(), a + (b - a) * 0.88f));
            // Turn 44 is halfway through the 88 turns of the rise. The height follows a sine over
            // a quarter circle, so it is 10 x sin(45°), about 7.07, and not 5.
            const eng::Vector3 mid = pig.PositionAt(44);
            EXPECT_NEAR(mid.y - a.y, 10 * std::sin(0.5f * 1.5707963f), 1e-3f) << "rising";
            EXPECT_TRUE(near(pig.PositionAt(88), pig.IntermediatePosition() + up)) << "top of the arc";
            // Turn 94 is 6 of the 12 falling turns, so the height is 10 x cos(45°), about 7.07,
            // while the path below has gone on evenly to 0.94.
            EXPECT_TRUE(near(pig.PositionAt(94), a + (b - a) * 0.94f + up * std::cos(0.5f * 1.5707963f)));
        } else {
            // The fall takes the whole flight, so the point where it starts is the starting cell
            // itself.
            EXPECT_TRUE(near(pig.IntermediatePosition(), a)) << "no rise";
        }
        if (c.Duration == 100) {
            EXPECT_TRUE(near(pig.GetTransform().LocalPosition(), a)) << "starts on the ground";
        } else if (c.Duration == 10) {
            // With no rise before it, the fall begins at cos(0) = 1, the full 10 above the
            // starting cell.
            EXPECT_TRUE(near(pig.GetTransform().LocalPosition(), a + up)) << "starts at full height";
        }
        if (c.Duration > 0) {
            EXPECT_TRUE(near(pig.PositionAt(c.Duration), b));
        } else {
            // PositionAt is not asked for here, as there is no flight to take a fraction of; the
            // transform set at binding must already be the target.
            EXPECT_TRUE(near(pig.GetTransform().LocalPosition(), b)) << "lands on the first frame";
        }
        const eng::Vector3 p = pig.GetTransform().LocalPosition();
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
        // Its Fire timer is the flight's end.
        fired.clear();
        FireUntil(turn + c.Duration);
        // FireUntil has already moved `turn` to the landing, so the expected turn is 1100, 1010 or
        // 1000 and needs no duration added.
        EXPECT_EQ(fired, (std::vector<Fired>{{40, turn, 0}}));
        EXPECT_EQ(AnimatorOf(pig).Speed(), 1) << "the landing plays at its own speed";
        pig.OnTerminate(true);
        // The next case uses id 40 again and goes back to turn 1000, so timers this pig still had
        // must not be left for it.
        screen->ClearTimer(40);
        turn = 1000;
    }
}

// After its landing motion the pig fades a step a frame down to half and returns a second later.
TEST_F(SpellViews, ALandedPigFadesToHalfAndReturnsASecondAfterItsMotion) {
    auto pigs = SpellPool<bv::PigBehaviour>("Pig", false);
    const int idle = pigs->IdleCount();
    auto& pig = Bind<bv::PigBehaviour>(*pigs, {.Turn = turn, .Position = {8, 20}, .StartPosition = {8, 2}, .Duration = 100});
    // The turn is moved without running the queue: the landing is reported through the motion
    // event below, and the delay of one second counts from 1100.
    turn += 100;
    eng::AnimationEvent done;
    done.functionName = "OnDone";
    pig.OnAnimationEvent(done);
    EXPECT_TRUE(pig.IsDone());
    Frames(10);
    // Ten frames at 0.02 a frame take it from 1 to 0.8, and the animator has been given the same
    // value.
    EXPECT_NEAR(pig.alpha, 0.8f, 1e-4f);
    EXPECT_NEAR(pig.GetUnitAnimator()->Alpha, 0.8f, 1e-4f);
    Frames(30);
    EXPECT_LT(pig.alpha, 0.5f);
    // The view's own alpha steps below one half, but that last value is not handed on. The
    // animator keeps the one before it, which lies less than about one step of 0.02 above 0.5.
    const float kept = pig.GetUnitAnimator()->Alpha;
    EXPECT_GE(kept, 0.5f);
    EXPECT_LT(kept, 0.5f + 0.021f) << "the last value handed on stays";
    // The pig did not have to pass through the flight's frames: once it is done it stands on its
    // target cell.
    EXPECT_LT((pig.GetTransform().LocalPosition() - Cell({8, 20})).Magnitude(), 1e-4f) << "on the target";
    // Done at 1100, it is still bound at 1199 and goes back at 1200.
    FireUntil(turn + 99);
    EXPECT_EQ(pig.SummonId(), 40);
    FireUntil(turn + 1);
    EXPECT_EQ(pig.SummonId(), -1);
    EXPECT_EQ(pigs->IdleCount(), idle);
}

// Only a target with a greater X than the start turns the pig right. From X = 8, a target at 12
// gives scale 1, one at 6 gives -1, and a flight straight along Y, to 8, gives -1 as well.
TEST_F(SpellViews, APigFacesLeftUnlessItsFlightGoesRight) {
    auto pigs = SpellPool<bv::PigBehaviour>("Pig", false);
    struct Case {
        FieldPosition To;
        float ScaleX;
    };
    for (const Case c : {Case{{12, 20}, 1}, Case{{6, 20}, -1}, Case{{8, 20}, -1}}) {
        SCOPED_TRACE(c.To.X);
        auto& pig = Bind<bv::PigBehaviour>(*pigs, {.Turn = turn, .Position = c.To, .StartPosition = {8, 2}, .Duration = 100});
        EXPECT_EQ(pig.GetTransform().LocalScale(), (eng::Vector3{c.ScaleX, 1, 1}));
        pig.OnTerminate(true);
    }
}

// The runner crosses one cell every Duration turns once its attack starts; a late one takes one
// step a frame, and the last step plays its removal instead of moving.
TEST_F(SpellViews, AnItachiBoyStepsCellByCellTowardsItsSidesForwardAndPlaysRemoveOnTheLastStep) {
    auto boys = SpellPool<bv::ItachiBoyBehaviour>("ItachiBoy", false);
    for (const std::int32_t team : {0, 1}) {
        SCOPED_TRACE(team);
        // Team 0 runs towards greater X and team 1 towards smaller X, so from X = 10 the two steps
        // end at 12 or at 8.
        const std::int32_t forward = team == 0 ? 1 : -1;
        // Created 100 turns ago with steps of 20: far behind.
        auto& boy = Bind<bv::ItachiBoyBehaviour>(*boys, {.Turn = turn - 100, .BirthTurn = turn - 100, .TeamId = team,
                                                         .Position = {10, 5}, .StartPosition = {10, 5}, .Duration = 20});
        Modules::UnitModels::UnitAnimator* animator = boy.GetUnitAnimator();
        // Being 100 turns behind is not enough to move it: until its timer has fired, a frame
        // counts no step.
        Frame();
        EXPECT_EQ(boy.AttackRadiusCount, 0) << "waits for its attack";
        // Fires the timer that is already overdue, and with it the attack starts.
        FireUntil(turn);
        ASSERT_TRUE(boy.IsAttackStarted);
        EXPECT_TRUE(animator->IsPlaying(UnitMotionDescriptions::AttackMove));
        // By the clock 100 / 20 = 5 steps are due, but one frame takes one step, so the runner
        // does not jump over cells.
        for (const std::int32_t step : {1, 2}) {
            Frame();
            EXPECT_EQ(boy.AttackRadiusCount, step);
            EXPECT_EQ(boy.GetTransform().LocalPosition(), Cell({10 + step * forward, 5}));
        }
        EXPECT_FALSE(animator->IsPlaying(UnitMotionDescriptions::Remove));
        // The radius is 3, the default of Spell, so this frame brings the last step, which plays
        // the removal and leaves the runner in its second cell.
        Frame();
        EXPECT_TRUE(boy.isFinished);
        EXPECT_TRUE(animator->IsPlaying(UnitMotionDescriptions::Remove));
        EXPECT_EQ(boy.GetTransform().LocalPosition(), Cell({10 + 2 * forward, 5})) << "the third step does not move";
        Frame();
        // A further frame leaves the count at the radius: a finished runner takes no more steps.
        EXPECT_EQ(boy.AttackRadiusCount, 3);
        boy.OnTerminate(true);
        screen->ClearTimer(40);
        turn = 1000;
    }
}

TEST_F(SpellViews, ARoosterBombOfNoCountdownShowsAFullTimerExplodesOnTheNextPassAndReturnsAfterItsBlast) {
    // The bomb is a child of the model, while the explosion is a template of its own. Both are
    // hooked up before the pool is made, so its copies can resolve them.
    auto roosters = SpellPool<bv::RoosterBombBehaviour>("RoosterBomb", true, [this](bv::RoosterBombBehaviour& r) {
        eng::GameObject& bomb = engine.CreateGameObject("Bomb", &r.GetTransform());
        bomb.AddComponent<eng::MeshRenderer>();
        eng::GameObject& explosion = engine.CreateTemplate("Explosion");
        explosion.AddComponent<eng::ParticleSystem>();
        r.BombTransform = &bomb;
        r.BombExplosionEffect = &explosion;
    });
    const int idle = roosters->IdleCount();
    auto& rooster = Bind<bv::RoosterBombBehaviour>(*roosters, {.Turn = turn, .Duration = 0});
    // With a duration of 0 the progress is defined as full instead of being 0 divided by 0.
    EXPECT_EQ(rooster.TimerProgress(), 1);
    ASSERT_NE(rooster.Explosion(), nullptr);
    EXPECT_FALSE(rooster.Explosion()->ActiveSelf());
    // Asserted because the first renderer is indexed further down.
    ASSERT_EQ(rooster.BombRenderers().size(), 1u);
    // The countdown widget follows the bomb, full.
    bv::UnitPlacementUI* widget = engine.FindObjectOfType<bv::UnitPlacementUI>();
    ASSERT_NE(widget, nullptr);
    // The cast is needed for a fair comparison: the interface may lie at another address within
    // the object than the view itself.
    EXPECT_EQ(widget->TimerBehaviour(), static_cast<bv::ITimerBehaviour*>(&rooster));
    EXPECT_EQ(widget->Progress(), 1);

    // The end of the countdown is the creation turn itself, so one pass of the queue without
    // moving the time is enough to set it off.
    FireUntil(turn);
    EXPECT_EQ(fired, (std::vector<Fired>{{40, turn, 0}}));
    EXPECT_TRUE(rooster.Explosion()->ActiveSelf());
    EXPECT_FALSE(rooster.BombRenderers()[0].Get()->Enabled());
    // Without a length of its own the explosion is given 5 s.
    FireUntil(turn + 499);
    EXPECT_EQ(rooster.SummonId(), 40);
    FireUntil(turn + 1);
    EXPECT_EQ(rooster.SummonId(), -1);
    EXPECT_EQ(roosters->IdleCount(), idle);
    // The returned copy must be ready for its next use: explosion off, bomb visible again and no
    // start turn kept from the finished countdown.
    EXPECT_FALSE(rooster.Explosion()->ActiveSelf());
    EXPECT_TRUE(rooster.BombRenderers()[0].Get()->Enabled());
    EXPECT_EQ(rooster.StartTurn(), -1);

    // A countdown of 200 turns: half full halfway.
    auto& next = Bind<bv::RoosterBombBehaviour>(*roosters, {.Turn = turn, .Duration = 200});
    // The progress is worked out from the shown turn when it is asked for, so no timer has to run:
    // 100 of 200 turns give 0.5.
    turn += 100;
    EXPECT_FLOAT_EQ(next.TimerProgress(), 0.5f);
    next.OnTerminate(true);
}

// T + D + D x 1.5 is the area effect's end: it returns itself then, and one created that late
// shows nothing.
TEST_F(SpellViews, AFrogEchoReturnsTwoAndAHalfDurationsOnAndOneCreatedThatLateNeverShows) {
    auto echoes = ItemPool<bv::FrogEchoBehaviour>("Frog");
    const std::int32_t created = turn;
    const int idle = echoes->IdleCount();
    auto* echo = static_cast<bv::FrogEchoBehaviour*>(echoes->Get());
    // With T = 1000 and D = 100, the particles stop at 1100 and the view returns at 1000 + 100 +
    // 150 = 1250.
    ASSERT_TRUE(echo->SetupItemState(nullptr, ItemMessage(created, 60, 100).get(), false));
    screen->AddItemEntry(60, echo);
    // The effect lies slightly above the height of its cell.
    EXPECT_NEAR(echo->GetTransform().LocalPosition().y - Cell({8, 12}).y, 0.004f, 1e-6f);
    // Setting up does not start the particles, even on the creation turn; the timer pass below
    // does.
    EXPECT_FALSE(echo->IsRunningParticle());
    ASSERT_EQ(echo->ParticleCount(), 1u);
    eng::ParticleSystem* particles = echo->GetGameObject().GetComponentInChildren<eng::ParticleSystem>();
    FireUntil(created);
    EXPECT_TRUE(echo->IsRunningParticle());
    EXPECT_TRUE(particles->IsPlaying());
    FireUntil(created + 100);
    // The end of the effect is not the end of the view: the particles stop here, and the view
    // stays filed for another 150 turns.
    EXPECT_FALSE(echo->IsRunningParticle());
    EXPECT_FALSE(particles->IsPlaying());
    FireUntil(created + 249);
    EXPECT_EQ(echo->SummonId(), 60);
    FireUntil(created + 250);
    EXPECT_EQ(echo->SummonId(), -1);
    EXPECT_EQ(screen->FindItemBehaviour(60), nullptr);
    EXPECT_EQ(echoes->IdleCount(), idle);

    // Created on its end turn or later: back at once, unfiled.
    for (const std::int32_t late : {250, 251, 400}) {
        SCOPED_TRACE(late);
        turn = created + late;
        auto* view = echoes->Get();
        EXPECT_FALSE(view->SetupItemState(nullptr, ItemMessage(created, 61, 100).get(), false));
        EXPECT_EQ(echoes->IdleCount(), idle);
        EXPECT_EQ(view->SummonId(), -1);
    }
    // The last turn on which it is still accepted: 1249, against an end at 1250.
    turn = created + 249;
    auto* last = echoes->Get();
    EXPECT_TRUE(last->SetupItemState(nullptr, ItemMessage(created, 62, 100).get(), false)) << "one turn before its end";
    last->OnTerminate(true);
}

// The three area items share one rule for their end. A duration of 20 gives 1000 + 20 + 30 = 1050,
// and an unforced end before that leaves the view bound and filed, so the effect can run out by
// itself.
TEST_F(SpellViews, AnAreaItemCreatedPastItsEndAnswersFalseAndIgnoresAnUnforcedEnd) {
    auto echoes = ItemPool<bv::FrogEchoBehaviour>("Frog");
    auto rinks = ItemPool<bv::PenguinRinkBehaviour>("Penguin");
    auto gases = ItemPool<bv::SkunkGasBehaviour>("Skunk");
    struct Case {
        const char* Kind;
        // Borrowed from the owners above, which outlive the loop.
        ComponentPool<ItemBehaviourBase>* Pool;
        // The echo and the gas lie 0.004 above their cell; the rink lies level with it.
        float YOffset;
    };
    for (const Case c : {Case{"echo", echoes.get(), 0.004f}, Case{"rink", rinks.get(), 0}, Case{"gas", gases.get(), 0.004f}}) {
        SCOPED_TRACE(c.Kind);
        const int idle = c.Pool->IdleCount();
        // Exactly the end turn, the earliest at which setting up answers false.
        turn = 1000 + 50;
        EXPECT_FALSE(c.Pool->Get()->SetupItemState(nullptr, ItemMessage(1000, 70, 20).get(), false)) << "past 1000 + 20 + 30";
        EXPECT_EQ(c.Pool->IdleCount(), idle);
        turn = 1000;
        ItemBehaviourBase* view = c.Pool->Get();
        ASSERT_TRUE(view->SetupItemState(nullptr, ItemMessage(1000, 71, 20).get(), false));
        screen->AddItemEntry(71, view);
        EXPECT_NEAR(view->GetTransform().LocalPosition().y - Cell({8, 12}).y, c.YOffset, 1e-6f);
        view->OnTerminate(false);
        EXPECT_EQ(screen->FindItemBehaviour(71), view);
        // One turn before the end; the unforced end above must not have shortened or stopped this
        // timer.
        FireUntil(1049);
        EXPECT_EQ(view->SummonId(), 71);
        FireUntil(1050);
        EXPECT_EQ(view->SummonId(), -1);
        EXPECT_EQ(c.Pool->IdleCount(), idle);
        turn = 1000;
    }
}

// The echo's two sounds play at the pan of its place and stop at the effect's end; an echo
// returned before that leaves them to end by themselves.
TEST_F(SpellViews, AFrogEchoPlaysItsTwoSoundsAtItsPanAndStopsThemAtTheEffectsEnd) {
    // The backend has to know both ids before the echo asks for them, so each gets an item with
    // one empty clip.
    for (const char* id : {"Se_Frog_Attacking", "Se_Frog_AttackingVoice"}) {
        Platform::Audio::AudioItem item;
        item.Name = id;
        item.SubItems.push_back({std::make_shared<Platform::Audio::AudioClip>(), 1.0f});
        ASSERT_TRUE(audioBackend.AddItem("BattleSe", item));
    }
    // Works on a copy of the current services and replaces just the battle facts, so the others
    // stay as the fixture set them up.
    Modules::AudioServices services = Modules::AudioServices::Get();
    services.CurrentBattle = [] {
        Modules::BattleSoundFacts facts;
        facts.IsPlay = true;
        return std::optional<Modules::BattleSoundFacts>(facts);
    };
    Modules::AudioServices::Set(services);
    // The mute setting is kept so that it can be put back once both passes are done.
    const bool muted = audio->SeMute();
    audio->SetSeMute(false);
    auto echoes = ItemPool<bv::FrogEchoBehaviour>("Frog");
    for (const bool early : {false, true}) {
        SCOPED_TRACE(early ? "returned before the end" : "to the end");
        // Empties the list, so that entries 0 and 1 are the sounds of this pass.
        audioBackend.ClearPlayed();
        turn = 1000;
        auto* echo = static_cast<bv::FrogEchoBehaviour*>(echoes->Get());
        ASSERT_TRUE(echo->SetupItemState(nullptr, ItemMessage(1000, 80, 100).get(), false));
        screen->AddItemEntry(80, echo);
        FireUntil(1000);
        ASSERT_EQ(audioBackend.Played().size(), 2u);
        // Taken from the world position, not the local one, since the view stands inside the
        // battle's scene.
        const float pan = Modules::AudioEvent::GetPan(echo->GetTransform().Position());
        EXPECT_EQ(audioBackend.Played()[0].Id, "Se_Frog_Attacking");
        EXPECT_EQ(audioBackend.Played()[1].Id, "Se_Frog_AttackingVoice");
        for (const auto& sound : audioBackend.Played()) {
            EXPECT_FLOAT_EQ(sound.Pan, pan);
            EXPECT_TRUE(sound.Playing);
        }
        if (early) {
            echo->OnTerminate(true);
            // Runs past the effect's end on purpose: the returned echo must not stop its sounds at
            // that turn.
            FireUntil(1100);
        } else {
            FireUntil(1100);
        }
        for (const auto& sound : audioBackend.Played()) {
            // The two passes expect opposite results: still playing after an early return, stopped
            // after a full run.
            EXPECT_EQ(sound.Playing, early);
        }
        echo->OnTerminate(true);
        screen->ClearTimer(80);
        // Uses up whatever is still queued to turn 2000, so nothing from this pass fires in the
        // next one, which starts at 1000 again.
        Timer().Update(2000);
    }
    audio->SetSeMute(muted);
}

// The shipped stand-in models: each test spell carries its view, its area effect's view is the
// item template of its settings, and the rooster bomb finds its bomb and explosion.
TEST_F(SpellViews, TheShippedSpellModelsCarryTheirViewsAndTheirAreaEffectsItemViews) {
    using Modules::UnitModels::ModelLoader;
    struct Case {
        const char* Unit;
        const char* View;
        const char* Item;       // none: no area effect
        const char* ItemView;
    };
    for (const Case c : {Case{"Frog", "(FrogBehaviour)", "FrogItem", "(FrogEchoBehaviour)"},
                         Case{"Penguin", "(PenguinBehaviour)", "PenguinItem", "(PenguinRinkBehaviour)"},
                         Case{"Skunk", "(SkunkBehaviour)", "SkunkItem", "(SkunkGasBehaviour)"}, Case{"ItachiGirl", "(ItachiGirlBehaviour)", nullptr, nullptr},
                         Case{"ItachiBoy", "(ItachiBoyBehaviour)", nullptr, nullptr}, Case{"Pig", "(PigBehaviour)", nullptr, nullptr},
                         Case{"RoosterBomb", "(RoosterBombBehaviour)", nullptr, nullptr}}) {
        SCOPED_TRACE(c.Unit);
        // The bundle is loaded before the model is instantiated and its settings are asked for by
        // the same name.
        ModelLoader::PreloadUnitAssetBundle(c.Unit, false, false);
        eng::GameObject* model = ModelLoader::Instantiate(c.Unit, false, nullptr, true);
        ASSERT_NE(model, nullptr);
        auto* view = model->GetComponent<SpellBehaviourBase>();
        ASSERT_NE(view, nullptr);
        view->SetupCopyable(ModelLoader::GetUnitVisualSettings(c.Unit), false);
        const std::string text = view->ToString();
        // Compares from the bracket on, which leaves out the id and unit name:
        // "[0000002A]P-Frog(FrogBehaviour)" gives "(FrogBehaviour)". A text without a bracket
        // would make substr throw.
        EXPECT_EQ(text.substr(text.find('(')), c.View);
        if (c.Item != nullptr) {
            const auto settings = ModelLoader::GetUnitVisualSettings(c.Unit);
            const auto* item = settings->GetItemSettings(c.Item);
            ASSERT_NE(item, nullptr);
            // The settings hold the behaviour under a more general type; a null result means the
            // template carries something other than an item view.
            const auto* itemView = dynamic_cast<const ItemBehaviourBase*>(item->Behaviour.Get());
            ASSERT_NE(itemView, nullptr);
            // The settings give the template out as const, but it has to be set up before its text
            // is compared.
            const_cast<ItemBehaviourBase*>(itemView)->SetupCopyable(settings, false);
            const std::string itemText = itemView->ToString();
            EXPECT_EQ(itemText.substr(itemText.find('(')), c.ItemView);
        }
        // Among the models listed, this cast succeeds for the rooster bomb alone, so the others
        // skip the block.
        if (auto* rooster = dynamic_cast<bv::RoosterBombBehaviour*>(view)) {
            ASSERT_NE(rooster->BombTransform.Get(), nullptr);
            ASSERT_NE(rooster->Explosion(), nullptr);
            EXPECT_FALSE(rooster->Explosion()->ActiveSelf());
            EXPECT_FALSE(rooster->BombRenderers().empty());
        }
        // The spell's own motion is the default state; the runner's waits in a loop instead.
        const eng::AnimatorStateInfo info = AnimatorOf(*view).GetCurrentAnimatorStateInfo(0);
        // Two yes-or-no answers must agree: ItachiBoy and RoosterBomb must start in some state
        // other than "Spell", and the remaining five must start in it.
        EXPECT_EQ(info.shortNameHash == eng::Animator::StringToHash("Spell"), std::string(c.Unit) != "ItachiBoy" &&
                                                                                  std::string(c.Unit) != "RoosterBomb");
        engine.Destroy(*model);
    }
}

TEST_F(SpellViews, EditorValuesComeFromTheModelsFieldsAndKeepTheirDefaultsOtherwise) {
    // The return type is written out because a lambda would otherwise deduce a plain object and
    // try to copy it instead of returning the reference.
    auto build = [this](const std::string& text) -> eng::GameObject& {
        const auto asset = Modules::UnitModels::ModelAsset::FromBytes(
            "m", {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
        Modules::UnitModels::ModelBuildContext context;
        context.Engine = &engine;
        return Modules::UnitModels::ModelComponentRegistry::Instance().Build(*asset, context);
    };
    auto& pig = *build("node Pig -1\nPigBehaviour height=4 destroyInterval=2\n").GetComponent<bv::PigBehaviour>();
    // The keys in the text need not match the field names: "destroyInterval" fills
    // destroyIntervalAfterDone.
    EXPECT_EQ(pig.height, 4);
    EXPECT_EQ(pig.destroyIntervalAfterDone, 2);
    auto& frog = *build("node Frog -1\nFrogBehaviour adjustBirthTurn=7\n").GetComponent<bv::FrogBehaviour>();
    EXPECT_EQ(frog.AdjustBirthTurn, 7);
    // The text does not mention this value, so it keeps its default of one second. The pig above
    // shows the same field being set.
    EXPECT_EQ(frog.destroyIntervalAfterDone, 1);
    auto& echo = *build("node Echo -1\nFrogEchoBehaviour effectDelay=0.5 soundDelay=0.25\n").GetComponent<bv::FrogEchoBehaviour>();
    EXPECT_EQ(echo.PlayEffectDelay, 0.5f);
    EXPECT_EQ(echo.PlaySoundDelay, 0.25f);
    EXPECT_EQ(echo.PlayEffectTerminateMargin, 1.5f);
    auto& gas = *build("node Gas -1\nSkunkGasBehaviour margin=2\n").GetComponent<bv::SkunkGasBehaviour>();
    EXPECT_EQ(gas.PlayEffectTerminateMargin, 2);
    // The margin is a multiple of the duration: a start of 100 and a duration of 40 with margin 2
    // end at 100 + 40 + 80 = 220.
    EXPECT_EQ(gas.EndTurn(100, 40), 100 + 40 + 80);
}

// ---- Whole battles

// The seven spells with views of their own and one unit.
const std::vector<std::int32_t> SpellDeck{29, 36, 25, 39, 15, 30001, 49, 2};


// Built on the plain scene fixture, because SpellViews would replace the battle's own shown turn
// with the test's.
TEST_F(BattleSceneFixture, WholeBattlesOfSpellDecksShowEverySpellAndAreaEffectAndLeaveNoViewBehind) {
    // Counts view types over both seats together, so a type that turns up in just one of the two
    // battles is enough for the final check.
    std::map<std::string, int> shown;
    for (const int seat : {0, 1}) {
        SCOPED_TRACE(seat);
        BattleSetupOptions options;
        options.Seed = 7 + static_cast<std::uint32_t>(seat);
        options.SeatTeam = seat;
        options.Data = &SpellBattleData();
        options.Decks = {SpellDeck, SpellDeck};
        // The reference result comes from the same options, seed included. An equal outcome means
        // that showing the battle did not change it.
        const BattleOutcome headless = HeadlessOutcome(options);

        // On the second pass these still hold the state of the first battle, whose scene has been
        // unloaded.
        screen = nullptr;
        startCalls = 0;
        readyCalls = 0;
        LoadAndSetup(options);
        if (HasFatalFailure()) {
            return;
        }
        // Collects the ids and names of created spells and items; the tee it is built on is put
        // back as the front afterwards.
        CreationFront front(*tee);
        manager->SetFront(&front);
        // These positions persist between calls of the check below, so a creation is looked up
        // once, at the first check after it was recorded.
        std::size_t checkedSpells = 0;
        std::size_t checkedItems = 0;
        std::vector<std::string> missing;
        // References rather than raw pointers: they turn null when their object is destroyed,
        // which is what the count after unloading relies on.
        std::vector<eng::ObjectRef<eng::Component>> views;
        RunToFinish([&] {
            // Each view is filed by the end of the frame its creation reached the screen in.
            for (; checkedSpells < front.Spells.size(); ++checkedSpells) {
                const auto& [id, name] = front.Spells[checkedSpells];
                if (SpellBehaviourBase* view = screen->FindSpellBehaviour(id)) {
                    ++shown[view->ToString().substr(view->ToString().find('('))];
                    views.emplace_back(view);
                } else {
                    // Gathered instead of failing on the spot, so that one comparison at the end
                    // names all the creations that had no view.
                    missing.push_back(name + " " + std::to_string(id));
                }
            }
            for (; checkedItems < front.Items.size(); ++checkedItems) {
                const auto& [id, name] = front.Items[checkedItems];
                if (ItemBehaviourBase* view = screen->FindItemBehaviour(id)) {
                    ++shown[view->ToString().substr(view->ToString().find('('))];
                    views.emplace_back(view);
                } else {
                    missing.push_back(name + " " + std::to_string(id));
                }
            }
        });
        EXPECT_EQ(missing, std::vector<std::string>{});
        EXPECT_EQ(Outcome(), headless);

        // `front` is a local of this pass, so the manager must stop pointing to it before it goes
        // out of scope.
        manager->SetFront(tee.get());
        BattleScene::Unload();
        // Gives the engine frames in which to carry out the unloading before anything is counted.
        Frames(2);
        EXPECT_EQ(BattleScene::InstanceNoWarn(), nullptr);
        // Hidden ones too: every view the battle had is destroyed with the sub-scene.
        int left = 0;
        for (const auto& view : views) {
            left += view.Get() != nullptr ? 1 : 0;
        }
        EXPECT_EQ(left, 0);
        // A search of the engine itself also covers views that were not among the recorded ones.
        EXPECT_EQ(engine.FindObjectOfType<SpellBehaviourBase>(), nullptr);
        EXPECT_EQ(engine.FindObjectOfType<ItemBehaviourBase>(), nullptr);
        // Released after the unloading, since the manager was using it as its front until then.
        tee.reset();
    }
    for (const char* kind : {"(FrogBehaviour)", "(PenguinBehaviour)", "(SkunkBehaviour)", "(ItachiGirlBehaviour)",
                             "(ItachiBoyBehaviour)", "(PigBehaviour)", "(RoosterBombBehaviour)", "(FrogEchoBehaviour)",
                             "(PenguinRinkBehaviour)", "(SkunkGasBehaviour)"}) {
        // Looking up a type that was not seen adds it with a count of 0, so it fails here under
        // its own name.
        EXPECT_GT(shown[kind], 0) << kind;
    }
}

}  // namespace
}  // namespace BattleViewTest
