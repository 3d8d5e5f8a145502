/*
 * Checks the animator: states on layers, normalised time, animation events, speed and root motion.
 * MakeController builds the data, the fixture puts an animator and an event sink on one object,
 * and the tests call Play to choose a state and Advance to move time by a known step. Events
 * crossed in a step go to the sink, or to the log as a warning when no receiver takes them;
 * movement goes to connected handlers, or else to the object's transform.
 */
#include "../EngineFixture.h"
#include "platform/engine/anim/Animator.h"

#include <algorithm>
#include <memory>
#include <string>

namespace EngineTesting {
namespace {

using eng::Animator;

static_assert(Animator::StringToHash("Idling") == Animator::StringToHash(std::string_view("Idling")));
static_assert(Animator::StringToHash("Idling") != Animator::StringToHash("Moving"));

std::shared_ptr<eng::AnimatorController> MakeController() {
    auto c = std::make_shared<eng::AnimatorController>();
    // A length of 2 keeps seconds and normalised time apart in the checks; for the 1-second states
    // below the two are equal.
    eng::AnimatorStateData idle{"Idling", 2, true, 1, "", std::nullopt, {}};
    eng::AnimatorStateData attack{"Attacking", 1, false, 1, "AttackSpeed", std::nullopt,
                                  {{0.5f, "Hit", "sword", 0}, {1.0f, "End", "", 7}}};
    eng::AnimatorStateData walk{"Moving", 1, true, 1, "", eng::Vector3{0, 0, 2}, {{0.25f, "Step", "", 1}}};
    c->layers.push_back({"Base", {idle, attack, walk}});
    c->layers.push_back({"Face", {{"Blink", 0.5f, true, 1, "", std::nullopt, {}}}});
    c->parameters.push_back({"AttackSpeed", eng::AnimatorParameterData::Type::Float, 1, false});
    c->parameters.push_back({"Closeable", eng::AnimatorParameterData::Type::Bool, 0, true});
    return c;
}

// Takes every animation event and writes "name:text:int".
class EventSink : public eng::Cloneable<EventSink>, public eng::IAnimationEventReceiver {
public:
    explicit EventSink(std::vector<std::string>* out) : _out(out) {}
    // A clone made by Instantiate writes to the same vector as its original.
    EventSink(const EventSink& o) : eng::Cloneable<EventSink>(o), eng::IAnimationEventReceiver(), _out(o._out) {}
    bool OnAnimationEvent(const eng::AnimationEvent& e) override {
        _out->push_back(e.functionName + ":" + e.stringParameter + ":" + std::to_string(e.intParameter));
        return true;
    }

private:
    std::vector<std::string>* _out;
};

class AnimatorTest : public EngineTest {
protected:
    AnimatorTest() {
        BootWith([](eng::Engine&, eng::Scene&) {});
        object = &engine.CreateGameObject("Unit");
        animator = &object->AddComponent<Animator>();
        animator->SetController(MakeController());
        // Stops frames from moving the animator, so that time passes only through Advance and each
        // step is known exactly.
        animator->SetAutoAdvance(false);
        object->AddComponent<EventSink>(&events);
    }
    eng::GameObject* object = nullptr;
    Animator* animator = nullptr;
    std::vector<std::string> events;
};

TEST_F(AnimatorTest, EveryLayerStartsItsDefaultStateAndReportsIt) {
    // No Play has run yet: each layer is in the first state of its list.
    auto base = animator->GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(base.IsName("Idling"));
    EXPECT_TRUE(base.loop);
    EXPECT_FLOAT_EQ(base.length, 2);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(1).IsName("Blink"));
    EXPECT_TRUE(animator->HasState(0, Animator::StringToHash("Moving")));
    EXPECT_FALSE(animator->HasState(1, Animator::StringToHash("Moving")));
    EXPECT_FALSE(animator->Play("Flying"));
    EXPECT_EQ(animator->ClipLength("Attacking"), 1.0f);
    EXPECT_EQ(animator->ClipLength("Flying"), std::nullopt);
    EXPECT_TRUE(animator->GetBool("Closeable"));
}

TEST_F(AnimatorTest, PlayInFixedTimeReportsTheNormalisedTime) {
    struct Case {
        const char* state;
        float seconds, advance, normalized;
    };
    // Normalised time is seconds / length and goes on past 1 in a loop: (1.5 + 1.0) / 2 = 1.25.
    const Case cases[] = {{"Idling", 0.5f, 0, 0.25f}, {"Idling", 1.5f, 1.0f, 1.25f}, {"Attacking", 0.25f, 0, 0.25f},
                          {"Moving", 0, 0.1f, 0.1f}};
    for (const auto& c : cases) {
        // Naming the current state with a time jumps to that time, as the second row does, unlike
        // the Play without a time further down.
        ASSERT_TRUE(animator->PlayInFixedTime(c.state, 0, c.seconds));
        animator->Advance(c.advance);
        auto info = animator->GetCurrentAnimatorStateInfo(0);
        EXPECT_TRUE(info.IsName(c.state));
        EXPECT_FLOAT_EQ(info.normalizedTime, c.normalized) << c.state;
    }
    animator->Play("Idling", 0, 0.5f);
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f);
    animator->Play("Idling");  // already current: goes on
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f);
}

TEST_F(AnimatorTest, AnEventFiresOnceWhenCrossedAlsoInOneLargeAdvance) {
    animator->Play("Attacking", 0, 0);
    animator->Advance(0.4f);
    EXPECT_TRUE(events.empty());
    // A step takes in its end but not its start, so the event fires here and not again in the next
    // step.
    animator->Advance(0.1f);  // lands on 0.5 exactly
    animator->Advance(0.2f);
    EXPECT_EQ(events, (std::vector<std::string>{"Hit:sword:0"}));
    events.clear();
    animator->Play("Attacking", 0, 0);
    // Both events lie in this one step and fire in time order; the state does not loop, so the
    // second 5 seconds add nothing.
    animator->Advance(5);
    animator->Advance(5);
    EXPECT_EQ(events, (std::vector<std::string>{"Hit:sword:0", "End::7"}));
    // A looping state fires at each loop it crosses.
    events.clear();
    animator->Play("Moving", 0, 0);
    // The event is crossed at 0.25, 1.25 and 2.25; 3.25 is not reached.
    animator->Advance(3.1f);
    EXPECT_EQ(events.size(), 3u);
}

TEST_F(AnimatorTest, SpeedAndTheSpeedParameterScaleTheStep) {
    animator->Play("Attacking", 0, 0);
    animator->SetFloat("AttackSpeed", 2);
    animator->Advance(0.1f);
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.2f);
    animator->SetSpeed(0.5f);
    // The two speeds multiply: 0.1 * 2 * 0.5 = 0.1, on top of the 0.2 from before.
    animator->Advance(0.1f);
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.3f);
}

TEST_F(AnimatorTest, SpeedZeroFreezesTheStateButRootMotionStepsStillArrive) {
    animator->SetApplyRootMotion(true);
    std::vector<float> steps;
    auto c = animator->AnimatorMoved().Connect([&](Animator& a) { steps.push_back(a.DeltaPosition().z); });
    animator->Play("Moving", 0, 0);
    animator->Advance(0.5f);
    animator->SetSpeed(0);
    animator->Advance(0.5f);
    animator->Advance(0.5f);
    // Half a second at 2 units a second gives 1; the frozen steps still call the handler, with 0.
    EXPECT_EQ(steps, (std::vector<float>{1, 0, 0}));
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f);
    EXPECT_EQ(object->GetTransform().Position(), eng::Vector3::Zero());  // a handler took the movement
}

TEST_F(AnimatorTest, WithoutHandlersRootMotionMovesTheObjectAlongItsFacing) {
    animator->SetApplyRootMotion(true);
    object->GetTransform().SetEulerAngles({0, 90, 0});
    animator->Play("Moving", 0, 0);
    // The movement is local to the object: 2 * 0.5 = 1 along z, turned by the yaw of 90 to +x.
    animator->Advance(0.5f);
    eng::Vector3 p = object->GetTransform().Position();
    EXPECT_NEAR(p.x, 1, 1e-5f);
    EXPECT_NEAR(p.z, 0, 1e-5f);
}

TEST_F(AnimatorTest, TheFrameAdvancesItByTheScaledDelta) {
    animator->SetAutoAdvance(true);
    animator->Play("Idling", 0, 0);
    engine.SetTimeScale(0.5f);
    // 4 * 0.25 * 0.5 = 0.5 seconds: a quarter of Idling's 2 and the whole of Blink's 0.5, where
    // the loop reads 1 and does not wrap to 0.
    Frames(4, 0.25f);
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.25f);
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(1).normalizedTime, 1.0f);
}

TEST_F(AnimatorTest, AnEventNobodyTakesIsLoggedOncePerNameAndController) {
    // A disabled receiver is not asked, so the events below go untaken.
    object->GetComponent<EventSink>()->SetEnabled(false);
    auto warnings = [&](std::string_view name) {
        return std::count_if(log.begin(), log.end(), [&](const LogLine& l) {
            return l.type == eng::LogType::Warning && l.text.find("'" + std::string(name) + "'") != std::string::npos;
        });
    };
    animator->Play("Attacking", 0, 0);
    animator->Advance(0.6f);
    EXPECT_EQ(warnings("Hit"), 1);
    // Again, and on a copy that shares the controller: nothing more for Hit; End is new.
    auto& copy = engine.Instantiate(*object);
    auto* copied = copy.GetComponent<Animator>();
    copied->SetAutoAdvance(false);
    for (Animator* a : {animator, copied}) {
        a->Play("Attacking", 0, 0);
        a->Advance(5);
    }
    EXPECT_EQ(warnings("Hit"), 1);
    EXPECT_EQ(warnings("End"), 1);
    // Another controller reports its own.
    animator->SetController(MakeController());
    animator->Play("Attacking", 0, 0);
    animator->Advance(0.6f);
    // The new controller has the same content, so the record of reported names goes by controller
    // object and not by its data.
    EXPECT_EQ(warnings("Hit"), 2);
    // A receiver that takes the event is still reached.
    object->GetComponent<EventSink>()->SetEnabled(true);
    animator->Play("Attacking", 0, 0);
    animator->Advance(0.6f);
    // The vector was not cleared and the copy's sink writes to it too, so this also shows that the
    // copy's receiver came over disabled.
    EXPECT_EQ(events, (std::vector<std::string>{"Hit:sword:0"}));
}

}  // namespace
}  // namespace EngineTesting
