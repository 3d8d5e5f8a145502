/*
 * Tests how the card input handler keeps and removes the range markers, unit ghosts and dragged
 * unit on the field. A probe subclass plants these previews directly, so no gesture has to be
 * simulated. A planted range preview becomes a recorded marker once OnPlayerCreatedSpecial gives
 * it an id, and it goes away when that id is invoked or the battle finishes. Deletion has two
 * steps: an object is marked at once but leaves the engine with the next Step, so IsDeleted is
 * checked before a frame and the object references after it. The last test covers the range object
 * alone.
 */
#include "BattleSceneFixture.h"

#include "battle_view/input/CardUseInputHandler.h"

#include "battle_core/cards/CardDef.h"
#include "foundation/Clock.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"

#include <gtest/gtest.h>

namespace {

namespace eng = Platform::Engine;
using Modules::BattleCore::CardDef;
using Modules::BattleView::CardUseInputHandler;
using Modules::BattleView::SpecialRange;
using Modules::BattleView::UnitDragging;
using Modules::BattleView::UnitGhost;
using Zorvane::JsonSchema::SpecialEffectTarget;

// Puts the previews in place the way a gesture leaves them.
class InputProbe : public eng::Cloneable<InputProbe, CardUseInputHandler> {
public:
    void SetGhosts(const std::vector<UnitGhost*>& ghosts) {
        // Emplacing first gives the optional a fresh array even for an empty list, and drops one
        // set earlier. HoldsGhosts reports that the array exists, not that it has elements.
        _unitGhosts.emplace();
        for (UnitGhost* ghost : ghosts) {
            _unitGhosts->emplace_back(ghost);
        }
    }
    void SetDragging(UnitDragging* dragging) { _unitDragging = dragging; }
    void SetRangePreview(SpecialRange* range) { _rangePreview = range; }
    bool HoldsGhosts() const { return _unitGhosts.has_value(); }
    bool HoldsDragging() const { return static_cast<bool>(_unitDragging); }
};

class CardUseInputHandlerTest : public ::testing::Test {
protected:
    CardUseInputHandlerTest() {
        engine.RegisterScene("Root", [](eng::Engine&, eng::Scene&) {});
        engine.Boot();
        handler = &engine.CreateGameObject("CardUseInputHandler").AddComponent<InputProbe>();
    }
    template <class T>
    T& Make(const char* name) {
        return engine.CreateGameObject(name).AddComponent<T>();
    }
    // The range keeps the card's address, as the CardDef() checks in the last test show, so the
    // card must live for as long as the range reads it.
    SpecialRange& Range(const CardDef& card) {
        auto& range = Make<SpecialRange>("SpecialRange");
        range.Setup(card, {40, 10});
        return range;
    }
    void Frame() { engine.Step(1.0f / 60); }

    // Declared before the engine that is built on it: members are constructed in this order and
    // destroyed in reverse, so the clock outlives the engine.
    Modules::Common::ManualClock clock;
    eng::Engine engine{clock};
    InputProbe* handler = nullptr;
    CardDef spell = BattleViewTest::RowlessCard(90001);
};

TEST_F(CardUseInputHandlerTest, TheBattlesFinishTakesEveryPreviewAndMarkerOffTheField) {
    UnitGhost& ghostA = Make<UnitGhost>("GhostA");
    UnitGhost& ghostB = Make<UnitGhost>("GhostB");
    // A ghost already handed over as a placeholder is marked deleted but still stands.
    ghostB.Delete(false);
    UnitDragging& dragging = Make<UnitDragging>("Dragging");
    SpecialRange& preview = Range(spell);
    SpecialRange& placedA = Range(spell);
    SpecialRange& placedB = Range(spell);
    // Taken before the finish, because after the frame the plain references above may no longer be
    // used to ask whether the objects still exist.
    const eng::ObjectRef<eng::GameObject> refs[] = {&ghostA.GetGameObject(), &ghostB.GetGameObject(),
                                                    &dragging.GetGameObject(), &preview.GetGameObject(),
                                                    &placedA.GetGameObject(), &placedB.GetGameObject()};
    handler->SetGhosts({&ghostA, &ghostB});
    handler->SetDragging(&dragging);
    // Each pair of calls plants a preview and lets an id claim it: 7 takes placedA and 8 takes
    // placedB. The third preview stays unclaimed, so the finish has to clear the recorded markers
    // and the current preview alike.
    handler->SetRangePreview(&placedA);
    handler->OnPlayerCreatedSpecial(7);
    handler->SetRangePreview(&placedB);
    handler->OnPlayerCreatedSpecial(8);
    handler->SetRangePreview(&preview);

    handler->OnBattleFinished(1);
    EXPECT_TRUE(handler->BattleFinished());
    EXPECT_TRUE(ghostA.IsDeleted());
    EXPECT_TRUE(preview.IsDeleted());
    EXPECT_FALSE(handler->HoldsDragging());
    EXPECT_EQ(handler->CreatedSpecialRangeCount(), 0u);
    // The ghosts' array stays until the next frame's step lets it go.
    EXPECT_TRUE(handler->HoldsGhosts());
    // The objects marked by the finish leave during this step, and so does GhostB, which was
    // marked before it. All six references must then be empty.
    Frame();
    for (const auto& ref : refs) {
        EXPECT_FALSE(ref.Get());
    }
    // A second finish finds nothing left and is harmless.
    handler->OnBattleFinished(0);
    EXPECT_TRUE(handler->BattleFinished());
}

TEST_F(CardUseInputHandlerTest, AFinishWithNothingOnTheFieldOnlyStopsTheInput) {
    handler->OnBattleFinished(0);
    EXPECT_TRUE(handler->BattleFinished());
    // SetGhosts was never called, so the optional starts empty and the finish must not fill it.
    EXPECT_FALSE(handler->HoldsGhosts());
}

TEST_F(CardUseInputHandlerTest, ASpecialsMarkerStaysFromItsCreationUntilItIsInvoked) {
    SpecialRange& first = Range(spell);
    SpecialRange& second = Range(spell);
    const eng::ObjectRef<eng::GameObject> firstRef(&first.GetGameObject());
    const eng::ObjectRef<eng::GameObject> secondRef(&second.GetGameObject());

    handler->SetRangePreview(&first);
    handler->OnPlayerCreatedSpecial(11);
    // The same id again takes the current preview instead.
    handler->SetRangePreview(&second);
    // Id 11 now stands for the second range. The first is only dropped from the record, not
    // deleted, which is why it still exists after the frame below.
    handler->OnPlayerCreatedSpecial(11);
    // With no preview the entry is kept all the same, holding none.
    handler->SetRangePreview(nullptr);
    handler->OnPlayerCreatedSpecial(12);
    // Three calls leave two entries: 11 counts once, and 12 counts although it has no marker.
    EXPECT_EQ(handler->CreatedSpecialRangeCount(), 2u);

    // An id never recorded changes nothing.
    handler->OnPlayerInvokedSpecial(99);
    EXPECT_EQ(handler->CreatedSpecialRangeCount(), 2u);
    handler->OnPlayerInvokedSpecial(11);
    EXPECT_TRUE(second.IsDeleted());
    EXPECT_FALSE(first.IsDeleted());
    EXPECT_FALSE(handler->HasCreatedSpecialRange(11));
    // There is no marker to delete behind 12, so only the entry goes and the count falls from 1 to
    // 0.
    handler->OnPlayerInvokedSpecial(12);
    EXPECT_EQ(handler->CreatedSpecialRangeCount(), 0u);
    Frame();
    EXPECT_TRUE(firstRef.Get());
    EXPECT_FALSE(secondRef.Get());
    // The marker of an invoked special is gone; invoking it again does nothing.
    handler->OnPlayerInvokedSpecial(11);
    EXPECT_EQ(handler->CreatedSpecialRangeCount(), 0u);
}

TEST_F(CardUseInputHandlerTest, ARangeMarksTheEnemyUnlessACardEffectIsForTheUnitsInRangeOfItsOwnTeam) {
    struct Case {
        std::vector<SpecialEffectTarget> targets;
        bool targetsEnemy;
    };
    // Of the targets tried, Ranged alone turns the mark away from the enemy. It does so from
    // second place in the last row, so a check of just the first effect would fail there. A card
    // with no effects marks the enemy.
    const Case cases[] = {
        {{}, true},
        {{SpecialEffectTarget::Hitted}, true},
        {{SpecialEffectTarget::Ranging, SpecialEffectTarget::MySelf}, true},
        {{SpecialEffectTarget::Hitted, SpecialEffectTarget::Ranged}, false},
    };
    for (const Case& c : cases) {
        CardDef card = BattleViewTest::RowlessCard(90002);
        for (const SpecialEffectTarget target : c.targets) {
            card.CardEffects.emplace_back(Zorvane::JsonSchema::SpecialEffect::Undefined, target, 1, 0, 0);
        }
        SpecialRange& range = Range(card);
        EXPECT_EQ(range.IsTargetEnemy(), c.targetsEnemy) << c.targets.size();
        EXPECT_EQ(range.CardDef(), &card);
        // Only the first set-up counts.
        CardDef other = BattleViewTest::RowlessCard(90003);
        // The repeated set-up is ignored as a whole: the card stays the first one and the position
        // stays {40, 10} instead of {1, 1}. SetPosition still moves the range afterwards.
        range.Setup(other, {1, 1});
        EXPECT_EQ(range.CardDef(), &card);
        EXPECT_EQ(range.FieldPosition(), (Modules::BattleInterface::FieldPosition{40, 10}));
        range.SetPosition({41, 12});
        EXPECT_EQ(range.FieldPosition(), (Modules::BattleInterface::FieldPosition{41, 12}));
        EXPECT_TRUE(range.IsVisible());
        range.Hide();
        EXPECT_FALSE(range.IsVisible());
    }
}

}  // namespace
