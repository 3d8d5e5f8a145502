/*
 * Follows spell and item views from the message that binds them to their return to a pool,
 * together with the turn timers and animation events that act on them. The fixture loads a battle
 * without starting it, feeds the view time from its own turn field and makes pools of small test
 * views. Tests register these views with the screen by hand, so that timers and lookups by summon
 * id can find them. The last two tests cover a late flying squirrel and field coatings.
 */
#include "BattleSceneFixture.h"

#include "battle_interface/BackEndMessages.h"
#include "battle_view/scene/BattleViewTime.h"
#include "battle_view/field/CameraController.h"
#include "battle_view/field/CoatingBehaviour.h"
#include "battle_view/items/FlyingSquirrelBehaviour.h"
#include "battle_view/items/ItemBehaviourBase.h"
#include "battle_view/items/SpellBehaviourBase.h"
#include "foundation/Log.h"
#include "frame/ComponentPool.h"
#include "platform/engine/Transform.h"
#include "unit_models/UnitAnimator.h"

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace BattleViewTest {
namespace {

namespace msg = Modules::BattleInterface::BackEndMessages;
using Modules::ComponentPool;
using Modules::BattleInterface::BackEndMessagePtr;
using Modules::BattleView::BattleViewTime;
using Modules::BattleView::CameraController;
using Modules::BattleView::CoatingBehaviour;
using Modules::BattleView::EmptySpellBehaviour;
using Modules::BattleView::FlyingSquirrelBehaviour;
using Modules::BattleView::ItemBehaviourBase;
using Modules::BattleView::SpellBehaviourBase;

// A spell view that records its timers.
class FrogBehaviour : public eng::Cloneable<FrogBehaviour, SpellBehaviourBase> {
public:
    // Turn and value of each timer, in the order in which they fired.
    std::vector<std::pair<std::int32_t, std::int32_t>> Timers;

protected:
    std::string_view ClassName() const override { return "FrogBehaviour"; }
    void OnSpellTimer(std::int32_t turn, std::int32_t value) override { Timers.emplace_back(turn, value); }
};

// Adds just a class name to the base view, so what the tests see is the behaviour of
// ItemBehaviourBase.
class BulletBehaviour : public eng::Cloneable<BulletBehaviour, ItemBehaviourBase> {
protected:
    std::string_view ClassName() const override { return "BulletBehaviour"; }
};

std::shared_ptr<Modules::UnitModels::UnitVisualSettings> SettingsOf(const char* unitName) {
    auto settings = std::make_shared<Modules::UnitModels::UnitVisualSettings>();
    settings->UnitName = unitName;
    return settings;
}

// A set-up battle that has not started, with pools of test views beside the factory's.
class SpellItemViews : public BattleSceneFixture {
protected:
    void SetUp() override {
        LoadAndSetup({}, false);
        // A fatal failure inside LoadAndSetup returns from that function alone, so SetUp has to
        // stop here itself.
        if (HasFatalFailure()) {
            return;
        }
        // The source reads the field at every call, so a test moves time by assigning to turn.
        BattleViewTime::SetTurnSource([this] { return turn; });
    }
    void TearDown() override {
        // The turn source captures this fixture and the log sink captures a test's local
        // variables. Both settings are static and would outlive them.
        BattleViewTime::SetTurnSource({});
        Modules::Common::Log::SetSink({});
    }
    Modules::BattleInterface::BattleObjectPools& P() { return manager->Pools(); }

    // A pool of `count` copies of a template view made like the factory makes one.
    template <class Base, class V>
    std::unique_ptr<ComponentPool<Base>> PoolOf(const char* unitName, bool isEnemy, int count = 2) {
        eng::GameObject& object = engine.CreateGameObject(unitName);
        V& view = object.AddComponent<V>();
        // The settings are given once to the template, while the callback passed to the pool does
        // the instance set-up for a copy with the same side.
        view.SetupCopyable(SettingsOf(unitName), isEnemy);
        view.SetupInstance(isEnemy);
        return std::make_unique<ComponentPool<Base>>(
            view, [isEnemy](ComponentPool<Base>&, Base& v) { v.SetupInstance(isEnemy); }, count, nullptr, unitName, true);
    }
    // The creation turn is a parameter of its own, so a test can make a spell that is older than
    // the turn being shown.
    Modules::BattleInterface::PooledPtr<msg::CreateSpell> SpellMessage(std::int32_t createdTurn, std::int32_t summonId) {
        return msg::CreateSpell::Create(P(), createdTurn, createdTurn, -1, summonId, 0, 1, "Frog", {20, 10}, {20, 10}, 0,
                                        100, -1, 3);
    }
    // The two -1 stand where the shooter's and the target's summon ids go: this item belongs to no
    // unit.
    Modules::BattleInterface::PooledPtr<msg::CreateItem> ItemMessage(std::int32_t summonId) {
        return msg::CreateItem::Create(P(), turn, summonId, 0, 0, -1, -1, {1, 1}, {2, 2}, "Bullet", "Frog", 0, 0);
    }
    // The hash of the state the camera's animator is in, to be compared with the hashes that
    // CameraController names.
    int CameraState() { return screen->GetCameraController()->GetAnimator()->GetCurrentAnimatorStateInfo(0).shortNameHash; }

    std::int32_t turn = 1000;
};

TEST_F(SpellItemViews, ViewsNameTheirSummonIdSideUnitItemAndClass) {
    auto frogs = PoolOf<SpellBehaviourBase, FrogBehaviour>("Frog", true);
    auto bullets = PoolOf<ItemBehaviourBase, BulletBehaviour>("Frog", false);
    SpellBehaviourBase* frog = frogs->Get();
    ItemBehaviourBase* bullet = bullets->Get();
    ASSERT_NE(frog, nullptr);
    ASSERT_NE(bullet, nullptr);
    // An unbound view has summon id -1, which is FFFFFFFF in eight hex digits. The letter is the
    // side given to the pool, E for an enemy and P otherwise.
    EXPECT_EQ(frog->ToString(), "[FFFFFFFF]E-Frog(FrogBehaviour)") << "unbound";
    // An item has one more part, the item name after the second dash, which is empty until a
    // message binds it.
    EXPECT_EQ(bullet->ToString(), "[FFFFFFFF]P-Frog-(BulletBehaviour)");
    ASSERT_TRUE(frog->SetupSpellState(nullptr, *SpellMessage(turn, 26), false));
    ASSERT_TRUE(bullet->SetupItemState(nullptr, ItemMessage(0x7ABC).get(), false));
    // 26 is 1A in hex.
    EXPECT_EQ(frog->ToString(), "[0000001A]E-Frog(FrogBehaviour)");
    EXPECT_EQ(bullet->ToString(), "[00007ABC]P-Frog-Bullet(BulletBehaviour)");
}

// A forced end unbinds the view and gives it back in the same call, also when it had hidden
// itself first (the pool then runs no hook of its own); an unforced one leaves it to the view.
TEST_F(SpellItemViews, OnlyAForcedTerminationReturnsAViewAndUnbindsItEvenWhenHidden) {
    auto frogs = PoolOf<SpellBehaviourBase, FrogBehaviour>("Frog", true);
    auto bullets = PoolOf<ItemBehaviourBase, BulletBehaviour>("Frog", false);
    for (const bool hidden : {false, true}) {
        SCOPED_TRACE(hidden ? "hidden first" : "shown");
        // Counted before Get, so an equal count after the forced end shows that the view really
        // went back.
        const int frogIdle = frogs->IdleCount();
        const int bulletIdle = bullets->IdleCount();
        auto* frog = static_cast<FrogBehaviour*>(frogs->Get());
        ItemBehaviourBase* bullet = bullets->Get();
        ASSERT_TRUE(frog->SetupSpellState(nullptr, *SpellMessage(turn, 26), false));
        ASSERT_TRUE(bullet->SetupItemState(nullptr, ItemMessage(27).get(), false));
        // These views do not come from the factory, so the test enters them in the screen's tables
        // itself.
        screen->AddSpellEntry(26, frog);
        screen->AddItemEntry(27, bullet);
        // Due five turns from now, hence still waiting when the view is ended. The last lines of
        // the loop check that it was dropped.
        screen->AddTimer(26, turn + 5, 1);

        // An unforced end must change nothing: the entries, the summon id and the active object
        // all stay.
        frog->OnTerminate(false);
        bullet->OnTerminate(false);
        EXPECT_EQ(screen->FindSpellBehaviour(26), frog);
        EXPECT_EQ(screen->FindItemBehaviour(27), bullet);
        EXPECT_EQ(frog->SummonId(), 26);
        EXPECT_TRUE(frog->GetGameObject().ActiveSelf());

        if (hidden) {
            frog->GetGameObject().SetActive(false);
            bullet->GetGameObject().SetActive(false);
        }
        frog->OnTerminate(true);
        bullet->OnTerminate(true);
        EXPECT_EQ(frog->SummonId(), -1);
        EXPECT_EQ(bullet->SummonId(), -1);
        EXPECT_EQ(bullet->ItemName(), "");
        EXPECT_EQ(screen->FindSpellBehaviour(26), nullptr);
        EXPECT_EQ(screen->FindItemBehaviour(27), nullptr);
        EXPECT_EQ(frogs->IdleCount(), frogIdle);
        EXPECT_EQ(bullets->IdleCount(), bulletIdle);
        EXPECT_FALSE(frog->GetGameObject().ActiveSelf());
        // The spell's timers went with it.
        screen->AddSpellEntry(26, frog);
        turn += 10;
        Frame();
        EXPECT_TRUE(frog->Timers.empty());
        // Takes the entry out again, so the second round starts with the id free.
        screen->RemoveSpellEntry(26, frog);
    }
}

// Sends the same animation event to a spell view and an item view. Known texts move the camera's
// animator to a shake state, while unknown ones leave it alone and are logged by the spell view.
TEST_F(SpellItemViews, ShakesReachTheCameraAndOtherTextsAreLoggedOnlyBySpellViews) {
    auto frogs = PoolOf<SpellBehaviourBase, FrogBehaviour>("Frog", true);
    auto bullets = PoolOf<ItemBehaviourBase, BulletBehaviour>("Frog", false);
    SpellBehaviourBase* frog = frogs->Get();
    ItemBehaviourBase* bullet = bullets->Get();
    ASSERT_TRUE(frog->SetupSpellState(nullptr, *SpellMessage(turn, 26), false));
    std::vector<std::string> lines;
    Modules::Common::Log::SetSink([&](Modules::Common::LogLevel, std::string_view m) { lines.emplace_back(m); });
    struct Case {
        const char* Text;
        bool Known;
        int Low;  // the state of a low shake, else of a strong one
    };
    for (Modules::BattleView::IBehaviourBase* view : std::vector<Modules::BattleView::IBehaviourBase*>{frog, bullet}) {
        const bool isSpell = view == frog;
        SCOPED_TRACE(isSpell ? "spell" : "item");
        // The text is compared exactly: "shake" with a small letter is unknown, just like the
        // empty text.
        for (const Case c : {Case{"ShakeLow", true, CameraController::ShakeLowHash}, Case{"Shake", true, CameraController::ShakeHash},
                             Case{"shake", false, 0}, Case{"", false, 0}}) {
            SCOPED_TRACE(c.Text);
            // The camera keeps the state of the previous case, so an unknown text is judged
            // against the state just before it.
            const int before = CameraState();
            lines.clear();
            eng::AnimationEvent e;
            e.functionName = "CameraShake";
            e.stringParameter = c.Text;
            // The event counts as handled even when its text is unknown. The cast to a reference
            // throws if the view does not receive animation events.
            EXPECT_TRUE(dynamic_cast<eng::IAnimationEventReceiver&>(*view).OnAnimationEvent(e));
            if (c.Known) {
                EXPECT_EQ(CameraState(), c.Low);
                EXPECT_TRUE(lines.empty());
            } else {
                EXPECT_EQ(CameraState(), before);
                if (isSpell) {
                    // The line ends with the view's own name, as ToString gives it for summon id
                    // 26.
                    EXPECT_EQ(lines, std::vector<std::string>{"CameraShake failed (shakeType-" + std::string(c.Text) +
                                                              ") [0000001A]E-Frog(FrogBehaviour)"});
                } else {
                    EXPECT_TRUE(lines.empty());
                }
            }
        }
    }
}

TEST_F(SpellItemViews, TimersOfOneViewDueInOneFrameFireInTheOrderAdded) {
    auto frogs = PoolOf<SpellBehaviourBase, FrogBehaviour>("Frog", true);
    auto* frog = static_cast<FrogBehaviour*>(frogs->Get());
    ASSERT_TRUE(frog->SetupSpellState(nullptr, *SpellMessage(turn, 26), false));
    screen->AddSpellEntry(26, frog);
    // A frame runs first, so that the front-end turn read below is the one being shown.
    Frame();
    const std::int32_t now = screen->FrontEndTurn();
    screen->AddTimer(26, now, 7);
    // Three turns overdue, yet expected second: timers due in the same frame are not sorted by
    // turn, or 5 would come before 7.
    screen->AddTimer(26, now - 3, 5);
    screen->AddTimer(26, now, 6);
    // A timer of a view that has gone fires into nothing.
    screen->AddTimer(9999, now, 1);
    Frame();
    EXPECT_EQ(frog->Timers, (std::vector<std::pair<std::int32_t, std::int32_t>>{{now, 7}, {now - 3, 5}, {now, 6}}));
    // The forced end also removes the screen's entry, so the screen keeps no view of a pool that
    // is about to go.
    frog->OnTerminate(true);
}

TEST_F(SpellItemViews, AnEmptySpellViewIsBackInItsPoolDuringItsSetUp) {
    auto empties = PoolOf<SpellBehaviourBase, EmptySpellBehaviour>("Empty", false);
    const int idle = empties->IdleCount();
    SpellBehaviourBase* view = empties->Get();
    ASSERT_EQ(empties->IdleCount(), idle - 1);
    // False tells the caller that no view is left to register. The idle count has risen again by
    // the time the call returns.
    EXPECT_FALSE(view->SetupSpellState(nullptr, *SpellMessage(turn, 30), false));
    EXPECT_EQ(empties->IdleCount(), idle);
    EXPECT_EQ(view->SummonId(), -1);
    EXPECT_FALSE(view->GetGameObject().ActiveSelf());
}

// The model: one state of 2 s, and an "Enemy" flag.
FlyingSquirrelBehaviour& SquirrelModel(eng::Engine& engine) {
    auto controller = std::make_shared<eng::AnimatorController>();
    controller->layers.push_back({"Base", {}});
    eng::AnimatorStateData fly;
    fly.name = "Fly";
    // A length other than 1 keeps seconds and normalized time apart in the test: half a second is
    // 0.25 of this state.
    fly.length = 2;
    controller->layers[0].states.push_back(fly);
    eng::AnimatorParameterData enemy;
    // The test reads this flag through EnemyHash, so the name has to be the one that hash stands
    // for.
    enemy.name = "Enemy";
    enemy.type = eng::AnimatorParameterData::Type::Bool;
    controller->parameters.push_back(enemy);
    eng::GameObject& object = engine.CreateGameObject("FlyingSquirrel");
    object.AddComponent<eng::Animator>().SetController(controller);
    object.AddComponent<Modules::UnitModels::UnitAnimator>();
    return object.AddComponent<FlyingSquirrelBehaviour>();
}

// Binds a squirrel 50 turns after its spell was created, then follows it through the animation
// offset, the overdue shake and the timed return.
TEST_F(SpellItemViews, ALateFlyingSquirrelStartsByTheTimeMissedShakesOnItsCreationTurnsAndGoesAfterItsEnd) {
    FlyingSquirrelBehaviour& squirrel = SquirrelModel(engine);
    squirrel.SetupCopyable(SettingsOf("FlyingSquirrel"), true);
    squirrel.SetupInstance(true);
    eng::Animator& animator = *squirrel.GetUnitAnimator()->CachedAnimator();
    // The animator must not move by itself, or the frames would add to the half second that set-up
    // is expected to skip.
    animator.SetAutoAdvance(false);
    Frame();
    // The shown turn stands still while the battle has not started: the spell was made 50 before.
    const std::int32_t now = screen->FrontEndTurn();
    // 50 turns are half a second, at 100 turns a second.
    const std::int32_t created = now - 50;
    turn = now;
    ASSERT_TRUE(squirrel.SetupSpellState(nullptr, *SpellMessage(created, 40), false));
    screen->AddSpellEntry(40, &squirrel);
    const eng::AnimatorStateInfo info = animator.GetCurrentAnimatorStateInfo(0);
    EXPECT_NEAR(info.normalizedTime * info.length, 0.5f, 1e-4f);
    EXPECT_TRUE(animator.GetBool(FlyingSquirrelBehaviour::EnemyHash));
    // The screen hands out a const timer, but connecting a listener needs a mutable one.
    auto* timer = const_cast<Modules::BattleView::TurnTimer*>(screen->GetTurnTimer());
    std::vector<std::pair<std::int32_t, std::int32_t>> fired;
    auto spy = timer->OnTimer.Connect([&](std::int32_t id, std::int32_t t, std::int32_t v) {
        if (id == 40) {
            fired.emplace_back(t, v);
        }
    });
    // Makes sure the camera is not in the low shake yet, or the check after the frame would prove
    // nothing.
    ASSERT_NE(CameraState(), CameraController::ShakeLowHash);
    Frame();
    // The shake timer: creation + 30 turns, value 0, a low shake.
    EXPECT_EQ(fired, (std::vector<std::pair<std::int32_t, std::int32_t>>{{created + 30, 0}}));
    EXPECT_EQ(CameraState(), CameraController::ShakeLowHash);

    // The end of its motion schedules its return a second later.
    eng::AnimationEvent done;
    done.functionName = "OnDone";
    // The count is taken first because other timers may be waiting: OnDone has to add exactly one.
    const std::size_t pending = timer->Count();
    EXPECT_TRUE(squirrel.OnAnimationEvent(done));
    EXPECT_EQ(timer->Count(), pending + 1);
    Frame();
    EXPECT_EQ(fired.size(), 1u) << "not before its second";
    EXPECT_EQ(squirrel.SummonId(), 40);
    turn = now + 100;
    // The shown turn stands still in a battle that has not started, so the timer would not come
    // due by itself and is delivered by hand, a hundred turns later.
    squirrel.OnTimer(now + 100, static_cast<std::int32_t>(FlyingSquirrelBehaviour::TimerEvent::Destroy));
    EXPECT_EQ(squirrel.SummonId(), -1);
    EXPECT_EQ(screen->FindSpellBehaviour(40), nullptr);
}

// A coating stretches its one-second animation over its turns and ends with them; one without time
// left goes at once. Whole turns below 100 must not make the divisor zero.
TEST_F(SpellItemViews, ACoatingPlaysOverItsTurnsAndOneWithoutTimeIsRemovedAtOnce) {
    auto controller = std::make_shared<eng::AnimatorController>();
    controller->layers.push_back({"Base", {eng::AnimatorStateData{}}});
    // Given to the screen's coating object before any message, because the marks made from it are
    // expected to have an animator.
    screen->coatingObject->AddComponent<eng::Animator>().SetController(controller);
    eng::Transform& center = *screen->battleFieldCenter;
    struct Case {
        std::int32_t Turns;
        float Speed;  // 0: removed at once
    };
    // The speed is 100 divided by the turns: 300 turns play at a third, 50 at double and 1 at a
    // hundredfold. Zero and negative turns have no such speed.
    for (const Case c : {Case{300, 1.0f / 3}, Case{50, 2}, Case{1, 100}, Case{0, 0}, Case{-20, 0}}) {
        SCOPED_TRACE(c.Turns);
        const std::size_t children = center.ChildCount();
        // The coating runs from turn 100 to 100 + Turns, so -20 describes one that ended before it
        // began. The release hands the message over to the pointer type the screen takes.
        screen->OnBackEndMessage(BackEndMessagePtr(msg::FieldCoating::Create(P(), 100, {3, 4}, 100 + c.Turns).release()));
        ASSERT_EQ(center.ChildCount(), children + 1);
        // A new mark is appended, so it is the last child of the field's centre.
        eng::GameObject& mark = center.GetChild(center.ChildCount() - 1).GetGameObject();
        CoatingBehaviour* coating = mark.GetComponent<CoatingBehaviour>();
        ASSERT_NE(coating, nullptr);
        if (c.Speed == 0) {
            // Even a coating without time is created first. Its removal is requested during the
            // message and the child count drops with the next frame, so the two are checked apart.
            EXPECT_TRUE(mark.IsDestroyRequested());
            Frame();
            EXPECT_EQ(center.ChildCount(), children);
            continue;
        }
        ASSERT_NE(coating->GetAnimator(), nullptr);
        EXPECT_NEAR(coating->GetAnimator()->Speed(), c.Speed, 1e-5f);
        // At 60 frames a second, 300 turns are 180 frames and 50 are 30. A single turn is 0.6 of a
        // frame and rounds to 1.
        const int frames = static_cast<int>(std::lround(c.Turns / 100.0 * 60));
        // The end is bracketed by two frames on either side: for 300 turns the mark is looked for
        // after 178 frames and again after 182.
        Frames(frames - 2);
        EXPECT_EQ(center.ChildCount(), children + 1) << "still shown just before its end";
        Frames(4);
        EXPECT_EQ(center.ChildCount(), children) << "gone after its turns";
    }
}

}  // namespace
}  // namespace BattleViewTest
