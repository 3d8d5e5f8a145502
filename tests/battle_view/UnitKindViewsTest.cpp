/*
 * Tests how the views of kings, forts, buildings, chargers and jumpers answer back-end messages,
 * timers, card ids and hit points. Apart from the charge and card id checks, the tests load a
 * battle that is not started, walk ForEachUnitView with a dynamic_cast to find a view or a state,
 * and drive it directly or through a message. Frame then carries the change to the animator, HUD
 * or text being checked. A fort's view is replaced by OnTerminate followed by a CreateUnit message
 * with the same summon id. Hit points and cards changed in the battle's own state are put back
 * afterwards.
 */
#include "BattleSceneFixture.h"

#include "battle_core/cards/CardDef.h"
#include "battle_core/units/CardStateCore.h"
#include "battle_core/units/FortStateBase.h"
#include "battle_core/units/UnitStateBase.h"
#include "battle_interface/BackEndMessages.h"
#include "battle_view/scene/BattleViewTime.h"
#include "battle_view/units/CardFollowerUIBase.h"
#include "platform/engine/anim/Animator.h"
#include "unit_models/UnitAnimator.h"
#include "platform/engine/ui/Widgets.h"
#include "battle_view/units/UnitKindViews.h"
#include "battle_view/hud/BattlePointHUD.h"
#include "battle_view/units/UnitFactory.h"
#include "battle_view/units/UnitObject.h"
#include "platform/engine/render/ParticleSystem.h"

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace BattleViewTest {
namespace {

using Modules::BattleView::BuildingBehaviour;
using Modules::BattleView::ChargeUnitBehaviour;
using Modules::BattleView::FortBehaviour;
using Modules::BattleView::KingBehaviour;
using Modules::UnitModels::UnitMotionDescriptions;
namespace msg = Modules::BattleInterface::BackEndMessages;

// A set-up battle that has not started, on a turn the test sets, with the player's king view.
class KingViews : public BattleSceneFixture {
protected:
    void SetUp() override {
        LoadAndSetup({}, false);
        // A fatal assertion inside LoadAndSetup only leaves that function, so SetUp has to stop by
        // itself before it uses screen.
        if (HasFatalFailure()) {
            return;
        }
        // The lambda reads the member each time it is called, so a test moves the views' time just
        // by changing turn. It captures this, which is why TearDown clears the source before the
        // fixture is destroyed.
        Modules::BattleView::BattleViewTime::SetTurnSource([this] { return turn; });
        screen->ForEachUnitView([&](std::int32_t, UnitBehaviourBase& v) {
            if (king == nullptr && !v.IsEnemy()) {
                // The cast gives null for a view that is not a king, so the walk goes on until the
                // player's king is found and then leaves it alone.
                king = dynamic_cast<KingBehaviour*>(&v);
            }
        });
        ASSERT_NE(king, nullptr);
        ASSERT_NE(king->GetUnitAnimator(), nullptr);
    }
    void TearDown() override { Modules::BattleView::BattleViewTime::SetTurnSource({}); }
    bool LayerZeroIs(const Modules::UnitModels::UnitMotionDescription& motion) const {
        return king->CurrentStateHash() == motion.StateHash();
    }

    std::int32_t turn = 0;
    KingBehaviour* king = nullptr;
};

// The interval is counted from the frame in which the king is first seen standing. One turn short
// of it nothing happens; on the exact turn the next motion starts and the count rises by one.
TEST_F(KingViews, IdleMotionsFollowOneAnotherOncePerIntervalOnlyWhileTheKingStands) {
    const std::int32_t interval = king->TurnPerLookAroundInterval();
    EXPECT_GE(interval, 250);
    EXPECT_LE(interval, 500);
    Frame();
    ASSERT_TRUE(LayerZeroIs(UnitMotionDescriptions::Stay));
    const auto* expected = KingBehaviour::IdlingMotions.data();
    // Five passes over four motions: the last has i = 4, and 4 % 4 = 0, so it expects the first
    // motion again. Each pass adds interval - 1 and then 1, so with an interval of 300 the motions
    // are due at turns 300, 600 and so on.
    for (int i = 0; i < 5; ++i) {
        turn += interval - 1;
        Frame();
        EXPECT_EQ(king->LookAroundCount(), i) << "before the interval is up";
        turn += 1;
        Frame();
        EXPECT_TRUE(LayerZeroIs(*expected[i % 4])) << i;
        EXPECT_EQ(king->LookAroundCount(), i + 1);
    }
    // Busy with another motion, the king waits a whole interval again.
    king->OnSummon();
    ASSERT_TRUE(LayerZeroIs(UnitMotionDescriptions::Summoning));
    // A full interval passes during the summoning motion. The count has to stay at 5, which shows
    // that time spent on another motion does not start an idle one.
    turn += interval;
    Frame();
    EXPECT_TRUE(LayerZeroIs(UnitMotionDescriptions::Summoning));
    EXPECT_EQ(king->LookAroundCount(), 5);
}

// OnSummon is ignored while layer 0 is in the state named exactly "Damaged". "Damaged_00" does not
// count as damaged, so from there the summoning motion takes over.
TEST_F(KingViews, ALayerZeroStateNamedDamagedBlocksSummoningAndTheKingsOwnDamagedMotionsDoNot) {
    eng::Animator& layers = *king->GetUnitAnimator()->CachedAnimator();
    // The stand-in controller keeps "Damaged" on an upper layer; a model may have one on layer 0.
    auto controller = std::make_shared<eng::AnimatorController>();
    // All four states go on layer 0, the layer that both IsPlayingDamaged and LayerZeroIs are
    // tested against. Play and OnSummon can then switch between them on that one layer.
    controller->layers.push_back({"Base", {}});
    for (const char* name : {"Stay", "Summoning", "Damaged", "Damaged_00"}) {
        eng::AnimatorStateData state;
        state.name = name;
        controller->layers[0].states.push_back(state);
    }
    layers.SetController(controller);
    ASSERT_TRUE(layers.Play(UnitMotionDescriptions::Damaged.StateHash(), 0, 0));
    EXPECT_TRUE(king->IsPlayingDamaged());
    king->OnSummon();
    EXPECT_TRUE(LayerZeroIs(UnitMotionDescriptions::Damaged));
    ASSERT_TRUE(layers.Play(UnitMotionDescriptions::Damaged00.StateHash(), 0, 0));
    EXPECT_FALSE(king->IsPlayingDamaged());
    king->OnSummon();
    EXPECT_TRUE(LayerZeroIs(UnitMotionDescriptions::Summoning));
}

// One Died message for the king has to bring down his whole side. The king reports first without
// the bonus, then one remaining fort reports with it, while the side's plain unit dies without a
// report. The other side stays alive, and only its plain units have their animators stopped.
TEST_F(KingViews, AKingsFallGivesTheFirstFortTheBonusAndFreezesTheWinnersPlainUnitsOnly) {
    struct Report {
        bool isEnemy;
        UnitBehaviourBase* view;
        bool isBonus;
    };
    // Keeps the calls in order, so the test can check who reported first. The views are stored as
    // pointers and only compared by address.
    struct Recorder : Modules::BattleView::BattlePointHUD {
        std::vector<Report> reports;
        void OnTowerDied(bool isEnemy, UnitBehaviourBase& view, bool isBonus) override { reports.push_back({isEnemy, &view, isBonus}); }
    } hud;
    screen->battlePointHUD = &hud;
    // On each side one fort's unit is shown by a plain view instead.
    std::vector<UnitBehaviourBase*> plain;
    // The player's side comes first, so plain[0] belongs to the fallen side and plain[1] to the
    // winners.
    for (const bool isEnemy : {false, true}) {
        UnitBehaviourBase* fort = nullptr;
        screen->ForEachUnitView([&](std::int32_t, UnitBehaviourBase& v) {
            if (fort == nullptr && v.IsEnemy() == isEnemy && dynamic_cast<FortBehaviour*>(&v) != nullptr) {
                fort = &v;
            }
        });
        ASSERT_NE(fort, nullptr);
        // Id, team and position are read before OnTerminate because the message that builds the
        // replacement needs them and the old view is not touched again. Reusing the id lets
        // FindUnitBehaviour return the new view.
        const std::int32_t id = fort->SummonId();
        const std::int32_t teamId = fort->TeamId();
        const auto position = fort->UnitState()->Position();
        fort->OnTerminate(true);
        screen->OnBackEndMessage(Modules::BattleInterface::BackEndMessagePtr(
            msg::CreateUnit::Create(manager->Pools(), 1, -1, id, 1, 0, teamId, "Test", "Knight", position).release()));
        plain.push_back(screen->FindUnitBehaviour(id));
        ASSERT_NE(plain.back(), nullptr);
        ASSERT_EQ(dynamic_cast<FortBehaviour*>(plain.back()), nullptr);
    }
    king->OnMessage(Modules::BattleInterface::BackEndMessagePtr(msg::Died::Create(manager->Pools(), 1, king->SummonId(), false).release()));
    Frame();
    Frame();
    // The fallen side's fort reports with the bonus, the king without.
    ASSERT_EQ(hud.reports.size(), 2u);
    EXPECT_EQ(hud.reports[0].view, king);
    EXPECT_FALSE(hud.reports[0].isBonus);
    EXPECT_NE(hud.reports[1].view, king);
    EXPECT_TRUE(hud.reports[1].isBonus);
    for (const Report& r : hud.reports) {
        EXPECT_FALSE(r.isEnemy);
    }
    EXPECT_TRUE(plain[0]->IsDying());
    screen->ForEachUnitView([&](std::int32_t, UnitBehaviourBase& v) {
        // Both directions are checked at once: every view on the player's side is dying and no
        // enemy view is.
        EXPECT_EQ(v.IsDying(), !v.IsEnemy()) << v.UnitName();
        if (v.IsEnemy()) {
            // Only the winners' plain units freeze.
            const bool tower = dynamic_cast<FortBehaviour*>(&v) != nullptr || dynamic_cast<KingBehaviour*>(&v) != nullptr;
            EXPECT_EQ(v.GetUnitAnimator()->CachedAnimator()->Speed(), tower ? 1.0f : 0.0f) << v.UnitName();
        }
    });
    // Checked by name as well, because the loop alone would also pass if it never met a plain
    // enemy unit.
    EXPECT_EQ(plain[1]->GetUnitAnimator()->CachedAnimator()->Speed(), 0.0f);
    // hud is a local object, so the screen has to let go of it before the test returns.
    screen->battlePointHUD = nullptr;
}

TEST_F(BattleSceneFixture, AChargeLevelLightsItsRowLoweredFirstToTheLastParticle) {
    eng::GameObject& model = engine.CreateGameObject("ChargeModel");
    auto& view = model.AddComponent<ChargeUnitBehaviour>();
    std::vector<eng::ParticleSystem*> particles;
    for (int i = 0; i < 3; ++i) {
        particles.push_back(&engine.CreateGameObject("Charge", &model.GetTransform()).AddComponent<eng::ParticleSystem>());
        view.ChargeEffectParticle.emplace_back(particles.back());
    }
    struct Case {
        int level;
        std::array<bool, 3> playing;
    };
    // Level 5 with three systems is lowered to 2 first: particles 1 and 2.
    const Case cases[] = {{0, {true, false, false}}, {1, {false, true, false}}, {5, {false, true, true}},
                          {2, {false, true, true}},  {-1, {false, false, false}}};
    // The cases share one view, so each also checks that the systems lit by the case before go
    // out. Going from level 0 to 1 stops particle 0, and -1 stops the two that level 2 had lit.
    // Levels 5 and 2 give the same result because 5 is lowered to 2, the last index of three.
    for (const Case& c : cases) {
        view.SetChargeEffect(c.level);
        for (std::size_t i = 0; i < particles.size(); ++i) {
            EXPECT_EQ(particles[i]->IsPlaying(), c.playing[i]) << "level " << c.level << " particle " << i;
        }
    }
    // A view without particles has nothing to light.
    auto& empty = engine.CreateGameObject("Empty").AddComponent<ChargeUnitBehaviour>();
    // With an empty list there is no last index to lower the level to, so the call must return
    // without reading an element.
    empty.SetChargeEffect(3);
    EXPECT_TRUE(empty.ChargeEffectParticle.empty());
}

TEST(BuildingBehaviourTest, OnlyCard22ShootsStraightAhead) {
    EXPECT_TRUE(BuildingBehaviour::IsFixedTargetDirection(22));
    // 21 and 23 are the direct neighbours of 22, so a range test instead of an exact match would
    // fail here.
    for (int id : {0, 21, 23, 41}) {
        EXPECT_FALSE(BuildingBehaviour::IsFixedTargetDirection(id)) << id;
    }
}

// The first damage sound counts as already played only when both conditions hold: the setup is a
// reset and the hit points are below the maximum. A full fort after a reset, or a damaged one set
// up normally, still has it due.
TEST_F(BattleSceneFixture, AFortRebuiltDamagedAfterAResetHasHadItsFirstDamageSound) {
    LoadAndSetup({}, false);
    ASSERT_FALSE(HasFatalFailure());
    Modules::BattleCore::UnitStateBase* state = nullptr;
    screen->ForEachUnitView([&](std::int32_t, UnitBehaviourBase& v) {
        if (state == nullptr) {
            state = v.UnitState();
        }
    });
    ASSERT_NE(state, nullptr);
    // This fort view is built by hand on its own object and borrows the state of a unit in the
    // battle, so only SetupUnitState decides the result.
    auto& fort = engine.CreateGameObject("Fort").AddComponent<FortBehaviour>();
    fort.SetupCopyable(nullptr, false, nullptr);
    fort.SetupInstance(false);
    const std::int32_t full = state->HitPoint;
    // full has to be the maximum, otherwise the cases with full would already describe a damaged
    // fort.
    ASSERT_EQ(full, state->MaxHitPoint());
    struct Case {
        std::int32_t hitPoint;
        bool isReset;
        bool firstDamageDue;
    };
    // The same view goes through all cases. The last one follows a case that cleared the flag, so
    // it also shows that a normal setup makes the sound due again.
    const Case cases[] = {{full, false, true}, {full, true, true}, {full - 1, true, false}, {full - 1, false, true}};
    for (const Case& c : cases) {
        state->HitPoint = c.hitPoint;
        fort.SetupUnitState(state, c.isReset);
        EXPECT_EQ(fort.IsFirstDamageDue(), c.firstDamageDue) << c.hitPoint << " reset " << c.isReset;
    }
    // The state belongs to a unit of the loaded battle, so its hit points are put back.
    state->HitPoint = full;
}

TEST_F(BattleSceneFixture, TheKingsDisplayWritesItsHitPointsOnlyWhenTheyChange) {
    LoadAndSetup({}, false);
    ASSERT_FALSE(HasFatalFailure());
    UnitBehaviourBase* view = nullptr;
    screen->ForEachUnitView([&](std::int32_t, UnitBehaviourBase& v) {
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
    // A marker the display would never write itself. If the text were rewritten each frame, "77"
    // would replace it; it survives two frames because the hit points have not changed.
    display->HPText->SetText("kept");
    Frames(2);
    EXPECT_EQ(display->HPText->GetText(), "kept");
    king.HitPoint = before;
}

// Shows the unit of one fort of the side through a view of the model given, as a card of the id
// given; the card is put back when the test ends.
class CardViews : public BattleSceneFixture {
protected:
    void SetUp() override {
        // The cannon's model is loaded only for a battle whose decks carry it.
        BattleSetupOptions options;
        options.Decks = {CannonDeck, CannonDeck};
        LoadAndSetup(options, false);
    }
    // The battle's card states hold plain pointers to the cards in _cards. They get their old
    // cards back here, before the fixture's members are destroyed.
    void TearDown() override {
        for (auto& [core, card] : _swapped) {
            core->CardDef = card;
        }
    }
    // Returns null when the side has no fort view left. Each call uses up one fort, since its view
    // is replaced by one of the given model; a second call for the same side therefore picks
    // another fort and another card state.
    UnitBehaviourBase* ShowAs(bool isEnemy, std::string_view model, std::int32_t cardId) {
        UnitBehaviourBase* fort = nullptr;
        screen->ForEachUnitView([&](std::int32_t, UnitBehaviourBase& v) {
            if (fort == nullptr && v.IsEnemy() == isEnemy && dynamic_cast<FortBehaviour*>(&v) != nullptr) {
                fort = &v;
            }
        });
        if (fort == nullptr) {
            return nullptr;
        }
        Modules::BattleCore::CardStateCore* core = fort->UnitState()->Core();
        _cards.push_back(std::make_unique<Modules::BattleCore::CardDef>(RowlessCard(cardId)));
        // The old card is saved before it is overwritten, and the new one is in place before the
        // CreateUnit message, so the view is built for a unit that already carries the wanted id.
        _swapped.emplace_back(core, core->CardDef);
        core->CardDef = _cards.back().get();
        const std::int32_t id = fort->SummonId();
        const std::int32_t teamId = fort->TeamId();
        const auto position = fort->UnitState()->Position();
        fort->OnTerminate(true);
        screen->OnBackEndMessage(Modules::BattleInterface::BackEndMessagePtr(
            msg::CreateUnit::Create(manager->Pools(), 1, -1, id, 1, 0, teamId, "Test", std::string(model), position).release()));
        return screen->FindUnitBehaviour(id);
    }

private:
    static inline const std::vector<std::int32_t> CannonDeck{7, 2, 3, 5, 6, 8, 9, 10};
    // Each card is allocated separately, so its address stays the same when the vector grows and
    // earlier card states keep valid pointers.
    std::vector<std::unique_ptr<Modules::BattleCore::CardDef>> _cards;
    std::vector<std::pair<Modules::BattleCore::CardStateCore*, const Modules::BattleCore::CardDef*>> _swapped;
};

TEST_F(CardViews, Card22AttacksFacingItsSidesForwardAndOtherBuildingsTurnToTheirTarget) {
    ASSERT_FALSE(HasFatalFailure());
    using Modules::UnitModels::UnitAnimator;
    struct Case {
        bool isEnemy;
        std::int32_t cardId;
        eng::Vector3 facing;
    };
    // Another building keeps turning to its target (facing unused).
    const Case cases[] = {{false, 22, {1, 0, 0}}, {true, 22, {-1, 0, 0}}, {false, 21, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.cardId) + (c.isEnemy ? " enemy" : " player"));
        UnitBehaviourBase* view = ShowAs(c.isEnemy, "Cannon", c.cardId);
        ASSERT_NE(view, nullptr);
        ASSERT_NE(dynamic_cast<BuildingBehaviour*>(view), nullptr);
        EXPECT_EQ(view->IsFixedTargetDirectionOnAttack(), c.cardId == 22);
        const auto own = view->UnitState()->Position();
        view->OnMessage(Modules::BattleInterface::BackEndMessagePtr(
            msg::AttackStart::Create(manager->Pools(), 1, view->SummonId(), -1, 1.0f, own).release()));
        Frame();
        // The direction is meaningful only once the view is in its attacking state, so the test
        // stops here if the message did not lead there.
        ASSERT_EQ(view->ToString(), "Attacking");
        if (c.cardId == 22) {
            EXPECT_NEAR(view->GetUnitAnimator()->GetCurrentTargetDirection(), UnitAnimator::CalcAngleFromBack(c.facing), 1e-3f);
        }
    }
}

// With card 41 the view has scale zero from SetupUnitState on, and neither a frame nor the Landing
// timer changes that; only JumpStart brings it to full size. Card 40 is the counterpart, with
// scale one throughout.
TEST_F(CardViews, Card41StaysUnseenUntilItsJumpStartTimer) {
    ASSERT_FALSE(HasFatalFailure());
    for (const std::int32_t cardId : {41, 40}) {
        SCOPED_TRACE(cardId);
        auto& view = engine.CreateGameObject("Jumper").AddComponent<Modules::BattleView::JumpUnitBehaviour>();
        view.SetupCopyable(nullptr, false, nullptr);
        view.SetupInstance(false);
        UnitBehaviourBase* fort = nullptr;
        screen->ForEachUnitView([&](std::int32_t, UnitBehaviourBase& v) {
            if (fort == nullptr && dynamic_cast<FortBehaviour*>(&v) != nullptr) {
                fort = &v;
            }
        });
        ASSERT_NE(fort, nullptr);
        Modules::BattleCore::CardStateCore* core = fort->UnitState()->Core();
        const Modules::BattleCore::CardDef* original = core->CardDef;
        const Modules::BattleCore::CardDef card = RowlessCard(cardId);
        core->CardDef = &card;
        view.SetupUnitState(fort->UnitState(), false);
        // card lives only for this pass of the loop, so the state gets its own card back as soon
        // as SetupUnitState has run. The view must have settled its visibility by then.
        core->CardDef = original;
        const float hidden = cardId == 41 ? 0.0f : 1.0f;
        EXPECT_EQ(view.GetTransform().LocalScale(), eng::Vector3::One() * hidden);
        Frame();
        // The wrong timer event comes first: a view that appeared on any timer would fail the next
        // check for card 41.
        static_cast<UnitBehaviourBase&>(view).OnTimer(100, static_cast<std::int32_t>(Modules::BattleView::JumpUnitBehaviour::TimerEvent::Landing));
        EXPECT_EQ(view.GetTransform().LocalScale(), eng::Vector3::One() * hidden);
        static_cast<UnitBehaviourBase&>(view).OnTimer(100, static_cast<std::int32_t>(Modules::BattleView::JumpUnitBehaviour::TimerEvent::JumpStart));
        EXPECT_EQ(view.GetTransform().LocalScale(), eng::Vector3::One());
    }
}

}  // namespace
}  // namespace BattleViewTest
