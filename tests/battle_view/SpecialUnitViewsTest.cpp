/*
 * Exercises views that add something to the common unit view: charge effects, a building's aim, a
 * fort's first damage sound and the king's hit-point display. The charge and fort views are built
 * by hand on bare objects, while the unit states come from a loaded battle. Tests that write to
 * such a state put its hit points back at the end, since the battle's own views share it.
 */
#include "BattleSceneFixture.h"

#include "battle_core/units/FortStateBase.h"
#include "battle_core/units/UnitStateBase.h"
#include "battle_view/CardFollowerUIBase.h"
#include "platform/engine/ui/Widgets.h"
#include "battle_view/SpecialUnitViews.h"
#include "platform/engine/render/ParticleSystem.h"

#include <array>
#include <vector>

namespace BattleViewTest {
namespace {

using Modules::BattleView::BuildingBehaviour;
using Modules::BattleView::ChargeUnitBehaviour;
using Modules::BattleView::FortBehaviour;

TEST_F(BattleSceneFixture, AChargeLevelLightsItsRowLoweredFirstToTheLastParticle) {
    eng::GameObject& model = engine.CreateGameObject("ChargeModel");
    auto& view = model.AddComponent<ChargeUnitBehaviour>();
    std::vector<eng::ParticleSystem*> particles;
    for (int i = 0; i < 3; ++i) {
        particles.push_back(&engine.CreateGameObject("Charge", &model.GetTransform()).AddComponent<eng::ParticleSystem>());
        // The position in this list is the index that a charge level refers to.
        view.ChargeEffectParticle.emplace_back(particles.back());
    }
    struct Case {
        int level;
        std::array<bool, 3> playing;
    };
    // Level 5 with three systems is lowered to 2 first: particles 1 and 2.
    const Case cases[] = {{0, {true, false, false}}, {1, {false, true, false}}, {5, {false, true, true}},
                          {2, {false, true, true}},  {-1, {false, false, false}}};
    // One view runs through the cases in turn, so they also show that systems lit by an earlier
    // level are stopped: level 1 puts out particle 0, and -1 puts out the two lit by level 2.
    for (const Case& c : cases) {
        view.SetChargeEffect(c.level);
        for (std::size_t i = 0; i < particles.size(); ++i) {
            EXPECT_EQ(particles[i]->IsPlaying(), c.playing[i]) << "level " << c.level << " particle " << i;
        }
    }
    // A view without particles has nothing to light.
    auto& empty = engine.CreateGameObject("Empty").AddComponent<ChargeUnitBehaviour>();
    empty.SetChargeEffect(3);
    EXPECT_TRUE(empty.ChargeEffectParticle.empty());
}

TEST(BuildingBehaviourTest, OnlyCard22ShootsStraightAhead) {
    EXPECT_TRUE(BuildingBehaviour::IsFixedTargetDirection(22));
    // 21 and 23 are the direct neighbours of 22, so a range test in place of an equality would
    // fail here.
    for (int id : {0, 21, 23, 41}) {
        EXPECT_FALSE(BuildingBehaviour::IsFixedTargetDirection(id)) << id;
    }
}

TEST_F(BattleSceneFixture, AFortRebuiltDamagedAfterAResetHasHadItsFirstDamageSound) {
    LoadAndSetup({}, false);
    ASSERT_FALSE(HasFatalFailure());
    Modules::BattleCore::UnitStateBase* state = nullptr;
    screen->ForEachUnitView([&](std::int32_t, UnitBehaviourBase& v) {
        // Borrows the state of the first view visited, as the fort only needs some real unit state
        // to bind to.
        if (state == nullptr) {
            state = v.UnitState();
        }
    });
    ASSERT_NE(state, nullptr);
    auto& fort = engine.CreateGameObject("Fort").AddComponent<FortBehaviour>();
    fort.SetupCopyable(nullptr, false, nullptr);
    fort.SetupInstance(false);
    const std::int32_t full = state->HitPoint;
    // The cases use this value as undamaged, so the unit must not have lost hit points already.
    ASSERT_EQ(full, state->MaxHitPoint());
    struct Case {
        std::int32_t hitPoint;
        bool isReset;
        bool firstDamageDue;
    };
    // The sound counts as already played for just one combination, a reset onto a damaged state.
    // The last case binds the same damaged state without a reset, and the sound is due again.
    const Case cases[] = {{full, false, true}, {full, true, true}, {full - 1, true, false}, {full - 1, false, true}};
    for (const Case& c : cases) {
        state->HitPoint = c.hitPoint;
        fort.SetupUnitState(state, c.isReset);
        EXPECT_EQ(fort.IsFirstDamageDue(), c.firstDamageDue) << c.hitPoint << " reset " << c.isReset;
    }
    state->HitPoint = full;
}

TEST_F(BattleSceneFixture, TheKingsDisplayWritesItsHitPointsOnlyWhenTheyChange) {
    LoadAndSetup({}, false);
    ASSERT_FALSE(HasFatalFailure());
    UnitBehaviourBase* view = nullptr;
    screen->ForEachUnitView([&](std::int32_t, UnitBehaviourBase& v) {
        // The king is recognised by the type of its state, not by its name. A view without a state
        // gives a null cast and is passed over.
        if (view == nullptr && dynamic_cast<const Modules::BattleCore::KingState*>(v.UnitState()) != nullptr) {
            view = &v;
        }
    });
    ASSERT_NE(view, nullptr);
    auto* display = dynamic_cast<Modules::BattleView::KingFollowerUI*>(view->FollowerUI());
    ASSERT_NE(display, nullptr);
    ASSERT_NE(display->HPText.Get(), nullptr);
    Modules::BattleCore::UnitStateBase& king = *view->UnitState();
    Frame();
    EXPECT_EQ(display->HPText->GetText(), std::to_string(king.HitPoint));
    const std::int32_t before = king.HitPoint;
    king.HitPoint = 77;
    Frame();
    EXPECT_EQ(display->HPText->GetText(), "77");
    // A marker that is not the hit points: a display that wrote its text every frame would replace
    // it with 77 during the next two frames.
    display->HPText->SetText("kept");
    Frames(2);
    EXPECT_EQ(display->HPText->GetText(), "kept");
    king.HitPoint = before;
}

}  // namespace
}  // namespace BattleViewTest
